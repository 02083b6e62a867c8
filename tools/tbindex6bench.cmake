# The benchmark draws its positions with the tests' random placements.
target_sources(tovrel-tbindex6bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbplacements.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp)
