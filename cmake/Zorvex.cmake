# Shared compile settings and helpers for every Zorvex target.

add_library(zorvex_warnings INTERFACE)
target_compile_options(zorvex_warnings INTERFACE -Wall -Wextra)
target_compile_definitions(zorvex_warnings INTERFACE QT_NO_KEYWORDS)
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A unity build includes every source into a generated one, so GCC takes a test fixture in an
  # anonymous namespace for one declared in a header and warns about the test classes built on it.
  target_compile_options(zorvex_warnings INTERFACE -Wno-subobject-linkage)
endif()

if(ZORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZORVEX_FUZZ)
  # Libraries get coverage instrumentation; only fuzz targets link the fuzzer main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# zorvex_library(<name> SOURCES ... [LIBS ...])
# One static library per folder; headers are included as "folder/file.h" from the source root.
function(zorvex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE zorvex_warnings)
endfunction()

# zorvex_test(<name> SOURCES ... LIBS ...)
# A GoogleTest program whose cases are registered with CTest one by one.
function(zorvex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zorvex_test_main zorvex_warnings)
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/qt_printers.h)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORVEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZORVEX_BUILD_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
      TIMEOUT 300)
endfunction()

# zorvex_bench(<name> SOURCES ... LIBS ...)
function(zorvex_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark zorvex_warnings)
  target_compile_definitions(${name} PRIVATE ZORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

set(ZORVEX_FUZZ_SECONDS 20 CACHE STRING "How long CTest runs each fuzz target")
if(ZORVEX_FUZZ)
  # Builds the fuzz targets and only the libraries they link.
  add_custom_target(zorvex_fuzz_targets)
endif()

# zorvex_fuzz(<name> SOURCES ... LIBS ... [SECONDS n])
# A libFuzzer target plus a short CTest run of it, seeded from fuzz/corpus/<name> when present.
function(zorvex_fuzz name)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS ${ZORVEX_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(zorvex_fuzz_targets ${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zorvex_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(seed "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  set(work "${PROJECT_BINARY_DIR}/fuzz-work/${name}")
  file(MAKE_DIRECTORY "${work}")
  set(dirs "${work}")
  if(EXISTS "${seed}")
    list(APPEND dirs "${seed}")
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix=${work}/ ${dirs})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
