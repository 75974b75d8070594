# Registers the gtest suites of a test program as ctest tests, so that many tests share one
# process (a sanitizer build pays about a second to start each process). Run after every link
# of the program:
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... [-D SPLIT_ABOVE=n] [-D PACK_TESTS=n]
#         [-D SLOW_ENTRIES=file] -P add_suite_tests.cmake
# A suite of more than SPLIT_ABOVE tests is split into entries of at most that many tests,
# named Suite/1, Suite/2, ..., so that one long suite does not keep the other cores idle at the
# end of a parallel run. The entries named in SLOW_ENTRIES run alone, the longest first; the
# others are packed into tests of about PACK_TESTS tests, named after their first entry
# ("Suite+3": it and the three entries after it). A failing test is named in the program's
# output ("[  FAILED  ] Suite.Test"), which ctest --output-on-failure shows.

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

# The entries: one per suite, a suite of more than SPLIT_ABOVE tests in parts of nearly equal
# size, none above SPLIT_ABOVE tests (Suite/1, Suite/2, ...).
set(entry_names "")
set(total 0)
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" suite_key)
  set(tests ${tests_of_${suite_key}})
  list(LENGTH tests count)
  math(EXPR total "${total} + ${count}")
  if(count LESS_EQUAL SPLIT_ABOVE)
    list(APPEND entry_names "${suite}")
    set("entry_filter_${suite_key}" "${suite}.*")
    set("entry_count_${suite_key}" ${count})
    continue()
  endif()
  math(EXPR parts "(${count} + ${SPLIT_ABOVE} - 1) / ${SPLIT_ABOVE}")
  math(EXPR last_part "${parts} - 1")
  foreach(part RANGE ${last_part})
    math(EXPR first "${part} * ${count} / ${parts}")
    math(EXPR end "(${part} + 1) * ${count} / ${parts}")
    math(EXPR length "${end} - ${first}")
    list(SUBLIST tests ${first} ${length} part_tests)
    list(JOIN part_tests ":" filter)
    math(EXPR number "${part} + 1")
    string(MAKE_C_IDENTIFIER "${suite}/${number}" entry_key)
    list(APPEND entry_names "${suite}/${number}")
    set("entry_filter_${entry_key}" "${filter}")
    set("entry_count_${entry_key}" ${length})
  endforeach()
endforeach()

# The entries known to take long (SLOW_ENTRIES: a file of lines "name seconds", the seconds of
# processor time each took on the sanitizer build) run alone and start first. The others are
# packed into runs of about PACK_TESTS tests: each process pays about a second to start under
# the sanitizer, which hundreds of small suites would otherwise pay one by one.
if(NOT PACK_TESTS)
  set(PACK_TESTS 60)
endif()
if(SLOW_ENTRIES AND EXISTS "${SLOW_ENTRIES}")
  file(STRINGS "${SLOW_ENTRIES}" slow_lines REGEX "^[^#]")
  foreach(line IN LISTS slow_lines)
    if(line MATCHES "^([^ ]+) +([0-9]+)")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" entry_key)
      set("slow_seconds_${entry_key}" ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()

# Writes one ctest test running the given gtest filter.
function(write_test test_name filter cost)
  string(APPEND content
    "add_test([=[${test_name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${test_name}]=] PROPERTIES COST ${cost})\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

set(content "# Written by add_suite_tests.cmake from the listing of ${TEST_EXECUTABLE}.\n")
set(pack_names "")
set(pack_filters "")
set(pack_count 0)
# Writes the pack gathered so far as one test, named after its first entry and how many more
# it holds ("Suite+3").
macro(write_pack)
  if(pack_names)
    list(GET pack_names 0 pack_name)
    list(LENGTH pack_names pack_size)
    if(pack_size GREATER 1)
      math(EXPR more "${pack_size} - 1")
      set(pack_name "${pack_name}+${more}")
    endif()
    list(JOIN pack_filters ":" pack_filter)
    write_test("${pack_name}" "${pack_filter}" ${pack_count})
    set(pack_names "")
    set(pack_filters "")
    set(pack_count 0)
  endif()
endmacro()
foreach(entry IN LISTS entry_names)
  string(MAKE_C_IDENTIFIER "${entry}" entry_key)
  if(DEFINED "slow_seconds_${entry_key}")
    write_test("${entry}" "${entry_filter_${entry_key}}" ${slow_seconds_${entry_key}})
    continue()
  endif()
  list(APPEND pack_names "${entry}")
  list(APPEND pack_filters "${entry_filter_${entry_key}}")
  math(EXPR pack_count "${pack_count} + ${entry_count_${entry_key}}")
  if(pack_count GREATER_EQUAL PACK_TESTS)
    write_pack()
  endif()
endforeach()
write_pack()

file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
list(LENGTH suites suite_count)
message(STATUS "${TEST_EXECUTABLE}: ${total} tests in ${suite_count} suites")
