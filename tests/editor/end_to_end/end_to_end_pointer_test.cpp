// The viridane executable on a display of its own, driven only with xdotool as a user would: an
// enzymatic reaction drawn with the tool bar and the mouse, a substrate and a product linked to it,
// saved, and the file read back. Where to click is worked out first on the same editor in-process.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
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
#include "network_files.h"
#include "window_spots.h"

namespace {

using namespace std::chrono_literals;
using e2e::beside_label;
using e2e::on_canvas;
using e2e::PrivateDisplay;
using e2e::Program;
using e2e::Spot;
using e2e::wait_for_pixel;
using e2e::wait_for_window;
using e2e::wait_until_idle;
using e2e::xdotool;

// The centre of the tool-bar button with this tooltip, in window coordinates.
Spot button_centre(Fl_Widget *w, const std::string &tooltip) {
  Fl_Widget *button = gui::find_tooltipped(w, tooltip);
  return button ? e2e::centre(button) : Spot{};
}

Node *labelled(Network &net, const std::string &text, int nth = 0) {
  for (Node *n : net.nodes())
    if (n->label && n->label->kind() == kind_line && static_cast<Line &>(*n->label).raw_text() == text &&
        nth-- == 0)
      return n;
  return nullptr;
}

bool near(BioNetwork *c, Node *n, Spot s) {
  const Spot at = on_canvas(c, n->x, n->y);
  return std::abs(at.x - s.x) <= 2 && std::abs(at.y - s.y) <= 2;
}

// One gesture of button 1, in window points: a click (from) or a drag (from, to), with Shift or not.
struct Gesture {
  Spot from, to;
  bool drag = false;
  bool shift = false;
};

// What the user does, rehearsed on the editor in-process (the same start-up, the same fonts, so the
// same places), each step checked there before the real run repeats it.
struct Rehearsal {
  explicit Rehearsal(const std::string &file) : editor({file}), w(editor.window()) {}
  void click(Spot s, bool shift = false) {
    gui::click(w, s.x, s.y, 1, shift ? FL_SHIFT : 0);
    gui::run_time(1.0);
    gui::pump();
    gestures.push_back({s, s, false, shift});
  }
  void drag(Spot from, Spot to) {
    gui::move(w, from.x, from.y);
    gui::press(w, from.x, from.y);
    for (int i = 1; i <= 4; ++i)
      gui::drag(w, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
    gui::release(w, to.x, to.y);
    gui::run_time(1.0);
    gui::pump();
    gestures.push_back({from, to, true, false});
  }
  // The creation leaves the reaction selected by a pending rubber band, whose next press moves it:
  // two presses on the background let it go.
  void let_go(Spot empty) {
    click(empty);
    click(empty);
  }
  gui::EditorSession editor;
  Fl_Window *w;
  std::vector<Gesture> gestures;
};

bool linked(Node *from, GraphBase *to, std::uint32_t type) {
  for (Arque *a : from->arcs())
    if (a->destination() == to && a->type == type) return true;
  return false;
}

// The gestures, and through tab a point of the current tab, which the window shows yellow once drawn.
std::vector<Gesture> rehearse(const std::string &file, Spot *tab) {
  Rehearsal r(file);
  BioNetwork *c = r.editor.canvas();
  const Fl_Widget *current = r.editor.record()->current_tab;
  *tab = {current->x() + 5, current->y() + 1};
  const Spot empty = {c->x() + c->w() - 80, c->y() + 40};
  r.click(button_centre(r.w, "new reaction"));
  Node *s = labelled(*c->network, "s");
  EXPECT_NE(s, nullptr);
  if (!s) return {};
  Arque *reaction = s->arcs().front();
  const Spot molecule_button = button_centre(r.w, "new molecule");
  const Spot creation_place = [&] {
    r.click(molecule_button);
    Node *m = labelled(*c->network, "molecule");
    return m ? beside_label(c, m) : Spot{};
  }();
  Node *substrate = labelled(*c->network, "molecule");
  EXPECT_NE(substrate, nullptr);
  if (!substrate) return {};
  const Spot substrate_place = {c->x() + 100, c->y() + 220};
  r.let_go(empty);
  EXPECT_TRUE(c->selection.empty());
  const Spot centre = on_canvas(c, substrate->x, substrate->y);
  r.drag(creation_place, substrate_place);
  EXPECT_TRUE(near(
      c, substrate,
      {centre.x + substrate_place.x - creation_place.x, centre.y + substrate_place.y - creation_place.y}));
  EXPECT_EQ(c->selection, std::vector<Char *>{substrate});
  r.click(on_canvas(c, (reaction->x1 + reaction->x2) / 2, (reaction->y1 + reaction->y2) / 2), true);
  EXPECT_TRUE(linked(substrate, reaction, kArcSubstrate));

  r.click(molecule_button);
  Node *product = labelled(*c->network, "molecule", labelled(*c->network, "molecule") == substrate ? 1 : 0);
  EXPECT_NE(product, nullptr);
  if (!product) return {};
  const Spot product_place = {c->x() + 520, c->y() + 220};
  r.let_go(empty);
  r.drag(creation_place, product_place);
  EXPECT_EQ(c->selection, std::vector<Char *>{product});
  r.click(beside_label(c, labelled(*c->network, "p")));
  r.click(product_place, true);
  EXPECT_TRUE(linked(labelled(*c->network, "p"), product, kArcReaction));
  EXPECT_EQ(c->network->node_count(), 5);
  return r.gestures;
}

struct ArcSeen {
  std::string from, to;
  std::uint32_t type;
  bool operator==(const ArcSeen &o) const { return from == o.from && to == o.to && type == o.type; }
};

std::string name_of(GraphBase *e) {
  if (!e) return "?";
  if (e->kind() == kind_arque) return "(" + name_of(static_cast<Arque *>(e)->source()) + " reaction)";
  return e->label && e->label->kind() == kind_line ? static_cast<Line &>(*e->label).raw_text() : "?";
}

TEST(EndToEndPointer, AnEnzymaticReactionDrawnLinkedAndSaved) {
  ASSERT_TRUE(gui::open_display());
  gui::TempFolder files;
  const std::string path = files.write("drawn.net", "# Plexa: 1.2\n[N0 0 2 0 0\n]\n");
  Spot tab;
  const std::vector<Gesture> gestures =
      rehearse(files.write("rehearsal.net", "# Plexa: 1.2\n[N0 0 2 0 0\n]\n"), &tab);
  ASSERT_FALSE(HasFailure());

  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  Program viridane(d, profile.path(), {path});
  const std::string window = wait_for_window(d, path);
  ASSERT_FALSE(window.empty()) << "no window titled " << path;
  ASSERT_TRUE(wait_for_pixel(d, window, tab.x, tab.y, "#F0F000"));  // drawn: the selected tab is yellow
  ASSERT_TRUE(wait_until_idle(display, viridane));
  // Each step waits until the program has handled it. The toolkit hands pointer motion on only once
  // it has read every waiting event, so a drag's release must not come before its last move has been
  // handled; and the canvas takes a press that comes within a quarter of a second of the last one it
  // handled for a double click, so a click comes that long after the last press was handled.
  const std::string at = "mousemove --window " + window + " ";
  auto step = [&](const std::string &actions) {
    if (::testing::Test::HasFatalFailure()) return;
    xdotool(d, actions);
    ASSERT_TRUE(wait_until_idle(display, viridane)) << "the program did not take " << actions;
  };
  auto apart_from_the_last_press = [] { std::this_thread::sleep_for(300ms); };
  auto click_at = [&](Spot s, const std::string &keys = "") {
    const std::string held = keys.empty() ? "" : " keydown " + keys;
    const std::string freed = keys.empty() ? "" : " keyup " + keys;
    apart_from_the_last_press();
    step(at + s.str() + held + " click 1" + freed);
  };
  auto drag_to = [&](Spot from, Spot to) {
    apart_from_the_last_press();
    step(at + from.str() + " mousedown 1");
    for (int i = 1; i <= 4; ++i)
      step(at + std::to_string(from.x + (to.x - from.x) * i / 4) + " " +
           std::to_string(from.y + (to.y - from.y) * i / 4));
    step("mouseup 1");
  };

  for (const Gesture &g : gestures) {
    if (g.drag)
      drag_to(g.from, g.to);
    else
      click_at(g.from, g.shift ? "shift" : "");
    ASSERT_FALSE(HasFatalFailure());
  }
  xdotool(d, "windowfocus --sync " + window);
  const std::string unsaved = canvas_test::read_file(path);
  xdotool(d, "key --window " + window + " ctrl+s");
  // The program saves as it handles the key: once it is idle again, the file holds the network.
  ASSERT_TRUE(wait_until_idle(display, viridane));
  EXPECT_NE(canvas_test::read_file(path), unsaved) << "not saved";
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);

  std::unique_ptr<Network> saved = read_network_text(canvas_test::read_file(path).c_str());
  ASSERT_NE(saved, nullptr);
  std::vector<std::string> nodes;
  std::vector<ArcSeen> arcs;
  for (Node *n : saved->nodes()) {
    nodes.push_back(name_of(n) + " " + std::to_string(node_kind(n->type)));
    for (Arque *a : n->arcs()) arcs.push_back({name_of(n), name_of(a->destination()), a->type});
  }
  std::sort(nodes.begin(), nodes.end());
  EXPECT_EQ(nodes, (std::vector<std::string>{"E 8", "molecule 12", "molecule 12", "p 12", "s 12"}));
  const std::vector<ArcSeen> expected = {{"s", "p", kArcReaction},
                                         {"E", "(s reaction)", kArcCatalysis},
                                         {"molecule", "(s reaction)", kArcSubstrate},
                                         {"p", "molecule", kArcReaction}};
  EXPECT_EQ(arcs.size(), expected.size());
  for (const ArcSeen &e : expected)
    EXPECT_NE(std::find(arcs.begin(), arcs.end(), e), arcs.end()) << e.from << " -> " << e.to;
}

}  // namespace
