// A user at random, seeded, over the real main window: pointer clicks, double, middle and right clicks,
// drags on the canvas and its scroll-bar strips, the wheel, typed text and the editing keys, the menu
// shortcuts of both key sets, menu items, the tool bar and the tabs, with every question that opens
// answered as it comes (the pop-up form, the dialog line, choice boxes, file choosers, pop-up menus;
// in an open menu now and then the pointer goes off it and two keys follow, stepping or choosing).
// Smart dialogs and the Emacs keys start on or off by the seed and are toggled on the way. Nothing
// quits or starts a simulation, and every file named lies in a private folder. At the end the
// network is undone back to the start and must read as it did then.
//
// Each seed prints itself. One seed, or a range, replays alone:
//   VIRIDANE_RANDOM_SEED=7 [VIRIDANE_RANDOM_EVENTS=3000] test_editor --gtest_filter=RandomEvents.Replay
//   VIRIDANE_RANDOM_SEED=1-50 ...                       (seeds 1 to 50, one after another)
// VIRIDANE_RANDOM_TRACE=1 writes each event to standard error as it is sent.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Window.H>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "commands_support.h"
#include "document/arque.h"
#include "document/compart.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"

namespace {

// The suite's seeds and their length. Under the sanitizers every event costs several times more; the
// release pass runs the same seeds shorter.
constexpr unsigned kSuiteSeeds = 8;
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSuiteEvents = 1600;
#else
constexpr long kSuiteEvents = 500;
#endif

// The windows draw every so many events (and whenever a question runs the event loop): drawing lays
// out what the pointer aims at, and costs more than the events between.
constexpr long kEventsPerDraw = 16;
// How soon a question that opened gets its next answer, in seconds.
constexpr double kAnswerDelay = 1e-4;
// A nested loop given this many answers without closing is closed by force (and reported).
constexpr int kAnswersPerQuestion = 400;

// Positions in the menu table of the items a user may choose at random: all but quitting, starting
// a simulation, the gate extraction and formula tools, the manual and the about box.
constexpr int kMenuChoices[] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 15, 16, 17, 18,
                                19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34,
                                35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 47, 48, 50, 53};
constexpr int kMenuUndo = 15;
constexpr int kMenuReactionsPerGate = 53;

// The menu shortcuts of each set (as the key, its text and modifiers): all but Quit (Ctrl+Q) and the
// simulation's Tab.
struct Key {
  int keysym;
  const char *text;
  int state;
};
constexpr Key kStandardShortcuts[] = {
    {'l', "\x0c", FL_CTRL},
    {'o', "\x0f", FL_CTRL},
    {'o', "\x0f", FL_CTRL | FL_SHIFT},
    {'i', "\x09", FL_CTRL},
    {'i', "\x09", FL_CTRL | FL_SHIFT},
    {'s', "\x13", FL_CTRL},
    {'s', "\x13", FL_CTRL | FL_SHIFT},
    {'p', "\x10", FL_CTRL | FL_SHIFT},
    {'g', "\x07", FL_CTRL},
    {'z', "\x1a", FL_CTRL},
    {'y', "\x19", FL_CTRL},
    {'f', "\x06", FL_CTRL},
    {'a', "\x01", FL_CTRL},
    {'x', "\x18", FL_CTRL},
    {'c', "\x03", FL_CTRL},
    {'v', "\x16", FL_CTRL},
    {'c', "\x03", FL_CTRL | FL_SHIFT},
    {'j', "\x0a", FL_CTRL},
    {'k', "\x0b", FL_CTRL},
    {'r', "\x12", FL_CTRL},
    {'+', "+", FL_CTRL | FL_SHIFT},
    {'-', "-", FL_CTRL},
    {'0', "0", FL_CTRL},
    {'b', "\x02", FL_CTRL | FL_SHIFT},
    {'d', "\x04", FL_CTRL | FL_SHIFT},
    {'d', "\x04", FL_CTRL},
};
constexpr Key kEmacsShortcuts[] = {
    {'-', "-", FL_CTRL},    {'+', "+", FL_CTRL | FL_SHIFT}, {'s', "\x13", FL_CTRL},
    {'a', "\x01", FL_CTRL}, {'w', "\x17", FL_CTRL},         {'y', "\x19", FL_CTRL},
    {'j', "\x0a", FL_CTRL}, {'c', "\x03", FL_CTRL},         {'b', "\x02", FL_CTRL | FL_SHIFT},
    {'d', "\x04", FL_CTRL},
};
// What may follow the Emacs prefixes Ctrl+X (never Ctrl+C: it quits) and Escape.
constexpr Key kAfterCtrlX[] = {{'d', "\x04", FL_CTRL}, {'f', "\x06", FL_CTRL}, {'i', "\x09", FL_CTRL},
                               {'p', "\x10", FL_CTRL}, {'r', "\x12", FL_CTRL}, {'s', "\x13", FL_CTRL},
                               {'v', "\x16", FL_CTRL}, {'w', "\x17", FL_CTRL}, {'q', "q", 0}};
constexpr Key kAfterEscape[] = {{'+', "+", 0}, {'-', "-", 0}, {'0', "0", 0}, {'<', "<", 0},
                                {'>', ">", 0}, {'d', "d", 0}, {'k', "k", 0}, {'s', "s", 0},
                                {'v', "v", 0}, {'z', "z", 0}, {'x', "x", 0}};

