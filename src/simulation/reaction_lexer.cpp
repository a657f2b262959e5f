/*
 * Turns the model text into tokens one at a time: next_token skips blanks, carriage returns and //
 * comments, counts lines, and dispatches on the first byte to punctuation, units, numbers, colours
 * and quoted or bare names. A name that is not a keyword is entered through the SpeciesNamer, so
 * its token carries a species number rather than text. Reading past the size gives zero through
 * at(), which marks the end, while a zero byte inside the text throws. Every error leaves as
 * ReadAbandoned, and the reader takes the line for its message from line().
 */
#include "simulation/reaction_lexer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_input.h"
#include "platform/c_locale.h"
#include "simulation/read_message.h"

// Indexed by TokenKind, so the order must match the enum exactly; messages print these texts for
// the token kinds.
const char *const token_names[kTokenKinds] = {
    "RINGUR", "EOF",   "<ident>", "<float>", "<colour>", "mM", "uM", "duration", "display",
    "linked", "input", "output",  "excess",  ":",        ";",  ",",  "|",        "+",
    "-",      "->",    "=",       "[",       "]",        "(",  ")"};

namespace {

struct Keyword {
  const char *text;
  TokenKind kind;
};
// Only these six words are keywords; a match needs the same length and bytes, so "Input" or
// "inputs" is a species name.
const Keyword keywords[] = {{"duration", kTokDuration}, {"display", kTokDisplay}, {"linked", kTokLinked},
                            {"input", kTokInput},       {"output", kTokOutput},   {"excess", kTokExcess}};

bool is_hex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only meaningful where is_hex has accepted the byte; any other byte falls into the upper-case
// branch.
unsigned hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Characters that end a bare name.
bool ends_name(unsigned char c) { return c == 0 || std::strchr(" \t\n:;,|/+-=[]()", c) != nullptr; }

// Numbers are read in the "C" locale whatever the process's locale is.
double c_locale_strtod(const char *text) { return platform::c_strtod(text); }

// A number as a message names it: as written, cut where it would fill the status line.
std::string shown_number(const std::string &text) {
  // A 30-digit number is shown as its first 24 bytes followed by "...".
  constexpr std::size_t kMost = 24;
  return text.size() <= kMost ? text : text.substr(0, kMost) + "...";
}

}  // namespace

// The byte-order mark is skipped by starting the position past it rather than by moving text_.
ReactionLexer::ReactionLexer(const char *text, std::size_t size, const LexerOptions &options,
                             SpeciesNamer &namer)
    : text_(text), size_(size), pos_(byte_order_mark_length(text, size)), options_(options), namer_(namer) {}

void ReactionLexer::zero_byte() { throw ReadAbandoned("zero byte before the end of the text"); }

// The byte 'm' or the byte 'u' or 0xB5, then 'M', then either the end of the text or one of
// followers; "mMol" is therefore no unit, and is read as a name instead.
bool ReactionLexer::unit_at(std::size_t i, const char *followers) const {
  unsigned char c = at(i);
  if (c != 'm' && c != 'u' && c != 0xB5) return false;
  if (at(i + 1) != 'M') return false;
  unsigned char f = at(i + 2);
  return f == 0 || std::strchr(followers, f) != nullptr;
}

namespace {
const Keyword *keyword(const char *name, std::size_t length) {
  for (const Keyword &k : keywords)
    if (std::strlen(k.text) == length && std::memcmp(k.text, name, length) == 0) return &k;
  return nullptr;
}
}  // namespace

bool reaction_keyword(const char *name, std::size_t length) { return keyword(name, length) != nullptr; }

// Keywords are matched here, after quotes are removed, so a quoted keyword is a keyword too, and
// it enters no species; enter_species may throw when the table is full.
Token ReactionLexer::name_token(const char *name, std::size_t length) {
  Token t;
  if (const Keyword *k = keyword(name, length)) {
    t.kind = k->kind;
    return t;
  }
  t.kind = kTokIdent;
  t.species = namer_.enter_species(name, length);
  t.length = length;
  return t;
}

// An empty name means the byte at start itself ends names; from next_token that happens only for a
// single '/', giving "unexpected '/'".
Token ReactionLexer::bare_name(std::size_t start) {
  std::size_t i = start;
  while (!ends_name(at(i))) ++i;
  if (i == start) throw ReadAbandoned(read_message("syntax error: unexpected '%c'", at(start)));
  pos_ = i;
  return name_token(text_ + start, i - start);
}

// The name is gathered in quoted_, so the pointer handed to name_token stays valid only until the
// next quoted name reuses the buffer.
Token ReactionLexer::quoted_name() {
  std::size_t start = pos_ + 1;
  std::size_t i = start;
  quoted_.clear();
  for (;;) {
    unsigned char c = at(i);
    if (c == '"') break;
    if (c == 0 && i < size_) zero_byte();
    // The message quotes at most the first four bytes of the name, and the end of the text or a
    // newline before the closing quote both abandon the read.
    if (c == '\n' || c == 0) {
      const std::string first = shown_text(std::string(text_ + start, std::min<std::size_t>(i - start, 4)));
      if (c == '\n') {
        // The counter moves past the newline before the throw, so the message carries the line
        // after the one where the name began.
        ++line_;
        throw ReadAbandoned(read_message("'\n' inside a name: '\"%4.4s ...'", first.c_str()));
      }
      throw ReadAbandoned(read_message("unterminated name: '\"%4.4s ...'", first.c_str()));
    }
    // Escapes count toward the limit: with a limit of 2048, a name of 1025 brackets becomes 2050
    // bytes and is refused.
    if (options_.escape_brackets && (c == '[' || c == ']')) quoted_.push_back('\\');
    quoted_.push_back(static_cast<char>(c));
    if (options_.max_quoted_name && quoted_.size() > options_.max_quoted_name)
      throw ReadAbandoned(
          read_message("name too long (max = %d)", static_cast<int>(options_.max_quoted_name)));
    ++i;
  }
  // An empty pair of quotes names nothing and is refused rather than entered.
  if (quoted_.empty()) throw ReadAbandoned("syntax error: empty name");
  pos_ = i + 1;
  return name_token(quoted_.data(), quoted_.size());
}

