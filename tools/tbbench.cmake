# The benchmark solves its tables with the tests' generator.
target_sources(tovrel-tbbench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/support/tbtestfiles.cpp)
