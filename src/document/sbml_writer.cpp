/*
 * Writes a network as SBML Level 2 text: the native XML drawing inside the model's annotation,
 * four fixed units, then compartments, species and reactions. One counter numbers all three kinds
 * in that order and stores each number on the element with set_id. Later parts refer to earlier
 * ones by those stored ids, so a reaction's references read the species ids set just before it.
 * detect_clones runs first because both the species list and every reference go through
 * species_of, which picks one node per clone group.
 */
#include "document/sbml_writer.h"

#include <vector>

#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/text_output.h"

namespace {

// The node that stands for the species of a node: its clone leader when that is a node of the same
// network, else the node itself.
Node *species_of(Node *node) {
  Node *leader = node->leader();
  // A null leader, or one with a different owner than the node, is ignored and the node stands for
  // itself.
  return leader && leader->owner() == node->owner() ? leader : node;
}

std::string plain_name(Char &label, OutputCapture &capture) {
  return xml_escape(capture([&label](std::FILE *file) { label.save_text(file); }));
}

void write_unit(std::FILE *f, const char *name, const char *kind) {
  std::fprintf(f,
               "<unitDefinition id=\"%s\" name=\"%s\">\n<listOfUnits>\n<unit kind=\"%s\"/>\n</listOfUnits>\n"
               "</unitDefinition>\n",
               name, name, kind);
}

// The first arc of each other node onto the reaction that passes the test, in node order.
std::vector<Node *> side_nodes(const std::vector<Arque *> &acting, const Node *source,
                               bool (*test)(std::uint32_t)) {
  std::vector<Node *> found;
  for (Arque *arc : acting) {
    Node *node = arc->source();
    if (node == source || !test(arc->type)) continue;
    // Only a repeat of the node just added is dropped, so a node's arcs give one entry when they
    // lie next to each other in acting.
    if (!found.empty() && found.back() == node) continue;
    found.push_back(node);
  }
  return found;
}

bool is_modifier(std::uint32_t type) { return type == kArcCatalysis || type == kArcInhibition; }

void write_reference(std::FILE *f, Node *node, const char *main_attribute) {
  if (main_attribute)
    std::fprintf(f, "<speciesReference species=\"s%d\" %s=\"true\">\n</speciesReference>\n",
                 species_of(node)->id(), main_attribute);
  else
    std::fprintf(f, "<speciesReference species=\"s%d\">\n</speciesReference>\n", species_of(node)->id());
}

void write_reaction(std::FILE *f, Arque &reaction) {
  std::fprintf(f, "<reaction id=\"re%d\" reversible=\"%s\">\n", reaction.id(),
               reaction.type == kArcReversibleReaction ? "true" : "false");
  Node *source = reaction.source();
  const std::vector<Arque *> acting = reaction.incoming_in_order();
  std::fputs("<listOfReactants>\n", f);
  // The reaction arc's own source is the main reactant and is always written, so the reactant list
  // is never empty; side_nodes skips it so it is not listed twice.
  write_reference(f, source, "mainsubstract");
  for (Node *node : side_nodes(acting, source, arc_substrate_like)) write_reference(f, node, nullptr);
  std::fputs("</listOfReactants>\n", f);
  // Only a destination that is a node becomes the main product; with no such node and no
  // product-like arcs the product list is left out.
  Node *product = reaction.destination() && reaction.destination()->kind() == kind_node
                      ? static_cast<Node *>(reaction.destination())
                      : nullptr;
  const std::vector<Node *> products = side_nodes(acting, source, arc_product_like);
  if (product || !products.empty()) {
    std::fputs("<listOfProducts>\n", f);
    if (product) write_reference(f, product, "mainproduct");
    for (Node *node : products) write_reference(f, node, nullptr);
    std::fputs("</listOfProducts>\n", f);
  }
  std::vector<Arque *> modifiers;
  for (Arque *arc : acting) {
    if (arc->source() == source || !is_modifier(arc->type)) continue;
    // As in side_nodes, a modifier arc right after another from the same source is dropped, so the
    // first arc's type decides the sboTerm.
    if (!modifiers.empty() && modifiers.back()->source() == arc->source()) continue;
    modifiers.push_back(arc);
  }
  if (!modifiers.empty()) {
    std::fputs("<listOfModifiers>\n", f);
    for (Arque *arc : modifiers)
      std::fprintf(f, "<modifierSpeciesReference species=\"s%d\" sboTerm=\"%s\"/>\n",
                   species_of(arc->source())->id(),
                   arc->type == kArcCatalysis ? "SBO:0000460" : "SBO:0000020");
    std::fputs("</listOfModifiers>\n", f);
  }
  std::fputs("</reaction>\n", f);
}

}  // namespace

