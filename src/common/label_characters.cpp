#include "common/label_characters.h"

#include <array>
#include <cstring>
#include <vector>

#include "common/message_names.h"
#include "common/text_input.h"
#include "platform/xml_text.h"

unsigned symbol_code_point(int code) {
  static const char16_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                      0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                      0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  static const char16_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                      0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                      0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (code == 64) return 0x390;
  if (code == 96) return 0x3B0;
  if (code >= 'A' && code <= 'Z') return kUpper[code - 'A'];
  if (code >= 'a' && code <= 'z') return kLower[code - 'a'];
  return static_cast<unsigned>(code);
}

unsigned char symbol_letter_code(std::uint32_t code_point) {
  // The letters only: at 64 and 96 the font shows no Greek letter, whatever the measuring takes.
  static const auto codes = [] {
    std::array<unsigned char, 0x400 - 0x380> table{};
    for (const char *letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"})
      for (const char *c = letters; *c; ++c)
        table[symbol_code_point(*c) - 0x380] = static_cast<unsigned char>(*c);
    return table;
  }();
  return code_point >= 0x380 && code_point < 0x400 ? codes[code_point - 0x380] : 0;
}

LabelCharacter label_character(const char *text) {
  LabelCharacter read;
  read.code = static_cast<unsigned char>(*text);
  read.code_point = read.code;
  std::uint32_t code_point = 0;
  const std::size_t length = read.code >= 0x80 ? utf8_sequence(text, code_point) : 0;
  if (length == 0) return read;
  read.length = length;
  read.code_point = code_point;
  if (code_point < 0x100) {
    read.code = static_cast<unsigned char>(code_point);
  } else if (const unsigned char letter = symbol_letter_code(code_point)) {
    read.code = letter;
    read.symbol = true;
  } else {
    read.code = 0;
    read.held = false;
  }
  return read;
}

std::string merged_names_reason(const std::string &first, const std::string &second) {
  return "species '" + message_name(first) + "' and '" + message_name(second) +
         "' would be one: a label holds only Latin-1 and Greek";
}

std::string alike_names_reason(const std::string &first, const std::string &second) {
  return "species '" + message_name(first) + "' and '" + message_name(second) +
         "' would be one: their labels read alike";
}

namespace {

// The label reader's structure of a label, as far as equal labels are equal: its characters (code and
// whether a Greek letter) with their scripts, and its braced groups.
struct KeyItem {
  bool group = false;
  unsigned char code = 0;
  bool greek = false;
  bool has_sub = false, has_sup = false;
  std::string sub, sup, children;
};

std::string key_of(const std::vector<KeyItem> &items) {
  std::string key;
  for (const KeyItem &item : items) {
    if (item.group) {
      key += '\x06' + item.children + '\x07';
      continue;
    }
    key += '\x01';
    key += static_cast<char>(item.code);
    key += item.greek ? '\x01' : '\x00';
    if (item.has_sub) key += '\x02' + item.sub + '\x03';
    if (item.has_sup) key += '\x04' + item.sup + '\x05';
  }
  return key;
}

// The label reader's steps, as far as they decide the structure: skipping blanks and comment lines
// before an element, characters with escapes, braced groups, and "_" or "^" after a character taking
// the next element (or group) as its script, lines nested no deeper than the reader makes them.
class LabelKeyReader {
 public:
  explicit LabelKeyReader(const char *text) : p_(text) {}

  // The elements of a node's label line, read as the reader reads them inside the line of a node of a
  // network record.
  std::string label() {
    nesting_ = kLabelNesting;
    return key_of(elements());
  }

 private:
  // Lines nested deeper than this are not made (the reader's kMaxLabelDepth), and the nesting inside
  // a node's label of a network record.
  static constexpr int kMostNesting = 64;
  static constexpr int kLabelNesting = 2;

  enum class Read { end, left_out, item };

  void skip_ignorable() {
    for (;;) {
      const char c = *p_;
      if (c == '\t' || c == '\n' || c == '\r') {
        ++p_;
      } else if (c == '#') {
        while (*p_ && *p_ != '\n') ++p_;
        if (*p_) ++p_;
      } else {
        return;
      }
    }
  }

  std::vector<KeyItem> elements() {
    std::vector<KeyItem> out;
    for (;;) {
      const char c = *p_;
      if (c == 0 || c == '}') break;
      if ((c == '^' || c == '_') && !out.empty() && !out.back().group && p_[1] && nesting_ < kMostNesting) {
        ++p_;
        KeyItem &owner = out.back();
        std::string script;
        if (read_script(script)) {
          (c == '^' ? owner.sup : owner.sub) = script;
          (c == '^' ? owner.has_sup : owner.has_sub) = true;
        }
        continue;
      }
      KeyItem item;
      if (read_element(item) == Read::item) out.push_back(std::move(item));
    }
    return out;
  }

  // A braced group's lines, up to its "}" (consumed).
  std::string group() {
    ++nesting_;
    const std::string key = key_of(elements());
    --nesting_;
    if (*p_ == '}') ++p_;
    return key;
  }

  Read read_element(KeyItem &item) {
    skip_ignorable();
    const char c = *p_;
    if (c == 0) return Read::end;
    if (c == '{') {
      ++p_;
      if (nesting_ >= kMostNesting) {
        item.code = '{';
        return Read::item;
      }
      item.group = true;
      item.children = group();
      return Read::item;
    }
    if (c == '\\') {
      ++p_;
      if (!*p_) {
        item.code = '\\';
        return Read::item;
      }
    }
    const LabelCharacter read = label_character(p_);
    p_ += read.length;
    if (!read.held) return Read::left_out;
    item.code = read.code;
    item.greek = read.symbol;
    return Read::item;
  }

  // The element of a script that is no group, a character left out being as if it were not there;
  // after one, the end of the line leaves nothing to take.
  Read script_element(KeyItem &item) {
    for (bool after_left_out = false;; after_left_out = true) {
      if (after_left_out) {
        skip_ignorable();
        if (*p_ == '}' || !*p_) return Read::end;
      }
      const Read read = read_element(item);
      if (read != Read::left_out) return read;
    }
  }

  // The script after "_" or "^": a braced group's elements, or one element; false when the text ends
  // first.
  bool read_script(std::string &script) {
    skip_ignorable();
    KeyItem item;
    Read read;
    if (*p_ == '{') {
      read = read_element(item);
    } else {
      ++nesting_;
      read = script_element(item);
      --nesting_;
    }
    if (read != Read::item) return false;
    script = item.group ? item.children : key_of({item});
    return true;
  }

  const char *p_;
  int nesting_ = 0;
};

}  // namespace

std::string label_key(const std::string &label_text) { return LabelKeyReader(label_text.c_str()).label(); }

namespace {

// A model's name read as the model import writes it into a label, one character (or escape) at a time:
// the label text it makes, and what it leaves open at the end, where text written after the name
// would read as part of it.
class ModelNameReader {
 public:
  explicit ModelNameReader(const std::string &name) : text_(name) {
    for (std::size_t i = 0; i < text_.size(); ++i) i = step(i);
  }

  // The label text, the script groups the name leaves open closed.
  std::string label_text() const {
    std::string out = out_;
    for (bool script : groups_)
      if (script) out += '}';
    return out;
  }

  // The name followed by what keeps text after it out of it: a last script mark with nothing to take
  // written as its character, the open groups closed up to the outermost script group, or else a
  // last backslash, which a blank after it would make an escape, made a character by one more.
  std::string closed() const {
    std::string out = text_;
    if (last_mark_alone_) out.insert(out.size() - 1, 1, '\\');
    // Braces written as characters above the outermost script group take a closing brace as one.
    std::size_t closing = 0;
    for (std::size_t i = 0; i < groups_.size() && closing == 0; ++i)
      if (groups_[i]) closing = groups_.size() - i;
    out.append(closing, '}');
    if (closing == 0 && last_backslash_) out += '\\';
    return out;
  }

 private:
  // Script groups are made only this deep; deeper braces stay characters, so that no name can end
  // the label where the reader stops nesting.
  static constexpr std::size_t kMostScriptGroups = 32;

  // Reads the character at i and answers the index of the last byte it took.
  std::size_t step(std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(text_[i]);
    const unsigned char next = i + 1 < text_.size() ? static_cast<unsigned char>(text_[i + 1]) : 0;
    last_mark_alone_ = last_backslash_ = false;
    if (c >= 0x80) {
      // A model's text is read as the labels' own: a UTF-8 character stays one, for the label reader
      // to hold it (a Greek letter as the Symbol face's letter) or leave it out with its message; any
      // other byte is a Latin-1 character.
      std::uint32_t code_point = 0;
      if (const std::size_t length = utf8_sequence(text_.c_str() + i, code_point)) {
        out_.append(text_, i, length);
        return i + length - 1;
      }
      append_utf8(out_, c);
    } else if (c == '\\') {
      // The label text's own escapes stay; any other backslash is a character of the name.
      if (next == ' ' || next == '_' || next == '^') {
        out_ += '\\';
        out_ += static_cast<char>(next);
        return i + 1;
      }
      out_ += "\\\\";
      last_backslash_ = next == 0;
    } else if (c == '_' || c == '^') {
      // A script mark with nothing to take, or that would take the brace closing its group, is a
      // character.
      const bool closes = next == '}' && !groups_.empty() && groups_.back();
      if (next == 0 || closes) {
        out_ += '\\';
        out_ += static_cast<char>(c);
        last_mark_alone_ = next == 0;
      } else if (next == '{' && script_groups_ < kMostScriptGroups) {
        out_ += static_cast<char>(c);
        out_ += '{';
        groups_.push_back(true);
        ++script_groups_;
        return i + 1;
      } else if (next == '{') {
        out_ += '\\';
        out_ += static_cast<char>(c);
        out_ += "\\{";
        groups_.push_back(false);
        return i + 1;
      } else {
        out_ += static_cast<char>(c);
      }
    } else if (c == '}' && !groups_.empty()) {
      if (groups_.back())
        --script_groups_;
      else
        out_ += '\\';
      out_ += '}';
      groups_.pop_back();
    } else {
      // What the label syntax would take for structure, and the blanks its reader skips.
      if (std::strchr("<[]{}#\t\r\n", c)) out_ += '\\';
      out_ += static_cast<char>(c);
    }
    return i;
  }

  const std::string &text_;
  std::string out_;
  // Per script mark's open brace of the name: whether it opened a script group (else it was written
  // as a character).
  std::vector<bool> groups_;
  std::size_t script_groups_ = 0;
  // The name ends in a script mark that took nothing, or in a backslash that escaped nothing.
  bool last_mark_alone_ = false;
  bool last_backslash_ = false;
};

// The mark of an id, " [id]", its characters as label text shows them: a script mark is a character
// of it, and a backslash before a blank escapes nothing.
std::string id_mark(const std::string &id) {
  std::string mark = " [";
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (c == '_' || c == '^' || (c == '\\' && i + 1 < id.size() && id[i + 1] == ' ')) mark += '\\';
    mark += c;
  }
  return mark + ']';
}

}  // namespace

