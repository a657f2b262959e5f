// An independent reading of the native network text that the model import writes: the header, the
// "[S" and "[A" records and their labels in the label syntax, with every rule of the format that the
// editor's reader enforces checked here (node count, unique ids, arc ends present before the arc).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// The characters read from one braced label, kept three ways, so that a test can compare the label
// text, its look, or its extra structure on its own.
struct CheckedLabel {
  // The characters as the label reader gives them back.
  std::string text;
  // What they show, in UTF-8: a letter of the Symbol face as its Greek letter.
  std::string shown;
  // Anything beyond plain characters: tags, scripts, groups, elements, comments, skipped bytes.
  std::vector<std::string> structure;
};

struct CheckedNode {
  long id = 0;
  long arcs = 0;
  double x = 0, y = 0;
  std::string colour, background;
  long type = 0;
  CheckedLabel label;
  std::string second;
  std::string flags;
  std::string user_data;
};

struct CheckedArc {
  long id = 0;
  std::string colour;
  long type = 0, thickness = 0;
  long source = 0, destination = 0;
  CheckedLabel label, second;
  std::string stoichiometry;
};

struct CheckedNetwork {
  // Empty when the text holds together; else what is wrong with it.
  std::string error;
  std::string version;
  long header_nodes = -1;
  std::vector<CheckedNode> nodes;
  std::vector<CheckedArc> arcs;
  // Filled with null while the records are read, and pointed into nodes only once nodes has
  // stopped growing; the pointers hold only while nodes is left unchanged.
  std::map<long, const CheckedNode *> node_by_id;

  const CheckedNode *node(long id) const {
    auto it = node_by_id.find(id);
    return it == node_by_id.end() ? nullptr : it->second;
  }
  // Only a node of type 13 matches, and the first one in record order wins, so a same-named node
  // of another type is never returned.
  const CheckedNode *node_named(const std::string &name) const {
    for (const CheckedNode &n : nodes)
      if (n.label.text == name && n.type == 13) return &n;
    return nullptr;
  }
};

class NativeTextChecker {
 public:
  explicit NativeTextChecker(const std::string &text) : s_(text) {}

  // Reads the header line, the "[N" head of five integers, then node and arc records in any order
  // up to the closing "]". Nodes and arcs share one id space. An arc's source must be a node
  // written before it, while its destination may also be an earlier arc. On the first fault it
  // returns what was read so far, with error set.
  CheckedNetwork read() {
    CheckedNetwork net;
    const std::string head = "# Plexa: ";
    if (s_.compare(0, head.size(), head) != 0) return fail(net, "no header line");
    pos_ = head.size();
    std::size_t eol = s_.find('\n', pos_);
    if (eol == std::string::npos) return fail(net, "header line not ended");
    net.version = s_.substr(pos_, eol - pos_);
    pos_ = eol + 1;
    if (!literal("[N")) return fail(net, "no network record");
    long fields[5];
    for (long &f : fields) {
      if (!integer(f)) return fail(net, "bad network record head");
      if (s_[pos_] == ' ') ++pos_;
    }
    net.header_nodes = fields[0];
    // The second integer of the head must be 0; the other three head fields are read but not
    // checked.
    if (fields[1] != 0) return fail(net, "compartments in an imported network");
    for (;;) {
      while (pos_ < s_.size() && (s_[pos_] == '\n' || s_[pos_] == ' ')) ++pos_;
      if (pos_ >= s_.size()) return fail(net, "text ends inside the network record");
      if (literal("[S")) {
        CheckedNode n;
        if (!node(n)) return fail(net, "bad node record near " + std::to_string(pos_));
        if (net.node_by_id.count(n.id) || arc_ids_.count(n.id))
          return fail(net, "duplicated id " + std::to_string(n.id));
        net.nodes.push_back(n);
        net.node_by_id[n.id] = nullptr;
      } else if (literal("[A")) {
        CheckedArc a;
        if (!arc(a)) return fail(net, "bad arc record near " + std::to_string(pos_));
        if (net.node_by_id.count(a.id) || arc_ids_.count(a.id))
          return fail(net, "duplicated id " + std::to_string(a.id));
        if (!net.node_by_id.count(a.source))
          return fail(net, "arc " + std::to_string(a.id) + ": unknown source " + std::to_string(a.source));
        if (!net.node_by_id.count(a.destination) && !arc_ids_.count(a.destination))
          return fail(
              net, "arc " + std::to_string(a.id) + ": unknown destination " + std::to_string(a.destination));
        arc_ids_[a.id] = true;
        net.arcs.push_back(a);
      } else if (s_[pos_] == ']') {
        ++pos_;
        break;
      } else {
        return fail(net, "unexpected text at " + std::to_string(pos_));
      }
    }
    // Exactly one newline may follow the closing bracket; a missing one or any further text fails.
    if (s_.compare(pos_, std::string::npos, "\n") != 0) return fail(net, "text after the network record");
    for (const CheckedNode &n : net.nodes) net.node_by_id[n.id] = &n;
    // The count in the head must equal the nodes actually written, so it is checked only after the
    // whole record is read.
    if (net.header_nodes != static_cast<long>(net.nodes.size()))
      return fail(net, "header counts " + std::to_string(net.header_nodes) + " nodes, " +
                           std::to_string(net.nodes.size()) + " written");
    return net;
  }

