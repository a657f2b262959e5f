/*
 * Parses the statements of a reaction-model text by recursive descent over ReactionLexer tokens
 * with a one-token pushback, and hands each parsed piece to a virtual hook of the derived reader.
 * read drives the loop: for each statement it clears the subject, dispatches through
 * parse_statement, calls after_statement, then demands the ';'. The parse functions set subject_
 * as soon as they know what a statement is about, so a ReadAbandoned thrown later, by the grammar
 * or by a hook, is shown with that reaction or species. The dialect decides the optional forms,
 * the limits and one word of the messages.
 */
#include "simulation/reaction_reader.h"

#include <cmath>

#include "common/message_names.h"
#include "common/text_input.h"
#include "simulation/read_message.h"

bool ReactionReader::read(const char *text, std::size_t size) {
  SpeciesNamer &namer = *this;
  // A new lexer for each read, with the reader itself as its namer, so names enter the derived
  // reader's species table.
  lexer_ = std::make_unique<ReactionLexer>(text, size, dialect_.lexer, namer);
  pushed_ = Token();
  bool ok = true;
  try {
    for (;;) {
      subject_ = StatementSubject();
      // The first token is read only to detect the end of the text, then pushed back for
      // parse_statement.
      Token t = get_token();
      if (t.kind == kTokEof) break;
      push_token(t);
      parse_statement();
      // The hook runs before the ';' is checked, so it sees the statement even when the semicolon
      // is missing.
      if (!after_statement()) {
        ok = false;
        break;
      }
      expect(kTokSemicolon);
    }
  } catch (const ReadAbandoned &error) {
    show_error(error, lexer_->line(), subject_);
    ok = false;
  }
  // Without a lexer, line() answers 0 again once the read is over.
  lexer_.reset();
  pushed_ = Token();
  subject_ = StatementSubject();
  return ok;
}

std::string ReactionReader::whole_seconds(double seconds, const std::string &text) {
  // Every whole number up to 2^53 has its exact digits in a double.
  if (!(seconds < 9007199254740992.0)) return text;
  return read_message("%.0f", std::floor(seconds));
}

int ReactionReader::line() const { return lexer_ ? lexer_->line() : 0; }

// Marked, so that wherever the message is shown the name gives up its middle before the words do.
std::string ReactionReader::quoted(int species) { return "\"" + message_name(species_name(species)) + "\""; }

// With prefix "reaction ", left {A, B} and right {C} the subject reads reaction "A" + "B" -> "C".
void ReactionReader::name_reaction(const char *prefix, const std::vector<int> &left,
                                   const std::vector<int> &right) {
  std::string text = prefix;
  for (std::size_t i = 0; i < left.size(); ++i) text += (i ? " + " : "") + quoted(left[i]);
  text += " ->";
  for (std::size_t i = 0; i < right.size(); ++i) text += (i ? " + " : " ") + quoted(right[i]);
  subject_ = {StatementSubject::reaction, text};
}

// Kind kTokRingur marks an empty slot; the lexer never produces it. There is only one slot, so
// each push must be followed by a get before the next push.
Token ReactionReader::get_token() {
  if (pushed_.kind != kTokRingur) {
    Token t = pushed_;
    pushed_ = Token();
    return t;
  }
  return lexer_->next_token();
}

void ReactionReader::push_token(const Token &token) { pushed_ = token; }

// A number is quoted as written, a species by its marked name, and any other token by its kind's
// text.
void ReactionReader::unexpected(TokenKind wanted, const Token &got) {
  if (got.kind == kTokFloat)
    throw ReadAbandoned(read_message("'%s' expected, got: '%s'", token_names[wanted], got.text.c_str()));
  std::string what = got.kind == kTokIdent ? message_name(species_name(got.species)) : token_names[got.kind];
  throw ReadAbandoned(read_message("'%s' expected, got: '%s'", token_names[wanted], what.c_str()));
}

Token ReactionReader::expect(TokenKind wanted) {
  Token t = get_token();
  if (t.kind != wanted) unexpected(wanted, t);
  return t;
}

// The unit is mandatory; "250 uM" gives 0.25 mM with text "250 uM".
Constant ReactionReader::read_concentration() {
  const Token number = expect(kTokFloat);
  Token unit = get_token();
  if (unit.kind == kTokMilliMolar || unit.kind == kTokMicroMolar) {
    Constant c;
    c.value = unit.kind == kTokMilliMolar ? number.number : number.number / 1000.0f;
    c.text = number.text + " " + token_names[unit.kind];
    return c;
  }
  throw ReadAbandoned(read_message("%s or %s expected, got %s", token_names[kTokMicroMolar],
                                   token_names[kTokMilliMolar], token_names[unit.kind]));
}

