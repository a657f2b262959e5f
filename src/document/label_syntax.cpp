#include "document/label_syntax.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/text_input.h"
#include "document/font_metrics.h"
#include "document/line.h"
#include "document/native_read.h"
#include "document/picture.h"
#include "document/status.h"
#include "document/std_char.h"
#include "platform/c_locale.h"
#include "platform/xml_text.h"

NetworkElementReader network_element_reader = nullptr;

namespace {

constexpr float kCurrentVersion = 1.2f;

// Lines (labels, groups and scripts) and networks open around the element being read, so that
// written text re-reads to the same depth whatever form it was first read in: a label read as a
// group or on its own counts one line, and a script that is not a group gets a line of its own.
thread_local int nesting = 0;

struct Nested {
  Nested() { ++nesting; }
  explicit Nested(int depth) : saved_(nesting) { nesting = depth; }
  ~Nested() { nesting = saved_ >= 0 ? saved_ : nesting - 1; }
  Nested(const Nested &) = delete;
  Nested &operator=(const Nested &) = delete;

 private:
  int saved_ = -1;
};

// Lines and networks from an item up to the top.
int depth_of(const Char *item) {
  int depth = 0;
  for (; item; item = item->parent)
    if (item->kind() == kind_line || item->kind() == kind_network) ++depth;
  return depth;
}

bool too_deep() {
  if (nesting < kMaxLabelDepth) return false;
  report_damage(active_read_session(), "syntax error: label nested too deeply.");
  return true;
}

double read_decimal(const char *begin, const char *end) {
  std::string copy(begin, end);
  return platform::c_strtod(copy.c_str());
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The end of the decimal number (sign, digits, fraction, exponent) starting at p.
const char *decimal_end(const char *p) {
  if (*p == '-' || *p == '+') ++p;
  const char *digits = p;
  while (is_digit(*p)) ++p;
  if (*p == '.') {
    ++p;
    while (is_digit(*p)) ++p;
  }
  if (p == digits || (p == digits + 1 && *digits == '.')) return digits;
  if (*p == 'e' || *p == 'E') {
    const char *e = p + 1;
    if (*e == '-' || *e == '+') ++e;
    if (is_digit(*e)) {
      while (is_digit(*e)) ++e;
      p = e;
    }
  }
  return p;
}

// Blanks between the fields of a picture element.
bool is_field_blank(unsigned char c) { return c != 0 && (c < 33 || c > 127); }

CharPtr make_char(unsigned char code, std::uint32_t font, std::uint32_t colour) {
  return CharPtr(new StdChar(code, font, colour));
}

// A script is always a line: an element of another kind is wrapped in one.
std::unique_ptr<Line> as_line(CharPtr element, std::uint32_t font, std::uint32_t colour) {
  if (element->kind() == kind_line) return std::unique_ptr<Line>(static_cast<Line *>(element.release()));
  auto line = std::make_unique<Line>();
  element->parent = line.get();
  line->children.push_back(std::move(element));
  CharPtr end = make_char(10, font, colour);
  end->parent = line.get();
  end->height();
  end->width();
  line->children.push_back(std::move(end));
  return line;
}

// "# Plexa: %g" on the comment line [begin, end); answers whether it matched.
bool read_version_line(const char *begin, const char *end, float &version) {
  std::string line(begin, end);
  const char *p = line.c_str() + 1;
  auto skip_space = [&p] {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  };
  skip_space();
  if (std::strncmp(p, "Plexa:", 6) != 0) return false;
  p += 6;
  skip_space();
  char *stop = nullptr;
  double v = platform::c_strtod(p, &stop);
  if (stop == p || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  version = static_cast<float>(v);
  return true;
}

// TAB, LF, CR and comment lines before an element; a comment "# Plexa: %g" sets the file version.
void skip_ignorable(const char *&cursor, float &version) {
  for (;;) {
    const char c = *cursor;
    if (c == '\t' || c == '\n' || c == '\r') {
      ++cursor;
    } else if (c == '#') {
      const char *end = std::strchr(cursor, '\n');
      if (!end) end = cursor + std::strlen(cursor);
      if (read_version_line(cursor, end, version) && version < kCurrentVersion)
        status_message("Old file version (%g) you are advised to save this network.", version);
      cursor = *end ? end + 1 : end;
    } else {
      return;
    }
  }
}

// One element at the cursor; null at the end of the text, and for a character left out (left_out is
// then set, and the cursor stands after it).
CharPtr read_element(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state,
                     bool &left_out);

// The element of a script that is no group. A character left out is as if it were not there, but
// after one the end of the script's line (its closing brace, or the end of the text) leaves the
// script nothing to take: the brace stays the line's, as the end of the text does.
CharPtr parse_script_element(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state) {
  for (bool after_left_out = false;; after_left_out = true) {
    if (after_left_out) {
      float version = kCurrentVersion;
      skip_ignorable(cursor, version);
      if (*cursor == '}' || !*cursor) return nullptr;
    }
    bool left_out = false;
    CharPtr element = read_element(cursor, font_state, colour_state, left_out);
    if (!left_out) return element;
  }
}

// The element after "^", "_" or in a slot of "[E", as the script line of a character.
std::unique_ptr<Line> read_script(const char *&cursor, std::uint32_t &font_state,
                                  std::uint32_t &colour_state) {
  float version = kCurrentVersion;
  skip_ignorable(cursor, version);
  CharPtr script;
  if (*cursor == '{') {
    script = parse_element(cursor, font_state, colour_state);
  } else {
    Nested nested;
    script = parse_script_element(cursor, font_state, colour_state);
  }
  if (!script) return nullptr;
  return as_line(std::move(script), font_state, colour_state);
}

// The character of "[E" and its scripts; null when the character is left out, scripts and all.
CharPtr read_scripted_char(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state) {
  if (*cursor == '\\' && cursor[1]) ++cursor;
  const char *at = cursor;
  // The writer writes the code as one byte, which a reader of UTF-8 may have made a character of
  // several: either reads back whole.
  const LabelCharacter read = label_character(cursor);
  cursor += read.length;
  if (read.held) {
    WrittenName::note_held();
  } else {
    WrittenName::note_left_out(read.code_point);
    LeftOutCharacters::note(read.code_point, at);
  }
  auto character = std::make_unique<StdChar>(read.code, read.symbol ? symbol_face(font_state) : font_state,
                                             colour_state);
  for (bool superscript : {false, true}) {
    if (*cursor == '-') {
      ++cursor;
      continue;
    }
    character->set_script(superscript, read_script(cursor, font_state, colour_state));
  }
  if (*cursor == ']') ++cursor;
  if (!read.held) return nullptr;
  return CharPtr(character.release());
}

// A character of the text at the cursor, which moves past it; null when it is left out.
CharPtr read_character(const char *&cursor, std::uint32_t font_state, std::uint32_t colour_state) {
  const char *at = cursor;
  const LabelCharacter read = label_character(cursor);
  cursor += read.length;
  if (!read.held) {
    WrittenName::note_left_out(read.code_point);
    LeftOutCharacters::note(read.code_point, at);
    return nullptr;
  }
  WrittenName::note_held();
  return make_char(read.code, read.symbol ? symbol_face(font_state) : font_state, colour_state);
}

CharPtr read_picture(const char *&cursor, std::uint32_t font_state, std::uint32_t colour_state) {
  int align = align_bottom;
  if (*cursor) align = static_cast<unsigned char>(*cursor++) - '0';
  while (is_field_blank(static_cast<unsigned char>(*cursor))) ++cursor;
  const float width = parse_number(cursor);
  while (is_field_blank(static_cast<unsigned char>(*cursor))) ++cursor;
  const float height = parse_number(cursor);
  while (is_field_blank(static_cast<unsigned char>(*cursor))) ++cursor;
  std::string path;
  // The writer escapes "]" and the backslash, and a first byte that would pass for a blank.
  if (*cursor == '\\' && is_field_blank(static_cast<unsigned char>(cursor[1]))) ++cursor;
  while (*cursor && *cursor != ']') {
    if (*cursor == '\\' && (cursor[1] == ']' || cursor[1] == '\\')) ++cursor;
    path += *cursor++;
  }
  if (*cursor == ']') ++cursor;
  auto picture = new Picture(path, font_state, colour_state, width, height);
  picture->set_align(align);
  return CharPtr(picture);
}

// Whether a message may show the character itself: one that draws nothing or changes how the text
// around it is drawn (combining marks, format and direction controls) is named by number only.
bool visible_in_message(std::uint32_t c) {
  return !((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF) || c >= 0xE0000);
}

thread_local LeftOutCharacters *gathering = nullptr;
thread_local WrittenName *recording = nullptr;

// The status line's room.
constexpr std::size_t kMessageMost = 127;

// One entry of the list of characters left out.
std::string left_out_entry(std::uint32_t c) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  if (!visible_in_message(c)) return number;
  std::string entry = "'";
  append_utf8(entry, c);
  return entry + "' " + number;
}

constexpr char kAndMore[] = ", and more";

}  // namespace

LeftOutCharacters::LeftOutCharacters() : outer_(gathering) {
  if (!gathering) gathering = this;
}

LeftOutCharacters::~LeftOutCharacters() {
  if (gathering == this) gathering = outer_;
}

std::string LeftOutCharacters::message() const {
  std::string out = "Label text left out (not Latin-1 or Greek)";
  if (line_ > 0) out += ", line " + std::to_string(line_);
  out += ": ";
  for (std::size_t i = 0; i < listed_.size(); ++i) out += (i ? ", " : "") + left_out_entry(listed_[i]);
  if (more_) out += kAndMore;
  return out;
}

void LeftOutCharacters::note(std::uint32_t code_point, const char *at) {
  LeftOutCharacters alone;
  LeftOutCharacters &list = *gathering;
  ReadSession *session = active_read_session();
  if (list.listed_.empty() && !list.more_) list.line_ = file_line(session, at);
  if (std::find(list.listed_.begin(), list.listed_.end(), code_point) != list.listed_.end() || list.more_) {
    if (session) session->damaged = true;
    return;
  }
  list.listed_.push_back(code_point);
  if (list.listed_.size() > 1 && list.message().size() + sizeof kAndMore - 1 > kMessageMost) {
    list.listed_.pop_back();
    list.more_ = true;
  }
  report_damage(session, "%s", list.message().c_str());
}

WrittenName::Recording::Recording(WrittenName *name) : outer_(recording) { recording = name; }

WrittenName::Recording::~Recording() { recording = outer_; }

void WrittenName::note_held() {
  if (recording) ++recording->held_;
}

void WrittenName::note_left_out(std::uint32_t code_point) {
  if (recording) recording->left_out_.push_back({recording->held_, code_point});
}

float parse_number(const char *&cursor) {
  const char *p = cursor;
  if (*p == '#') {
    ++p;
    std::uint32_t value = 0;
    for (int n = 0; n < 6 && hex_value(*p) >= 0; ++n, ++p)
      value = value * 16 + static_cast<std::uint32_t>(hex_value(*p));
    cursor = p;
    return static_cast<float>(value << 8);
  }
  const char *start = p;
  if (*p == '-') ++p;
  // Digits, points and "e"; an exponent sign right after the "e" belongs to the number too, so what
  // "%g" writes is read back whole.
  while (is_digit(*p) || *p == '.' || *p == 'e') {
    if (*p == 'e' && (p[1] == '-' || p[1] == '+')) ++p;
    ++p;
  }
  cursor = p;
  const double value = read_decimal(start, decimal_end(start));
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

CharPtr parse_element(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state) {
  // A character left out is as if it were not there: the element is the one after it.
  for (;;) {
    bool left_out = false;
    CharPtr element = read_element(cursor, font_state, colour_state, left_out);
    if (!left_out) return element;
  }
}

namespace {

CharPtr read_element(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state,
                     bool &left_out) {
  float version = kCurrentVersion;
  skip_ignorable(cursor, version);
  const unsigned char c = static_cast<unsigned char>(*cursor);
  if (c == 0) return nullptr;

  if (c == '{') {
    ++cursor;
    if (too_deep()) {
      WrittenName::note_held();
      return make_char('{', font_state, colour_state);
    }
    auto line = std::make_unique<Line>();
    line->parse(cursor, font_state, colour_state);
    return CharPtr(line.release());
  }
  if (c == '[') {
    const char next = cursor[1];
    if (next == 'E' && cursor[2] && !too_deep()) {
      cursor += 2;
      CharPtr character = read_scripted_char(cursor, font_state, colour_state);
      left_out = !character;
      return character;
    }
    if (next == 'P') {
      cursor += 2;
      return read_picture(cursor, font_state, colour_state);
    }
    if (next == 'N' && network_element_reader && !too_deep()) {
      ++cursor;
      Nested nested;
      const WrittenName::Recording none(nullptr);
      return network_element_reader(cursor, font_state, colour_state, version);
    }
    ++cursor;
    WrittenName::note_held();
    return make_char('[', font_state, colour_state);
  }
  if (c == '\\') {
    ++cursor;
    if (!*cursor) {
      WrittenName::note_held();
      return make_char('\\', font_state, colour_state);
    }
    // The escape takes a whole character.
  }
  CharPtr character = read_character(cursor, font_state, colour_state);
  left_out = !character;
  return character;
}

}  // namespace

int parse_elements(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state,
                   std::vector<CharPtr> &out) {
  const std::size_t first = out.size();
  for (;;) {
    const char c = *cursor;
    if (c == 0 || c == '}') break;
    if (c == '<') {
      ++cursor;
      const float value = parse_number(cursor);
      const char letter = *cursor;
      if (letter) ++cursor;
      if (letter == 'C')
        colour_state = to_u32(value);
      else if (letter == 'F')
        font_state = normalise_font_attribute(to_u32(value));
      if (*cursor == '>') {
        ++cursor;
      } else {
        report_damage(active_read_session(), "syntax error: '>' expected.");
        if (*cursor) ++cursor;
      }
      continue;
    }
    if ((c == '^' || c == '_') && out.size() > first && out.back()->kind() == kind_std_char && cursor[1] &&
        nesting < kMaxLabelDepth) {
      ++cursor;
      std::uint32_t script_state = script_font(font_state);
      std::unique_ptr<Line> script = read_script(cursor, script_state, colour_state);
      if (script) static_cast<StdChar *>(out.back().get())->set_script(c == '^', std::move(script));
      continue;
    }
    bool left_out = false;
    CharPtr element = read_element(cursor, font_state, colour_state, left_out);
    if (element) out.push_back(std::move(element));
  }
  return static_cast<int>(out.size() - first);
}

namespace {

// The elements parsed for the lines being parsed on this thread, each line's above its parent's. A
// line takes its own off before returning, so that reading a label needs no vector of its own and the
// lines a file makes lie together in memory rather than among freed scratch blocks.
class ParseStack {
 public:
  ParseStack() : items_(shared()), first_(items_.size()) {}
  ~ParseStack() { items_.resize(first_); }
  ParseStack(const ParseStack &) = delete;
  ParseStack &operator=(const ParseStack &) = delete;

  std::vector<CharPtr> &items() { return items_; }
  std::size_t first() const { return first_; }

 private:
  static std::vector<CharPtr> &shared() {
    thread_local std::vector<CharPtr> stack;
    return stack;
  }
  std::vector<CharPtr> &items_;
  std::size_t first_;
};

}  // namespace

void Line::parse(const char *&text, std::uint32_t &font_state, std::uint32_t &colour_state) {
  children.clear();
  ParseStack parsed;
  std::vector<CharPtr> &items = parsed.items();
  {
    Nested nested;
    parse_elements(text, font_state, colour_state, items);
  }
  children.reserve(items.size() - parsed.first() + 1);
  for (std::size_t i = parsed.first(); i < items.size(); ++i) {
    items[i]->parent = this;
    children.push_back(std::move(items[i]));
  }
  CharPtr end = make_char(10, font_state, colour_state);
  end->parent = this;
  end->height();
  end->width();
  children.push_back(std::move(end));
  frame = 0;
  if (*text == '}') ++text;
}

Char *Line::replace(int from, int to, const char *text, std::uint32_t font_attribute,
                    std::uint32_t text_colour, std::vector<CharPtr> *removed) {
  const int n = count();
  if (from < 0) from = 0;
  if (to < 0 || to >= n) to = n - 1;
  if (from > to) return nullptr;
  Char *at = child(from);
  if (font_attribute == 6) font_attribute = at->font;
  if (text_colour == 255) text_colour = at->colour;
  std::vector<CharPtr> items;
  if (text) {
    Nested nested(depth_of(this));
    const char *p = text;
    parse_elements(p, font_attribute, text_colour, items);
  }
  const int inserted = static_cast<int>(items.size());
  std::vector<CharPtr> next;
  next.reserve(static_cast<std::size_t>(n - (to - from) + inserted));
  std::vector<CharPtr> taken;
  bool cursor_taken = false;
  for (int i = 0; i < n; ++i) {
    CharPtr &c = children[static_cast<std::size_t>(i)];
    if (i == from)
      for (CharPtr &item : items) {
        item->parent = this;
        next.push_back(std::move(item));
      }
    if (i >= from && i < to) {
      if (c.get() == cursor) cursor_taken = true;
      taken.push_back(std::move(c));
    } else {
      next.push_back(std::move(c));
    }
  }
  children = std::move(next);
  set_layout_dirty();
  Char *after = child(from + inserted);
  if (cursor_taken) cursor = after;
  for (CharPtr &c : taken) {
    if (removed) {
      removed->push_back(std::move(c));
    } else if (c->parent == this) {
      c->parent = nullptr;  // a shared picture stays with its other holders
    }
  }
  return after;
}

int color_to_text(char *buffer, std::uint32_t colour) {
  if (colour < 256) return std::snprintf(buffer, 8, "%u", colour);
  return std::snprintf(buffer, 8, "#%06x", (colour >> 8) & 0xFFFFFFu);
}

// Writers.

namespace {

// Characters that the reader would otherwise take for syntax, or skip (TAB, LF, CR).
bool escaped_in_native_form(unsigned char code) {
  switch (code) {
    case '<':
    case '[':
    case '^':
    case '_':
    case '{':
    case '}':
    case '\\':
    case '#':
    case '\t':
    case '\n':
    case '\r':
      return true;
    default:
      return false;
  }
}

bool escaped_in_tagged_form(unsigned char code) { return code == ' ' || escaped_in_native_form(code); }

// The terminator writes nothing; a code 10 elsewhere is an ordinary (escaped) character.
bool is_line_end(const StdChar &c) {
  if (c.code != 10) return false;
  if (!c.parent || c.parent->kind() != kind_line) return true;
  const Line *line = static_cast<const Line *>(c.parent);
  return line->children.empty() || line->children.back().get() == &c;
}

// The tagged form goes into XML attribute values: markup characters and the blanks that attribute
// normalisation would turn into spaces become references, which the XML reader resolves.
void write_xml_text(std::FILE *file, const std::string &text) { write_string(file, xml_escape(text, true)); }

void write_path(std::string &out, const std::string &path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == ']' || c == '\\' || (i == 0 && is_field_blank(c))) out += '\\';
    out += static_cast<char>(c);
  }
}

void picture_form(Picture &p, std::string &out) {
  char head[64];
  std::snprintf(head, sizeof head, "[P%d %g %d ", p.align, static_cast<double>(p.width()), p.height());
  out += head;
  write_path(out, p.path);
  out += ']';
}

}  // namespace

