// Reading the gate database into the formula builder's library. Every count is checked against the
// fields the line really has, so a damaged line is skipped with a message instead of being read past
// its end.
#include <cstdio>
#include <fstream>
#include <map>

#include "formula/library.h"
#include "gates/text_utils.h"

namespace {

// Reads a gate line field by field; every read fails once the line has no field left.
class FieldCursor {
 public:
  explicit FieldCursor(const std::vector<std::string> &fields) : fields_(fields) {}

  bool skip() { return at_ < fields_.size() ? (++at_, true) : fail("ligne trop courte"); }

  bool text(std::string &out) {
    if (at_ >= fields_.size()) return fail("ligne trop courte");
    out = fields_[at_++];
    return true;
  }

  // A count as atoi reads it, which must not be negative and must leave enough fields for
  // fieldsPerItem fields per item.
  bool count(int &n, std::size_t fieldsPerItem) {
    std::string field;
    if (!text(field)) return false;
    n = readInt(field);
    if (n < 0) return fail("nombre negatif");
    if (static_cast<std::size_t>(n) > (fields_.size() - at_) / fieldsPerItem)
      return fail("ligne trop courte");
    return true;
  }

  bool names(std::vector<std::string> &out) {
    int n = 0;
    if (!count(n, 1)) return false;
    for (int i = 0; i < n; ++i) out.push_back(fields_[at_++]);
    return true;
  }

  const char *why() const { return why_; }
  std::size_t position() const { return at_; }
  // The fields from first up to the current position, joined as they stood in the line.
  std::string joined(std::size_t first) const {
    std::string text;
    for (std::size_t i = first; i < at_; ++i) {
      text += fields_[i];
      text += ';';
    }
    return text;
  }

 private:
  bool fail(const char *why) {
    why_ = why;
    return false;
  }
  const std::vector<std::string> &fields_;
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

bool readReaction(FieldCursor &c, Reaction &r, SpeciesRoles &roles) {
  std::string flag;
  if (!c.skip() || !c.text(r.name) || !c.text(flag) || !c.text(r.kineticType)) return false;
  r.reversible = readInt(flag) != 0;
  for (std::vector<std::string> *list : {&r.substrates, &r.products}) {
    int n = 0;
    if (!c.skip() || !c.count(n, 2)) return false;
    for (int i = 0; i < n; ++i) {
      std::string name, coefficient;
      c.text(name);
      c.text(coefficient);
      list->push_back(name);
      r.coefficients[name] = coefficient;
      if (r.reversible)
        ++roles.counts[name];
      else
        (list == &r.substrates ? roles.substrates : roles.products).insert(name);
    }
  }
  if (!c.skip() || !c.names(r.enzymes)) return false;
  if (!c.skip() || !c.names(r.inhibitors)) return false;
  roles.inhibitors.insert(r.inhibitors.begin(), r.inhibitors.end());
  return c.skip();
}

void classify(LibraryGate &gate, SpeciesRoles &roles) {
  if (!roles.inhibitors.empty())
    gate.internal.insert(gate.reactionEnzymes.begin(), gate.reactionEnzymes.end());
  for (const std::string &in : gate.inputs) {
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

// Reads one gate line; false (with the reason in the cursor) when a count does not fit the line.
bool readGate(FieldCursor &c, Library &library, LibraryGate &gate) {
  if (!c.names(gate.inputs)) return false;
  if (!c.skip() || !c.text(gate.output) || !c.text(gate.type)) return false;
  std::vector<std::string> necessary, absent;
  if (!c.skip() || !c.names(gate.enzymes)) return false;
  if (!c.skip() || !c.names(necessary)) return false;
  if (!c.skip() || !c.names(absent)) return false;
  gate.necessary.insert(necessary.begin(), necessary.end());
  gate.absent.insert(absent.begin(), absent.end());
  int blocks = 0;
  // A reaction block has at least thirteen fields.
  if (!c.skip() || !c.count(blocks, 13)) return false;
  SpeciesRoles roles;
  // A block written alike earlier is read only for the roles of its species: its record is kept
  // already, and a large database repeats each reaction in many lines.
  struct Block {
    std::string text;
    const Reaction *known = nullptr;
    std::unique_ptr<Reaction> read;
  };
  std::vector<Block> read(static_cast<std::size_t>(blocks));
  Reaction scratch;
  for (Block &block : read) {
    // Emptied field by field: the lists keep their room from one block to the next.
    for (auto *names : {&scratch.inhibitors, &scratch.enzymes, &scratch.substrates, &scratch.products})
      names->clear();
    scratch.name.clear();
    scratch.reversible = false;
    scratch.coefficients.clear();
    scratch.kineticType.clear();
    const std::size_t first = c.position();
    if (!readReaction(c, scratch, roles)) return false;
    block.text = c.joined(first);
    block.known = library.knownReaction(block.text);
    if (!block.known) block.read = std::make_unique<Reaction>(scratch);
  }
  for (Block &block : read) {
    const Reaction *r = block.known ? block.known : library.adoptReaction(block.text, std::move(block.read));
    gate.reactionEnzymes.insert(r->enzymes.begin(), r->enzymes.end());
    gate.reactions.push_back(r);
  }
  classify(gate, roles);
  return true;
}

const char *mirrorType(const std::string &type) {
  if (type == "ORNOT") return "NOTOR";
  if (type == "NOTOR") return "ORNOT";
  if (type == "ANDNOT") return "NOTAND";
  if (type == "NOTAND") return "ANDNOT";
  return nullptr;
}

void file(Library &library, std::unique_ptr<LibraryGate> gate) {
  if (gate->inputs.size() == 2) {
    auto mirror = std::make_unique<LibraryGate>(*gate);
    std::swap(mirror->inputs[0], mirror->inputs[1]);
    if (const char *t = mirrorType(gate->type)) mirror->type = t;
    library.add(std::move(mirror));
    library.add(std::move(gate));
  } else if (gate->inputs.size() == 3) {
    std::vector<std::vector<std::string>> orders;
    permutations({}, gate->inputs, orders);
    // The gate as read becomes the last ordering instead of being copied once more.
    for (std::size_t i = 0; i < orders.size(); ++i) {
      auto copy = i + 1 < orders.size() ? std::make_unique<LibraryGate>(*gate) : std::move(gate);
      copy->inputs = orders[i];
      library.add(std::move(copy));
    }
  } else {
    library.add(std::move(gate));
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
  std::string model, line;
  int lineNumber = 0;
  // One list of fields for every line: a gate line has a hundred fields or more, and a list grown anew
  // for each line costs more than reading it.
  std::vector<std::string> fields;
  while (std::getline(in, line)) {
    ++lineNumber;
    fields.clear();
    splitFieldsInto(line, ';', fields);
    if (fields.empty()) continue;
    if (fields[0] == "metabolism") {
      model = fields.size() > 1 ? fields[1] : std::string();
      continue;
    }
    if (fields[0] != "E/S") continue;
    auto gate = std::make_unique<LibraryGate>();
    FieldCursor cursor(fields);
    if (!readGate(cursor, library, *gate)) {
      std::printf("CSVReader: ligne %d ignoree (%s).\n", lineNumber, cursor.why());
      continue;
    }
    gate->line = line;
    gate->model = model;
    file(library, std::move(gate));
  }
  return model;
}
