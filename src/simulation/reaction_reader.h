// The grammar of the reaction-model language, shared by the import reader and the simulator reader.
// The core parses every statement; what a statement leaves behind, and the few places where the two
// readers accept different forms or word a message differently, belong to the reader built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulation/model_refusal.h"
#include "simulation/reaction_lexer.h"

struct ReaderDialect {
  LexerOptions lexer;
  // Spelling of "substrates" in the KM-count messages.
  const char *substrates_word = "substrates";
  // An enzymatic reaction may stop after its products (no KMs, no Kcat).
  bool rates_optional = false;
  // An inhibition may stop after the inhibitor (constant zero).
  bool inhibition_constant_optional = false;
  // A role keyword with its bracketed name may stand without "=" and values.
  bool role_without_values = false;
  // Most values in one initial-value statement.
  std::size_t max_values = 0;
  // Most substrates and products per enzymatic statement; 0 for no limit.
  std::size_t max_substrates = 0;
  std::size_t max_products = 0;
};

class ReactionReader : protected SpeciesNamer {
 public:
  // Reads every statement of the size bytes at text (a byte-order mark before them is skipped, a zero
  // byte among them is an error). On an error the message is shown through show_error and the answer
  // is false.
  bool read(const char *text, std::size_t size);

 protected:
  explicit ReactionReader(const ReaderDialect &dialect) : dialect_(dialect) {}

  // What the statements leave; a hook may throw ReadAbandoned. Absent species are -1.
  virtual std::string species_name(int species) = 0;
  virtual void mass_action(int a, int b, int p1, int p2, const Constant &rate) = 0;
  // km is empty when the statement had no rate part (only where the dialect allows it).
  virtual void enzymatic(int enzyme, const std::vector<int> &substrates, const std::vector<Constant> &km,
                         const std::vector<int> &products, const Constant &kcat) = 0;
  virtual void inhibition(int enzyme, int inhibitor, const Constant &constant) = 0;
  // The number, not rounded to single precision, and its text.
  virtual void duration(double seconds, const std::string &text) = 0;
  virtual void display(int species) = 0;
  virtual void display_colour(int species, std::uint32_t colour) = 0;
  // Sets first's forward link to second and second's backward link to first; -1 on one side clears
  // the other side's link.
  virtual void link(int first, int second) = 0;
  // role 0 input, 1 output, 2 excess, 3 none.
  virtual void role(int species, int role) = 0;
  // The values of an initial-value statement, in mM.
  virtual void values(int species, const std::vector<Constant> &millimolar) = 0;
  // After each statement; false ends the read (the message already shown).
  virtual bool after_statement() { return true; }
  // Shows the message of an abandoned read; line is the line counter at that moment, subject what the
  // statement was about as far as it was read.
  virtual void show_error(const ReadAbandoned &error, int line, const StatementSubject &subject) = 0;

  // A duration's whole seconds as a message writes them: the number as written once it is past what
  // a double holds exactly.
  static std::string whole_seconds(double seconds, const std::string &text);

  // While a hook runs: the line counter, and what the statement is about as far as it was read.
  int line() const;
  const StatementSubject &subject() const { return subject_; }

 private:
  Token get_token();
  void push_token(const Token &token);
  Token expect(TokenKind wanted);
  [[noreturn]] void unexpected(TokenKind wanted, const Token &got);
  Constant read_concentration();
  std::string quoted(int species);
  void name_reaction(const char *prefix, const std::vector<int> &left, const std::vector<int> &right);
  int read_linked_list(int head);
  void read_values(int species);
  void parse_statement();
  void parse_reaction(int first);
  void parse_mass_action(int a, int b);
  void parse_enzyme_statement(int enzyme);
  void parse_initial_values(int role_keyword);
  void parse_display();

  ReaderDialect dialect_;
  std::unique_ptr<ReactionLexer> lexer_;
  Token pushed_;
  StatementSubject subject_;
};
