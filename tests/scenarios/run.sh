#!/bin/sh
# A program's real-window scenario, written once in SCENARIO.sh beside this
# file, played on one home (a window system the library runs on):
#
#   run.sh HOME SCENARIO COMMAND...
#
#   HOME      x11:  COMMAND is a Linux program, run on a private Xvfb under
#                   openbox;
#             wine: COMMAND is a Windows program under Wine (wine-run.sh
#                   and the .exe), on the same kind of desktop;
#             wayland: COMMAND is a Linux program on SDL's Wayland driver
#                   under weston's desktop shell nested in a private Xvfb.
#             xwayland: COMMAND is a Linux program on SDL's X11 driver
#                   under XWayland, on the same weston.
#             web:  COMMAND is a program's page of the web build
#                   (build-web/zel-NAME.html), in headless Chromium.
#   SCENARIO  template, images, keymouse, bufferedfont, multiwindow, or
#             one_window (COMMAND: the one-window probe, no timer).
#
# A scenario acts as a person would (the pointer, the keys, the window
# manager's close) through the verbs of verbs.sh, and checks each step by
# its effect: the window's pixels, the program's call trace, the console's
# exact lines, its files and its exit status. Every wait is a bounded wait
# for a state. A failure names the step, and keeps the scratch folder (the
# program's trace, console and the last pictures) for a look.
set -eu
if [ $# -lt 3 ]; then
  echo "usage: run.sh HOME SCENARIO COMMAND..." >&2
  exit 2
fi
scenarios=$(cd "$(dirname "$0")" && pwd)
home=$1 scenario=$2
shift 2
if [ ! -f "$scenarios/homes/$home.sh" ] || [ ! -f "$scenarios/$scenario.sh" ]; then
  echo "run.sh: no home '$home' or no scenario '$scenario' in $scenarios" >&2
  exit 2
fi
name="scenario $scenario on $home"

# shellcheck source=tests/scenarios/x_desktop.sh
. "$scenarios/x_desktop.sh"
# shellcheck source=tests/scenarios/verbs.sh
. "$scenarios/verbs.sh"
# shellcheck source=/dev/null
. "$scenarios/homes/$home.sh"
scenario_begin "$@"
# shellcheck source=/dev/null
. "$scenarios/$scenario.sh"
scenario_passed