std::string model_name_label_text(const std::string &name) { return ModelNameReader(name).label_text(); }

std::string model_name_key(const std::string &name) { return label_key(model_name_label_text(name)); }

bool name_loses_characters(const std::string &name) {
  for (std::size_t i = 0; i < name.size();) {
    const LabelCharacter c = label_character(name.c_str() + i);
    if (!c.held) return true;
    i += c.length;
  }
  return false;
}

std::string SpeciesNames::name(const std::string &id, const std::string &name, std::string *clash) {
  if (clash) clash->clear();
  const auto taken = id_of_key_.emplace(model_name_key(name), id);
  if (taken.second || taken.first->second == id) return name_of_id_[id] = name;
  const std::string &other = name_of_id_[taken.first->second];
  if (other != name && (name_loses_characters(other) || name_loses_characters(name))) {
    if (clash) *clash = other;
    return name_of_id_[id] = name;
  }
  // Each mark more gives another key, and as many as there are keys leave one free; a name whose key
  // the marks do not change (what follows a zero byte is no part of its label) stands apart by
  // nothing: the other one is its clash.
  const std::string mark = id_mark(id);
  std::string marked = ModelNameReader(name).closed();
  for (std::size_t marks = 0; marks <= id_of_key_.size(); ++marks) {
    marked += mark;
    const auto entry = id_of_key_.emplace(model_name_key(marked), id);
    if (entry.second || entry.first->second == id) return name_of_id_[id] = marked;
  }
  if (clash) *clash = other;
  return name_of_id_[id] = name;
}