// Scans digits, dots, 'e', '-' and an exponent's '+', then decides whether the span is a number:
// "2x" or "1.2.3" goes back to bare_name and becomes a species.
Token ReactionLexer::number_or_name() {
  std::size_t start = pos_;
  std::size_t i = start;
  int dots = 0;
  // "+" belongs to an exponent, as printf's %g writes it ("1e+06").
  for (unsigned char c = at(i); c == '-' || c == '.' || c == 'e' || (c >= '0' && c <= '9') ||
                                (c == '+' && i > start && at(i - 1) == 'e');
       c = at(++i))
    if (c == '.') ++dots;
  unsigned char after = at(i);
  // The end of the text ends a number as a blank does.
  bool number = dots < 2 && ((after == 0 || std::strchr("\t\n ;", after)) || unit_at(i, " \t\n,-:;"));
  if (!number) return bare_name(start);
  std::string candidate(text_ + start, i - start);
  Token t;
  t.kind = kTokFloat;
  // The double is kept for durations, and the float is what the model uses.
  t.exact = c_locale_strtod(candidate.c_str());
  t.number = static_cast<float>(t.exact);
  t.text = shown_number(candidate);
  // Read in single precision: beyond its range a number would reach the model as infinity.
  if (!std::isfinite(t.number))
    throw ReadAbandoned(read_message("number too large: %s", shown_number(candidate).c_str()));
  pos_ = i;
  return t;
}

// Six hex digits give 0xRRGGBB00; exactly three are doubled, so "#1a2" gives 0x11AA2200. Seven
// digits take six and leave the seventh for the next token, while four or five are refused.
Token ReactionLexer::colour() {
  Token t;
  t.kind = kTokColour;
  bool six = true;
  for (std::size_t k = 1; k <= 6; ++k) six = six && is_hex(at(pos_ + k));
  if (six) {
    std::uint32_t value = 0;
    for (std::size_t k = 1; k <= 6; ++k) value = value << 4 | hex_value(at(pos_ + k));
    t.colour = value << 8;
    pos_ += 7;
    return t;
  }
  if (is_hex(at(pos_ + 1)) && is_hex(at(pos_ + 2)) && is_hex(at(pos_ + 3)) && !is_hex(at(pos_ + 4))) {
    std::uint32_t value = 0;
    for (std::size_t k = 1; k <= 3; ++k) value = value << 8 | hex_value(at(pos_ + k)) * 0x11;
    t.colour = value << 8;
    pos_ += 4;
    return t;
  }
  std::string shown;
  for (std::size_t k = 1; k <= 6 && at(pos_ + k); ++k) shown.push_back(static_cast<char>(at(pos_ + k)));
  throw ReadAbandoned(read_message("bad colour specification: '#%6.6s'", shown_text(shown).c_str()));
}

// Loops only over blanks, newlines and comments; each other byte ends in exactly one token or a
// throw.
Token ReactionLexer::next_token() {
  for (;;) {
    unsigned char c = at(pos_);
    switch (c) {
      case 0: {
        // A zero byte at the size is the end of the text, one before it is an error.
        if (pos_ < size_) zero_byte();
        Token t;
        t.kind = kTokEof;
        return t;
      }
      case ' ':
      case '\t':
      case '\r':
        ++pos_;
        continue;
      case '\n':
        ++line_;
        ++pos_;
        continue;
      case '/':
        // A lone slash is not a comment; bare_name then refuses it.
        if (at(pos_ + 1) != '/') return bare_name(pos_);
        while (at(pos_) && at(pos_) != '\n') ++pos_;
        if (at(pos_) == '\n') {
          ++line_;
          ++pos_;
        }
        continue;
      default:
        break;
    }
    Token t;
    switch (c) {
      // "->" is tested before the plain minus, which separates the KMs from the Kcat.
      case '-':
        if (at(pos_ + 1) == '>') {
          pos_ += 2;
          t.kind = kTokArrow;
          return t;
        }
        t.kind = kTokMinus;
        break;
      case ':':
        t.kind = kTokColon;
        break;
      case ';':
        t.kind = kTokSemicolon;
        break;
      case ',':
        t.kind = kTokComma;
        break;
      case '|':
        t.kind = kTokBar;
        break;
      case '+':
        t.kind = kTokPlus;
        break;
      case '=':
        t.kind = kTokEquals;
        break;
      case '[':
        t.kind = kTokOpenBracket;
        break;
      case ']':
        t.kind = kTokCloseBracket;
        break;
      case '(':
        t.kind = kTokOpenParen;
        break;
      case ')':
        t.kind = kTokCloseParen;
        break;
      default:
        // Units are tested before names, so a bare mM or uM followed by one of these bytes is
        // always a unit; 'u' and 0xB5 both give micromolar.
        if (unit_at(pos_, " \t\n-+|:;,")) {
          t.kind = c == 'm' ? kTokMilliMolar : kTokMicroMolar;
          pos_ += 2;
          return t;
        }
        if (c == '.' || (c >= '0' && c <= '9')) return number_or_name();
        if (c == '#') return colour();
        if (c == '"') return quoted_name();
        return bare_name(pos_);
    }
    // Every single-byte token from the second switch advances here.
    ++pos_;
    return t;
  }
}
