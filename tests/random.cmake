zel_add_test(random_input_test SOURCES random_input_test.cpp
  PROGRAMS template images keymouse bufferedfont multiwindow make_textures)
