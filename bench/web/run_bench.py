#!/usr/bin/python3
"""The browser frame benchmark (bench/web/README.md): the library's pages
against the same scenes on Emscripten's GLUT and GLFW, in one headless
Chromium, in interleaved rounds.

Each round loads every contestant's page once for each scene, in an order
rotated every round; a page draws its batches (bench_web.h) and prints the
milliseconds a frame of each. A contestant's figure for a round is the
median of its batches; the rows give the medians over the rounds and the
range of the per-round ratios. The last frame of every page is read back
and compared with the library's; the pictures go to build-web/bench/.

    run_bench.py --build build-web [--rounds N] [--calls] [--context peers|library]

--context library runs the peers in the library's context instead of their
own: their WebGL 2 builds, with the drawing buffer preserved and no alpha.
"""

import argparse
import base64
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import run_tests  # noqa: E402  (the harness's server, browser and PNG code)

CONTESTANTS = [("zel", "Zel"), ("glut", "Emscripten GLUT"), ("glfw", "Emscripten GLFW")]
SCENES = [("cube", "turning cube (images, scene 1)"), ("text", "text blocks (bufferedfont's frame)")]
# A pixel is off when a channel differs by more than this much of its range,
# the browser tests' shade; the pictures agree when none is.
SHADE = 0.06


def load(page, path):
    """Opens `path` in the page's browser and waits for its end: the
    figures and the picture."""
    page.lines = []
    page.since_ms = time.time() * 1000
    page.driver.get("http://127.0.0.1:%d/%s" % (page.server.server_address[1], path))
    page.wait_for("the end of %s" % path, lambda: "bench-web done" in page.lines or
                  any(line.startswith("[page error]") and "favicon.ico" not in line for line in page.lines))
    figures = [line.split(" ")[3:] for line in page.lines if line.startswith("bench-web ms ")]
    if not figures or "bench-web done" not in page.lines:
        raise run_tests.Failure("%s gave no figures; the console said:\n  %s" % (path, "\n  ".join(page.lines)))
    picture = page.driver.execute_script("return window.benchPicture")
    return [float(value) for value in figures[0]], picture


# With --calls: every WebGL call a page makes is counted (by name, and
# getParameter by what it asks), to see where a contestant's frame goes.
COUNT_CALLS = """
window.benchCalls = {};
for (const C of [WebGLRenderingContext, WebGL2RenderingContext]) {
  for (const name of Object.getOwnPropertyNames(C.prototype)) {
    const d = Object.getOwnPropertyDescriptor(C.prototype, name);
    if (!d || typeof d.value !== 'function') continue;
    const f = d.value;
    C.prototype[name] = function() {
      const key = name == 'getParameter' ? name + '(0x' + arguments[0].toString(16) + ')' : name;
      benchCalls[key] = (benchCalls[key] || 0) + 1;
      return f.apply(this, arguments);
    };
  }
}"""
# With --context library: every WebGL context a page makes gets the
# library's attributes (web_platform.cpp), whatever the page asks.
LIBRARY_CONTEXT = """
const getContext = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function(type, attributes) {
  if (type == 'webgl' || type == 'webgl2' || type == 'experimental-webgl')
    attributes = Object.assign({}, attributes,
        {preserveDrawingBuffer: true, alpha: false, premultipliedAlpha: false, antialias: false});
  return getContext.call(this, type, attributes);
};"""
# the frames a page draws: its batches and the picture's frame
PAGE_FRAMES = 50 * (4 + 16) + 1


def page_path(name, scene, context):
    """The contestant's page for the scene, in its own or the library's context."""
    suffix = "-webgl2" if context == "library" and name != "zel" else ""
    return "bench/bench-%s%s.html?scene=%s" % (name, suffix, scene)


def count_calls(page, context):
    """Each page's WebGL calls a frame, the start-up's shared out too."""
    page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_CALLS})
    for scene, _ in SCENES:
        for name, _ in CONTESTANTS:
            load(page, page_path(name, scene, context))
            calls = page.driver.execute_script("return window.benchCalls")
            top = sorted(calls.items(), key=lambda kv: -kv[1])
            print("calls a frame, %s, %s: %.1f: %s" % (scene, name, sum(calls.values()) / PAGE_FRAMES, ", ".join(
                "%s %.1f" % (call, count / PAGE_FRAMES) for call, count in top if count >= PAGE_FRAMES / 2)))


