// As a user would: the viridane executable on a display of its own, driven with xdotool, builds a small
// pathway with the tool-bar buttons and the keys only, renames a species by typing, undoes and redoes
// the last three steps, and saves; the saved files hold the expected networks.
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"
#include "pointer_fixture.h"

namespace {

using namespace std::chrono_literals;
using e2e::xdotool;

struct Point {
  int x = 0, y = 0;
};

// Where the main window lays out the tool-bar button with this tooltip.
Point button_centre(MainWindow *r, const std::string &tooltip) {
  Fl_Widget *w = gui::find_tooltipped(r->window, tooltip);
  if (!w) return {-1, -1};
  return {w->x() + w->w() / 2, w->y() + w->h() / 2};
}

// The network of a saved file, one line per node and arc, positions left out.
std::vector<std::string> saved_network(const std::string &path) {
  const std::string text = canvas_test::read_file(path);
  std::unique_ptr<Network> net = read_network_text(text.c_str());
  if (!net) return {"unreadable: " + text};
  std::vector<std::string> lines;
  for (std::string line : keys_test::describe(*net)) {
    const std::size_t at = line.find(" @");
    if (at != std::string::npos) {
      const std::size_t end = line.find(' ', at + 1);
      line.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A window point of a network point of the canvas.
Point on_screen(BioNetwork *canvas, float x, float y) {
  return {canvas->x() + static_cast<int>((canvas->network->x + x) * canvas->zoom),
          canvas->y() + static_cast<int>((canvas->network->y + y) * canvas->zoom)};
}

TEST(EndToEndKeys, APathwayBuiltWithTheToolBarAndTheKeysUndoneRedoneAndSaved) {
  gui::TempFolder files;
  // Two species spanning the view, so that the view's origin stays where loading puts it.
  const std::string path = files.write(
      "pathway.net", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{A}-]\n[S2 0 300 300 0 7 9{B}-]\n]\n");

  // Where the buttons are and where the new reaction lands: the same window, built in this process
  // on the same file, measured.
  Point reaction_button, substrate_button, protein_button, molecule_button, gene_button, s, arc, background;
  Point tab;  // a point of the current tab, yellow once the window is drawn
  {
    gui::EditorSession editor({path});
    MainWindow *r = editor.record();
    reaction_button = button_centre(r, "new reaction");
    substrate_button = button_centre(r, "add substrate");
    protein_button = button_centre(r, "new protein");
    molecule_button = button_centre(r, "new molecule");
    gene_button = button_centre(r, "new gene");
    tab = {r->current_tab->x() + 5, r->current_tab->y() + 1};
    gui::click(r->window, reaction_button.x, reaction_button.y);
    gui::pump();
    BioNetwork *canvas = editor.canvas();
    Node *substrate = keys_test::node_named(*canvas->network, "s");
    Node *product = keys_test::node_named(*canvas->network, "p");
    ASSERT_TRUE(substrate && product);
    s = on_screen(canvas, substrate->x, substrate->y);
    // On the reaction's line, a third of the way from s to p, clear of the handle and the catalysis.
    arc = on_screen(canvas, substrate->x + (product->x - substrate->x) / 3, substrate->y);
    background = on_screen(canvas, product->x + 150, product->y + 150);
  }
  ASSERT_GE(reaction_button.x, 0);

  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  // The window is drawn and laid out once its tab shows the current tab's yellow.
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, tab.x, tab.y, "#F0F000"));
  xdotool(d, "windowfocus --sync " + window);
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  // Each step once the program has handled the one before.
  auto click = [&](Point p) {
    xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                   " click 1");
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  };
  // Two presses on a canvas within a quarter of a second of its handling the first make a double
  // click: a user's separate clicks are further apart.
  auto click_canvas = [&](Point p) {
    std::this_thread::sleep_for(300ms);
    click(p);
  };
  auto keys = [&](const std::string &names) {
    xdotool(d, "key --delay 20 --window " + window + " " + names);
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  };

  // A reaction s -> p catalysed by E. A click on the background lets its three nodes go, a click on
  // its reaction arc selects it, and a substrate is added below s.
  click(reaction_button);
  click_canvas(background);
  click_canvas(arc);
  click(substrate_button);
  // s renamed: the text cursor on its letter, which Delete removes, then "glc" typed.
  click_canvas(s);
  keys("Delete g l c");
  // Three more steps, undone, then redone.
  click(protein_button);
  click(molecule_button);
  click(gene_button);
  keys("ctrl+z ctrl+z ctrl+z");
  std::string before = canvas_test::read_file(path);
  keys("ctrl+s");
  ASSERT_NE(canvas_test::read_file(path), before) << "not saved";
  const std::vector<std::string> pathway = {
      "A t9 bg7",       "B t9 bg7",  "E t9 bg247",  "E>(glc>p) 0x20 c0",    "glc t13 bg3",
      "glc>p 0x110 c0", "p t13 bg3", "sub t13 bg3", "sub>(glc>p) 0x200 c0",
  };
  EXPECT_EQ(saved_network(path), pathway);

