# The table generator is the tests' own solvers.
target_sources(tovrel-tbgen PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/support/tbsolver4.cpp)
