// Reading the gate database into the formula builder's library. Every count is checked against the
// fields the line really has, so a damaged line is skipped with a message instead of being read past
// its end.
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>

#include "formula/library.h"
#include "gates/text_utils.h"

namespace {

// The fields of a line as views into it: a database of several megabytes has millions of fields, and a
// string made for each costs more than everything else the reader does.
void splitViews(std::string_view text, char delimiter, std::vector<std::string_view> &out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find(delimiter, pos);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(pos));
      return;
    }
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

int countOf(std::string_view field) { return readInt(std::string(field)); }

// Reads a gate line field by field; every read fails once the line has no field left.
class FieldCursor {
 public:
  explicit FieldCursor(const std::vector<std::string_view> &fields) : fields_(fields) {}

  bool skip() { return at_ < fields_.size() ? (++at_, true) : fail("ligne trop courte"); }

  bool text(std::string_view &out) {
    if (at_ >= fields_.size()) return fail("ligne trop courte");
    out = fields_[at_++];
    return true;
  }

  bool text(std::string &out) {
    std::string_view v;
    if (!text(v)) return false;
    out.assign(v.data(), v.size());
    return true;
  }

  // A count as atoi reads it, which must not be negative and must leave enough fields for
  // fieldsPerItem fields per item.
  bool count(int &n, std::size_t fieldsPerItem) {
    std::string_view field;
    if (!text(field)) return false;
    n = countOf(field);
    if (n < 0) return fail("nombre negatif");
    if (static_cast<std::size_t>(n) > (fields_.size() - at_) / fieldsPerItem)
      return fail("ligne trop courte");
    return true;
  }

  // A count and that many names; the count has been checked against the line before anything is kept.
  template <class Names>
  bool names(Names &out) {
    int n = 0;
    if (!count(n, 1)) return false;
    for (int i = 0; i < n; ++i) {
      const std::string_view name = fields_[at_++];
      out.insert(out.end(), std::string(name));
    }
    return true;
  }

  // The views of the next n fields, which count() has checked are there.
  std::string_view next() { return fields_[at_++]; }

  const char *why() const { return why_; }
  std::size_t position() const { return at_; }
  // The fields from first up to the current position, each followed by ';', as they stood in the line.
  void joined(std::size_t first, std::string &text) const {
    text.clear();
    for (std::size_t i = first; i < at_; ++i) {
      text.append(fields_[i].data(), fields_[i].size());
      text += ';';
    }
  }

 private:
  bool fail(const char *why) {
    why_ = why;
    return false;
  }
  const std::vector<std::string_view> &fields_;
  std::size_t at_ = 1;  // field 0 is the line's kind
  const char *why_ = "";
};

// Working collections of the classification of one gate's species.
struct SpeciesRoles {
  std::set<std::string> substrates;   // of irreversible reactions
  std::set<std::string> products;     // of irreversible reactions
  std::map<std::string, int> counts;  // occurrences in reversible reactions
  std::set<std::string> inhibitors;
};

// Reads one reaction block into r (whose lists the caller has emptied) and the roles of its species.
bool readReaction(FieldCursor &c, Reaction &r, SpeciesRoles &roles) {
  std::string_view flag;
  if (!c.skip() || !c.text(r.name) || !c.text(flag) || !c.text(r.kineticType)) return false;
  r.reversible = countOf(flag) != 0;
  for (std::vector<std::string> *list : {&r.substrates, &r.products}) {
    int n = 0;
    if (!c.skip() || !c.count(n, 2)) return false;
    for (int i = 0; i < n; ++i) {
      std::string name(c.next());
      const std::string_view coefficient = c.next();
      r.coefficients[name].assign(coefficient.data(), coefficient.size());
      if (r.reversible)
        ++roles.counts[name];
      else
        (list == &r.substrates ? roles.substrates : roles.products).insert(name);
      list->push_back(std::move(name));
    }
  }
  if (!c.skip() || !c.names(r.enzymes)) return false;
  if (!c.skip() || !c.names(r.inhibitors)) return false;
  roles.inhibitors.insert(r.inhibitors.begin(), r.inhibitors.end());
  return c.skip();
}

void classify(GateBody &gate, const std::vector<std::string> &inputs, SpeciesRoles &roles) {
  if (!roles.inhibitors.empty())
    gate.internal.insert(gate.reactionEnzymes.begin(), gate.reactionEnzymes.end());
  for (const std::string &in : inputs) {
    roles.substrates.erase(in);
    roles.inhibitors.erase(in);
    roles.counts.erase(in);
    gate.internal.insert(in);
  }
  roles.products.erase(gate.output);
  roles.inhibitors.erase(gate.output);
  roles.counts.erase(gate.output);
  for (const std::string &s : roles.substrates)
    if (roles.products.count(s) || roles.counts.count(s)) gate.internal.insert(s);
  for (const std::string &p : roles.products)
    if (roles.substrates.count(p) || roles.counts.count(p)) gate.internal.insert(p);
  for (const auto &c : roles.counts)
    if (c.second > 1) gate.internal.insert(c.first);
  gate.internal.insert(roles.inhibitors.begin(), roles.inhibitors.end());
  auto boundaryUnlessInternal = [&gate](const std::string &s) {
    if (!gate.internal.count(s)) gate.boundary.insert(s);
  };
  for (const std::string &s : roles.substrates) boundaryUnlessInternal(s);
  for (const auto &c : roles.counts) boundaryUnlessInternal(c.first);
  for (const std::string &p : roles.products) boundaryUnlessInternal(p);
}

