// Keys pressed in an open menu once the pointer has left it, in-process on the real main window: every
// menu the editor opens (the menu bar's six, the tool bar's three lists, the canvas's pop-ups of a
// node, an arc and a compartment), every pair of the keys a user steps or chooses with, the pointer
// leaving from where the menu opened and from its last item. FLTK 1.3.8's menu window stepped through a
// menu numbered -1 there (Help, pointer below, Tab, Up): the process died. After each pair the menu is
// closed or takes the pointer back, nothing was chosen, and the editor goes on. Then the keys still
// work in the editor's menus once the pointer is back, or once a letter has chosen a menu.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "commands_support.h"
#include "document/compart.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"

namespace menu_key_pairs_test {

struct Key {
  const char *name;
  int keysym;
  const char *text;
  int state;
};
// 'j' chooses nothing in any of the editor's menus.
constexpr Key kKeys[] = {
    {"Tab", FL_Tab, "\t", 0},
    {"Shift+Tab", FL_Tab, "\t", FL_SHIFT},
    {"BackSpace", FL_BackSpace, "\b", 0},
    {"Up", FL_Up, "", 0},
    {"Down", FL_Down, "", 0},
    {"Left", FL_Left, "", 0},
    {"Right", FL_Right, "", 0},
    {"Home", FL_Home, "", 0},
    {"End", FL_End, "", 0},
    {"Page Up", FL_Page_Up, "", 0},
    {"Page Down", FL_Page_Down, "", 0},
    {"Return", FL_Enter, "\r", 0},
    {"Escape", FL_Escape, "\x1b", 0},
    {"j", 'j', "j", 0},
};

// The open menu's grab window, or null.
Fl_Window *open_menu() { return dynamic_cast<Fl_Menu_Window *>(Fl::grab()); }

// The list of items opened last (the deepest menu), or null.
Fl_Window *deepest_list() {
  Fl_Window *found = nullptr;
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->shown() && std::strcmp(typeid(*w).name(), "10menuwindow") == 0 && !found) found = w;
  return found;  // the toolkit lists the window shown last first
}

// Whether the test itself is sending the event now being handled.
bool sending = false;

// Marks the events sent while alive as the test's own, or (now false) the display's.
class Sending {
 public:
  explicit Sending(bool now = true) : was_(sending) { sending = now; }
  ~Sending() { sending = was_; }
  Sending(const Sending &) = delete;
  Sending &operator=(const Sending &) = delete;

 private:
  bool was_;
};

// While alive, the pointer events of the display itself (from wherever its own pointer rests, crossing
// the menus as they open and close) reach no open menu: the test's events alone say where the pointer
// is, as a user's hand does.
class TestsPointer {
 public:
  TestsPointer() : before_(Fl::event_dispatch()) {
    next_ = before_;
    Fl::event_dispatch(dispatch);
  }
  ~TestsPointer() { Fl::event_dispatch(before_); }
  TestsPointer(const TestsPointer &) = delete;
  TestsPointer &operator=(const TestsPointer &) = delete;

 private:
  static int dispatch(int event, Fl_Window *window) {
    const bool pointer = event == FL_MOVE || event == FL_DRAG || event == FL_ENTER || event == FL_LEAVE;
    if (pointer && !sending && open_menu()) return 1;
    return next_ ? next_(event, window) : Fl::handle_(event, window);
  }
  static Fl_Event_Dispatch next_;
  Fl_Event_Dispatch before_;
};
Fl_Event_Dispatch TestsPointer::next_ = nullptr;

// Pointer events at a point of the screen, sent as the display sends them: to the window holding the
// grab.
void move_to(int x_root, int y_root) {
  Sending now;
  Fl_Window *grab = Fl::grab();
  if (grab) gui::move(grab, x_root - grab->x_root(), y_root - grab->y_root());
}

