# The benchmark solves its tables with the tests' generator and packs them
# with the tests' encoder.
target_sources(tovrel-tbbench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/tbencoder.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/support/tbsolver.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/support/tbtestfiles.cpp)
