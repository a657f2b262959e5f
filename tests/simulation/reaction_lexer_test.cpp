#include "simulation/reaction_lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "simulation/model_records.h"

namespace {

class TableNamer : public SpeciesNamer {
 public:
  int enter_species(const char *name, std::size_t length) override {
    std::string n(name, length);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == n) return static_cast<int>(i);
    names.push_back(n);
    return static_cast<int>(names.size() - 1);
  }
  std::vector<std::string> names;
};

LexerOptions import_options() {
  LexerOptions o;
  o.escape_brackets = true;
  o.max_quoted_name = kImportMaxQuotedName;
  return o;
}

LexerOptions sim_options() { return LexerOptions(); }

// The tokens of text, one word each ("A" for a name, "#rrggbb00" for a colour, numbers with %g,
// kind names otherwise), or "error: <message>" in place of the token that failed.
std::string lex(const std::string &text, const LexerOptions &options, int *line = nullptr) {
  TableNamer namer;
  ReactionLexer lexer(text.data(), text.size(), options, namer);
  std::string out;
  try {
    for (int guard = 0; guard < 100; ++guard) {
      Token t = lexer.next_token();
      if (!out.empty()) out += ' ';
      char buf[64];
      switch (t.kind) {
        case kTokIdent:
          out += "<" + namer.names[t.species] + ">";
          EXPECT_EQ(t.length, namer.names[t.species].size());
          break;
        case kTokFloat:
          std::snprintf(buf, sizeof buf, "%g", static_cast<double>(t.number));
          out += buf;
          break;
        case kTokColour:
          std::snprintf(buf, sizeof buf, "#%08x", t.colour);
          out += buf;
          break;
        default:
          out += token_names[t.kind];
      }
      if (t.kind == kTokEof) break;
    }
  } catch (const ReadAbandoned &e) {
    if (!out.empty()) out += ' ';
    out += std::string("error: ") + e.what();
  }
  if (line) *line = lexer.line();
  return out;
}

struct LexCase {
  const char *text;
  const char *import_tokens;
  // Null when the simulator reader gives the same tokens.
  const char *sim_tokens;
};

const LexCase lex_cases[] = {
    {"A -> B | 0.5;", "<A> -> <B> | 0.5 ; EOF", nullptr},
    {":;,|+-=[]()->", ": ; , | + - = [ ] ( ) -> EOF", nullptr},
    {"duration display linked input output excess", "duration display linked input output excess EOF",
     nullptr},
    // Keywords are whole words and case-sensitive; quoting does not protect them.
    {"durations Duration \"duration\" \"linked\"", "<durations> <Duration> duration linked EOF", nullptr},
    // Numbers: exponents, a leading dot, atof prefixes.
    {"1e-3 .5 7. 1-2 1e ", "0.001 0.5 7 1 1 EOF", nullptr},
    // Beyond single precision: refused where it stands.
    {"1 1e999 ", "1 error: number too large: 1e999", nullptr},
    {". ", "0 EOF", nullptr},
    // Exponents as %g writes them.
    {"1e+06 2.5e+3mM; 1e+x", "1e+06 2500 mM ; <1e> + <x> EOF", nullptr},
    // A number must be followed by a blank, ";" or a unit; otherwise it is a name.
    {"1,5;", "<1> , 5 ; EOF", nullptr},
    {"2) 3:", "<2> ) <3> : EOF", nullptr},
    {"7", "7 EOF", nullptr},
    {"1.2.3 ", "<1.2.3> EOF", nullptr},
    {"1->", "<1> -> EOF", nullptr},
    {"4\t5\n6;", "4 5 6 ; EOF", nullptr},
    // Units directly after a number.
    {"12mM;", "12 mM ; EOF", nullptr},
    {"12mM|", "<12mM> | EOF", nullptr},
    {"12mM+", "<12mM> + EOF", nullptr},
    {"12mM", "12 mM EOF", nullptr},
    {"3uM,4\xb5M-", "3 uM , 4 uM - EOF", nullptr},
    {"5mMx", "<5mMx> EOF", nullptr},
    // Units standing alone take more followers than after a number.
    {"mM+ uM| \xb5M: mM", "mM + uM | uM : mM EOF", nullptr},
    {"mMx um mm", "<mMx> <um> <mm> EOF", nullptr},
    // Colours; the error shows the six characters after "#" in a field of six.
    {"#0f0 #00ff00 #ABCdef", "#00ff0000 #00ff0000 #abcdef00 EOF", nullptr},
    {"#0f0;#1234567;", "#00ff0000 ; #12345600 7 ; EOF", nullptr},
    {"#0f0f", "error: bad colour specification: '#  0f0f'", nullptr},
    {"#0f0f0", "error: bad colour specification: '# 0f0f0'", nullptr},
    {"#0f0f0f0f", "#0f0f0f00 <0f> EOF", nullptr},
    {"#xyz", "error: bad colour specification: '#   xyz'", nullptr},
    {"#12x456", "error: bad colour specification: '#12x456'", nullptr},
    {"#", "error: bad colour specification: '#      '", nullptr},
    // Comments and blanks; a carriage return is skipped between tokens but belongs to a bare name.
    {"// comment\nA//c\n B\r\n\rC;", "<A> <B\r> <C> ; EOF", nullptr},
    {"A // no newline at the end", "<A> EOF", nullptr},
    // Bare names take every character but the separators.
    {"a!$*'._# \xe9t\xe9 x\"y", "<a!$*'._#> <\xe9t\xe9> <x\"y> EOF", nullptr},
    {"A AB A", "<A> <AB> <A> EOF", nullptr},
    {"A\tB", "<A> <B> EOF", nullptr},
    // Quoted names.
    {"\"a b;c\" \"A[1]\"", "<a b;c> <A\\[1\\]> EOF", "<a b;c> <A[1]> EOF"},
    {"\"\"", "error: syntax error: empty name", nullptr},
    {"\"abc", "error: unterminated name: '\" abc ...'", nullptr},
    {"\"ab\ncd\"", "error: '\n' inside a name: '\"  ab ...'", nullptr},
    {"\"abcdef\n\"", "error: '\n' inside a name: '\"abcd ...'", nullptr},
    {"/", "error: syntax error: unexpected '/'", nullptr},
    {"A / B", "<A> error: syntax error: unexpected '/'", nullptr},
};

