# The multiwindow and bufferedfont programs, end to end.
zel_add_test(multiwindow_test SOURCES multiwindow_test.cpp PROGRAMS multiwindow)
zel_add_test(bufferedfont_test SOURCES bufferedfont_test.cpp PROGRAMS bufferedfont)
zel_add_test(window_properties_test SOURCES window_properties_test.cpp LIBS ZelDLL)
