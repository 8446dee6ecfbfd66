#!/bin/sh
# Runs one test program, and every program it starts, on a state of its own:
# a new directory below SCRATCH_BASE whose empty home/ and state/ folders are
# HOME and XDG_STATE_HOME, with no KEP_SIMHOST from the caller. A test thus
# never sees or writes the user's files or default simulated host, and tests
# running side by side never share one. A test that leaves anything in them
# (a default host made because it lost its own, say) fails even when its
# program passed, and the directory is kept for a look; otherwise it goes.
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

left=$(find "$scratch/home" "$scratch/state" -mindepth 1 -print 2>/dev/null | head -n 5)
if [ -n "$left" ]; then
  echo "scratch_state_run: the test left files in its own HOME or XDG_STATE_HOME (kept in $scratch):" >&2
  echo "$left" >&2
  [ "$status" -ne 0 ] || status=1
else
  rm -rf "$scratch"
fi
exit "$status"
