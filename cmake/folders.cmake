# The folder libraries and the folders each one uses directly, in the words
# of target_link_libraries. A folder's files may include the headers of the
# folders it uses and of the folders below those, nothing else: the build
# runs check_includes.cmake over every folder to hold it to that.
set(TOVREL_FOLDERS platform board eval tablebases search book frontend)
set(TOVREL_USES_platform)
set(TOVREL_USES_board)
set(TOVREL_USES_eval PUBLIC board PRIVATE platform)
set(TOVREL_USES_tablebases PUBLIC board PRIVATE platform)
set(TOVREL_USES_book PUBLIC board search PRIVATE eval platform)
set(TOVREL_USES_search PUBLIC board PRIVATE eval platform tablebases)
set(TOVREL_USES_frontend PUBLIC board book platform search PRIVATE eval tablebases)

# The folders a folder may include: its own and every folder it reaches
# through TOVREL_USES_*.
function(tovrel_folders_below folder out)
  set(reached ${folder})
  set(pending ${folder})
  while(pending)
    list(POP_FRONT pending current)
    set(uses ${TOVREL_USES_${current}})
    list(REMOVE_ITEM uses PUBLIC PRIVATE INTERFACE)
    foreach(used IN LISTS uses)
      if(NOT used IN_LIST reached)
        list(APPEND reached ${used})
        list(APPEND pending ${used})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()