// The display's word that the pointer entered a window, at a point of the screen, as it comes when a
// list opens under the pointer.
void enter_at(int x_root, int y_root) {
  Sending now;
  if (Fl_Window *grab = Fl::grab()) {
    Fl::e_x_root = x_root;
    Fl::e_y_root = y_root;
    Fl::e_x = x_root - grab->x_root();
    Fl::e_y = y_root - grab->y_root();
    Fl::handle(FL_ENTER, grab);
  }
}

// A key pressed in the open menu.
void press_key(int keysym, const char *text, int state = 0) {
  Sending now;
  if (open_menu()) gui::key(Fl::grab(), keysym, text, state);
}

// Acts on the menu a press opens, one step per turn of its event loop, as a user's events come: each
// step runs while the menu is open, and whatever the steps leave open is closed with Escape.
class MenuSteps {
 public:
  using Step = std::function<void()>;
  explicit MenuSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
    // A check runs once each time the loop is about to wait; the tick keeps the loop from waiting long.
    Fl::add_check(act, this);
    Fl::add_timeout(kTick, tick, this);
  }
  ~MenuSteps() {
    Fl::remove_check(act, this);
    Fl::remove_timeout(tick, this);
  }
  MenuSteps(const MenuSteps &) = delete;
  MenuSteps &operator=(const MenuSteps &) = delete;
  bool opened() const { return opened_; }

 private:
  static constexpr double kTick = 1e-4;
  static void tick(void *data) { Fl::add_timeout(kTick, tick, data); }
  static void act(void *data) {
    auto *self = static_cast<MenuSteps *>(data);
    // The loop that runs this is the open menu's, inside the press that opened it.
    Sending display(false);
    if (!open_menu()) return;
    self->opened_ = true;
    if (self->next_ < self->steps_.size())
      self->steps_[self->next_++]();
    else
      press_key(FL_Escape, "\x1b");
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool opened_ = false;
};

// The editor's menus, by where they open: the menu bar's titles in order, the tool bar's lists, the
// canvas's pop-ups.
enum MenuKind {
  kFile,
  kEdit,
  kView,
  kSimulation,
  kFormula,
  kHelp,
  kFaceList,
  kSizeList,
  kColourList,
  kNodeType,
  kNodeColour,
  kArcType,
  kCompartment,
  kMenuKinds
};
const char *const kMenuNames[] = {"File",       "Edit",     "View",       "Simulation", "Formula",
                                  "Help",       "FaceList", "SizeList",   "ColourList", "NodeType",
                                  "NodeColour", "ArcType",  "Compartment"};

// Where a menu opens (window coordinates), with which button and modifiers.
struct Opening {
  int x = 0, y = 0, button = 1, state = 0;
};

class EditorMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    const std::string net = folder_.write(
        "menus.net",
        "# Plexa: 1.2\n[N2 1 2 0 0\n[C1 8 20 200 300 150 4{<3F>Cell}{81:41+1+-2+3}]\n"
        "[S2 1 80 80 0 7 9{Alpha}-]\n[S3 1 300 80 0 7 9{Beta}-]\n[A4 0 272 2 3 2{}{}{}{}]\n]\n");
    editor_ = std::make_unique<gui::EditorSession>(std::vector<std::string>{net});
    r_ = editor_->record();
    canvas_ = editor_->canvas();
    ASSERT_NE(canvas_, nullptr);
    commands::settle(canvas_);
    bar_ = commands::menu_bar(editor_->window());
    ASSERT_NE(bar_, nullptr);
  }

  Opening opening(MenuKind kind) {
    if (kind <= kHelp) {
      int x = bar_->x() + 3, i = 0;
      for (const Fl_Menu_Item *m = bar_->menu()->first(); m && m->text; m = m->next(), ++i) {
        const int w = m->measure(nullptr, bar_) + 16;
        if (i == kind) return {x + w / 2, bar_->y() + bar_->h() / 2, 1, 0};
        x += w;
      }
      return {};
    }
    if (kind <= kColourList) {
      const Fl_Choice *c = kind == kFaceList   ? r_->face_choice
                           : kind == kSizeList ? r_->size_choice
                                               : r_->colour_choice;
      return {c->x() + c->w() / 2, c->y() + c->h() / 2, 1, 0};
    }
    Network &net = *canvas_->network;
    const auto at = [&](float nx, float ny, int state) {
      return Opening{canvas_->x() + static_cast<int>((net.x + nx) * canvas_->zoom),
                     canvas_->y() + static_cast<int>((net.y + ny) * canvas_->zoom), 3, state};
    };
    Node *alpha = net.nodes()[0], *beta = net.nodes()[1];
    const Compart *cell = net.compartments()[0];
    switch (kind) {
      case kNodeType:
      case kNodeColour:
        return at(alpha->x - alpha->width() / 2 + 3, alpha->y, kind == kNodeColour ? FL_CTRL : 0);
      case kArcType:
        return at((alpha->x + beta->x) / 2, (alpha->y + beta->y) / 2, 0);
      default:
        return at(cell->x + 2, cell->y + static_cast<float>(const_cast<Compart *>(cell)->height()) / 2, 0);
    }
  }

  // Presses where the menu opens, lets the steps act on it, releases; answers whether a menu opened.
  bool run(const Opening &at, std::vector<MenuSteps::Step> steps) {
    Fl_Window *w = editor_->window();
    MenuSteps script(std::move(steps));
    TestsPointer own_pointer;
    gui::move(w, at.x, at.y, at.state);
    gui::press(w, at.x, at.y, at.button, at.state);
    if (w->shown()) gui::release(w, at.x, at.y, at.button, at.state);
    // The next press starts a click of its own.
    gui::run_time(1.0);
    return script.opened();
  }

  // A place of the screen off every menu: the canvas's far corner.
  std::pair<int, int> off() const {
    return {canvas_->window()->x_root() + canvas_->x() + canvas_->w() - 30,
            canvas_->window()->y_root() + canvas_->y() + canvas_->h() - 30};
  }

  // What choosing an item would change: the network and the tool bar's lists.
  std::string state() const {
    return commands::native_text(canvas_) + "|" + std::to_string(r_->face_choice->value()) + "," +
           std::to_string(r_->size_choice->value()) + "," + std::to_string(r_->colour_choice->value());
  }

  gui::TempFolder folder_;
  std::unique_ptr<gui::EditorSession> editor_;
  MainWindow *r_ = nullptr;
  BioNetwork *canvas_ = nullptr;
  Fl_Menu_Bar *bar_ = nullptr;
};

// The pointer onto the deepest list's first or last item.
void point_into_list(bool last) {
  if (Fl_Window *list = deepest_list())
    move_to(list->x() + list->w() / 2, last ? list->y() + list->h() - 6 : list->y() + 6);
}

// The pointer onto the deepest list's left border, which holds no item.
void point_at_border() {
  if (Fl_Window *list = deepest_list()) move_to(list->x(), list->y() + list->h() / 2);
}

class MenuKeyPairs : public EditorMenus, public ::testing::WithParamInterface<int> {};

