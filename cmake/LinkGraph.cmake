# fw_write_link_graph(<file>)
# Writes every target made below the calling folder, one per line: its name,
# the folder that made it (relative to the top source folder) and what it
# links, privately or not, as CMake recorded it:
#   name<TAB>folder<TAB>library;library;...
# The layering test reads it, so the links it judges are the ones the build
# uses, however they were written (DEPS, target_link_libraries, a variable).
# Call it once, after the last add_subdirectory.
function(fw_write_link_graph file)
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  set(lines "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      set(links "")
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(values ${target} ${property})
        if(values)
          list(APPEND links ${values})
        endif()
      endforeach()
      # A static library's private links reach its users as $<LINK_ONLY:x>;
      # cross-folder links carry CMake's ::@(folder) markers.
      list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:([^>]*)>$" "\\1")
      list(FILTER links EXCLUDE REGEX "^::@")
      list(REMOVE_DUPLICATES links)
      file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${folder})
      string(APPEND lines "${target}\t${where}\t${links}\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "${lines}")
endfunction()