// Example: "linked (A, B, C)" links A to B and B to C, clears A's backward link and C's forward
// link, and answers C. With a head S, S is linked to A first, and S's backward link is cleared
// instead of A's.
int ReactionReader::read_linked_list(int head) {
  // The opening parenthesis has been read when a head is given.
  if (head < 0) expect(kTokOpenParen);
  int first = expect(kTokIdent).species;
  if (head >= 0) {
    link(head, first);
  } else {
    head = first;
  }
  int last = first;
  for (;;) {
    Token t = get_token();
    if (t.kind == kTokCloseParen) break;
    if (t.kind != kTokComma)
      throw ReadAbandoned(read_message("'%s' or '%s' expected, got '%s'", token_names[kTokComma],
                                       token_names[kTokCloseParen], token_names[t.kind]));
    int next = expect(kTokIdent).species;
    link(last, next);
    last = next;
  }
  link(-1, head);
  link(last, -1);
  return last;
}

// Collects the comma-separated concentrations and ranges of one initial-value statement, capped at
// the dialect's max_values, and hands them to the values hook.
void ReactionReader::read_values(int species) {
  std::vector<Constant> list;
  auto store = [&](const Constant &c) {
    if (list.size() >= dialect_.max_values)
      throw ReadAbandoned(
          read_message("too much initial concentrations (max = %d)", static_cast<int>(dialect_.max_values)));
    list.push_back(c);
  };
  // A value a range makes was never written: it is shown in mM.
  auto made = [](float v) { return Constant{v, read_message("%g mM", static_cast<double>(v))}; };
  const Constant first = read_concentration();
  float last = first.value;
  store(first);
  for (;;) {
    Token t = get_token();
    if (t.kind == kTokComma) {
      const Constant c = read_concentration();
      last = c.value;
      store(c);
    } else if (t.kind == kTokArrow) {
      float a = last;
      float b = read_concentration().value;
      expect(kTokColon);
      const Constant written_step = read_concentration();
      const float step = written_step.value;
      // A step of nothing never reaches the range's end (and one written below single precision's
      // smallest number is nothing once read).
      if (!(step > 0.0f))
        throw ReadAbandoned(read_message("range step must be above 0, got %s", written_step.text.c_str()));
      if (a > b) {
        // Stored ascending: the range overwrites the position of its start.
        list.pop_back();
        for (float v = b; v <= a; v += step) store(made(v));
      } else {
        float v = a + step;
        for (; v <= b; v += step) store(made(v));
        last = v;
      }
    } else {
      // The token that ends the values is left for the caller, normally the ';' that read expects.
      push_token(t);
      break;
    }
  }
  values(species, list);
}

// Called after the arrow: one or two products, then '|' and a rate with no unit. "A + B -> C |
// 1e6" calls mass_action(A, B, C, -1, ...).
void ReactionReader::parse_mass_action(int a, int b) {
  int p1 = expect(kTokIdent).species;
  int p2 = -1;
  Token t = get_token();
  if (t.kind == kTokPlus) {
    p2 = expect(kTokIdent).species;
    expect(kTokBar);
  } else if (t.kind != kTokBar) {
    throw ReadAbandoned(read_message("'%s' expected, got '%s'", token_names[kTokBar], token_names[t.kind]));
  }
  std::vector<int> reactants{a}, products{p1};
  if (b >= 0) reactants.push_back(b);
  if (p2 >= 0) products.push_back(p2);
  // The subject is set before the rate, so an error in the rate names the reaction.
  name_reaction("reaction ", reactants, products);
  const Token rate = expect(kTokFloat);
  mass_action(a, b, p1, p2, {rate.number, rate.text});
}

// Reads what follows "E :": either an inhibition "E : I | K" or an enzymatic reaction "E : S1 + S2
// -> P | 1 mM, 2 mM - 50".
void ReactionReader::parse_enzyme_statement(int enzyme) {
  int first = expect(kTokIdent).species;
  Token t = get_token();
  if (t.kind == kTokBar || (t.kind == kTokSemicolon && dialect_.inhibition_constant_optional))
    subject_ = {StatementSubject::reaction, "inhibition " + quoted(enzyme) + " : " + quoted(first)};
  if (t.kind == kTokBar) {
    inhibition(enzyme, first, read_concentration());
    return;
  }
  // The ';' is pushed back for read's expect, and the inhibition gets a zero constant.
  if (t.kind == kTokSemicolon && dialect_.inhibition_constant_optional) {
    push_token(t);
    inhibition(enzyme, first, Constant());
    return;
  }
  auto too_many = [](const char *what, std::size_t max) {
    return ReadAbandoned(read_message("too many %s (max = %d)", what, static_cast<int>(max)));
  };
  std::vector<int> substrates{first};
  while (t.kind == kTokPlus) {
    // The count is checked before adding, so a limit of 8 allows eight substrates and refuses the
    // ninth.
    if (dialect_.max_substrates && substrates.size() >= dialect_.max_substrates)
      throw too_many("substrates", dialect_.max_substrates);
    substrates.push_back(expect(kTokIdent).species);
    t = get_token();
  }
  if (t.kind != kTokArrow) throw ReadAbandoned(read_message("arrow expected, got %s", token_names[t.kind]));
  std::vector<int> products{expect(kTokIdent).species};
  t = get_token();
  while (t.kind == kTokPlus) {
    if (dialect_.max_products && products.size() >= dialect_.max_products)
      throw too_many("products", dialect_.max_products);
    products.push_back(expect(kTokIdent).species);
    t = get_token();
  }
  name_reaction(("reaction " + quoted(enzyme) + " : ").c_str(), substrates, products);
  if (t.kind != kTokBar) {
    if (!dialect_.rates_optional)
      throw ReadAbandoned(read_message("vertical bar expected, got %s", token_names[t.kind]));
    // The ending token goes back to read, and the hook gets an empty km and a zero Kcat.
    push_token(t);
    enzymatic(enzyme, substrates, {}, products, Constant());
    return;
  }
  std::vector<Constant> km{read_concentration()};
  for (;;) {
    t = get_token();
    if (t.kind == kTokMinus) break;
    if (t.kind != kTokComma) throw ReadAbandoned("Kcat missing");
    // One KM per substrate exactly: with one substrate, "| 1 mM, 2 mM" fails here with more KM's
    // (2) than substrates (1).
    if (km.size() + 1 > substrates.size())
      throw ReadAbandoned(read_message("more KM's (%d) than %s (%d)", static_cast<int>(km.size() + 1),
                                       dialect_.substrates_word, static_cast<int>(substrates.size())));
    km.push_back(read_concentration());
  }
  if (km.size() < substrates.size())
    throw ReadAbandoned(read_message("more %s (%d) than KM's (%d)", dialect_.substrates_word,
                                     static_cast<int>(substrates.size()), static_cast<int>(km.size())));
  const Token kcat = expect(kTokFloat);
  enzymatic(enzyme, substrates, km, products, {kcat.number, kcat.text});
}

