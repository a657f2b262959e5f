#include "platform/c_locale.h"

#include <locale.h>
#include <stdlib.h>

namespace platform {

namespace {

// Made once and kept for the run: every thread may use it at once.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_(c_locale() ? uselocale(c_locale()) : nullptr) {}

CLocaleScope::~CLocaleScope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

double c_strtod(const char *text, char **end) {
  const locale_t locale = c_locale();
  return locale ? strtod_l(text, end, locale) : strtod(text, end);
}

}  // namespace platform
