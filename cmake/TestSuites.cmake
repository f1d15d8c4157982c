# Run by ctest as it reads the tests (see dbi_add_test): lists the suites of one
# GoogleTest program and adds one test per suite, which runs the suite's cases
# in one process (--gtest_filter=SUITE.*). A process a case cost most of a test
# run's time in the sanitizers' start-up; a failing case is still named, in the
# program's summary that --output-on-failure shows.
#
# Set by the caller: EXECUTABLE, WORKING_DIR, PROPERTIES (name value pairs),
# TESTS_FILE (where the list is kept until the program changes).

function(dbi_list_test_suites)
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${WORKING_DIR}"
                  TIMEOUT 60
                  RESULT_VARIABLE result
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${EXECUTABLE} failed (${result}):\n${listing}${errors}")
  endif()

  # A suite's line is its name and a dot, unindented (a typed or parameterised
  # suite adds a comment); the cases follow indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND content
      "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] ${PROPERTIES})\n")
  endforeach()
  if(content STREQUAL "")
    message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${listing}")
  endif()
  file(WRITE "${TESTS_FILE}" "${content}")
endfunction()

if(NOT EXISTS "${EXECUTABLE}")
  get_filename_component(missing "${EXECUTABLE}" NAME)
  add_test(${missing}_NOT_BUILT ${missing}_NOT_BUILT)
  return()
endif()
# Listed anew when the program, this script or the caller (a new configure) changed.
if(NOT EXISTS "${TESTS_FILE}" OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${EXECUTABLE}"
   OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${TESTS_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
  dbi_list_test_suites()
endif()
include("${TESTS_FILE}")
