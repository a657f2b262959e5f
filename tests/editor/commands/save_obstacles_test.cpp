// What stands in a save's way, through the real menu bar: a read-only file is replaced only after a
// question whose default keeps it, on the dialog line and in the pop-up box, for Save, Save as and the
// exports; a save into a FIFO whose reader leaves says why once and is not tried again.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/shell/status_line.h"
#include "support/save_support.h"

// A namespace of its own: the command tests compile together.
namespace save_obstacles {

using commands::pick;
using commands::read_file;
using commands::write_file;

mode_t mode_of(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each command that writes a file, over a read-only one: Enter keeps the file, in either form of the
// question and whatever the usual default answer; an explicit yes replaces it and keeps its protection.
TEST(SaveObstacles, AReadOnlyFileIsReplacedOnlyAfterAnExplicitYes) {
  gui::TempFolder files;
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ToolkitChooser chooser;
  const std::string mine = commands::species_network({"mine"});
  struct Command {
    const char *what;
    int position;
    const char *file;
    const char *written;  // what the new file holds
  } commands_[] = {{"Save", commands::kSave, "closed.net", "{kinase}"},
                   {"Save as", commands::kSaveAs, "closed.net", "{kinase}"},
                   {"SVG export", commands::kExportSvg, "closed.svg", "<svg "}};
  struct Form {
    const char *what;
    bool smart_dialog;
    bool yes;
  } forms[] = {{"Enter on the line", true, false},
               {"yes on the line", true, true},
               {"Enter in the box", false, false},
               {"Yes in the box", false, true}};
  for (const Command &k : commands_) {
    for (const Form &f : forms) {
      SCOPED_TRACE(std::string(k.what) + ", " + f.what);
      const std::string path = files.path() + "/" + k.file;
      platform::remove_file(path);
      write_file(path, mine);
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      if (k.position == commands::kSave) {
        ASSERT_TRUE(c->open_file(path.c_str()));
      } else {
        c->document().set_file_name(files.path() + "/other.net");
      }
      c->new_node("kinase", kNodeProtein | 1, 67, 0);
      r->smart_dialog = f.smart_dialog;
      r->default_yes = 1;
      commands::ask_in(files);
      const std::string question = "'" + path + "' is read-only. Replace it?";
      std::string prompt, offered;
      std::vector<std::string> texts;
      if (f.smart_dialog) {
        std::vector<ModalScript::Step> steps;
        if (k.position != commands::kSave) {
          // The name, then yes to the dialog's own question about a file that exists.
          steps = {commands::answer_line(r, k.file), script::type(r->window, "y"), script::enter(r->window)};
        }
        steps.push_back([&] {
          prompt = r->dialog_line->input->label();
          offered = r->dialog_line->input->value();
        });
        steps.push_back(f.yes ? script::type(r->window, "y") : [] {});
        steps.push_back(script::enter(r->window));
        ModalScript answer(steps);
        pick(editor, k.position);
        EXPECT_EQ(prompt, question + " [y/n]: ");
        EXPECT_EQ(offered, "No");
      } else {
        std::vector<gui::ModalScript::Step> steps;
        if (k.position != commands::kSave) {
          steps.push_back(commands::choose_file(path));
          // The chooser's own question about a file that exists.
          steps.push_back(gui::ModalScript::press("Yes"));
        }
        steps.push_back(f.yes ? gui::ModalScript::press("Yes")
                              : [](Fl_Window *w) { gui::key(w, FL_Enter, "\r"); });
        gui::ModalScript answer(steps);
        pick(editor, k.position);
        texts = answer.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), question), texts.end());
      }
      if (f.yes) {
        EXPECT_NE(read_file(path).find(k.written), std::string::npos);
        EXPECT_EQ(mode_of(path), 0444u);
      } else {
        EXPECT_EQ(read_file(path), mine);
        EXPECT_EQ(status_text(), "'" + path + "' not saved");
        EXPECT_EQ(c->document().modified(), 1);
      }
    }
  }
}

// Opens the FIFO for reading and takes everything when a save has waited on it for a minute: a save
// that waits then fails the test instead of hanging it.
class Unblocker {
 public:
  explicit Unblocker(const std::string &fifo)
      : thread_([this, fifo] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (wake_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) return;
          waited_ = true;
          const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
          char buffer[4096];
          while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
          }
          if (fd >= 0) close(fd);
        }) {}
  // The save has returned: whether it waited.
  bool done() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    return waited_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> waited_{false};
  std::thread thread_;
};

std::vector<std::string> &status_lines() {
  static std::vector<std::string> lines;
  return lines;
}

// Save as into a FIFO (yes to the question about a name that exists) with a reader; then a change, and
// Save while the reader leaves after ten bytes: the save fails with the broken pipe and is not tried
// again (a second try would find nobody reading, or wait for a reader); the tab stays modified.
TEST(SaveObstacles, ASaveIntoAFifoWhoseReaderLeavesSaysWhyOnce) {
  gui::TempFolder files;
  const std::string fifo = files.path() + "/pipe.net";
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  // Several times what a pipe of one page holds.
  for (int i = 0; i < 60; ++i)
    c->new_node(("kinase" + std::to_string(i) + std::string(200, 'k')).c_str(), kNodeProtein | 1, 67, 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  r->smart_dialog = 1;
  commands::ask_in(files);
  {
    test_support::FifoReader reader(fifo);
    ASSERT_TRUE(reader.open_now());
    ModalScript answer({commands::answer_line(r, "pipe.net"), script::type(r->window, "y"), script::enter(r->window)});
    pick(editor, commands::kSaveAs);
    EXPECT_NE(reader.received().find("{kinase59k"), std::string::npos);
  }
  ASSERT_EQ(c->document().file_name(), fifo);
  ASSERT_EQ(c->document().modified(), 0);
  c->new_node("phosphatase", kNodeProtein | 1, 67, 0);
  test_support::FifoReader leaving(fifo, 10);
  ASSERT_TRUE(leaving.open_now());
  Unblocker unblocker(fifo);
  // Every message the save shows, not only the last.
  status_lines().clear();
  set_status_sink([](const char *text) {
    if (text) status_lines().push_back(text);
  });
  {
    ModalScript none({});
    pick(editor, commands::kSave);
  }
  install_status_line();
  ASSERT_FALSE(unblocker.done()) << "the save waited for a reader";
  EXPECT_EQ(status_lines(), std::vector<std::string>{"Cannot save '" + fifo + "': Broken pipe"});
  EXPECT_EQ(c->document().modified(), 1);
  EXPECT_EQ(leaving.received().size(), 10u);
}

}  // namespace save_obstacles