void write_style_tags(std::string &out, std::uint32_t font, std::uint32_t colour, std::uint32_t &font_state,
                      std::uint32_t &colour_state) {
  if (font != font_state) {
    out += '<';
    out += std::to_string(font);
    out += "F>";
    font_state = font;
  }
  if (colour != colour_state) {
    char text[8];
    color_to_text(text, colour);
    out += '<';
    out += text;
    out += "C>";
    colour_state = colour;
  }
}

void append_latin1(std::string &out, unsigned char code) {
  if (code < 128) {
    out += static_cast<char>(code);
  } else {
    out += static_cast<char>(code < 192 ? 0xC2 : 0xC3);
    out += static_cast<char>(code < 192 ? code : code - 64);
  }
}

void write_string(std::FILE *file, const std::string &text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
}

void StdChar::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                    float dy) {
  if (is_line_end(*this)) return;
  write_style_tags(out, font, colour, font_state, colour_state);
  if (!subscript && !superscript) {
    if (escaped_in_native_form(code)) out += '\\';
    append_latin1(out, code);
    return;
  }
  out += "[E";
  if (escaped_in_native_form(code)) out += '\\';
  out += static_cast<char>(code);
  if (subscript)
    subscript->write(out, font_state, colour_state, dx, dy);
  else
    out += '-';
  if (superscript)
    superscript->write(out, font_state, colour_state, dx, dy);
  else
    out += '-';
  out += ']';
}

