// printf-style formatting of the reaction-model readers' messages into a string.
#pragma once

#include <string>

std::string read_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
