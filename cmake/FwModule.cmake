# Helpers shared by every engine module, test folder and benchmark.

# Adds every folder below ROOT that holds a CMakeLists.txt, shallowest first,
# skipping folders whose ancestor (below ROOT) already has one: that ancestor
# owns its subfolders.
function(fw_add_subdirectories_under root)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*/CMakeLists.txt)
  list(SORT lists)
  set(taken "")
  foreach(f IN LISTS lists)
    get_filename_component(dir ${f} DIRECTORY)
    set(skip OFF)
    foreach(t IN LISTS taken ARG_EXCLUDE)
      string(FIND "${dir}/" "${t}/" pos)
      if(pos EQUAL 0)
        set(skip ON)
      endif()
    endforeach()
    if(NOT skip)
      list(APPEND taken ${dir})
      add_subdirectory(${root}/${dir})
    endif()
  endforeach()
endfunction()

# fw_module(<name> SOURCES ... [DEPS ...] [PKG ...])
# One library per engine module, named fw_<name>: static, or shared with
# FW_SHARED_MODULES (for test trees). Headers are included relative
# to frameworks/engine/fw (for example "base/Ref.h").
function(fw_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A module whose first sources are still being written keeps the tree configurable.
    set(ARG_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/fw_${name}_empty.cpp)
    file(WRITE ${ARG_SOURCES} "// no sources yet\n")
  endif()
  if(FW_SHARED_MODULES)
    add_library(fw_${name} SHARED ${ARG_SOURCES})
  else()
    add_library(fw_${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(fw_${name} PUBLIC ${FW_ENGINE_ROOT})
  if(ARG_DEPS)
    target_link_libraries(fw_${name} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(fw_${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# fw_test(<name> SOURCES ... DEPS ... [STANDALONE] [SHARDS n])
# One GoogleTest executable per module, registered with CTest as one test.
# STANDALONE tests (of plat and the SDK, which stand apart from the engine)
# get the header-only helpers of tests/support but not the engine's seams.
# SHARDS n registers a long-running program as n entries, <name>_shard1 to
# <name>_shard<n>, each running every n-th of its tests (GoogleTest's
# sharding): together they run every test once, side by side, so no single
# entry holds the suite back. `ctest -R '^<name>'` runs them all.
function(fw_test name)
  cmake_parse_arguments(ARG "STANDALONE" "SHARDS" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  if(ARG_STANDALONE)
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  else()
    target_link_libraries(test_${name} PRIVATE fw_testsupport)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_SHARDS)
    set(entries "")
    foreach(i RANGE 1 ${ARG_SHARDS})
      list(APPEND entries ${name}_shard${i})
    endforeach()
  else()
    set(entries ${name})
  endif()
  set(index 0)
  foreach(entry IN LISTS entries)
    add_test(NAME ${entry} COMMAND test_${name} --gtest_brief=1 --gtest_shuffle)
    # Each entry keeps its documents (with the defaults store) and library
    # under its own build folder: entries run side by side, and one rewriting
    # the shared defaults file would drop another's keys. The cache folder
    # stays shared, so the GL driver's shader cache serves every program.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home-${entry})
    # The leak checker's walk of dynamically loaded libraries' thread-local
    # blocks reads a stale range on this glibc and crashes at exit (programs
    # that load the GL driver and Lua modules); without the interception it
    # skips those blocks, which hold no engine objects. The suppressions name
    # system libraries whose caches the checker cannot follow; their use is
    # not printed, as tests read the programs' standard error.
    set(environment
      "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:abort_on_error=0:intercept_tls_get_addr=0"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "XDG_DATA_HOME=${home}/data"
      "XDG_STATE_HOME=${home}/state")
    if(ARG_SHARDS)
      list(APPEND environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}")
      math(EXPR index "${index} + 1")
    endif()
    set_tests_properties(${entry} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
    if(ARG_SHARDS)
      # A shard that runs no test passes while checking nothing (too many
      # shards for the program's tests): fail it instead.
      set_tests_properties(${entry} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    endif()
  endforeach()
endfunction()

# fw_fuzz(<name> SOURCES ... DEPS ... [SEEDS dir])
# A fuzz target defines LLVMFuzzerTestOneInput. With clang it is built as a
# libFuzzer binary (fuzz_<name>); it is always also built with a replay driver
# and registered as a test that feeds it every file of SEEDS, of the folder
# fuzz-seeds/<name> beside the CMakeLists.txt (where tools/fuzz.sh keeps the
# inputs that made a target fail) and the target's own generated inputs
# (fw::test::fuzzSeeds), under the sanitizers.
function(fw_fuzz name)
  cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzzreplay_${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp ${CMAKE_SOURCE_DIR}/tests/support/FuzzSeedsDefault.cpp)
  # The default seeds are a weak definition a target's own may replace: in
  # one unit with it, the two would clash.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/FuzzSeedsDefault.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(fuzzreplay_${name} PRIVATE ${ARG_DEPS})
  target_include_directories(fuzzreplay_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  set(seed_arg "")
  if(ARG_SEEDS)
    set(seed_arg ${ARG_SEEDS})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-seeds/${name})
    list(APPEND seed_arg ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-seeds/${name})
  endif()
  add_test(NAME fuzz_${name} COMMAND fuzzreplay_${name} ${seed_arg})
  # The same leak suppressions as the test programs: fontconfig's caches,
  # kept for the whole run, look lost to the leak checker at exit.
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  endif()
endfunction()

# Unity builds: with FW_UNITY_BUILD every library and program of the tree
# compiles its sources FW_UNITY_BATCH_SIZE at a time, each batch one
# translation unit. The engine's headers are most of what each source costs
# to compile, so a batch costs little more than one of its files: a cold
# build (empty compiler cache) takes a fraction of the time. The test trees
# build batched (tools/test.sh, CI); day-to-day builds keep one unit per
# source, which rebuilds less after an edit. Sources of one target share a
# unit, so their file-local names (anonymous namespaces, static functions,
# macros) must differ, and a macro a source defines for itself is undefined
# at its end.
option(FW_UNITY_BUILD "Compile each target's sources in batches (far less CPU with an empty compiler cache)" OFF)
set(FW_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (FW_UNITY_BUILD)")
function(fw_unity_build_defaults)
  if(FW_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON PARENT_SCOPE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${FW_UNITY_BATCH_SIZE} PARENT_SCOPE)
    # GCC warns of a class using an anonymous namespace's type when the
    # class is not in the main file, as if it sat in a header; in a batch
    # every source is an included file, and the warning would flag every
    # test fixture kept file-local.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-Wno-subobject-linkage)
    endif()
  endif()
endfunction()
fw_unity_build_defaults()
