# The table generator is the tests' own solver.
target_sources(tovrel-tbgen PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp)
