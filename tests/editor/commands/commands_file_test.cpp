// The File menu's commands through the real menu bar: insert a file or a picture, save, save as, and
// the SVG and PDF exports, which the independent checkers must accept.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_PNG_Image.H>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/picture.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_button.h"
#include "network_files.h"

namespace {

using commands::ask_in;
using commands::exists;
using commands::pick;
using commands::read_file;
using commands::run;
using commands::write_file;

using commands::kModel;
using commands::native_text;

struct Export {
  int position;
  const char *extension;
};
const Export kExports[] = {{commands::kExportSvg, ".svg"}, {commands::kExportPdf, ".pdf"}};

void check_svg(const std::string &path, const char *size) {
  const std::string svg = read_file(path);
  EXPECT_NE(svg.find(size), std::string::npos) << svg.substr(0, 300);
  EXPECT_EQ(run("xmllint --noout '" + path + "'"), 0);
  EXPECT_EQ(run("rsvg-convert -o '" + path + ".png' '" + path + "'"), 0);
  EXPECT_TRUE(exists(path + ".png"));
}

void check_pdf(const std::string &path, const char *page_size) {
  std::string out;
  EXPECT_EQ(run("qpdf --check '" + path + "'", &out), 0) << out;
  EXPECT_EQ(run("pdfinfo '" + path + "'", &out), 0);
  EXPECT_NE(out.find(page_size), std::string::npos) << out;
  EXPECT_EQ(run("pdffonts '" + path + "'", &out), 0) << out;
  EXPECT_EQ(run("pdftoppm -png -r 72 '" + path + "' '" + path + "'", &out), 0) << out;
}

TEST(FileCommands, EmptyNetworkExportsAsA13By12Drawing) {
  gui::TempFolder files;
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  for (const Export &e : kExports) {
    SCOPED_TRACE(e.extension);
    ask_in(files);
    std::string offered;
    const std::string initial = std::string("Untitled") + e.extension;
    {
      ModalScript answer(
          {commands::read_line(r, offered), commands::answer_line(r, std::string("empty") + e.extension)});
      pick(editor, e.position);
    }
    EXPECT_EQ(offered, initial);
    const std::string path = files.path() + "/empty" + e.extension;
    ASSERT_TRUE(exists(path));
    if (e.position == commands::kExportSvg)
      check_svg(path, "width=\"13\" height=\"12\"");
    else
      check_pdf(path, " 13 x 12 pts");
  }
}

TEST(FileCommands, ExportsOfAModelPassTheCheckersAndKeepTheNetworkWhereItWas) {
  gui::TempFolder files;
  const std::string model = files.write("model.ssa", kModel);
  gui::EditorSession editor({model});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  ASSERT_GE(c->network->node_count(), 3);
  r->smart_dialog = 1;
  commands::settle(c);
  c->network->x = 12.375f;
  c->network->y = -3.0625f;
  commands::settle(c);
  const std::string before = native_text(c);
  for (const Export &e : kExports) {
    SCOPED_TRACE(e.extension);
    ask_in(files);
    // The canvas's own name with the export's extension is offered; Enter takes it.
    std::string offered;
    {
      ModalScript answer({commands::read_line(r, offered), script::enter(r->window)});
      pick(editor, e.position);
    }
    const std::string path = files.path() + "/model" + e.extension;
    EXPECT_EQ(offered, path);
    ASSERT_TRUE(exists(path));
    EXPECT_EQ(c->network->x, 12.375f);
    EXPECT_EQ(c->network->y, -3.0625f);
    EXPECT_EQ(c->exporting, 0);
    if (e.position == commands::kExportSvg) {
      check_svg(path, "<svg ");
      // The drawing holds the enzymes' names.
      EXPECT_NE(read_file(path).find("<text "), std::string::npos);
      EXPECT_NE(read_file(path).find("E1"), std::string::npos);
    } else {
      check_pdf(path, "Page size:");
      std::string text;
      EXPECT_EQ(run("pdftotext '" + path + "' -", &text), 0);
      EXPECT_NE(text.find("E1"), std::string::npos) << text;
    }
  }
  // An export changes nothing of the network, nor its modified state.
  EXPECT_EQ(native_text(c), before);
  EXPECT_EQ(c->document().modified(), 0);
}

TEST(FileCommands, ExportCancelledWritesNothingAndOneThatCannotWriteSaysSo) {
  gui::TempFolder files;
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ask_in(files);
  {
    ModalScript answer({script::ctrl_g(r->window)});
    pick(editor, commands::kExportSvg);
  }
  EXPECT_EQ(commands::folder_names(files.path()), std::vector<std::string>{});
  // A folder of that name, a name in a folder that does not exist, a name under a regular file (which
  // stops writes even for root, as permission bits would not), and a folder of the kernel's.
  ASSERT_EQ(mkdir((files.path() + "/drawing").c_str(), 0755), 0);
  const std::string plain = files.write("plain", "keep");
  for (const Export &e : kExports) {
    const std::pair<std::string, const char *> cases[] = {
        {files.path() + "/drawing", "Is a directory"},
        {files.path() + "/missing/drawing" + e.extension, "No such file or directory"},
        {plain + "/drawing" + e.extension, "Not a directory"},
        {std::string("/proc/drawing") + e.extension, "No such file or directory"}};
    for (const auto &[name, reason] : cases) {
      SCOPED_TRACE(name);
      status_message(nullptr);
      {
        ModalScript answer({commands::answer_line(r, name)});
        pick(editor, e.position);
      }
      EXPECT_EQ(status_text(), "Cannot export '" + name + "': " + reason);
    }
  }
  EXPECT_EQ(commands::folder_names(files.path()), (std::vector<std::string>{"drawing", "plain"}));
  EXPECT_EQ(commands::folder_names(files.path() + "/drawing"), std::vector<std::string>{});
  EXPECT_EQ(read_file(plain), "keep");
}

// A native network of two species: "Near" at (60, 40) and "Far" at (x, y), with the picture of that
// file in its label when one is named.
std::string near_and_far(const std::string &x, const std::string &y, const std::string &picture = "") {
  const std::string far = picture.empty() ? "Far" : "Far[P0 16 16 " + picture + "]";
  return "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 40 0 7 9{Near}-]\n[S2 0 " + x + " " + y + " 0 7 9{" + far +
         "}-]\n]\n";
}

// The left edge of the word on the PDF's page (-1 when the page has no such word).
double word_left(const std::string &pdf, const std::string &word) {
  std::string out;
  if (run("pdftotext -bbox '" + pdf + "' -", &out) != 0) return -1;
  const std::size_t at = out.find(">" + word + "</word>");
  const std::size_t x = at == std::string::npos ? at : out.rfind("xMin=\"", at);
  return x == std::string::npos ? -1 : std::atof(out.c_str() + x + 6);
}

// The pixels that are not white in a part of the PDF's page rendered at 4 pixels a unit: the box
// (x, y, w, h) in page units.
int inked_pixels(const std::string &pdf, double x, double y, double w, double h) {
  const std::string png = pdf + "-part";
  const auto px = [](double units) { return std::to_string(static_cast<long>(units * 4)); };
  if (run("pdftoppm -r 288 -singlefile -png -x " + px(x) + " -y " + px(y) + " -W " + px(w) + " -H " + px(h) +
          " '" + pdf + "' '" + png + "'") != 0)
    return -1;
  Fl_PNG_Image image((png + ".png").c_str());
  if (image.w() <= 0 || image.d() < 3 || image.count() != 1) return -1;
  const auto *bytes = reinterpret_cast<const unsigned char *>(image.data()[0]);
  const int d = image.d(), line = image.ld() ? image.ld() : image.w() * d;
  int inked = 0;
  for (int j = 0; j < image.h(); ++j)
    for (int i = 0; i < image.w(); ++i) {
      const unsigned char *p = bytes + j * line + i * d;
      inked += p[0] < 200 || p[1] < 200 || p[2] < 200;
    }
  return inked;
}

// A network past the largest page PDF readers take (14,400 units each way) is exported onto that page
// whole, scaled with its proportions, also past the 32,767 units the PDF library writes at most; the
// status line says how far it was scaled, and how many pictures were left out, if any. One just inside
// the limit keeps its size and says nothing.
TEST(FileCommands, PdfExportOfANetworkPastTheLargestPageIsScaledToFitAndSaysSo) {
  struct Case {
    const char *what;
    const char *x, *y;  // the place of "Far"
    bool picture;       // Far's label shows a picture that no PDF holds (its name ends in ".PNG")
  } cases[] = {{"wide", "20000", "40", false},
               {"tall", "60", "20000", false},
               {"past 32,767 units both ways", "50000", "36000", false},
               {"wide, a picture left out", "20000", "40", true},
               {"just inside", "", "40", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gui::TempFolder files;
    const std::string picture = k.picture ? files.path() + "/far.PNG" : "";
    if (k.picture) {
      ASSERT_EQ(run("convert -size 12x12 xc:red 'png:" + picture + "'"), 0);
    }
    std::string x = k.x;
    if (x.empty()) {
      // Far's place that makes the drawing (the network and its margin of 13) exactly 14,400 wide.
      gui::EditorSession measure({files.write("measure.net", near_and_far("14000", k.y))});
      commands::settle(measure.canvas());
      x = std::to_string(14000 + (14400 - 13 - measure.canvas()->network->width()));
    }
    const std::string network = files.write("net.net", near_and_far(x, k.y, picture));
    gui::EditorSession editor({network});
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    commands::settle(c);
    r->smart_dialog = 1;
    ask_in(files);
    status_message(nullptr);
    {
      ModalScript answer({commands::answer_line(r, "wide.pdf")});
      pick(editor, commands::kExportPdf);
    }
    const std::string path = files.path() + "/wide.pdf";
    ASSERT_TRUE(exists(path)) << status_text();
    const double width = c->network->width() + 13, height = c->network->height() + 12;
    const double scale = std::min({1.0, 14400 / width, 14400 / height});
    if (scale < 1)
      EXPECT_EQ(status_text(),
                "Exported '" + path + "': scaled to " + std::to_string(static_cast<int>(scale * 100)) +
                    "% to fit the largest PDF page" + (k.picture ? "; 1 picture left out" : ""));
    else
      EXPECT_EQ(status_text(), "");
    std::string out;
    EXPECT_EQ(run("qpdf --check '" + path + "'", &out), 0) << out;
    ASSERT_EQ(run("pdfinfo '" + path + "'", &out), 0);
    double page_width = 0, page_height = 0;
    const std::size_t size = out.find("Page size:");
    ASSERT_NE(size, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + size, "Page size: %lf x %lf", &page_width, &page_height), 2) << out;
    EXPECT_LE(page_width, 14400);
    EXPECT_LE(page_height, 14400);
    EXPECT_NEAR(page_width, width * scale, 0.1);
    EXPECT_NEAR(page_height, height * scale, 0.1);
    // Both labels are there as text, each where its species is, scaled.
    EXPECT_EQ(run("pdftotext '" + path + "' -", &out), 0);
    EXPECT_NE(out.find("Near"), std::string::npos) << out;
    EXPECT_NE(out.find("Far"), std::string::npos) << out;
    const double far = std::stod(x) * scale, left = word_left(path, "Far");
    EXPECT_LT(left, far);
    EXPECT_GT(left, far - 100 * scale);
    // Drawn whole: each species' box is on the page, and the margins beyond the network are blank.
    for (const auto &[cx, cy] : {std::pair<double, double>{60, 40}, {std::stod(x), std::stod(k.y)}})
      EXPECT_GT(inked_pixels(path, (cx - 40) * scale, (cy - 20) * scale, 80 * scale, 40 * scale), 20)
          << cx << ", " << cy;
    EXPECT_EQ(inked_pixels(path, page_width - 4 * scale, 0, 4 * scale, page_height), 0);
    EXPECT_EQ(inked_pixels(path, 0, page_height - 4 * scale, page_width, 4 * scale), 0);
  }
}

// A PDF the library refuses to make says why in words, and leaves no file: here a label of 70,000
// characters, one text longer than a PDF holds.
TEST(FileCommands, APdfTheLibraryRefusesSaysWhyInWords) {
  gui::TempFolder files;
  const std::string network = files.write(
      "long.net", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 60 40 0 7 9{" + std::string(70000, 'a') + "}-]\n]\n");
  gui::EditorSession editor({network});
  MainWindow *r = editor.record();
  commands::settle(editor.canvas());
  r->smart_dialog = 1;
  ask_in(files);
  status_message(nullptr);
  testing::internal::CaptureStderr();
  {
    ModalScript answer({commands::answer_line(r, "long.pdf")});
    pick(editor, commands::kExportPdf);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(status_text(),
            "Cannot export '" + files.path() + "/long.pdf': a text is longer than a PDF takes");
  EXPECT_EQ(commands::folder_names(files.path()), std::vector<std::string>{"long.net"});
}

TEST(FileCommands, ExportOverAnExistingFileAsksFirst) {
  gui::TempFolder files;
  const std::string old = files.write("old.svg", "keep");
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ask_in(files);
  std::string question;
  {
    // "File exists, overwrite it [y/N]: " with No offered: Enter keeps the file.
    ModalScript answer({commands::answer_line(r, "old.svg"),
                        [&] { question = r->dialog_line->input->label(); }, script::enter(r->window)});
    pick(editor, commands::kExportSvg);
  }
  EXPECT_EQ(question, "File exists, overwrite it [y/N]: ");
  EXPECT_EQ(read_file(old), "keep");
  {
    ModalScript answer(
        {commands::answer_line(r, "old.svg"), script::type(r->window, "y"), script::enter(r->window)});
    pick(editor, commands::kExportSvg);
  }
  EXPECT_NE(read_file(old).find("<svg "), std::string::npos);
}

// Save of a network without a name asks for one, as Save as does, in both forms of the question; a
// question cancelled saves nothing.
TEST(FileCommands, SaveOfAnUntitledNetworkAsksForAName) {
  commands::ToolkitChooser chooser;
  struct Case {
    const char *name;  // the file answered, "" to cancel
    bool smart_dialog;
  } cases[] = {{"", true}, {"line.net", true}, {"", false}, {"box.net", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.name) + (k.smart_dialog ? " on the line" : " in the chooser"));
    gui::TempFolder files;
    gui::EditorSession editor;
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    ASSERT_TRUE(c->document().file_name().empty());
    c->new_node("kinase", kNodeProtein | 1, 67, 0);
    ASSERT_EQ(c->document().modified(), 1);
    r->smart_dialog = k.smart_dialog;
    ask_in(files);
    const std::string path = k.name[0] ? files.path() + "/" + k.name : std::string();
    if (k.smart_dialog) {
      ModalScript line({path.empty() ? script::ctrl_g(r->window) : commands::answer_line(r, k.name)});
      pick(editor, commands::kSave);
    } else {
      gui::ModalScript box({path.empty() ? gui::ModalScript::press("Cancel") : commands::choose_file(path)});
      pick(editor, commands::kSave);
      EXPECT_EQ(box.handled(), 1);
    }
    if (path.empty()) {
      EXPECT_EQ(commands::folder_names(files.path()), std::vector<std::string>{});
      EXPECT_TRUE(c->document().file_name().empty());
      EXPECT_EQ(c->document().modified(), 1);
      continue;
    }
    EXPECT_EQ(c->document().file_name(), path);
    EXPECT_EQ(c->document().modified(), 0);
    EXPECT_STREQ(r->current_tab->label_button->label(), k.name);
    EXPECT_EQ(editor.window()->label(), std::string(k.name));
    EXPECT_NE(read_file(path).find("{kinase}"), std::string::npos);
  }
}