// The token after the first name decides: '+' or '->' starts a mass-action reaction with it as a
// reactant, and ':' makes it the enzyme.
void ReactionReader::parse_reaction(int first) {
  Token t = get_token();
  switch (t.kind) {
    case kTokPlus: {
      int b = expect(kTokIdent).species;
      expect(kTokArrow);
      parse_mass_action(first, b);
      return;
    }
    case kTokArrow:
      parse_mass_action(first, -1);
      return;
    case kTokColon:
      parse_enzyme_statement(first);
      return;
    default:
      throw ReadAbandoned(read_message("'%s' or '%s' expected, got '%s'", token_names[kTokArrow],
                                       token_names[kTokPlus], token_names[t.kind]));
  }
}

// role_keyword is -1 when the '[' has already been read by parse_statement; that form passes role
// 3 (none) to the role hook.
void ReactionReader::parse_initial_values(int role_keyword) {
  if (role_keyword >= 0) expect(kTokOpenBracket);
  int species = expect(kTokIdent).species;
  expect(kTokCloseBracket);
  subject_ = {StatementSubject::initial_value, "initial concentration of " + quoted(species)};
  role(species, role_keyword >= 0 ? role_keyword : 3);
  Token t = get_token();
  if (t.kind != kTokEquals) {
    // Only a role keyword may stand without values, and only where the dialect allows it; the
    // token goes back for read.
    if (role_keyword >= 0 && dialect_.role_without_values) {
      push_token(t);
      return;
    }
    unexpected(kTokEquals, t);
  }
  t = get_token();
  // "[S] = (A, B) 1 mM" links S before A and B, then reads the values for S.
  if (t.kind == kTokOpenParen)
    read_linked_list(species);
  else
    push_token(t);
  read_values(species);
}

// "display (A #f00, B)": at least one species, each followed by any number of colours, separated
// by commas.
void ReactionReader::parse_display() {
  expect(kTokOpenParen);
  for (;;) {
    int species = expect(kTokIdent).species;
    display(species);
    for (;;) {
      Token t = get_token();
      if (t.kind == kTokColour) {
        display_colour(species, t.colour);
        continue;
      }
      if (t.kind == kTokCloseParen) return;
      if (t.kind == kTokComma) break;
      throw ReadAbandoned(read_message("'%s', '%s', #rrggbb or #rgb expected, got '%s'",
                                       token_names[kTokComma], token_names[kTokCloseParen],
                                       token_names[t.kind]));
    }
  }
}

void ReactionReader::parse_statement() {
  Token t = get_token();
  switch (t.kind) {
    case kTokIdent:
      parse_reaction(t.species);
      return;
    case kTokDuration: {
      expect(kTokEquals);
      const Token seconds = expect(kTokFloat);
      // The duration hook gets the double, not the float, so a whole number of seconds up to 32
      // bits arrives exactly.
      duration(seconds.exact, seconds.text);
      return;
    }
    case kTokDisplay:
      parse_display();
      return;
    case kTokLinked:
      read_linked_list(-1);
      return;
    case kTokInput:
      parse_initial_values(0);
      return;
    case kTokOutput:
      parse_initial_values(1);
      return;
    case kTokExcess:
      parse_initial_values(2);
      return;
    case kTokOpenBracket:
      parse_initial_values(-1);
      return;
    // Any other token, including a stray ';', is refused with this one message.
    default:
      throw ReadAbandoned("syntax error: enzyme name expected");
  }
}
