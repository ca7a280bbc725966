# Runs tallyweave-check on one case and compares its standard output and
# exit status byte for byte.
#
#   cmake -DPROGRAM=... -DCASE_DIR=... -DWORK_DIR=... -DLANGUAGE=ja|en
#         [-DEMULATOR=...] -P run_case.cmake
#
# A case directory holds input/ (copied into an empty working directory),
# args (the arguments, one a line), expected/status, and expected/ja and
# expected/en (standard output in UTF-8, without and with --english).
# Standard error must stay empty.

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/run")
file(COPY "${CASE_DIR}/input/" DESTINATION "${WORK_DIR}/run" PATTERN ".keep" EXCLUDE)

file(STRINGS "${CASE_DIR}/args" args)
set(options --encoding=utf8)
if(LANGUAGE STREQUAL "en")
  list(APPEND options --english)
endif()

execute_process(
  COMMAND ${EMULATOR} "${PROGRAM}" ${options} ${args}
  WORKING_DIRECTORY "${WORK_DIR}/run"
  INPUT_FILE "${CASE_DIR}/args"
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_FILE "${WORK_DIR}/stderr"
  RESULT_VARIABLE status)

set(failures "")
file(READ "${CASE_DIR}/expected/status" expected_status)
string(STRIP "${expected_status}" expected_status)
if(NOT status STREQUAL expected_status)
  string(APPEND failures "\nexit status ${status}, expected ${expected_status}")
endif()
file(READ "${CASE_DIR}/expected/${LANGUAGE}" expected HEX)
file(READ "${WORK_DIR}/stdout" actual HEX)
if(NOT expected STREQUAL actual)
  file(READ "${WORK_DIR}/stdout" shown)
  string(APPEND failures "\nstandard output differs from expected/${LANGUAGE}; it was:\n${shown}")
endif()
file(READ "${WORK_DIR}/stderr" error_output)
if(NOT error_output STREQUAL "")
  string(APPEND failures "\nstandard error is not empty:\n${error_output}")
endif()
if(failures)
  message(FATAL_ERROR "check case ${CASE_DIR}:${failures}")
endif()
