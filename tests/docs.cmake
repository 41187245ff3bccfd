# The references in docs/ against the code; the table of results is checked
# by making each call in process, headless.
# The context paths are checked by runs of template, headless and on Xvfb.
zel_add_test(docs_test SOURCES docs_test.cpp LIBS ZelDLL OpenGL::GL PROGRAMS template)
