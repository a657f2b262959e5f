// The viridane executable on a display of its own, driven only with xdotool as a user would: an
// enzymatic reaction drawn with the tool bar and the mouse, a substrate and a product linked to it,
// saved, and the file read back. Where to click is worked out first on the same editor in-process.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "editor/bio_network.h"
#include "editor/main_window.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"

// LeakSanitizer's suppressions as this test binary holds them; they are written to a file so that
// the started program can be given the same list through LSAN_OPTIONS.
extern "C" const char *__lsan_default_suppressions();

namespace {

using namespace std::chrono_literals;

// Both statics are made on the first call only, so every Program in the process gets the same
// path, and the folder holding it lasts until the process ends.
std::string leak_suppressions_file() {
  static const gui::TempFolder folder;
  static const std::string path = folder.write("lsan.supp", __lsan_default_suppressions());
  return path;
}

// A private Xvfb, so that the pointer moves reach no other test's windows.
class PrivateDisplay {
 public:
  // At most two starts: a failed start is followed by stop, which clears the name, so a display
  // that never comes up leaves name() empty for the tests to check.
  PrivateDisplay() {
    for (int attempt = 0; attempt < 2 && !start(); ++attempt) stop();
  }
  ~PrivateDisplay() { stop(); }
  const std::string &name() const { return name_; }

 private:
  // Xvfb picks a free display number itself and writes it, ended by a newline, to the descriptor
  // given with -displayfd; the parent reads it from the pipe.
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      // The child keeps only the write end; if exec fails, _exit closes it, so the parent's read
      // meets end-of-file and got stays 0.
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char *>(nullptr));
      _exit(127);
    }
    // Closing the parent's copy of the write end is what lets read return 0 once the child has
    // gone.
    close(fds[1]);
    char buffer[32] = {};
    std::size_t got = 0;
    ssize_t n;
    while (got < sizeof buffer - 1 && (n = read(fds[0], buffer + got, 1)) > 0 && buffer[got] != '\n') ++got;
    close(fds[0]);
    if (got == 0) return false;
    name_ = ":" + std::string(buffer, got);
    // The number is written before clients are served: up to 100 tries 20 ms apart, about two
    // seconds, until xdotool gets an answer.
    for (int i = 0; i < 100; ++i) {
      if (std::system(("DISPLAY=" + name_ + " xdotool getdisplaygeometry >/dev/null 2>&1").c_str()) == 0)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Resets pid_ and name_, so a stop after a failed start and the destructor's stop do nothing
  // more.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    name_.clear();
  }
  pid_t pid_ = -1;
  std::string name_;
};

