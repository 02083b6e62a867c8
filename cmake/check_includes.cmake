# Fails when a file of a folder library includes a header of a folder that
# is not below it (see folders.cmake). Run by the build as
#   cmake -DSOURCE_DIR=<tree> -DSTAMP=<file> -P check_includes.cmake
# and touches STAMP when every include is allowed.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/folders.cmake)

set(violations)
foreach(folder IN LISTS TOVREL_FOLDERS)
  tovrel_folders_below(${folder} allowed)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(path IN LISTS files)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"([a-z_]+)/" _ "${line}")
      set(target ${CMAKE_MATCH_1})
      if(target IN_LIST TOVREL_FOLDERS AND NOT target IN_LIST allowed)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${path})
        list(APPEND violations "${name}: ${line} (${folder} may not use ${target})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "includes against the folder order:\n  ${text}")
endif()
file(TOUCH ${STAMP})
