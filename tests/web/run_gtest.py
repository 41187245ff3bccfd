#!/usr/bin/python3
"""A GoogleTest page of the web build (build-web/gtest_NAME.html) in
headless Chromium: the page's console lines are gtest's output, printed
here as they come, and the page's exit status is the test's.

    run_gtest.py --build build-web gtest_library.html [GTEST_ARGUMENT...]

With --exit-status N any page (not gtest's) must end with status N.
"""

import argparse
import os
import sys
import time

from run_tests import Failure, Page, serve

# A bound for the whole run of a page, not a wait for one state: the
# library's tests take about 6 s on a loaded machine.
RUN_SECONDS = 240


def run(server, page_name, arguments, expected_status=None):
    page = Page(server, page_name, arguments)
    printed = 0
    try:
        deadline = time.monotonic() + RUN_SECONDS
        while True:
            lines = page.read_console()
            for line in lines[printed:]:
                print(line, flush=True)
            printed = len(lines)
            # An error the page did not catch (a trap, a rejected promise of
            # Asyncify's) stops the program with no exit to wait for.
            if any(line.startswith("[page error] ") for line in lines):
                raise Failure("%s stopped on an error the page did not catch" % page_name)
            status = page.exit_status()
            if status is not None:
                break
            # An uncaught JavaScript error (a trap in a handler) ends nothing.
            error = page.driver.execute_script("return document.body.dataset.zelError || null")
            if error is not None:
                raise Failure("%s stopped on an error: %s" % (page_name, error))
            if time.monotonic() > deadline:
                raise Failure("%s did not end within %ds" % (page_name, RUN_SECONDS))
            time.sleep(0.05)
        if status != "abort":
            page.wait_for_line("zel-web: exit " + status)  # the console's line follows the mark
        for line in page.read_console()[printed:]:
            print(line, flush=True)
        if expected_status is not None:
            if status != expected_status:
                raise Failure("%s ended with %s, not %s" % (page_name, status, expected_status))
            return
        if status != "0":
            raise Failure("%s ended with %s" % (page_name, status))
        # gtest's summary: the run got to its end (a page that exits 0 early
        # would otherwise pass).
        if not any(line.startswith("[  PASSED  ] ") for line in page.lines):
            raise Failure("%s ended without gtest's summary" % page_name)
    finally:
        page.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build-web", help="the web build's directory")
    parser.add_argument("--exit-status", help="the status the page must end with (a page not of gtest)")
    parser.add_argument("page", help="the test's page, gtest_library.html")
    parser.add_argument("arguments", nargs="*", help="gtest's arguments (--gtest_filter=...)")
    options = parser.parse_args()
    server = serve(os.path.abspath(options.build))
    try:
        run(server, options.page, options.arguments, options.exit_status)
    except Failure as failure:
        print("FAILED %s" % failure)
        return 1
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
