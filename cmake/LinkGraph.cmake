# fw_write_link_graph(<file>)
# Writes every target made below the calling folder, one per line: its name,
# the folder that made it (relative to the top source folder), what it links,
# privately or not, as CMake recorded it, and the folders its own and its
# users' includes are looked for in (relative to the top source folder when
# inside it):
#   name<TAB>folder<TAB>library;library;...<TAB>folder;folder;...
# The layering test reads it, so the links and include folders it judges are
# the ones the build uses, however they were written (DEPS,
# target_link_libraries, a variable).
# Beside it, <file>.libraries names each library's built file once the build
# tree is generated ("name<TAB>path"), for the check of the symbols each
# library takes from the others. LIBRARIES_VAR receives those libraries'
# names, so the layering test can be built after them.
# Call it once, after the last add_subdirectory.
# _fw_link_graph_values(<out> <target> <property>...)
# The values of the target's properties, one list in the order named; a
# property the target does not set adds nothing.
function(_fw_link_graph_values out target)
  set(all "")
  foreach(property IN LISTS ARGN)
    get_target_property(values ${target} ${property})
    if(values)
      list(APPEND all ${values})
    endif()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

function(fw_write_link_graph file)
  cmake_parse_arguments(ARG "" "LIBRARIES_VAR" "" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  set(lines "")
  set(library_lines "")
  set(libraries "")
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
      _fw_link_graph_values(links ${target} LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      # A static library's private links reach its users as $<LINK_ONLY:x>;
      # cross-folder links carry CMake's ::@(folder) markers.
      list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:([^>]*)>$" "\\1")
      list(FILTER links EXCLUDE REGEX "^::@")
      list(REMOVE_DUPLICATES links)
      _fw_link_graph_values(includes ${target} INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      # A folder for building only is a folder all the same; anything else
      # computed at generation time names no folder of the tree.
      list(TRANSFORM includes REPLACE "^\\$<BUILD_INTERFACE:([^>]*)>$" "\\1")
      list(FILTER includes EXCLUDE REGEX "\\$<")
      set(relative_includes "")
      # Folders of the build tree stay absolute, so the test follows their
      # links back into the sources.
      foreach(include IN LISTS includes)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${include})
        file(RELATIVE_PATH in_build ${CMAKE_BINARY_DIR} ${include})
        if(relative MATCHES "^\\.\\./" OR IS_ABSOLUTE "${relative}" OR NOT in_build MATCHES "^\\.\\./")
          list(APPEND relative_includes ${include})
        else()
          list(APPEND relative_includes ${relative})
        endif()
      endforeach()
      list(REMOVE_DUPLICATES relative_includes)
      file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${folder})
      string(APPEND lines "${target}\t${where}\t${links}\t${relative_includes}\n")
      if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
        string(APPEND library_lines "${target}\t$<TARGET_FILE:${target}>\n")
        list(APPEND libraries ${target})
      endif()
    endforeach()
  endwhile()
  file(WRITE ${file} "${lines}")
  file(GENERATE OUTPUT ${file}.libraries CONTENT "${library_lines}")
  if(ARG_LIBRARIES_VAR)
    set(${ARG_LIBRARIES_VAR} ${libraries} PARENT_SCOPE)
  endif()
endfunction()
