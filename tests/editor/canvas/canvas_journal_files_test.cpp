// The journal files: one numbered file per canvas, never shared by two canvases or two processes,
// gone when the canvas closes; a journal that cannot be created or written refuses the change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/network_file.h"
#include "editor_fixture.h"
#include "harness.h"

using canvas_test::CanvasWindow;
using canvas_test::FullDisk;
using canvas_test::native_text;
using canvas_test::StatusLog;
using canvas_test::WorkFolder;

namespace {

std::vector<std::string> journals(const WorkFolder &folder) {
  std::vector<std::string> found;
  for (const std::string &name : folder.names())
    if (name.rfind(".kill_stack_", 0) == 0) found.push_back(name);
  return found;
}

TEST(CanvasJournalFiles, EachCanvasTakesTheFirstFreeNumberAndDeletesItsFile) {
  WorkFolder folder;
  {
    std::vector<std::unique_ptr<BioNetwork>> canvases;
    for (int i = 0; i < 3; ++i) canvases.push_back(std::make_unique<BioNetwork>(0, 0, 100, 100));
    EXPECT_EQ(canvases[2]->document().journal().path(), ".kill_stack_2.dat");
    EXPECT_EQ(journals(folder),
              (std::vector<std::string>{".kill_stack_0.dat", ".kill_stack_1.dat", ".kill_stack_2.dat"}));
    canvases[1].reset();
    EXPECT_EQ(journals(folder), (std::vector<std::string>{".kill_stack_0.dat", ".kill_stack_2.dat"}));
    // A number given up is the first free one again; one left by another program is skipped.
    canvas_test::write_file(folder.file(".kill_stack_3.dat"), "not ours");
    canvases.push_back(std::make_unique<BioNetwork>(0, 0, 100, 100));
    canvases.push_back(std::make_unique<BioNetwork>(0, 0, 100, 100));
    EXPECT_EQ(canvases[3]->document().journal().path(), ".kill_stack_1.dat");
    EXPECT_EQ(canvases[4]->document().journal().path(), ".kill_stack_4.dat");
    EXPECT_EQ(canvas_test::read_file(folder.file(".kill_stack_3.dat")), "not ours");
  }
  EXPECT_EQ(journals(folder), (std::vector<std::string>{".kill_stack_3.dat"}));
}

// Processes started together in one profile folder, each making canvases: no journal name twice.
TEST(CanvasJournalFiles, TwoProcessesNeverShareAJournal) {
  WorkFolder folder;
  constexpr int kProcesses = 4, kCanvases = 8;
  int names[2];
  ASSERT_EQ(pipe(names), 0);
  std::vector<pid_t> children;
  std::vector<int> starts;  // one start pipe per process: a byte to begin, its end to close down
  for (int p = 0; p < kProcesses; ++p) {
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      for (int other : starts) close(other);
      char go;
      if (read(start[0], &go, 1) != 1) _exit(2);
      std::vector<std::unique_ptr<BioNetwork>> canvases;
      std::string report;
      for (int i = 0; i < kCanvases; ++i) {
        canvases.push_back(std::make_unique<BioNetwork>(0, 0, 50, 50));
        report +=
            (canvases.back()->document().journal().is_open() ? canvases.back()->document().journal().path() : std::string("none")) +
            "\n";
      }
      if (write(names[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(4);
      // Every canvas of every process is alive at once before any closes.
      if (read(start[0], &go, 1) != 0) _exit(5);
      canvases.clear();
      _exit(0);
    }
    close(start[0]);
    starts.push_back(start[1]);
    children.push_back(pid);
  }
  close(names[1]);
  for (int start : starts) ASSERT_EQ(write(start, "g", 1), 1);
  std::string all;
  char buffer[4096];
  ssize_t got;
  while (static_cast<int>(std::count(all.begin(), all.end(), '\n')) < kProcesses * kCanvases &&
         (got = read(names[0], buffer, sizeof buffer)) > 0)
    all.append(buffer, static_cast<std::size_t>(got));
  for (int start : starts) close(start);
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  close(names[0]);
  std::set<std::string> distinct;
  std::size_t lines = 0;
  for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1, ++lines)
    distinct.insert(all.substr(at, nl - at));
  EXPECT_EQ(lines, static_cast<std::size_t>(kProcesses * kCanvases));
  EXPECT_EQ(distinct.size(), lines);
  EXPECT_EQ(distinct.count("none"), 0u);
  EXPECT_TRUE(journals(folder).empty());
}

// Editors that end without closing their journals (killed, crashed) leave them behind; the next start
// in the profile folder removes those, and only those: a running editor's journals stay.
TEST(CanvasJournalFiles, JournalsOfAKilledEditorGoAtTheNextStartThoseOfARunningOneStay) {
  WorkFolder folder;
  int names[2];
  ASSERT_EQ(pipe(names), 0);
  struct Editors {
    std::vector<pid_t> pids;
    ~Editors() {
      for (pid_t pid : pids) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } editors;
  for (int e = 0; e < 2; ++e) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(names[0]);
      std::vector<std::unique_ptr<BioNetwork>> canvases;
      std::string report;
      for (int i = 0; i < 2; ++i) {
        canvases.push_back(std::make_unique<BioNetwork>(0, 0, 50, 50));
        report += canvases.back()->document().journal().path() + "\n";
      }
      if (write(names[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(4);
      close(names[1]);
      pause();
      _exit(0);
    }
    editors.pids.push_back(pid);
  }
  close(names[1]);
  std::string all;
  char buffer[512];
  ssize_t got;
  while ((got = read(names[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(got));
  close(names[0]);
  ASSERT_EQ(std::count(all.begin(), all.end(), '\n'), 4) << all;
  ASSERT_EQ(journals(folder).size(), 4u);
  // Which two are the first editor's is not known: it is the one killed, the other runs on.
  ASSERT_EQ(kill(editors.pids[0], SIGKILL), 0);
  waitpid(editors.pids[0], nullptr, 0);
  editors.pids.erase(editors.pids.begin());
  EXPECT_EQ(journals(folder).size(), 4u);
  std::vector<std::string> before = journals(folder);
  {
    gui::EditorSession next({}, std::string(), folder.path());
    const std::vector<std::string> now = journals(folder);
    // The running editor's two and the new editor's own.
    ASSERT_EQ(now.size(), 3u);
    const std::string own = next.canvas()->document().journal().path();
    int kept = 0;
    for (const std::string &name : now)
      if (name != own && std::find(before.begin(), before.end(), name) != before.end()) ++kept;
    EXPECT_EQ(kept, 2);
    EXPECT_NE(std::find(now.begin(), now.end(), own), now.end());
  }
  EXPECT_EQ(journals(folder).size(), 2u);
}

TEST(CanvasJournalFiles, AFullDiskRefusesTheEditAndKeepsWhatWasJournalled) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  Network sample;
  canvas_test::build_sample(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  ASSERT_TRUE(canvas.open_file(folder.file("sample.net").c_str()));
  canvas.network->normalise_origin();  // the repaint after the load
  const std::string loaded = native_text(canvas);
  std::vector<std::string> alerts;
  static std::vector<std::string> *sink;
  sink = &alerts;
  canvas.alert_callback = [](BioNetwork *, const char *message) { sink->push_back(message); };
  {
    FullDisk full(canvas.document().journal().end() + 200);
    // A small record still fits.
    Node *a = canvas.network->nodes().front();
    a->set_selected(true);
    canvas.selection.push_back(a);
    EXPECT_TRUE(canvas.journal_selection());
    // A snapshot does not: the new nodes go, the selection stays.
    for (int i = 0; i < 20; ++i) canvas_test::add_node(*canvas.network, "extra", kNodeGene, 300, 40.0f * i);
    EXPECT_FALSE(canvas.journal_snapshot());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The undo journal cannot be written: the change is refused.");
    EXPECT_EQ(native_text(canvas), loaded);
    EXPECT_EQ(canvas.selection_count(), 1);
    EXPECT_FALSE(canvas.document().modified());
    // A colour record past the limit fails the same way.
    FullDisk fuller(canvas.document().journal().end());
    Node *b = canvas.network->nodes().back();
    b->set_fill_color(5);
    EXPECT_FALSE(canvas.journal_value(4, b, 5));
    EXPECT_EQ(native_text(canvas), loaded);
    EXPECT_EQ(alerts.size(), 2u);
  }
  // With room again the journal goes on from where it stood.
  canvas_test::add_node(*canvas.network, "later", kNodeGene, 300, 40);
  EXPECT_TRUE(canvas.journal_snapshot());
  const std::string later = native_text(canvas);
  canvas.undo();
  EXPECT_EQ(native_text(canvas), loaded);
  canvas.redo();
  EXPECT_EQ(native_text(canvas), later);
}

TEST(CanvasJournalFiles, AJournalThatCannotBeCreatedRefusesEveryChange) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  Network sample;
  canvas_test::build_sample(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
  // A folder where no file can be made, whoever runs the test.
  const std::string locked = canvas_test::unwritable_folder(folder);
  ASSERT_EQ(chdir(locked.c_str()), 0);
  StatusLog log;
  auto win = std::make_unique<CanvasWindow>();
  BioNetwork &canvas = win->canvas();
  EXPECT_FALSE(canvas.document().journal().is_open());
  canvas.document().set_file_name("before.net");
  EXPECT_FALSE(canvas.open_file(folder.file("sample.net").c_str()));
  EXPECT_TRUE(log.contains("The undo journal cannot be written"));
  EXPECT_EQ(canvas.network->node_count(), 0);
  EXPECT_EQ(canvas.document().file_name(), "before.net");
  canvas_test::add_node(*canvas.network, "X", kNodeGene, 30, 30);
  EXPECT_FALSE(canvas.journal_snapshot());
  EXPECT_EQ(canvas.network->node_count(), 0);
  // Once the folder takes files again, the journal is made at the next change.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  EXPECT_TRUE(canvas.open_file(folder.file("sample.net").c_str()));
  EXPECT_EQ(canvas.document().journal().path(), ".kill_stack_0.dat");
  EXPECT_EQ(canvas.network->node_count(), 4);
  win.reset();
  if (geteuid() != 0) rmdir(locked.c_str());
  EXPECT_TRUE(journals(folder).empty());
}

}  // namespace
