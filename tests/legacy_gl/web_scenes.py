#!/usr/bin/python3
"""Draws the layer's scenes on WebGL 2 in headless Chromium and compares each
frame with the same scene through Mesa's desktop GL (the native test's
frames). Prints, per scene, the largest channel difference and how many
channels differ by more than one.

    ZEL_LEGACY_GL_FRAMES=FRAMES_DIR build/tests/legacy_gl_test
    tests/legacy_gl/web_scenes.py BUILD_DIR FRAMES_DIR

The page is built with em++ into BUILD_DIR; the browser's frames are written
beside the desktop ones in FRAMES_DIR (legacy_gl_<scene>_web.ppm)."""
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver

PAGE = """<!doctype html>
<html><body><canvas id="canvas" width="96" height="72"></canvas>
<script>var Module = {canvas: document.getElementById('canvas'), lines: [],
  print: function (line) { Module.lines.push(line); }};</script>
<script src="web_scenes.js"></script></body></html>
"""


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic, size, depth, pixels = data.split(b'\n', 3)
    width, height = map(int, size.split())
    return width, height, pixels


def build_page(build):
    here = os.path.dirname(os.path.abspath(__file__))
    layer = os.path.join(here, '..', '..', 'zel', 'src', 'legacy_gl')
    sources = sorted(os.path.join(layer, name) for name in os.listdir(layer)
                     if name.endswith('.cpp'))
    environment = dict(os.environ, NODE_PATH='/usr/share/nodejs')
    # Emscripten's tools run on the system's Python.
    environment['PATH'] = '/usr/bin:' + environment.get('PATH', '')
    subprocess.run(['em++', '-std=c++17', '-O2', '-Wall', '-Wextra', '-I' + layer, '-I' + here,
                    os.path.join(here, 'web_scenes.cpp')] + sources +
                   ['-sMIN_WEBGL_VERSION=2', '-sMAX_WEBGL_VERSION=2',
                    '-o', os.path.join(build, 'web_scenes.js')],
                   check=True, env=environment)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, frames = sys.argv[1], sys.argv[2]
    os.makedirs(build, exist_ok=True)
    build_page(build)
    with open(os.path.join(build, 'web_scenes.html'), 'w') as f:
        f.write(PAGE)
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=build)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix='zel-chromium-')
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for flag in ('--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                 '--disable-gpu-sandbox', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--disable-quic',
                 '--user-data-dir=' + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(options=options)
    try:
        driver.set_script_timeout(60)
        driver.get('http://127.0.0.1:%d/web_scenes.html' % server.server_address[1])
        lines = driver.execute_async_script("""
            const done = arguments[0];
            const poll = () => (Module.lines.includes('done') || Module.lines.length > 200)
                ? done(Module.lines) : setTimeout(poll, 50);
            poll();""")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    failed = False
    for line in lines:
        values = re.match(r'values (\w+)(.*)$', line)
        if values:
            name = values.group(1)
            web = [float(v) for v in values.group(2).split()]
            with open(os.path.join(frames, 'legacy_gl_%s_desktop.values' % name)) as f:
                desktop = [float(v) for v in f.read().split()]
            wrong = [i for i, (a, b) in enumerate(zip(web, desktop))
                     if abs(a - b) > 1e-5 * max(1.0, abs(b))]
            if len(web) != len(desktop) or wrong:
                failed = True
                print('%s: values differ from desktop GL\'s at %s (%d and %d values)' %
                      (name, wrong[:10], len(web), len(desktop)))
            continue
        match = re.match(r'frame (\w+) ([0-9a-f]+)$', line)
        if not match:
            if line != 'done':
                print(line)
            continue
        name, pixels = match.group(1), bytes.fromhex(match.group(2))
        width, height, desktop = read_ppm(os.path.join(frames, 'legacy_gl_%s_desktop.ppm' % name))
        with open(os.path.join(frames, 'legacy_gl_%s_web.ppm' % name), 'wb') as f:
            f.write(b'P6\n%d %d\n255\n' % (width, height))
            for y in range(height - 1, -1, -1):
                for x in range(width):
                    f.write(pixels[(y * width + x) * 4:(y * width + x) * 4 + 3])
        worst, beyond = 0, 0
        for y in range(height):
            for x in range(width):
                web = pixels[(y * width + x) * 4:(y * width + x) * 4 + 3]
                row = height - 1 - y
                ours = desktop[(row * width + x) * 3:(row * width + x) * 3 + 3]
                for a, b in zip(web, ours):
                    worst = max(worst, abs(a - b))
                    beyond += abs(a - b) > 1
        print('%s: largest channel difference %d, %d channels beyond 1' % (name, worst, beyond))
        failed = failed or not pixels
    return 1 if failed or 'done' not in lines else 0


if __name__ == '__main__':
    sys.exit(main())