 private:
  CheckedNetwork &fail(CheckedNetwork &net, const std::string &why) {
    net.error = why;
    return net;
  }

  // The text gets the byte itself, and shown gets its UTF-8 form. For example, 0xE9 gives C3
  // followed by 0xE9 - 64 = 0xA9, while a byte below 0x80 is copied as it is.
  static void latin1(CheckedLabel &out, unsigned char code) {
    out.text += static_cast<char>(code);
    if (code >= 0x80) out.shown += static_cast<char>(code < 0xC0 ? 0xC2 : 0xC3);
    out.shown += static_cast<char>(code < 0xC0 ? code : code - 64);
  }

  // The length of a well-formed UTF-8 character of two to four bytes at pos, else 0.
  std::size_t utf8_length(std::size_t pos) const {
    const unsigned char lead = static_cast<unsigned char>(s_[pos]);
    // A lead byte from 0xF5 up maps to 3 here, and the next check turns it down; 0xC0, 0xC1 and
    // every byte below 0xC2 give 0.
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > s_.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s_[pos + k]) & 0xC0) != 0x80) return 0;
    const unsigned long code = utf8_code(pos, length);
    const unsigned long least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Overlong forms, code points past 0x10FFFF and surrogates are refused. For example, E0 80 80
    // decodes to 0, which is below 0x800, so it is treated as no character.
    return code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
  }

  unsigned long utf8_code(std::size_t pos, std::size_t length) const {
    // Keeps the payload bits of the lead byte, then shifts in six bits per continuation byte. For
    // example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    unsigned long code = static_cast<unsigned char>(s_[pos]) & (length == 2   ? 0x1F
                                                                : length == 3 ? 0x0F
                                                                              : 0x07);
    for (std::size_t k = 1; k < length; ++k)
      code = code << 6 | (static_cast<unsigned char>(s_[pos + k]) & 0x3F);
    return code;
  }

  // The letter at which the Symbol face shows a Greek letter, or 0.
  static char greek_letter(unsigned long code) {
    static const char16_t greek[] =
        u"\u0391\u0392\u03A7\u0394\u0395\u03A6\u0393\u0397\u0399\u03D1\u039A\u039B\u039C"
        u"\u039D\u039F\u03A0\u0398\u03A1\u03A3\u03A4\u03A5\u03C2\u03A9\u039E\u03A8\u0396"
        u"\u03B1\u03B2\u03C7\u03B4\u03B5\u03C6\u03B3\u03B7\u03B9\u03D5\u03BA\u03BB\u03BC"
        u"\u03BD\u03BF\u03C0\u03B8\u03C1\u03C3\u03C4\u03C5\u03D6\u03C9\u03BE\u03C8\u03B6";
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Entry i of the table pairs with letters[i]; a code point in none of the 52 entries gives 0.
    for (int i = 0; i < 52; ++i)
      if (greek[i] == code) return letters[i];
    return 0;
  }

  // Moves the cursor only on a full match, so a failed try leaves the position for the next
  // alternative.
  bool literal(const char *text) {
    std::string t(text);
    if (s_.compare(pos_, t.size(), t) != 0) return false;
    pos_ += t.size();
    return true;
  }

  // strtol skips leading whitespace and takes a sign, so such text before a number is accepted
  // here.
  bool integer(long &value) {
    const char *start = s_.c_str() + pos_;
    char *end = nullptr;
    value = std::strtol(start, &end, 10);
    if (end == start) return false;
    pos_ += static_cast<std::size_t>(end - start);
    return true;
  }

  bool number(double &value) {
    const char *start = s_.c_str() + pos_;
    char *end = nullptr;
    value = std::strtod(start, &end);
    if (end == start) return false;
    pos_ += static_cast<std::size_t>(end - start);
    return true;
  }

  // Stops at the next space and leaves the cursor on it. It fails if no space remains, and gives
  // an empty word when the cursor already sits on a space.
  bool word(std::string &out) {
    std::size_t end = s_.find(' ', pos_);
    if (end == std::string::npos) return false;
    out = s_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }

  bool blank() {
    if (s_[pos_] != ' ') return false;
    ++pos_;
    return true;
  }

  // A braced label line, read as the label syntax reads it.
  bool label(CheckedLabel &out) {
    if (s_[pos_] != '{') return false;
    ++pos_;
    return elements(out);
  }

  // Reads up to the "}" that closes the current level, recursing for each nested "{". It returns
  // false if the text ends first or an element record appears inside the label.
  bool elements(CheckedLabel &out) {
    // Set by a character or a closed group at this level. Before either of them, "^" and "_" fall
    // through and are kept as plain characters.
    bool any = false;
    for (;;) {
      if (pos_ >= s_.size()) return false;
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '}') {
        ++pos_;
        return true;
      }
      if (c == '<') {
        std::size_t close = s_.find('>', pos_);
        if (close == std::string::npos) return false;
        out.structure.push_back(s_.substr(pos_, close + 1 - pos_));
        pos_ = close + 1;
        continue;
      }
      if ((c == '^' || c == '_') && any) {
        out.structure.push_back(std::string("script ") + static_cast<char>(c));
        ++pos_;
        continue;
      }
      // Tabs, newlines and carriage returns add nothing to text or shown; they are only noted in
      // structure.
      if (c == '\t' || c == '\n' || c == '\r') {
        out.structure.push_back("skipped blank");
        ++pos_;
        continue;
      }
      if (c == '#') {
        out.structure.push_back("comment");
        std::size_t eol = s_.find('\n', pos_);
        if (eol == std::string::npos) return false;
        pos_ = eol + 1;
        continue;
      }
      if (c == '{') {
        out.structure.push_back("group");
        ++pos_;
        if (!elements(out)) return false;
        any = true;
        continue;
      }
      // "[" is an element only before E, P or N, and it fails the label; before anything else it
      // is a plain character.
      if (c == '[' && pos_ + 1 < s_.size() && std::string("EPN").find(s_[pos_ + 1]) != std::string::npos) {
        out.structure.push_back(std::string("element [") + s_[pos_ + 1]);
        return false;
      }
      // An escape takes exactly the next byte as Latin-1, so "\_" gives "_" with no script, and a
      // UTF-8 lead byte after it is taken alone.
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) return false;
        latin1(out, static_cast<unsigned char>(s_[pos_ + 1]));
        pos_ += 2;
      } else if (std::size_t length = utf8_length(pos_)) {
        // A character of Latin-1 is that code; a Greek letter the Latin letter that the Symbol face
        // shows it at; any other character no label holds.
        const unsigned long code = utf8_code(pos_, length);
        // A two-byte UTF-8 spelling of a Latin-1 character collapses to the single byte, so C3 A9
        // and a bare E9 give the same text.
        if (code < 0x100) {
          latin1(out, static_cast<unsigned char>(code));
        } else if (const char letter = greek_letter(code)) {
          out.text += letter;
          out.shown.append(s_, pos_, length);
          out.structure.push_back("symbol");
        } else {
          out.structure.push_back("left out");
        }
        pos_ += length;
      } else {
        // A byte that starts no valid UTF-8 character is one Latin-1 character. For example, C3
        // before "}" fails the continuation test and is kept as 0xC3.
        latin1(out, c);
        ++pos_;
      }
      any = true;
    }
  }

  // The seven head fields are separated by single blanks, and the label follows the type with no
  // blank. After the label comes "-", then flags, then user data up to the first "]", so user data
  // can hold no "]".
  bool node(CheckedNode &n) {
    double x, y;
    if (!integer(n.id) || !blank() || !integer(n.arcs) || !blank() || !number(x) || !blank() || !number(y) ||
        !blank() || !word(n.colour) || !blank() || !word(n.background) || !blank() || !integer(n.type))
      return false;
    n.x = x;
    n.y = y;
    if (!label(n.label)) return false;
    if (s_[pos_] != '-') return false;
    ++pos_;
    // Each flag is taken at most once, and only in the order F . % ; — so "%F" yields "%" and
    // leaves "F" at the start of the user data.
    for (const char *flag = "F.%;"; *flag; ++flag)
      if (s_[pos_] == *flag) n.flags += s_[pos_++];
    std::size_t close = s_.find(']', pos_);
    if (close == std::string::npos) return false;
    n.user_data = s_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return true;
  }

  bool arc(CheckedArc &a) {
    if (!integer(a.id) || !blank() || !word(a.colour) || !blank() || !integer(a.type) || !blank() ||
        !integer(a.thickness) || !blank() || !integer(a.source) || !blank() || !integer(a.destination))
      return false;
    // Both labels follow the destination directly, back to back; the text after them, up to "]",
    // is kept as the stoichiometry.
    if (!label(a.label) || !label(a.second)) return false;
    std::size_t close = s_.find(']', pos_);
    if (close == std::string::npos) return false;
    a.stoichiometry = s_.substr(pos_, close - pos_);
    pos_ = close + 1;
    return true;
  }

  std::string s_;
  std::size_t pos_ = 0;
  // Holds the ids of arcs read so far. It is used both to find duplicated ids and to accept an arc
  // whose destination is an earlier arc.
  std::map<long, bool> arc_ids_;
};

// Each call builds a fresh checker, so no cursor or arc ids carry over from one text to the next.
inline CheckedNetwork check_native_text(const std::string &text) { return NativeTextChecker(text).read(); }
