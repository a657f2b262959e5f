// What an XML reader hands the label reader from an attribute value: the value as the program's XML
// reader reads it, references resolved.
#pragma once

#include <string>

#include "common/xml_parser.h"

inline std::string xml_attribute_read(const std::string &text) {
  struct Value : XmlHandler {
    std::string value;
    void start(const XmlStart &tag) override {
      if (const std::string *v = tag.attribute("v")) value = *v;
    }
  } handler;
  XmlDocument document("<a v=\"" + text + "\"/>");
  document.read(handler);
  return handler.value;
}
