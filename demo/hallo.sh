#!/bin/sh
# The demo's program link: prints one line and ends.
echo "Hallo aus dem Demo-Programm von QOR! Argumente: $*"
