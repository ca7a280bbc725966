# Runs one fuzz target for a bounded time on a fresh copy of its seed corpus,
# so that the committed corpus never changes under a test run.
#
#   cmake -DFUZZER=... -DCORPUS=... -DWORK_DIR=... -DSECONDS=60 [-DSEED=N] -P run_fuzzer.cmake
#
# SEED 0 (the default) lets libFuzzer pick a new seed each run. Any other
# seed makes the run a fixed sequence of inputs, cut off after SECONDS: on
# the same build, a run either passes or fails every time, so CI passes a
# seed and a finding there can be replayed.
#
# Fails when the target reports a finding (crash, sanitizer report, failed
# check, leak, timeout or memory beyond the limit); the input that caused it
# is left in WORK_DIR.
if(NOT DEFINED SEED)
  set(SEED 0)
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/corpus")
file(COPY "${CORPUS}/" DESTINATION "${WORK_DIR}/corpus")

execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=20 -rss_limit_mb=1024
          -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1
          -seed=${SEED}
          -artifact_prefix=${WORK_DIR}/ "${WORK_DIR}/corpus"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status)

if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${status}); see ${WORK_DIR}")
endif()
