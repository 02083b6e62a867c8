# Profile-guided optimisation. With TOVREL_PGO on, the build first makes an
# instrumented copy of the search benchmark in pgo-train/, runs it, and then
# compiles everything with the profile it left in pgo-data/. The benchmark
# trains the move generator, the evaluation and the search; code it never
# runs (tablebases, book, front end) is optimised as without a profile.
# Any change of a source file trains again before the build goes on, so a
# profile never belongs to other sources than the ones it is used on.
option(TOVREL_PGO "Optimise with a profile of the search benchmark (g++ only)" OFF)
# Set by the training build itself: instrument, writing the profile there.
set(TOVREL_PGO_GENERATE "" CACHE PATH "Folder of the profile an instrumented build writes")
mark_as_advanced(TOVREL_PGO_GENERATE)

# Both builds name a profile by the object's path below their own build
# folder, so the training build's profile matches this build's objects.
if(TOVREL_PGO_GENERATE)
  add_compile_options(-fprofile-generate=${TOVREL_PGO_GENERATE}
                      -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  add_link_options(-fprofile-generate=${TOVREL_PGO_GENERATE})
elseif(TOVREL_PGO)
  set(TOVREL_PGO_DATA ${CMAKE_BINARY_DIR}/pgo-data)
  # Files the training never reaches have no profile, on purpose.
  set(pgo_flags -fprofile-use=${TOVREL_PGO_DATA} -fprofile-partial-training
                -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
  string(JOIN " " pgo_flag_text ${pgo_flags})
  check_cxx_compiler_flag("${pgo_flag_text}" TOVREL_HAS_PGO)
  if(TOVREL_HAS_PGO)
    add_compile_options(${pgo_flags})
  else()
    message(WARNING "TOVREL_PGO: the compiler takes no profile (${pgo_flag_text}); building without")
    set(TOVREL_PGO OFF)
  endif()
endif()

# tovrel_pgo_training(SOURCES...): the training step, redone whenever one of
# SOURCES changes; every folder library is compiled after it.
function(tovrel_pgo_training)
  if(NOT TOVREL_PGO OR TOVREL_PGO_GENERATE)
    return()
  endif()
  set(train ${CMAKE_BINARY_DIR}/pgo-train)
  set(stamp ${TOVREL_PGO_DATA}/trained.stamp)
  # A custom command gets no share of make's job slots: name its own.
  cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${train}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DTOVREL_NATIVE=${TOVREL_NATIVE} -DTOVREL_PGO=OFF -DBUILD_TESTING=OFF
            -DTOVREL_PGO_GENERATE=${TOVREL_PGO_DATA}
    COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS
            ${CMAKE_COMMAND} --build ${train} --parallel ${cores}
            --target tovrel-searchbench kpk_bitbases
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TOVREL_PGO_DATA}
    COMMAND ${train}/tovrel-searchbench
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARGN}
    COMMENT "Training the profile-guided build on the search benchmark"
    VERBATIM)
  add_custom_target(pgo_training DEPENDS ${stamp})
  foreach(folder IN LISTS TOVREL_FOLDERS)
    add_dependencies(${folder} pgo_training)
  endforeach()
endfunction()