// The names a file question may be answered with, in the private folder: the files put there first
// and new ones.
const char *const kFileNames[] = {"decorated.net", "chain.net", "stacked.ssa", "model.xml",   "picture.png",
                                  "saved.net",     "saved.xml", "drawing.svg", "drawing.pdf", "missing.net"};

// What the run is at, for the report of a run that dies.
volatile long current_event = 0;
volatile unsigned current_seed = 0;

void report_death() {
  static volatile bool reported = false;
  if (reported) return;
  reported = true;
  char text[160];
  const int n = std::snprintf(text, sizeof text,
                              "\nrandom events: seed %u died at event %ld (replay: VIRIDANE_RANDOM_SEED=%u "
                              "VIRIDANE_RANDOM_EVENTS=%ld)\n",
                              current_seed, current_event, current_seed, current_event + 1);
  if (n > 0 && write(2, text, static_cast<std::size_t>(n)) < 0) return;
}

void death_signal(int signal) {
  report_death();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void install_death_report() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGABRT, death_signal);
#if defined(__SANITIZE_ADDRESS__)
  // Each sanitizer runtime ends the process its own way (an abort, or an exit without one) after
  // calling its death callback, and keeps the other signals for itself.
  using SetDeathCallback = void (*)(void (*)());
  for (const char *runtime : {"libasan.so.8", "libubsan.so.1"}) {
    if (void *library = dlopen(runtime, RTLD_NOW | RTLD_NOLOAD)) {
      if (auto set = reinterpret_cast<SetDeathCallback>(dlsym(library, "__sanitizer_set_death_callback")))
        set(report_death);
      dlclose(library);
    }
  }
#else
  std::signal(SIGSEGV, death_signal);
  std::signal(SIGBUS, death_signal);
  std::signal(SIGFPE, death_signal);
#endif
}

// The preferences file that starts the editor with smart dialogs and Emacs keys on or off.
std::string preferences(bool smart, bool emacs) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"x\" lastupdate=\"1\">\n") +
         "<pref smart_dialog=\"" + (smart ? "true" : "false") + "\">\n" + "<pref emacs_keys=\"" +
         (emacs ? "true" : "false") + "\">\n</plexaprefs>\n";
}

template <class T>
void collect(Fl_Widget *w, std::vector<T *> &out) {
  if (!w || !w->visible()) return;
  if (T *t = dynamic_cast<T *>(w)) out.push_back(t);
  if (Fl_Group *g = w->as_group())
    for (int i = 0; i < g->children(); ++i) collect(g->child(i), out);
}

// What a run changes of the toolkit outside the editor, put back when it ends: the background colour
// ("Gui background") and the file chooser (the toolkit's own, which the run can answer). A run opens
// and closes hundreds of windows (menus, questions): without the compose table it is three times
// quicker.
class ToolkitState {
 public:
  ToolkitState() : gtk_(Fl::option(Fl::OPTION_FNFC_USES_GTK)) {
    Fl::get_color(FL_BACKGROUND_COLOR, red_, green_, blue_);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  }
  ~ToolkitState() {
    Fl::background(red_, green_, blue_);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, gtk_);
  }
  ToolkitState(const ToolkitState &) = delete;
  ToolkitState &operator=(const ToolkitState &) = delete;

 private:
  bool gtk_;
  uchar red_ = 0, green_ = 0, blue_ = 0;
  gui::NoComposeTable quick_windows_;
};

class RandomUser {
 public:
  RandomUser(unsigned seed, long limit) : seed_(seed), limit_(limit), rng_(seed) {}
  // Also after an assertion that ended the run early.
  ~RandomUser() { Fl::remove_timeout(answer_cb, this); }
  RandomUser(const RandomUser &) = delete;
  RandomUser &operator=(const RandomUser &) = delete;

  // The whole run of the seed; failures are reported through the test's assertions.
  void run();

 private:
  // --- choosing ---
  unsigned below(unsigned n) { return n ? static_cast<unsigned>(rng_() % n) : 0; }
  bool chance(unsigned percent) { return below(100) < percent; }
  template <class T, std::size_t N>
  const T &pick(const T (&items)[N]) {
    return items[below(N)];
  }
  // One of the weights' indices, by weight.
  int weighted(std::initializer_list<int> weights);
  // One of the actions, by weight.
  using Action = std::pair<int, std::function<void()>>;
  void one_of(std::initializer_list<Action> actions);

  // --- one event, by what is open ---
  void step();
  void top_level();
  void in_form(Dialog *form);
  void on_line(Query *line);
  void in_modal(Fl_Window *modal);
  void in_menu(Fl_Window *menu);
  // Closes what is open, for a run at its end or a question that will not close.
  void close_open();

  // --- the user's hands ---
  void note(const std::string &what);
  void send_key(Fl_Window *w, int keysym, const std::string &text, int state = 0);
  void press_key(Fl_Window *w, const char *what, int keysym, const std::string &text = "", int state = 0);
  void click_button(Fl_Window *w, const char *what, Fl_Widget *button);
  void click(Fl_Window *w, int x, int y, int button, int state = 0, int clicks = 0);
  void type_char(Fl_Window *w, const std::string &alphabet);
  void point_on_canvas(int &x, int &y);
  bool point_at_species(int &x, int &y);
  // A click of button on the canvas with one of the modifier states.
  void pointer(const char *what, int button, std::initializer_list<int> states);
  void double_click();
  void drag(int button);
  void shortcut();
  void emacs_prefix();
  void menu_item();
  void tool_bar();
  void tab_button(bool close);
  void open_form();
  void scroll_strip(BioNetwork *c);
  bool undo_allowed();
  // Whether a question is open on the dialog line (the editor's own global names the last line asked
  // on, maybe of an earlier run's window).
  bool line_open() const { return r_->dialog_line && r_->dialog_line->running; }

