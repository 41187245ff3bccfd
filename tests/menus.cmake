# Menus and window-state commands: a probe program of our own, driven
# headless by scripts and in a real X server.
add_executable(menu_probe menu_probe.cpp)
target_link_libraries(menu_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(menus_test SOURCES menus_test.cpp PROGRAMS menu_probe)

# The images program driven through its menu.
zel_add_test(menus_images_test SOURCES menus_images_test.cpp PROGRAMS images)
target_compile_definitions(menus_images_test PRIVATE ZEL_IMAGEMAGICK_CONVERT="")

# Large menus: deep and shared trees, and menus too large for the screen.
add_executable(large_menu_probe large_menu_probe.cpp)
target_link_libraries(large_menu_probe PRIVATE ZelDLL OpenGL::GL)
zel_add_test(menus_large_test SOURCES menus_large_test.cpp PROGRAMS large_menu_probe)
