# shellcheck shell=sh disable=SC2154 # the variables of run.sh and verbs.sh
# images: a right click opens the pop-up menu, the mouse chooses
# Scene/Scene 2, the keys (Down Down Return Return) choose Scene/Scene 1
# again, the mouse chooses Control/Screenshot, and the window manager
# closes the window.
#
# The textures are solid colours, so that each scene is told by its
# pixels: scene 1 shows faces of the others, scene 2 only texture 5's
# magenta.
mkdir -p "$work/textures"
solid() { convert -size 16x16 "xc:$1" -type TrueColor "$2"; }
solid '#ff0000' "BMP3:$work/textures/texture1.bmp"
solid '#0000ff' "BMP3:$work/textures/texture2.bmp"
solid '#ffff00' "BMP3:$work/textures/texture3.bmp"
solid '#00ffff' "BMP3:$work/textures/texture4.bmp"
solid '#ff00ff' "TGA:$work/textures/texture5.tga"
solid '#ffffff' "BMP3:$work/textures/wall2.bmp"
start_program
wait_window Images
images=$window

# Scene 1: a face of another texture on show (the turning cube may show
# as few as two faces, one of them magenta).
shows_scene1() {
  for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff'; do
    [ "$(count "$colour" "$1")" -lt 1000 ] || return 0
  done
  return 1
}
scene1() { snap "$images" && shows_scene1 "$shot"; }
# Scene 2: magenta and none of the others.
scene2() {
  snap "$images" || return 1
  [ "$(count '#ff00ff' "$shot")" -gt 1000 ] || return 1
  for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff'; do
    [ "$(count "$colour" "$shot")" -lt 20 ] || return 1
  done
}
wait_for 30 "scene 1 is not on the screen" scene1

# A menu panel shows its background at a point (the menu is open), or its
# highlight (the item there is lit).
panel_at() { [ "$(colour_at "$1" "$2")" = "srgb(248,248,247)" ]; }
lit_at() { [ "$(colour_at "$1" "$2")" = "srgb(53,132,228)" ]; }

# The pop-up opens at the pointer, its items 24 pixels high from 5 below
# it, its panel from x = 20; a submenu opens beside its item, level with
# it, once the pointer rests on the item or Return opens it. Its panel
# starts 40 pixels left of sub_x, its check marks 10 pixels in from there.
open_menu() {
  opened=$(traced_count "menu opened 1 20 20")
  click "$images" 20 20 3
  wait_for 15 "a right click did not open the menu" \
    sh -c "[ \$(grep -cxF 'menu opened 1 20 20' '$work/trace.txt') -gt $opened ]"
  wait_for 15 "the menu is not on the screen at the click" panel_at 30 $control_y
}
control_y=37 scene_y=61 sub_x=200

# The mouse: Scene, then its second entry.
open_menu
pointer_to "$images" 60 $scene_y
wait_for 15 "the Scene submenu did not open" panel_at $((sub_x - 30)) $((scene_y + 24))
click "$images" $sub_x $((scene_y + 24))
wait_traced "Scene 2 was not chosen" "handler menu 1 3 11"
wait_for 30 "scene 2 is not on the screen" scene2

# The keys, each once its menu shows the one before: Down lights Control,
# Down Scene, Return opens the submenu on Scene 1, Return chooses it.
open_menu
keys Down
wait_for 15 "Down did not light Control" lit_at 30 $control_y
keys Down
wait_for 15 "Down did not light Scene" lit_at 30 $scene_y
keys Return
wait_for 15 "Return did not open Scene on Scene 1" lit_at $((sub_x + 80)) $scene_y
keys Return
wait_traced "the keys did not choose Scene 1" "handler menu 1 3 10"
wait_for 30 "scene 1 is not back on the screen" scene1

# Control/Screenshot writes the next frame to screen1.tga: scene 1 again.
open_menu
pointer_to "$images" 60 $control_y
wait_for 15 "the Control submenu did not open" panel_at $((sub_x - 30)) $control_y
click "$images" $sub_x $control_y
wait_traced "Screenshot was not chosen" "handler menu 1 2 1"
wait_for 15 "no screen1.tga was written" test -s "$work/screen1.tga"
size=$(convert "$work/screen1.tga" -format '%wx%h' info:)
[ "$size" = 300x300 ] || fail "screen1.tga is $size, not 300x300"
convert "$work/screen1.tga" "$scratch/screen1.png"
# One frame may show little more than one face: the file shows the cube
# in the textures' colours.
cube=0
for colour in '#ff0000' '#0000ff' '#ffff00' '#00ffff' '#ffffff' '#ff00ff'; do
  cube=$((cube + $(count "$colour" "$scratch/screen1.png")))
done
[ "$cube" -gt 5000 ] || fail "screen1.tga does not show the cube ($cube pixels of it)"

# The window manager closes the window: the program ends with 0 and has
# said nothing.
close_by_manager "$images"
expect_end "the program did not end when its window was closed"
expect_console
expect_freed
