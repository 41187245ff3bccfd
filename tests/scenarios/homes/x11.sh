# shellcheck shell=sh
# Linux programs on X11: a private Xvfb under openbox.
home_console() { cat; }
# Xvfb's one pointer device besides the XTEST ones: three buttons, no wheel.
home_mouse() { echo "Mouse supports 3 buttons."; }
