# Registers one ctest test per gtest test suite of a test program, so that the tests of a
# suite share one process (a sanitizer build pays about a second to start each process).
# Run after every link of the program:
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... [-D SPLIT_ABOVE=n] -P add_suite_tests.cmake
# A suite of more than SPLIT_ABOVE tests is split into parts of at most that many tests, named
# Suite/1, Suite/2, ..., so that one long suite does not keep the other cores idle at the end
# of a parallel run. Each test's COST is its number of tests, so ctest starts the big ones
# first on a run without timing history. A failing test is named in the program's output
# ("[  FAILED  ] Suite.Test"), which ctest --output-on-failure shows.

if(NOT TEST_EXECUTABLE OR NOT CTEST_FILE)
  message(FATAL_ERROR "add_suite_tests.cmake needs TEST_EXECUTABLE and CTEST_FILE")
endif()
if(NOT SPLIT_ABOVE)
  set(SPLIT_ABOVE 25)
endif()

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 120)
if(NOT listing_result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${listing_result}):\n${listing}${listing_errors}")
endif()

# The listing names a suite on a line of its own ("Suite." or "Prefix/Suite." with an
# optional "  # TypeParam = ..." comment) followed by its tests, each indented by two
# spaces ("  Test" or "  Test/0  # GetParam() = ..."). Lines are read one by one, so that
# list separators in a comment cannot split them.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  string(STRIP "${line}" name)
  if(name STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  ")
    if(suite STREQUAL "")
      message(FATAL_ERROR "Unexpected line in the test listing of ${TEST_EXECUTABLE}: ${line}")
    endif()
    list(APPEND "tests_of_${suite_key}" "${suite}.${name}")
  elseif(name MATCHES "^(.+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    list(APPEND suites "${suite}")
    set("suite_name_${suite_key}" "${suite}")
    set("tests_of_${suite_key}" "")
  endif()
  # Anything else is the program's own chatter ("Running main() from ...").
endforeach()

# Writes one ctest test running the given gtest filter.
function(write_test test_name filter cost)
  string(APPEND content
    "add_test([=[${test_name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${test_name}]=] PROPERTIES COST ${cost})\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

set(content "# Written by add_suite_tests.cmake from the listing of ${TEST_EXECUTABLE}.\n")
set(total 0)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  set(tests ${tests_of_${suite_key}})
  list(LENGTH tests count)
  math(EXPR total "${total} + ${count}")
  if(count LESS_EQUAL SPLIT_ABOVE)
    write_test("${suite}" "${suite}.*" ${count})
    continue()
  endif()
  # Parts of nearly equal size, none above SPLIT_ABOVE tests.
  math(EXPR parts "(${count} + ${SPLIT_ABOVE} - 1) / ${SPLIT_ABOVE}")
  math(EXPR last_part "${parts} - 1")
  foreach(part RANGE ${last_part})
    math(EXPR first "${part} * ${count} / ${parts}")
    math(EXPR end "(${part} + 1) * ${count} / ${parts}")
    math(EXPR length "${end} - ${first}")
    list(SUBLIST tests ${first} ${length} part_tests)
    list(JOIN part_tests ":" filter)
    math(EXPR number "${part} + 1")
    write_test("${suite}/${number}" "${filter}" ${length})
  endforeach()
endforeach()

file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
list(LENGTH suites suite_count)
message(STATUS "${TEST_EXECUTABLE}: ${total} tests in ${suite_count} suites")
