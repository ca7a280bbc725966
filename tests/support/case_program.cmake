# The program of an end-to-end case run as a child process, for the case
# scripts run by `cmake -P`: in a fresh directory WORK_DIR/run that holds a
# copy of the case's input (placeholders named .keep left out), under the
# script's EMULATOR where the build has one (a list: the emulator and its
# arguments), standard input from a file, standard output into
# WORK_DIR/STDOUT and standard error into WORK_DIR/stderr.
#
#   tw_run_case_program(WORK_DIR dir INPUT_DIR dir STDIN file STDOUT name
#                       RESULT status_var COMMAND program args...)
function(tw_run_case_program)
  cmake_parse_arguments(PARSE_ARGV 0 RUN "" "WORK_DIR;INPUT_DIR;STDIN;STDOUT;RESULT"
                        "COMMAND")
  file(REMOVE_RECURSE "${RUN_WORK_DIR}")
  file(MAKE_DIRECTORY "${RUN_WORK_DIR}/run")
  if(EXISTS "${RUN_INPUT_DIR}")
    file(COPY "${RUN_INPUT_DIR}/" DESTINATION "${RUN_WORK_DIR}/run" PATTERN ".keep" EXCLUDE)
  endif()
  execute_process(
    COMMAND ${EMULATOR} ${RUN_COMMAND}
    WORKING_DIRECTORY "${RUN_WORK_DIR}/run"
    INPUT_FILE "${RUN_STDIN}"
    OUTPUT_FILE "${RUN_WORK_DIR}/${RUN_STDOUT}"
    ERROR_FILE "${RUN_WORK_DIR}/stderr"
    RESULT_VARIABLE status)
  set(${RUN_RESULT} "${status}" PARENT_SCOPE)
endfunction()

# The exit status the case expects, from CASE_DIR/expected/status.
function(tw_expected_status case_dir out)
  file(READ "${case_dir}/expected/status" expected)
  string(STRIP "${expected}" expected)
  set(${out} "${expected}" PARENT_SCOPE)
endfunction()
