# The test command builds unity trees, where a header is always compiled after
# other sources' includes: one that misses an include of its own compiles
# there and breaks the first file that includes it first. So each header of
# the libraries and programs is compiled alone, in a file of its own that
# includes it twice (its include guard too), with the include folders and
# definitions of the target whose folder holds it. No precompiled header is
# read first, so a standard header left out fails here too. Only the test
# command turns the check on (DBI_HEADER_CHECK): it is some three hundred
# files that no program needs. Headers are found by globbing, so a new one is
# checked from the next configure on.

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

function(dbi_add_header_check)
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

  add_library(headers_alone OBJECT)
  set_target_properties(headers_alone PROPERTIES UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
  # Nothing is optimised or debugged here: only whether each header compiles.
  # Objects all the same, where a pass of syntax alone would be a fifth
  # cheaper, so that a tree built once finds nothing to redo.
  target_compile_options(headers_alone PRIVATE -O0 -g0)
  foreach(header IN LISTS headers)
    get_filename_component(folder ${header} DIRECTORY)
    dbi_header_owner(${folder} "${candidates}" owner)
    if(NOT owner)
      message(FATAL_ERROR "No target builds the folder of ${header}")
    endif()
    file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
    set(source ${CMAKE_BINARY_DIR}/headers_alone/${name}.cpp)
    # Written only when it changed, so that a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}\"\n#include \"${name}\"\n")
    target_sources(headers_alone PRIVATE ${source})
    set_source_files_properties(${source} TARGET_DIRECTORY headers_alone PROPERTIES
      INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>"
      COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>")
  endforeach()
endfunction()

dbi_add_header_check()
