# The test command builds its trees from empty at every run, and much of their
# compile time went to reading the same standard library headers again in
# every file. One precompiled header of them, shared by the targets built with
# the same flags, has them read once; the test programs' has GoogleTest too,
# which was half of each test source's compile time.

set(DBI_SHARED_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <deque> <filesystem> <fstream>
  <functional> <future> <list> <map> <memory> <mutex> <optional> <random> <set> <span> <sstream> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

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

# The options a target's C++ files compile with, which a header shared with it
# must have been built with; empty for a target that cannot share one: not C++
# compiled here, a module (position-independent or with a visibility of its
# own), or one that has a precompiled header already. A test program's
# options end in "gtest": its header has GoogleTest first.
function(dbi_shared_header_options target result)
  set(${result} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(independent ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(visibility OR independent OR own OR reused)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if("GTest::gtest" IN_LIST libraries)
      list(APPEND options gtest)
    endif()
    set(${result} "${options};-pthread" PARENT_SCOPE)
  endif()
endfunction()

# One header for each set of options the targets compile with (the sanitizers'
# and the fuzzers' coverage differ between libraries), named after the set.
function(dbi_shared_header_owner options result)
  string(MD5 digest "${options}")
  string(SUBSTRING "${digest}" 0 8 digest)
  set(owner dbi_shared_headers_${digest})
  if(NOT TARGET ${owner})
    # Written only when it changed, so that a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${owner}.cpp
         CONTENT "// Owns a precompiled header the libraries and programs share.\n")
    add_library(${owner} OBJECT ${CMAKE_BINARY_DIR}/${owner}.cpp)
    set(headers ${DBI_SHARED_PRECOMPILED_HEADERS})
    if("gtest" IN_LIST options)
      list(REMOVE_ITEM options gtest)
      target_link_libraries(${owner} PRIVATE GTest::gtest)
      list(PREPEND headers <gtest/gtest.h>)
    endif()
    set_target_properties(${owner} PROPERTIES COMPILE_OPTIONS "${options}")
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  set(${result} ${owner} PARENT_SCOPE)
endfunction()

# Threads are on in every file alike (-pthread): a header built without them is
# refused by the files of the libraries that link the thread library.
function(dbi_share_precompiled_headers)
  dbi_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    dbi_shared_header_options(${target} options)
    if(options)
      dbi_shared_header_owner("${options}" owner)
      target_compile_options(${target} PRIVATE -pthread)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()

dbi_share_precompiled_headers()
