#include "gates/elapsed_time.h"

#include <sys/time.h>

#include <atomic>

namespace {
std::atomic<double> origin{0.0};
}

double elapsedSeconds() {
  timeval now;
  gettimeofday(&now, nullptr);
  // The offset keeps the microseconds exact in a double.
  double t = (static_cast<double>(now.tv_sec) - 1000000000.0) * 1000000.0 + static_cast<double>(now.tv_usec);
  double expected = 0.0;
  origin.compare_exchange_strong(expected, t);
  return (t - origin.load()) / 1000000.0;
}