// Reused from one line to the next, so that reading a line allocates only what the library keeps.
struct Scratch {
  Reaction reaction;
  std::string blockText;
  std::vector<const Reaction *> known;               // per block: a record kept already, or null
  std::vector<std::unique_ptr<Reaction>> read;       // per block: a record read anew
  std::vector<std::string> blockTexts;               // per block read anew: its text
};

// Reads one gate line; false (with the reason in the cursor) when a count does not fit the line.
// Nothing reaches the library before the whole line has been read.
bool readGate(FieldCursor &c, Library &library, std::vector<std::string> &inputs, std::string &type,
              GateBody &gate, Scratch &s) {
  if (!c.names(inputs)) return false;
  if (!c.skip() || !c.text(gate.output) || !c.text(type)) return false;
  if (!c.skip() || !c.names(gate.enzymes)) return false;
  if (!c.skip() || !c.names(gate.necessary)) return false;
  if (!c.skip() || !c.names(gate.absent)) return false;
  int blocks = 0;
  // A reaction block has at least thirteen fields.
  if (!c.skip() || !c.count(blocks, 13)) return false;
  SpeciesRoles roles;
  // A block written alike earlier is read only for the roles of its species: its record is kept
  // already, and a large database repeats each reaction in many lines.
  s.known.assign(static_cast<std::size_t>(blocks), nullptr);
  s.read.clear();
  s.blockTexts.clear();
  Reaction &r = s.reaction;
  for (int b = 0; b < blocks; ++b) {
    // Emptied field by field: the lists keep their room from one block to the next.
    for (auto *names : {&r.inhibitors, &r.enzymes, &r.substrates, &r.products}) names->clear();
    r.name.clear();
    r.reversible = false;
    r.coefficients.clear();
    r.kineticType.clear();
    const std::size_t first = c.position();
    if (!readReaction(c, r, roles)) return false;
    c.joined(first, s.blockText);
    s.known[static_cast<std::size_t>(b)] = library.knownReaction(s.blockText);
    if (!s.known[static_cast<std::size_t>(b)]) {
      s.read.push_back(std::make_unique<Reaction>(r));
      s.blockTexts.push_back(s.blockText);
    }
  }
  std::size_t fresh = 0;
  for (const Reaction *known : s.known) {
    const Reaction *kept = known;
    if (!kept) {
      kept = library.adoptReaction(s.blockTexts[fresh], std::move(s.read[fresh]));
      ++fresh;
    }
    gate.reactionEnzymes.insert(kept->enzymes.begin(), kept->enzymes.end());
    gate.reactions.push_back(kept);
  }
  classify(gate, inputs, roles);
  return true;
}

const char *mirrorType(const std::string &type) {
  if (type == "ORNOT") return "NOTOR";
  if (type == "NOTOR") return "ORNOT";
  if (type == "ANDNOT") return "NOTAND";
  if (type == "NOTAND") return "ANDNOT";
  return nullptr;
}

void fileGate(Library &library, std::vector<std::string> inputs, std::string type,
              const std::shared_ptr<const GateBody> &body) {
  auto gate = std::make_unique<LibraryGate>();
  gate->inputs = std::move(inputs);
  gate->type = std::move(type);
  gate->body = body;
  library.add(std::move(gate));
}

// Files the gate as read and the gates derived from it, all sharing its body.
void file(Library &library, std::vector<std::string> &inputs, const std::string &type,
          const std::shared_ptr<const GateBody> &body) {
  if (inputs.size() == 2) {
    const char *mirror = mirrorType(type);
    fileGate(library, {inputs[1], inputs[0]}, mirror ? mirror : type, body);
    fileGate(library, inputs, type, body);
  } else if (inputs.size() == 3) {
    std::vector<std::vector<std::string>> orders;
    permutations({}, inputs, orders);
    for (std::vector<std::string> &order : orders) fileGate(library, std::move(order), type, body);
  } else {
    fileGate(library, inputs, type, body);
  }
}

}  // namespace

std::string CSVReader(const std::string &path, Library &library) {
  std::ifstream in;
  if (readableFile(path)) in.open(path, std::ios::binary);
  if (!in.is_open() || !in) {
    std::printf("CSVReader: Impossible d'ouvrir le fichier en lecture.\n");
    return "";
  }
  std::shared_ptr<const std::string> model;
  std::string line;
  int lineNumber = 0;
  std::vector<std::string_view> fields;
  std::vector<std::string> inputs;
  std::string type;
  Scratch scratch;
  while (std::getline(in, line)) {
    ++lineNumber;
    fields.clear();
    splitViews(line, ';', fields);
    if (fields.empty()) continue;
    if (fields[0] == "metabolism") {
      model = std::make_shared<const std::string>(fields.size() > 1 ? fields[1] : std::string_view());
      continue;
    }
    if (fields[0] != "E/S") continue;
    auto body = std::make_shared<GateBody>();
    inputs.clear();
    FieldCursor cursor(fields);
    if (!readGate(cursor, library, inputs, type, *body, scratch)) {
      std::printf("CSVReader: ligne %d ignoree (%s).\n", lineNumber, cursor.why());
      continue;
    }
    body->line = line;
    body->model = model;
    file(library, inputs, type, body);
  }
  return model ? *model : std::string();
}
