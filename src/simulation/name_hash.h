// The hash of every fixed-size name table: start at 11, then h = h*19 xor the byte (signed), reduced
// modulo the table size at each step; a negative result has the size added. Collisions step by 41.
#pragma once

#include <cstddef>

inline int name_hash(const char *name, std::size_t length, int table_size) {
  int h = 11;
  for (std::size_t i = 0; i < length; ++i) h = (h * 19 ^ static_cast<signed char>(name[i])) % table_size;
  return h < 0 ? h + table_size : h;
}

constexpr int kNameHashStep = 41;
