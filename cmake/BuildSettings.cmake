# Build settings: values that must not live in the source tree (signing keys,
# the login key, the script key literal, service app ids and keys). They are
# read at configure time from the file named by FW_BUILD_SETTINGS, one
# "NAME = value" per line ("#" starts a comment line). Real builds keep that
# file outside the repository; without one the build uses the fixed test
# values in tests/settings/, which is what CI and tools/run.sh use. Values are
# compiled into generated sources in the build folder and never printed.

set(FW_TEST_BUILD_SETTINGS ${CMAKE_SOURCE_DIR}/tests/settings/build-settings.txt)
set(FW_BUILD_SETTINGS "${FW_TEST_BUILD_SETTINGS}" CACHE FILEPATH "File of build settings (keys and ids)")
if(NOT EXISTS "${FW_BUILD_SETTINGS}")
  message(FATAL_ERROR "FW_BUILD_SETTINGS: no file at ${FW_BUILD_SETTINGS}")
endif()
if(FW_BUILD_SETTINGS STREQUAL FW_TEST_BUILD_SETTINGS)
  message(STATUS "Build settings: the fixed test values of tests/settings (not for release)")
endif()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${FW_BUILD_SETTINGS}")

# fw_build_setting(<out-var> <NAME> [LENGTH n])
# Sets <out-var> to the setting's value as a C++ string literal (quotes
# included). A missing setting, or one of the wrong length or with characters
# outside printable ASCII, stops the configuration; the message names the
# setting, never its value.
function(fw_build_setting out name)
  cmake_parse_arguments(ARG "" "LENGTH" "" ${ARGN})
  # Read whole rather than as a list of lines, so that a ";" in a value stays
  # a character.
  file(READ "${FW_BUILD_SETTINGS}" text)
  string(REGEX MATCHALL "(^|\n)[ \t]*${name}[ \t]*=" found "${text}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Build setting ${name}: expected one line \"${name} = value\" in ${FW_BUILD_SETTINGS}")
  endif()
  string(REGEX MATCH "(^|\n)[ \t]*${name}[ \t]*=([^\n]*)" found "${text}")
  string(STRIP "${CMAKE_MATCH_2}" value)
  string(LENGTH "${value}" length)
  if(length EQUAL 0 OR (ARG_LENGTH AND NOT length EQUAL ARG_LENGTH))
    message(FATAL_ERROR "Build setting ${name}: expected ${ARG_LENGTH} characters, found ${length}")
  endif()
  if(NOT value MATCHES "^[ -~]+$")
    message(FATAL_ERROR "Build setting ${name}: only printable ASCII characters are allowed")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()
