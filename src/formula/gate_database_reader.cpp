// Reading the gate database into the formula builder's library. Every count is checked against the
// fields the line really has, so a damaged line is skipped with a message instead of being read past
// its end.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string_view>

#include "formula/library.h"
#include "gates/text_utils.h"

namespace {

// The fields of a line as views into it: a database of several megabytes has millions of fields, and a
// string made for each costs more than everything else the reader does.
void splitViews(std::string_view text, char delimiter, std::vector<std::string_view> &out) {
  const char *const end = text.data() + text.size();
  const char *field = text.data();
  for (const char *p = field; p != end; ++p)
    if (*p == delimiter) {
      out.emplace_back(field, static_cast<std::size_t>(p - field));
      field = p + 1;
    }
  if (field != end) out.emplace_back(field, static_cast<std::size_t>(end - field));
}

int countOf(std::string_view field) { return readInt(std::string(field)); }

// Reads a gate line field by field; every read fails once the line has no field left.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, const std::vector<std::string_view> &fields)
      : line_(line), fields_(fields) {}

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
  bool names(std::vector<std::string> &out) {
    int n = 0;
    if (!count(n, 1)) return false;
    out.reserve(out.size() + static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.emplace_back(fields_[at_++]);
    return true;
  }

  // The next field, or the next n fields passed over, which count() has checked are there.
  std::string_view next() { return fields_[at_++]; }
  void pass(std::size_t n) { at_ += n; }
  void seek(std::size_t position) { at_ = position; }

  const char *why() const { return why_; }
  std::size_t position() const { return at_; }
  // The fields from first up to the current position, each followed by ';', as they stood in the line:
  // a view of the line, or of scratch when the last of them ends the line.
  std::string_view joined(std::size_t first, std::string &scratch) const {
    const char *begin = fields_[first].data();
    const char *end = fields_[at_ - 1].data() + fields_[at_ - 1].size();
    if (end != line_.data() + line_.size())
      return std::string_view(begin, static_cast<std::size_t>(end - begin) + 1);
    scratch.assign(begin, end);
    scratch += ';';
    return scratch;
  }

 private:
  bool fail(const char *why) {
    why_ = why;
    return false;
  }
  std::string_view line_;
  const std::vector<std::string_view> &fields_;
  std::size_t at_ = 1;  // field 0 is the line's kind
  const char *why_ = "";
};

// A few names, without order or repeats: a gate's working collections hold a handful each, where a
// search tree costs more than a look through them.
class NameList {
 public:
  void insert(std::string_view name) {
    if (!contains(name)) names_.push_back(name);
  }
  bool contains(std::string_view name) const {
    for (std::string_view n : names_)
      if (n == name) return true;
    return false;
  }
  void erase(std::string_view name) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) {
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  bool empty() const { return names_.empty(); }
  void clear() { names_.clear(); }
  std::vector<std::string_view>::const_iterator begin() const { return names_.begin(); }
  std::vector<std::string_view>::const_iterator end() const { return names_.end(); }

 private:
  std::vector<std::string_view> names_;
};

// Working collections of the classification of one gate's species. The names point into the gate's
// reaction records, its inputs and its output, which outlive the classification.
struct SpeciesRoles {
  NameList substrates;                                   // of irreversible reactions
  NameList products;                                     // of irreversible reactions
  std::vector<std::pair<std::string_view, int>> counts;  // occurrences in reversible reactions
  NameList inhibitors;

  void clear() {
    substrates.clear();
    products.clear();
    counts.clear();
    inhibitors.clear();
  }
  void count(std::string_view name) {
    for (auto &c : counts)
      if (c.first == name) {
        ++c.second;
        return;
      }
    counts.emplace_back(name, 1);
  }
  int countOf(std::string_view name) const {
    for (const auto &c : counts)
      if (c.first == name) return c.second;
    return 0;
  }
  void uncount(std::string_view name) {
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i].first == name) {
        counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  // The species of one reaction block.
  void add(const Reaction &r) {
    for (const std::string &s : r.substrates)
      if (r.reversible)
        count(s);
      else
        substrates.insert(s);
    for (const std::string &p : r.products)
      if (r.reversible)
        count(p);
      else
        products.insert(p);
    for (const std::string &i : r.inhibitors) inhibitors.insert(i);
  }
};

// Passes over one reaction block with every check that reading it makes, so that a block written
// alike earlier is found by its text without being read again.
bool skipReaction(FieldCursor &c) {
  std::string_view ignored;
  if (!c.skip() || !c.text(ignored) || !c.text(ignored) || !c.text(ignored)) return false;
  for (int list = 0; list < 2; ++list) {
    int n = 0;
    if (!c.skip() || !c.count(n, 2)) return false;
    c.pass(2 * static_cast<std::size_t>(n));
  }
  for (int list = 0; list < 2; ++list) {
    int n = 0;
    if (!c.skip() || !c.count(n, 1)) return false;
    c.pass(static_cast<std::size_t>(n));
  }
  return c.skip();
}

// Reads one reaction block, which skipReaction has found whole, into a new record.
std::unique_ptr<Reaction> readReaction(FieldCursor &c) {
  auto r = std::make_unique<Reaction>();
  std::string_view flag;
  c.skip();
  c.text(r->name);
  c.text(flag);
  c.text(r->kineticType);
  r->reversible = countOf(flag) != 0;
  for (std::vector<std::string> *list : {&r->substrates, &r->products}) {
    int n = 0;
    c.skip();
    c.count(n, 2);
    list->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      list->emplace_back(c.next());
      const std::string_view coefficient = c.next();
      r->coefficients[list->back()].assign(coefficient.data(), coefficient.size());
    }
  }
  c.skip();
  c.names(r->enzymes);
  c.skip();
  c.names(r->inhibitors);
  c.skip();
  return r;
}

