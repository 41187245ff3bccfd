zel_add_test(template_test SOURCES template_test.cpp PROGRAMS template)
