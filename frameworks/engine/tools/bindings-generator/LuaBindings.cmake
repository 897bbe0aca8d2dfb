# fw_generate_lua_bindings(MODULE <lua module> [NAME <c++ name>] [GLOBAL] OUT_DIR <dir>
#                          DATA <tables...> SOURCES <var> MANIFEST <var>)
# Runs the bindings generator over a module's binding tables at build time.
# NAME (the module by default) is the part of the C++ names, for a module
# whose classes are registered in several parts (register_all_<NAME>).
# GLOBAL registers the classes as globals, known to Lua by their bare names.
# SOURCES receives the generated binding sources and headers (one pair per
# table plus the module registration), MANIFEST the manifest source the
# conformance tests read. Outputs are rewritten only when their text changes,
# so editing one table recompiles one group.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FW_BINDINGS_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate.py)

function(fw_generate_lua_bindings)
  cmake_parse_arguments(ARG "GLOBAL" "MODULE;NAME;OUT_DIR;SOURCES;MANIFEST" "DATA" ${ARGN})
  set(global "")
  if(ARG_GLOBAL)
    set(global --global)
  endif()
  if(NOT ARG_NAME)
    set(ARG_NAME ${ARG_MODULE})
  endif()
  set(prefix ${ARG_OUT_DIR}/lua_${ARG_NAME})
  set(sources "")
  foreach(table IN LISTS ARG_DATA)
    get_filename_component(stem ${table} NAME_WE)
    list(APPEND sources ${prefix}_${stem}_auto.cpp ${prefix}_${stem}_auto.hpp)
  endforeach()
  list(APPEND sources ${prefix}_auto.cpp ${prefix}_auto.hpp)
  set(manifest ${prefix}_manifest.cpp ${prefix}_manifest.hpp)
  add_custom_command(
    OUTPUT ${prefix}_bindings.stamp
    BYPRODUCTS ${sources} ${manifest}
    COMMAND ${Python3_EXECUTABLE} ${FW_BINDINGS_GENERATOR} --module ${ARG_MODULE} --name ${ARG_NAME} ${global} --out ${ARG_OUT_DIR}
            ${ARG_DATA}
    COMMAND ${CMAKE_COMMAND} -E touch ${prefix}_bindings.stamp
    DEPENDS ${FW_BINDINGS_GENERATOR} ${ARG_DATA}
    COMMENT "Generating the Lua bindings ${ARG_NAME} of module ${ARG_MODULE}"
    VERBATIM
  )
  set(${ARG_SOURCES} ${sources} ${prefix}_bindings.stamp PARENT_SCOPE)
  set(${ARG_MANIFEST} ${manifest} PARENT_SCOPE)
endfunction()
