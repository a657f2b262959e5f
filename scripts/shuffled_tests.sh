#!/usr/bin/env bash
# Runs GoogleTest binaries with their tests in a random order, a few at a time; prints the output of
# those that fail.
#   scripts/shuffled_tests.sh SEED JOBS BINARY...
set -euo pipefail
if [ "${1:-}" = "--one" ]; then
  binary=$2 seed=$3
  log=$(mktemp)
  if timeout 600 "$binary" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1; then
    echo "$binary passed shuffled"
    rm -f "$log"
    exit 0
  fi
  echo "$binary failed with its tests shuffled (seed $seed):"
  cat "$log"
  rm -f "$log"
  exit 1
fi
seed=$1 jobs=$2
shift 2
printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash "$0" --one {} "$seed"
