zel_add_test(docs_test SOURCES docs_test.cpp)
