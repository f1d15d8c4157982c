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

# What a target's linked libraries and their own links hand its files to
# compile with (a package's -pthread or -D, say): the interface compile options
# and definitions of every target it links, then of theirs. Libraries linked
# for the link alone ($<LINK_ONLY:...>) hand over nothing.
function(dbi_inherited_compile_flags target options definitions)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  set(inheritedOptions "")
  set(inheritedDefinitions "")
  while(pending)
    list(POP_FRONT pending library)
    if(NOT TARGET "${library}")
      if(library MATCHES "^[^$]*::")
        message(FATAL_ERROR "${target} links ${library}, which is not seen from the top folder: "
                            "import it GLOBAL, so that its flags key the target's precompiled header")
      endif()
      continue()
    endif()
    get_target_property(aliased ${library} ALIASED_TARGET)
    if(aliased)
      set(library ${aliased})
    endif()
    if(library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(values ${library} INTERFACE_COMPILE_OPTIONS)
    list(APPEND inheritedOptions ${values})
    get_target_property(values ${library} INTERFACE_COMPILE_DEFINITIONS)
    list(APPEND inheritedDefinitions ${values})
    get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    list(APPEND pending ${links})
    list(FILTER pending EXCLUDE REGEX "-NOTFOUND$")
  endwhile()
  set(${options} "${inheritedOptions}" PARENT_SCOPE)
  set(${definitions} "${inheritedDefinitions}" PARENT_SCOPE)
endfunction()

# The standard headers and GoogleTest read only macros of reserved names,
# NDEBUG and GTEST_*: the project's own (a test's data folder, say) leave a
# header valid, and would otherwise give each test program one of its own.
# Drops them from DEFINITIONS, and their -D from OPTIONS.
function(dbi_drop_project_macros optionsName definitionsName)
  set(project "^([A-Za-z][A-Za-z0-9_]*)(=.*)?$")
  set(kept "")
  foreach(definition IN LISTS ${definitionsName})
    if(NOT definition MATCHES "${project}" OR CMAKE_MATCH_1 MATCHES "^(NDEBUG$|GTEST_)")
      list(APPEND kept "${definition}")
    endif()
  endforeach()
  set(${definitionsName} "${kept}" PARENT_SCOPE)
  set(kept "")
  foreach(option IN LISTS ${optionsName})
    string(REGEX REPLACE "^-D" "" definition "${option}")
    if(definition STREQUAL option OR NOT definition MATCHES "${project}" OR CMAKE_MATCH_1 MATCHES "^(NDEBUG$|GTEST_)")
      list(APPEND kept "${option}")
    endif()
  endforeach()
  set(${optionsName} "${kept}" PARENT_SCOPE)
endfunction()

# What a header shared with a target must have been built with, since the
# compiler refuses it, or reads the standard headers otherwise than the
# target's files would, when they differ: the target's compile options and
# definitions, its folder's definitions and those its links hand it. Empty for
# a target that cannot share one: not C++ compiled here, a module
# (position-independent or with a visibility of its own), or one that has a
# precompiled header already or compiles without one. A test program's flags
# end in "gtest": its header has GoogleTest first.
function(dbi_shared_header_flags target result)
  set(${result} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(independent ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
  if(visibility OR independent OR own OR reused OR disabled)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  get_target_property(folder ${target} SOURCE_DIR)
  get_directory_property(folderDefinitions DIRECTORY ${folder} COMPILE_DEFINITIONS)
  dbi_inherited_compile_flags(${target} inheritedOptions inheritedDefinitions)
  set(options ${options} ${inheritedOptions})
  set(definitions ${definitions} ${folderDefinitions} ${inheritedDefinitions})
  list(FILTER options EXCLUDE REGEX "-NOTFOUND$")
  list(FILTER definitions EXCLUDE REGEX "-NOTFOUND$")
  list(REMOVE_DUPLICATES options)
  list(REMOVE_DUPLICATES definitions)
  dbi_drop_project_macros(options definitions)
  set(flags COMPILE_OPTIONS ${options} COMPILE_DEFINITIONS ${definitions})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST libraries)
    list(APPEND flags gtest)
  endif()
  set(${result} "${flags}" PARENT_SCOPE)
endfunction()

# One header for each set of flags the targets compile with (the sanitizers'
# and the fuzzers' coverage differ between libraries, and so do the flags
# their packages hand them), named after the set. Its owner compiles with
# that very set.
function(dbi_shared_header_owner flags result)
  string(MD5 digest "${flags}")
  string(SUBSTRING "${digest}" 0 8 digest)
  set(owner dbi_shared_headers_${digest})
  if(NOT TARGET ${owner})
    # Written only when it changed, so that a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${owner}.cpp
         CONTENT "// Owns a precompiled header the libraries and programs share.\n")
    add_library(${owner} OBJECT ${CMAKE_BINARY_DIR}/${owner}.cpp)
    set(headers ${DBI_SHARED_PRECOMPILED_HEADERS})
    if("gtest" IN_LIST flags)
      # Its include folder; the flags it hands over are in the set already.
      target_include_directories(${owner} PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_INCLUDE_DIRECTORIES>)
      list(PREPEND headers <gtest/gtest.h>)
    endif()
    set(compile_options "")
    set(compile_definitions "")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^(COMPILE_OPTIONS|COMPILE_DEFINITIONS)$")
        string(TOLOWER "${flag}" into)
      elseif(NOT flag STREQUAL "gtest")
        list(APPEND ${into} "${flag}")
      endif()
    endforeach()
    set_target_properties(${owner} PROPERTIES COMPILE_OPTIONS "${compile_options}"
                                              COMPILE_DEFINITIONS "${compile_definitions}")
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  set(${result} ${owner} PARENT_SCOPE)
endfunction()

function(dbi_share_precompiled_headers)
  dbi_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    dbi_shared_header_flags(${target} flags)
    if(flags)
      dbi_shared_header_owner("${flags}" owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()

dbi_share_precompiled_headers()
