// Default kinetic and stoichiometry labels of arcs.
#include <cstdio>

#include "document/arque.h"
#include "document/line.h"
#include "document/network.h"

namespace {
constexpr std::uint32_t kKineticFont = 66;  // Arial, 12 pixels
constexpr std::uint32_t kKineticColour = 4;
constexpr std::uint32_t kStoichiometryFont = 74;  // Arial bold, 12 pixels
constexpr std::uint32_t kStoichiometryColour = 72;

// An empty label, or text that does not start with an integer, gives 1; leading blanks are
// skipped, so text " 2 ATP" gives 2.
int leading_integer(const CharPtr &label) {
  if (!label) return 1;
  std::string text = plain_text(*label);
  int value;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 1;
}
}  // namespace

// An empty slot gets a new Line parsed from text, starting with the given font and colour and
// owned by this arc. An existing Line is overwritten only while it holds one element or none, so
// longer edited text survives; other label kinds stay untouched.
void Arque::fill_label(CharPtr &slot, const char *text, std::uint32_t font_attribute,
                       std::uint32_t colour_value) {
  if (!slot) {
    Line *line = new Line();
    slot.reset(line);
    const char *cursor = text;
    std::uint32_t font_state = font_attribute, colour_state = colour_value;
    line->parse(cursor, font_state, colour_state);
    line->parent = this;
    return;
  }
  if (slot->kind() != kind_line) return;
  Line *line = static_cast<Line *>(slot.get());
  if (line->count() <= 1) line->replace(-1, -1, text, font_attribute, colour_value);
}

void Arque::fill_other_label(CharPtr &slot, const char *text, std::uint32_t font_attribute,
                             std::uint32_t colour_value) {
  fill_label(slot, text, font_attribute, colour_value);
}

// Returns whether this arc type has defaults of the kind asked for. Inhibition and activation have
// no stoichiometry defaults, and types that are not substrate, product or reaction-like have no
// defaults at all.
bool Arque::show_kinetics(bool stoichiometry) {
  if (arc_reaction_like(type)) {
    if (stoichiometry) {
      fill_other_label(src_stoichiometry, "1", kStoichiometryFont, kStoichiometryColour);
      fill_other_label(dst_stoichiometry, "1", kStoichiometryFont, kStoichiometryColour);
      return true;
    }
    // A single catalysis arc ending on the reaction switches both kinetic defaults.
    bool catalysed = false;
    for (Arque *arc : incoming_in_order())
      if (arc->type == kArcCatalysis) catalysed = true;
    fill_label(label, catalysed ? "K_{m}" : "K_{off}", kKineticFont, kKineticColour);
    fill_other_label(residue, catalysed ? "K_{cat}" : "K_{on}", kKineticFont, kKineticColour);
    return true;
  }
  if (type == kArcInhibition) {
    if (stoichiometry) return false;
    fill_label(label, "K_{eq}", kKineticFont, kKineticColour);
    return true;
  }
  if (type == kArcActivation) {
    if (stoichiometry) return false;
    fill_label(label, "K_{eq}", kKineticFont, kKineticColour);
    fill_other_label(residue, "X_{fact}", kKineticFont, kKineticColour);
    return true;
  }
  if (arc_substrate_like(type) || arc_product_like(type)) {
    if (stoichiometry)
      fill_other_label(src_stoichiometry, "1", kStoichiometryFont, kStoichiometryColour);
    else
      fill_label(label, arc_substrate_like(type) ? "K_{m}" : "K_{cat}", kKineticFont, kKineticColour);
    return true;
  }
  return false;
}

// Each non-null output gets its label's leading integer, or 1. The return says whether either
// label exists.
bool Arque::stoichiometry(int *source_coefficient, int *destination_coefficient) const {
  if (source_coefficient) *source_coefficient = leading_integer(src_stoichiometry);
  if (destination_coefficient) *destination_coefficient = leading_integer(dst_stoichiometry);
  return src_stoichiometry || dst_stoichiometry;
}

// Codes outside the listed types share one fallback name.
const char *Arque::type_name() const {
  switch (type) {
    case kArcCatalysis:
      return "catalyse";
    case kArcInhibition:
      return "inhibition";
    case kArcActivation:
      return "activation";
    case kArcInfluence:
      return "influence";
    case kArcReaction:
      return "r\xe9"
             "action";
    case kArcReversibleReaction:
      return "r\xe9"
             "action-r\xe9v";
    case kArcTransport:
      return "transport";
    case kArcSubstrate:
      return "substrat";
    case kArcReversibleSubstrate:
      return "substrat-r\xe9v";
    case kArcProduct:
      return "produit";
    case kArcReversibleProduct:
      return "produit-r\xe9v";
    default:
      return "autre";
  }
}
