#!/usr/bin/env python3
"""The exported demo in a real browser: every page valid HTML5 by tidy, then
headless Chromium, driven over its DevTools pipe, follows a link to an
anchor's text and a hot area to its target, and a screenshot of the start
page shows the viewer's colours where the page has them.

usage: qordoc_browser_test.py QORDOC DEMO_SOURCE_DIR WORK_DIR
Exit 77 (skipped) only when chromium or tidy is not installed."""
import base64
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(argv):
    result = subprocess.run(argv, capture_output=True, text=True)
    if result.returncode != 0:
        fail(" ".join(argv) + ": " + result.stdout + result.stderr)
    return result.stdout


def png_pixels(data):
    """Width, height and a pixel function of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is no PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("unexpected screenshot format")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


class Browser:
    """Headless Chromium with the DevTools protocol on a pipe (fds 3 and 4)."""

    def __init__(self, chromium, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        def child_fds():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "--window-size=1000,900", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--no-first-run", "--disable-extensions", "about:blank"],
            preexec_fn=child_fds, pass_fds=(3, 4, to_chrome_r, from_chrome_w), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer, self.next_id, self.events = b"", 0, []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.enable", session=True)

    def message(self, deadline):
        while b"\0" not in self.buffer:
            if time.time() > deadline:
                fail("the browser does not answer")
            chunk = os.read(self.from_chrome, 1 << 16)
            if not chunk:
                fail("the browser ended")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None, session=False):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(request).encode() + b"\0")
        deadline = time.time() + 30
        while True:
            reply = self.message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    fail(method + ": " + json.dumps(reply["error"]))
                return reply["result"]
            self.events.append(reply)

    def wait_for_load(self):
        deadline = time.time() + 30
        while True:
            for event in self.events:
                if event.get("method") == "Page.loadEventFired":
                    self.events = []
                    return
            self.events = []
            self.events.append(self.message(deadline))

    def open(self, url):
        self.events = []
        self.call("Page.navigate", {"url": url}, session=True)
        self.wait_for_load()

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                         session=True)["result"].get("value")

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1}, session=True)
        time.sleep(0.3)
        self.events = []

    def close(self):
        self.process.kill()
        self.process.wait()


def main():
    qordoc, demo, work = sys.argv[1:4]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    tidy = shutil.which("tidy")
    if not chromium or not tidy:
        print("SKIPPED: %s is not installed (scripts/install-deps installs it)" % ("chromium" if not chromium else "tidy"))
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work + "/demo")
    shutil.copy(demo + "/hallo.sh", work + "/demo/hallo.sh")
    os.chmod(work + "/demo/hallo.sh", 0o755)
    run([qordoc, "build", "-o", work + "/demo"] + sorted(glob.glob(demo + "/*.qds")))
    run([qordoc, "export", "--html", work + "/site", work + "/demo/QOR.ZXT"])
    for page in sorted(glob.glob(work + "/site/*.html")):
        result = subprocess.run([tidy, "-q", "-e", page], capture_output=True, text=True)
        if result.returncode != 0 or result.stderr.strip():
            fail("tidy finds fault with " + os.path.basename(page) + ":\n" + result.stderr)

    site = "file://" + os.path.abspath(work + "/site") + "/"
    browser = Browser(chromium, work + "/profile")
    try:
        # A click on a link reaches the anchor's text, at the top of the window.
        browser.open(site + "QOR.ZXT.html")
        box = browser.evaluate(
            "(() => { const a = [...document.querySelectorAll('a.link')].find(e => e.textContent == "
            "'Die Tasten im \u00dcberblick'); const r = a.getBoundingClientRect(); return [r.x + r.width / 2, "
            "r.y + r.height / 2]; })()")
        browser.click(*box)
        if not browser.evaluate("location.href").endswith("#a-tasten"):
            browser.wait_for_load()
        where = browser.evaluate("location.href")
        if not where.endswith("TASTEN.ZXT.html#a-tasten"):
            fail("the link leads to " + where)
        top = browser.evaluate("document.getElementById('a-tasten').getBoundingClientRect().top")
        text = browser.evaluate("document.getElementById('a-tasten').textContent")
        if not (0 <= top < 40) or "Die Tasten im \u00dcberblick" not in text:
            fail("the anchor's text is not shown at the top: %s at %s" % (text, top))

        # A click on a hot area of the map reaches its target.
        browser.open(site + "KARTE.GIF.html")
        origin = browser.evaluate("(() => { const r = document.querySelector('img').getBoundingClientRect(); "
                                  "return [r.x, r.y]; })()")
        browser.click(origin[0] + 96, origin[1] + 216)  # inside the caption "Tasten" at cell 10,14
        if browser.evaluate("location.href").endswith("KARTE.GIF.html"):
            browser.wait_for_load()
        where = browser.evaluate("location.href")
        if not where.endswith("TASTEN.ZXT.html#a-tasten"):
            fail("the hot area leads to " + where)

        # The start page in the viewer's colours: page, link, highlight and menu line.
        browser.open(site + "QOR.ZXT.html")
        points = browser.evaluate(
            "(() => { const at = e => { const r = e.getBoundingClientRect(); return [Math.round(r.x) + 1, "
            "Math.round(r.y) + 1]; }; return { link: at(document.querySelector('a.link')), "
            "highlight: at(document.querySelector('.hl')), nav: at(document.querySelector('nav')), "
            "page: at(document.querySelector('section.part')) }; })()")
        shot = base64.b64decode(browser.call("Page.captureScreenshot", {"format": "png"}, session=True)["data"])
    finally:
        browser.close()
    with open(work + "/start.png", "wb") as f:
        f.write(shot)
    _, _, pixel = png_pixels(shot)
    expected = {"link": (0x00, 0x00, 0xAA), "highlight": (0x00, 0xAA, 0xAA), "nav": (0x00, 0x00, 0xAA),
                "page": (0x00, 0x00, 0x00)}
    for name, colour in expected.items():
        got = pixel(*points[name])
        if got != colour:
            fail("the %s at %s is %s, not %s" % (name, points[name], got, colour))
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