// A reaction model holds the enzymatic reactions and their species alone. Saving as one that would
// leave out more than that says how much and asks first (Enter keeps the default, No); saved all the
// same, the network stays modified: the file holds less than the screen.
TEST(FileCommands, SaveAsAReactionModelThatLeavesPartsOutAsksFirst) {
  const std::string enzymatic = "[S1 0 20 60 0 7 13{S}-]\n[S2 0 160 60 0 7 13{P}-]\n[S3 0 90 10 0 7 9{E}-]\n";
  const std::string bare = "[S4 0 20 160 0 7 13{X}-]\n[S5 0 160 160 0 7 13{Y}-]\n";
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("s" + std::to_string(i));
  struct Case {
    const char *what;
    std::string network;
    const char *left_out;  // "" when nothing is
  } cases[] = {
      {"species alone", commands::species_network(many), "30 species"},
      {"a reaction without enzyme", "# Plexa: 1.2\n[N2 0 2 0 0\n" + bare + "[A6 0 272 1 4 5]\n]\n",
       "1 reaction and 2 species"},
      {"an enzymatic reaction and a bare one",
       "# Plexa: 1.2\n[N5 0 2 0 0\n" + enzymatic + bare + "[A6 0 272 1 1 2]\n[A7 0 32 1 3 6]\n[A8 0 272 1 4 5]\n]\n",
       "1 reaction and 2 species"},
      {"an enzymatic reaction", "# Plexa: 1.2\n[N3 0 2 0 0\n" + enzymatic + "[A4 0 272 1 1 2]\n[A5 0 32 1 3 4]\n]\n",
       ""},
      {"a label without a shape", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 0{note}-]\n]\n", ""},
  };
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gui::TempFolder files;
    const std::string source = files.write("source.net", k.network);
    ASSERT_TRUE(c->open_file(source.c_str()));
    r->smart_dialog = 1;
    const std::string path = files.path() + "/model.ssa";
    std::string question;
    auto save_as = [&](std::vector<ModalScript::Step> answers) {
      ask_in(files);
      answers.insert(answers.begin(), commands::answer_line(r, "model.ssa"));
      ModalScript answer(answers);
      pick(editor, commands::kSaveAs);
    };
    const ModalScript::Step read_question = [&] { question = r->dialog_line->input->label(); };
    if (!k.left_out[0]) {
      save_as({});
      EXPECT_TRUE(exists(path));
      EXPECT_EQ(c->document().modified(), 0);
      EXPECT_EQ(editor.window()->label(), std::string("model.ssa"));
      continue;
    }
    save_as({read_question, script::enter(r->window)});
    EXPECT_EQ(question, "'" + path + "' would leave out " + k.left_out +
                            ": a reaction model holds only the enzymatic reactions and their species. Save it? "
                            "[y/n]: ");
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(status_text(), "'" + path + "' not saved");
    EXPECT_EQ(c->document().file_name(), source);
    save_as({script::type(r->window, "y"), script::enter(r->window)});
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(c->document().file_name(), path);
    EXPECT_EQ(c->document().modified(), 1);
    EXPECT_EQ(editor.window()->label(), std::string("model.ssa*"));
    EXPECT_STREQ(r->current_tab->label_button->label(), "model.ssa");
    // A plain save asks again.
    question.clear();
    {
      ModalScript answer({read_question, script::enter(r->window)});
      pick(editor, commands::kSave);
    }
    EXPECT_NE(question, "");
    EXPECT_EQ(c->document().modified(), 1);
  }
  // In the pop-up box too the default answer is No.
  gui::TempFolder files;
  const std::string source = files.write("source.net", cases[0].network);
  ASSERT_TRUE(c->open_file(source.c_str()));
  r->smart_dialog = 0;
  r->default_yes = 1;
  commands::ToolkitChooser chooser;
  const std::string path = files.path() + "/model.ssa";
  std::vector<std::string> texts;
  {
    gui::ModalScript answers({commands::choose_file(path), [](Fl_Window *w) { gui::key(w, FL_Enter, "\r"); }});
    pick(editor, commands::kSaveAs);
    EXPECT_EQ(answers.handled(), 2);
    texts = answers.texts();
  }
  EXPECT_FALSE(exists(path));
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string &t) { return t.find("would leave out 30 species") != std::string::npos; }),
            texts.end());
}

