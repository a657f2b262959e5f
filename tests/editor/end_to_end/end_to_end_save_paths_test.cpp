// Saves as a user meets them, on the viridane executable driven with xdotool: Save as into a FIFO
// nobody reads, or one whose reader takes a little at a time, leaves the editor drawing and taking
// keys, and a name with ".." after a symbolic link, given on the command line or typed on the dialog
// line, opens and saves the file the system opens for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/directory.h"
#include "platform/platform.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

// A namespace of its own: the end-to-end files compile together.
namespace save_paths_end_to_end {

using namespace std::chrono_literals;
using e2e::xdotool;
using test_support::read_file;

// The species records of a native file.
int species_in(const std::string &path) {
  const std::string text = read_file(path);
  int count = 0;
  for (std::size_t at = text.find("[S"); at != std::string::npos; at = text.find("[S", at + 2)) ++count;
  return count;
}

// A digest of what the window shows now.
std::string window_image(const std::string &display, const std::string &window) {
  std::string out;
  const std::string command = "import -display " + display + " -window " + window + " rgb:- 2>/dev/null | md5sum";
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[128];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// One editor on its own display with the dialog line asking; each step returns once the program has
// handled it (or the time is up).
class Editor {
 public:
  Editor(const std::vector<std::string> &arguments, const std::string &title) : d_(display_.name()) {
    profile_.write(".plexa_rc", e2e::kSmartDialog);
    program_ = std::make_unique<e2e::Program>(d_, profile_.path(), arguments);
    window_ = e2e::wait_for_window(d_, title);
    if (window_.empty()) return;
    EXPECT_TRUE(e2e::wait_for_pixel(d_, window_, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
    xdotool(d_, "windowfocus --sync " + window_);
    idle();
  }
  const std::string &display() const { return d_; }
  const std::string &window() const { return window_; }
  bool started() const { return !window_.empty(); }
  void keys(const std::string &names) {
    xdotool(d_, "key --delay 20 --window " + window_ + " " + names);
    idle();
  }
  void type(const std::string &text) {
    xdotool(d_, "type --delay 20 --window " + window_ + " '" + text + "'");
    idle();
  }
  // A change: everything copied and pasted beside itself, the pointer on the canvas.
  void edit() {
    xdotool(d_, "mousemove --sync --window " + window_ + " 500 400");
    keys("ctrl+a ctrl+c ctrl+v");
  }
  std::string title(const std::string &expected) { return e2e::wait_for_title(d_, window_, expected); }
  // Whether the program has handled everything sent to it within the time.
  bool idle(std::chrono::seconds within = 60s) { return e2e::wait_until_idle(display_, *program_, within); }
  int quit() {
    EXPECT_TRUE(e2e::close_window(d_, window_));
    return program_->exit_code(60s);
  }

 private:
  e2e::PrivateDisplay display_;
  std::string d_;
  gui::TempFolder profile_;
  std::unique_ptr<e2e::Program> program_;
  std::string window_;
};

// Save as a FIFO that nobody reads, yes to the question about a name that exists: the save is refused
// at once and the editor goes on drawing and taking keys (it used to wait in the FIFO's open for a
// reader, frozen with every unsaved tab).
TEST(EndToEndSavePaths, SaveAsIntoAFifoNobodyReadsLeavesTheEditorWorking) {
  gui::TempFolder files;
  const std::string network = files.network("net.net", "A"), fifo = files.path() + "/pipe.net";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Editor editor({network}, network);
  ASSERT_TRUE(editor.started());
  editor.edit();
  ASSERT_EQ(editor.title("net.net*"), "net.net*");
  editor.keys("ctrl+shift+s");
  editor.type("pipe.net");
  editor.keys("Return");
  // "File exists, overwrite it": yes. Not waited for: a frozen editor would never be idle again.
  xdotool(editor.display(), "type --delay 20 --window " + editor.window() + " y");
  xdotool(editor.display(), "key --window " + editor.window() + " Return");
  ASSERT_TRUE(editor.idle()) << "the editor waits for a reader of the FIFO";
  EXPECT_EQ(editor.title("net.net*"), "net.net*");
  // It takes keys and draws: undo takes the paste back, and the window shows it.
  const std::string before = window_image(editor.display(), editor.window());
  editor.keys("ctrl+z");
  EXPECT_EQ(editor.title("net.net"), "net.net");
  EXPECT_TRUE(e2e::poll_until([&] { return window_image(editor.display(), editor.window()) != before; }));
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(species_in(network), 2);
  EXPECT_EQ(editor.quit(), 0);
}

// A native network of many species, some 200 kB of text.
std::string large_network(const gui::TempFolder &files, const std::string &name) {
  const int species = 3000;
  std::string text = "# Plexa: 1.2\n[N" + std::to_string(species) + " 0 2 0 0\n";
  for (int i = 1; i <= species; ++i)
    text += "[S" + std::to_string(i) + " 0 " + std::to_string(20 + 100 * (i % 40)) + " " +
            std::to_string(20 + 40 * (i / 40)) + " 0 7 9{Species_" + std::to_string(i) +
            "_of_a_large_net}-]\n";
  return files.write(name, text + "]\n");
}

// Save as into a FIFO whose reader takes a little at a time: the save has one limit for its whole
// write, after which it fails, and the editor draws and takes keys again. The keys are sent while it
// saves, and are seen taken (the window's title) long before the reader could have had everything.
TEST(EndToEndSavePaths, SaveAsIntoAFifoWhoseReaderDripsLeavesTheEditorWorkingAfterTheLimit) {
  gui::TempFolder files;
  const std::string network = large_network(files, "net.net"), fifo = files.path() + "/pipe.net";
  const std::string bytes = read_file(network);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A page every 3 seconds, each one room for the next write: the network would take some two and a
  // half minutes, and no write would wait 10 seconds.
  test_support::FifoReader reader(fifo, test_support::FifoReader::kEverything, {4096, 3000ms});
  ASSERT_TRUE(reader.open_now());
  Editor editor({network}, network);
  ASSERT_TRUE(editor.started());
  xdotool(editor.display(), "mousemove --sync --window " + editor.window() + " 500 400");
  editor.keys("ctrl+shift+s");
  editor.type("pipe.net");
  editor.keys("Return");
  // "File exists, overwrite it": yes, and at once everything selected and deleted. Not waited for:
  // the editor sleeps in the save as it would waiting for keys.
  xdotool(editor.display(), "type --delay 20 --window " + editor.window() + " y");
  xdotool(editor.display(), "key --delay 20 --window " + editor.window() + " Return ctrl+a Delete");
  const std::string before = window_image(editor.display(), editor.window());
  ASSERT_EQ(editor.title("net.net*"), "net.net*") << "the editor still waits on the FIFO's reader";
  EXPECT_TRUE(e2e::poll_until([&] { return window_image(editor.display(), editor.window()) != before; }));
  // The save failed (the tab keeps its file, which is as it was), and the FIFO stays.
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(read_file(network), bytes);
  editor.keys("ctrl+z");
  EXPECT_EQ(editor.title("net.net"), "net.net");
  EXPECT_EQ(editor.quit(), 0);
}

// x/here/dl leads to x/sym/deep, and both x/sym and x/here hold a t.net: "dl/../t.net" is
// x/sym/t.net for the system, and for the editor, which opens that one and saves into it.
class SymbolicLinkFolders {
 public:
  SymbolicLinkFolders() {
    for (const char *folder : {"sym", "sym/deep", "here"}) EXPECT_EQ(mkdir(files_.file(folder).c_str(), 0755), 0);
    EXPECT_EQ(symlink(files_.file("sym/deep").c_str(), files_.file("here/dl").c_str()), 0);
    gui::TempFolder written;
    test_support::write_file(files_.file("sym/t.net"), read_file(written.network("t.net", "Linked")));
    test_support::write_file(files_.file("here/t.net"), read_file(written.network("t.net", "Here")));
    here_bytes_ = read_file(files_.file("here/t.net"));
  }
  std::string path(const std::string &name) const { return files_.file(name); }
  const std::string &here_bytes() const { return here_bytes_; }

 private:
  test_support::ScratchFolder files_{"/tmp/viridane_dotdot_"};
  std::string here_bytes_;
};

// The program started from a folder, as from a shell there; the test's own folder comes back.
std::unique_ptr<Editor> start_in(const std::string &folder, const std::vector<std::string> &arguments,
                                 const std::string &title) {
  const std::string back = platform::working_directory();
  EXPECT_EQ(chdir(folder.c_str()), 0);
  auto editor = std::make_unique<Editor>(arguments, title);
  EXPECT_EQ(chdir(back.c_str()), 0);
  return editor;
}

// A change saved with Ctrl+S goes to the file behind the link, and the file of the same name in the
// folder the name was typed in keeps its bytes.
void edit_and_save_the_linked_file(Editor &editor, const SymbolicLinkFolders &x) {
  const std::string linked = x.path("sym/t.net");
  editor.edit();
  ASSERT_EQ(editor.title("t.net*"), "t.net*");
  editor.keys("ctrl+s");
  EXPECT_EQ(editor.title("t.net"), "t.net");
  EXPECT_EQ(species_in(linked), 4);
  EXPECT_NE(read_file(linked).find("{Linked}"), std::string::npos);
  EXPECT_EQ(read_file(x.path("here/t.net")), x.here_bytes());
  EXPECT_EQ(editor.quit(), 0);
}

TEST(EndToEndSavePaths, DotDotAfterALinkOnTheCommandLineOpensAndSavesTheFileTheSystemOpens) {
  SymbolicLinkFolders x;
  const std::string linked = x.path("sym/t.net");
  std::unique_ptr<Editor> editor = start_in(x.path("here"), {"dl/../t.net"}, linked);
  ASSERT_TRUE(editor->started()) << "no window titled " << linked;
  edit_and_save_the_linked_file(*editor, x);
}

TEST(EndToEndSavePaths, DotDotAfterALinkOnTheDialogLineOpensAndSavesTheFileTheSystemOpens) {
  SymbolicLinkFolders x;
  const std::string linked = x.path("sym/t.net");
  // Started on x/here/t.net: the dialog line asks in x/here.
  std::unique_ptr<Editor> editor = start_in(x.path("here"), {"t.net"}, x.path("here/t.net"));
  ASSERT_TRUE(editor->started());
  editor->keys("ctrl+o");
  editor->type("dl/../t.net");
  editor->keys("Return");
  // Opened: the title shows the file's own name.
  ASSERT_EQ(editor->title("t.net"), "t.net");
  edit_and_save_the_linked_file(*editor, x);
}

}  // namespace save_paths_end_to_end
