#include "common/status_line.h"

#include <cstdarg>
#include <cstdio>

namespace {
char status_buffer[128];
StatusSink status_sink = nullptr;
}  // namespace

void set_status_sink(StatusSink sink) { status_sink = sink; }

const char *status_text() { return status_buffer; }

void status_message(const char *format, ...) {
  if (status_sink) {
    if (!format) {
      status_buffer[0] = 0;
      status_sink(nullptr);
      return;
    }
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(status_buffer, sizeof status_buffer, format, ap);
    va_end(ap);
    status_sink(status_buffer);
    return;
  }
  if (!format) return;
  char line[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  std::fprintf(stderr, "%s\n", line);
}
