# Sourced by the CI scripts that time their steps. Sourcing starts the clock;
# step_done NAME notes the time since the last step ended (or since the
# start) under NAME; timings_done LABEL prints every step's time and the
# total, as "== LABEL: install 3 s build 40 s; total 43 s".
started=$SECONDS
step_started=$SECONDS
timings=()
step_done() {
  timings+=("$1 $((SECONDS - step_started)) s")
  step_started=$SECONDS
}
timings_done() {
  echo "== $1: ${timings[*]}; total $((SECONDS - started)) s"
}
