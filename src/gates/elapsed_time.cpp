#include "gates/elapsed_time.h"

#include <atomic>

#include "platform/platform.h"

namespace {
std::atomic<double> origin{0.0};
}

double elapsedSeconds() {
  // The offset keeps the microseconds exact in a double.
  double t = static_cast<double>(platform::wall_clock_microseconds() - 1000000000LL * 1000000LL);
  double expected = 0.0;
  origin.compare_exchange_strong(expected, t);
  return (t - origin.load()) / 1000000.0;
}
