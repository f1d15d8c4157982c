# The ThreadSanitizer tree of the test command is built from empty at every
# run, and most of its compile time goes to reading the same standard library
# headers again in every file. One precompiled header of them, shared by every
# target built with the common flags, has them read once.

set(DBI_TSAN_PRECOMPILED_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <deque> <filesystem> <functional> <future> <list>
  <map> <memory> <mutex> <optional> <set> <span> <string> <string_view> <thread> <unordered_map> <utility>
  <variant> <vector>)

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

# True for a target whose C++ files compile with the common flags, which a
# shared precompiled header needs: a module, or a target with options or a
# visibility of its own, compiles otherwise.
function(dbi_takes_shared_header target result)
  set(${result} FALSE PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_directory_property(common DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(independent ${target} POSITION_INDEPENDENT_CODE)
  if(NOT "${options}" STREQUAL "${common}" OR visibility OR independent)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(dbi_share_precompiled_headers)
  set(owner dbi_tsan_precompiled)
  # Written only when it changed, so that a configure run rebuilds nothing.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${owner}.cpp
       CONTENT "// Owns the precompiled header of the ThreadSanitizer build.\n")
  add_library(${owner} OBJECT ${CMAKE_BINARY_DIR}/${owner}.cpp)
  target_precompile_headers(${owner} PRIVATE ${DBI_TSAN_PRECOMPILED_HEADERS})
  # Threads are on in every file alike: a header built without them is refused
  # by the files of the libraries that link the thread library.
  target_compile_options(${owner} PRIVATE -pthread)
  dbi_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    dbi_takes_shared_header(${target} takes)
    if(takes AND NOT target STREQUAL owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
      target_compile_options(${target} PRIVATE -pthread)
    endif()
  endforeach()
endfunction()

dbi_share_precompiled_headers()
