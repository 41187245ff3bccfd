#!/usr/bin/python3
"""The browser behind the scenarios' web home (tests/scenarios/homes/web.sh):
one headless Chromium, driven through WebDriver, that the shell's verbs ask
for one thing at a time.

    page_driver.py serve SOCKET WORK    the browser and its page server; the
                                        page's console goes on into WORK's
                                        stdout.txt (the program's standard
                                        output), stderr.txt and trace.txt
                                        (its standard error, where the page's
                                        ZEL_TRACE goes) and the page's own
                                        errors into WORK/../page.log; WORK
                                        is the program's working directory:
                                        its files are given to the page
                                        (?file=) and served beside it, and
                                        the page's downloads land there
    page_driver.py SOCKET VERB ARG...   one request; its answer on standard
                                        output, and status 1 when it fails

The verbs are the home's (open, running, status, window, windows, title,
size, snap, snap_window, pointer, press, release, click, activate, active, resize, close,
key_down, key_up, keys). A window is named by its page id, the N of
zel-canvas-N. The requests come one by one: the server reads the console
between them, every 50 ms, so the files follow the page.
"""

import json
import os
import socket
import sys


def call(path, words):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        client.connect(path)
    except OSError as error:
        print("page_driver: no browser at %s: %s" % (path, error), file=sys.stderr)
        return 2
    with client:
        client.sendall(json.dumps(words).encode() + b"\n")
        answer = json.loads(client.makefile("rb").readline() or b'{"ok": false, "out": "no answer"}')
    if answer["out"]:
        print(answer["out"], file=sys.stdout if answer["ok"] else sys.stderr)
    return 0 if answer["ok"] else 1


# The library's close button, caption and grip of window ID, and what the
# page tells of its windows.
WINDOWS = """
    return Array.from(document.querySelectorAll('.zel-window')).filter(function(block) {
        return block.style.display != 'none';
    }).map(function(block) {
        return [block.id.replace('zel-window-', ''), block.querySelector('.zel-title').textContent];
    });
"""
RECT = """
    var element = document.querySelector(arguments[0]);
    if (!element) return null;
    element.scrollIntoView({block: 'nearest', inline: 'nearest'});
    var rect = element.getBoundingClientRect();
    return [rect.left, rect.top, rect.width, rect.height];
"""
# xdotool's names of the keys the scenarios press, as WebDriver's.
KEY_NAMES = {"shift_r": "\ue050", "Shift_R": "\ue050", "Return": "\ue007", "Escape": "\ue00c",
             "Tab": "\ue004", "space": " ", "Left": "\ue012", "Up": "\ue013", "Right": "\ue014",
             "Down": "\ue015"}
BUTTONS = {"1": 0, "2": 1, "3": 2}  # X's buttons, as the W3C's


