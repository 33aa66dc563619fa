# Read by CTest before it runs the tests (TEST_INCLUDE_FILES): registers each
# test of one GoogleTest program as a test of its own. Set before inclusion:
#   GTEST_EXE         the program
#   GTEST_TESTS_FILE  where the registrations are kept until the program or
#                     the scripts change
#   GTEST_ENVIRONMENT the tests' environment (a list)
#   GTEST_LABELS      their labels (a list)
#   GTEST_DIR         their working folder
#   GTEST_SKIP_EXIT_CODE  the exit code of a skip (tests/SkipExit.h)
# A test skips only by its program's exit code, never by what it prints: a
# failing test's output may hold anything.

function(gtest_quoted out text)
  string(REPLACE "]==]" "]= =]" text "${text}")
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

# The properties of the test named (already quoted) name.
function(gtest_properties out name)
  gtest_quoted(env "${GTEST_ENVIRONMENT}")
  gtest_quoted(labels "${GTEST_LABELS}")
  gtest_quoted(dir "${GTEST_DIR}")
  string(CONCAT text
         "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${dir} ENVIRONMENT ${env}\n"
         "  LABELS ${labels} SKIP_RETURN_CODE ${GTEST_SKIP_EXIT_CODE})\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A test that fails and says why, in place of the program's tests. It runs
# the listing again to show its output, but fails whatever that gives: a
# listing that fails once (a time-out under load) and then succeeds must not
# pass for the tests that were never registered.
function(gtest_failing_test name)
  gtest_quoted(quoted "${name}")
  gtest_quoted(exe "${GTEST_EXE}")
  gtest_properties(props "${quoted}")
  gtest_quoted(never "the tests of this program were not registered")
  file(WRITE "${GTEST_TESTS_FILE}"
       "add_test(${quoted} ${exe} --gtest_list_tests)\n${props}"
       "set_tests_properties(${quoted} PROPERTIES PASS_REGULAR_EXPRESSION ${never})\n")
endfunction()

# One registration per line "  Test" under its "Suite." line of the list
# (a parameterized test's comment after "#" dropped).
function(gtest_write_tests listing)
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  gtest_quoted(exe "${GTEST_EXE}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +([^ ]+)$" AND NOT suite STREQUAL "")
      set(test "${suite}.${CMAKE_MATCH_1}")
      gtest_quoted(quoted "${test}")
      gtest_quoted(filter "--gtest_filter=${test}")
      gtest_properties(props "${quoted}")
      string(APPEND script
             "add_test(${quoted} ${exe} ${filter} --gtest_also_run_disabled_tests)\n${props}")
      if(test MATCHES "(^|\\.)DISABLED_")
        string(APPEND script "set_tests_properties(${quoted} PROPERTIES DISABLED TRUE)\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${GTEST_TESTS_FILE}" "${script}")
endfunction()

# A failing stand-in is not kept: the next run looks again.
get_filename_component(exe_name "${GTEST_EXE}" NAME)
set(failed FALSE)
if(NOT EXISTS "${GTEST_EXE}")
  gtest_failing_test("${exe_name}_NOT_BUILT")
  set(failed TRUE)
elseif(NOT EXISTS "${GTEST_TESTS_FILE}" OR "${GTEST_EXE}" IS_NEWER_THAN "${GTEST_TESTS_FILE}"
       OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${GTEST_TESTS_FILE}"
       OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${GTEST_TESTS_FILE}")
  execute_process(COMMAND "${GTEST_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${GTEST_DIR}" TIMEOUT 60
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(result EQUAL 0)
    gtest_write_tests("${listing}")
  else()
    gtest_failing_test("${exe_name}_NOT_LISTED")
    set(failed TRUE)
  endif()
endif()
include("${GTEST_TESTS_FILE}")
if(failed)
  file(REMOVE "${GTEST_TESTS_FILE}")
endif()
