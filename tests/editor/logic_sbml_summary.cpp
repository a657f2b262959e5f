/*
 * Parses SBML text with libxml2 and answers a plain-text summary that does not depend on element
 * order: a line "species: " with the sorted, unique species names, then one sorted line per
 * reaction of the form "reactants > products | modifiers", each side being sorted names joined by
 * spaces. A species is named by its name attribute, or by its id when the name is empty. Text that
 * does not parse, whose root is not "sbml", or that has no "model" child answers "unreadable".
 */
#include "logic_sbml_summary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

bool named(const xmlNode *node, const char *name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

std::string attribute(xmlNode *node, const char *name) {
  xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
  std::string out = value ? reinterpret_cast<const char *>(value) : "";
  xmlFree(value);
  return out;
}

// Takes a null node and answers null, so that chained calls such as child(child(model, ...), ...)
// simply yield null when the outer list is missing.
xmlNode *child(xmlNode *node, const char *name) {
  for (xmlNode *c = node ? node->children : nullptr; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

std::string joined(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace

std::string sbml_summary(const std::string &text) {
  // The flags keep the parser off the network and silence its error and warning output; failures
  // show up only as a null document or a missing model.
  xmlDoc *document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "sbml.xml", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlNode *root = document ? xmlDocGetRootElement(document) : nullptr;
  xmlNode *model = root && named(root, "sbml") ? child(root, "model") : nullptr;
  if (!model) {
    xmlFreeDoc(document);
    return "unreadable";
  }
  std::map<std::string, std::string> name_of;
  std::set<std::string> names;
  // Starts at the first species element and walks its siblings, skipping text and comment nodes;
  // two species with the same name appear once in the first line.
  for (xmlNode *s = child(child(model, "listOfSpecies"), "species"); s; s = s->next) {
    if (!named(s, "species")) continue;
    const std::string id = attribute(s, "id"), name = attribute(s, "name");
    name_of[id] = name.empty() ? id : name;
    names.insert(name_of[id]);
  }
  std::string out = "species: " + joined({names.begin(), names.end()}) + "\n";
  std::vector<std::string> reactions;
  for (xmlNode *r = child(child(model, "listOfReactions"), "reaction"); r; r = r->next) {
    if (!named(r, "reaction")) continue;
    std::vector<std::string> lists[3];
    const char *const list_names[3] = {"listOfReactants", "listOfProducts", "listOfModifiers"};
    for (int k = 0; k < 3; ++k)
      for (xmlNode *ref = child(r, list_names[k]) ? child(r, list_names[k])->children : nullptr; ref;
           ref = ref->next)
        if (ref->type == XML_ELEMENT_NODE) lists[k].push_back(name_of[attribute(ref, "species")]);
    // For example reactants B and A, product C and no modifiers give "A B > C | ", with the empty
    // modifier side leaving a trailing space.
    reactions.push_back(joined(lists[0]) + " > " + joined(lists[1]) + " | " + joined(lists[2]));
  }
  xmlFreeDoc(document);
  std::sort(reactions.begin(), reactions.end());
  for (const std::string &r : reactions) out += r + "\n";
  return out;
}
