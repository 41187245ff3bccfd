# shellcheck shell=sh
# Windows programs under Wine (the command is wine-run.sh and the .exe), on
# the same desktop as x11. The console ends its lines with CR LF.
home_console() { tr -d '\r'; }
# The system reports a wheel whatever the X server's pointer has.
home_mouse() { printf '%s\n' "Mouse supports a wheel." "Mouse supports 3 buttons."; }
