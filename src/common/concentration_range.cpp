/*
 * Counts how many values a concentration range reads back to, parsing each bound as
 * single-precision millimolar and stepping the way the model reader does.
 */
#include "common/concentration_range.h"

#include "platform/c_locale.h"

namespace {

float read_back_millimolar(const char *text) {
  char *end = nullptr;
  float value = static_cast<float>(platform::c_strtod(text, &end));
  while (*end == ' ') ++end;
  // A 'u' unit means micromolar, so "5 uM" becomes 0.005; any other text after the number leaves
  // the value as read.
  return *end == 'u' ? value / 1000.0f : value;
}

}  // namespace

std::size_t range_value_count(const char *first, const char *last, const char *step) {
  const float a = read_back_millimolar(first), b = read_back_millimolar(last), d = read_back_millimolar(step);
  // Written as negations so that a NaN step or bound also answers 0.
  if (!(d > 0) || !(a <= b)) return 0;
  std::size_t count = 1;
  for (float v = a + d; v <= b && count < 17; v += d) ++count;
  return count;
}
