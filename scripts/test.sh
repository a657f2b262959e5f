#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite under Xvfb.
#   scripts/test.sh              Release build in build/test
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=Release)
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
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
cd "$dir"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  ctest --output-on-failure -j "$jobs" --timeout 600
