#!/bin/sh
# Runs one test program, and every program it starts, on a state of its own:
# a new directory below SCRATCH_BASE whose empty home/ and state/ folders are
# HOME and XDG_STATE_HOME, with no KEP_SIMHOST from the caller. A test thus
# never sees or writes the user's files or default simulated host (a test
# without a host of its own that reaches the simulation gets a fresh default
# host there), and tests running side by side never share one. The directory
# is removed when the program ends.
#
# usage: scratch_state_run.sh SCRATCH_BASE PROGRAM [ARGUMENT...]
if [ $# -lt 2 ]; then
  echo "usage: scratch_state_run.sh SCRATCH_BASE PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
base=$1
shift
mkdir -p "$base" || exit 1
scratch=$(mktemp -d "$base/run.XXXXXX") || exit 1
mkdir "$scratch/home" "$scratch/state" || exit 1

unset KEP_SIMHOST
HOME="$scratch/home" XDG_STATE_HOME="$scratch/state" "$@"
status=$?
rm -rf "$scratch"
exit "$status"
