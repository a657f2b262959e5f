#include "simulation/sbml_to_reaction.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/label_characters.h"
#include "common/xml_markup.h"
#include "simulation/model_import.h"
#include "simulation/model_records.h"
#include "simulation/name_hash.h"
#include "simulation/reaction_lexer.h"

namespace {

constexpr int kIdSlots = 2048;
constexpr std::size_t kMaxToken = 4096;
constexpr std::size_t kMaxReferences = 16;
constexpr std::size_t kOutputReserve = 256;
// No limit of room: the text is as long as the document makes it.
constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
// The most bytes a construct's words take after "line N: ". The editor shows a refusal as "Cannot
// insert '<file>': only SBML written by this program can be opened (line N: <construct>)" on a status
// line of 127 characters: with a file name of 30 characters and a line of 6 digits, 16 are left.
constexpr std::size_t kMostConstruct = 16;

enum SbmlToken { kEnd = 0, kOpen, kClose, kSlash, kEquals, kString, kName };

const char *unclosed_words(XmlMarkup kind) {
  switch (kind) {
    case XmlMarkup::comment:
      return "unclosed comment";
    case XmlMarkup::instruction:
      return "unclosed <?...?>";
    case XmlMarkup::cdata:
      return "unclosed CDATA";
    default:
      return "unclosed <!...>";
  }
}

// Whether c ends a tag's name.
bool ends_tag_name(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

bool names_tag(const char *p, const std::string &tag) {
  return std::strncmp(p, tag.c_str(), tag.size()) == 0 && ends_tag_name(p[tag.size()]);
}

// Any failure of the conversion, with the construct met and its line (also in why); caught at the
// entry point, which answers false.
struct ConversionFailed {
  std::string why;
  int line;
};

// The elements being passed over tag by tag, outermost first, and how many of each name: an end tag of
// a name none has is met in constant time, however deep the nesting.
class PassedOver {
 public:
  bool empty() const { return names_.empty(); }
  const std::string &outermost() const { return names_.front(); }
  bool holds(const std::string &name) const {
    const auto it = open_.find(name);
    return it != open_.end() && it->second > 0;
  }
  void push(const std::string &name) {
    names_.push_back(name);
    ++open_[name];
  }
  void pop() {
    if (names_.empty()) return;
    --open_[names_.back()];
    names_.pop_back();
  }
  // Ends the innermost element of the name and what was left open in it; nothing when none has it.
  void end(const std::string &name) {
    if (!holds(name)) return;
    while (names_.back() != name) pop();
    pop();
  }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> open_;
};

struct SpeciesReference {
  int slot = -1;
  bool main = false;
  bool catalyst = false;
  bool inhibitor = false;
};

class SbmlConverter {
 public:
  // The text is read as XML reads it: its line ends first, each one line feed.
  SbmlConverter(const char *text, std::uint64_t capacity) : capacity_(capacity) {
    const std::string_view read = xml_line_feeds(text, storage_);
    text_ = read.data();
    text_end_ = text_ + read.size();
  }

  // The whole document; the text goes to output().
  void convert() {
    const int definition = first_model_definition();
    try {
      sbml_read_model();
    } catch (ConversionFailed &failed) {
      // The first construct it cannot take, in the order of the document.
      if (definition && definition < failed.line)
        failed = {at_line("model definition", definition), definition};
      throw;
    }
    // What the definitions hold stays out of the text whatever the model itself holds.
    if (definition) fail_at("model definition", definition);
    if (reaction_statements_ == 0) fail_for_nothing_kept();
    left_out_ = dropped_.empty() ? first_unused_species() : dropped_;
  }

  const std::string &output() const { return out_; }
  bool names_merge() const { return names_merge_; }
  // The text, its lines' places and what it leaves out, moved out of the converter.
  ReactionModelText take() { return {std::move(out_), std::move(out_lines_), std::move(left_out_)}; }

  [[noreturn]] void fail(const std::string &what) const { fail_at(what, line_); }

  [[noreturn]] static void fail_at(const std::string &what, int line) {
    throw ConversionFailed{at_line(what, line), line};
  }

  // The place comes first: the editor shows the reason after the file's name on a status line of 127
  // characters, and the line number must stay on it however long the explanation.
  static std::string at_line(const std::string &what, int line) {
    return "line " + std::to_string(line) + ": " + what;
  }

  // A name from the document as a message quotes it: at most most bytes, "..." ending a name cut
  // short, and without control characters, which would break the status line.
  static std::string excerpt(const std::string &text, std::size_t most) {
    std::size_t cut = text.size();
    if (cut > most) {
      cut = most - 3;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out = text.substr(0, cut);
    for (char &c : out)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (cut < text.size()) out += "...";
    return out;
  }

  // An element of the document where the converter cannot take it, as "<name>".
  static std::string element_words(const std::string &name) {
    return "<" + excerpt(name, kMostConstruct - 2) + ">";
  }

 private:
  // Scanner.

  char at() const { return text_[pos_]; }

  // Past blanks, comments and processing instructions, their lines counted.
  void skip_blanks() {
    for (;;) {
      char c = at();
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
      } else if (c == '<' && (markup_at(text_ + pos_) == XmlMarkup::comment ||
                              markup_at(text_ + pos_) == XmlMarkup::instruction)) {
        pass_over_markup(text_ + pos_);
      } else {
        return;
      }
    }
  }

  // Whether text stands next, past blanks, comments and processing instructions: characters, or a
  // CDATA section, which is text whatever it holds. The push-back slot must be empty.
  bool text_next() {
    skip_blanks();
    const char c = at();
    if (c != '<') return c != '\0';
    if (markup_at(text_ + pos_) != XmlMarkup::cdata) return false;
    // A section never closed is named as such.
    if (!markup_end(text_ + pos_, XmlMarkup::cdata)) pass_over_markup(text_ + pos_);
    return true;
  }

  SbmlToken sbml_read_token() {
    skip_blanks();
    token_.clear();
    token_line_ = line_;
    char c = at();
    switch (c) {
      case '\0':
        return kEnd;
      case '<':
        if (markup_at(text_ + pos_) == XmlMarkup::cdata) {
          // Text, whatever it holds.
          pass_over_markup(text_ + pos_);
          token_ = "CDATA";
          return kName;
        }
        // A declaration never closed holds the rest of the document: named as such at its line.
        if (markup_at(text_ + pos_) == XmlMarkup::declaration &&
            !markup_end(text_ + pos_, XmlMarkup::declaration))
          fail(unclosed_words(XmlMarkup::declaration));
        ++pos_;
        return kOpen;
      case '>':
        ++pos_;
        return kClose;
      case '/':
        ++pos_;
        return kSlash;
      case '=':
        ++pos_;
        return kEquals;
      case '"': {
        const char *start = text_ + ++pos_;
        const char *end = std::strchr(start, '"');
        if (!end) fail("unclosed quote");
        take_token(start, end);
        return kString;
      }
      default: {
        const char *start = text_ + pos_;
        const char *end = start + std::strcspn(start, " \t\n/=>");
        take_token(start, end);
        return kName;
      }
    }
  }

  void take_token(const char *start, const char *end) {
    if (static_cast<std::size_t>(end - start) > kMaxToken) fail("over 4096 bytes");
    token_.assign(start, end);
    // A quoted value may hold line feeds: the lines after it are counted from the file's.
    count_lines(end);
    if (at() == '"') ++pos_;
  }

  SbmlToken sbml_next_token() {
    if (pushed_ >= 0) {
      SbmlToken t = static_cast<SbmlToken>(pushed_);
      pushed_ = -1;
      token_ = pushed_text_;
      token_line_ = pushed_line_;
      return t;
    }
    return sbml_read_token();
  }

  void sbml_push_token(SbmlToken kind) {
    pushed_ = kind;
    pushed_text_ = token_;
    pushed_line_ = token_line_;
  }

  // The markup at a '<' of the text, and just past its end (null when the text ends first).
  XmlMarkup markup_at(const char *p) const { return xml_markup_at(p, text_end_); }
  const char *markup_end(const char *p, XmlMarkup kind) const { return xml_markup_end(p, text_end_, kind); }

  // Past a comment, processing instruction, CDATA section or declaration at p, its lines counted.
  void pass_over_markup(const char *p) {
    const XmlMarkup kind = markup_at(p);
    const char *end = markup_end(p, kind);
    count_lines(p);
    if (!end) fail(unclosed_words(kind));
    count_lines(end);
  }

  // The next start or end tag from `from` on (at or after the cursor): comments, processing
  // instructions, CDATA sections and declarations are passed over whole, so that no tag is read out of
  // them. Null at the end of the text.
  const char *next_tag(const char *from) {
    const char *unclosed = nullptr;
    const char *p = find_tag(from, unclosed);
    // Unclosed: refused at its line.
    if (unclosed) pass_over_markup(unclosed);
    return p;
  }

  // The same without refusing: null as well at markup never closed, which unclosed then gives.
  const char *find_tag(const char *from, const char *&unclosed) const {
    unclosed = nullptr;
    for (const char *p = std::strchr(from, '<'); p; p = std::strchr(p, '<')) {
      const XmlMarkup kind = markup_at(p);
      if (kind == XmlMarkup::tag) return p;
      const char *end = markup_end(p, kind);
      if (!end) {
        unclosed = p;
        return nullptr;
      }
      p = end;
    }
    return nullptr;
  }

  // Whether the tag at p starts an annotation or notes: what they hold is never the model's own, in
  // whatever namespace it stands, however it is named.
  static bool starts_annotation(const char *p) {
    return names_tag(p, "<annotation") || names_tag(p, "<notes");
  }

  // Just past the end tag of the element whose start tag is at p (past that tag when the element is
  // empty), elements of its name inside it nested: null when the element never ends or markup never
  // closed comes first.
  const char *element_end(const char *p) const {
    const char *name = p + 1;
    const std::string local(name, std::strcspn(name, " \t\n/>"));
    const std::string open = "<" + local, close = "</" + local;
    bool empty = false;
    const char *after = tag_end(name, empty);
    if (!after || empty) return after;
    int depth = 0;
    for (const char *unclosed = nullptr; (p = find_tag(after, unclosed)); after = p + 1) {
      if (names_tag(p, close)) {
        if (depth-- == 0) return tag_end(p + 1, empty);
      } else if (names_tag(p, open) && tag_end(p + 1, empty) && !empty) {
        ++depth;
      }
    }
    return nullptr;
  }

  // The same for the element the converter passes over whole here: a refusal when it never ends, of
  // the markup never closed in it or at its line.
  const char *pass_over_element(const char *p) {
    if (const char *after = element_end(p)) return after;
    for (const char *from = p + 1; (from = next_tag(from));) ++from;
    count_lines(p);
    fail("no end tag");
  }

  // The start of an element or of an end tag, in the content of the element named by within (null: a
  // list), or of the outermost element passed over in it: what stands there instead is text.
  void expect_open(const char *within) {
    // Text is named as text at its line, however long it runs and whatever it begins with.
    if (pushed_ < 0 && text_next()) fail_text(within, line_);
    const SbmlToken t = sbml_next_token();
    if (t == kOpen) return;
    if (t == kEnd) fail_at_end();
    fail_text(within, token_line_);
  }

  // Text at the line given, in the content of the element named by within (null: a list), or of the
  // outermost element passed over in it.
  [[noreturn]] void fail_text(const char *within, int line) const {
    if (passed_over_.empty() && !within) fail_at("text in a list", line);
    const std::string &where = passed_over_.empty() ? std::string(within) : passed_over_.outermost();
    fail_at("text in " + excerpt(where, kMostConstruct - 8), line);
  }

  // The '>' that ends an end tag.
  void expect_close() {
    const SbmlToken t = sbml_next_token();
    if (t == kClose) return;
    if (t == kEnd) fail_at_end();
    fail("'>' expected");
  }

  // The name of a closing tag, after "</".
  void expect_name(const char *name) {
    if (sbml_next_token() != kName || token_ != name) fail("wrong end tag");
  }

  // Named at the text's last line, where it ends.
  [[noreturn]] void fail_at_end() {
    count_lines(text_end_);
    fail("unexpected end");
  }

  // Just past the '>' of the tag that goes on at p, outside quotes (null when a '<' or the text's end
  // comes first), and whether it ends an empty element ("/>").
  static const char *tag_end(const char *p, bool &empty) {
    char quote = 0;
    empty = false;
    for (; *p && *p != '<'; ++p) {
      if (quote) {
        if (*p == quote) quote = 0;
      } else if (*p == '"' || *p == '\'') {
        quote = *p;
      } else if (*p == '>') {
        empty = p[-1] == '/';
        return p + 1;
      }
    }
    return nullptr;
  }

  // Elements passed over tag by tag: the start tag whose name was just read begins one unless it is
  // empty ("/>"); an end tag ends the innermost of its name (pass_over_end_tag). The outermost names
  // the place of any text met in them. Text after a start tag is passed over up to the next tag; text
  // after an end tag is refused where it stands.
  void pass_over_start_tag() {
    bool empty = false;
    tag_end(text_ + pos_, empty);
    if (!empty) passed_over_.push(token_);
    skip_to_open();
  }

  // An end tag whose name, when named, was just read: it ends the innermost element passed over of its
  // name, and what was left open in it (nothing, when none has its name); unnamed, the innermost.
  void pass_over_end_tag(bool named) {
    if (named)
      passed_over_.end(token_);
    else
      passed_over_.pop();
  }

  // Character-level skips, past the push-back slot (which is always empty where they are used).

  // Up to the next tag, whose '<' stays for the next token: text, CDATA sections, comments and
  // processing instructions are passed over.
  void skip_to_open() {
    const char *next = next_tag(text_ + pos_);
    if (!next) fail_at_end();
    count_lines(next);
  }

  // Past the next '>'.
  void skip_past_close() {
    const char *next = std::strchr(text_ + pos_, '>');
    if (!next) fail_at_end();
    count_lines(next + 1);
  }

  void count_lines(const char *to) {
    for (const char *p = text_ + pos_; p < to; ++p) line_ += *p == '\n';
    pos_ = static_cast<std::size_t>(to - text_);
  }

  // Reads attributes up to the end of a start tag; answers true for an empty element ("/>").
  template <typename F>
  bool read_attributes(F &&attribute) {
    for (;;) {
      switch (sbml_next_token()) {
        case kEnd:
          fail_at_end();
        case kClose:
          return false;
        case kSlash: {
          SbmlToken t = sbml_next_token();
          if (t == kClose) return true;
          sbml_push_token(t);
          break;
        }
        case kName: {
          std::string name = token_;
          SbmlToken t = sbml_next_token();
          if (t != kEquals) {
            sbml_push_token(t);
            break;
          }
          t = sbml_next_token();
          // A value not in double quotes is not read as a value.
          if (t == kString)
            attribute(name, token_);
          else if (t == kClose || t == kSlash || t == kEnd)
            sbml_push_token(t);
          break;
        }
        default:
          break;
      }
    }
  }

  // Id table.

  static int sbml_id_hash(const std::string &s) { return name_hash(s.data(), s.size(), kIdSlots); }

  // The slot holding s, or the free slot where it would go, or -2 when the probe sequence is full.
  int sbml_id_lookup(const std::string &s) const {
    int slot = sbml_id_hash(s);
    for (int probe = 0; probe < kIdSlots; ++probe) {
      if (!used_[slot] || ids_[slot] == s) return slot;
      slot = (slot + kNameHashStep) % kIdSlots;
    }
    return -2;
  }

  // The slot of a species' id; the table holds so many species.
  int enter(const std::string &s) {
    int slot = sbml_id_lookup(s);
    if (slot < 0) fail(std::to_string(kIdSlots + 1) + "th species");
    if (!used_[slot]) {
      used_[slot] = true;
      ids_[slot] = s;
    }
    return slot;
  }

  // Output.

  // One statement, one line of the text, from the document's line given.
  void emit(const std::string &statement, int line) {
    out_ += statement;
    out_lines_.push_back(line);
    if (capacity_ != kNoLimit && out_.size() + kOutputReserve > capacity_) fail("model too large");
  }

  static std::string quoted(const std::string &name) { return "\"" + name + "\""; }

  // The display name of a species as a statement quotes it, as the import reads it back as the name
  // of a species: a quoted name ends at a double quote and stays on its line, and the import takes
  // no empty name, no keyword of the language and no name longer than its limit once it has written
  // a backslash before each bracket.
  std::string quoted_name(int slot) const {
    const std::string &name = names_[slot];
    const int line = name_lines_[slot];
    if (name.find('"') != std::string::npos) fail_at("quote in name", line);
    if (name.find('\n') != std::string::npos) fail_at("newline in name", line);
    if (name.empty()) fail_at("empty name", line);
    if (reaction_keyword(name.data(), name.size())) fail_at("name '" + name + "'", line);
    const std::size_t brackets = static_cast<std::size_t>(std::count(name.begin(), name.end(), '[') +
                                                          std::count(name.begin(), name.end(), ']'));
    if (name.size() + brackets > kImportMaxQuotedName) fail_at("name too long", line);
    return quoted(name);
  }

  // The names of a statement that draws them.
  std::string kept_name(int slot) {
    kept_[slot] = true;
    return quoted_name(slot);
  }

  // Document.

  void sbml_read_model() {
    static const std::string kModel = "<model";
    for (const char *from = text_;;) {
      const char *p = next_tag(from);
      if (!p) {
        // Where the document ends without one.
        count_lines(text_end_);
        fail("no <model>");
      }
      if (names_tag(p, kModel)) {
        count_lines(p + kModel.size());
        break;
      }
      from = starts_annotation(p) ? pass_over_element(p) : p + 1;
    }
    model_line_ = line_;
    read_attributes([](const std::string &, const std::string &) {});
    for (;;) {
      expect_open("model");
      SbmlToken t = sbml_next_token();
      if (t == kSlash) {
        // The end of a model in the model's annotation ends that one.
        const bool named = sbml_next_token() == kName;
        if (named && token_ == "model" && !passed_over_.holds("model")) return;
        pass_over_end_tag(named);
        skip_past_close();
      } else if (t != kName) {
        fail_no_name();
      } else if (passed_over_.empty() && token_ == "listOfCompartments") {
        // The model's own lists only: an annotation's content, in whatever namespace, is never the
        // model's, nor is what notes hold.
        sbml_read_compartments();
      } else if (passed_over_.empty() && token_ == "listOfSpecies") {
        sbml_read_species_list();
      } else if (passed_over_.empty() && token_ == "listOfReactions") {
        sbml_read_reactions();
      } else {
        pass_over_start_tag();
      }
    }
  }

  [[noreturn]] void fail_no_name() const { fail("no element name"); }

  // After the name of a list's start tag: its attributes; false for an empty list element.
  bool open_list() {
    return !read_attributes([](const std::string &, const std::string &) {});
  }

  // After '<': true at the list's closing tag (consumed), false at a start tag whose name is in
  // token_.
  bool list_end(const char *list) {
    SbmlToken t = sbml_next_token();
    if (t == kSlash) {
      expect_name(list);
      expect_close();
      return true;
    }
    if (t != kName) fail_no_name();
    return false;
  }

  // An element the list does not take.
  [[noreturn]] void fail_in_list() const { fail(element_words(token_)); }

  void sbml_read_compartments() {
    if (!open_list()) return;
    for (;;) {
      expect_open(nullptr);
      if (list_end("listOfCompartments")) return;
      if (token_ != "compartment") fail_in_list();
      sbml_read_compartment();
    }
  }

  void sbml_read_compartment() {
    if (read_attributes([](const std::string &, const std::string &) {})) return;
    pass_over_to_end_tag("compartment");
  }

  // Past the end tag "</name>" of the element whose content starts here, elements of its name inside it
  // (another namespace's, in its annotation) nested.
  void pass_over_to_end_tag(const char *name) {
    const std::string end = std::string("</") + name, start = std::string("<") + name;
    // An end tag whose name only begins with the name: what stands instead of the end tag.
    const char *near = nullptr;
    int depth = 0;
    for (const char *from = text_ + pos_;;) {
      const char *p = next_tag(from);
      if (!p) {
        if (near) count_lines(near);
        fail("no end tag");
      }
      if (std::strncmp(p, end.c_str(), end.size()) == 0) near = p;
      bool empty = false;
      if (names_tag(p, end) && depth-- == 0) {
        count_lines(p + end.size());
        skip_past_close();
        return;
      }
      if (names_tag(p, start) && tag_end(p + 1, empty) && !empty) ++depth;
      from = p + 1;
    }
  }

  void sbml_read_species_list() {
    if (!open_list()) return;
    for (;;) {
      expect_open(nullptr);
      if (list_end("listOfSpecies")) return;
      if (token_ != "species") fail_in_list();
      sbml_read_species();
    }
  }

  void sbml_read_species() {
    std::string id, name;
    bool has_id = false, has_name = false;
    const int line = line_;
    const bool self_closing = read_attributes([&](const std::string &attribute, const std::string &value) {
      if (attribute == "id") {
        id = value;
        has_id = true;
      } else if (attribute == "name") {
        name = value;
        has_name = true;
      }
    });
    // Read as the editor's own species are, up to an end tag, it would take what follows as its own:
    // the roles of the next species.
    if (self_closing) fail_at("empty <species/>", line);
    if (!has_id) fail_at("species, no 'id'", line);
    // Only a species' id is looked up, in the references.
    const int slot = enter(id);
    name_lines_[slot] = line;
    std::string clash;
    names_[slot] =
        species_names_.name(xml_attribute_text(id), xml_attribute_text(has_name ? name : id), &clash);
    // Names that differ would be one in the network through what its labels leave out.
    if (!clash.empty()) {
      names_merge_ = true;
      fail_at(merged_names_reason(clash, names_[slot]), line);
    }
    if (!species_[slot]) declared_.push_back(slot);
    species_[slot] = true;
    // Species elements inside this one (another namespace's, in its annotation) end before it.
    int depth = 0;
    for (;;) {
      skip_to_open();
      expect_open("species");
      SbmlToken t = sbml_next_token();
      bool empty = false;
      if (t == kSlash) {
        if (sbml_next_token() == kName && token_ == "species" && depth-- == 0) {
          expect_close();
          return;
        }
        skip_past_close();
      } else if (t == kName && token_ == "species") {
        depth += tag_end(text_ + pos_, empty) && !empty;
      } else if (t == kName && token_ == "plexa:logic" && depth == 0) {
        read_logic_role(slot);
      }
    }
  }

  // A "plexa:logic" element whose first attribute is its type.
  void read_logic_role(int slot) {
    if (sbml_next_token() != kName || token_ != "type") return;
    if (sbml_next_token() != kEquals || sbml_next_token() != kString) return;
    const char *keyword = token_ == "INPUT"    ? "input"
                          : token_ == "OUTPUT" ? "output"
                          : token_ == "EXCESS" ? "excess"
                                               : nullptr;
    if (keyword) emit(std::string(keyword) + " [" + quoted_name(slot) + "] ;\n", name_lines_[slot]);
  }

  void sbml_read_reactions() {
    if (!open_list()) return;
    for (;;) {
      expect_open(nullptr);
      if (list_end("listOfReactions")) return;
      if (token_ != "reaction") fail_in_list();
      sbml_write_reaction();
    }
  }

  // Moves to just after "<list" when that start tag comes before the reaction's end tag; false
  // (nothing moved) when the reaction has no such list. A reaction that never ends is refused first,
  // whatever its lists hold.
  bool find_list(const char *list) {
    const std::string open = std::string("<") + list;
    const char *found = nullptr;
    for (const char *from = text_ + pos_;;) {
      const char *p = next_tag(from);
      if (!p) fail("no end tag");
      if (std::strncmp(p, "</reaction", 10) == 0) break;
      if (!found && names_tag(p, open)) found = p;
      // A list in the reaction's annotation or notes is none of the reaction's.
      from = starts_annotation(p) ? pass_over_element(p) : p + 1;
    }
    if (!found) return false;
    count_lines(found + open.size());
    return true;
  }

  void sbml_write_reaction() {
    const int line = line_;
    if (read_attributes([](const std::string &, const std::string &) {})) {
      drop(line, "no reactants");
      return;
    }
    std::vector<SpeciesReference> reactants, products, modifiers;
    if (find_list("listOfReactants") && open_list())
      sbml_read_species_refs("listOfReactants", reactants, kImportMaxReactants, "reactant");
    if (find_list("listOfProducts") && open_list())
      sbml_read_species_refs("listOfProducts", products, kImportMaxReactants, "product");
    expect_open("reaction");
    SbmlToken t = sbml_next_token();
    bool has_modifiers = false;
    if (t == kName && token_ == "listOfModifiers") {
      has_modifiers = true;
      if (open_list()) sbml_read_species_refs("listOfModifiers", modifiers, kMaxReferences, "reference");
      pass_over_to_end_tag("reaction");
    } else if (t == kSlash) {
      expect_name("reaction");
      expect_close();
    } else if (t == kName) {
      // Where the modifier list, or the reaction's end, must stand (a kinetic law, most often).
      fail(element_words(token_));
    } else {
      fail_no_name();
    }
    put_main_first(reactants);
    put_main_first(products);
    // The language has no reaction without a substrate or without a product.
    if (reactants.empty() || products.empty()) {
      drop(line, reactants.empty() ? "no reactants" : "no products");
      return;
    }
    if (!has_modifiers) {
      write_reaction(quoted("no-enz"), reactants, products, line);
      return;
    }
    bool written = false;
    for (const SpeciesReference &m : modifiers) {
      if (!m.inhibitor) {
        write_reaction(kept_name(m.slot), reactants, products, line);
        written = true;
        continue;
      }
      for (const SpeciesReference &e : modifiers) {
        if (e.inhibitor) continue;
        // The import holds so many inhibitions.
        if (++inhibition_statements_ > kImportMaxInhibitions)
          fail_at(std::to_string(kImportMaxInhibitions + 1) + " inhibitions", line);
        emit(kept_name(e.slot) + " : " + kept_name(m.slot) + " ;\n", line);
      }
    }
    if (!written) drop(line, modifiers.empty() ? "empty modifiers" : "inhibitor only");
  }

  // A reaction that gives no statement: the first one is what the text leaves out.
  void drop(int line, const char *why) {
    if (dropped_.empty()) {
      dropped_ = at_line(why, line);
      dropped_line_ = line;
    }
  }

  void write_reaction(const std::string &enzyme, const std::vector<SpeciesReference> &reactants,
                      const std::vector<SpeciesReference> &products, int line) {
    // The import holds so many reactions.
    if (++reaction_statements_ > kImportMaxReactions)
      fail_at(std::to_string(kImportMaxReactions + 1) + "th reaction", line);
    emit(reaction_body(enzyme, reactants, products), line);
  }

  static void put_main_first(std::vector<SpeciesReference> &refs) {
    if (refs.empty() || refs[0].main) return;
    for (std::size_t i = 1; i < refs.size(); ++i) {
      if (refs[i].main) {
        std::swap(refs[0], refs[i]);
        return;
      }
    }
  }

  // The statement of a reaction catalysed by the enzyme, whose name comes quoted.
  std::string reaction_body(const std::string &enzyme, const std::vector<SpeciesReference> &reactants,
                            const std::vector<SpeciesReference> &products) {
    std::string s = enzyme + " : ";
    for (std::size_t i = 0; i < reactants.size(); ++i) s += (i ? " + " : "") + kept_name(reactants[i].slot);
    s += " -> ";
    for (std::size_t i = 0; i < products.size(); ++i) s += (i ? " + " : "") + kept_name(products[i].slot);
    return s + " ;\n";
  }

  // Reads a reference list into refs, which takes at most most references (one more is refused as,
  // say, the "9th reactant").
  void sbml_read_species_refs(const char *list, std::vector<SpeciesReference> &refs, std::size_t most,
                              const char *reference) {
    // What the list passes over is its own, and text in it is text in the list.
    PassedOver outer;
    std::swap(outer, passed_over_);
    for (;;) {
      expect_open(nullptr);
      SbmlToken t = sbml_next_token();
      if (t == kSlash) {
        const bool named = sbml_next_token() == kName;
        if (named && token_ == list && !passed_over_.holds(list)) {
          expect_close();
          std::swap(passed_over_, outer);
          return;
        }
        pass_over_end_tag(named);
        skip_past_close();
        continue;
      }
      if (t != kName) fail_no_name();
      // A reference inside an element passed over (a reference's annotation) is none of the list's.
      if (!passed_over_.empty() || (token_ != "speciesReference" && token_ != "modifierSpeciesReference")) {
        pass_over_start_tag();
        continue;
      }
      // The attributes of one element make one reference, in whatever order they stand; what is wrong
      // with it is named at its start tag's line.
      const int line = token_line_;
      SpeciesReference ref;
      std::string species;
      bool has_species = false;
      read_attributes([&](const std::string &name, const std::string &value) {
        if (name == "species") {
          species = value;
          has_species = true;
        } else if (name == "mainsubstract" || name == "mainproduct") {
          ref.main = true;
        } else if (name == "sboTerm") {
          ref.catalyst = value == "SBO:0000460";
          ref.inhibitor = value == "SBO:0000020";
        }
      });
      if (!has_species) fail_at("no 'species'", line);
      ref.slot = sbml_id_lookup(species);
      // A reference to a species that no species element declared has no name to write.
      if (ref.slot < 0 || !species_[ref.slot]) fail_at("unknown species", line);
      if (refs.size() >= most) fail_at(std::to_string(most + 1) + "th " + reference, line);
      refs.push_back(ref);
    }
  }

  // The line of the first start tag of a model definition, or of an external one, of SBML's package
  // for composed models (whatever its prefix); 0 when there is none.
  int first_model_definition() const {
    for (const char *p = std::strchr(text_, '<'); p; p = std::strchr(p, '<')) {
      const XmlMarkup kind = markup_at(p);
      if (kind != XmlMarkup::tag) {
        p = markup_end(p, kind);
        // Unclosed: the conversion refuses it where it meets it.
        if (!p) return 0;
        continue;
      }
      // The name stops at the next '<' too, so that no tag's name runs on through the ones after it.
      const char *name = p + 1;
      const char *end = name + std::strcspn(name, " \t\r\n/><");
      const char *local = name;
      for (const char *c = name; c < end; ++c)
        if (*c == ':') local = c + 1;
      const std::string_view tag(local, static_cast<std::size_t>(end - local));
      if (tag == "modelDefinition" || tag == "externalModelDefinition")
        return 1 + static_cast<int>(std::count(text_, p, '\n'));
      // What an annotation or notes hold is none of the document's own; one that never ends holds the
      // rest of the document.
      if (!starts_annotation(p)) {
        p = end;
      } else if (!(p = element_end(p))) {
        return 0;
      }
    }
    return 0;
  }

  // A document from which no reaction reaches the text: its first reaction, which gives none, or its
  // first species, which no reaction names, or the model, which holds neither.
  [[noreturn]] void fail_for_nothing_kept() const {
    if (!dropped_.empty()) throw ConversionFailed{dropped_, dropped_line_};
    if (!declared_.empty()) fail_at("unused species", name_lines_[declared_.front()]);
    fail_at("empty model", model_line_);
  }

  std::string first_unused_species() const {
    for (int slot : declared_)
      if (!kept_[slot]) return at_line("unused species", name_lines_[slot]);
    return "";
  }

  // The document with its line ends read, when it has any CR.
  std::string storage_;
  const char *text_ = nullptr;
  // Its terminating zero.
  const char *text_end_ = nullptr;
  std::size_t pos_ = 0;
  int line_ = 1;
  int model_line_ = 0;
  // The elements being passed over tag by tag, outermost first.
  PassedOver passed_over_;
  int pushed_ = -1;
  std::string pushed_text_;
  int pushed_line_ = 1;
  std::string token_;
  // The line where the token read last begins.
  int token_line_ = 1;
  std::uint64_t capacity_;
  std::string out_;
  std::vector<int> out_lines_;
  std::uint32_t reaction_statements_ = 0;
  std::uint32_t inhibition_statements_ = 0;
  // The first reaction that gave no statement ("line N: why"), and its line.
  std::string dropped_;
  int dropped_line_ = 0;
  std::string left_out_;
  std::vector<bool> used_ = std::vector<bool>(kIdSlots, false);
  std::vector<std::string> ids_ = std::vector<std::string>(kIdSlots);
  std::vector<std::string> names_ = std::vector<std::string>(kIdSlots);
  // The line of each species element, for a name that no statement can carry.
  std::vector<int> name_lines_ = std::vector<int>(kIdSlots, 0);
  std::vector<bool> species_ = std::vector<bool>(kIdSlots, false);
  SpeciesNames species_names_;
  // The refusal is of two species' names.
  bool names_merge_ = false;
  // The species in the order of the document, and those that a statement draws.
  std::vector<int> declared_;
  std::vector<bool> kept_ = std::vector<bool>(kIdSlots, false);
};

// The whole document; false with the refusal.
bool convert(SbmlConverter &converter, std::string &refusal) {
  try {
    converter.convert();
    return true;
  } catch (const ConversionFailed &failed) {
    refusal = failed.why;
    return false;
  }
}

}  // namespace

bool sbml_to_reaction_text(char *out, std::uint32_t out_size, const char *sbml, std::string *refusal) {
  std::string why;
  if (!refusal) refusal = &why;
  refusal->clear();
  if (!out || out_size == 0 || !sbml) {
    *refusal = !sbml ? "no document" : "model too large";
    return false;
  }
  SbmlConverter converter(sbml, out_size);
  if (!convert(converter, *refusal)) return false;
  const std::string &text = converter.output();
  if (text.size() + 1 > out_size) {
    *refusal = "model too large";
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

bool sbml_stream_to_reaction_text(std::FILE *file, char *out, std::uint32_t out_size, std::string *refusal) {
  if (!file) {
    if (refusal) *refusal = "no file";
    return false;
  }
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  return sbml_to_reaction_text(out, out_size, text.c_str(), refusal);
}

bool sbml_file_to_reaction_text(const char *path, char *out, std::uint32_t out_size, std::string *refusal) {
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    if (refusal) *refusal = "the file cannot be opened";
    return false;
  }
  bool ok = sbml_stream_to_reaction_text(file, out, out_size, refusal);
  std::fclose(file);
  return ok;
}

bool sbml_to_reaction_text(const char *sbml, ReactionModelText &out, std::string *refusal) {
  std::string why;
  if (!refusal) refusal = &why;
  refusal->clear();
  out = ReactionModelText();
  if (!sbml) {
    *refusal = "no document";
    return false;
  }
  SbmlConverter converter(sbml, kNoLimit);
  if (!convert(converter, *refusal)) {
    out.names_merge = converter.names_merge();
    return false;
  }
  out = converter.take();
  return true;
}