// A plain save checks that the file is still the one the tab read or wrote. Written by another program
// since, it is overwritten only on an explicit yes: Enter keeps the default No, in both forms of the
// question and whatever the usual default answer.
TEST(FileCommands, APlainSaveOfAFileChangedOnDiskAsksFirst) {
  gui::TempFolder files;
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ToolkitChooser chooser;
  const std::string path = files.path() + "/shared.net";
  const std::string question = "'" + path + "' changed on disk since it was read. Overwrite it?";
  const std::string theirs = commands::species_network({"theirs"});
  struct Case {
    const char *what;
    bool smart_dialog;
    bool yes;
  } cases[] = {{"Enter on the line", true, false},
               {"yes on the line", true, true},
               {"Enter in the box", false, false},
               {"Yes in the box", false, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    write_file(path, commands::species_network({"mine"}));
    ASSERT_TRUE(c->open_file(path.c_str()));
    c->new_node("kinase", kNodeProtein | 1, 67, 0);
    // Another program writes the file meanwhile.
    write_file(files.path() + "/new.net", theirs);
    ASSERT_EQ(std::rename((files.path() + "/new.net").c_str(), path.c_str()), 0);
    r->smart_dialog = k.smart_dialog;
    r->default_yes = 1;
    std::string prompt, offered;
    std::vector<std::string> texts;
    if (k.smart_dialog) {
      ModalScript answer({[&] {
                            prompt = r->dialog_line->input->label();
                            offered = r->dialog_line->input->value();
                          },
                          k.yes ? script::type(r->window, "y") : [] {}, script::enter(r->window)});
      pick(editor, commands::kSave);
    } else {
      gui::ModalScript answer(
          {k.yes ? gui::ModalScript::press("Yes") : [](Fl_Window *w) { gui::key(w, FL_Enter, "\r"); }});
      pick(editor, commands::kSave);
      EXPECT_EQ(answer.handled(), 1);
      texts = answer.texts();
    }
    if (k.smart_dialog) {
      EXPECT_EQ(prompt, question + " [y/n]: ");
      EXPECT_EQ(offered, "No");
    } else {
      EXPECT_NE(std::find(texts.begin(), texts.end(), question), texts.end());
    }
    if (k.yes) {
      EXPECT_NE(read_file(path).find("{kinase}"), std::string::npos);
      EXPECT_EQ(c->document().modified(), 0);
      // The file is the tab's own again: the next save asks nothing.
      c->new_node("phosphatase", kNodeProtein | 1, 67, 0);
      {
        ModalScript none({});
        pick(editor, commands::kSave);
      }
      EXPECT_NE(read_file(path).find("{phosphatase}"), std::string::npos);
    } else {
      EXPECT_EQ(read_file(path), theirs);
      EXPECT_EQ(status_text(), "'" + path + "' not saved");
      EXPECT_EQ(c->document().modified(), 1);
    }
  }
}

TEST(FileCommands, SaveWritesTheNetworksFileAndClearsTheStar) {
  gui::TempFolder files;
  const std::string path = files.network("pair.net", "S");
  gui::EditorSession editor({path});
  BioNetwork *c = editor.canvas();
  commands::settle(c);
  c->network->nodes()[0]->x += 40;
  c->network->set_layout_dirty();
  c->redraw();
  gui::pump();
  c->mark_modified();
  c->modified_callback(c, 1);
  EXPECT_EQ(editor.window()->label(), std::string("pair.net*"));
  remember_directory("/tmp/x");
  pick(editor, commands::kSave);
  EXPECT_EQ(c->document().modified(), 0);
  EXPECT_EQ(editor.window()->label(), std::string("pair.net"));
  EXPECT_EQ(std::string(dialog_directory()), files.path());
  // Written, read and written again: the same bytes.
  const std::string saved = read_file(path);
  EXPECT_NE(saved, "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 20 20 0 7 9{S}-]\n[S2 0 120 20 0 7 9{S'}-]\n]\n");
  gui::EditorSession again({path});
  again.canvas()->mark_modified();
  pick(again, commands::kSave);
  EXPECT_EQ(read_file(path), saved);
}

TEST(FileCommands, SaveAsSbmlRenamesTheTabAndTheCanvas) {
  gui::TempFolder files;
  const std::string model = files.write("model.ssa", kModel);
  gui::EditorSession editor({model});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  ask_in(files);
  {
    ModalScript answer({commands::answer_line(r, "saved.xml")});
    pick(editor, commands::kSaveAs);
  }
  const std::string saved = files.path() + "/saved.xml";
  ASSERT_TRUE(exists(saved));
  EXPECT_EQ(c->document().file_name(), saved);
  EXPECT_EQ(editor.window()->label(), std::string("saved.xml"));
  EXPECT_STREQ(r->current_tab->label_button->label(), "saved.xml");
  const std::string sbml = read_file(saved);
  EXPECT_NE(sbml.find("<model id=\"saved\""), std::string::npos) << sbml.substr(0, 400);
  EXPECT_NE(sbml.find("<plexa:network"), std::string::npos);
  EXPECT_EQ(run("xmllint --noout '" + saved + "'"), 0);
}

TEST(FileCommands, SaveAsThatCannotWriteKeepsTheNameAndTheLabel) {
  gui::TempFolder files;
  const std::string path = files.network("pair.net", "S");
  gui::EditorSession editor({path});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  ask_in(files);
  testing::internal::CaptureStderr();
  {
    ModalScript answer({commands::answer_line(r, "missing/other.net")});
    pick(editor, commands::kSaveAs);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot save '" + files.path() + "/missing/other.net': No such file or directory\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(c->document().file_name(), path);
  EXPECT_STREQ(r->current_tab->label_button->label(), "pair.net");
}

TEST(FileCommands, InsertFileAddsTheNetworkToTheRightAndUndoesWhole) {
  gui::TempFolder files;
  const std::string first = files.network("first.net", "F");
  files.network("other.net", "O");
  gui::EditorSession editor({first});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  commands::settle(c);
  const std::string before = native_text(c);
  const float right = c->network->width();
  ask_in(files);
  {
    // "o" is unique in the folder: the question completes it and ends at once.
    ModalScript answer({script::type(r->window, "o")});
    pick(editor, commands::kInsertFile);
  }
  ASSERT_EQ(c->network->node_count(), 4);
  EXPECT_GT(c->network->nodes()[2]->x, right);
  EXPECT_EQ(c->document().file_name(), first);
  EXPECT_EQ(c->document().modified(), 1);
  pick(editor, commands::kUndo);
  EXPECT_EQ(native_text(c), before);
  EXPECT_EQ(c->document().modified(), 0);
}

TEST(FileCommands, InsertPictureNeedsACharacterOfALabel) {
  gui::TempFolder files;
  const std::string path = files.network("pair.net", "S");
  const std::string picture = std::string(TESTS_DIR) + "/../resources/plus.png";
  const std::string local = files.write("pic.png", read_file(picture));
  gui::EditorSession editor({path});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  {
    gui::ModalScript message({gui::ModalScript::press("Close")});
    pick(editor, commands::kInsertPicture);
    ASSERT_EQ(message.handled(), 1);
    bool said = false;
    for (const std::string &t : message.texts())
      said = said || t == "Pictures can only be put in a label.\nSelect a character in a line before.";
    EXPECT_TRUE(said);
  }
  // A text cursor on the first character of the first node's label.
  Node *node = c->network->nodes()[0];
  auto *label = static_cast<Line *>(node->label.get());
  ASSERT_EQ(label->kind(), kind_line);
  Char *first = label->child(0);
  label->set_cursor(first);
  c->selection = {first};
  c->edited_line = label;
  c->edit_mode = 2;
  commands::settle(c);
  const std::string before = native_text(c);
  ask_in(files);
  {
    // "p" is shared with pair.net; "pi" names the picture alone, and the question ends there.
    ModalScript answer({script::type(r->window, "pi")});
    pick(editor, commands::kInsertPicture);
  }
  ASSERT_EQ(label->child(0)->kind(), kind_picture);
  EXPECT_EQ(static_cast<Picture *>(label->child(0))->path, local);
  EXPECT_EQ(label->child(1), first);
  EXPECT_NE(native_text(c).find("pic.png"), std::string::npos);
  pick(editor, commands::kUndo);
  EXPECT_EQ(native_text(c), before);
  // A name typed and entered as it stands is taken in the dialogs' folder, not the working one.
  label = static_cast<Line *>(c->network->nodes()[0]->label.get());
  label->set_cursor(label->child(0));
  c->selection = {label->child(0)};
  c->edited_line = label;
  ask_in(files);
  {
    ModalScript answer({commands::answer_line(r, "pic.png")});
    pick(editor, commands::kInsertPicture);
  }
  ASSERT_EQ(label->child(0)->kind(), kind_picture);
  EXPECT_EQ(static_cast<Picture *>(label->child(0))->path, local);
}

TEST(FileCommands, InsertPictureOfAFileThatIsNoPictureSaysSo) {
  gui::TempFolder files;
  const std::string path = files.network("pair.net", "S");
  files.write("bad.png", "not a picture");
  gui::EditorSession editor({path});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  auto *label = static_cast<Line *>(c->network->nodes()[0]->label.get());
  label->set_cursor(label->child(0));
  c->selection = {label->child(0)};
  c->edited_line = label;
  commands::settle(c);
  const std::string before = native_text(c);
  ask_in(files);
  std::string said;
  {
    // "b" names the file alone: the question ends, and the message box comes next.
    ModalScript answer({script::type(r->window, "b"),
                        [&] {
                          ASSERT_NE(Fl::modal(), nullptr);
                          const std::string text =
                              "Picture '" + files.path() +
                              "/bad.png'\ncannot be loaded (bad format or unreadable file)";
                          if (gui::find_labelled(Fl::modal(), text)) said = text;
                        },
                        script::modal_click("Close")});
    pick(editor, commands::kInsertPicture);
  }
  EXPECT_FALSE(said.empty());
  EXPECT_EQ(native_text(c), before);
}

}  // namespace
