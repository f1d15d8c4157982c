# The test command builds unity trees, where a header is always compiled after
# other sources' includes: one that misses an include of its own compiles
# there and breaks the first file that includes it first. So each header of
# the libraries and programs is compiled alone, in a file of its own that
# includes it twice (its include guard too), with the include folders and
# definitions of the target whose folder holds it. Only the test command turns
# the check on (DBI_HEADER_CHECK): it is some four hundred files that no
# program needs. Headers are found by globbing, so a new one is checked from
# the next configure on.
#
# The standard library was nine tenths of each file's compile time, read
# again for every header. A header that includes, itself or through the
# project headers it includes, every standard header of a set shared by
# several headers is compiled after a precompiled header of exactly that set:
# it reads nothing there that it would not read alone, so a standard header
# it leaves out still fails (the shared precompiled header of the libraries
# holds more, and hides that). Only the order differs: a name used above the
# include that declares it passes. The sets are read from the headers'
# include lines at configure time, and every header is a configure
# dependency, so a changed include line sorts its header anew.
set(DBI_HEADER_CHECK_FOLDERS platform scene installer tools resources)

# The target of the deepest folder that holds the header's folder: a library
# before the programs of the same folder.
function(dbi_header_owner folder candidates result)
  set(best "")
  set(bestLength -1)
  foreach(target IN LISTS candidates)
    get_target_property(targetFolder ${target} SOURCE_DIR)
    string(LENGTH "${targetFolder}" length)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      math(EXPR length "${length} + 1")
    endif()
    string(FIND "${folder}/" "${targetFolder}/" at)
    if(at EQUAL 0 AND length GREATER bestLength)
      set(best ${target})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${result} ${best} PARENT_SCOPE)
endfunction()

# The project headers (full paths) and the standard headers (names) that FILE
# includes itself. A quoted name is looked up from the project's root, then
# from the file's folder; one found in neither (a generated file) is left out,
# as are the system libraries' headers, which hold no C++ standard header.
function(dbi_direct_includes file localResult standardResult)
  get_property(known GLOBAL PROPERTY "dbi_includes_known:${file}" SET)
  if(NOT known)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(folder ${file} DIRECTORY)
    set(local "")
    set(standard "")
    foreach(line IN LISTS lines)
      if(line MATCHES "<([a-z_]+)>")
        list(APPEND standard ${CMAKE_MATCH_1})
      elseif(line MATCHES "\"([^\"]+)\"")
        foreach(candidate ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1} ${folder}/${CMAKE_MATCH_1})
          if(EXISTS ${candidate})
            get_filename_component(candidate ${candidate} ABSOLUTE)
            list(APPEND local ${candidate})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY "dbi_includes_known:${file}" TRUE)
    set_property(GLOBAL PROPERTY "dbi_includes_local:${file}" ${local})
    set_property(GLOBAL PROPERTY "dbi_includes_standard:${file}" ${standard})
  endif()
  get_property(local GLOBAL PROPERTY "dbi_includes_local:${file}")
  get_property(standard GLOBAL PROPERTY "dbi_includes_standard:${file}")
  set(${localResult} ${local} PARENT_SCOPE)
  set(${standardResult} ${standard} PARENT_SCOPE)
endfunction()