  static void answer_cb(void *self);

  unsigned seed_;
  long limit_;
  std::mt19937 rng_;
  long events_ = 0;
  int depth_ = 0;           // events being handled: a question opened by one runs a loop of its own
  int answers_ = 0;         // answers given to the question now open
  bool finishing_ = false;  // the events are spent: what opens is closed
  std::deque<std::string> log_;
  std::unique_ptr<gui::TempFolder> folder_;
  std::unique_ptr<gui::EditorSession> editor_;
  MainWindow *r_ = nullptr;
  BioNetwork *start_canvas_ = nullptr;
  std::uint32_t start_position_ = 0;
  int forced_closes_ = 0;
};

int RandomUser::weighted(std::initializer_list<int> weights) {
  int total = 0;
  for (int w : weights) total += w;
  int roll = static_cast<int>(below(static_cast<unsigned>(total)));
  int i = 0;
  for (int w : weights) {
    if (roll < w) return i;
    roll -= w;
    ++i;
  }
  return i - 1;
}

void RandomUser::one_of(std::initializer_list<Action> actions) {
  int total = 0;
  for (const Action &a : actions) total += a.first;
  int roll = static_cast<int>(below(static_cast<unsigned>(total)));
  for (const Action &a : actions) {
    if (roll < a.first) return a.second();
    roll -= a.first;
  }
}

// The key and what it is noted as.
void RandomUser::press_key(Fl_Window *w, const char *what, int keysym, const std::string &text, int state) {
  note(what);
  send_key(w, keysym, text, state);
}