class Program {
 public:
  // The suppressions string is built before fork; the child sets its environment and runs
  // VIRIDANE_BINARY with the given arguments, and argv points into the strings of all, which live
  // until execv.
  Program(const std::string &display, const std::string &profile, const std::vector<std::string> &args) {
    const std::string suppressions = "suppressions=" + leak_suppressions_file();
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("USERPROFILE", profile.c_str(), 1);
      setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
      std::vector<std::string> all = {VIRIDANE_BINARY};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char *> argv;
      for (std::string &a : all) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  // A child not yet reaped by exit_code is killed and reaped, so no program outlives its test.
  ~Program() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Polls every 20 ms without blocking; once reaped, later calls return at once. The result is the
  // exit status of a normal exit, and -1 on a signal or when the time runs out.
  int exit_code(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done_ && std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
      if (!done_) std::this_thread::sleep_for(20ms);
    }
    return done_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
};

// The arguments go through the shell as they are, so callers quote what holds spaces; stdout comes
// back with its trailing newlines removed.
std::string xdotool(const std::string &display, const std::string &arguments) {
  const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The title is matched whole between ^ and $; up to 200 tries 50 ms apart, about ten seconds, and
// the first id when several windows match, or "" when none shows.
std::string wait_for_window(const std::string &display, const std::string &title) {
  for (int i = 0; i < 200; ++i) {
    std::string id = xdotool(display, "search --name '^" + title + "$'");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

// Polls until one pixel of the window shows colour ("#RRGGBB"): the window has been drawn that far.
bool wait_for_pixel(const std::string &display, const std::string &window, int x, int y,
                    const std::string &colour) {
  // The single pixel is printed as text: after the header line comes "0,0: (240,240,0)  #F0F000
  // ...", and the seven characters from the first '#' are compared, so colour is written as import
  // prints it.
  const std::string command = "import -display " + display + " -window " + window + " -crop 1x1+" +
                              std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  for (int i = 0; i < 200; ++i) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
      char buffer[512];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    const std::size_t hash = out.find('#', out.find('\n'));
    if (hash != std::string::npos && out.substr(hash, 7) == colour) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

struct Spot {
  int x = 0, y = 0;
  std::string str() const { return std::to_string(x) + " " + std::to_string(y); }
};

// The centre of the tool-bar button with this tooltip, in window coordinates.
Spot button(Fl_Widget *w, const std::string &tooltip) {
  // Depth first through groups; {0, 0} stands for no button found, which is why a child's spot is
  // taken only when one of its numbers is non-zero.
  if (w->tooltip() && tooltip == w->tooltip()) return {w->x() + w->w() / 2, w->y() + w->h() / 2};
  if (Fl_Group *g = w->as_group())
    for (int i = 0; i < g->children(); ++i) {
      Spot s = button(g->child(i), tooltip);
      if (s.x || s.y) return s;
    }
  return {};
}

// nth counts only nodes whose label matches, since the && stops before nth-- otherwise: nth 1
// skips the first "molecule" and returns the second.
Node *labelled(Network &net, const std::string &text, int nth = 0) {
  for (Node *n : net.nodes())
    if (n->label && n->label->kind() == kind_line && static_cast<Line &>(*n->label).raw_text() == text &&
        nth-- == 0)
      return n;
  return nullptr;
}

// What the user does, in window points, rehearsed on the editor in-process: the same start-up, the
// same fonts, so the same places.
struct Plan {
  // The tool-bar buttons, then the canvas points in the order the gestures use them.
  Spot reaction_button, molecule_button;
  Spot first_molecule, substrate_place, reaction, product_node, product_place;
};

// Network offset first, then zoom, then the canvas origin: zoom 2, network x 10, nx 5 and canvas x
// 100 give 100 + 30 = 130.
Spot on_canvas(BioNetwork *c, float nx, float ny) {
  return {c->x() + static_cast<int>((c->network->x + nx) * c->zoom),
          c->y() + static_cast<int>((c->network->y + ny) * c->zoom)};
}
// Inside a node's box, left of its label.
Spot beside_label(BioNetwork *c, Node *n) { return on_canvas(c, n->x - n->width() / 2 - 2, n->y); }

// Running the loop for a second after each event lets the editor reach the state the next step
// relies on.
void click(Fl_Window *w, Spot s, int state = 0) {
  gui::click(w, s.x, s.y, 1, state);
  gui::run_time(1.0);
  gui::pump();
}
// Four moves between press and release, the same steps as the real run's drag_to.
void drag(Fl_Window *w, Spot from, Spot to) {
  gui::move(w, from.x, from.y);
  gui::press(w, from.x, from.y);
  for (int i = 1; i <= 4; ++i)
    gui::drag(w, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
  gui::release(w, to.x, to.y);
  gui::run_time(1.0);
  gui::pump();
}

// The steps run in the real run's order, since each point depends on what earlier steps made: the
// reaction and the product exist, and can be measured, only once the gestures before them have
// run.
Plan rehearse(const std::string &file) {
  Plan plan;
  gui::EditorSession editor({file});
  Fl_Window *w = editor.window();
  plan.reaction_button = button(w, "new reaction");
  plan.molecule_button = button(w, "new molecule");
  click(w, plan.reaction_button);
  BioNetwork *c = editor.canvas();
  click(w, plan.molecule_button);
  Node *m = labelled(*c->network, "molecule");
  EXPECT_NE(m, nullptr);
  if (!m) return plan;
  plan.first_molecule = beside_label(c, m);
  plan.substrate_place = {c->x() + 100, c->y() + 220};
  drag(w, plan.first_molecule, plan.substrate_place);
  click(w, plan.substrate_place);
  // The reaction is pressed at the middle of the first arc leaving the node labelled "s".
  Arque *r = labelled(*c->network, "s")->arcs().front();
  plan.reaction = on_canvas(c, (r->x1 + r->x2) / 2, (r->y1 + r->y2) / 2);
  click(w, plan.reaction, FL_SHIFT);
  click(w, plan.molecule_button);
  plan.product_place = {c->x() + 520, c->y() + 220};
  drag(w, plan.first_molecule, plan.product_place);
  plan.product_node = beside_label(c, labelled(*c->network, "p"));
  click(w, plan.product_node);
  click(w, plan.product_place, FL_SHIFT);
  // The rehearsal made what the real run must make.
  EXPECT_EQ(c->network->node_count(), 5);
  return plan;
}

// Equality over all three fields, for std::find among the arcs read back.
struct ArcSeen {
  std::string from, to;
  std::uint32_t type;
  bool operator==(const ArcSeen &o) const { return from == o.from && to == o.to && type == o.type; }
};

// An arc is named after its source, as "(s reaction)", so arcs ending on a reaction can be told
// apart by the node they leave.
std::string name_of(GraphBase *e) {
  if (!e) return "?";
  if (e->kind() == kind_arque) return "(" + name_of(static_cast<Arque *>(e)->source()) + " reaction)";
  return e->label && e->label->kind() == kind_line ? static_cast<Line &>(*e->label).raw_text() : "?";
}

// Waits for the tool bar's creation commands and the save command, which are not built yet.
TEST(EndToEndPointer, DISABLED_AnEnzymaticReactionDrawnLinkedAndSaved) {
  // The in-process rehearsal needs a display of its own; a failed rehearsal stops the test before
  // the real program starts.
  ASSERT_TRUE(gui::open_display());
  gui::TempFolder files;
  const std::string path = files.write("drawn.net", "# Plexa: 1.2\n[N1 0 2 0 0\n]\n");
  const Plan plan = rehearse(files.write("rehearsal.net", "# Plexa: 1.2\n[N1 0 2 0 0\n]\n"));
  ASSERT_FALSE(HasFailure());

  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  Program viridane(d, profile.path(), {path});
  const std::string window = wait_for_window(d, path);
  ASSERT_FALSE(window.empty()) << "no window titled " << path;
  ASSERT_TRUE(wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  // Each gesture is one xdotool command: its moves, keys and buttons reach the server in order.
  const std::string at = "mousemove --window " + window + " ";
  // Keys named in keys are held only around the click, in the same xdotool command.
  auto click_at = [&](Spot s, const std::string &keys = "") {
    const std::string held = keys.empty() ? "" : " keydown " + keys;
    const std::string freed = keys.empty() ? "" : " keyup " + keys;
    xdotool(d, at + s.str() + held + " click 1" + freed);
    std::this_thread::sleep_for(300ms);  // the next press is a click of its own
  };
  // The toolkit hands pointer motion on only once it has read every waiting event: each step of a
  // drag is given time to be seen before the next, and before the release.
  auto drag_to = [&](Spot from, Spot to) {
    // The sleeps run inside xdotool, between one move and the next, so each move is read before
    // the next one or the release arrives.
    std::string gesture = at + from.str() + " mousedown 1 sleep 0.1";
    for (int i = 1; i <= 4; ++i)
      gesture += " " + at + std::to_string(from.x + (to.x - from.x) * i / 4) + " " +
                 std::to_string(from.y + (to.y - from.y) * i / 4) + " sleep 0.1";
    xdotool(d, gesture + " mouseup 1");
    std::this_thread::sleep_for(300ms);
  };

  click_at(plan.reaction_button);
  click_at(plan.molecule_button);
  drag_to(plan.first_molecule, plan.substrate_place);
  click_at(plan.substrate_place);
  click_at(plan.reaction, "shift");
  click_at(plan.molecule_button);
  drag_to(plan.first_molecule, plan.product_place);
  click_at(plan.product_node);
  click_at(plan.product_place, "shift");
  // Focus first, so the keys reach the window; the pause lets the save finish before ctrl+q.
  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " ctrl+s");
  std::this_thread::sleep_for(300ms);
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(10s), 0);

  // Nodes are sorted and arcs looked up one by one with a count check, so neither result depends
  // on the order in which the file lists them.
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
