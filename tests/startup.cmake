# What the environment a program starts in does to the library.
zel_add_test(startup_test SOURCES startup_test.cpp PROGRAMS probe template)
