#!/usr/bin/env bash
# Runs GoogleTest binaries with their tests in a random order, a few at a time, each on a display of
# its own: no other binary's window covers what its tests read from the screen. Prints the output of
# those that fail. The largest binaries, which hold the most tests, start first, so that the pass does
# not end waiting for a long one started last; the largest runs in as many shards as there are jobs,
# each shuffled, since on its own it would outlast all the others together.
#   scripts/shuffled_tests.sh SEED JOBS BINARY...
# SHUFFLED_TIMEOUT (seconds, 600 by default) bounds each binary's run.
set -euo pipefail
if [ "${1:-}" = "--one" ]; then
  seed=$2 binary=$3 number=$4 shard=${5:-0} shards=${6:-1}
  name=$binary
  [ "$shards" -gt 1 ] && name="$binary (shard $((shard + 1)) of $shards)"
  log=$(mktemp)
  # -a looks for a free display from the given number up: the binaries run at once start apart.
  if GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards \
    xvfb-run -a -n "$number" -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    timeout "${SHUFFLED_TIMEOUT:-600}" "$binary" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1; then
    echo "$name passed shuffled"
    rm -f "$log"
    exit 0
  fi
  echo "$name failed with its tests shuffled (seed $seed):"
  cat "$log"
  rm -f "$log"
  exit 1
fi
seed=$1 jobs=$2
shift 2
n=0
largest=1
for binary in $(ls -S "$@"); do
  shards=1
  [ "$largest" = 1 ] && shards=$jobs
  largest=0
  for ((shard = 0; shard < shards; shard++)); do
    echo "$binary $((400 + 20 * n)) $shard $shards"
    n=$((n + 1))
  done
done | xargs -P "$jobs" -L 1 bash "$0" --one "$seed"