# The standard headers HEADER reads, directly or through project headers,
# sorted and joined by commas (empty if none).
function(dbi_standard_closure header result)
  set(todo ${header})
  set(seen "")
  set(standard "")
  while(todo)
    list(POP_FRONT todo file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    dbi_direct_includes(${file} local direct)
    list(APPEND todo ${local})
    list(APPEND standard ${direct})
  endwhile()
  list(REMOVE_DUPLICATES standard)
  list(SORT standard)
  string(JOIN "," joined ${standard})
  set(${result} "${joined}" PARENT_SCOPE)
endfunction()

# Of the comma-joined SETS, the largest whose every member is in the
# comma-joined CLOSURE; empty if none.
function(dbi_largest_subset closure sets result)
  string(REPLACE "," ";" members "${closure}")
  set(best "")
  set(bestLength 0)
  foreach(set IN LISTS sets)
    string(REPLACE "," ";" candidate "${set}")
    list(LENGTH candidate length)
    if(length LESS_EQUAL bestLength)
      continue()
    endif()
    set(inside TRUE)
    foreach(name IN LISTS candidate)
      if(NOT name IN_LIST members)
        set(inside FALSE)
        break()
      endif()
    endforeach()
    if(inside)
      set(best "${set}")
      set(bestLength ${length})
    endif()
  endforeach()
  set(${result} "${best}" PARENT_SCOPE)
endfunction()

# A target that compiles header files alone, after a precompiled header of the
# standard headers STANDARD (comma-joined; none if empty). Nothing is
# optimised or debugged there: only whether each header compiles.
function(dbi_add_header_target name standard)
  add_library(${name} OBJECT)
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${name} PRIVATE -O0 -g0)
  if(standard STREQUAL "")
    set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  else()
    string(REGEX REPLACE "([^,]+)" "<\\1>" names "${standard}")
    string(REPLACE "," ";" names "${names}")
    target_precompile_headers(${name} PRIVATE ${names})
  endif()
endfunction()

# Every header of the checked folders (HEADERS) and the target of its folder
# (OWNERS), in the same order.
function(dbi_checked_headers headersResult ownersResult)
  dbi_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(candidates "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "/.*" "" top "${relative}")
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND top IN_LIST DBI_HEADER_CHECK_FOLDERS)
      list(APPEND candidates ${target})
    endif()
  endforeach()

  set(globs "")
  foreach(folder IN LISTS DBI_HEADER_CHECK_FOLDERS)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${globs})
  list(SORT headers)
  set(owners "")
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    dbi_header_owner(${folder} "${candidates}" owner)
    if(NOT owner)
      message(FATAL_ERROR "No target builds the folder of ${header}")
    endif()
    list(APPEND owners ${owner})
  endforeach()
  set(${headersResult} ${headers} PARENT_SCOPE)
  set(${ownersResult} ${owners} PARENT_SCOPE)
endfunction()

# The sets of standard headers that at least DBI_HEADER_CHECK_SHARED headers
# read, each header's set kept in the property dbi_standard_closure:HEADER.
set(DBI_HEADER_CHECK_SHARED 4)
function(dbi_shared_standard_sets headers result)
  set(all "")
  foreach(header IN LISTS headers)
    dbi_standard_closure(${header} closure)
    set_property(GLOBAL PROPERTY "dbi_standard_closure:${header}" "${closure}")
    if(NOT closure STREQUAL "")
      list(APPEND all "${closure}")
    endif()
  endforeach()
  set(shared "")
  set(unique ${all})
  list(REMOVE_DUPLICATES unique)
  foreach(set IN LISTS unique)
    set(same ${all})
    list(FILTER same INCLUDE REGEX "^${set}$")
    list(LENGTH same count)
    if(count GREATER_EQUAL DBI_HEADER_CHECK_SHARED)
      list(APPEND shared "${set}")
    endif()
  endforeach()
  set(${result} ${shared} PARENT_SCOPE)
endfunction()

function(dbi_add_header_check)
  dbi_checked_headers(headers owners)
  # A changed include line can move its header to another set.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${headers})
  dbi_shared_standard_sets("${headers}" shared)
  foreach(header owner IN ZIP_LISTS headers owners)
    get_property(closure GLOBAL PROPERTY "dbi_standard_closure:${header}")
    dbi_largest_subset("${closure}" "${shared}" standard)
    set(target headers_alone)
    if(NOT standard STREQUAL "")
      list(FIND shared "${standard}" index)
      set(target headers_alone_${index})
    endif()
    if(NOT TARGET ${target})
      dbi_add_header_target(${target} "${standard}")
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
    set(source ${CMAKE_BINARY_DIR}/headers_alone/${name}.cpp)
    # Written only when it changed, so that a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}\"\n#include \"${name}\"\n")
    target_sources(${target} PRIVATE ${source})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
      INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>"
      COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>")
  endforeach()
endfunction()

dbi_add_header_check()