std::string sbml_identifier(const std::string &text) {
  std::string id;
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    id += letter || digit || c == '_' ? c : '_';
  }
  // Each byte other than an ASCII letter, digit or underscore becomes an underscore, and a leading
  // digit or an empty result gets one in front: "3 cells.xml" gives "_3_cells_xml", "" gives "_".
  if (id.empty() || (id[0] >= '0' && id[0] <= '9')) id.insert(id.begin(), '_');
  return id;
}

void save_sbml(Network &net, std::FILE *f, const char *model_id) {
  platform::CLocaleScope locale;
  net.detect_clones();
  std::fprintf(f,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" xmlns:plexa=\"%s\" level=\"2\" "
               "version=\"4\">\n",
               kPlexaNamespace);
  std::fprintf(f, "<model id=\"%s\">\n", sbml_identifier(model_id ? model_id : "").c_str());
  // Level 2 puts the annotation before the lists.
  std::fputs("<annotation>\n", f);
  std::uint32_t font = 67, colour = 0;
  save_xml(net, f, font, colour, 0);
  std::fputs("</annotation>\n", f);
  std::fputs("<listOfUnitDefinitions>\n", f);
  write_unit(f, "substance", "mole");
  write_unit(f, "volume", "litre");
  write_unit(f, "length", "metre");
  write_unit(f, "time", "second");
  std::fputs("</listOfUnitDefinitions>\n", f);

  // Shared by compartments, species and reactions so no two get the same number: with two
  // compartments (c1, c2) and three species (s3 to s5) the first reaction is re6.
  std::int32_t next_id = 1;
  OutputCapture capture;
  std::fputs(
      "<listOfCompartments>\n<compartment id=\"default\" size=\"1\" units=\"volume\">\n</compartment>\n", f);
  for (Compart *compartment : net.compartments()) {
    compartment->set_id(next_id++);
    std::fprintf(f, "<compartment id=\"c%d\" name=\"", compartment->id());
    if (compartment->label)
      write_string(f, plain_name(*compartment->label, capture));
    else
      std::fputs("defcomp", f);
    std::fputs("\" outside=\"default\" size=\"1\" units=\"volume\">\n</compartment>\n", f);
  }
  std::fputs("</listOfCompartments>\n", f);

  bool any_species = false;
  for (Node *node : net.nodes()) {
    // Only nodes that species_of maps to themselves get a species entry; other clones are referred
    // to through species_of by that node's id.
    if (species_of(node) != node) continue;
    node->set_id(next_id++);
    // The list is opened at the first species, so a network without species writes no empty
    // listOfSpecies.
    if (!any_species) std::fputs("<listOfSpecies>\n", f);
    any_species = true;
    std::fprintf(f, "<species id=\"s%d\" name=\"", node->id());
    if (node->label)
      write_string(f, plain_name(*node->label, capture));
    else
      std::fprintf(f, "s%d", node->id());
    Compart *compartment = node->compartment();
    // A compartment of another network gets no id from this write, so its species go to "default".
    if (compartment && compartment->network() == &net)
      std::fprintf(f, "\" compartment=\"c%d\">\n</species>\n", compartment->id());
    else
      std::fputs("\" compartment=\"default\">\n</species>\n", f);
  }
  if (any_species) std::fputs("</listOfSpecies>\n", f);

  bool any_reaction = false;
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) {
      // Reactions are numbered after all species, so write_reaction reads species ids already set
      // in this call.
      if (!arc_reaction_like(arc->type)) continue;
      arc->set_id(next_id++);
      if (!any_reaction) std::fputs("<listOfReactions>\n", f);
      any_reaction = true;
      write_reaction(f, *arc);
    }
  if (any_reaction) std::fputs("</listOfReactions>\n", f);
  std::fputs("</model>\n</sbml>\n", f);
}
