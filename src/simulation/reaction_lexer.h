// The lexer of the reaction-model language, shared by the import reader and the simulator reader.
// Errors leave through ReadAbandoned, which the reader's entry point catches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// Token kinds; the number indexes token_names, whose texts appear in messages.
enum TokenKind : int {
  kTokRingur = 0,
  kTokEof,
  kTokIdent,
  kTokFloat,
  kTokColour,
  kTokMilliMolar,
  kTokMicroMolar,
  kTokDuration,
  kTokDisplay,
  kTokLinked,
  kTokInput,
  kTokOutput,
  kTokExcess,
  kTokColon,
  kTokSemicolon,
  kTokComma,
  kTokBar,
  kTokPlus,
  kTokMinus,
  kTokArrow,
  kTokEquals,
  kTokOpenBracket,
  kTokCloseBracket,
  kTokOpenParen,
  kTokCloseParen,
  kTokenKinds
};

extern const char *const token_names[kTokenKinds];

// Whether a name reads as a keyword of the language, quoted or not, and so names no species.
bool reaction_keyword(const char *name, std::size_t length);

struct Token {
  TokenKind kind = kTokRingur;
  // kTokIdent: the species, as the reader's species table numbers it.
  int species = -1;
  // kTokFloat: the number, and in double precision, which holds every whole number of 32 bits (a
  // duration) exactly.
  float number = 0.0f;
  double exact = 0.0;
  // kTokFloat: the number as written, which messages quote.
  std::string text;
  // kTokColour: 0xRRGGBB00.
  std::uint32_t colour = 0;
  // kTokIdent: the name's length as entered.
  std::size_t length = 0;
};

// Abandons a read; plain messages are shown without the import reader's line number.
struct ReadAbandoned : std::runtime_error {
  bool plain;
  explicit ReadAbandoned(const std::string &message, bool plain_message = false)
      : std::runtime_error(message), plain(plain_message) {}
};

// Enters names into a reader's species table.
class SpeciesNamer {
 public:
  virtual ~SpeciesNamer() = default;
  // Finds or enters the name; throws ReadAbandoned when the table is full.
  virtual int enter_species(const char *name, std::size_t length) = 0;
};

struct LexerOptions {
  // The import reader writes a backslash before every '[' and ']' of a quoted name.
  bool escape_brackets = false;
  // Longest quoted name after escaping; 0 for no limit.
  std::size_t max_quoted_name = 0;
};

class ReactionLexer {
 public:
  // The size bytes at text, behind a byte-order mark if they start with one. A zero byte among them
  // is an error at its line: a text ends at its size only, so that nothing after such a byte is
  // dropped unseen.
  ReactionLexer(const char *text, std::size_t size, const LexerOptions &options, SpeciesNamer &namer);

  // Skips blanks and comments and reads one token.
  Token next_token();
  int line() const { return line_; }

 private:
  unsigned char at(std::size_t i) const { return i < size_ ? static_cast<unsigned char>(text_[i]) : 0; }
  bool unit_at(std::size_t i, const char *followers) const;
  Token name_token(const char *name, std::size_t length);
  Token bare_name(std::size_t start);
  Token quoted_name();
  Token number_or_name();
  Token colour();
  [[noreturn]] void zero_byte();

  const char *text_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int line_ = 1;
  LexerOptions options_;
  SpeciesNamer &namer_;
  std::string quoted_;
};
