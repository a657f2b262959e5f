#include "simulation/reaction_reader.h"

#include "common/text_input.h"
#include "simulation/read_message.h"

bool ReactionReader::read(const char *text, std::size_t size) {
  SpeciesNamer &namer = *this;
  lexer_ = std::make_unique<ReactionLexer>(text, size, dialect_.lexer, namer);
  pushed_ = Token();
  bool ok = true;
  try {
    for (;;) {
      Token t = get_token();
      if (t.kind == kTokEof) break;
      push_token(t);
      parse_statement();
      if (!after_statement()) {
        ok = false;
        break;
      }
      expect(kTokSemicolon);
    }
  } catch (const ReadAbandoned &error) {
    show_error(error, lexer_->line());
    ok = false;
  }
  lexer_.reset();
  pushed_ = Token();
  return ok;
}

Token ReactionReader::get_token() {
  if (pushed_.kind != kTokRingur) {
    Token t = pushed_;
    pushed_ = Token();
    return t;
  }
  return lexer_->next_token();
}

void ReactionReader::push_token(const Token &token) { pushed_ = token; }

void ReactionReader::unexpected(TokenKind wanted, const Token &got) {
  if (got.kind == kTokFloat)
    throw ReadAbandoned(
        read_message("'%s' expected, got: '%g'", token_names[wanted], static_cast<double>(got.number)));
  std::string what = got.kind == kTokIdent ? shown_text(species_name(got.species)) : token_names[got.kind];
  throw ReadAbandoned(read_message("'%s' expected, got: '%s'", token_names[wanted], what.c_str()));
}

Token ReactionReader::expect(TokenKind wanted) {
  Token t = get_token();
  if (t.kind != wanted) unexpected(wanted, t);
  return t;
}

float ReactionReader::read_concentration() {
  float value = expect(kTokFloat).number;
  Token unit = get_token();
  if (unit.kind == kTokMilliMolar) return value;
  if (unit.kind == kTokMicroMolar) return value / 1000.0f;
  throw ReadAbandoned(read_message("%s or %s expected, got %s", token_names[kTokMicroMolar],
                                   token_names[kTokMilliMolar], token_names[unit.kind]));
}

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

void ReactionReader::read_values(int species) {
  std::vector<float> list;
  auto store = [&](float v) {
    if (list.size() >= dialect_.max_values)
      throw ReadAbandoned(
          read_message("too much initial concentrations (max = %d)", static_cast<int>(dialect_.max_values)));
    list.push_back(v);
  };
  float last = read_concentration();
  store(last);
  for (;;) {
    Token t = get_token();
    if (t.kind == kTokComma) {
      last = read_concentration();
      store(last);
    } else if (t.kind == kTokArrow) {
      float a = last;
      float b = read_concentration();
      expect(kTokColon);
      float step = read_concentration();
      if (a > b) {
        // Stored ascending: the range overwrites the position of its start.
        list.pop_back();
        for (float v = b; v <= a; v += step) store(v);
      } else {
        float v = a + step;
        for (; v <= b; v += step) store(v);
        last = v;
      }
    } else {
      push_token(t);
      break;
    }
  }
  values(species, list);
}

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
  float rate = expect(kTokFloat).number;
  mass_action(a, b, p1, p2, rate);
}

void ReactionReader::parse_enzyme_statement(int enzyme) {
  int first = expect(kTokIdent).species;
  Token t = get_token();
  if (t.kind == kTokBar) {
    inhibition(enzyme, first, read_concentration());
    return;
  }
  if (t.kind == kTokSemicolon && dialect_.inhibition_constant_optional) {
    push_token(t);
    inhibition(enzyme, first, 0.0f);
    return;
  }
  auto too_many = [](const char *what, std::size_t max) {
    return ReadAbandoned(read_message("too many %s (max = %d)", what, static_cast<int>(max)));
  };
  std::vector<int> substrates{first};
  while (t.kind == kTokPlus) {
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
  if (t.kind != kTokBar) {
    if (!dialect_.rates_optional)
      throw ReadAbandoned(read_message("vertical bar expected, got %s", token_names[t.kind]));
    push_token(t);
    enzymatic(enzyme, substrates, {}, products, 0.0f);
    return;
  }
  std::vector<float> km{read_concentration()};
  for (;;) {
    t = get_token();
    if (t.kind == kTokMinus) break;
    if (t.kind != kTokComma) throw ReadAbandoned("Kcat missing");
    if (km.size() + 1 > substrates.size())
      throw ReadAbandoned(read_message("more KM's (%d) than %s (%d)", static_cast<int>(km.size() + 1),
                                       dialect_.substrates_word, static_cast<int>(substrates.size())));
    km.push_back(read_concentration());
  }
  if (km.size() < substrates.size())
    throw ReadAbandoned(read_message("more %s (%d) than KM's (%d)", dialect_.substrates_word,
                                     static_cast<int>(substrates.size()), static_cast<int>(km.size())));
  float kcat = expect(kTokFloat).number;
  enzymatic(enzyme, substrates, km, products, kcat);
}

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

void ReactionReader::parse_initial_values(int role_keyword) {
  if (role_keyword >= 0) expect(kTokOpenBracket);
  int species = expect(kTokIdent).species;
  expect(kTokCloseBracket);
  role(species, role_keyword >= 0 ? role_keyword : 3);
  Token t = get_token();
  if (t.kind != kTokEquals) {
    if (role_keyword >= 0 && dialect_.role_without_values) {
      push_token(t);
      return;
    }
    unexpected(kTokEquals, t);
  }
  t = get_token();
  if (t.kind == kTokOpenParen)
    read_linked_list(species);
  else
    push_token(t);
  read_values(species);
}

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
    case kTokDuration:
      expect(kTokEquals);
      duration(expect(kTokFloat).exact);
      return;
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
    default:
      throw ReadAbandoned("syntax error: enzyme name expected");
  }
}
