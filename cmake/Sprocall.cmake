# Build helpers shared by every area.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths relative to the checkout, so that clones and worktrees share cached objects.
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(SPROCALL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# Where the program and the GStreamer plug-ins land, so that tests can find them.
set(SPROCALL_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(SPROCALL_GST_PLUGIN_DIR "${CMAKE_BINARY_DIR}/gst-plugins")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${SPROCALL_BIN_DIR}")
file(MAKE_DIRECTORY "${SPROCALL_GST_PLUGIN_DIR}")

include(GoogleTest)

# sprocall_add_areas(dir...): add each listed folder that holds a CMakeLists.txt.
function(sprocall_add_areas)
  foreach(area IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt")
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

# sprocall_add_subfolders(): add every direct subfolder that holds a CMakeLists.txt.
function(sprocall_add_subfolders)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# sprocall_library(name [STATIC|SHARED|INTERFACE] SOURCES ... LIBS ... [INCLUDES ...])
# Every library sees the repository root as an include directory, so headers are
# included by their path from the root ("platform/logging/NUVLog.h").
function(sprocall_library name)
  cmake_parse_arguments(L "STATIC;SHARED;INTERFACE" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(L_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}" ${L_INCLUDES})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
    return()
  endif()
  set(kind STATIC)
  if(L_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${L_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}" ${L_INCLUDES})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()

# sprocall_test(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s]
#               [PROPERTIES name value ...])
# One GoogleTest executable; each of its tests becomes a ctest test with the labels given
# ("unit" when none). Peer tests, which start real servers or tools, carry the label "peer".
# PROPERTIES adds ctest properties to every test, e.g. RESOURCE_LOCK for tests that bind
# fixed ports.
function(sprocall_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    SPROCALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SPROCALL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SPROCALL_BIN_DIR="${SPROCALL_BIN_DIR}"
    SPROCALL_GST_PLUGIN_DIR="${SPROCALL_GST_PLUGIN_DIR}")
  set(logs "${CMAKE_BINARY_DIR}/test-logs/${name}")
  file(MAKE_DIRECTORY "${logs}")
  # The environment goes in through env(1) as the tests' launcher: gtest_discover_tests keeps
  # only the first entry of a list-valued ENVIRONMENT property.
  set(env "SPROCALL_LOG_DIR=${logs}" "GST_PLUGIN_PATH=${SPROCALL_GST_PLUGIN_DIR}"
          "GST_REGISTRY=${logs}/gst-registry.bin")
  if(SANITIZE MATCHES "address")
    # Sanitized plug-ins cannot be loaded by GStreamer's forked registry scanner.
    list(APPEND env "GST_REGISTRY_FORK=no" "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${env};${T_ENVIRONMENT}")
  # NO_PRETTY_VALUES: our parameterised tests name their cases; the pretty form would append
  # the whole printed parameter to every test name.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
endfunction()

# sprocall_gst_plugin(name SOURCES ... LIBS ...): a GStreamer plug-in shared object placed
# in SPROCALL_GST_PLUGIN_DIR, where GST_PLUGIN_PATH finds it.
function(sprocall_gst_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${SPROCALL_GST_PLUGIN_DIR}")
endfunction()

# sprocall_bench(name SOURCES ... LIBS ...): a Google Benchmark executable under bench/. Each
# joins sprocall_benchmarks and the list bench/benchmarks.txt that `make bench` runs.
function(sprocall_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  add_dependencies(sprocall_benchmarks ${name})
  set_property(GLOBAL APPEND PROPERTY SPROCALL_BENCHMARKS ${name})
endfunction()

# sprocall_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target (only with SPROCALL_FUZZ=ON
# and clang). Libraries it links must be built with the same sanitizer flags.
function(sprocall_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(sprocall_fuzzers ${name})
endfunction()
