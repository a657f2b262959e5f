// SBML's own elements as every reader of SBML tells them: an element in no namespace (the documents
// of older tools) or in one of SBML's (its core of any level and version, and its packages), whatever
// prefix it is written with. What an annotation or notes hold is never the model's own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/xml_parser.h"
#include "platform/xml_text.h"

// The namespace of CellDesigner's annotations, which Extract Gates reads.
inline constexpr char kCellDesignerNamespace[] = "http://www.sbml.org/2001/ns/celldesigner";

inline bool sbml_namespace(const std::string &uri) {
  static constexpr char kSbml[] = "http://www.sbml.org/sbml/";
  return uri.empty() || uri.compare(0, sizeof kSbml - 1, kSbml) == 0;
}

// An element of SBML named local.
inline bool sbml_element(const XmlName &name, const char *local) {
  return name.local == local && sbml_namespace(name.uri);
}

// An element of the program's own namespace named local.
inline bool plexa_element(const XmlName &name, const char *local) {
  return name.uri == kPlexaNamespace && name.local == local;
}

// An annotation or notes: what it holds is no part of the model.
inline bool sbml_container(const XmlName &name) {
  return sbml_element(name, "annotation") || sbml_element(name, "notes");
}

// An element of a model definition of the package for composed models, in whatever namespace: what it
// holds is no model of the document's own.
inline bool sbml_model_definition(const XmlName &name) {
  return name.local == "modelDefinition" || name.local == "externalModelDefinition";
}

// The namespaces every reader of SBML reads a document in (XmlDocument): the program's own "plexa"
// prefix is its namespace's where the document's root does not declare it, as a writer that used it
// without declaring it meant.
inline const std::vector<std::pair<std::string, std::string>> &sbml_bindings() {
  static const std::vector<std::pair<std::string, std::string>> bindings = {{"plexa", kPlexaNamespace}};
  return bindings;
}