TEST(ReactionLexer, TokensOfBothReaders) {
  for (const LexCase &c : lex_cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex(c.text, import_options()), c.import_tokens);
    EXPECT_EQ(lex(c.text, sim_options()), c.sim_tokens ? c.sim_tokens : c.import_tokens);
  }
}

TEST(ReactionLexer, EmbeddedZeroIsAnError) {
  std::string text("A\0B", 3);
  EXPECT_EQ(lex(text, sim_options()), "<A> error: zero byte before the end of the text");
  // A colour cut short by the zero does not look beyond it.
  EXPECT_EQ(lex(std::string("#abc\0def", 8), sim_options()), "#aabbcc00 error: zero byte before the end of the text");
  EXPECT_EQ(lex(std::string("#ab\0cdef", 8), sim_options()), "error: bad colour specification: '#    ab'");
}

TEST(ReactionLexer, CountsLines) {
  int line = 0;
  lex("A\n// c\n\nB\r\n", sim_options(), &line);
  EXPECT_EQ(line, 5);
  lex("A\n\"x\ny\"", import_options(), &line);
  EXPECT_EQ(line, 3);  // the newline inside the name counts before the error
}

TEST(ReactionLexer, QuotedNameLimitOfTheImportReader) {
  std::string ok = "\"" + std::string(kImportMaxQuotedName, 'n') + "\"";
  std::string too_long = "\"" + std::string(kImportMaxQuotedName + 1, 'n') + "\"";
  // Escapes count: 1024 brackets make 2048 bytes.
  std::string brackets = "\"" + std::string(kImportMaxQuotedName / 2, '[') + "\"";
  std::string brackets_long = "\"" + std::string(kImportMaxQuotedName / 2 + 1, '[') + "\"";
  const std::string message = "error: name too long (max = 2048)";
  EXPECT_EQ(lex(ok, import_options()), "<" + std::string(kImportMaxQuotedName, 'n') + "> EOF");
  EXPECT_EQ(lex(too_long, import_options()), message);
  EXPECT_NE(lex(brackets, import_options()).find("EOF"), std::string::npos);
  EXPECT_EQ(lex(brackets_long, import_options()), message);
  // The simulator reader has no such limit.
  EXPECT_EQ(lex(too_long, sim_options()), "<" + std::string(kImportMaxQuotedName + 1, 'n') + "> EOF");
}

}  // namespace
