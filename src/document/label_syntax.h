// The inline text form of labels: the reader that turns text into label items, and the helpers shared
// by the writer forms (write/save, save_tagged, text/save_text of each item).
//
// The reader works on NUL-terminated text and never moves past the NUL. Running font and colour states
// are passed by reference through every nested call, so a tag read inside a group stays in force after
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/label_characters.h"
#include "document/char.h"

// Gathers the characters that reading or typing text into labels leaves out while it lasts (an inner
// one adds to the outermost). Each character that joins the list shows the message naming the
// characters left out so far; without one, each character left out shows a message of its own.
class LeftOutCharacters {
 public:
  LeftOutCharacters();
  ~LeftOutCharacters();
  LeftOutCharacters(const LeftOutCharacters &) = delete;
  LeftOutCharacters &operator=(const LeftOutCharacters &) = delete;

  // Notes a character left out of the text at "at" (for the line number of a file's text) and marks
  // the read in progress, if any, incomplete.
  static void note(std::uint32_t code_point, const char *at);

 private:
  std::string message() const;

  std::vector<std::uint32_t> listed_;
  bool more_ = false;  // some were left out that the message has no room to name
  int line_ = 0;       // of the first, in a file's text; 0 when unknown
  LeftOutCharacters *outer_;
};

// The characters that reading one label left out, each with the number of characters the label holds
// that were read before it: what tells apart names that read as the same label text.
class WrittenName {
 public:
  struct LeftOut {
    std::size_t held_before;
    std::uint32_t code_point;
    bool operator==(const LeftOut &other) const {
      return held_before == other.held_before && code_point == other.code_point;
    }
  };
  // While one lives, what the label reader reads goes into the name given; with none, into no name
  // (a network read inside a label names nodes of its own).
  class Recording {
   public:
    explicit Recording(WrittenName *name);
    ~Recording();
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;

   private:
    WrittenName *outer_;
  };

  const std::vector<LeftOut> &left_out() const { return left_out_; }
  // Called by the label reader for each character it reads.
  static void note_held();
  static void note_left_out(std::uint32_t code_point);

 private:
  std::size_t held_ = 0;
  std::vector<LeftOut> left_out_;
};

// The name text of a label (see name_text) with the characters that reading it left out back where
// the text had them: the name as the file wrote it.
std::string written_name_text(Char &label, const std::vector<WrittenName::LeftOut> &left_out);

// Reads a number at the cursor and advances it: "#" with up to six hexadecimal digits gives the colour
// value 0xRRGGBB00; otherwise an optional "-" and a decimal number (exponent included).
float parse_number(const char *&cursor);

// Reads one element (character, picture, group, embedded network); null at the end of the text.
CharPtr parse_element(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state);

// Reads elements into out until a "}" or the end of the text (neither consumed); answers their number.
int parse_elements(const char *&cursor, std::uint32_t &font_state, std::uint32_t &colour_state,
                   std::vector<CharPtr> &out);

// Reader of an embedded network element, installed by the network code. It is called with the cursor
// on the "N" of "[N", the running state and the file version of the current element, and answers the
// network (null after an error it reported). Without one, "[N" reads as the characters "[" and "N".
using NetworkElementReader = CharPtr (*)(const char *&cursor, std::uint32_t &font_state,
                                         std::uint32_t &colour_state, float version);
extern NetworkElementReader network_element_reader;

// Writes the colour text ("%u" for a palette index, "#%06x" of the RGB value) into buffer (at least 8
// bytes) and answers its length.
int color_to_text(char *buffer, std::uint32_t colour);

// Lines (a label, its groups and scripts) nested deeper than this are not made: the braces and script
// marks beyond are read as plain characters.
constexpr int kMaxLabelDepth = 64;

// Writer helpers shared by the label items.
// Font and colour tags where the values differ from the states.
void write_style_tags(std::string &out, std::uint32_t font, std::uint32_t colour, std::uint32_t &font_state,
                      std::uint32_t &colour_state);
// A Latin-1 code as UTF-8.
void append_latin1(std::string &out, unsigned char code);
void write_string(std::FILE *file, const std::string &text);
