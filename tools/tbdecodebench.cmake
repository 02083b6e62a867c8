# The decoder benchmark packs its data with the test encoder.
target_sources(tovrel-tbdecodebench PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/support/tbencoder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/tbfixtures.cpp)
