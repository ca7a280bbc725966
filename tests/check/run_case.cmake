# Runs tallyweave-check on one case and compares its standard output and
# exit status byte for byte.
#
#   cmake -DPROGRAM=... -DCASE_DIR=... -DWORK_DIR=... -DLANGUAGE=ja|en
#         [-DEMULATOR=...] -P run_case.cmake
#
# A case directory holds input/ (copied into an empty working directory),
# args (the arguments, one a line), expected/status, and expected/ja and
# expected/en (standard output in UTF-8, without and with --english), and
# for a case that writes files, expected/files/ (each file the run must
# leave in the working directory, byte for byte). Standard error must stay
# empty.

file(STRINGS "${CASE_DIR}/args" args)
set(options --encoding=utf8)
if(LANGUAGE STREQUAL "en")
  list(APPEND options --english)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/case_program.cmake)
tw_run_case_program(WORK_DIR "${WORK_DIR}" INPUT_DIR "${CASE_DIR}/input"
                    STDIN "${CASE_DIR}/args" STDOUT stdout
                    RESULT status COMMAND "${PROGRAM}" ${options} ${args})

set(failures "")
tw_expected_status("${CASE_DIR}" expected_status)
if(NOT status STREQUAL expected_status)
  string(APPEND failures "\nexit status ${status}, expected ${expected_status}")
endif()
file(READ "${CASE_DIR}/expected/${LANGUAGE}" expected HEX)
file(READ "${WORK_DIR}/stdout" actual HEX)
if(NOT expected STREQUAL actual)
  file(READ "${WORK_DIR}/stdout" shown)
  string(APPEND failures "\nstandard output differs from expected/${LANGUAGE}; it was:\n${shown}")
endif()
file(GLOB_RECURSE expected_files RELATIVE "${CASE_DIR}/expected/files" "${CASE_DIR}/expected/files/*")
foreach(written IN LISTS expected_files)
  file(READ "${CASE_DIR}/expected/files/${written}" expected HEX)
  if(EXISTS "${WORK_DIR}/run/${written}")
    file(READ "${WORK_DIR}/run/${written}" actual HEX)
  else()
    set(actual "(missing)")
  endif()
  if(NOT expected STREQUAL actual)
    string(APPEND failures "\n${written} differs from expected/files/${written}")
  endif()
endforeach()
file(READ "${WORK_DIR}/stderr" error_output)
if(NOT error_output STREQUAL "")
  string(APPEND failures "\nstandard error is not empty:\n${error_output}")
endif()
if(failures)
  message(FATAL_ERROR "check case ${CASE_DIR}:${failures}")
endif()
