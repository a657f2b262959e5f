#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under Xvfb, then every GoogleTest
# binary once more with its tests in a random order.
#   scripts/test.sh              Release build in build/test
#   scripts/test.sh --no-shuffle the same without the shuffled pass (CI, whose sanitizer pass shuffles)
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan; every
#                                GoogleTest binary runs once, its tests shuffled, and ctest runs the
#                                rest (the fuzz targets' corpus replays, the link check)
#   scripts/test.sh --tsan       ThreadSanitizer build in build/tsan of the libraries that other threads
#                                call into (the status line, saving) and their tests only
# GTEST_RANDOM_SEED=n repeats the shuffled order of an earlier run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=Release)
shuffle=1
if [ "${1:-}" = "--no-shuffle" ]; then
  shuffle=0
fi
if [ "${1:-}" = "--sanitize" ]; then
  dir=build/asan
  # Light optimisation and line tables only: sanitizer reports keep their stacks, the build stays quick.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRIDANE_SANITIZE=ON -DVIRIDANE_BENCH=OFF
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
  # Without the __tls_get_addr interceptor: its record of the dynamic TLS that Mesa's driver sets up
  # is sometimes garbage, and the leak checker's exit-time scan then crashes on it ("Tracer caught
  # signal 11"), failing a test that did nothing wrong.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# Mesa's software rasteriser without worker threads: same pixels, and LeakSanitizer's exit-time scan
# never meets a rasteriser thread in the middle of exiting.
export LP_NUM_THREADS=0
# Xlib reads the locale's compose table again for every window the toolkit closes (10 to 25 ms each);
# no test types through compose sequences.
export XCOMPOSEFILE=/dev/null
jobs=${JOBS:-$(nproc)}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset")
if [ "${1:-}" = "--tsan" ]; then
  # Status messages from worker threads and saves on several threads. test_simulation (a second
  # simulation refused while one runs, a simulation stopped, the worker pool) and test_editor (the
  # simulation and Formula commands, quitting while their workers run) build the whole program first,
  # about 8 minutes more on two cores, too long for every run: build them with
  # "cmake --build build/tsan --target test_simulation test_editor" and run by hand
  #   build/tsan/tests/test_simulation --gtest_filter='SimulationLaunch.*:SimulationStop.*:Runs.*'
  #   xvfb-run -a build/tsan/tests/test_editor --gtest_filter='SimulationCommands.*:FormulaMenu.*:StartUp.Quit*'
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRIDANE_TSAN=ON -DVIRIDANE_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
  cmake --build build/tsan -j "$jobs" --target test_common test_platform
  for t in test_common test_platform; do
    build/tsan/tests/$t --gtest_shuffle
  done
  exit 0
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
cd "$dir"
if [ "${1:-}" = "--sanitize" ]; then
  # The GoogleTest tests run under the sanitizers in the shuffled pass below, once each: running them
  # through ctest as well would find nothing more and double the slowest part of the run.
  "${xvfb[@]}" ctest --output-on-failure -j "$jobs" --timeout 600 -LE gtest
  export SHUFFLED_TIMEOUT=1800
else
  # One test more than processors: the GUI tests spend part of their time waiting on the X server and
  # on the programs they start.
  "${xvfb[@]}" ctest --output-on-failure -j "$((jobs + 1))" --timeout 600
fi

# A test must not lean on what another leaves behind: each binary again, its tests shuffled.
[ "$shuffle" = 1 ] || exit 0
seed=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
echo "GoogleTest binaries with their tests shuffled, seed $seed (GTEST_RANDOM_SEED=$seed repeats the order)"
mapfile -t binaries < <(find tests -maxdepth 1 -type f -name 'test_*' -perm -u+x | sort)
bash "$root/scripts/shuffled_tests.sh" "$seed" "$jobs" "${binaries[@]}"
