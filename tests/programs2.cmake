# The multiwindow and bufferedfont programs, end to end.
zel_add_test(multiwindow_test SOURCES multiwindow_test.cpp PROGRAMS multiwindow)
zel_add_test(bufferedfont_test SOURCES bufferedfont_test.cpp PROGRAMS bufferedfont)