def rows_of(picture):
    """The picture's rows of (r, g, b), top first."""
    data = base64.b64decode(picture["rgba"])
    width, height = picture["width"], picture["height"]
    rows = []
    for y in range(height - 1, -1, -1):
        line = data[y * width * 4:(y + 1) * width * 4]
        rows.append([tuple(line[x * 4:x * 4 + 3]) for x in range(width)])
    return width, height, rows


def write_png(path, picture):
    """The picture as a PNG at `path`, whole or not at all."""
    try:
        with open(path + ".part", "wb") as out:
            out.write(run_tests.encode_png(*picture))
        os.replace(path + ".part", path)
    finally:
        if os.path.exists(path + ".part"):
            os.remove(path + ".part")


def compare(ours, theirs):
    """(pixels off by more than SHADE, all pixels, the largest channel
    difference), or None when the sizes differ."""
    (width, height, a), (w2, h2, b) = ours, theirs
    if (width, height) != (w2, h2):
        return None
    off = largest = 0
    for y in range(height):
        for x in range(width):
            difference = max(abs(p - q) for p, q in zip(a[y][x], b[y][x]))
            largest = max(largest, difference)
            off += difference > SHADE * 255
    return off, width * height, largest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", action="store_true", help="count each page's WebGL calls instead")
    parser.add_argument("--context", choices=["peers", "library"], default="peers",
                        help="the peers in their own WebGL context or in the library's")
    options = parser.parse_args()
    if options.rounds < 1:
        parser.error("--rounds takes at least 1")
    build = os.path.abspath(options.build)
    server = run_tests.serve(build)
    page = run_tests.Page(server, "index.html")
    if options.context == "library":
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LIBRARY_CONTEXT})
    if options.calls:
        try:
            count_calls(page, options.context)
        finally:
            page.close()
        return 0
    # per scene, per contestant: the per-round medians; the first pictures
    medians = {scene: {name: [] for name, _ in CONTESTANTS} for scene, _ in SCENES}
    pictures = {}
    try:
        for round_number in range(options.rounds + 1):  # the first round warms up
            shift = round_number % len(CONTESTANTS)
            order = CONTESTANTS[shift:] + CONTESTANTS[:shift]
            for scene, _ in SCENES:
                for name, _ in order:
                    batches, picture = load(page, page_path(name, scene, options.context))
                    pictures.setdefault((scene, name), picture)
                    if round_number > 0:
                        medians[scene][name].append(statistics.median(batches))
            print("round %d: %s" % (round_number, ", ".join(
                "%s %s %.3f ms" % (scene, name, medians[scene][name][-1] if round_number else 0)
                for scene, _ in SCENES for name, _ in CONTESTANTS)), flush=True)
    finally:
        page.close()

    status = 0
    for scene, title in SCENES:
        ours = rows_of(pictures[(scene, "zel")])
        write_png(os.path.join(build, "bench", "picture-%s-zel.png" % scene), ours)
        # Pictures that agree by showing nothing compare nothing.
        if len({pixel for row in ours[2] for pixel in row}) < 2:
            print("picture %s: the library's frame is one colour: it drew nothing" % scene)
            status = 1
        for name, peer in CONTESTANTS[1:]:
            theirs = rows_of(pictures[(scene, name)])
            write_png(os.path.join(build, "bench", "picture-%s-%s.png" % (scene, name)), theirs)
            measured = compare(ours, theirs)
            if measured is None:
                print("picture %s: %s's is not the library's size" % (scene, peer))
                status = 1
                continue
            off, total, largest = measured
            print("picture %s: %s against the library: %d of %d pixels off by more than %d%%, largest "
                  "difference %d" % (scene, peer, off, total, SHADE * 100, largest))
            if off:
                print("the pictures differ: the figures compare different scenes")
                status = 1
    for scene, title in SCENES:
        ours = medians[scene]["zel"]
        for name, peer in CONTESTANTS[1:]:
            theirs = medians[scene][name]
            ratios = [a / b for a, b in zip(ours, theirs)]
            where = " (WebGL 2, drawing buffer preserved)" if options.context == "library" else ""
            print("BENCH browser frame, %s: Zel|%.4g|ms|%s%s|%.4g||%.2f-%.2f" % (
                title, statistics.median(ours), peer, where, statistics.median(theirs), min(ratios), max(ratios)))
    return status


if __name__ == "__main__":
    try:
        sys.exit(main())
    except run_tests.Failure as failure:
        print("run_bench: %s" % failure)
        sys.exit(1)