TEST_P(MenuKeyPairs, NoPairOfKeysWithThePointerOffKillsTheEditorOrChoosesAnything) {
  gui::NoComposeTable quick_windows;
  const MenuKind kind = static_cast<MenuKind>(GetParam());
  const Opening at = opening(kind);
  const std::string before = state();
  const auto [off_x, off_y] = off();
  // The pointer leaves the menu from where it opened, the keys following in turns of the menu's loop
  // of their own; or from the last item, off the menu or onto a list's border, the keys coming with the
  // move in one turn (the loop has not yet put the list's highlight away). A list's border takes the
  // current item away only in the first menu (a list that is not a menu bar's): there the item of a
  // menu bar's list stays, and the keys step from it as ever.
  enum Leaving { kFromOpening, kFromLastItem, kOntoBorder };
  for (const Leaving leaving : {kFromOpening, kFromLastItem, kOntoBorder})
    for (const Key &first : kKeys)
      for (const Key &second : kKeys) {
        if (leaving == kOntoBorder && kind <= kHelp) break;
        SCOPED_TRACE(std::string(leaving == kFromOpening    ? "pointer off from where the menu opened"
                                 : leaving == kFromLastItem ? "pointer off from the last item"
                                                            : "pointer from the last item onto a border") +
                     ", " + first.name + ", " + second.name);
        const auto key = [](const Key &k) { press_key(k.keysym, k.text, k.state); };
        std::vector<MenuSteps::Step> steps;
        if (leaving == kFromOpening) {
          steps.push_back([x = off_x, y = off_y] { move_to(x, y); });
          steps.push_back([&] { key(first); });
          steps.push_back([&] { key(second); });
        } else {
          steps.push_back([] { point_into_list(true); });
          steps.push_back([&, x = off_x, y = off_y] {
            if (leaving == kOntoBorder)
              point_at_border();
            else
              move_to(x, y);
            key(first);
            key(second);
          });
        }
        // Still open: the pointer comes back onto an item, and Escape closes the menu.
        steps.push_back([] { point_into_list(false); });
        ASSERT_TRUE(run(at, std::move(steps))) << "no menu opened";
        EXPECT_EQ(open_menu(), nullptr);
        ASSERT_EQ(state(), before) << "a key chose an item";
      }
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuKeyPairs, ::testing::Range(0, static_cast<int>(kMenuKinds)),
                         [](const ::testing::TestParamInfo<int> &info) { return kMenuNames[info.param]; });

// The keys work in the editor's menus as before wherever the menu has a current item: the pointer on
// the title it opened, back on an item after it went off, a letter that chose a menu bar's title, and
// a pop-up menu opened under the pointer (at its corner, which holds no item) that the keys walk from
// its top.
TEST_F(EditorMenus, KeysChooseOnceThePointerIsBackOrALetterChoseAMenu) {
  const auto [off_x, off_y] = off();
  const auto down = [] { press_key(FL_Down, ""); };
  const auto enter = [] { press_key(FL_Enter, "\r"); };
  const auto away = [x = off_x, y = off_y] { move_to(x, y); };
  const Opening view = opening(kView);
  const auto onto_title = [view, this] {
    Fl_Window *w = editor_->window();
    move_to(w->x_root() + view.x, w->y_root() + view.y);
  };
  const struct Case {
    const char *what;
    MenuKind menu;
    std::vector<MenuSteps::Step> steps;
    const char *chosen;  // what the steps choose: "zoom in", "node type" or "size 1"
  } cases[] = {
      {"View, Down, Return", kView, {down, enter}, "zoom in"},
      {"View, pointer off, Down held, pointer back on its title, Down, Return",
       kView,
       {away, down, onto_title, down, enter},
       "zoom in"},
      {"Help, pointer off, v opens View, Down, Return",
       kHelp,
       {away, [] { press_key('v', "v"); }, down, enter},
       "zoom in"},
      {"a node's pop-up entered at its corner, Down, Return",
       kNodeType,
       {[] {
          if (Fl_Window *list = deepest_list()) enter_at(list->x(), list->y());
        },
        down, enter},
       "node type"},
      {"size list, pointer off its first item, Down held, back on it, Down, Return",
       kSizeList,
       {[] { point_into_list(false); }, away, down, [] { point_into_list(false); }, down, enter},
       "size 1"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const float zoom = canvas_->zoom;
    const std::string text = commands::native_text(canvas_);
    r_->size_choice->value(0);
    ASSERT_TRUE(run(opening(k.menu), k.steps)) << "no menu opened";
    EXPECT_EQ(open_menu(), nullptr);
    const std::string chosen = k.chosen;
    if (chosen == "zoom in") {
      EXPECT_GT(canvas_->zoom, zoom);
    } else if (chosen == "node type") {
      EXPECT_NE(commands::native_text(canvas_), text);
      canvas_->undo();
      EXPECT_EQ(commands::native_text(canvas_), text);
    } else {
      EXPECT_EQ(r_->size_choice->value(), 1);
    }
  }
}

}  // namespace menu_key_pairs_test
