// The key of a model's name against the label the native reader makes of it: for every name of a
// few characters (scripts, braces, escapes, blanks, characters left out, Greek and Latin-1 letters)
// and many longer ones, the key is the structure of the label read, so that names have one key
// exactly when their nodes would be one species.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/label_characters.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "document/status.h"
#include "document/std_char.h"
#include "simulation/import_writer.h"
#include "support/label_structure.h"

namespace {

void quiet(const char *) {}

// A name as the import reader stores it: a backslash before each bracket.
std::string stored(const std::string &name) {
  std::string out;
  for (char c : name) {
    if (c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

// The network the import would write for one species of that name, read back.
std::unique_ptr<Network> read_species(const std::string &label_text) {
  const std::string text = "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{" + label_text + "}-]\n]\n";
  return read_network_text(text.c_str());
}

struct Checked {
  std::unique_ptr<Network> net;
  std::string name;
};

class LabelKeys {
 public:
  // Checks the key of the name against its label, and its label against the first of its key.
  void check(const std::string &name) {
    const std::string text = native_label_text(stored(name));
    const std::string key = label_key(text);
    std::unique_ptr<Network> net = read_species(text);
    ASSERT_TRUE(net) << name;
    ASSERT_EQ(net->node_count(), 1) << name;
    Char *label = net->nodes()[0]->label.get();
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->kind(), kind_line);
    ASSERT_EQ(key, test_support::line_structure(static_cast<Line &>(*label)))
        << "name '" << name << "' written '" << text << "'";
    auto first = firsts_.find(key);
    if (first == firsts_.end()) {
      firsts_.emplace(key, Checked{std::move(net), name});
      return;
    }
    EXPECT_TRUE(first->second.net->nodes()[0]->label->equals(label))
        << "'" << name << "' and '" << first->second.name << "'";
  }
  std::size_t keys() const { return firsts_.size(); }

 private:
  std::map<std::string, Checked> firsts_;
};

const std::vector<std::string> kPieces = {"a",  "b",        "_", "^", "{", "}",        "\\",       " ",   "#",
                                          "\t", "\xD0\x94", "[", "<", "]", "\xCE\xB1", "\xC3\xA9", "\xE9"};

}  // namespace

TEST(LabelKey, IsTheStructureOfTheLabelReadForEveryShortName) {
  set_status_sink(quiet);
  LabelKeys keys;
  std::vector<std::string> names = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string &name : names)
      for (const std::string &piece : kPieces) longer.push_back(name + piece);
    for (const std::string &name : longer) keys.check(name);
    names.swap(longer);
  }
  // Names that read alike are among them: "a_b" and "a_{b}", and a name and itself with a character
  // left out.
  EXPECT_LT(keys.keys(), 17u + 17u * 17u + 17u * 17u * 17u);
  set_status_sink(nullptr);
}

TEST(LabelKey, IsTheStructureOfTheLabelReadForLongerNames) {
  set_status_sink(quiet);
  LabelKeys keys;
  // Deep scripts, scripts replaced, marks with nothing to take, and groups the reader stops making.
  std::vector<std::string> table = {
      "a_b",        "a_{b}", "a_b_c",         "a_c",  "a_{b}^{c}", "a^c_b",      "a__b",
      "a_\\_b",     "_{x}",  "\\_x",          "a_{}", "a",         "a_\xD0\x94", "a_\320\224b",
      "\xD0\x94_b", "\\_b",  "a_{b_{c_{d}}}", "K_m",  "K_{m}"};
  table.push_back(std::string(40, '{') + "x" + std::string(40, '}'));
  table.push_back("a" + std::string(40, '_') + "b");
  std::string deep = "a";
  for (int i = 0; i < 40; ++i) deep += "_{b";
  table.push_back(deep + std::string(40, '}'));
  for (const std::string &name : table) keys.check(name);
  std::mt19937 random(68);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1), length(4, 14);
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    for (std::size_t n = length(random); n > 0; --n) name += kPieces[piece(random)];
    keys.check(name);
  }
  set_status_sink(nullptr);
}
