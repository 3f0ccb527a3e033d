# Read by CTest before it runs the tests (never by the configure step): the
# CTest tests of one GoogleTest program, from the cases the built program
# lists.
#
# By default the cases of one test suite run in one process, at most
# PN_BATCH_CASES of them: CTest test "<program>/<Suite>" (or
# "<program>/<Suite>/<n>" when the suite is cut into several runs) with the
# filter that names them. Starting a test program costs more than most of
# its cases (the ASan runtime, a large position-independent program to
# relocate, the leak check at its end), so a process per case would spend
# most of the suite's time starting.
#
# A batch runs through run-gtest-batch.sh: CTest shows it skipped when
# every case of it was skipped (a check that needs a display it lacks), and
# passed when some passed and others were skipped; the output names them.
#
# With the environment variable PN_TEST_EACH_CASE=1 every case is a CTest
# test of its own, "<Suite>.<Case>", in a process of its own, as CMake's
# gtest_discover_tests makes them: for `ctest -R` on one case, or to show
# that a case passes without the cases run before it.

set(PN_BATCH_CASES 8)
set(PN_BATCH_RUNNER "${CMAKE_CURRENT_LIST_DIR}/run-gtest-batch.sh")

# Appends one CTest test to the variable `script`.
function(_pn_batch_add_test name executable filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${PN_BATCH_RUNNER}]==] [==[${executable}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${_WORKING_DIR}]==]"
                       " SKIP_RETURN_CODE 77")
  if(NOT _ENVIRONMENT STREQUAL "")
    string(APPEND script " ENVIRONMENT [==[${_ENVIRONMENT}]==]")
  endif()
  set(key "")
  foreach(item IN LISTS _PROPERTIES)
    if(key STREQUAL "")
      set(key "${item}")
    else()
      string(APPEND script " ${key} [==[${item}]==]")
      set(key "")
    endif()
  endforeach()
  string(APPEND script ")\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Writes CTEST_FILE with one test per batch of the program's cases.
function(_pn_batch_write_tests)
  # A GTEST_FILTER of the caller's would narrow the listing, and the list
  # is kept until the program changes.
  set(filter "$ENV{GTEST_FILTER}")
  unset(ENV{GTEST_FILTER})
  execute_process(
    COMMAND "${_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${_WORKING_DIR}"
    TIMEOUT ${_TIMEOUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT filter STREQUAL "")
    set(ENV{GTEST_FILTER} "${filter}")
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
  endif()

  # The listing: "Suite." lines, each followed by its "  Case" lines; a
  # typed or parameterised one carries a "  # ..." comment after its name,
  # dropped first: a parameter's text may hold what a CMake list cannot
  # (an unbalanced bracket, a trailing backslash, a semicolon).
  string(REGEX REPLACE "  #[^\n]*" "" output "${output}")
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ([^ ]+)$")
      if(suite STREQUAL "")
        message(FATAL_ERROR "A case before any suite in the listing of ${_EXECUTABLE}: ${line}")
      endif()
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    endif()
  endforeach()

  foreach(suite IN LISTS suites)
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(run "")
    foreach(case IN LISTS cases_${suite})
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND run "${case}")
      endif()
    endforeach()
    list(LENGTH run count)
    if(count EQUAL 0)
      continue()
    endif()
    if(count LESS_EQUAL PN_BATCH_CASES)
      # The whole suite: the filter stays short and takes a case added
      # later without a new listing.
      _pn_batch_add_test("${_PROGRAM}/${suite}" "${_EXECUTABLE}" "${suite}.*")
      continue()
    endif()
    # Cut into runs of about equal size.
    math(EXPR parts "(${count} + ${PN_BATCH_CASES} - 1) / ${PN_BATCH_CASES}")
    math(EXPR size "(${count} + ${parts} - 1) / ${parts}")
    set(part 1)
    set(filter "")
    set(taken 0)
    foreach(case IN LISTS run)
      if(filter STREQUAL "")
        set(filter "${suite}.${case}")
      else()
        string(APPEND filter ":${suite}.${case}")
      endif()
      math(EXPR taken "${taken} + 1")
      if(taken EQUAL size)
        _pn_batch_add_test("${_PROGRAM}/${suite}/${part}" "${_EXECUTABLE}" "${filter}")
        math(EXPR part "${part} + 1")
        set(filter "")
        set(taken 0)
      endif()
    endforeach()
    if(NOT filter STREQUAL "")
      _pn_batch_add_test("${_PROGRAM}/${suite}/${part}" "${_EXECUTABLE}" "${filter}")
    endif()
  endforeach()
  file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()

# pn_gtest_batches(PROGRAM <name> EXECUTABLE <path> WORKING_DIR <dir>
#                  TIMEOUT <s> CTEST_BASE <path-without-suffix>
#                  LIST_FILE <the including file> [PROPERTIES <key value...>]
#                  [ENVIRONMENT <the tests' ENVIRONMENT, one argument>])
function(pn_gtest_batches)
  # PARSE_ARGV keeps the environment, a list, one argument.
  cmake_parse_arguments(PARSE_ARGV 0 "" "" "PROGRAM;EXECUTABLE;WORKING_DIR;TIMEOUT;CTEST_BASE;LIST_FILE;ENVIRONMENT"
                        "PROPERTIES")
  if("$ENV{PN_TEST_EACH_CASE}" STREQUAL "1")
    set(_CTEST_FILE "${_CTEST_BASE}_cases.cmake")
  else()
    set(_CTEST_FILE "${_CTEST_BASE}_batches.cmake")
  endif()
  if(NOT (EXISTS "${_CTEST_FILE}" AND "${_CTEST_FILE}" IS_NEWER_THAN "${_EXECUTABLE}" AND
          "${_CTEST_FILE}" IS_NEWER_THAN "${_LIST_FILE}" AND
          "${_CTEST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"))
    if("$ENV{PN_TEST_EACH_CASE}" STREQUAL "1")
      include(GoogleTestAddTests)
      gtest_discover_tests_impl(
        TEST_EXECUTABLE "${_EXECUTABLE}"
        TEST_WORKING_DIR "${_WORKING_DIR}"
        TEST_PROPERTIES ${_PROPERTIES}
        TEST_LIST "${_PROGRAM}_TESTS"
        NO_PRETTY_VALUES TRUE
        CTEST_FILE "${_CTEST_FILE}"
        TEST_DISCOVERY_TIMEOUT ${_TIMEOUT})
    else()
      _pn_batch_write_tests()
    endif()
  endif()
  include("${_CTEST_FILE}")
  # The batches carry the environment in their own properties; the cases of
  # GoogleTest's listing get it here (a list cannot pass through its
  # TEST_PROPERTIES).
  if("$ENV{PN_TEST_EACH_CASE}" STREQUAL "1" AND NOT _ENVIRONMENT STREQUAL "" AND ${_PROGRAM}_TESTS)
    set_tests_properties(${${_PROGRAM}_TESTS} PROPERTIES ENVIRONMENT "${_ENVIRONMENT}")
  endif()
endfunction()