class Browser:

    def __init__(self, work):
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import run_tests  # the browser tests' browser, server and pictures
        self.tests = run_tests
        self.work = os.path.abspath(work)
        self.server = None
        self.page = None
        self.ended = None

    # --- the console, into files ---

    CONSOLE = ("stdout.txt", "stderr.txt", "trace.txt")

    def files(self, mode):
        self.out = {name: open(os.path.join(self.work, name), mode, encoding="utf-8") for name in self.CONSOLE}
        self.log = open(os.path.join(self.work, "..", "page.log"), mode, encoding="utf-8")

    def read_console(self):
        if not self.page:
            return
        for entry in self.page.driver.get_log("browser"):
            if entry.get("timestamp", 0) < self.page.since_ms:
                continue  # the page before
            if entry.get("source") != "console-api":
                if entry.get("level") == "SEVERE":
                    self.log.write(entry["message"] + "\n")
                continue
            match = self.tests.CONSOLE_LINE.match(entry["message"])
            line = json.loads(match.group(1)) if match else entry["message"]
            if line.startswith("zel-web: exit ") or line.startswith("zel-web: abort "):
                self.ended = line.split(" ", 2)[2]
                continue
            if entry.get("level") == "INFO":
                self.out["stdout.txt"].write(line + "\n")
            else:
                self.out["stderr.txt"].write(line + "\n")
                self.out["trace.txt"].write(line + "\n")
        for file in list(self.out.values()) + [self.log]:
            file.flush()

    # --- the verbs ---

    def given(self):
        """The working directory's files, as paths relative to it, but
        the console's (the home's own)."""
        paths = []
        for folder, _, names in os.walk(self.work):
            for name in names:
                path = os.path.relpath(os.path.join(folder, name), self.work)
                if path not in self.CONSOLE:
                    paths.append(path.replace(os.sep, "/"))
        return sorted(paths)

    def open(self, path):
        """A new run: the page at PATH (its build directory is served,
        with the working directory's files over it, and given to the
        page, as a desktop's program finds them in its directory)."""
        directory, name = os.path.split(os.path.abspath(path))
        if self.server:
            self.server.shutdown()
        self.server = self.tests.serve(directory, over=self.work)
        files = self.given()
        self.files("w")
        self.ended = None
        # The trace goes out with the console's error lines.
        environment = ("ZEL_TRACE=/dev/stderr",)
        if self.page:
            self.page.server = self.server
            self.page.open(name, (), environment, files)
        else:
            self.page = self.tests.Page(self.server, name, (), environment, downloads=self.work, files=files)
        return ""

    def running(self):
        if self.ended is not None:
            raise Failure("the program ended (%s)" % self.ended)
        return ""

    def status(self):
        if self.ended is None:
            raise Failure("the program runs")
        return self.ended

    def windows(self):
        return "\n".join("%s %s" % (id, title) for id, title in self.page.driver.execute_script(WINDOWS))

    def window(self, title):
        for id, shown in self.page.driver.execute_script(WINDOWS):
            if shown == title:
                return id
        raise Failure('no window "%s" on the page' % title)

    def title(self, id):
        for shown_id, shown in self.page.driver.execute_script(WINDOWS):
            if shown_id == id:
                return shown
        raise Failure("no window %s on the page" % id)

    def rect(self, css):
        rect = self.page.driver.execute_script(RECT, css)
        if rect is None:
            raise Failure("%s is not on the page" % css)
        return rect

    def size(self, id):
        canvas = self.page.element("#zel-canvas-%s" % id)
        return "%sx%s" % (canvas.get_attribute("width"), canvas.get_attribute("height"))

    def snap(self, id, path):
        png = self.page.canvas_png(int(id))
        temporary = path + ".part"
        with open(temporary, "wb") as out:
            out.write(png)
        os.replace(temporary, path)
        return ""

    def snap_window(self, id, path):
        """Window ID as the page shows it: its caption, canvas and grip."""
        block = self.page.element("#zel-window-%s" % id)
        self.page.driver.execute_script("arguments[0].scrollIntoView({block: 'nearest', inline: 'nearest'})", block)
        temporary = path + ".part"
        with open(temporary, "wb") as out:
            out.write(block.screenshot_as_png)
        os.replace(temporary, path)
        return ""

    def pointer_actions(self):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        return ActionBuilder(self.page.driver)

    def move(self, actions, id, x, y):
        """The pointer to client point X, Y of window ID (the page's viewport
        coordinates of the canvas's corner and the point)."""
        left, top, _, _ = self.rect("#zel-canvas-%s" % id)
        actions.pointer_action.move_to_location(int(round(left)) + int(x), int(round(top)) + int(y))

    def pointer(self, id, x, y, button=None, what=None):
        actions = self.pointer_actions()
        self.move(actions, id, x, y)
        if what in ("press", "click"):
            actions.pointer_action.pointer_down(button=BUTTONS[button])
        if what in ("release", "click"):
            actions.pointer_action.pointer_up(button=BUTTONS[button])
        actions.perform()
        return ""

    def activate(self, id):
        """A click on the window's title, as on a desktop's title bar."""
        left, top, width, height = self.rect("#zel-title-%s" % id)
        actions = self.pointer_actions()
        actions.pointer_action.move_to_location(int(left + width / 2), int(top + height / 2))
        actions.pointer_action.click()
        actions.perform()
        return ""

    def active(self, id):
        if self.page.driver.execute_script("return document.activeElement && document.activeElement.id") \
                != "zel-canvas-%s" % id:
            raise Failure("window %s does not have the keys" % id)
        return ""

    def resize(self, id, width, height):
        """The window's grip, in its bottom-right corner, dragged by the
        difference to the size asked."""
        have_width, have_height = (int(side) for side in self.size(id).split("x"))
        left, top, grip_width, grip_height = self.rect("#zel-grip-%s" % id)
        x, y = int(left + grip_width / 2), int(top + grip_height / 2)
        actions = self.pointer_actions()
        actions.pointer_action.move_to_location(x, y)
        actions.pointer_action.pointer_down(button=0)
        actions.pointer_action.move_to_location(x + int(width) - have_width, y + int(height) - have_height)
        actions.pointer_action.pointer_up(button=0)
        actions.perform()
        return ""

    def close(self, id):
        self.page.element("#zel-close-%s" % id).click()
        return ""

    def key(self, what, name):
        from selenium.webdriver.common.action_chains import ActionChains
        actions = ActionChains(self.page.driver)
        key = KEY_NAMES.get(name, name)
        (actions.key_down if what == "down" else actions.key_up)(key)
        actions.perform()
        return ""

    def keys(self, *names):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.page.driver).send_keys(*(KEY_NAMES.get(name, name) for name in names)).perform()
        return ""

    def answer(self, words):
        verb, arguments = words[0], words[1:]
        simple = {"open": self.open, "running": self.running, "status": self.status, "windows": self.windows,
                  "window": self.window, "title": self.title, "size": self.size, "snap": self.snap,
                  "snap_window": self.snap_window,
                  "activate": self.activate, "active": self.active, "resize": self.resize, "close": self.close,
                  "keys": self.keys}
        if verb in simple:
            return simple[verb](*arguments)
        if verb in ("pointer", "press", "release", "click"):
            id, x, y = arguments[:3]
            return self.pointer(id, x, y, arguments[3] if len(arguments) > 3 else "1", verb)
        if verb in ("key_down", "key_up"):
            return self.key(verb[4:], *arguments)
        raise Failure("no verb %s" % verb)

    def close_all(self):
        if self.page:
            self.page.close()
        if self.server:
            self.server.shutdown()


class Failure(Exception):
    pass


def serve(path, work):
    import select
    browser = Browser(work)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(4)
    parent = os.getppid()
    try:
        # The browser goes with the scenario's shell, however that ends.
        while os.getppid() == parent:
            readable, _, _ = select.select([listener], [], [], 0.05)
            browser.read_console()
            if not readable:
                continue
            connection, _ = listener.accept()
            with connection:
                words = json.loads(connection.makefile("rb").readline())
                if words == ["quit"]:
                    connection.sendall(b'{"ok": true, "out": ""}\n')
                    return 0
                try:
                    out, ok = browser.answer(words), True
                    browser.read_console()
                except Exception as failure:  # a WebDriver error is the verb's failure
                    out, ok = "%s: %s" % (type(failure).__name__, failure), False
                connection.sendall(json.dumps({"ok": ok, "out": out}).encode() + b"\n")
    finally:
        browser.close_all()
        listener.close()
        os.unlink(path)
    return 1


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "serve":
        return serve(sys.argv[2], sys.argv[3])
    if len(sys.argv) >= 3:
        return call(sys.argv[1], sys.argv[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