  keys("ctrl+y ctrl+y ctrl+y");
  before = canvas_test::read_file(path);
  keys("ctrl+s");
  ASSERT_NE(canvas_test::read_file(path), before) << "not saved";
  std::vector<std::string> complete = pathway;
  for (const char *added : {"protein t9 bg247", "molecule t13 bg3", "gene t5 bg7"}) complete.push_back(added);
  std::sort(complete.begin(), complete.end());
  EXPECT_EQ(saved_network(path), complete);

  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

// The windows the display shows.
// The pixels of an area of the window, as ImageMagick writes them out.
std::string area(const std::string &display, const std::string &window, int x, int y, int w, int h) {
  const std::string command = "import -display " + display + " -window " + window + " -crop " +
                              std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                              std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// A new user's first keys in the standard set, the pointer over the canvas: select all, copy, paste,
// cut, find a reactant, rub out in a label, and Ctrl+- there, which zooms out and types nothing.
TEST(EndToEndKeys, TheStandardSetOnAFreshProfile) {
  gui::TempFolder files;
  const std::string path = files.write(
      "two.net", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 60 60 0 7 9{AB}-]\n[S2 0 300 300 0 7 9{C}-]\n]\n");
  Point b, background, zoom_at;
  int zoom_w = 0, zoom_h = 0;
  {
    gui::EditorSession editor({path});
    BioNetwork *canvas = editor.canvas();
    canvas_test::repaint(*canvas);
    Node *ab = keys_test::node_named(*canvas->network, "AB");
    ASSERT_NE(ab, nullptr);
    float x, y;
    pointer_test::char_point(static_cast<Line *>(ab->label.get()), 1, x, y);
    b = on_screen(canvas, x, y);
    background = on_screen(canvas, 500, 150);
    const Fl_Widget *slider = editor.record()->zoom_slider;
    zoom_at = {slider->x(), slider->y()};
    zoom_w = slider->w();
    zoom_h = slider->h();
  }

  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));
  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(background.x) + " " +
                 std::to_string(background.y));
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  // Each step once the program has handled the one before.
  auto keys = [&](const std::string &names) {
    xdotool(d, "key --delay 20 --window " + window + " " + names);
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  };
  auto save = [&] {
    const std::string before = canvas_test::read_file(path);
    keys("ctrl+s");
    return canvas_test::read_file(path) != before;
  };

  keys("ctrl+a ctrl+c ctrl+v");
  EXPECT_EQ(e2e::wait_for_title(d, window, "two.net*"), "two.net*");
  ASSERT_TRUE(save());
  EXPECT_EQ(saved_network(path),
            (std::vector<std::string>{"AB t9 bg7", "AB t9 bg7", "C t9 bg7", "C t9 bg7"}));
  // The pasted copies are the selection: Ctrl+X takes them away again.
  keys("ctrl+x");
  ASSERT_TRUE(save());
  EXPECT_EQ(saved_network(path), (std::vector<std::string>{"AB t9 bg7", "C t9 bg7"}));

  // Ctrl+F asks for the reactant in a window of its own (the pop-up form on a fresh profile); Escape
  // cancels it.
  const std::vector<std::string> shown = e2e::shown_windows(d);
  keys("ctrl+f");
  std::string form;
  for (const std::string &w : e2e::shown_windows(d))
    if (std::find(shown.begin(), shown.end(), w) == shown.end()) form = w;
  ASSERT_FALSE(form.empty()) << "Ctrl+F showed no question";
  xdotool(d, "windowfocus --sync " + form);
  xdotool(d, "key --window " + form + " Escape");
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  EXPECT_EQ(e2e::shown_windows(d), shown);
  xdotool(d, "windowfocus --sync " + window);

  // BackSpace rubs out the "A" before the text cursor, which a click put before "B". The click comes
  // a quarter of a second after the last press was handled, so that the canvas does not take it for
  // a double click.
  std::this_thread::sleep_for(300ms);
  xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(b.x) + " " + std::to_string(b.y) +
                 " click 1");
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  keys("BackSpace");
  ASSERT_TRUE(save());
  EXPECT_EQ(saved_network(path), (std::vector<std::string>{"B t9 bg7", "C t9 bg7"}));
  // Ctrl+- with the text cursor still there: the zoom slider moves and the label keeps its text.
  const std::string slider = area(d, window, zoom_at.x, zoom_at.y, zoom_w, zoom_h);
  keys("ctrl+minus");
  EXPECT_NE(area(d, window, zoom_at.x, zoom_at.y, zoom_w, zoom_h), slider) << "Ctrl+- did not zoom out";
  keys("z");
  ASSERT_TRUE(save());
  EXPECT_EQ(saved_network(path), (std::vector<std::string>{"C t9 bg7", "zB t9 bg7"}));

  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

}  // namespace