void RandomUser::note(const std::string &what) {
  static const bool trace = std::getenv("VIRIDANE_RANDOM_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "%ld: %s\n", events_, what.c_str());
  log_.push_back(std::to_string(events_) + ": " + what);
  if (log_.size() > 40) log_.pop_front();
}

void RandomUser::send_key(Fl_Window *w, int keysym, const std::string &text, int state) {
  ++depth_;
  gui::key(w, keysym, text, state);
  --depth_;
}

void RandomUser::click(Fl_Window *w, int x, int y, int button, int state, int clicks) {
  ++depth_;
  gui::move(w, x, y, state);
  gui::press(w, x, y, button, state, clicks);
  // The press may have run a question or a pop-up menu that took the window away.
  if (w->shown()) gui::release(w, x, y, button, state);
  --depth_;
}

void RandomUser::type_char(Fl_Window *w, const std::string &alphabet) {
  const char ch = alphabet[below(static_cast<unsigned>(alphabet.size()))];
  note(std::string("type '") + ch + "'");
  send_key(w, static_cast<unsigned char>(ch), std::string(1, ch));
}

// A point over the current canvas: mostly over one of its elements (a node's box or label, an arc
// between its ends, a compartment's corner), else anywhere.
void RandomUser::point_on_canvas(int &x, int &y) {
  BioNetwork *c = r_->current();
  x = c->x() + static_cast<int>(below(static_cast<unsigned>(c->w())));
  y = c->y() + static_cast<int>(below(static_cast<unsigned>(c->h())));
  if (!c->network || chance(30)) return;
  const Network &net = *c->network;
  const float z = c->zoom;
  auto place = [&](float nx, float ny) {
    x = c->x() + static_cast<int>((net.x + nx) * z);
    y = c->y() + static_cast<int>((net.y + ny) * z);
  };
  const auto &nodes = net.nodes();
  const int kind = weighted({6, 3, 1});
  if (kind == 0 && !nodes.empty()) {
    Node *node = nodes[below(static_cast<unsigned>(nodes.size()))];
    // The box left of the label, the label itself, or a little off.
    const float half = node->width() / 2;
    const float dx = chance(50) ? -half - 2 : static_cast<float>(static_cast<int>(below(9)) - 4);
    place(node->x + dx, node->y - static_cast<float>(below(5)));
  } else if (kind == 1 && !nodes.empty()) {
    Node *node = nodes[below(static_cast<unsigned>(nodes.size()))];
    if (node->arc_count() == 0) return;
    Arque *arc = node->arcs()[below(static_cast<unsigned>(node->arc_count()))];
    const Char *to = arc->destination();
    const float tx = to ? to->x : node->x, ty = to ? to->y : node->y;
    place((node->x + tx) / 2, (node->y + ty) / 2);
  } else if (kind == 2 && !net.compartments().empty()) {
    Compart *box = net.compartments()[below(static_cast<unsigned>(net.compartments().size()))];
    place(box->x + static_cast<float>(below(6)), box->y + static_cast<float>(below(6)));
  }
  // An element scrolled out of sight is aimed at where the canvas ends.
  x = std::clamp(x, c->x(), c->x() + c->w() - 1);
  y = std::clamp(y, c->y(), c->y() + c->h() - 1);
}

// A middle click on a species' box, the way to its concentration form.
bool RandomUser::point_at_species(int &x, int &y) {
  BioNetwork *c = r_->current();
  const auto &nodes = c->network->nodes();
  if (nodes.empty()) return false;
  Node *node = nodes[below(static_cast<unsigned>(nodes.size()))];
  const float z = c->zoom;
  x = c->x() + static_cast<int>((c->network->x + node->x - node->width() / 2 - 2) * z);
  y = c->y() + static_cast<int>((c->network->y + node->y) * z);
  return x >= c->x() && x < c->x() + c->w() && y >= c->y() && y < c->y() + c->h();
}

void RandomUser::scroll_strip(BioNetwork *c) {
  Fl_Window *w = r_->window;
  const int bar = c->bar_width;
  const bool vertical = chance(50);
  int x = vertical ? c->x() + c->w() - 1 - static_cast<int>(below(static_cast<unsigned>(bar)))
                   : c->x() + static_cast<int>(below(static_cast<unsigned>(c->w() - bar)));
  int y = vertical ? c->y() + static_cast<int>(below(static_cast<unsigned>(c->h() - bar)))
                   : c->y() + c->h() - 1 - static_cast<int>(below(static_cast<unsigned>(bar)));
  note(std::string(vertical ? "vertical" : "horizontal") + " strip at " + std::to_string(x) + "," +
       std::to_string(y));
  ++depth_;
  gui::move(w, x, y);
  gui::press(w, x, y, 1);
  for (int i = 0, n = static_cast<int>(below(4)); i < n && w->shown(); ++i) {
    if (vertical)
      y += static_cast<int>(below(121)) - 60;
    else
      x += static_cast<int>(below(121)) - 60;
    gui::drag(w, x, y, 1);
  }
  if (w->shown()) gui::release(w, x, y, 1);
  --depth_;
}

// Undoing past the file the run started from would leave nothing to come back to.
bool RandomUser::undo_allowed() {
  return r_->current() != start_canvas_ || start_canvas_->document().journal().position() > start_position_;
}

void RandomUser::step() {
  if (Fl_Window *menu = Fl::grab(); menu && menu->shown()) return in_menu(menu);
  if (line_open()) return on_line(r_->dialog_line);
  if (Fl_Window *modal = Fl::modal(); modal && modal->shown()) {
    if (modal == r_->form) return in_form(r_->form);
    return in_modal(modal);
  }
  top_level();
}

void RandomUser::in_menu(Fl_Window *menu) {
  if (finishing_ || chance(20)) {
    note("menu: Escape");
    send_key(menu, FL_Escape, "\x1b");
    return;
  }
  if (chance(25)) {
    // The pointer off every menu, over the canvas's far corner, then two of the keys a user steps or
    // chooses with, each while the menu is still open ('j' chooses nothing in any menu).
    static const struct {
      const char *name;
      int keysym, state;
      const char *text;
    } keys[] = {{"Tab", FL_Tab, 0, "\t"},
                {"Shift+Tab", FL_Tab, FL_SHIFT, "\t"},
                {"BackSpace", FL_BackSpace, 0, "\b"},
                {"Up", FL_Up, 0, ""},
                {"Down", FL_Down, 0, ""},
                {"Left", FL_Left, 0, ""},
                {"Right", FL_Right, 0, ""},
                {"Home", FL_Home, 0, ""},
                {"End", FL_End, 0, ""},
                {"Page Up", FL_Page_Up, 0, ""},
                {"Page Down", FL_Page_Down, 0, ""},
                {"Return", FL_Enter, 0, "\r"},
                {"Escape", FL_Escape, 0, "\x1b"},
                {"j", 'j', 0, "j"}};
    const auto &first = pick(keys), &second = pick(keys);
    const Fl_Window *w = r_->window;
    const int x = w->x_root() + w->w() - 30 - menu->x_root(), y = w->y_root() + w->h() - 40 - menu->y_root();
    note(std::string("menu: pointer off at ") + std::to_string(x) + "," + std::to_string(y) + ", " +
         first.name + ", " + second.name);
    ++depth_;
    gui::move(menu, x, y);
    for (const auto *k : {&first, &second}) {
      Fl_Window *open = Fl::grab();
      if (open && open->shown()) gui::key(open, k->keysym, k->text, k->state);
    }
    --depth_;
    return;
  }
  const int downs = static_cast<int>(below(9));
  note("menu: " + std::to_string(downs) + " x Down, Return");
  ++depth_;
  for (int i = 0; i < downs && menu->shown(); ++i) gui::key(menu, FL_Down);
  if (menu->shown()) gui::key(menu, FL_Enter, "\r");
  --depth_;
}

void RandomUser::click_button(Fl_Window *w, const char *what, Fl_Widget *button) {
  note(what);
  click(w, button->x() + button->w() / 2, button->y() + button->h() / 2, 1);
}

void RandomUser::in_form(Dialog *form) {
  if (finishing_) return press_key(form, "form: Escape", FL_Escape, "\x1b");
  one_of({
      {30, [&] { type_char(form, "0123456789 .-abcmuMPSAEIJ"); }},
      {6, [&] { press_key(form, "form: BackSpace", FL_BackSpace, "\b"); }},
      {6,
       [&] {
         const Key keys[] = {{FL_Up, "", 0},         {FL_Down, "", 0},       {FL_Page_Up, "", 0},
                             {'p', "\x10", FL_CTRL}, {'n', "\x0e", FL_CTRL}, {FL_Down, "", FL_SHIFT}};
         const Key &k = pick(keys);
         note("form: navigation key " + std::to_string(k.keysym));
         send_key(form, k.keysym, k.text, k.state);
       }},
      {8, [&] { press_key(form, "form: Return", FL_Enter, "\r"); }},
      {8, [&] { press_key(form, "form: Escape", FL_Escape, "\x1b"); }},
      {6, [&] { press_key(form, "form: Ctrl+G", 'g', "\x07", FL_CTRL); }},
      {5, [&] { click_button(form, "form: Cancel", form->cancel_button); }},
      {4, [&] { click_button(form, "form: Ok", form->ok_button); }},
      {6,
       [&] {
         note("form: close request");
         ++depth_;
         Fl::handle(FL_CLOSE, form);
         --depth_;
       }},
      {2, [&] { press_key(form, "form: Tab", FL_Tab, "\t"); }},
      {2,
       [&] {
         note("form: Ctrl+A, Ctrl+K");
         send_key(form, 'a', "\x01", FL_CTRL);
         send_key(form, 'k', "\x0b", FL_CTRL);
       }},
  });
}

void RandomUser::on_line(Query *line) {
  Fl_Window *w = r_->window;
  if (finishing_) return press_key(w, "line: Ctrl+G", 'g', "\x07", FL_CTRL);
  if (line->mode == Query::file_mode) {
    return one_of({
        {25,
         [&] {
           // A whole name in the private folder, as typed over what the field held.
           const std::string path = folder_->path() + "/" + pick(kFileNames);
           note("line: answer " + path);
           ++depth_;
           line->input->value(path.c_str());
           gui::key(w, FL_Enter, "\r");
           --depth_;
         }},
        // Letters only: a completion stays in the folder the question lists.
        {15, [&] { type_char(w, "abcdeilmnoprstvx"); }},
        {5, [&] { press_key(w, "line: BackSpace", FL_BackSpace, "\b"); }},
        {15, [&] { press_key(w, "line: Ctrl+G", 'g', "\x07", FL_CTRL); }},
        {10, [&] { press_key(w, "line: Return", FL_Enter, "\r"); }},
    });
  }
  one_of({
      {30, [&] { type_char(w, "0123456789 .abcmuMPSAEIJy"); }},
      {8, [&] { press_key(w, "line: BackSpace", FL_BackSpace, "\b"); }},
      {6,
       [&] {
         const Key keys[] = {{FL_Up, "", 0}, {FL_Down, "", 0}, {FL_Page_Down, "", 0}, {'n', "\x0e", FL_CTRL}};
         const Key &k = pick(keys);
         note("line: navigation key " + std::to_string(k.keysym));
         send_key(w, k.keysym, k.text, k.state);
       }},
      {12, [&] { press_key(w, "line: Return", FL_Enter, "\r"); }},
      {8, [&] { press_key(w, "line: Ctrl+G", 'g', "\x07", FL_CTRL); }},
      {6,
       [&] {
         const bool yes = chance(50);
         note(yes ? "line: y, Return" : "line: n, Return");
         send_key(w, yes ? 'y' : 'n', yes ? "y" : "n");
         if (line->running) send_key(w, FL_Enter, "\r");
       }},
  });
}

void RandomUser::in_modal(Fl_Window *modal) {
  // The toolkit's file chooser: a name in the private folder, or Cancel.
  std::vector<Fl_File_Input *> inputs;
  collect(modal, inputs);
  std::vector<Fl_Button *> buttons;
  collect(modal, buttons);
  if (!inputs.empty() && !finishing_ && chance(60)) {
    const std::string path = folder_->path() + "/" + pick(kFileNames);
    note("chooser: " + path);
    inputs[0]->value(path.c_str());
    for (Fl_Button *b : buttons) {
      if (dynamic_cast<Fl_Return_Button *>(b) && b->active()) {
        ++depth_;
        b->do_callback();
        --depth_;
        return;
      }
    }
  }
  if (finishing_ || buttons.empty() || chance(15)) {
    note("modal: Escape");
    send_key(modal, FL_Escape, "\x1b");
    return;
  }
  // The buttons a choice box or chooser shows (not the chooser's own tools, which may open menus).
  std::vector<Fl_Button *> answers;
  for (Fl_Button *b : buttons) {
    const char *label = b->label();
    if (!label || !b->active()) continue;
    for (const char *known : {"OK", "Ok", "Cancel", "Yes", "No", "Close"})
      if (std::strcmp(label, known) == 0) answers.push_back(b);
  }
  if (answers.empty()) {
    note("modal: Escape");
    send_key(modal, FL_Escape, "\x1b");
    return;
  }
  Fl_Button *b = answers[below(static_cast<unsigned>(answers.size()))];
  note(std::string("modal: ") + b->label());
  Fl_Window *at = b->window();
  int x = b->x() + b->w() / 2, y = b->y() + b->h() / 2;
  click(at, x, y, 1);
}

void RandomUser::pointer(const char *what, int button, std::initializer_list<int> states) {
  int x = 0, y = 0;
  point_on_canvas(x, y);
  const int state = *(states.begin() + below(static_cast<unsigned>(states.size())));
  note(std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + " state " +
       std::to_string(state));
  click(r_->window, x, y, button, state);
}

void RandomUser::double_click() {
  Fl_Window *w = r_->window;
  int x = 0, y = 0;
  point_on_canvas(x, y);
  note("double click at " + std::to_string(x) + "," + std::to_string(y));
  click(w, x, y, 1);
  gui::run_time(0.05);
  if (w->shown() && !Fl::modal()) click(w, x, y, 1, 0, 1);
}

void RandomUser::drag(int button) {
  Fl_Window *w = r_->window;
  int x = 0, y = 0;
  point_on_canvas(x, y);
  const int states[] = {0, 0, 0, FL_SHIFT, FL_CTRL};
  const int state = pick(states);
  note("drag " + std::to_string(button) + " from " + std::to_string(x) + "," + std::to_string(y) + " state " +
       std::to_string(state));
  ++depth_;
  gui::move(w, x, y, state);
  gui::press(w, x, y, button, state);
  for (int i = 0, n = 1 + static_cast<int>(below(5)); i < n && w->shown() && !Fl::modal(); ++i) {
    x += static_cast<int>(below(81)) - 40;
    y += static_cast<int>(below(81)) - 40;
    gui::drag(w, x, y, button, state);
  }
  if (w->shown()) gui::release(w, x, y, button, state);
  --depth_;
}

void RandomUser::shortcut() {
  const bool emacs = emacs_state != 0;
  const Key &k = emacs ? pick(kEmacsShortcuts) : pick(kStandardShortcuts);
  const bool undo = emacs ? k.keysym == '-' : k.keysym == 'z';
  // After Ctrl+X, Ctrl+C quits.
  if ((undo && !undo_allowed()) || (emacs_state == 2 && k.keysym == 'c')) return;
  note(std::string("shortcut Ctrl") + ((k.state & FL_SHIFT) ? "+Shift" : "") + "+" +
       static_cast<char>(k.keysym));
  send_key(r_->window, k.keysym, k.text, k.state);
}

void RandomUser::emacs_prefix() {
  Fl_Window *w = r_->window;
  const bool ctrl_x = chance(60);
  const Key &k = ctrl_x ? pick(kAfterCtrlX) : pick(kAfterEscape);
  note(std::string(ctrl_x ? "Ctrl+X " : "Escape ") + (k.state ? "Ctrl+" : "") + static_cast<char>(k.keysym));
  if (ctrl_x)
    send_key(w, 'x', "\x18", FL_CTRL);
  else
    send_key(w, FL_Escape, "\x1b");
  if (!Fl::modal() && !line_open()) send_key(w, k.keysym, k.text, k.state);
}

void RandomUser::menu_item() {
  const int position = pick(kMenuChoices);
  if (!menu_table[position].active() || (position == kMenuUndo && !undo_allowed())) return;
  note(std::string("menu ") + menu_table[position].label());
  ++depth_;
  commands::menu_bar(r_->window)->picked(&menu_table[position]);
  --depth_;
}

void RandomUser::tool_bar() {
  std::vector<Fl_Widget *> tools;
  std::vector<Fl_Button *> buttons;
  collect(r_->top_pack, buttons);
  tools.insert(tools.end(), buttons.begin(), buttons.end());
  std::vector<Fl_Choice *> choices;
  collect(r_->top_pack, choices);
  tools.insert(tools.end(), choices.begin(), choices.end());
  std::vector<Fl_Slider *> sliders;
  collect(r_->top_pack, sliders);
  tools.insert(tools.end(), sliders.begin(), sliders.end());
  if (tools.empty()) return;
  Fl_Widget *tool = tools[below(static_cast<unsigned>(tools.size()))];
  const int x = tool->x() + 2 + static_cast<int>(below(static_cast<unsigned>(std::max(1, tool->w() - 4))));
  const int y = tool->y() + tool->h() / 2;
  note("tool bar at " + std::to_string(x) + "," + std::to_string(y) +
       (tool->tooltip() ? std::string(" ") + tool->tooltip() : std::string()));
  click(r_->window, x, y, 1);
}

// A tab's label (which makes it current) or, never for the tab the run started with, its close button.
void RandomUser::tab_button(bool close) {
  My_TabGroup *bar = r_->tab_bar;
  if (!bar || bar->tab_count() < (close ? 2 : 1)) return;
  TabBtn *tab = bar->tab(static_cast<int>(below(static_cast<unsigned>(bar->tab_count()))));
  if (close && tab->canvas == start_canvas_) return;
  const char *label = tab->label_button->label() ? tab->label_button->label() : "";
  click_button(r_->window, (std::string(close ? "close tab " : "tab ") + label).c_str(),
               close ? tab->close_button : tab->label_button);
}

void RandomUser::top_level() {
  Fl_Window *w = r_->window;
  BioNetwork *c = r_->current();
  if (!c) {
    note("no canvas: +");
    ++depth_;
    r_->plus_button->do_callback();
    --depth_;
    return;
  }
  gui::run_time(0.3);  // apart from the last press: no double click by chance
  one_of({
      {14,
       [&] {
         pointer("click", 1, {0, 0, 0, 0, FL_SHIFT, FL_CTRL, FL_SHIFT | FL_CTRL});
       }},
      {5, [&] { double_click(); }},
      {6,
       [&] {
         pointer("middle click", 2, {0, 0, 0, FL_SHIFT, FL_CTRL, FL_SHIFT | FL_CTRL});
       }},
      // The pop-up menus.
      {6,
       [&] {
         pointer("right click", 3, {0, 0, FL_SHIFT, FL_CTRL});
       }},
      // Moves, rubber bands, label text; the view, a kinetic label.
      {6, [&] { drag(1); }},
      {3, [&] { drag(3); }},
      {4, [&] { scroll_strip(c); }},
      {2,
       [&] {
         int x = 0, y = 0;
         point_on_canvas(x, y);
         const int states[] = {0, FL_SHIFT, FL_CTRL};
         const int state = pick(states);
         const int dy = chance(50) ? 1 : -1;
         note("wheel " + std::to_string(dy) + " state " + std::to_string(state));
         ++depth_;
         gui::wheel(w, x, y, 0, dy, state);
         --depth_;
       }},
      {3,
       [&] {
         int x = 0, y = 0;
         point_on_canvas(x, y);
         note("move to " + std::to_string(x) + "," + std::to_string(y));
         ++depth_;
         gui::move(w, x, y);
         --depth_;
       }},
      {14,
       [&] {
         type_char(w, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 +-=_^{}<>.,;:()[]|");
       }},
      {3, [&] { press_key(w, "Return", FL_Enter, "\r"); }},
      {3, [&] { press_key(w, "Escape", FL_Escape, "\x1b"); }},
      {3, [&] { press_key(w, "BackSpace", FL_BackSpace, "\b"); }},
      {1, [&] { press_key(w, "Delete", FL_Delete, "\x7f"); }},
      {4,
       [&] {
         const Key keys[] = {{FL_Left, "", 0},        {FL_Right, "", 0},     {FL_Up, "", 0},
                             {FL_Down, "", 0},        {FL_Up, "", FL_SHIFT}, {FL_Down, "", FL_SHIFT},
                             {FL_Left, "", FL_SHIFT}, {FL_Home, "", 0},      {FL_End, "", 0},
                             {FL_Page_Up, "", 0},     {FL_Page_Down, "", 0}};
         const Key &k = pick(keys);
         note("key " + std::to_string(k.keysym) + " state " + std::to_string(k.state));
         send_key(w, k.keysym, k.text, k.state);
       }},
      // Another tab by the keyboard.
      {1,
       [&] {
         const bool left = chance(50);
         press_key(w, left ? "Ctrl+Left" : "Ctrl+Right", left ? FL_Left : FL_Right, "", FL_CTRL);
       }},
      {10, [&] { shortcut(); }},
      {emacs_state != 0 ? 4 : 0, [&] { emacs_prefix(); }},
      {5, [&] { menu_item(); }},
      {4, [&] { tool_bar(); }},
      {1, [&] { click_button(w, "new tab", r_->plus_button); }},
      {1, [&] { tab_button(false); }},
      {1, [&] { tab_button(true); }},
      {8, [&] { open_form(); }},
  });
}

// The commands that ask for a value: the reactant search, the duration, the reactions per gate and a
// species' concentration.
void RandomUser::open_form() {
  Fl_Window *w = r_->window;
  const bool emacs = emacs_state != 0;
  switch (below(4)) {
    case 0:
      note(emacs ? "search: Ctrl+S" : "search: Ctrl+F");
      send_key(w, emacs ? 's' : 'f', emacs ? "\x13" : "\x06", FL_CTRL);
      break;
    case 1:
      note("duration: Ctrl+D");
      send_key(w, 'd', "\x04", FL_CTRL);
      break;
    case 2: {
      note("menu &Reactions/gate...");
      ++depth_;
      commands::menu_bar(w)->picked(&menu_table[kMenuReactionsPerGate]);
      --depth_;
      break;
    }
    default: {
      int x = 0, y = 0;
      if (!point_at_species(x, y)) break;
      const int state = chance(80) ? 0 : FL_CTRL;
      note("concentration: middle click at " + std::to_string(x) + "," + std::to_string(y) + " state " +
           std::to_string(state));
      click(w, x, y, 2, state);
      break;
    }
  }
}

void RandomUser::close_open() {
  for (int tries = 0; tries < 50; ++tries) {
    if (Fl_Window *menu = Fl::grab(); menu && menu->shown()) {
      gui::key(menu, FL_Escape, "\x1b");
    } else if (line_open()) {
      r_->dialog_line->cancel();
    } else if (Fl_Window *modal = Fl::modal(); modal && modal->shown()) {
      if (tries < 10)
        gui::key(modal, FL_Escape, "\x1b");
      else
        modal->hide();
    } else {
      return;
    }
  }
}

void RandomUser::answer_cb(void *data) {
  auto *self = static_cast<RandomUser *>(data);
  // Never a time already due: the toolkit runs due timeouts until none is left.
  Fl::add_timeout(kAnswerDelay, answer_cb, data);
  // Only inside an event the run sent: a question it opened waits for its answer.
  if (self->depth_ == 0) return;
  const bool open = (Fl::grab() && Fl::grab()->shown()) || self->line_open() ||
                    (Fl::modal() && Fl::modal()->shown() && Fl::modal() != self->r_->form);
  if (!open) return;
  if (++self->answers_ > kAnswersPerQuestion) {
    ++self->forced_closes_;
    self->note("a question would not close");
    self->close_open();
    return;
  }
  if (self->events_ >= self->limit_) self->finishing_ = true;
  ++self->events_;
  current_event = self->events_;
  self->step();
}

void RandomUser::run() {
  current_seed = seed_;
  current_event = 0;
  install_death_report();
  const bool smart = rng_() % 2, emacs = rng_() % 2;
  std::printf(
      "[ random   ] seed %u: %ld events, smart dialogs %s, Emacs keys %s (replay: VIRIDANE_RANDOM_SEED=%u "
      "VIRIDANE_RANDOM_EVENTS=%ld test_editor --gtest_filter=RandomEvents.Replay)\n",
      seed_, limit_, smart ? "on" : "off", emacs ? "on" : "off", seed_, limit_);
  std::fflush(stdout);

  folder_ = std::make_unique<gui::TempFolder>();
  const std::string decorated = commands::read_file(TESTS_DIR "/simulation/data/import_decorated.net");
  ASSERT_FALSE(decorated.empty());
  const std::string input = folder_->write("decorated.net", decorated);
  folder_->write("chain.net", commands::read_file(TESTS_DIR "/simulation/data/import_chain.net"));
  folder_->write("stacked.ssa", commands::read_file(TESTS_DIR "/simulation/data/import_stacked.ssa"));
  folder_->write("model.xml", commands::read_file(TESTS_DIR "/simulation/data/sbml_celldesigner.xml"));
  folder_->write("picture.png", commands::read_file(TESTS_DIR "/document/data/label_picture.png"));

  ToolkitState toolkit;
  // The reactions per gate form sets the logic tools' global.
  test_support::FlagGuard depth(reactions_per_gate);
  // Copies and pastes stay between this run's own canvases.
  gui::ClipboardLock clipboard;

  editor_ = std::make_unique<gui::EditorSession>(std::vector<std::string>{input}, preferences(smart, emacs));
  r_ = editor_->record();
  ASSERT_NE(r_, nullptr);
  start_canvas_ = editor_->canvas();
  ASSERT_NE(start_canvas_, nullptr);
  commands::ask_in(*folder_);
  commands::settle(start_canvas_);
  start_position_ = start_canvas_->document().journal().position();
  const float start_x = start_canvas_->network->x, start_y = start_canvas_->network->y;
  const std::string start_text = commands::native_text(start_canvas_);
  // The clipboard starts with a network, as the editor's own Copy leaves it, or with plain text, as
  // another program's does, which a paste puts into a label being edited. The seed chooses, without
  // drawing from the run's numbers.
  const std::string pasted = seed_ % 2 ? "[N2 0 2 0 0\n[S1 0 20 20 0 7 9{Pasted}-]\n]\n" : "Pasted text";
  Fl::copy(pasted.c_str(), static_cast<int>(pasted.size()), 1);

  Fl::add_timeout(kAnswerDelay, answer_cb, this);
  while (events_ < limit_) {
    ++events_;
    current_event = events_;
    answers_ = 0;
    step();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The canvases draw now and then: what the pointer aims at is laid out by drawing.
    if (events_ % kEventsPerDraw == 0) Fl::check();
    if (events_ % 500 == 0) {
      std::printf("[ random   ] seed %u: %ld events\n", seed_, events_);
      std::fflush(stdout);
    }
  }
  finishing_ = true;
  if (Fl_Window *modal = Fl::modal(); modal && modal == r_->form && modal->shown()) {
    note("form: Escape");
    send_key(modal, FL_Escape, "\x1b");
  }
  close_open();
  Fl::remove_timeout(answer_cb, this);
  gui::pump();

  std::string trail;
  for (const std::string &line : log_) trail += "  " + line + "\n";
  EXPECT_EQ(forced_closes_, 0) << "questions closed by force; last events:\n" << trail;

  // Back to the start through the journal; the view's scroll position is no edit.
  BioNetwork *c = start_canvas_;
  while (c->document().journal().position() > start_position_ && c->can_undo()) c->undo();
  while (c->document().journal().position() < start_position_ && c->can_redo()) c->redo();
  EXPECT_EQ(c->document().journal().position(), start_position_) << trail;
  c->network->x = start_x;
  c->network->y = start_y;
  EXPECT_EQ(commands::native_text(c), start_text) << "seed " << seed_ << "; last events:\n" << trail;

  editor_.reset();
}

class RandomEvents : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomEvents, UndoneBackToTheStart) {
  ASSERT_TRUE(gui::open_display());
  RandomUser(GetParam(), kSuiteEvents).run();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEvents, ::testing::Range(1u, kSuiteSeeds + 1));

// The seeds named by VIRIDANE_RANDOM_SEED ("7" or "1-50"), each with VIRIDANE_RANDOM_EVENTS events.
TEST_F(RandomEvents, Replay) {
  const char *seeds = std::getenv("VIRIDANE_RANDOM_SEED");
  if (!seeds || !*seeds) GTEST_SKIP() << "VIRIDANE_RANDOM_SEED names no seed";
  ASSERT_TRUE(gui::open_display());
  unsigned first = 0, last = 0;
  const int read = std::sscanf(seeds, "%u-%u", &first, &last);
  ASSERT_GE(read, 1) << seeds;
  if (read == 1) last = first;
  const char *events = std::getenv("VIRIDANE_RANDOM_EVENTS");
  const long limit = events && *events ? std::atol(events) : kSuiteEvents;
  for (unsigned seed = first; seed <= last && !::testing::Test::HasFailure(); ++seed)
    RandomUser(seed, limit).run();
}

}  // namespace
