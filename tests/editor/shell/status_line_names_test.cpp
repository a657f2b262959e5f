// Every refusal of a read that names names, as Open, Insert File and Paste leave it on the status
// line: the longest names first (a file name of 255 bytes, species names as long as each reader takes
// them), at a line of six digits. Each stays whole within 127 bytes: its words and its line as they
// are, each name whole or shortened from its middle with "…", its start and end kept.
#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "query_script.h"
#include "simulation/sbml_refusal_cases.h"
#include "support/message_parts.h"

namespace status_line_names_test {

using message_parts::matches;
using message_parts::name;
using message_parts::Part;
using message_parts::words;

// A species name of n bytes that leaves out the character given (of two bytes) near its end.
std::string species_name(std::size_t n, const char *left_out, const std::string &start = "Start") {
  const std::string end = "xend";
  return start + std::string(n - start.size() - end.size() - 2, 'm') + left_out + end;
}

// "<line>: ", the line of the marker's first occurrence.
std::string at_line(const std::string &text, const std::string &marker) {
  return std::to_string(sbml_cases::line_of(text, marker)) + ": ";
}

enum class Way { open, insert, paste };

TEST(StatusLineNames, EveryRefusalThatNamesNamesStaysWholeLongestNamesFirst) {
  gui::TempFolder files;
  const std::string base =
      files.write("base.net", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{Base}-]\n]\n");
  gui::EditorSession editor({base}, commands::emacs_line_preferences());
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ask_in(files);
  editor.point_at_canvas();
  const std::string blank_lines(199999, '\n');
  std::string comment_lines = "# Plexa: 1.2\n";
  for (int i = 0; i < 199999; ++i) comment_lines += "#\n";
  const std::string holds = "' would be one: a label holds only Latin-1 and Greek";
  // A refusal of two names that would be one, after the line of the marker in the text.
  auto would_be_one = [&](const std::string &text, const std::string &marker, const std::string &a,
                          const std::string &b) {
    return std::vector<Part>{words(at_line(text, marker) + "species '"), name(a), words("' and '"), name(b),
                             words(holds)};
  };
  const char *const dje = "\xD0\x94", *const zhe = "\xD0\x96";
  // The longest file name a folder holds, and shorter ones.
  for (const std::size_t file_length : {std::size_t{255}, std::size_t{12}}) {
    // The longest names each reader takes first: a quoted name of a reaction model or an SBML name
    // holds at most 2048 bytes; a label, any number.
    for (const std::size_t length :
         {std::size_t{4096}, std::size_t{2048}, std::size_t{200}, std::size_t{24}}) {
      const std::string first = species_name(length, dje), second = species_name(length, zhe);
      auto file_name = [&](const char *extension) { return std::string(file_length - 4, 'f') + extension; };
      // A network record, blank lines before its species when asked: a pasted text begins with the
      // record.
      auto native_pair = [&](const std::string &a, const std::string &b, const std::string &blanks = "") {
        return "[N2 0 2 0 0" + blanks + "\n[S1 0 20 20 0 7 9{" + a + "}-]\n[S2 0 120 20 0 7 9{" + b +
               "}-]\n]\n";
      };
      const std::string sbml_pair =
          blank_lines + "<sbml level=\"2\" version=\"4\">\n<model id=\"pair\">\n<listOfSpecies>\n" +
          "<species id=\"s1\" name=\"" + first + "\">\n</species>\n<species id=\"s2\" name=\"" + second +
          "\">\n</species>\n<species id=\"e\" name=\"E\">\n</species>\n</listOfSpecies>\n<listOfReactions>\n"
          "<reaction id=\"r\">\n<listOfReactants>\n<speciesReference species=\"s1\"/>\n</listOfReactants>\n"
          "<listOfProducts>\n<speciesReference species=\"s2\"/>\n</listOfProducts>\n<listOfModifiers>\n"
          "<modifierSpeciesReference species=\"e\"/>\n</listOfModifiers>\n</reaction>\n</listOfReactions>\n"
          "</model>\n</sbml>\n";
      const std::string annotated_pair =
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + blank_lines +
          "<sbml level=\"2\" version=\"4\">\n<model id=\"pair\">\n<annotation>\n"
          "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
          "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
          "label=\"" +
          first +
          "\" />\n\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"120\" y=\"20\" color=\"0\" bg_color=\"7\" "
          "type=\"9\" "
          "label=\"" +
          second + "\" />\n</plexa:network>\n</annotation>\n</model>\n</sbml>\n";
      // On the canvas: a species the name of an inserted or pasted text merges with.
      const std::string on_canvas = species_name(length, "", "Canvas");
      const std::string to_canvas = species_name(length, dje, "Canvas");
      const std::string ssa = blank_lines + "E : \"" + first + "\" -> \"" + second + "\";\n";
      const std::string native = comment_lines + native_pair(first, second);
      const std::string pasted = native_pair(first, second, blank_lines);
      const std::string inserted = comment_lines + native_pair(to_canvas, "other");
      const std::string pasted_one = native_pair(to_canvas, "other", blank_lines);
      const std::string element_name =
          blank_lines +
          "<model id=\"m\">\n<listOfSpecies>\n<species id=\"a\">\n</species>\n</listOfSpecies>\n"
          "<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n"
          "<speciesReference species=\"a\"/>\n</listOfReactants>\n<listOfProducts>\n"
          "<speciesReference species=\"a\"/>\n</listOfProducts>\n<" +
          std::string(length, 'e') + ">\n</reaction>\n</listOfReactions>\n</model>\n";
      const std::string keyword =
          blank_lines +
          "<model id=\"m\">\n<listOfSpecies>\n<species id=\"a\" name=\"duration\">\n</species>\n"
          "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n"
          "<speciesReference species=\"a\"/>\n</listOfReactants>\n<listOfProducts>\n"
          "<speciesReference species=\"a\"/>\n</listOfProducts>\n</reaction>\n</listOfReactions>\n"
          "</model>\n";
      const std::string only_sbml = "only SBML written by this program can be opened (line ";
      const std::string cut_short =
          comment_lines + "[N2 0 2 0 0\n[S1 0 20 20 0 7 9{Base}-]\n[S2 0 120 20 0 7";
      const struct Case {
        const char *what;
        Way way;
        std::string file, text;      // no file: pasted
        std::vector<Part> parts;     // after "Cannot ... '<file>': ", or the whole pasted refusal
        std::size_t most;            // the longest name the reader takes
        const char *verb = nullptr;  // when the file is read in part: the words before its name
      } cases[] = {
          {"a reaction model's names that would be one", Way::open, file_name(".ssa"), ssa,
           would_be_one(ssa, "E : ", first, second), 2048},
          // The line of the second species.
          {"an SBML model's names that would be one", Way::insert, file_name(".xml"), sbml_pair,
           [&] {
             auto parts = would_be_one(sbml_pair, "<species id=\"s2\"", first, second);
             parts.front() = words("line " + at_line(sbml_pair, "<species id=\"s2\"") + "species '");
             return parts;
           }(),
           2048},
          {"a native file's names that would be one", Way::insert, file_name(".net"), native,
           would_be_one(native, "[S2 ", first, second), 8192},
          {"a native network in an SBML file whose names would be one", Way::open, file_name(".xml"),
           annotated_pair, would_be_one(annotated_pair, "id=\"2\"", first, second), 8192},
          {"a pasted network's names that would be one", Way::paste, "", pasted,
           would_be_one(pasted, "[S2 ", first, second), 8192},
          {"an inserted name that would be one with the canvas's", Way::insert, file_name(".net"), inserted,
           would_be_one(inserted, "[S1 ", on_canvas, to_canvas), 8192},
          {"a pasted name that would be one with the canvas's", Way::paste, "", pasted_one,
           would_be_one(pasted_one, "[S1 ", on_canvas, to_canvas), 8192},
          {"an SBML element name where the modifier list must stand",
           Way::insert,
           file_name(".xml"),
           element_name,
           {words(only_sbml + at_line(element_name, "<eee") + "<eeeeeeeeeee...>)")},
           8192},
          {"an SBML species named as a keyword",
           Way::open,
           file_name(".xml"),
           keyword,
           {words(only_sbml + at_line(keyword, "<species ") + "name 'duration')")},
           8192},
          {"a file that is no network",
           Way::insert,
           file_name(".net"),
           "junk\n",
           {words("not a network")},
           8192},
          {"a file that is not there",
           Way::open,
           std::string(file_length - 4, 'g') + ".net",
           "",
           {words("No such file or directory")},
           8192},
          // Read in part: what was read is shown or added, and the words say so.
          {"a native file cut short, inserted",
           Way::insert,
           file_name(".net"),
           cut_short,
           // The ten characters before the text's end, as "%30.30s" pads them.
           {words(at_line(cut_short, "[S2") + "Format error: s-10 = '" + std::string(20, ' ') +
                  "120 20 0 7'")},
           8192,
           "Inserted what was read of damaged '"},
          {"a file without a network, opened",
           Way::open,
           file_name(".net"),
           "# Plexa: 1.2\n# nothing else\n",
           {words("No network in '"), name(files.path() + "/" + file_name(".net")), words("'")},
           8192,
           ""},
      };
      for (const Case &k : cases) {
        if (length > k.most) continue;
        SCOPED_TRACE(std::string(k.what) + ", names of " + std::to_string(length) + " bytes, file name of " +
                     std::to_string(file_length));
        // The canvas holds one species the inserted and pasted names merge with.
        ASSERT_TRUE(c->open_file(
            files.write("canvas.net", "# Plexa: 1.2\n" + native_pair(on_canvas, "Base")).c_str()));
        // As the repaint settles it.
        c->redraw();
        gui::pump();
        const std::string before = canvas_test::content_text(*c);
        std::vector<Part> parts = k.parts;
        if (k.way == Way::paste) {
          c->paste_text(k.text.c_str());
        } else {
          if (!k.text.empty()) files.write(k.file, k.text);
          const char *verb = k.verb ? k.verb : k.way == Way::open ? "Cannot load '" : "Cannot insert '";
          if (verb[0]) parts.insert(parts.begin(), {words(verb), name(k.file), words("': ")});
          ModalScript answer({commands::answer_line(r, k.file)});
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          const char second = k.way == Way::open ? 'f' : 'i';
          gui::key(r->window, second, std::string(1, static_cast<char>(second & 0x1F)), FL_CTRL);
        }
        gui::pump();
        const std::string shown = r->status_box->label() ? r->status_box->label() : "";
        EXPECT_LE(shown.size(), 127u) << shown;
        EXPECT_TRUE(matches(shown, 0, parts, 0)) << shown;
        if (!k.verb) {
          EXPECT_EQ(canvas_test::content_text(*c), before);
        }
      }
    }
  }
}

}  // namespace status_line_names_test
