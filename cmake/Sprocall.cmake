# Build helpers shared by every area.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths relative to the checkout, so that clones and worktrees share cached objects.
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
option(SPROCALL_WERROR "Treat compiler warnings as errors (GCC builds without sanitizers)" ON)
if(SPROCALL_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT SANITIZE)
  # Every source in the tree is ours; a new warning fails the build instead of scrolling by.
  # Not under the sanitizers: their instrumentation makes GCC's flow warnings (such as
  # -Wmaybe-uninitialized inside <regex>) report what cannot happen.
  add_compile_options(-Werror)
endif()
if(SPROCALL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SANITIZE)
  # -O1 halves the compile time of -O2 under the sanitizers and keeps stack traces exact.
  # -g1 (functions and line tables) is all a sanitizer report needs to name file and line; full
  # debug information only makes the instrumented objects bigger and slower to build and link.
  # Without recovery, undefined behaviour ends the test instead of printing and passing.
  add_compile_options(-O1 -g1 -fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# Where the program and the GStreamer plug-ins land, so that tests can find them.
set(SPROCALL_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(SPROCALL_GST_PLUGIN_DIR "${CMAKE_BINARY_DIR}/gst-plugins")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${SPROCALL_BIN_DIR}")
file(MAKE_DIRECTORY "${SPROCALL_GST_PLUGIN_DIR}")

# What `make install` uses (cmake/SprocallInstall.cmake); the tests of the install read them too.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where `make install` puts the program" FORCE)
endif()
set(SPROCALL_NATIVE_HOST_NAME "org.sprocall.host" CACHE STRING
    "The name the browser extension connects to (chrome.runtime.connectNative)")
set(SPROCALL_ALLOWED_ORIGINS "" CACHE STRING
    "Extension origins allowed to start the host, such as chrome-extension://<32 letters a-p>/")
set(SPROCALL_INSTALL_BIN_DIR "lib/sprocall/bin")
set(SPROCALL_INSTALL_PLUGIN_DIR "lib/sprocall/gst-plugins")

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

# The environment of every test process (given through env(1), see sprocall_test).
#
# GStreamer: one registry per build tree, written by the GstRegistry.Prepare fixture before any
# test runs, from our plug-ins and the stock plug-ins the tests name (GST_PLUGINS of
# sprocall_test), which the fixture links into a folder that stands in for the system plug-in
# folder. Tests only read it: they never scan, so no unrelated system plug-in is ever loaded
# into a test process, and the scan itself runs in-process (no forked scanner, which cannot
# load sanitized plug-ins).
set(SPROCALL_GST_REGISTRY_DIR "${CMAKE_BINARY_DIR}/gst-registry")
set(SPROCALL_TEST_ENV
  "GST_REGISTRY=${SPROCALL_GST_REGISTRY_DIR}/registry.bin"
  "GST_REGISTRY_UPDATE=no"
  "GST_REGISTRY_FORK=no"
  "GST_PLUGIN_PATH=${SPROCALL_GST_PLUGIN_DIR}"
  "GST_PLUGIN_SYSTEM_PATH=${SPROCALL_GST_REGISTRY_DIR}/stock-plugins")
if(SANITIZE)
  # GLib's slice allocator would hide GLib allocations from the sanitizers' malloc.
  list(APPEND SPROCALL_TEST_ENV "G_SLICE=always-malloc" "G_DEBUG=gc-friendly")
  # A GStreamer tool (gst-inspect-1.0) loading our sanitized plug-in needs the runtime first.
  if(SANITIZE MATCHES "address")
    set(runtime libasan.so)
  elseif(SANITIZE MATCHES "thread")
    set(runtime libtsan.so)
  endif()
  if(runtime)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The tool's GLib locks have to be visible to ThreadSanitizer too: the same shim as the
    # test executables carry, preloaded after the runtime (platform/testsupport).
    if(SANITIZE MATCHES "thread")
      string(APPEND runtime ":${CMAKE_BINARY_DIR}/testsupport/libsprocall_tsan_glib_locks_preload.so")
    endif()
    list(APPEND SPROCALL_TEST_ENV "SPROCALL_SANITIZER_RUNTIME=${runtime}")
  endif()
endif()
# A test that needs one more AddressSanitizer option passes
# "ASAN_OPTIONS=${SPROCALL_ASAN_OPTIONS}:<option>" as its ENVIRONMENT (it comes after this one).
set(SPROCALL_ASAN_OPTIONS "detect_leaks=1:check_initialization_order=1:strict_init_order=1")
if(SANITIZE MATCHES "address")
  list(APPEND SPROCALL_TEST_ENV
    "ASAN_OPTIONS=${SPROCALL_ASAN_OPTIONS}"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
endif()
if(SANITIZE MATCHES "thread")
  list(APPEND SPROCALL_TEST_ENV
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:second_deadlock_stack=1:ignore_noninstrumented_modules=1")
endif()

# sprocall_test(name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s]
#               [CONCURRENCY ALL | <gtest patterns>...] [GST_PLUGINS <stock plug-ins>...]
#               [PROPERTIES name value ...])
# One GoogleTest executable; each of its tests becomes a ctest test with the labels given
# ("unit" when none). Peer tests, which start real servers or tools, carry the label "peer".
#   CONCURRENCY  tests of threads, queues, timers and pads: ALL of the executable's tests, or
#                the gtest patterns ("Thread.*", "Pacer.*") of those that are. They also carry
#                the label "concurrency", which the ThreadSanitizer run of CI selects.
#   GST_PLUGINS  stock GStreamer plug-ins the tests load, by name ("udp" for libgstudp.so);
#                they join the test registry (our own plug-ins are always in it).
#   PROPERTIES   ctest properties of every test, e.g. RESOURCE_LOCK for tests that bind
#                fixed ports.
# Every test requires the GStreamer registry fixture, and the whole executable also runs once
# more in one process with its tests in random order (test "Shuffled.<name>", label
# "shuffled"), so that a test which leans on another's leftovers fails.
function(sprocall_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;CONCURRENCY;GST_PLUGINS;PROPERTIES" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  if(SANITIZE MATCHES "thread")
    target_link_libraries(${name} PRIVATE sprocall_tsan_glib_locks)
    add_dependencies(${name} sprocall_tsan_glib_locks_preload)
  endif()
  # Every test, not only those naming stock plug-ins: a test that starts our media engine can
  # register more than GLib's first block of quarks too (the keeper does nothing without GLib).
  if(SANITIZE MATCHES "address")
    target_link_libraries(${name} PRIVATE sprocall_lsan_glib_quarks)
  endif()
  if(SANITIZE)
    # Test code is two thirds of a sanitizer build's compile time (gmock expands into a great
    # deal of code) and gains nothing from the optimiser; the code under test keeps -O1.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_compile_definitions(${name} PRIVATE
    SPROCALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SPROCALL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    SPROCALL_BIN_DIR="${SPROCALL_BIN_DIR}"
    SPROCALL_GST_PLUGIN_DIR="${SPROCALL_GST_PLUGIN_DIR}")
  set_property(GLOBAL APPEND PROPERTY SPROCALL_GST_STOCK_PLUGINS ${T_GST_PLUGINS})
  set(logs "${CMAKE_BINARY_DIR}/test-logs/${name}")
  file(MAKE_DIRECTORY "${logs}")
  # The environment goes in through env(1) as the tests' launcher: gtest_discover_tests keeps
  # only the first entry of a list-valued ENVIRONMENT property.
  set(env env "SPROCALL_LOG_DIR=${logs}" ${SPROCALL_TEST_ENV} ${T_ENVIRONMENT})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${env}")
  set(properties TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED sprocall_gst_registry ${T_PROPERTIES})
  # NO_PRETTY_VALUES: our parameterised tests name their cases; the pretty form would append
  # the whole printed parameter to every test name.
  set(discover DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
  if(T_CONCURRENCY STREQUAL "ALL")
    gtest_discover_tests(${name} TEST_LIST ${name}_concurrency_tests ${discover})
  elseif(T_CONCURRENCY)
    list(JOIN T_CONCURRENCY ":" filter)
    gtest_discover_tests(${name} TEST_FILTER "${filter}" TEST_LIST ${name}_concurrency_tests ${discover})
    gtest_discover_tests(${name} TEST_FILTER "-${filter}" TEST_LIST ${name}_other_tests ${discover})
  else()
    gtest_discover_tests(${name} TEST_LIST ${name}_other_tests ${discover})
  endif()
  if(T_CONCURRENCY)
    add_dependencies(sprocall_concurrency_tests ${name})
  endif()
  # Labels go on after discovery, from the lists it fills: gtest_discover_tests flattens a
  # property value that is a list, so it can set only one label.
  set(labels_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels_script}" "\
foreach(test IN LISTS ${name}_concurrency_tests)
  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS};concurrency\")
endforeach()
foreach(test IN LISTS ${name}_other_tests)
  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_script}")
  add_test(NAME Shuffled.${name} COMMAND ${env} $<TARGET_FILE:${name}> --gtest_shuffle)
  # A whole binary takes under two minutes in a normal tree; a hang should not cost half an hour.
  # ThreadSanitizer runs it many times slower.
  set(shuffled_timeout 600)
  if(SANITIZE MATCHES "thread")
    set(shuffled_timeout 1800)
  endif()
  set_tests_properties(Shuffled.${name} PROPERTIES
    LABELS "${T_LABELS};shuffled" TIMEOUT ${shuffled_timeout} FIXTURES_REQUIRED sprocall_gst_registry ${T_PROPERTIES})
endfunction()

# What `make run` builds: the program and our GStreamer plug-ins, and nothing of the tests.
add_custom_target(sprocall_program)

# sprocall_gst_plugin(name SOURCES ... LIBS ...): a GStreamer plug-in shared object placed
# in SPROCALL_GST_PLUGIN_DIR, where GST_PLUGIN_PATH finds it; the test registry holds it.
function(sprocall_gst_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${SPROCALL_GST_PLUGIN_DIR}")
  set_property(GLOBAL APPEND PROPERTY SPROCALL_GST_PROJECT_PLUGINS ${name})
  add_dependencies(sprocall_program ${name})
endfunction()

# What the tests labelled "concurrency" need (`make test-tsan TSAN_LABEL=concurrency`).
add_custom_target(sprocall_concurrency_tests)

# The fixture that writes the test registry (see SPROCALL_TEST_ENV), added once every area has
# declared its plug-ins and tests.
function(_sprocall_add_gst_registry_fixture)
  get_property(stock GLOBAL PROPERTY SPROCALL_GST_STOCK_PLUGINS)
  get_property(ours GLOBAL PROPERTY SPROCALL_GST_PROJECT_PLUGINS)
  list(REMOVE_DUPLICATES stock)
  list(SORT stock)
  set(files)
  foreach(plugin IN LISTS ours)
    list(APPEND files "$<TARGET_FILE:${plugin}>")
  endforeach()
  add_dependencies(sprocall_concurrency_tests sprocall_gst_registry ${ours})
  execute_process(COMMAND pkg-config --variable=pluginsdir gstreamer-1.0
                  OUTPUT_VARIABLE system_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  # No leak check in the registry scan: it loads every plug-in at once, and past 2048 GLib quarks
  # (libav alone registers hundreds of types) GLib drops its first 16 KB quark block on purpose (the
  # table is read without locks, so old blocks are never freed). LeakSanitizer reports that block
  # with a stack inside GLib's own start-up that has no symbol to suppress by. Our plug-ins' leaks
  # are still caught by the tests that load them.
  set(registry_env ${SPROCALL_TEST_ENV})
  list(TRANSFORM registry_env REPLACE "detect_leaks=1" "detect_leaks=0")
  add_test(NAME GstRegistry.Prepare
    COMMAND env "SPROCALL_LOG_DIR=${CMAKE_BINARY_DIR}/test-logs" ${registry_env}
            $<TARGET_FILE:sprocall_gst_registry> --system-dir "${system_dir}"
            --stock ${stock} --ours ${files})
  set_tests_properties(GstRegistry.Prepare PROPERTIES
    FIXTURES_SETUP sprocall_gst_registry LABELS "unit" TIMEOUT 600)
endfunction()
cmake_language(DEFER CALL _sprocall_add_gst_registry_fixture)

# sprocall_bench(name SOURCES ... LIBS ...): a Google Benchmark executable under bench/. Each
# joins sprocall_benchmarks and the list bench/benchmarks.txt that `make bench` runs.
function(sprocall_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  if(SANITIZE)
    # Timings of instrumented code mean nothing, and the sanitizer suites run tests only: a
    # sanitizer tree builds the benchmarks on request (target sprocall_benchmarks), not by default.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
  add_dependencies(sprocall_benchmarks ${name})
  set_property(GLOBAL APPEND PROPERTY SPROCALL_BENCHMARKS ${name})
endfunction()

# sprocall_fuzzer(name SOURCES ... LIBS ... [CORPUS dir...] [DICT file])
# A fuzz target: a LLVMFuzzerTestOneInput entry point (and, if it needs one, LLVMFuzzerInitialize).
#   CORPUS  seed folders, relative to the calling folder (default: corpus/<name>), or absolute
#           (test messages of an area's own tests can serve as seeds). Every file
#           in them is replayed through the entry point by the ctest test FuzzCorpus.<name> of
#           the normal build (no clang needed), so a crash once found stays found: put the
#           crashing input into the corpus.
#   DICT    a libFuzzer dictionary of the format's tokens (checked by the same test).
# With SPROCALL_FUZZ=ON (clang), the libFuzzer executable instead; `make fuzz-run` runs each
# from its corpus and dictionary.
function(sprocall_fuzzer name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS corpus/${name})
  endif()
  set(corpus)
  foreach(dir IN LISTS F_CORPUS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND corpus "${dir}")
  endforeach()
  set(F_CORPUS ${corpus})
  set(dict_args)
  if(F_DICT)
    set(dict_args "-dict=${CMAKE_CURRENT_SOURCE_DIR}/${F_DICT}")
  endif()
  if(SPROCALL_FUZZ)
    add_executable(${name} ${F_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_dependencies(sprocall_fuzzers ${name})
    # What scripts/run-fuzzers passes to the target: its dictionary, then its seed folders.
    list(JOIN F_CORPUS "\n" seeds)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.args" "${dict_args}\n${seeds}\n")
    return()
  endif()
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-logs/${name}")
  add_executable(${name}_replay ${F_SOURCES})
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  target_include_directories(${name}_replay PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS} sprocall_fuzz_replay)
  if(SANITIZE MATCHES "thread")
    target_link_libraries(${name}_replay PRIVATE sprocall_tsan_glib_locks)
  endif()
  add_dependencies(sprocall_fuzzers ${name}_replay)
  add_test(NAME FuzzCorpus.${name}
    COMMAND env "SPROCALL_LOG_DIR=${CMAKE_BINARY_DIR}/test-logs/${name}" ${SPROCALL_TEST_ENV}
            $<TARGET_FILE:${name}_replay> ${dict_args} ${F_CORPUS})
  set_tests_properties(FuzzCorpus.${name} PROPERTIES LABELS "unit;fuzz" TIMEOUT 600)
endfunction()
