# The test command builds its trees from empty at every run, and much of their
# compile time went to reading the same standard library headers again in
# every file. One precompiled header of them, built once and reused by every
# target, has them read once; the test programs' has GoogleTest too, which was
# half of each test source's compile time.
#
# The compiler refuses a precompiled header built with other code-generation
# flags than the file's (-O0, -pthread, a sanitizer's coverage, -fPIC), so a
# target reuses the header of the owner whose flags are its own: the tests
# theirs, the libraries and fuzz targets that the fuzzers instrument theirs,
# and every other library and program the one below. Definitions may differ:
# the standard headers and GoogleTest read only macros of reserved names.

set(DBI_SHARED_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <deque> <filesystem> <fstream>
  <functional> <future> <list> <map> <memory> <mutex> <optional> <random> <set> <span> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

# dbi_add_header_owner(NAME [HEADERS header...] [OPTIONS option...] [LIBS lib...])
# A target whose only work is the shared precompiled header, built with the
# project's flags and OPTIONS, and with the usage requirements of LIBS.
function(dbi_add_header_owner name)
  cmake_parse_arguments(ARG "" "" "HEADERS;OPTIONS;LIBS" ${ARGN})
  # Written only when it changed, so that a configure run rebuilds nothing.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp
       CONTENT "// Owns a precompiled header the libraries and programs share.\n")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS} ${DBI_SHARED_PRECOMPILED_HEADERS})
endfunction()

dbi_add_header_owner(dbi_library_headers)
dbi_add_header_owner(dbi_test_headers HEADERS <gtest/gtest.h> OPTIONS ${DBI_TEST_COMPILE_OPTIONS} LIBS GTest::gtest)
if(DBI_FUZZ)
  dbi_add_header_owner(dbi_covered_headers OPTIONS ${DBI_FUZZ_COVERAGE_OPTIONS})
  dbi_add_header_owner(dbi_fuzzer_headers OPTIONS ${DBI_FUZZER_OPTIONS})
endif()

# Every target defined in the directory and the directories below it.
function(dbi_targets_below directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    dbi_targets_below(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

# The libraries' header for every C++ target that has none yet, leaving out
# the modules (position-independent, some with a visibility of their own).
# Called once all targets are defined.
function(dbi_share_library_headers)
  dbi_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR NOT sources)
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(independent ${target} POSITION_INDEPENDENT_CODE)
    if(NOT (own OR reused OR disabled OR independent))
      target_precompile_headers(${target} REUSE_FROM dbi_library_headers)
    endif()
  endforeach()
endfunction()