void StdChar::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int) {
  std::string out;
  write(out, font_state, colour_state, 0, 0);
  write_string(file, out);
}

void StdChar::save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state) {
  if (is_line_end(*this)) return;
  std::string out;
  write_style_tags(out, font, colour, font_state, colour_state);
  if (escaped_in_tagged_form(code)) out += '\\';
  append_latin1(out, code);
  write_xml_text(file, out);
  // The reader gives each script a private font state in the script size; so does the writer.
  if (subscript) {
    std::uint32_t script_state = script_font(font_state);
    std::fputs("_{", file);
    subscript->save_tagged(file, script_state, colour_state);
    std::fputc('}', file);
  }
  if (superscript) {
    std::uint32_t script_state = script_font(font_state);
    std::fputs("^{", file);
    superscript->save_tagged(file, script_state, colour_state);
    std::fputc('}', file);
  }
}

void StdChar::text(std::string &out) {
  if (is_line_end(*this)) {
    out += '\0';
    return;
  }
  if (code == '^' || code == '_' || code == ' ') out += '\\';
  out += static_cast<char>(code);
  if (subscript) {
    out += "_{";
    subscript->text(out);
    out += '}';
  }
  if (superscript) {
    out += "^{";
    superscript->text(out);
    out += '}';
  }
}

