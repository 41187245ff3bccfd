#!/usr/bin/python3
"""The browser tests: pages of the web build (build-web/) in headless
Chromium, driven through WebDriver with real input events.

Each case opens a page in a fresh browser served from localhost, sends
clicks and keys with ActionChains, reads the page's console lines (the
program's standard output) and takes a canvas's pixels as an element
screenshot. Waits are for a state (a console line, the page's exit mark),
bounded; nothing is retried.

    run_tests.py --build build-web [--list] [CASE...]
"""

import argparse
import base64
import functools
import http.server
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
BASELINES = os.path.join(HERE, "baselines")
# Long enough for a loaded machine to start a browser and a page; a state
# that has not come by then will not come.
WAIT_SECONDS = 30


class Failure(Exception):
    pass


# --- PNG, without a library beyond Python's own -------------------------------------------


def decode_png(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise Failure("unexpected PNG layout: depth %d colour %d interlace %d" % (depth, colour, interlace))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if filter_type == 1:
                line[i] = (line[i] + left) & 255
            elif filter_type == 2:
                line[i] = (line[i] + up) & 255
            elif filter_type == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif filter_type == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def decode_tga(data):
    """(width, height, rows of (r, g, b) tuples, top row first) of an
    uncompressed true-colour TGA, the kind the library writes."""
    if len(data) < 18 or data[2] != 2 or data[16] not in (24, 32):
        raise Failure("not an uncompressed true-colour TGA file")
    width, height = struct.unpack("<HH", data[12:16])
    channels, at = data[16] // 8, 18 + data[0]
    if len(data) < at + width * height * channels:
        raise Failure("the TGA file is shorter than its %dx%d pixels" % (width, height))
    rows = []
    for y in range(height):
        line = data[at + y * width * channels:at + (y + 1) * width * channels]
        rows.append([(line[x * channels + 2], line[x * channels + 1], line[x * channels]) for x in range(width)])
    if not data[17] & 0x20:
        rows.reverse()  # stored bottom row first
    return width, height, rows


def encode_png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def compare_with_baseline(name, png, tolerance=0):
    """The picture must equal tests/web/baselines/NAME.png, each channel
    within `tolerance`; ZEL_WEB_UPDATE_BASELINES=1 writes it instead."""
    path = os.path.join(BASELINES, name + ".png")
    width, height, rows = decode_png(png)
    if os.environ.get("ZEL_WEB_UPDATE_BASELINES") == "1":
        os.makedirs(BASELINES, exist_ok=True)
        with open(path, "wb") as out:
            out.write(encode_png(width, height, rows))
        return
    with open(path, "rb") as baseline:
        want_width, want_height, want_rows = decode_png(baseline.read())
    if (width, height) != (want_width, want_height):
        raise Failure("%s: the canvas is %dx%d, the baseline %dx%d" % (name, width, height, want_width, want_height))
    for y in range(height):
        for x in range(width):
            got, want = rows[y][x], want_rows[y][x]
            if max(abs(a - b) for a, b in zip(got, want)) > tolerance:
                raise Failure("%s: pixel (%d, %d) is %s, the baseline's %s" % (name, x, y, got, want))


def pixels_off(png, baseline_path, shade=0.06, at=None):
    """(pixels off by more than `shade` of the range in some channel, all
    pixels, the largest channel difference) of the picture against the
    baseline, or with `at` (x, y) against the baseline's part of the
    picture's size there; None when their sizes differ."""
    width, height, rows = decode_png(png)
    with open(baseline_path, "rb") as baseline:
        want_width, want_height, want_rows = decode_png(baseline.read())
    left, top = at or (0, 0)
    if at:
        want_rows = [row[left:left + width] for row in want_rows[top:top + height]]
        want_width, want_height = len(want_rows[0]) if want_rows else 0, len(want_rows)
    if (width, height) != (want_width, want_height):
        return None
    off, largest = 0, 0
    for y in range(height):
        for x in range(width):
            difference = max(abs(a - b) for a, b in zip(rows[y][x], want_rows[y][x]))
            largest = max(largest, difference)
            off += difference > shade * 255
    return off, width * height, largest


def looks_like(png, baseline_path, at=None):
    """The desktops' rule for a program's real window against its frame
    test's baseline: the same size, and at most one pixel in a thousand off
    by more than a shade (edges that another rasteriser smooths otherwise)."""
    measured = pixels_off(png, baseline_path, at=at)
    return measured is not None and measured[0] <= measured[1] // 1000


# --- The browser ---------------------------------------------------------------------------


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"})

    def __init__(self, *args, over=None, **kwargs):
        self.over = over  # the request is handled in the base's __init__
        super().__init__(*args, **kwargs)

    def translate_path(self, path):
        served = super().translate_path(path)
        if self.over:
            directory, self.directory = self.directory, self.over
            try:
                over = super().translate_path(path)
            finally:
                self.directory = directory
            if os.path.isfile(over):
                return over
        return served

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A page that goes before its answer is whole is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def serve(directory, over=None, handler=QuietHandler):
    """An HTTP server of `directory` on localhost, on a port it picks; a
    file of the directory `over` is served in place of the same path of
    `directory` (the files given to a page beside its build)."""
    server = QuietServer(("127.0.0.1", 0), functools.partial(handler, directory=directory, over=over))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def find_program(setting, *names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise Failure("none of %s is on PATH (or set %s)" % (", ".join(names), setting))


# A console-API entry of Chrome's log: "URL LINE:COLUMN " then the logged
# value, a string in JSON quotes.
CONSOLE_LINE = re.compile(r'^\S+ \d+:\d+ (".*")$')


class Page:
    """One browser with one page of the build, and its console lines."""

    def __init__(self, server, page, args=(), environment=(), before_load=None, downloads=None, files=()):
        """`before_load`: a script the page runs before its own (a stand-in
        for what the browser would have); `downloads`: the directory the
        page's downloads land in; `files`: the paths the page fetches for
        the program's working directory."""
        self.profile = tempfile.mkdtemp(prefix="zel-web-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("ZEL_CHROMIUM", "chromium", "chromium-browser")
        for flag in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--disable-gpu-sandbox", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--disable-quic",
                     "--window-size=800,600", "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        service = Service(find_program("ZEL_CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.server = server
        if before_load:
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        if downloads:
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.open(page, args, environment, files)

    def open(self, page, args=(), environment=(), files=()):
        """Loads a page (a new run of its program) in this browser; the
        console lines are the new page's alone."""
        self.lines = []
        self.since_ms = time.time() * 1000
        query = "&".join(["arg=%s" % a for a in args] + ["env=%s" % e for e in environment] +
                         ["file=%s" % urllib.parse.quote(f, safe="/") for f in files])
        self.driver.get("http://127.0.0.1:%d/%s%s" % (self.server.server_address[1], page, "?" + query if query else ""))

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def read_console(self):
        for entry in self.driver.get_log("browser"):
            if entry.get("timestamp", 0) < self.since_ms:
                continue  # the page before
            if entry.get("source") != "console-api":
                if entry.get("level") == "SEVERE":
                    self.lines.append("[page error] " + entry["message"])
                continue
            match = CONSOLE_LINE.match(entry["message"])
            self.lines.append(json.loads(match.group(1)) if match else entry["message"])
        return self.lines

    def wait_for(self, what, condition):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            self.read_console()
            if condition():
                return
            time.sleep(0.05)
        raise Failure("%s did not come within %ds; the console said:\n  %s" % (what, WAIT_SECONDS, "\n  ".join(self.lines)))

    def wait_for_line(self, line):
        self.wait_for('the console line "%s"' % line, lambda: line in self.lines)

    def lines_starting(self, *prefixes):
        return [line for line in self.read_console() if line.split(" ")[0] in prefixes]

    def element(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def canvas_png(self, id):
        """Window ID's canvas as a PNG, scrolled into the page's view first
        (a screenshot takes only what the viewport shows)."""
        canvas = self.element("#zel-canvas-%d" % id)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'nearest', inline: 'nearest'})", canvas)
        return canvas.screenshot_as_png

    def exit_status(self):
        return self.driver.execute_script("return document.body.dataset.zelExit || null")


# --- The cases -----------------------------------------------------------------------------
# Each takes the server and raises Failure. The probe (probe.c) prints one
# line a handler call.


def probe_window(server):
    """The window shows its clear colour at the size asked, titled in its
    caption; the timer and the first reshape come."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        if page.lines_starting("reshape") != ["reshape 200 150"]:
            raise Failure("reshape lines: %s" % page.lines_starting("reshape"))
        title = page.element("#zel-title-1").text
        if title != "Web Probe":
            raise Failure('the caption says "%s"' % title)
        compare_with_baseline("probe_clear", page.canvas_png(1))
    finally:
        page.close()


def probe_headless(server):
    """ZEL_HEADLESS=1 (from the page's URL) is the same page with the
    window's canvas not shown: the program runs as it would."""
    page = Page(server, "probe.html", ("200", "150"), ("ZEL_HEADLESS=1",))
    try:
        page.wait_for_line("timer 7")
        if page.element("#zel-window-1").is_displayed():
            raise Failure("the headless window is shown on the page")
        if page.lines_starting("reshape") != ["reshape 200 150"]:
            raise Failure("reshape lines: %s" % page.lines_starting("reshape"))
    finally:
        page.close()


# (what ActionChains does at an offset from the canvas's centre, the lines
# the probe prints for it)
CLICKS = [
    ("left", (-60, -45), ["click 0 1 40 30", "click 1 1 40 30"]),
    ("right", (50, 25), ["click 0 3 150 100", "click 1 3 150 100"]),
    ("middle", (0, 0), ["click 0 2 100 75", "click 1 2 100 75"]),
    ("wheel up", (20, 10), ["click 3 0 120 85"]),
    ("wheel down", (-20, -10), ["click 4 0 80 65"]),
    ("double", (-90, 60), ["click 0 1 10 135", "click 1 1 10 135", "click 0 1 10 135", "click 2 1 10 135",
                           "click 1 1 10 135"]),
]


def probe_clicks(server):
    """A click at a place of the canvas reaches the click handler with that
    place and button, press then release (a double click's second press as
    such); a wheel notch is one wheel click, up away from the user; the
    right button's context menu is kept from the page."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        canvas = page.element("#zel-canvas-1")
        page.driver.execute_script("""
            window.zelMenus = [];
            document.addEventListener('contextmenu', function(e) { zelMenus.push(e.defaultPrevented); });""")
        expected = []
        for name, (dx, dy), lines in CLICKS:
            actions = ActionChains(page.driver).move_to_element_with_offset(canvas, dx, dy)
            if name == "left":
                actions.click()
            elif name == "right":
                actions.context_click()
            elif name == "double":
                actions.double_click()
            elif name.startswith("wheel"):
                # One notch: the browser's wheel delta of a line-stepped wheel.
                actions = ActionChains(page.driver).scroll_from_origin(
                    ScrollOrigin.from_element(canvas, dx, dy), 0, -120 if name == "wheel up" else 120)
            else:
                # ActionChains names no middle button: the W3C pointer
                # actions do (button 1).
                actions.w3c_actions.pointer_action.pointer_down(button=1).pointer_up(button=1)
            actions.perform()
            expected += lines
            page.wait_for("the %s click's lines" % name, lambda: len(page.lines_starting("click")) >= len(expected))
        menus = page.driver.execute_script("return zelMenus")
        if menus != [True]:
            raise Failure("the right click's context menu events (kept from the page: True): %s" % menus)
        got = page.lines_starting("click")
        if got != expected:
            raise Failure("click lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


def probe_drag(server):
    """A press on the canvas keeps the pointer until the release, as a
    desktop's implicit grab: the moves and the release beyond the canvas's
    edge are the window's, in its coordinates."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        canvas = page.element("#zel-canvas-1")
        ActionChains(page.driver).move_to_element_with_offset(canvas, -60, -45).click_and_hold() \
            .move_to_element_with_offset(canvas, 20, -45).move_to_element_with_offset(canvas, 130, 100) \
            .release().perform()
        expected = ["click 0 1 40 30", "drag 1 120 30", "drag 1 230 175", "click 1 1 230 175"]
        page.wait_for("the release", lambda: len(page.lines_starting("click")) >= 2)
        got = page.lines_starting("click", "drag")
        if got != expected:
            raise Failure("click and drag lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


def probe_focus_entry(server):
    """The pointer coming onto the canvas and leaving it is reported once
    each way; a click gives the canvas the keyboard focus, a click on the
    page beside it takes the focus away."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        canvas = page.element("#zel-canvas-1")
        status = page.element("#zel-status")
        ActionChains(page.driver).move_to_element(canvas).perform()
        page.wait_for("the entry", lambda: page.lines_starting("entry") == ["entry 1"])
        ActionChains(page.driver).move_to_element(canvas).click().perform()
        page.wait_for("the focus", lambda: page.lines_starting("focus") == ["focus 1"])
        ActionChains(page.driver).move_to_element(status).click().perform()
        page.wait_for("the loss of the focus", lambda: len(page.lines_starting("focus")) >= 2)
        got = page.lines_starting("entry", "focus")
        expected = ["entry 1", "focus 1", "entry 0", "focus 0"]
        if got != expected:
            raise Failure("entry and focus lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


# (keys sent, the key, syskey and text lines the probe prints for them)
KEYS = [
    ("a", ["key 97 1", "text a", "key 97 2"]),
    (Keys.F1, ["syskey 1 1", "syskey 1 2"]),
    (Keys.ARROW_LEFT, ["syskey 13 1", "syskey 13 2"]),
    (Keys.ENTER, ["syskey 30 1", "syskey 30 2"]),
    (Keys.ESCAPE, ["syskey 27 1", "syskey 27 2"]),
    ("\u00e9", ["key 233 1", "text \u00e9", "key 233 2"]),
]


# (a modifier held, the key typed with it, the lines): Shift is a system key
# of its own and changes the character; with Control a key is a shortcut,
# no text.
CHORDS = [
    (Keys.SHIFT, "b", ["syskey 24 1", "key 66 1", "text B", "key 66 2", "syskey 24 2"]),
    (Keys.CONTROL, "a", ["syskey 25 1", "key 97 1", "key 97 2", "syskey 25 2"]),
]


def probe_keys(server):
    """Keys typed on the focused canvas reach the keyboard handler (the
    character), the system-key handler (the named keys, Shift as a key of
    its own, Control with no text) and the text handler."""
    page = Page(server, "probe.html")
    try:
        page.wait_for_line("timer 7")
        page.element("#zel-canvas-1").click()  # the canvas takes the focus
        expected = []
        for keys, lines in KEYS:
            ActionChains(page.driver).send_keys(keys).perform()
            expected += lines
            page.wait_for("the lines of %r" % keys, lambda: len(page.lines_starting("key", "syskey", "text")) >= len(expected))
        for modifier, keys, lines in CHORDS:
            ActionChains(page.driver).key_down(modifier).send_keys(keys).key_up(modifier).perform()
            expected += lines
            page.wait_for("the lines of %r with %r" % (keys, modifier),
                          lambda: len(page.lines_starting("key", "syskey", "text")) >= len(expected))
        got = page.lines_starting("key", "syskey", "text")
        if got != expected:
            raise Failure("key lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


def probe_close(server):
    """The caption's close button is the user's close request: the program
    destroys its window, the loop returns, the program ends, and its last
    lines reach the console."""
    page = Page(server, "probe.html")
    try:
        page.wait_for_line("timer 7")
        page.element("#zel-close-1").click()
        page.wait_for("the program's end", lambda: page.exit_status() is not None)
        page.wait_for_line("zel-web: exit 0")
        tail = page.read_console()[-5:]
        expected = ["create 0", "closing 1", "loop returned", "bye", "zel-web: exit 0"]
        if tail != expected:
            raise Failure("last lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(tail), "\n  ".join(expected)))
        if page.driver.find_elements(By.CSS_SELECTOR, "#zel-window-1"):
            raise Failure("the closed window's canvas is still on the page")
    finally:
        page.close()


# (the key of the probe's command, the reshape and state lines it brings,
# what the page shows then). VW and VH stand for the viewport's width and
# height, VH-CH for the height less the caption's.
COMMANDS = [
    ("r", ["reshape 120 90"], {"size": "120 90"}),                    # zelSetWindowSize
    ("t", [], {"title": "Renamed"}),                                  # zelSetWindowTitle
    ("c", [], {"cursor": "crosshair"}),                               # zelSetCursor
    ("m", ["reshape VW VH-CH", "state 2"], {"size": "VW VH-CH"}),     # zelMaximizeWindow
    ("n", ["reshape 120 90", "state 0"], {"size": "120 90"}),         # zelRestoreWindow
    ("f", ["reshape VW VH", "state 3"], {"size": "VW VH", "caption": False}),  # zelFullscreenWindow
    ("n", [], {"size": "VW VH"}),                                     # restoring keeps full screen
    ("g", ["reshape 120 90", "state 0"], {"size": "120 90", "caption": True}),  # zelStandardWindow
]

PAGE_STATE = """
    var canvas = document.getElementById('zel-canvas-1');
    var caption = document.getElementById('zel-window-1').firstChild;
    return {size: canvas.width + ' ' + canvas.height, title: document.getElementById('zel-title-1').textContent,
            cursor: canvas.style.cursor, caption: caption.style.display != 'none',
            VW: innerWidth, VH: innerHeight, CH: caption.offsetHeight};
"""


def probe_commands(server):
    """The window calls as a page carries them out: the canvas's size, the
    caption's title, the CSS cursor, maximized and full screen over the
    page's viewport (full screen without the caption), and back."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        page.element("#zel-canvas-1").click()
        viewport = page.driver.execute_script(PAGE_STATE)

        def filled(text):
            for word, number in (("VH-CH", viewport["VH"] - viewport["CH"]), ("VW", viewport["VW"]),
                                 ("VH", viewport["VH"])):
                text = text.replace(word, str(number))
            return text

        expected = []
        for sent, (key, lines, shown) in enumerate(COMMANDS, 1):
            ActionChains(page.driver).send_keys(key).perform()
            expected += [filled(line) for line in lines]
            want = {name: filled(value) if isinstance(value, str) else value for name, value in shown.items()}

            def done():
                state = page.driver.execute_script(PAGE_STATE)
                return (len([line for line in page.lines_starting("key") if line.endswith(" 2")]) >= sent and
                        len(page.lines_starting("reshape", "state")) >= 1 + len(expected) and
                        all(state[name] == value for name, value in want.items()))

            page.wait_for("the page's state after %s (%s)" % (key, want), done)
        got = page.lines_starting("reshape", "state")[1:]  # after the first size
        if got != expected:
            raise Failure("reshape and state lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


def probe_two_windows(server):
    """Each window is a canvas of its own with its caption: closing the
    second leaves the first and the program running, closing the first then
    ends it."""
    page = Page(server, "probe.html", ("200", "150", "two"))
    try:
        page.wait_for_line("timer 7")
        titles = [page.element("#zel-title-%d" % id).text for id in (1, 2)]
        if titles != ["Web Probe", "Web Probe 2"]:
            raise Failure("the captions say %s" % titles)
        page.wait_for("two frames", lambda: page.lines_starting("reshape") == ["reshape 200 150", "reshape 100 80"])
        page.element("#zel-close-2").click()
        page.wait_for_line("closing 2")
        page.wait_for("the second canvas's removal", lambda: not page.driver.find_elements(By.CSS_SELECTOR, "#zel-window-2"))
        if page.exit_status() is not None or not page.element("#zel-canvas-1").is_displayed():
            raise Failure("closing the second window ended the program or hid the first")
        page.element("#zel-close-1").click()
        page.wait_for_line("zel-web: exit 0")
        got = page.lines_starting("closing", "loop", "bye")
        if got != ["loop starts", "closing 2", "closing 1", "loop returned", "bye"]:
            raise Failure("closing lines: %s" % got)
    finally:
        page.close()


LOCKED = "return document.pointerLockElement ? document.pointerLockElement.id : null"


def probe_capture(server):
    """A captured pointer is the page's pointer lock, taken at the press
    after the program asks (a page locks the pointer from a user's gesture):
    its movements reach the delta handler alone; released, the lock goes
    and so do the deltas."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        canvas = page.element("#zel-canvas-1")
        canvas.click()
        ActionChains(page.driver).send_keys("p").perform()  # zelCapturePointer(on)
        page.wait_for("the key p", lambda: "key 112 2" in page.lines)
        # On the canvas again: after an element's click the driver's pointer
        # may have left it.
        ActionChains(page.driver).move_to_element(canvas).click().perform()
        page.wait_for("the pointer lock", lambda: page.driver.execute_script(LOCKED) == "zel-canvas-1")
        ActionChains(page.driver).move_by_offset(10, 5).move_by_offset(-3, 7).perform()
        page.wait_for("the deltas", lambda: len(page.lines_starting("delta")) >= 2)
        ActionChains(page.driver).send_keys("q").perform()  # zelCapturePointer(off)
        page.wait_for("the lock's end", lambda: page.driver.execute_script(LOCKED) is None)
        ActionChains(page.driver).move_by_offset(4, 4).perform()
        page.element("#zel-close-1").click()
        page.wait_for_line("zel-web: exit 0")
        got = page.lines_starting("delta")
        if got != ["delta 10 5", "delta -3 7"]:
            raise Failure("delta lines: %s" % got)
    finally:
        page.close()


# (the grip dragged by, the size it gives): larger, then smaller, over the
# canvas.
GRIP = [((40, 30), (240, 180)), ((-100, -80), (140, 100))]


def probe_grip(server):
    """A resizable window's grip, dragged, sizes the canvas by the pointer's
    travel, and the size handler hears it. A window of a fixed size has no
    grip."""
    page = Page(server, "probe.html", ("200", "150"))
    try:
        page.wait_for_line("timer 7")
        for (dx, dy), (width, height) in GRIP:
            ActionChains(page.driver).drag_and_drop_by_offset(page.element("#zel-grip-1"), dx, dy).perform()
            page.wait_for("the size %dx%d" % (width, height),
                          lambda: page.lines_starting("reshape")[-1:] == ["reshape %d %d" % (width, height)])
            size = page.driver.execute_script(PAGE_STATE)["size"]
            if size != "%d %d" % (width, height):
                raise Failure("the canvas is %s after the grip's drag to %dx%d" % (size, width, height))
        page.open("probe.html", ("200", "150", "fixed"))
        page.wait_for_line("timer 7")
        if page.driver.find_elements(By.CSS_SELECTOR, "#zel-grip-1"):
            raise Failure("a window of a fixed size has a grip")
    finally:
        page.close()


POINTER_LINE = re.compile(r'^zelDrawFont \d+ \d+ \d+ \d+ "(\d+x\d+)"$')


def program_keymouse_grip(server):
    """The grip's drag is the grip's alone: keymouse's pointer line, which
    follows every move over its canvas, stays where the pointer last was on
    it while the grip is dragged over the canvas and back."""
    page = Page(server, "zel-keymouse.html", (), ("ZEL_TRACE=/dev/stderr",))
    try:
        page.wait_for("keymouse's first frame", lambda: any(POINTER_LINE.match(line) for line in page.lines))
        canvas = page.element("#zel-canvas-1")
        ActionChains(page.driver).move_to_element_with_offset(canvas, 30 - 200, 40 - 100).perform()
        page.wait_for("the pointer's line at 30x40", lambda: 'zelDrawFont 1 1 30 160 "30x40"' in page.lines)
        grip = page.element("#zel-grip-1").rect
        x, y = int(grip["x"] + grip["width"] / 2), int(grip["y"] + grip["height"] / 2)
        actions = ActionBuilder(page.driver)
        actions.pointer_action.move_to_location(x, y).pointer_down()
        actions.pointer_action.move_to_location(x - 150, y - 100)  # over the canvas, before it shrinks
        actions.pointer_action.move_to_location(x - 100, y - 60).pointer_up()
        actions.perform()
        page.wait_for("the size 300x140", lambda: "handler reshape 1 300 140" in page.lines)
        page.wait_for("a frame at the new size",
                      lambda: any(line.startswith("frame 1 ") and " viewport 0 0 300 140 " in line for line in page.lines))
        places = sorted(set(match.group(1) for match in map(POINTER_LINE.match, page.lines) if match))
        if places != ["0x0", "30x40"]:
            raise Failure("the pointer's line showed %s, not 0x0 and 30x40 alone" % places)
    finally:
        page.close()


# (the probe's mode, the reason its window is refused for, or None when
# the browser gives what it asks for).
REQUESTS = [
    ("core", "the browser gives WebGL, on which the library offers OpenGL 1.1, not an OpenGL 3.3 core profile context"),
    ("debug", "the browser gives no debug contexts"),
    ("srgb", "a WebGL canvas has no sRGB frame buffer"),
    ("stencil16", "a WebGL canvas has at most 8 stencil bits"),
    ("stencil8", None),
    ("samples4", None),
]


def probe_requests(server):
    """What a browser cannot give (a core profile, a debug context, an sRGB
    frame buffer, more stencil bits than 8) is refused: no window, and the
    error says why; what it can give opens the window."""
    page = None
    try:
        for mode, reason in REQUESTS:
            if page:
                page.open("probe.html", ("200", "150", mode))
            else:
                page = Page(server, "probe.html", ("200", "150", mode))
            if reason is None:
                page.wait_for_line("timer 7")
                if page.lines_starting("error"):
                    raise Failure("%s: %s" % (mode, page.lines_starting("error")))
                continue
            page.wait_for("%s's end" % mode, lambda: page.exit_status() is not None)
            page.wait_for_line("zel-web: exit 1")
            errors = page.lines_starting("error")
            want = 'cannot open the window "Web Probe": ' + reason
            if len(errors) != 1 or not errors[0].endswith(" " + want) or "no window" not in page.lines:
                raise Failure("%s: the console says %s, not the error \"%s\" and no window" % (mode, page.lines, want))
            if page.driver.find_elements(By.CSS_SELECTOR, "canvas"):
                raise Failure("%s: a refused window left its canvas on the page" % mode)
    finally:
        if page:
            page.close()


def probe_idle(server):
    """With an idle handler that asks for a frame at each turn, the loop
    never waits, yet it lets the browser run: frames are drawn one after
    the other, and the close button still ends the program."""
    page = Page(server, "probe.html", ("200", "150", "idle"))
    try:
        page.wait_for_line("frames 30")
        page.element("#zel-close-1").click()
        page.wait_for_line("zel-web: exit 0")
        tail = page.read_console()[-4:]
        if tail != ["closing 1", "loop returned", "bye", "zel-web: exit 0"]:
            raise Failure("last lines: %s" % tail)
    finally:
        page.close()


# --- Gamepads, the clipboard, dropped files and downloads (io_probe.c) ----------------------

# A stand-in for a gamepad the browser would report: navigator.getGamepads
# is replaced before the page's program starts, and answers from
# window.zelPads, which the case changes (an entry: null, or {id, mapping,
# axes, buttons: [[pressed, value], ...]}).
STAND_IN_PADS = """
window.zelPads = [];
navigator.getGamepads = function() {
    return window.zelPads.map(function(pad, index) {
        if (!pad) return null;
        return {id: pad.id, index: index, connected: true, mapping: pad.mapping, timestamp: 0,
                axes: pad.axes.slice(),
                buttons: pad.buttons.map(function(b) { return {pressed: b[0], value: b[1], touched: b[0]}; })};
    });
};
window.zelPad = function(id, mapping) {
    var buttons = [];
    for (var i = 0; i < 17; i++) buttons.push([false, 0]);
    return {id: id, mapping: mapping, axes: [0, 0, 0, 0], buttons: buttons};
};
"""

PAD_NAME = "Stand-in pad (STANDARD GAMEPAD Vendor: 0001 Product: 0002)"

# (what the page's pads do, the lines the probe prints for it). Button and
# axis numbers on the left are the browser's standard mapping; the lines
# give the library's codes (BUTTON_DOWN 3, BUTTON_UP 4, AXIS 5).
PAD_STEPS = [
    ("zelPads[0] = zelPad('%s', 'standard')" % PAD_NAME, ["gamepad 1 1 0 0 buttons 0", "name " + PAD_NAME]),
    ("zelPads[0].buttons[0] = [true, 1]", ["gamepad 1 3 0 1 buttons 1"]),                    # A
    # Changes read at once come in the browser's button order, and the state
    # query shows only those heard.
    ("zelPads[0].buttons[16] = [true, 1]; zelPads[0].buttons[0] = [false, 0]",
     ["gamepad 1 4 0 0 buttons 0", "gamepad 1 3 5 1 buttons 32"]),                         # A up, Guide
    ("zelPads[0].buttons[4] = [true, 1]; zelPads[0].buttons[8] = [true, 1]; zelPads[0].buttons[12] = [true, 1]",
     ["gamepad 1 3 9 1 buttons 544", "gamepad 1 3 4 1 buttons 560", "gamepad 1 3 11 1 buttons 2608"]),  # LB, Back, up
    ("zelPads[0].axes = [0, -1, 0.5, 0]", ["gamepad 1 5 1 -32767 buttons 2608", "gamepad 1 5 2 16384 buttons 2608"]),
    ("zelPads[0].axes = [0, -1, 0.5, 7]", ["gamepad 1 5 3 32767 buttons 2608"]),               # clamped
    ("zelPads[0].buttons[7] = [true, 0.5]", ["gamepad 1 5 5 16384 buttons 2608"]),             # a trigger is an axis
    # A pad without the standard mapping is no gamepad of the library's;
    # the next line comes from the first pad alone.
    ("zelPads[1] = zelPad('Unmapped stick', ''); zelPads[1].buttons[0] = [true, 1];"
     "zelPads[0].buttons[7] = [false, 0]", ["gamepad 1 5 5 0 buttons 2608"]),
    ("zelPads[0] = null", ["gamepad 1 2 0 0 buttons 0"]),
    # A new id; a name longer than the 63 bytes a name keeps is cut before
    # the character that does not fit whole.
    ("zelPads[0] = zelPad('Second pad ' + '\u2713'.repeat(20), 'standard'); zelPads[0].buttons[1] = [true, 1]",
     ["gamepad 2 1 0 0 buttons 0", "name Second pad " + "\u2713" * 17, "gamepad 2 3 1 1 buttons 2"]),
]


def io_gamepads(server):
    """A pad the page's Gamepad API reports (here a stand-in for a device)
    connects with its name, its buttons and axes come as the library's
    codes and ranges, a trigger as an axis, a pad without the standard
    mapping is left out, and a pad that goes disconnects; the next one gets
    a new id."""
    page = Page(server, "io_probe.html", before_load=STAND_IN_PADS)
    try:
        page.wait_for_line("timer 7")
        expected = ["gamepads 1"]
        for script, lines in PAD_STEPS:
            page.driver.execute_script(script)
            expected += lines
            page.wait_for("the lines of %s" % script,
                          lambda: len(page.lines_starting("gamepad", "gamepads", "name")) >= len(expected))
        got = page.lines_starting("gamepad", "gamepads", "name")
        if got != expected:
            raise Failure("gamepad lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


def io_script(server):
    """In a scripted run (io_probe.zel) the script's virtual pad is heard
    as on the desktops, named as there, and the page's own pad (here a
    stand-in, plugged in from the start) is left out, so that the run plays
    the same everywhere; the script's capture comes as a download."""
    downloads = tempfile.mkdtemp(prefix="zel-web-downloads-")
    page = Page(server, "io_probe.html", environment=("ZEL_SCRIPT=/io_probe.zel",),
                before_load=STAND_IN_PADS + "zelPads[0] = zelPad('A real pad', 'standard');", downloads=downloads)
    try:
        page.wait_for_line("zel-web: exit 0")
        expected = ["gamepads 1", "gamepad 1 1 0 0 buttons 0", "name Zel virtual pad", "gamepad 1 3 0 1 buttons 1",
                    "gamepad 1 5 5 16384 buttons 1", "gamepad 1 5 0 -32768 buttons 1", "gamepad 1 4 0 0 buttons 0",
                    "gamepad 1 2 0 0 buttons 0"]
        got = page.lines_starting("gamepad", "gamepads", "name")
        if got != expected:
            raise Failure("gamepad lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
        page.wait_for("the capture's download", lambda: os.listdir(downloads) == ["frame.png"])
        with open(os.path.join(downloads, "frame.png"), "rb") as frame:
            width, height, rows = decode_png(frame.read())
        colours = set(pixel for row in rows for pixel in row)
        if (width, height, colours) != (160, 120, {(51, 102, 153)}):
            raise Failure("the capture is %dx%d of the colours %s" % (width, height, sorted(colours)[:4]))
    finally:
        page.close()
        shutil.rmtree(downloads, ignore_errors=True)


EXAMPLE_FRAMES = os.path.join(HERE, "..", "..", "examples", "frames")

# The gamepad tester's frame test (examples/gamepad_tester.zel) with
# stand-in pads in place of its virtual ones: (what the page's pads do, the
# frame test's baseline the tester shows then). A stick's -1 is -32767, not
# the script's -32768: the bar is the same to the pixel.
TESTER_STEPS = [
    ("", "none.png"),
    ("zelPads[0] = zelPad('One', 'standard'); zelPads[0].buttons[0] = [true, 1];"
     "zelPads[0].buttons[15] = [true, 1]; zelPads[0].axes[0] = -1; zelPads[0].axes[1] = -0.5;"
     "zelPads[0].buttons[7] = [false, 0.5]; zelPads[1] = zelPad('Two', 'standard')", "two.png"),
    ("zelPads[0] = null; zelPads[1].buttons[9] = [true, 1]", "second.png"),
]


def io_gamepad_tester_frames(server):
    """The gamepad tester shows stand-in pads as its frame tests show the
    script's virtual pads on Linux: no pad, two (one with buttons held, its
    sticks and a trigger moved), then the first gone and the second's Start
    held."""
    page = Page(server, "zel-gamepad_tester.html", before_load=STAND_IN_PADS)
    try:
        page.wait_for("the tester's window", lambda: page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-1"))
        for script, frame in TESTER_STEPS:
            page.driver.execute_script(script)
            baseline = os.path.join(EXAMPLE_FRAMES, "gamepad_tester", frame)
            page.wait_for("the frame like %s" % frame, lambda: looks_like(page.canvas_png(1), baseline))
            print("       against %s: %d of %d pixels off by more than a shade, at most %d" %
                  ((frame,) + pixels_off(page.canvas_png(1), baseline)))
    finally:
        page.close()


def io_gamepad_tester(server):
    """The gamepad tester example shows a stand-in pad's held button lit
    and a stick's bar grown, and both back when let go."""
    page = Page(server, "zel-gamepad_tester.html", before_load=STAND_IN_PADS)
    try:
        page.wait_for("the tester's window", lambda: page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-1"))
        # Button A's square is at (10, 14) from the top left, 12 pixels wide;
        # the left stick's X bar grows right from x = 50 at y 34..50.
        lit, unlit, bar, track = (242, 204, 51), (76, 76, 89), (76, 178, 242), (76, 76, 89)

        def shows(a, stick):
            width, height, rows = decode_png(page.canvas_png(1))
            return rows[20][16] == a and rows[40][70] == stick

        for script, a, stick in [("zelPads[0] = zelPad('Pad', 'standard')", unlit, track),
                                 ("zelPads[0].buttons[0] = [true, 1]; zelPads[0].axes[0] = 1", lit, bar),
                                 ("zelPads[0].buttons[0] = [false, 0]; zelPads[0].axes[0] = 0", unlit, track)]:
            page.driver.execute_script(script)
            page.wait_for("A %s and the stick's bar %s after %s" % (a, stick, script), lambda: shows(a, stick))
    finally:
        page.close()



COPIED = "Zel \u2713 clipboard"  # io_probe.c's text
# The library's words, then the browser's (its version's wording).
CLIPBOARD_REFUSED = re.compile(r"^error 9 zelGetClipboardText failed: the browser did not give the clipboard: "
                               r"NotAllowedError: .+$")


def io_clipboard(server):
    """Without the page's clipboard-read permission a read is the call's
    error, with the browser's reason, and gives nothing; a write needs no
    permission and reaches the page's clipboard. With the permission the
    program reads what the page wrote and what it wrote itself."""
    page = Page(server, "io_probe.html")
    try:
        page.wait_for_line("timer 7")
        page.element("#zel-canvas-1").click()  # the canvas takes the keys

        def command(key, count):
            ActionChains(page.driver).send_keys(key).perform()
            page.wait_for("the reply to %s" % key, lambda: len(page.lines_starting("copied", "pasted")) >= count)
            return page.lines_starting("copied", "pasted")[-1]

        got = command("v", 1)
        errors = page.lines_starting("error")
        if got != "pasted 0 " or len(errors) != 1 or not CLIPBOARD_REFUSED.match(errors[0]):
            raise Failure("a read without the permission: %s, errors %s" % (got, errors))
        if command("c", 2) != "copied 1":
            raise Failure("the write: %s" % page.lines_starting("copied")[-1:])
        page_reads = "navigator.clipboard.readText().then(arguments[0], function(e) { arguments[0]('refused ' + e); })"
        origin = "http://127.0.0.1:%d" % server.server_address[1]
        page.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        if page.driver.execute_async_script(page_reads) != COPIED:
            raise Failure("the page's clipboard holds %r, not the program's text" % page.driver.execute_async_script(page_reads))
        if command("v", 3) != "pasted %d %s" % (len(COPIED.encode()) + 1, COPIED):
            raise Failure("the program read back: %s" % page.lines_starting("pasted")[-1])
        page.driver.execute_async_script("navigator.clipboard.writeText('from the page').then(arguments[0])")
        if command("v", 4) != "pasted 14 from the page":
            raise Failure("the program read the page's text as: %s" % page.lines_starting("pasted")[-1])
        if len(page.lines_starting("error")) != 1:
            raise Failure("errors: %s" % page.lines_starting("error"))
    finally:
        page.close()


def fnv1a(data):
    hash = 2166136261
    for byte in data:
        hash = ((hash ^ byte) * 16777619) & 0xFFFFFFFF
    return "%08x" % hash


# (the files of one drop: name, bytes; the paths they come as). Each drop
# has a folder of its own under /dropped.
DROPS = [
    ([("bytes.bin", bytes(range(256)) * 3), ("empty.txt", b"")],
     ["/dropped/1/bytes.bin", "/dropped/1/empty.txt"]),
    # The same names again, apart from the first drop's files.
    ([("bytes.bin", b"second")], ["/dropped/2/bytes.bin"]),
    # Two of one name in a drop; a slash, which no file name of the folder has.
    ([("twin.tga", b"one"), ("twin.tga", b"two"), ("up/../x", b"\x00\xff")],
     ["/dropped/3/twin.tga", "/dropped/3/twin (2).tga", "/dropped/3/up_.._x"]),
]

DROP = """
var canvas = document.getElementById(arguments[0]), transfer = new DataTransfer();
arguments[1].forEach(function(file) {
    transfer.items.add(new File([new Uint8Array(file[1])], file[0]));
});
if (arguments[2]) transfer.setData('text/plain', arguments[2]);
canvas.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
"""


def io_drop(server):
    """Files dropped on the canvas (a drop the page builds, as a user's
    would come) are in the page's file system, whole, when the drop handler
    hears their paths, one call a file in the order dropped; a drop of text
    alone is no file, a drop beside the canvas leaves the page alone, and a
    drop with no folder to land in is refused with a line."""
    page = Page(server, "io_probe.html")
    try:
        page.wait_for_line("timer 7")
        expected = []
        for files, paths in DROPS:
            page.driver.execute_script(DROP, "zel-canvas-1", [[name, list(data)] for name, data in files], None)
            expected += ["drop %s %d %s" % (path, len(data), fnv1a(data)) for path, (_, data) in zip(paths, files)]
            page.wait_for("the drop of %s" % paths, lambda: len(page.lines_starting("drop")) >= len(expected))
        page.driver.execute_script(DROP, "zel-canvas-1", [], "just text")
        page.driver.execute_script(DROP, "zel-windows", [["beside.bin", [1, 2]]], None)
        page.driver.execute_script(DROP, "zel-canvas-1", [["last.bin", [7]]], None)
        expected.append("drop /dropped/4/last.bin 1 %s" % fnv1a(b"\x07"))
        page.wait_for("the last drop", lambda: len(page.lines_starting("drop")) >= len(expected))
        # A file where the drops' folder goes: the drop is lost with a line,
        # and the next drop after the file's removal comes.
        page.driver.execute_script("Module.FS.rename('/dropped', '/kept'); Module.FS.writeFile('/dropped', 'x')")
        page.driver.execute_script(DROP, "zel-canvas-1", [["lost.bin", [1]]], None)
        refused = "zel: the dropped files could not be kept: /dropped/5 cannot be made"
        page.wait_for_line(refused)
        page.driver.execute_script("Module.FS.unlink('/dropped')")
        page.driver.execute_script(DROP, "zel-canvas-1", [["after.bin", [2]]], None)
        expected.append("drop /dropped/6/after.bin 1 %s" % fnv1a(b"\x02"))
        page.wait_for("the drop after", lambda: len(page.lines_starting("drop")) >= len(expected))
        got = page.lines_starting("drop")
        if got != expected:
            raise Failure("drop lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()



# (the files of one drop onto the file drop example: a sample texture by
# name, or a name and bytes; the example's frame test's baseline it shows
# then). Its frame test drops a file that is not there; a page drops only
# files it has, so a file that is no image stands for it: both leave the
# name in red.
EXAMPLE_DROPS = [
    (["texture1.bmp", "texture5.tga"], "two.png"),
    ([("missing.bmp", b"not a picture")], "missing.png"),
    (["wall2.bmp"], "pushed.png"),
]


def io_file_drop_example(server):
    """The file drop example shows the sample textures dropped on its
    canvas, and their names, as its frame tests do on Linux."""
    page = Page(server, "zel-file_drop.html")
    try:
        page.wait_for("the example's window", lambda: page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-1"))
        for files, frame in EXAMPLE_DROPS:
            contents = []
            for file in files:
                if isinstance(file, str):
                    url = "http://127.0.0.1:%d/sample/textures/%s" % (server.server_address[1], file)
                    with urllib.request.urlopen(url) as texture:
                        file = (file, texture.read())
                contents.append([file[0], list(file[1])])
            page.driver.execute_script(DROP, "zel-canvas-1", contents, None)
            baseline = os.path.join(EXAMPLE_FRAMES, "file_drop", frame)
            page.wait_for("the frame like %s" % frame, lambda: looks_like(page.canvas_png(1), baseline))
            print("       against %s: %d of %d pixels off by more than a shade, at most %d" %
                  ((frame,) + pixels_off(page.canvas_png(1), baseline)))
    finally:
        page.close()


# (the probe's key, its line, whether a download of shot.tga comes)
SAVES = [
    ("s", "saved shot.tga 1 57618", True),
    ("m", "saved /no/such/folder/shot.tga 0 -1", False),
]


def io_save(server):
    """A saved screenshot stays in the page's file system, where the
    program reads it, and comes whole as a download of its name: its pixels
    are the window's. A save that fails offers nothing."""
    downloads = tempfile.mkdtemp(prefix="zel-web-downloads-")
    page = Page(server, "io_probe.html", downloads=downloads)
    try:
        page.wait_for_line("timer 7")
        page.element("#zel-canvas-1").click()
        for key, line, downloaded in SAVES:
            ActionChains(page.driver).send_keys(key).perform()
            page.wait_for_line(line)
            if downloaded:
                path = os.path.join(downloads, "shot.tga")
                page.wait_for("the download", lambda: os.listdir(downloads) == ["shot.tga"])
                with open(path, "rb") as shot:
                    width, height, rows = decode_tga(shot.read())
                if (width, height) != (160, 120):
                    raise Failure("the download is %dx%d" % (width, height))
                odd = [(x, y, rows[y][x]) for y in range(height) for x in range(width) if rows[y][x] != (51, 102, 153)]
                if odd:
                    raise Failure("%d pixels of the download are not the window's colour, the first %s" % (len(odd), odd[0]))
        errors = page.lines_starting("error")
        if len(errors) != 1 or not errors[0].startswith('error 15 image "/no/such/folder/shot.tga" could not be saved: '):
            raise Failure("errors: %s" % errors)
        # What came is only the first save's, whole (no partial download left).
        if os.listdir(downloads) != ["shot.tga"]:
            raise Failure("the download directory holds %s" % os.listdir(downloads))
    finally:
        page.close()
        shutil.rmtree(downloads, ignore_errors=True)



# --- Files given to the page (?file=PATH) ----------------------------------------------------


def serve_beside(server, folder, handler=QuietHandler):
    """A server of `server`'s build directory with `folder`'s files over it:
    the page's folder holding a user's files."""
    return serve(server.RequestHandlerClass.keywords["directory"], over=folder, handler=handler)


# A script of its own in place of the page's io_probe.zel: button B, not A.
GIVEN_SCRIPT = b"""frames 1
gamepad attach
gamepad 1 button b down
gamepad 1 button b up
gamepad 1 detach
frames 1
"""


def files_given(server):
    """The page's files (?file=) are the program's before main: a script
    over the one the page preloaded is the one played, and a file in new
    folders, with a space and a character beyond ASCII in its name, is
    there byte for byte."""
    folder = tempfile.mkdtemp(prefix="zel-web-given-")
    name = "given/deep/a b \u2713.bin"
    data = bytes(range(256)) * 5 + b"\x00\xff"
    with open(os.path.join(folder, "io_probe.zel"), "wb") as out:
        out.write(GIVEN_SCRIPT)
    os.makedirs(os.path.join(folder, "given", "deep"))
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)
    beside = serve_beside(server, folder)
    page = Page(beside, "io_probe.html", environment=("ZEL_SCRIPT=/io_probe.zel",), files=("io_probe.zel", name))
    try:
        page.wait_for_line("zel-web: exit 0")
        expected = ["gamepads 1", "gamepad 1 1 0 0 buttons 0", "name Zel virtual pad", "gamepad 1 3 1 1 buttons 2",
                    "gamepad 1 4 1 0 buttons 0", "gamepad 1 2 0 0 buttons 0"]
        got = page.lines_starting("gamepad", "gamepads", "name")
        if got != expected:
            raise Failure("gamepad lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
        given = page.driver.execute_script(READ_FILE, "/" + name)
        if given is None or base64.b64decode(given) != data:
            raise Failure("/%s is %s, not the %d bytes given" % (name, "missing" if given is None else
                                                                 "%d bytes" % len(base64.b64decode(given)), len(data)))
    finally:
        page.close()
        beside.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


FILES_LIMIT = 256 << 20

# (the files a page is given, the lines its console says, page errors left
# out). The probe's folder holds present.bin (1 byte), big.bin (the limit
# of all files' bytes), long.bin (LongFile) and tmp (a file; the page's
# /tmp is a folder).
REFUSED_FILES = [
    (["textures/none.bmp"], ["zel-web: file textures/none.bmp: HTTP 404"]),
    # The first file that fails is told, after those that came.
    (["present.bin", "none.bin", "present.bin/x"], ["zel-web: file none.bin: HTTP 404"]),
    # Every path that is not in the page's folder, and nothing fetched.
    (["present.bin", "../probe.html", "/probe.html", "//127.0.0.1/probe.html", "http://127.0.0.1/probe.html",
      "C:/probe.html", "a\\probe.html", "./probe.html", "a/../probe.html", "a//probe.html", "textures/", "a\tb"],
     ["zel-web: file %s: refused, not a path in the page's folder" % path
      for path in ("../probe.html", "/probe.html", "//127.0.0.1/probe.html", "http://127.0.0.1/probe.html",
                   "C:/probe.html", "a\\probe.html", "./probe.html", "a/../probe.html", "a//probe.html", "textures/",
                   "a\tb")]),
    # The bound is on all the files' bytes together.
    (["present.bin", "big.bin"], ["zel-web: file big.bin: refused, the files take more than 256 MiB"]),
    # A body of no announced length is read only up to the limit.
    (["present.bin", "long.bin"], ["zel-web: file long.bin: refused, the files take more than 256 MiB"]),
    (["tmp"], ["zel-web: file tmp: cannot be written in the page's file system"]),
    # A folder of the server's, which answers with a redirect to its listing.
    (["CMakeFiles"], ["zel-web: file CMakeFiles: refused, the server redirects it"]),
]


class LongFile(QuietHandler):
    """/long.bin: a body of no announced length, twice the limit; `whole`
    once it was all sent (a page that stops reading at the limit closes
    the connection long before)."""
    whole = False

    def do_GET(self):
        if self.path != "/long.bin":
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        block = bytes(1 << 20)
        for _ in range(2 * FILES_LIMIT >> 20):
            self.wfile.write(block)
        LongFile.whole = True


def files_refused(server):
    """A file the page cannot have stops the start: one console line for
    it (the path and the HTTP status or the reason), the page's end mark,
    the reason on the page, and no line of the program's (main never
    ran)."""
    folder = tempfile.mkdtemp(prefix="zel-web-given-")
    with open(os.path.join(folder, "present.bin"), "wb") as out:
        out.write(b"x")
    with open(os.path.join(folder, "big.bin"), "wb") as out:
        out.truncate(FILES_LIMIT)  # sparse: its length is what counts
    with open(os.path.join(folder, "tmp"), "wb") as out:
        out.write(b"not a folder")
    beside = serve_beside(server, folder, LongFile)
    LongFile.whole = False
    page = None
    try:
        for files, lines in REFUSED_FILES:
            if page:
                page.open("probe.html", files=files)
            else:
                page = Page(beside, "probe.html", files=files)
            page.wait_for_line("zel-web: abort the program did not start")
            got = [line for line in page.read_console() if not line.startswith("[page error]")]
            if got != lines + ["zel-web: abort the program did not start"]:
                raise Failure("given %s, the console said:\n  %s\nexpected:\n  %s" %
                              (files, "\n  ".join(got), "\n  ".join(lines)))
            shown = page.element("#zel-status").text
            reason = lines[0][len("zel-web: file "):]
            if shown != "The program did not start: " + reason or page.exit_status() != "abort":
                raise Failure("given %s, the page shows \"%s\" and the end mark %s" %
                              (files, shown, page.exit_status()))
            if LongFile.whole:
                raise Failure("given %s, the page read all of long.bin, past the limit" % files)
    finally:
        if page:
            page.close()
        beside.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


# --- The programs' pages (built with the OpenGL 1.1 layer) ----------------------------------

FRAMES = os.path.join(HERE, "..", "programs", "frames")


def program_page(server, program, windows, console):
    """The program's windows show the frames of its frame tests (by the
    desktops' rule, looks_like); closing every window by its close button
    ends the program with 0, and its console lines are `console`."""
    page = Page(server, "zel-%s.html" % program)
    try:
        for id, frame in windows:
            if frame:
                baseline = os.path.join(FRAMES, program, frame)

                def shows():
                    return (page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-%d" % id) and
                            looks_like(page.canvas_png(id), baseline))

                page.wait_for("window %d's frame like %s" % (id, frame), shows)
                measured = pixels_off(page.canvas_png(id), baseline)
                print("       window %d against %s: %d of %d pixels off by more than a shade, at most %d" %
                      ((id, frame) + measured))
            else:
                page.wait_for("window %d" % id,
                              lambda: page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-%d" % id))
        for id, _ in windows:
            page.element("#zel-close-%d" % id).click()
            page.wait_for("window %d's end" % id,
                          lambda: not page.driver.find_elements(By.CSS_SELECTOR, "#zel-window-%d" % id))
        page.wait_for_line("zel-web: exit 0")
        printed = [line for line in page.read_console() if not line.startswith("[page error]")][:-1]
        if printed != console:
            raise Failure("the console says %s, not %s" % (printed, console))
    finally:
        page.close()


# (program, its windows: (id, the frame test's baseline it shows first or
# None), its console lines). Their frames are those of the Linux frame
# tests; keymouse tells the pointing devices the browser reports, and
# headless Chromium reports none.
PROGRAMS = [
    ("template", [(1, "template.png")], []),
    ("bufferedfont", [(1, "bufferedfont.png")], []),
    ("keymouse", [(1, None)], ["Mouse not supported?", "Mouse supports 0 buttons."]),
    ("images", [(1, None)], []),
    ("multiwindow", [(id, "multiwindow-%d.png" % id) for id in range(1, 7)], []),
]


# (the pointing device the browser is made to report, keymouse's lines of
# what the mouse can do): headless Chromium reports none; its touch
# emulation, a touch screen alone. (A fine pointer cannot be emulated.)
POINTERS = [
    (None, ["Mouse not supported?", "Mouse supports 0 buttons."]),
    ("touch", ["Mouse supports 1 buttons."]),
]


def program_keymouse_pointers(server):
    """keymouse's page says what the browser reports of its pointing
    devices, not a desktop's mouse."""
    page = None
    try:
        for pointer, lines in POINTERS:
            if page:
                page.open("zel-keymouse.html")
            else:
                page = Page(server, "zel-keymouse.html")
            if pointer == "touch":
                page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
                page.open("zel-keymouse.html")
            page.wait_for("keymouse's count of buttons", lambda: page.lines_starting("Mouse")[-1:] != [] and
                          page.lines_starting("Mouse")[-1].endswith(" buttons."))
            got = page.lines_starting("Mouse")
            if got != lines:
                raise Failure("with %s: the console says %s, not %s" % (pointer or "no pointer", got, lines))
    finally:
        if page:
            page.close()


def program_case(program, windows, console):
    case = lambda server: program_page(server, program, windows, console)
    case.__name__ = "program_" + program
    case.__doc__ = program_page.__doc__
    return case


PROGRAM_CASES = {"program_" + program: program_case(program, windows, console)
                 for program, windows, console in PROGRAMS}
PROGRAM_CASES["program_keymouse_pointers"] = program_keymouse_pointers
PROGRAM_CASES["program_keymouse_grip"] = program_keymouse_grip

# --- Pop-up menus ---------------------------------------------------------------------------

# The pop-ups on the page in the order they opened, as [id, left, top,
# width, height] in the window's client coordinates (the canvas's place
# taken off), with the viewport's size.
MENU_STATE = """
    var canvas = document.getElementById('zel-canvas-' + arguments[0]);
    var place = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    return {popups: Array.from(document.querySelectorAll('.zel-popup')).map(function(popup) {
                var r = popup.getBoundingClientRect();
                return [popup.id, r.left - place.left, r.top - place.top, r.width, r.height];
            }),
            left: place.left, top: place.top,
            width: document.documentElement.clientWidth, height: document.documentElement.clientHeight};
"""


def popups(page, window=1):
    return page.driver.execute_script(MENU_STATE, window)["popups"]


def menu_colour_at(page, x, y, window=1):
    """The colour a pop-up shows at (x, y) of the window's client area (its
    element's screenshot: what the page shows there), None where none is."""
    for id, left, top, width, height in reversed(popups(page, window)):
        if left <= x < left + width and top <= y < top + height:
            try:
                _, _, rows = decode_png(page.element("#" + id).screenshot_as_png)
            except Exception:  # it closed in between
                return None
            return rows[int(y - top)][int(x - left)]
    return None


# The menu's colours (menu/drawing.cpp): a panel's background, a lit item.
PANEL = (248, 248, 247)
LIT = (53, 132, 228)


def at_client(page, canvas, x, y, window_size):
    """ActionChains at (x, y) of the canvas's client area (offsets are from
    its centre)."""
    width, height = window_size
    return ActionChains(page.driver).move_to_element_with_offset(canvas, x - width // 2, y - height // 2)


def probe_menu(server):
    """The window's menu opens at a right click as a pop-up over the page,
    kept inside the viewport (flipped to the left and up near its corner);
    the program hears neither the opening click nor a press on the page
    beside the window, which closes the menu, nor that press's release; a
    click on an entry chooses it, and so does the opening press's release
    on it after a drag; the canvas keeps the keyboard focus through presses
    on the menu. A submenu taller than the viewport is as tall as it, and
    the wheel on it scrolls it."""
    size = (700, 380)
    page = Page(server, "probe.html", [str(side) for side in size] + ["menu"])
    try:
        page.wait_for_line("timer 7")
        canvas = page.element("#zel-canvas-1")
        chosen = []
        # The submenu More, taller than the viewport: a notch of the wheel
        # down on it shows its items from the fourth (103) on, and a click on
        # the first shown chooses that one.
        at_client(page, canvas, 30, 20, size).context_click().perform()
        page.wait_for("the menu", lambda: len(popups(page)) == 1)
        _, left, top, width, _ = popups(page)[0]
        at_client(page, canvas, left + width // 2, top + 1 + 4 + 3 * 24 + 12, size).perform()
        page.wait_for("the submenu More", lambda: len(popups(page)) == 2)
        state = page.driver.execute_script(MENU_STATE, 1)
        _, left, top, width, height = state["popups"][1]
        if (state["top"] + top, height) != (0, state["height"]):
            raise Failure("the tall submenu stands at %s, %s high, not the viewport's %s" %
                          (state["top"] + top, height, state["height"]))
        ActionChains(page.driver).scroll_from_origin(
            ScrollOrigin.from_element(canvas, left + width // 2 - size[0] // 2, top + height // 2 - size[1] // 2),
            0, 120).perform()
        # The first shown item's middle: below the frame and the top scroll mark.
        at_client(page, canvas, left + width // 2, top + 1 + 16 + 12, size).click().perform()
        chosen.append("menu 1 103")
        page.wait_for("the choice in More", lambda: len(page.lines_starting("menu")) == len(chosen))
        page.wait_for("the menu's end at the choice", lambda: not popups(page))
        # (where the right button opens the menu, whether the panel is
        # flipped to the left and up of it there, what is done then: the
        # entry "Second" chosen by a click or at the end of a drag from the
        # opening press, or a press on the page beside the window)
        cases = [((30, 20), False, "click"),
                 ((695, 375), True, "click"),  # by the viewport's bottom right corner
                 ((300, 200), False, "drag"),
                 ((30, 20), False, "press beside")]
        for opened, flipped, action in cases:
            opening = at_client(page, canvas, opened[0], opened[1], size)
            if action == "drag":
                opening.w3c_actions.pointer_action.pointer_down(button=2)  # held
                opening.perform()
            else:
                opening.context_click().perform()
            page.wait_for("the menu at %s" % (opened,), lambda: len(popups(page)) == 1)
            state = page.driver.execute_script(MENU_STATE, 1)
            _, left, top, width, height = state["popups"][0]
            want = (opened[0] - width, opened[1] - height) if flipped else opened
            if (left, top) != want:
                raise Failure("the menu opened at %s stands at %s, not %s" % (opened, (left, top), want))
            if (state["left"] + left + width > state["width"] or state["top"] + top + height > state["height"] or
                    state["left"] + left < 0 or state["top"] + top < 0):
                raise Failure("the menu opened at %s is not inside the viewport: %s" % (opened, state))
            if action == "press beside":
                ActionChains(page.driver).move_to_element(page.element("#zel-status")).click().perform()
                page.wait_for("the menu's end at the press on the page", lambda: not popups(page))
                continue
            # The second item's middle: below the frame, the padding and the first item.
            entry = (left + width // 2, top + 1 + 4 + 24 + 12)
            page.wait_for("the menu's panel at %s" % (entry,), lambda: menu_colour_at(page, *entry) == PANEL)
            choice = at_client(page, canvas, entry[0], entry[1], size)
            if action == "drag":
                choice.w3c_actions.pointer_action.pointer_up(button=2)
                choice.perform()
            else:
                choice.click().perform()
            chosen.append("menu 1 2")
            page.wait_for("the choice of Second", lambda: len(page.lines_starting("menu")) == len(chosen))
            page.wait_for("the menu's end at the choice", lambda: not popups(page))
        # The program's clicks are its own again.
        at_client(page, canvas, 10, 10, size).click().perform()
        page.wait_for("the click after the menus", lambda: len(page.lines_starting("click")) >= 2)
        got = page.lines_starting("click", "drag", "menu", "focus")
        expected = ["focus 1"] + chosen + ["focus 0", "focus 1", "click 0 1 10 10", "click 1 1 10 10"]
        if got != expected:
            raise Failure("click and menu lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(got), "\n  ".join(expected)))
    finally:
        page.close()


# The menu's lines of the program's trace (ZEL_TRACE=trace.txt, in the
# page's in-memory file system), read on from where the last call stopped.
TRACED_MENU_LINES = """
    var lines = window.zelTraced || (window.zelTraced = []);
    var size;
    try { size = FS.stat('/trace.txt').size; } catch (e) { return lines; }
    var at = window.zelTraceAt || 0;
    if (size > at) {
        var stream = FS.open('/trace.txt', 'r');
        var bytes = new Uint8Array(size - at);
        FS.read(stream, bytes, 0, size - at, at);
        FS.close(stream);
        var decoder = window.zelTraceDecoder || (window.zelTraceDecoder = new TextDecoder());
        var parts = ((window.zelTraceKept || '') + decoder.decode(bytes, {stream: true})).split('\\n');
        window.zelTraceKept = parts.pop();
        parts.forEach(function(line) {
            if (line.startsWith('menu ') || line.startsWith('handler menu ')) lines.push(line);
        });
        window.zelTraceAt = size;
    }
    return lines;
"""

# A file of the page's in-memory file system as base64, or null.
READ_FILE = """
    try { var bytes = FS.readFile(arguments[0]); } catch (e) { return null; }
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(text);
"""

IMAGES_SIZE = (300, 300)
# The panels of the frame test's menu picture (scripts/demo/images.zel:
# opened at (40, 40), the pointer on Scene, then on its Scene 1), in the
# window's client coordinates, which are the picture's.
IMAGES_MENU_PANELS = [(40, 40, 140, 82), (178, 64, 140, 58)]


def images_menu(server):
    """images' menu in the browser, as tests/scenarios/images.sh on the
    desktops: opened by a right click, Scene/Scene 2 chosen with the mouse,
    the menu's panels then like the frame test's picture of them, Escape
    closing it, Scene/Scene 1 chosen with Down Down Return Return (each
    highlight seen before the next key), Control/Screenshot with the mouse,
    whose screen1.tga shows the cube at 300x300; a press on the page closes
    the menu, and so does the close button, which ends the program with 0.
    The program prints nothing."""
    page = Page(server, "zel-images.html", (), ("ZEL_TRACE=trace.txt",))
    control_y, scene_y, sub_x = 37, 61, 200

    def traced():
        return page.driver.execute_script(TRACED_MENU_LINES)

    def open_menu(x=20, y=20):
        opened = traced().count("menu opened 1 %d %d" % (x, y))
        at_client(page, canvas, x, y, IMAGES_SIZE).context_click().perform()
        page.wait_for("the menu opened at %d %d" % (x, y),
                      lambda: traced().count("menu opened 1 %d %d" % (x, y)) > opened)
        page.wait_for("the menu on the page at the click", lambda: menu_colour_at(page, x + 10, y + 17) == PANEL)

    def choose(x, y, line):
        at_client(page, canvas, x, y, IMAGES_SIZE).click().perform()
        page.wait_for('the trace line "%s"' % line, lambda: line in traced()[-1:])
        page.wait_for("the menu's end", lambda: not popups(page))

    def keys(key, what, x, y):
        ActionChains(page.driver).send_keys(key).perform()
        page.wait_for(what, lambda: menu_colour_at(page, x, y) == LIT)

    try:
        page.wait_for("the window", lambda: page.driver.find_elements(By.CSS_SELECTOR, "#zel-canvas-1"))
        canvas = page.element("#zel-canvas-1")
        expected = []
        # The mouse: Scene, then its second entry.
        open_menu()
        at_client(page, canvas, 60, scene_y, IMAGES_SIZE).perform()
        page.wait_for("the Scene submenu", lambda: menu_colour_at(page, sub_x - 30, scene_y + 24) == PANEL)
        choose(sub_x, scene_y + 24, "handler menu 1 3 11")
        expected += ["menu opened 1 20 20", "menu closed 1", "handler menu 1 3 11"]

        # The menu as the frame test pictured it, Scene 2 checked.
        open_menu(40, 40)
        at_client(page, canvas, 80, 81, IMAGES_SIZE).perform()
        at_client(page, canvas, 220, 81, IMAGES_SIZE).perform()
        page.wait_for("Scene 1 lit in the submenu", lambda: menu_colour_at(page, 220, 81) == LIT)
        shown = [tuple(int(round(v)) for v in popup[1:]) for popup in popups(page)]
        if shown != IMAGES_MENU_PANELS:
            raise Failure("the menu's panels stand at %s, the frame test's at %s" % (shown, IMAGES_MENU_PANELS))
        baseline = os.path.join(FRAMES, "images", "images-menu.png")
        for (id, *_), (left, top, _, _) in zip(popups(page), IMAGES_MENU_PANELS):
            png = page.element("#" + id).screenshot_as_png
            measured = pixels_off(png, baseline, at=(left, top))
            print("       panel at (%d, %d) against images-menu.png: %d of %d pixels off by more than a shade, "
                  "at most %d" % ((left, top) + measured))
            if not looks_like(png, baseline, at=(left, top)):
                raise Failure("the panel at (%d, %d) is not the frame test's: %s" % (left, top, measured))
        ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
        page.wait_for("the menu's end at Escape", lambda: not popups(page))
        expected += ["menu opened 1 40 40", "menu closed 1"]

        # The keys, each once the menu shows the one before.
        open_menu()
        keys(Keys.DOWN, "Down lighting Control", 30, control_y)
        keys(Keys.DOWN, "Down lighting Scene", 30, scene_y)
        keys(Keys.ENTER, "Return opening Scene on Scene 1", sub_x + 80, scene_y)
        ActionChains(page.driver).send_keys(Keys.ENTER).perform()
        page.wait_for("the keys choosing Scene 1", lambda: "handler menu 1 3 10" in traced()[-1:])
        page.wait_for("the menu's end", lambda: not popups(page))
        expected += ["menu opened 1 20 20", "menu closed 1", "handler menu 1 3 10"]

        # Control/Screenshot: the next frame goes to screen1.tga.
        open_menu()
        at_client(page, canvas, 60, control_y, IMAGES_SIZE).perform()
        page.wait_for("the Control submenu", lambda: menu_colour_at(page, sub_x - 30, control_y) == PANEL)
        choose(sub_x, control_y, "handler menu 1 2 1")
        expected += ["menu opened 1 20 20", "menu closed 1", "handler menu 1 2 1"]
        page.wait_for("screen1.tga", lambda: page.driver.execute_script(READ_FILE, "/screen1.tga"))
        width, height, rows = decode_tga(base64.b64decode(page.driver.execute_script(READ_FILE, "/screen1.tga")))
        if (width, height) != IMAGES_SIZE:
            raise Failure("screen1.tga is %dx%d, not 300x300" % (width, height))
        # The cube on the black of the scene: neither a blank frame nor one colour.
        cube = sum(1 for row in rows for pixel in row if max(pixel) > 40)
        if not 5000 < cube < width * height - 5000:
            raise Failure("screen1.tga does not show the cube (%d pixels of it)" % cube)

        # A press on the page beside the window closes the menu.
        open_menu()
        ActionChains(page.driver).move_to_element(page.element("#zel-status")).click().perform()
        page.wait_for("the menu's end at a press on the page", lambda: not popups(page))
        expected += ["menu opened 1 20 20", "menu closed 1"]

        # The close button with the menu open: the menu goes with the window.
        open_menu()
        page.element("#zel-close-1").click()
        page.wait_for_line("zel-web: exit 0")
        expected += ["menu opened 1 20 20", "menu closed 1"]
        if popups(page):
            raise Failure("pop-ups stay on the page after the program's end: %s" % popups(page))
        if traced() != expected:
            raise Failure("the trace's menu lines:\n  %s\nexpected:\n  %s" % ("\n  ".join(traced()), "\n  ".join(expected)))
        printed = [line for line in page.read_console() if not line.startswith("[page error]")][:-1]
        if printed:
            raise Failure("the program printed %s" % printed)
    finally:
        page.close()


# A program's page too: it needs the OpenGL 1.1 layer.
PROGRAM_CASES["images_menu"] = images_menu


# --- The programs' frame tests ---------------------------------------------------------------

DEMO_SCRIPTS = os.path.join(HERE, "..", "..", "scripts", "demo")
CAPTURE_LINE = re.compile(r"^capture(?:-menu)? \d+ (\S+)$")
# (program, its frame test's script): the demo scripts, but for images,
# whose scene 2 draws a green from the C runtime's rand(), another
# sequence than glibc's in the browser, as on Windows: its scene 1 alone.
FRAME_SCRIPTS = [(program, os.path.join(DEMO_SCRIPTS, program + ".zel"))
                 for program in ("template", "keymouse", "bufferedfont", "multiwindow")]
FRAME_SCRIPTS.append(("images", os.path.join(HERE, "..", "programs", "images_scene1.zel")))


def frames_page(server, program, script_path):
    """The program's frame test as on the desktops: its script, given to
    the page by its URL, is played and
    ends the program with 0; each capture comes as a download and looks
    like the desktops' baseline of that name by the desktops' rule."""
    with open(script_path) as script:
        captures = [m.group(1) for m in map(CAPTURE_LINE.match, script.read().splitlines()) if m]
    if not captures or len(set(captures)) != len(captures):
        raise Failure("%s.zel names no capture, or one twice: %s" % (program, captures))
    folder = tempfile.mkdtemp(prefix="zel-web-frames-")
    downloads = tempfile.mkdtemp(prefix="zel-web-downloads-")
    shutil.copy(script_path, os.path.join(folder, "frames.zel"))
    beside = serve_beside(server, folder)
    page = Page(beside, "zel-%s.html" % program, environment=("ZEL_SCRIPT=/frames.zel",), files=("frames.zel",),
                downloads=downloads)
    try:
        page.wait_for_line("zel-web: exit 0")
        try:
            page.wait_for("the captures' downloads", lambda: sorted(os.listdir(downloads)) == sorted(captures))
        except Failure as failure:
            raise Failure("%s (downloads: %s, not %s)" % (failure, sorted(os.listdir(downloads)), sorted(captures)))
        for name in captures:
            with open(os.path.join(downloads, name), "rb") as capture:
                png = capture.read()
            baseline = os.path.join(FRAMES, program, name)
            measured = pixels_off(png, baseline)
            if measured is None:
                raise Failure("%s is %dx%d, not its baseline's size" % ((name,) + decode_png(png)[:2]))
            print("       %s: %d of %d pixels off by more than a shade, at most %d" % ((name,) + measured))
            if not looks_like(png, baseline):
                raise Failure("%s is not like its baseline: %d of %d pixels off by more than a shade" %
                              ((name,) + measured[:2]))
    finally:
        page.close()
        beside.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(downloads, ignore_errors=True)


def frames_case(program, script_path):
    case = lambda server: frames_page(server, program, script_path)
    case.__name__ = "frames_" + program
    case.__doc__ = frames_page.__doc__
    return case


PROGRAM_CASES.update({"frames_" + program: frames_case(program, script) for program, script in FRAME_SCRIPTS})


def frames_images_menu(server):
    """images' whole demo script, whose menu capture comes as a download
    too: its panels are where the desktops' baseline has them (every
    pixel of the panels' background there is that colour in the capture;
    the cube under them is scene 2's, another green in the browser)."""
    folder = tempfile.mkdtemp(prefix="zel-web-frames-")
    downloads = tempfile.mkdtemp(prefix="zel-web-downloads-")
    shutil.copy(os.path.join(DEMO_SCRIPTS, "images.zel"), os.path.join(folder, "frames.zel"))
    beside = serve_beside(server, folder)
    page = Page(beside, "zel-images.html", environment=("ZEL_SCRIPT=/frames.zel",), files=("frames.zel",),
                downloads=downloads)
    try:
        page.wait_for_line("zel-web: exit 0")
        menu = os.path.join(downloads, "images-menu.png")
        page.wait_for("the menu capture's download", lambda: os.path.exists(menu))
        with open(menu, "rb") as capture:
            width, height, rows = decode_png(capture.read())
        with open(os.path.join(FRAMES, "images", "images-menu.png"), "rb") as baseline:
            want_width, want_height, want_rows = decode_png(baseline.read())
        if (width, height) != (want_width, want_height):
            raise Failure("the menu capture is %dx%d, not %dx%d" % (width, height, want_width, want_height))
        panel = [(x, y) for y in range(height) for x in range(width) if want_rows[y][x] == (248, 248, 247)]
        odd = [(x, y, rows[y][x]) for x, y in panel if rows[y][x] != (248, 248, 247)]
        if len(panel) < 1000 or odd:
            raise Failure("%d of the baseline's %d panel pixels differ, the first %s" % (len(odd), len(panel), odd[:1]))
    finally:
        page.close()
        beside.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(downloads, ignore_errors=True)


PROGRAM_CASES["frames_images_menu"] = frames_images_menu

CASES = {case.__name__: case for case in (probe_window, probe_headless, probe_clicks, probe_drag, probe_focus_entry, probe_keys, probe_commands, probe_close, probe_two_windows, probe_capture, probe_requests, probe_idle, probe_menu, probe_grip, io_gamepads, io_script, io_clipboard, io_drop, io_save,
                                        files_given, files_refused)}
# The examples' pages need the OpenGL 1.1 layer, as the programs' do.
PROGRAM_CASES.update({case.__name__: case for case in (io_gamepad_tester, io_gamepad_tester_frames, io_file_drop_example)})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-web", help="the web build's directory")
    parser.add_argument("--list", action="store_true", help="print the probe's cases' names")
    parser.add_argument("--list-programs", action="store_true",
                        help="print the names of the programs' cases (their pages need the OpenGL 1.1 layer)")
    parser.add_argument("cases", nargs="*", help="the cases to run (all by default)")
    options = parser.parse_args()
    if options.list:
        print("\n".join(CASES))
        return 0
    if options.list_programs:
        print("\n".join(PROGRAM_CASES))
        return 0
    CASES.update(PROGRAM_CASES)
    names = options.cases or list(CASES)
    unknown = [name for name in names if name not in CASES]
    if unknown:
        parser.error("no case %s (--list names them)" % ", ".join(unknown))
    server = serve(os.path.abspath(options.build))
    failed = 0
    try:
        for name in names:
            started = time.monotonic()
            try:
                CASES[name](server)
                print("ok     %s (%.1fs)" % (name, time.monotonic() - started))
            except Exception as failure:  # a WebDriver error fails the case too
                failed += 1
                print("FAILED %s: %s: %s" % (name, type(failure).__name__, failure))
    finally:
        server.shutdown()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
