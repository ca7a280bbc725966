# Runs the program on one golden case and compares every byte it leaves.
#
#   cmake -DPROGRAM=... -DCASE_DIR=... -DWORK_DIR=... [-DEMULATOR=...] -P run_case.cmake
#
# A case directory holds:
#   answers            what the user types (standard input)
#   input/             files copied into the empty working directory first
#   expected/status    the exit status
#   expected/console   standard output, byte for byte
#   expected/stderr    standard error (absent: must be empty); line numbers of
#                      the failure report are not compared
#   expected/files/    files that must exist afterwards, byte for byte; the
#                      30-byte date of a report's DATE line is not compared
#   expected/absent    names, one a line, that must not exist afterwards

function(read_hex path out)
  if(EXISTS "${path}")
    file(READ "${path}" hex HEX)
  else()
    set(hex "")
  endif()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# " DATE : " followed by 30 bytes, at a byte boundary of the hex text.
function(mask_date hex out)
  string(REGEX REPLACE "2044415445203a20[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]"
         "2044415445203a20<date>" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# The digits behind "At line " and the source file's name behind " of file ",
# up to " (": which statement reports a failure is the program's choice.
function(mask_source_position hex out)
  string(REGEX REPLACE "4174206c696e6520(3[0-9])+206f662066696c6520([013-9a-f][0-9a-f]|2[1-9a-f])+2028"
         "4174206c696e6520<n>206f662066696c6520<source>2028" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

set(failures "")
function(expect_same what expected actual)
  if(NOT "${expected}" STREQUAL "${actual}")
    set(failures "${failures}\n${what} differs:\n  expected ${expected}\n  actual   ${actual}" PARENT_SCOPE)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/case_program.cmake)
tw_run_case_program(WORK_DIR "${WORK_DIR}" INPUT_DIR "${CASE_DIR}/input"
                    STDIN "${CASE_DIR}/answers" STDOUT console
                    RESULT status COMMAND "${PROGRAM}")

tw_expected_status("${CASE_DIR}" expected_status)
expect_same("exit status" "${expected_status}" "${status}")

read_hex("${CASE_DIR}/expected/console" expected_console)
read_hex("${WORK_DIR}/console" actual_console)
expect_same("console output" "${expected_console}" "${actual_console}")

read_hex("${CASE_DIR}/expected/stderr" expected_stderr)
read_hex("${WORK_DIR}/stderr" actual_stderr)
mask_source_position("${expected_stderr}" expected_stderr)
mask_source_position("${actual_stderr}" actual_stderr)
expect_same("standard error" "${expected_stderr}" "${actual_stderr}")

file(GLOB expected_files RELATIVE "${CASE_DIR}/expected/files" "${CASE_DIR}/expected/files/*")
foreach(name IN LISTS expected_files)
  if(NOT EXISTS "${WORK_DIR}/run/${name}")
    set(failures "${failures}\nfile ${name} was not written")
    continue()
  endif()
  read_hex("${CASE_DIR}/expected/files/${name}" expected_file)
  read_hex("${WORK_DIR}/run/${name}" actual_file)
  mask_date("${expected_file}" expected_file)
  mask_date("${actual_file}" actual_file)
  expect_same("file ${name}" "${expected_file}" "${actual_file}")
endforeach()

if(EXISTS "${CASE_DIR}/expected/absent")
  file(STRINGS "${CASE_DIR}/expected/absent" absent_names)
  foreach(name IN LISTS absent_names)
    if(EXISTS "${WORK_DIR}/run/${name}")
      set(failures "${failures}\nfile ${name} should not exist")
    endif()
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "golden case ${CASE_DIR}:${failures}")
endif()
