# The benchmark sets up its boards with the tests' position helper.
target_sources(tovrel-tbindex5bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp)
