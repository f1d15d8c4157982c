# Helpers that declare unit tests, fuzz targets and benchmarks in one line each.

find_package(GTest REQUIRED)

# The flags the tests, the libraries the fuzzers instrument, and the fuzz
# targets add to the project's: each set has a precompiled header of its own.
set(DBI_TEST_COMPILE_OPTIONS -O0)
set(DBI_FUZZ_COVERAGE_OPTIONS -fsanitize=fuzzer-no-link)
set(DBI_FUZZER_OPTIONS -fsanitize=fuzzer)

# dbi_add_test(NAME SOURCES... LIBS lib... [RESOURCE_LOCK name] [RUN_SERIAL])
# One GoogleTest executable; each of its suites becomes a CTest test. Tests that
# share a RESOURCE_LOCK (one X server's pointer, say) never run at the same time;
# RUN_SERIAL tests run with no other test beside them.
function(dbi_add_test name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The optimiser took four fifths of a test source's compile time. Only the
  # libraries' out-of-line functions keep the build's optimisation: inline and
  # template code a test source uses is compiled into its objects at -O0 too,
  # and the linker keeps one copy, mostly the test's (in scene_controls_tests
  # 290 of the 339 functions built both ways). A fault that shows only when
  # optimised can hide from the tests there; the fuzzers and the benchmarks'
  # smoke runs compile all their code optimised.
  target_compile_options(${name} PRIVATE ${DBI_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM dbi_test_headers)
  # Each property a name and one value: a list in a value would shift the pairs
  # and silently drop the resource lock.
  set(properties LABELS unit)
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  dbi_add_test_suites(${name} ${properties})
endfunction()

# dbi_add_test_suites(TARGET PROPERTY VALUE...)
# One CTest test per GoogleTest suite of TARGET, named after the suite and run in
# the test's source folder; the suites are listed when ctest starts, so a new
# case or suite needs no new configure.
function(dbi_add_test_suites target)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  string(JOIN " " properties ${ARGN})
  string(CONCAT content
    "set(EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "set(WORKING_DIR [==[${CMAKE_CURRENT_SOURCE_DIR}]==])\n"
    "set(PROPERTIES [==[${properties}]==])\n"
    "set(TESTS_FILE [==[${base}_tests.cmake]==])\n"
    "include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# dbi_add_fuzzer(NAME SOURCE CORPUS_DIR LIBS lib... [COVERS lib...])
# A libFuzzer target, run for a bounded time by ctest on a copy of its seed corpus.
# The libraries it COVERS (else those it links) and platform_base get the
# coverage instrumentation that guides the fuzzer; the rest of the build goes
# without, since it costs a fifth of the compile time and slows every test.
function(dbi_add_fuzzer name source corpus)
  cmake_parse_arguments(ARG "" "" "LIBS;COVERS" ${ARGN})
  if(NOT DBI_FUZZ)
    return()
  endif()
  if(NOT ARG_COVERS)
    set(ARG_COVERS ${ARG_LIBS})
  endif()
  foreach(covered IN LISTS ARG_COVERS ITEMS platform_base)
    # A library that several fuzzers cover gets the flag and the header once.
    get_target_property(reused ${covered} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT reused)
      target_compile_options(${covered} PRIVATE ${DBI_FUZZ_COVERAGE_OPTIONS})
      target_precompile_headers(${covered} REUSE_FROM dbi_covered_headers)
    endif()
  endforeach()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_options(${name} PRIVATE ${DBI_FUZZER_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM dbi_fuzzer_headers)
  add_test(NAME fuzz.${name}
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${name}>
                   ${corpus} ${DBI_FUZZ_SECONDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 900)
endfunction()

# dbi_add_benchmark(NAME SOURCES... LIBS lib... [RESOURCE_LOCK name] [SMOKE_FILTER regex]):
# built always, timed on demand. The tests run each case once (bench.NAME), so
# that a benchmark that breaks is seen; that run is no timing. It leaves out the
# cases of 10,000 items or more, which run the code of the smaller ones at a
# size that takes minutes under the sanitizers; SMOKE_FILTER picks other cases.
function(dbi_add_benchmark name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "RESOURCE_LOCK;SMOKE_FILTER" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(NOT ARG_SMOKE_FILTER)
    set(ARG_SMOKE_FILTER "-/[0-9][0-9][0-9][0-9][0-9]")
  endif()
  add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0 "--benchmark_filter=${ARG_SMOKE_FILTER}")
  # A case that cannot run reports an error but leaves the exit code at 0.
  # Fontconfig keeps its caches until the process ends: not a leak of ours.
  set(properties LABELS bench FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tools/fontconfig-leaks.supp:print_suppressions=0")
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  set_tests_properties(bench.${name} PROPERTIES ${properties})
endfunction()
