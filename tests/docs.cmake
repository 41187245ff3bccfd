# The references in docs/ against the code; the table of results is checked
# by making each call in process, headless.
zel_add_test(docs_test SOURCES docs_test.cpp LIBS ZelDLL)
