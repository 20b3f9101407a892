#!/usr/bin/env bash
# Runs the standalone drive, and once more when it fails. Its checks wait on
# real X events and repaints with fixed timeouts, and a run now and then
# misses one (a menu that does not open at the first click, a view that has
# not settled): a second failure in a row is a real one. Both runs' messages
# stay in the log.
# Usage: run_with_one_retry.sh <run_standalone.sh> <arguments...>
set -uo pipefail
script=$1
shift
bash "${script}" "$@" && exit 0
echo "standalone: the first run failed; running it once more" >&2
exec bash "${script}" "$@"
