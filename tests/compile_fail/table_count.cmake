# Changes the number of tables where it is stated, kTableCount in
# src/tables/record_store.h, in a copy of the sources and compiles one
# source file of the copy. What follows the count (the letters, the tables
# asked for, a merged row's columns) must build; what names the tables in a
# fixed text must refuse to build with the message that says what to change,
# and with no error besides.
#
#   cmake -DCOMPILER=... -DSOURCE_DIR=<project> -DWORK_DIR=... -DCOUNT=5
#         -DSOURCE=src/run/run.cpp [-DEXPECTED=<regex>;...] -P table_count.cmake
#
# Without EXPECTED the file must compile; with it, each regular expression
# must match one error of the compiler, and every error must be matched.

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/src" "${SOURCE_DIR}/web" DESTINATION "${WORK_DIR}")

set(store "${WORK_DIR}/src/tables/record_store.h")
file(READ "${store}" text)
set(statement "inline constexpr std::int32_t kTableCount = 4;")
string(FIND "${text}" "${statement}" at)
if(at LESS 0)
  message(FATAL_ERROR "record_store.h no longer states \"${statement}\"; change this test with it")
endif()
string(REPLACE "${statement}" "inline constexpr std::int32_t kTableCount = ${COUNT};" text "${text}")
file(WRITE "${store}" "${text}")

execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fsyntax-only -I${WORK_DIR}/src -I${WORK_DIR}/web
          "${WORK_DIR}/${SOURCE}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(NOT EXPECTED)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SOURCE} does not build with ${COUNT} tables:\n${output}")
  endif()
  return()
endif()

if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} builds with ${COUNT} tables")
endif()
# Each error of the compiler, on a line of its own ("file:line:column: error: ..."),
# with no semicolon to split it as a list element.
string(REPLACE ";" "," listable "${output}")
string(REGEX MATCHALL "[^\n]*: error: [^\n]*" errors "${listable}")
foreach(expected IN LISTS EXPECTED)
  list(FILTER errors EXCLUDE REGEX "${expected}")
endforeach()
foreach(expected IN LISTS EXPECTED)
  if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "${SOURCE} with ${COUNT} tables: no error says \"${expected}\":\n${output}")
  endif()
endforeach()
if(errors)
  message(FATAL_ERROR "${SOURCE} with ${COUNT} tables: other errors as well:\n${output}")
endif()
