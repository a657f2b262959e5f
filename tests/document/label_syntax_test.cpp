// The label reader and its three writer forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/font_metrics.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "label_support.h"

using namespace label_test;

namespace {

// Codes of the children of a line, terminator excluded.
std::string codes(Line &line) { return line.raw_text(); }

TEST(ParseNumber, ReadsDecimalsHexColoursAndWhatPercentGWrites) {
  struct Case {
    const char *text;
    float value;
    int consumed;
  } cases[] = {
      {"12.5x", 12.5f, 4},
      {"-3x", -3.0f, 2},
      {"#ff0000C", static_cast<float>(0xFF000000u), 7},
      {"#0000FF>", static_cast<float>(0x0000FF00u), 7},
      {"#1234567", static_cast<float>(0x12345600u), 7},  // at most six digits
      {"#>", 0.0f, 1},
      {"1e-05 ", 1e-5f, 5},  // the exponent's sign belongs to the number
      {"1e+06]", 1e6f, 5},
      {"1.2.3", 1.2f, 5},  // the whole run is consumed, its decimal reading is answered
      {"-", 0.0f, 1},
      {"abc", 0.0f, 0},
      {"", 0.0f, 0},
      {"1e999 ", INFINITY, 5},
  };
  for (const Case &c : cases) {
    const char *p = c.text;
    float v = parse_number(p);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(p - c.text, c.consumed) << c.text;
  }
}

TEST(ColorToText, PaletteIndexesAndRgbValues) {
  char buffer[8];
  EXPECT_EQ(color_to_text(buffer, 12), 2);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(color_to_text(buffer, 0xFF000000u), 7);
  EXPECT_STREQ(buffer, "#ff0000");
  EXPECT_EQ(color_to_text(buffer, 0x0000FF00u), 7);
  EXPECT_STREQ(buffer, "#0000ff");
}

// The reader's edge cases: what each text gives and which message it shows.
TEST(LabelReader, EdgeCaseTable) {
  struct Case {
    const char *text;
    const char *codes;    // raw text of the children
    const char *native;   // the label written back (from the start state)
    const char *message;  // status message expected, or null
  } cases[] = {
      {"ab^{2}", "ab", "{a[Eb-{<66F>2}]}", nullptr},
      {"^x", "^x", "{\\^x}", nullptr},
      {"<#ff0000C>a", "a", "{<#ff0000C>a}", nullptr},
      {"<12C>b", "b", "{<12C>b}", nullptr},
      {"<7F>{x}y", "?y", "{{<7F>x}y}", nullptr},
      {"<7Z>q", "q", "{q}", nullptr},
      {"<7Fq", "", "{}", "syntax error: '>' expected."},
      {"<7Fqr", "r", "{<7F>r}", "syntax error: '>' expected."},
      {"<7F", "", "{}", "syntax error: '>' expected."},
      {"<", "", "{}", "syntax error: '>' expected."},
      {"\\{", "{", "{\\{}", nullptr},
      {"[x", "[x", "{\\[x}", nullptr},
      {"[E^-{2}]", "^", "{[E\\^-{2}]}", nullptr},  // a [E script is read in the running state
      {"[E\\^-{2}]", "^", "{[E\\^-{2}]}", nullptr},
      {"a\tb\nc\rd", "abcd", "{abcd}", nullptr},
      {"a\\\tb", "a\tb", "{a\\\tb}", nullptr},
      {"\xC3\xA9t\xC2\xB0", "\xE9t\xB0", "{\xC3\xA9t\xC2\xB0}", nullptr},
      {"\xE9", "\xE9", "{\xC3\xA9}", nullptr},  // a raw Latin-1 byte reads as itself
      {"x#comment\ny", "xy", "{xy}", nullptr},
      {"# Plexa: 1.0\nz", "z", "{z}", "Old file version (1) you are advised to save this network."},
      {"# Plexa: 1.2\nz", "z", "{z}", nullptr},
      {"{a}^b", "?^b", "{{a}\\^b}", nullptr},  // a script only goes on a character
      {"a^", "a^", "{a\\^}", nullptr},
      // At the end of the text nothing more is read.
      {"a\\", "a\\", "{a\\\\}", nullptr},
      {"[E", "[E", "{\\[E}", nullptr},
      {"[Ea", "a", "{a}", nullptr},
      {"[Ea-", "a", "{a}", nullptr},
      {"{ab", "?", "{{ab}}", nullptr},
      {"x\xC3", "x\xC3", "{x\xC3\x83}", nullptr},
      // A lead byte not followed by a continuation byte is a Latin-1 character of its own.
      {"\xC3\xC0z", "\xC3\xC0z", "{\xC3\x83\xC3\x80z}", nullptr},
      {"\xC3\xFF", "\xC3\xFF", "{\xC3\x83\xC3\xBF}", nullptr},
      {"\xC2\x61", "\xC2\x61", "{\xC3\x82\x61}", nullptr},  // 0xC2 then "a"
      {"a}b", "a", "{a}", nullptr},
      // Font attributes from the text are normalised: bits above 9 dropped, faces 5 and 6 made 0.
      {"<5000F>a", "a", "{<904F>a}", nullptr},
      {"<191F>a", "a", "{<31F>a}", nullptr},
      {"<-4C>a", "a", "{a}", nullptr},
  };
  for (const Case &c : cases) {
    StatusLog log;
    auto line = read_label(c.text);
    EXPECT_EQ(codes(*line), c.codes) << c.text;
    EXPECT_EQ(native(*line), c.native) << c.text;
    if (c.message) {
      ASSERT_EQ(log.shown().size(), 1u) << c.text;
      EXPECT_EQ(log.shown()[0], c.message) << c.text;
    } else {
      EXPECT_TRUE(log.shown().empty()) << c.text << ": " << log.shown()[0];
    }
  }
}

TEST(LabelReader, ScriptsTakeTheScriptSizeOfTheRunningFont) {
  auto line = read_label("ab^{2}");
  StdChar *b = char_at(*line, 1);
  ASSERT_TRUE(b && b->superscript);
  EXPECT_EQ(b->superscript->parent, b);
  ASSERT_EQ(b->superscript->count(), 2);
  EXPECT_EQ(char_at(*b->superscript, 0)->code, '2');
  EXPECT_EQ(char_at(*b->superscript, 0)->font, script_font(67));
  EXPECT_EQ(script_font(67), 66u);  // Arial 14 px: index 3 becomes 2
  EXPECT_FALSE(char_at(*line, 0)->superscript || char_at(*line, 0)->subscript);
  // A font tag inside a script changes only the script's copy of the state.
  auto tagged_script = read_label("a_{<7F>x}y");
  EXPECT_EQ(char_at(*char_at(*tagged_script, 0)->subscript, 0)->font, 7u);
  EXPECT_EQ(char_at(*tagged_script, 1)->font, 67u);
}

TEST(LabelReader, TagsPersistPastTheEndOfAGroup) {
  auto line = read_label("<7F>{x}y");
  Line *group = static_cast<Line *>(line->child(0));
  ASSERT_EQ(group->kind(), kind_line);
  EXPECT_EQ(group->parent, line.get());
  EXPECT_EQ(char_at(*group, 0)->font, 7u);
  EXPECT_EQ(char_at(*line, 1)->font, 7u);
  auto colours = read_label("<#ff0000C>a<12C>b");
  EXPECT_EQ(char_at(*colours, 0)->colour, 0xFF000000u);
  EXPECT_EQ(char_at(*colours, 1)->colour, 12u);
  // The terminator takes the state after the contents.
  EXPECT_EQ(colours->child(2)->colour, 12u);
}

TEST(LabelReader, PictureElement) {
  auto line = read_label("[P1 40 30 my pic.png]x");
  ASSERT_EQ(line->count(), 3);
  ASSERT_EQ(line->child(0)->kind(), kind_picture);
  Picture *p = static_cast<Picture *>(line->child(0));
  EXPECT_EQ(p->path, "my pic.png");
  EXPECT_EQ(p->align, align_centre);
  EXPECT_EQ(p->width(), 40.0f);
  EXPECT_EQ(p->height(), 30);
  EXPECT_EQ(p->ascent(), 15);
  EXPECT_EQ(p->descent(), 15);
  EXPECT_EQ(p->image, nullptr);
  EXPECT_NE(p->placeholder, nullptr);
  EXPECT_EQ(char_at(*line, 1)->code, 'x');
  EXPECT_EQ(native(*line), "{[P1 40 30 my pic.png]x}");
  // A readable file gives the image's own size whatever the text says.
  const std::string png = test_data("label_picture.png");
  auto real = read_label("[P2 5 5 " + png + "]");
  Picture *r = static_cast<Picture *>(real->child(0));
  ASSERT_NE(r->image, nullptr);
  EXPECT_EQ(r->placeholder, nullptr);
  EXPECT_EQ(r->width(), 20.0f);
  EXPECT_EQ(r->height(), 10);
  EXPECT_EQ(r->ascent(), 0);
  EXPECT_EQ(r->descent(), 10);
  auto jpeg = read_label("[P0 1 1 " + test_data("label_picture.jpg") + "]");
  Picture *j = static_cast<Picture *>(jpeg->child(0));
  ASSERT_NE(j->image, nullptr);
  EXPECT_EQ(j->width(), 16.0f);
  EXPECT_EQ(j->height(), 8);
}

TEST(LabelReader, PicturePathsKeepEveryByte) {
  // Paths with "]", backslashes and a first byte that would pass for a blank come back unchanged.
  const char *paths[] = {"a]b.png", "c:\\dir\\x.png", "\xC3\xA9lan.png", " lead.png", "trail.png ", "\\]"};
  for (const char *path : paths) {
    auto line = std::make_unique<Line>("", 67, 0);
    line->insert_before(line->child(0), CharPtr(new Picture(path, 67, 0, 12.5f, 7)));
    const std::string text = native(*line);
    const char *p = text.c_str();
    std::uint32_t font = kStartFont, colour = kStartColour;
    CharPtr back = parse_element(p, font, colour);
    ASSERT_TRUE(back && back->kind() == kind_line) << text;
    Line *l = static_cast<Line *>(back.get());
    ASSERT_EQ(l->count(), 2) << text;
    ASSERT_EQ(l->child(0)->kind(), kind_picture) << text;
    EXPECT_EQ(static_cast<Picture *>(l->child(0))->path, path) << text;
    EXPECT_EQ(*p, 0) << text;
  }
  // Older files wrote paths raw: a lone backslash stays.
  auto old = read_label("[P0 1 1 c:\\pics\\a.png]");
  EXPECT_EQ(static_cast<Picture *>(old->child(0))->path, "c:\\pics\\a.png");
}

// A script mark followed only by characters no label holds takes nothing: the brace that closes its
// label or group stays theirs, as the end of the text does, and the record around it reads whole.
TEST(LabelReader, AScriptOfCharactersLeftOutLeavesTheClosingBraceAlone) {
  const char *const arrow = "\xE2\x86\x92";
  struct Case {
    std::string label;
    const char *same_as;  // the label it reads as
  } cases[] = {
      {std::string("a_") + arrow, "a"},
      {std::string("a^") + arrow + arrow, "a"},
      {std::string("a_") + arrow + "\t", "a"},
      {std::string("a_{b_") + arrow + "}c", "a_{b}c"},
      // A character after the one left out is the script, as before.
      {std::string("a_") + arrow + "b", "a_b"},
  };
  auto record = [](const std::string &label) {
    return "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 20 20 0 7 9{" + label + "}-kept]\n[S2 0 120 20 0 7 9{B}-]\n]\n";
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    StatusLog log;
    std::unique_ptr<Network> net = read_network_text(record(c.label).c_str());
    std::unique_ptr<Network> same = read_network_text(record(c.same_as).c_str());
    ASSERT_TRUE(net);
    ASSERT_TRUE(same);
    ASSERT_EQ(net->node_count(), 2);
    EXPECT_EQ(native(*net->nodes()[0]->label), native(*same->nodes()[0]->label));
    EXPECT_EQ(net->nodes()[0]->user_data, "kept");
    EXPECT_EQ(plain_text(*net->nodes()[1]->label), "B");
  }
  // At the end of a text the same.
  StatusLog log;
  EXPECT_EQ(native(*read_label(std::string("a_") + arrow)), "{a}");
}

TEST(LabelReader, DeepNestingIsCutWithAMessage) {
  std::string text(5000, '{');
  text += "x";
  StatusLog log;
  auto line = read_label(text);
  ASSERT_FALSE(log.shown().empty());
  EXPECT_EQ(log.shown()[0], "syntax error: label nested too deeply.");
  // Every byte became part of some element: the braces beyond the limit are characters.
  int depth = 0;
  Line *l = line.get();
  while (l->count() == 2 && l->child(0)->kind() == kind_line) {
    l = static_cast<Line *>(l->child(0));
    ++depth;
  }
  EXPECT_EQ(depth + 1, kMaxLabelDepth);  // the label itself is the first line
  EXPECT_EQ(l->raw_text(), std::string(5000 - depth, '{') + "x");
  // Written, it reads back alike, on its own or as a group.
  std::uint32_t font = kStartFont, colour = kStartColour;
  const std::string written = native(*line);
  const char *p = written.c_str();
  CharPtr group = parse_element(p, font, colour);
  EXPECT_TRUE(group->equals(line.get()));
  const std::string as_attribute = tagged(*line);
  EXPECT_TRUE(read_label(xml_attribute_read(as_attribute))->equals(line.get()));
  // Text put into a deep line counts from that line's depth.
  l->replace(0, 0, "{y}", 6, 255);
  EXPECT_EQ(l->child(0)->kind(), kind_std_char);
  Line *above = static_cast<Line *>(l->parent);
  above->replace(0, 0, "{y}", 6, 255);
  EXPECT_EQ(above->child(0)->kind(), kind_line);
  std::string scripts;
  for (int i = 0; i < 3000; ++i) scripts += "a^";
  auto s = read_label(scripts + "b");
  EXPECT_GT(native(*s).size(), 0u);
}

TEST(LabelReader, EmbeddedNetworkGoesToTheInstalledReader) {
  // Whatever reader another test installed is back when this one ends.
  struct ReaderRestored {
    NetworkElementReader saved = network_element_reader;
    ~ReaderRestored() { network_element_reader = saved; }
  } restored;
  // Without a network reader "[N" is two characters.
  network_element_reader = nullptr;
  auto plain = read_label("[N1]");
  EXPECT_EQ(plain->raw_text(), "[N1]");
  struct Seen {
    static std::string &rest() {
      static std::string s;
      return s;
    }
    static float &version() {
      static float v;
      return v;
    }
  };
  network_element_reader = [](const char *&cursor, std::uint32_t &font, std::uint32_t &colour,
                              float version) -> CharPtr {
    Seen::rest() = cursor;
    Seen::version() = version;
    while (*cursor && *cursor != ']') ++cursor;
    if (*cursor) ++cursor;
    return CharPtr(new Line("net", font, colour));
  };
  std::uint32_t font = kStartFont, colour = kStartColour;
  const char *text = "# Plexa: 1.1\n[N0 0 2]z";
  {
    StatusLog log;
    CharPtr element = parse_element(text, font, colour);
    network_element_reader = nullptr;
    ASSERT_TRUE(element);
    EXPECT_EQ(static_cast<Line *>(element.get())->raw_text(), "net");
    EXPECT_EQ(Seen::rest(), "N0 0 2]z");
    EXPECT_FLOAT_EQ(Seen::version(), 1.1f);
    EXPECT_STREQ(text, "z");
    ASSERT_EQ(log.shown().size(), 1u);
    EXPECT_EQ(log.shown()[0], "Old file version (1.1) you are advised to save this network.");
  }
}

TEST(LabelWriters, PlainAndTaggedForms) {
  auto k = read_label("K_{m}");
  EXPECT_EQ(plain_text(*k), "K_{m}");
  EXPECT_EQ(saved_text(*k), "K_{m}");
  auto ab = read_label("a\\ b");
  EXPECT_EQ(ab->raw_text(), "a b");
  EXPECT_EQ(plain_text(*ab), "a\\ b");
  EXPECT_EQ(tagged(*ab), "a\\ b");
  EXPECT_EQ(native(*ab), "{a b}");
  // Latin-1 in a buffer, UTF-8 in a file; the plain text of a label ends at its first picture.
  auto e = read_label("\xC3\xA9[P0 3 3 none.png]x");
  EXPECT_EQ(plain_text(*e), "\xE9");
  EXPECT_EQ(saved_text(*e), "\xC3\xA9x");
  // The tagged form: scripts as _{} and ^{} with the script size implied, tags where the state changes.
  // In XML the markup characters are references.
  auto t = read_label("<7F>x_{i}^{<5C>2}<12F>y&\"");
  EXPECT_EQ(tagged(*t), "&lt;7F&gt;x_{i}^{&lt;5C&gt;2}&lt;12F&gt;y&amp;&quot;");
  auto back = read_label(xml_attribute_read(tagged(*t)));
  EXPECT_TRUE(back->equals(t.get()));
  EXPECT_EQ(tagged(*read_label("a\\\tb{c}[P0 1 1 a&b.png]")), "a\\&#9;b{c}[P0 1 1 a&amp;b.png]");
  // save writes what write answers.
  EXPECT_EQ(saved(*t), native(*t));
}

TEST(LabelWriters, DefaultFontAndColourGetTagsWhenTheyDiffer) {
  auto line = std::make_unique<Line>("a", 6, 255);
  EXPECT_EQ(native(*line), "{<6F><255C>a}");
  EXPECT_EQ(native(*line, 6, 255), "{a}");
  auto back = read_label(native(*line));
  EXPECT_EQ(char_at(*static_cast<Line *>(back->child(0)), 0)->font, 6u);
  EXPECT_EQ(char_at(*static_cast<Line *>(back->child(0)), 0)->colour, 255u);
}

TEST(LineReplace, Table) {
  struct Case {
    int from, to;
    const char *text;
    const char *result;
    int answer;  // index of the answered child, -1 for null
    std::size_t removed;
  } cases[] = {
      {2, 2, "xy", "abxycd", 4, 0},  // inserts without removing
      {1, 3, "z", "azd", 2, 2},
      {1, 99, nullptr, "a", 1, 3},  // to beyond the count: everything up to the terminator
      {-5, -1, nullptr, "", 0, 4},
      {3, 1, "q", "abcd", -1, 0},  // from beyond to: nothing
      {4, 4, "e", "abcde", 5, 0},  // before the terminator
      {0, 0, "}x", "abcd", 0, 0},  // the text ends at "}"
  };
  for (const Case &c : cases) {
    auto line = std::make_unique<Line>("abcd", 67, 0);
    std::vector<CharPtr> removed;
    Char *answer = line->replace(c.from, c.to, c.text, 6, 255, &removed);
    EXPECT_EQ(line->raw_text(), c.result) << c.from << "," << c.to;
    EXPECT_EQ(line->index_of(answer), c.answer) << c.from << "," << c.to;
    EXPECT_EQ(static_cast<StdChar *>(line->children.back().get())->code, 10);
    for (int i = 0; i < line->count(); ++i) EXPECT_EQ(line->child(i)->parent, line.get());
    EXPECT_EQ(removed.size(), c.removed) << c.from << "," << c.to;
    for (const CharPtr &r : removed) EXPECT_EQ(line->index_of(r.get()), -1);
  }
  // Font 6 and colour 255 take the style of the child at from; other values are used as given.
  auto line = std::make_unique<Line>("ab", 67, 0);
  char_at(*line, 1)->set_font(7);
  char_at(*line, 1)->colour = 3;
  line->replace(1, 1, "x", 6, 255);
  EXPECT_EQ(char_at(*line, 1)->font, 7u);
  EXPECT_EQ(char_at(*line, 1)->colour, 3u);
  line->replace(0, 0, "<9F>y", 8, 4);
  EXPECT_EQ(char_at(*line, 0)->font, 9u);
  EXPECT_EQ(char_at(*line, 0)->colour, 4u);
}

// Random labels: every escaped character, bytes 128-255, fonts, colours, nested scripts, groups and
// pictures.
class LabelGenerator {
 public:
  explicit LabelGenerator(unsigned seed) : rng_(seed) {
    for (int i = 0; i < 24; ++i) fonts_.push_back(normalise_font_attribute(rng_() & 0x3FF));
    fonts_.push_back(6);
    fonts_.push_back(67);
  }

