# The X11 clipboard with other clients on a private X server: xclip pastes
# and offers, selection_client leaves a paste half done or owns the selection
# and never completes a transfer.
add_executable(clipboard_probe programs/clipboard_probe.cpp)
target_link_libraries(clipboard_probe PRIVATE ZelDLL OpenGL::GL)
add_executable(selection_client programs/selection_client.cpp)
target_link_libraries(selection_client PRIVATE PkgConfig::X11)
zel_add_test(clipboard_xserver_test SOURCES clipboard_xserver_test.cpp
  PROGRAMS clipboard_probe selection_client)
