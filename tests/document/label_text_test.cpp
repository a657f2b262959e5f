// Text as written: what a label holds of UTF-8 text (Latin-1 as itself, a Greek letter as the Symbol
// face's letter, anything else left out with a message that names it and the read counted
// incomplete), through the label reader, the native text and XML files and the SBML names; the
// byte-order mark before a file's text; file excerpts in messages shown on one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "document/font_metrics.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"

using label_test::native;
using label_test::read_label;
using label_test::StatusLog;

namespace {

constexpr std::uint32_t kSymbolOfStart = 227;  // font 67 (Arial, 14 pixels) in the Symbol face

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The codes of a label with a "*" after each character in the Symbol face.
std::string codes_and_faces(Line &line) {
  std::string out;
  for (int i = 0; i + 1 < line.count(); ++i) {
    Char *c = line.child(i);
    if (c->kind() != kind_std_char) {
      out += '?';
      continue;
    }
    out += static_cast<char>(static_cast<StdChar *>(c)->code);
    if (font_face(c->font) == 7) out += '*';
  }
  return out;
}

TEST(LabelText, WhatALabelHoldsOfEachCharacter) {
  struct Case {
    const char *text;
    const char *codes;    // "*" after a letter of the Symbol face
    const char *native;   // written back from the start state
    const char *message;  // null for none
  } cases[] = {
      // Latin-1 as itself, the micro sign among it; the Greek mu is the Symbol face's m.
      {"\xC3\xA9\xC2\xB5", "\xE9\xB5", "{\xC3\xA9\xC2\xB5}", nullptr},
      {"\xCE\xBC", "m*", "{<227F>m}", nullptr},
      // Each alphabet whole, with the letters the face keeps for final sigma, theta, phi and pi
      // symbols.
      {"\xCE\x91\xCE\x92\xCE\x93\xCE\x94\xCE\xA9", "A*B*G*D*W*", "{<227F>ABGDW}", nullptr},
      {"\xCE\xB1\xCE\xB2\xCF\x86\xCF\x95\xCF\x82\xCF\x91\xCF\x96\xCF\x89", "a*b*f*j*V*J*v*w*",
       "{<227F>abfjVJvw}", nullptr},
      // The Symbol face in the running size and style: bold 20 pixels stays bold 20 pixels.
      {"<14F>a\xCE\xB1", "aa*", "{<14F>a<238F>a}", nullptr},
      // Anything else is left out, named.
      {"a\xE2\x86\x92" "b", "ab", "{ab}", "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192"},
      {"\xCE\xAC", "", "{}", "Label text left out (not Latin-1 or Greek): '\xCE\xAC' U+03AC"},
      {"x\xF0\x9F\x98\x80", "x", "{x}", "Label text left out (not Latin-1 or Greek): '\xF0\x9F\x98\x80' U+1F600"},
      // A character that draws nothing, or changes the direction of what follows, is named by
      // number only.
      {"a\xE2\x80\x8B\xE2\x80\xAE" "b", "ab", "{ab}", "Label text left out (not Latin-1 or Greek): U+200B, U+202E"},
      {"\xE8\x91\xA1\xE8\x91\xA1", "", "{}", "Label text left out (not Latin-1 or Greek): '\xE8\x91\xA1' U+8461"},
      // An escape takes the whole character; so does the character of "[E", whose scripts go with
      // it when it is left out.
      {"\\\xCE\xB1", "a*", "{<227F>a}", nullptr},
      {"[E\xCE\xB1-{2}]", "a*", "{<227F>[Ea-{<67F>2}]}", nullptr},
      {"[E\xE8\x91\xA1{1}{2}]x", "x", "{x}", "Label text left out (not Latin-1 or Greek): '\xE8\x91\xA1' U+8461"},
      // Scripts of a character left out go to the character before it, as if it were not there.
      {"x\xE2\x86\x92^{2}", "x", "{[Ex-{<66F>2}]}", "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192"},
      {"{\xE2\x86\x92}y", "?y", "{{}y}", "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192"},
      // Bytes that are not UTF-8 are Latin-1 codes, one by one: overlong forms, surrogates, cut
      // sequences, a lead byte before an ASCII letter.
      {"\xC0\xAF", "\xC0\xAF", "{\xC3\x80\xC2\xAF}", nullptr},
      {"\xED\xA0\x80", "\xED\xA0\x80", "{\xC3\xAD\xC2\xA0\xC2\x80}", nullptr},
      {"\xE2\x86", "\xE2\x86", "{\xC3\xA2\xC2\x86}", nullptr},
      {"\xCE" "A", "\xCE" "A", "{\xC3\x8E" "A}", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    StatusLog log;
    // As a reader of a whole text does: one message names every character left out.
    LeftOutCharacters gathered;
    auto line = read_label(c.text);
    EXPECT_EQ(codes_and_faces(*line), c.codes);
    EXPECT_EQ(native(*line), c.native);
    if (c.message) {
      ASSERT_FALSE(log.shown().empty());
      EXPECT_EQ(log.shown().back(), c.message);
    } else {
      EXPECT_TRUE(log.shown().empty()) << log.shown()[0];
    }
    // What is written reads back as it was.
    auto again = read_label(native(*line).substr(1, native(*line).size() - 2));
    EXPECT_EQ(native(*again), c.native);
  }
  // Each Symbol letter shows the Greek letter that was read.
  for (std::uint32_t greek = 0x391; greek <= 0x3D6; ++greek) {
    if (const unsigned char code = symbol_letter_code(greek)) {
      EXPECT_EQ(symbol_code_point(code), greek);
    }
  }
  EXPECT_EQ(symbol_letter_code(0x390), 0);  // what the face is measured as at '@' is no letter of it
}

TEST(LabelText, ANativeFileRoundTripKeepsLatin1AndGreekAndCountsWhatItLeftOutAsIncomplete) {
  StatusLog log;
  const std::string text = file_text(label_test::test_data("label_text.net"));
  bool whole = true;
  std::string reason;
  std::unique_ptr<Network> net = read_network_text(text.c_str(), &whole, &reason);
  ASSERT_NE(net, nullptr);
  EXPECT_FALSE(whole);
  // The first character left out stands on line 3; the fifth has no room on the status line.
  const std::string message =
      "Label text left out (not Latin-1 or Greek), line 3: '\xE2\x86\x92' U+2192, '\xE8\x91\xA1' U+8461, "
      "'\xE8\x90\x84' U+8404, '\xE7\xB3\x96' U+7CD6, and more";
  EXPECT_EQ(reason, message);
  ASSERT_FALSE(log.shown().empty());
  EXPECT_EQ(log.shown().back(), message);
  EXPECT_LE(message.size(), 127u);

  // Latin-1 byte for byte, Greek as Symbol letters, the rest gone.
  EXPECT_EQ(format_test::native_text(*net),
            "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 40 40 0 7 9{Hexokinase <227F>ab<67F> \xC3\xA9 \xC3\xBC }-]\n"
            "[S2 0 240 40 0 7 9{<227F>D<67F>G\xC2\xB0<227F>SV<67F> <227F>Jv<67F> }{<227F>m}]]\n");
  // What was saved reads back whole, the same.
  const std::string saved = format_test::native_text(*net);
  whole = false;
  auto back = read_network_text(saved.c_str(), &whole, &reason);
  EXPECT_TRUE(whole);
  EXPECT_EQ(reason, "");
  EXPECT_EQ(format_test::native_text(*back), saved);

  // Native XML carries the same labels; SBML names show the Greek letters themselves.
  auto from_xml = load_xml(format_test::native_xml(*net).c_str(), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(format_test::native_text(*from_xml), saved);
  const std::string sbml = format_test::sbml_text(*net, "m");
  EXPECT_NE(sbml.find("name=\"Hexokinase\\ \xCE\xB1\xCE\xB2\\ \xC3\xA9\\ \xC3\xBC\\ \""), std::string::npos) << sbml;
  EXPECT_NE(sbml.find("name=\"\xCE\x94G\xC2\xB0\xCE\xA3\xCF\x82\\ \xCF\x91\xCF\x96\\ \""), std::string::npos);
}

TEST(LabelText, XmlLabelsLeaveOutWhatNoLabelHoldsAndTheReadSaysWhy) {
  StatusLog log;
  // The second label leaves out the same character again, which adds nothing to the words.
  const std::string text =
      "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
      "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"&#945;\xCE\xB2&#x2192;\xC3\xA9\" />\n"
      "\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"120\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"y&#x2192;\" />\n</plexa:network>\n";
  bool whole = true;
  std::string reason;
  auto net = load_xml(text.c_str(), &whole, &reason);
  ASSERT_EQ(net->node_count(), 2);
  EXPECT_EQ(codes_and_faces(static_cast<Line &>(*net->nodes()[0]->label)), "a*b*\xE9");
  EXPECT_FALSE(whole);
  // An attribute's text has lines of its own: the message names no line of the file.
  EXPECT_EQ(reason, "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192");
  ASSERT_FALSE(log.shown().empty());
  EXPECT_EQ(log.shown().back(), reason);
}

TEST(LabelText, AByteOrderMarkBeforeANativeTextIsSkipped) {
  StatusLog log;
  const std::string text = file_text(label_test::test_data("label_text.net"));
  const std::string plain = format_test::native_text(*read_network_text(text.c_str()));
  bool whole = false;
  auto net = read_network_text(("\xEF\xBB\xBF" + text).c_str(), &whole);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(format_test::native_text(*net), plain);
  const std::string xml = format_test::native_xml(*net);
  auto from_xml = load_xml(("\xEF\xBB\xBF" + xml).c_str(), &whole);
  EXPECT_TRUE(whole);
  EXPECT_EQ(format_test::native_xml(*from_xml), xml);
}

// A file's bytes in a message never break the status line: control characters show as blanks.
TEST(LabelText, ExcerptsInMessagesShowControlCharactersAsBlanks) {
  struct Case {
    const char *text;
    bool xml;
    const char *message;
  } cases[] = {
      {"[N1 0 2 0 0\n[S1 0 1 1 0 7 9{a}-]\nzz\n]\n", false,
       "3: Format error: s-10 = '                7 9{a}-] zz ] '"},
      {"[N0 1 2 0 0\n[C1 8 0 0 80 40 0{Co}{3:\n\t4+5}]\n]\n", false,
       "Compartment geometry format error: '  4+5}] ] "},
      {"<plexa:network nb_nodes=\"0\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" "
       "version=\"1.2\">\nx\tsome\r\nmore",
       true, "2: Format error: s = 'x some mor'."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    StatusLog log;
    bool whole = true;
    std::string reason;
    if (c.xml)
      load_xml(c.text, &whole, &reason);
    else
      read_network_text(c.text, &whole, &reason);
    EXPECT_FALSE(whole);
    EXPECT_EQ(reason, c.message);
    ASSERT_FALSE(log.shown().empty());
    EXPECT_EQ(log.shown().back(), c.message);
  }
}

}  // namespace