void StdChar::save_text(std::FILE *file) { write_string(file, name_text(*this)); }

void Picture::write(std::string &out, std::uint32_t &, std::uint32_t &, float, float) {
  picture_form(*this, out);
}

void Picture::save(std::FILE *file, std::uint32_t &, std::uint32_t &, int) {
  std::string out;
  picture_form(*this, out);
  write_string(file, out);
}

void Picture::save_tagged(std::FILE *file, std::uint32_t &, std::uint32_t &) {
  std::string out;
  picture_form(*this, out);
  write_xml_text(file, out);
}

void Line::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                 float dy) {
  out += '{';
  for (int i = 0; i + 1 < count(); ++i) child(i)->write(out, font_state, colour_state, dx, dy);
  out += '}';
}

void Line::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int) {
  std::fputc('{', file);
  for (int i = 0; i + 1 < count(); ++i) child(i)->save(file, font_state, colour_state, 0);
  std::fputc('}', file);
}

void Line::text(std::string &out) {
  for (int i = 0; i + 1 < count(); ++i) child(i)->text(out);
}

void Line::save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state) {
  // A group inside a line keeps its braces so that it reads back as a group; a label itself and a
  // script (whose character writes the braces) go without.
  const bool group = parent && parent->kind() == kind_line;
  if (group) std::fputc('{', file);
  for (int i = 0; i + 1 < count(); ++i) child(i)->save_tagged(file, font_state, colour_state);
  if (group) std::fputc('}', file);
}