// Names taken from views, as a NameSet.
void assignNames(NameSet &out, std::vector<std::string_view> &names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  out.assign(names.begin(), names.end());
}

void classify(GateBody &gate, const std::vector<std::string> &inputs, SpeciesRoles &roles,
              std::vector<std::string_view> &internal, std::vector<std::string_view> &boundary) {
  internal.clear();
  boundary.clear();
  if (!roles.inhibitors.empty())
    internal.insert(internal.end(), gate.reactionEnzymes.begin(), gate.reactionEnzymes.end());
  for (const std::string &in : inputs) {
    roles.substrates.erase(in);
    roles.inhibitors.erase(in);
    roles.uncount(in);
    internal.push_back(in);
  }
  roles.products.erase(gate.output);
  roles.inhibitors.erase(gate.output);
  roles.uncount(gate.output);
  for (std::string_view s : roles.substrates)
    if (roles.products.contains(s) || roles.countOf(s)) internal.push_back(s);
  for (std::string_view p : roles.products)
    if (roles.substrates.contains(p) || roles.countOf(p)) internal.push_back(p);
  for (const auto &c : roles.counts)
    if (c.second > 1) internal.push_back(c.first);
  for (std::string_view i : roles.inhibitors) internal.push_back(i);
  std::sort(internal.begin(), internal.end());
  internal.erase(std::unique(internal.begin(), internal.end()), internal.end());
  auto boundaryUnlessInternal = [&](std::string_view s) {
    if (!std::binary_search(internal.begin(), internal.end(), s)) boundary.push_back(s);
  };
  for (std::string_view s : roles.substrates) boundaryUnlessInternal(s);
  for (const auto &c : roles.counts) boundaryUnlessInternal(c.first);
  for (std::string_view p : roles.products) boundaryUnlessInternal(p);
  assignNames(gate.internal, internal);
  assignNames(gate.boundary, boundary);
}

// Reused from one line to the next, so that reading a line allocates only what the library keeps.
struct Scratch {
  std::string blockText;
  std::vector<const Reaction *> known;          // per block: a record kept already, or null
  std::vector<std::unique_ptr<Reaction>> read;  // per block read anew: its record
  std::vector<std::string> blockTexts;          // per block read anew: its text
  SpeciesRoles roles;
  std::vector<std::string_view> enzymes, internal, boundary;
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
  makeNameSet(gate.necessary);
  makeNameSet(gate.absent);
  int blocks = 0;
  // A reaction block has at least thirteen fields.
  if (!c.skip() || !c.count(blocks, 13)) return false;
  // A block written alike earlier is only found by its text: its record is kept already, and a large
  // database repeats each reaction in many lines.
  s.known.clear();
  s.read.clear();
  s.blockTexts.clear();
  for (int b = 0; b < blocks; ++b) {
    const std::size_t first = c.position();
    if (!skipReaction(c)) return false;
    const std::string_view text = c.joined(first, s.blockText);
    const Reaction *known = library.knownReaction(text);
    s.known.push_back(known);
    if (!known) {
      const std::size_t after = c.position();
      c.seek(first);
      s.read.push_back(readReaction(c));
      c.seek(after);
      s.blockTexts.emplace_back(text);
    }
  }
  std::size_t fresh = 0;
  s.roles.clear();
  s.enzymes.clear();
  gate.reactions.reserve(s.known.size());
  for (const Reaction *known : s.known) {
    const Reaction *kept = known;
    if (!kept) {
      kept = library.adoptReaction(s.blockTexts[fresh], std::move(s.read[fresh]));
      ++fresh;
    }
    s.roles.add(*kept);
    s.enzymes.insert(s.enzymes.end(), kept->enzymes.begin(), kept->enzymes.end());
    gate.reactions.push_back(kept);
  }
  assignNames(gate.reactionEnzymes, s.enzymes);
  classify(gate, inputs, s.roles, s.internal, s.boundary);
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
    // Every ordering, in the order permutations() gives them: abc, acb, bac, bca, cab, cba.
    static const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto &o : orders) fileGate(library, {inputs[o[0]], inputs[o[1]], inputs[o[2]]}, type, body);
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
    if (library.giveUp && library.giveUp->raised(GiveUp::Stage::Database)) break;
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
    FieldCursor cursor(line, fields);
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
