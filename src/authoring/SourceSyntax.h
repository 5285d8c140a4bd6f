// Pieces of the source syntax shared by the builder and the dumper: quoted
// strings, numbers, directive arguments, link destinations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/HypertextFiles.h"

namespace qordoc {

// One directive argument: `key=value`, `key="value"`, `"value"` or `word`.
struct Argument {
  std::string key;    // empty for a bare value
  std::string value;  // for quoted values: the text between the quotes, escapes undone later
  bool quoted = false;
};

// Splits a directive's arguments; false (with why) on an unterminated quote.
bool SplitArguments(std::string_view text, std::vector<Argument>& args, std::string& why);

// Turns source text (UTF-8 with \\ \" \xHH and the line escapes) into code
// page 437 bytes. False (with why, and the byte offset of the offending
// character in faultAt when given) on malformed UTF-8, a control character
// or a character without a code page 437 form. When escaped is given, it
// gets one entry per output byte: written as an escape.
bool DecodeSourceText(std::string_view text, Bytes& out, std::string& why, std::vector<bool>* escaped = nullptr,
                      size_t* faultAt = nullptr);

// Parses a decimal or 0x-prefixed number up to max.
bool ParseNumber(std::string_view text, unsigned long max, unsigned long& value);

// Quoted source form of raw bytes: "..." with escapes where needed.
std::string QuoteBytes(const Bytes& bytes);

// A link destination as written in `[text](dest)` or `to="dest"`.
struct Destination {
  uint16_t flags = 0;
  Bytes label;
  Bytes target;
};

// dest is the decoded byte form with a parallel mask of escaped positions.
bool ParseDestination(const Bytes& dest, const std::vector<bool>& escaped, Destination& out, std::string& why);

// The destination text for a link record, or false when the record needs the
// explicit form (odd flags, fields over the limits, characters that clash).
bool FormatDestination(uint16_t flags, const Bytes& label, const Bytes& target, std::string& out);

// Appends a code page 437 byte in source form; escapeSet lists ASCII
// characters that must be written with a backslash.
void AppendSourceByte(std::string& out, uint8_t byte, std::string_view escapeSet);

}  // namespace qordoc
