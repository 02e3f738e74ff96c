# Helpers shared by every module's CMakeLists.

# orv_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public include root is the source tree, so headers
# are included as "engine/core/log.h" or "game/rules/duel.h".
function(orv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# orv_test(NAME SOURCES ... [DEPS ...] [ENV ...] [LABELS ...] [LOCK NAME])
# A GoogleTest executable registered with CTest. Every test runs with its own
# data home, so tests never touch a real home folder, and every test process
# gets a scratch folder of its own in $ORV_TEST_TMP (tests/support/test_environment.cpp).
# LOCK: the tests hold that CTest resource lock, so no two tests with the same
# lock run at once (tests that each run the whole game, for example).
function(orv_test name)
  cmake_parse_arguments(ARG "" "LOCK" "SOURCES;DEPS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  set(env
    "XDG_DATA_HOME=${home}"
    "HOME=${home}"
    "ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "ORV_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp/${name}"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:fast_unwind_on_malloc=0"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    ${ARG_ENV})
  # The variables reach the tests (and their discovery) through env as a
  # launcher: gtest_discover_tests flattens a list given as the ENVIRONMENT
  # property, so only its first variable would be set.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env}")
  set(properties "")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(properties)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# orv_bench(NAME SOURCES ... [DEPS ...]): a Google Benchmark executable.
function(orv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orv_tool(NAME SOURCES ... [DEPS ...]): a command-line program.
function(orv_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()
