// The structure of a label that Line::equals compares, written as label_key writes it, so that a test
// can hold a name's key against the label the real reader makes of it.
#pragma once

#include <string>

#include "document/line.h"
#include "document/std_char.h"

namespace test_support {

inline std::string label_structure(Char &item);

inline std::string line_structure(Line &line) {
  std::string key;
  for (int i = 0; i + 1 < line.count(); ++i) key += label_structure(*line.child(i));
  return key;
}

inline std::string label_structure(Char &item) {
  if (item.kind() == kind_line) return '\x06' + line_structure(static_cast<Line &>(item)) + '\x07';
  if (item.kind() != kind_std_char) return "?";
  StdChar &c = static_cast<StdChar &>(item);
  std::string key = "\x01";
  key += static_cast<char>(c.code);
  key += c.is_greek_letter() ? '\x01' : '\x00';
  if (c.subscript) key += '\x02' + line_structure(*c.subscript) + '\x03';
  if (c.superscript) key += '\x04' + line_structure(*c.superscript) + '\x05';
  return key;
}

}  // namespace test_support