void Line::save_text(std::FILE *file) { write_string(file, name_text(*this)); }

namespace {

// The characters left out of a name, put back before the character the reader held after them.
struct PutBack {
  const std::vector<WrittenName::LeftOut> &left_out;
  std::size_t next = 0, held = 0;
  void before_held(std::string &out) {
    for (; next < left_out.size() && left_out[next].held_before <= held; ++next)
      append_utf8(out, left_out[next].code_point);
    ++held;
  }
  void rest(std::string &out) {
    for (; next < left_out.size(); ++next) append_utf8(out, left_out[next].code_point);
  }
};

void append_name_text(Char &item, std::string &out, PutBack *put_back = nullptr) {
  if (item.kind() == kind_line) {
    Line &line = static_cast<Line &>(item);
    for (int i = 0; i + 1 < line.count(); ++i) append_name_text(*line.child(i), out, put_back);
    return;
  }
  // Pictures and networks have no plain form in a name.
  if (item.kind() != kind_std_char) return;
  StdChar &c = static_cast<StdChar &>(item);
  if (is_line_end(c)) return;
  if (put_back) put_back->before_held(out);
  if (c.code == '^' || c.code == '_' || c.code == ' ') out += '\\';
  // A name carries no font: a letter of the Symbol face is written as the Greek letter it shows.
  if (c.is_greek_letter())
    append_utf8(out, symbol_code_point(c.code));
  else
    append_latin1(out, c.code);
  if (c.subscript) {
    out += "_{";
    append_name_text(*c.subscript, out, put_back);
    out += '}';
  }
  if (c.superscript) {
    out += "^{";
    append_name_text(*c.superscript, out, put_back);
    out += '}';
  }
}

}  // namespace

std::string name_text(Char &item) {
  std::string out;
  append_name_text(item, out);
  return out;
}

std::string written_name_text(Char &label, const std::vector<WrittenName::LeftOut> &left_out) {
  std::string out;
  PutBack put_back{left_out};
  append_name_text(label, out, &put_back);
  put_back.rest(out);
  return out;
}