  std::unique_ptr<Line> label(int depth = 0) {
    std::uint32_t font = pick_font();
    std::uint32_t colour = pick_colour();
    auto line = std::make_unique<Line>("", font, colour);
    const int n = static_cast<int>(rng_() % (depth == 0 ? 14 : 5));
    for (int i = 0; i < n; ++i) line->insert_before(line->children.back().get(), item(depth));
    return line;
  }

 private:
  std::mt19937 rng_;
  std::vector<std::uint32_t> fonts_;

  std::uint32_t pick_font() {
    if (rng_() % 3 == 0) return fonts_.back();
    return fonts_[rng_() % fonts_.size()];
  }
  std::uint32_t pick_colour() {
    switch (rng_() % 4) {
      case 0:
        return 0;
      case 1:
        return rng_() % 256;
      case 2:
        return 255;
      default:
        return (rng_() & 0xFFFFFFu) << 8;
    }
  }
  std::uint8_t pick_code() {
    static const char special[] = "<[^_{}\\#]- \t\n\r";
    switch (rng_() % 4) {
      case 0:
        return static_cast<std::uint8_t>(special[rng_() % (sizeof special - 1)]);
      case 1:
        return static_cast<std::uint8_t>(128 + rng_() % 128);
      default:
        return static_cast<std::uint8_t>(1 + rng_() % 255);
    }
  }
  CharPtr item(int depth) {
    const unsigned roll = rng_() % 20;
    if (roll == 0) {
      static const char *paths[] = {"my pic.png", "a]b\\c.png", " lead.png", "\xC3\xA9.jpg", "x.svg"};
      std::string path = rng_() % 3 == 0 ? test_data("label_picture.png") : paths[rng_() % 5];
      const float w = static_cast<float>(rng_() % 100000) / 997.0f;
      auto p = new Picture(path, pick_font(), pick_colour(), w, static_cast<float>(rng_() % 90));
      p->set_align(static_cast<int>(rng_() % 3));
      return CharPtr(p);
    }
    if (roll == 1 && depth < 3) {
      std::unique_ptr<Line> group = label(depth + 1);
      return CharPtr(group.release());
    }
    auto c = new StdChar(pick_code(), pick_font(), pick_colour());
    if (depth < 3 && rng_() % 6 == 0) c->set_script(false, label(depth + 1));
    if (depth < 3 && rng_() % 6 == 0) c->set_script(true, label(depth + 1));
    return CharPtr(c);
  }
};

// Fonts and colours of every character (terminators and pictures aside) agree.
void expect_same_style(Line &a, Line &b, const std::string &where) {
  ASSERT_EQ(a.count(), b.count()) << where;
  for (int i = 0; i + 1 < a.count(); ++i) {
    Char *x = a.child(i);
    Char *y = b.child(i);
    ASSERT_EQ(x->kind(), y->kind()) << where;
    if (x->kind() == kind_line) expect_same_style(*static_cast<Line *>(x), *static_cast<Line *>(y), where);
    if (x->kind() != kind_std_char) continue;
    EXPECT_EQ(x->font, y->font) << where << " child " << i;
    EXPECT_EQ(x->colour, y->colour) << where << " child " << i;
    StdChar *s = static_cast<StdChar *>(x);
    StdChar *t = static_cast<StdChar *>(y);
    if (s->subscript) expect_same_style(*s->subscript, *t->subscript, where);
    if (s->superscript) expect_same_style(*s->superscript, *t->superscript, where);
  }
}

TEST(LabelRoundTrip, RandomLabelsReadBackAsWritten) {
  LabelGenerator generate(20240611);
  for (int round = 0; round < 600; ++round) {
    std::unique_ptr<Line> label = generate.label();
    // Native form: a braced label read with parse_element.
    const std::string first = native(*label);
    const char *p = first.c_str();
    std::uint32_t font = kStartFont, colour = kStartColour;
    CharPtr element = parse_element(p, font, colour);
    ASSERT_TRUE(element && element->kind() == kind_line) << first;
    EXPECT_EQ(*p, 0) << first;
    Line *back = static_cast<Line *>(element.get());
    EXPECT_EQ(native(*back), first);
    EXPECT_EQ(saved(*back), first);
    EXPECT_TRUE(label->equals(back)) << first;
    EXPECT_TRUE(back->equals(label.get())) << first;
    expect_same_style(*label, *back, first);

    // Tagged form: the children without braces, read as a label.
    const std::string once = tagged(*label);
    auto from_tagged = read_label(xml_attribute_read(once));
    EXPECT_EQ(tagged(*from_tagged), once);
    EXPECT_TRUE(label->equals(from_tagged.get())) << once;
    expect_same_style(*label, *from_tagged, once);
  }
}

TEST(LabelRoundTrip, WritingAfterAnotherLabelCarriesTheState) {
  // Two labels written one after the other with one running state read back the same way.
  auto a = read_label("<7F><3C>x");
  auto b = read_label("<7F><3C>y<9F>z");
  std::uint32_t font = kStartFont, colour = kStartColour;
  std::string text;
  a->write(text, font, colour, 0, 0);
  b->write(text, font, colour, 0, 0);
  EXPECT_EQ(text, "{<7F><3C>x}{y<9F>z}");
  font = kStartFont;
  colour = kStartColour;
  const char *p = text.c_str();
  CharPtr a2 = parse_element(p, font, colour);
  CharPtr b2 = parse_element(p, font, colour);
  EXPECT_EQ(char_at(*static_cast<Line *>(b2.get()), 0)->font, 7u);
  EXPECT_EQ(char_at(*static_cast<Line *>(b2.get()), 0)->colour, 3u);
  EXPECT_EQ(font, 9u);
}

}  // namespace
