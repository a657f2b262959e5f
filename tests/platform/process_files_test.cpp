// Working files named after the process that made them: those of a program that ended without
// removing them go, those of a running program (or of a program it handed them to) stay.
#include "platform/process_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/editor_session.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"

namespace {

using platform::ProcessFileName;

const std::vector<ProcessFileName> kNames = {
    {"_tmp_", ".ssa"}, {"_data_", ".gz"}, {"._data_", ".gz.tmp??????"}, {"tmp_kinetics_", ".csv"}};

bool present(const std::string &path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

void touch(const std::string &path) {
  if (std::FILE *f = std::fopen(path.c_str(), "w")) std::fclose(f);
}

// Runs the tests from the folder and goes back to where they ran from.
class InFolder {
 public:
  explicit InFolder(const std::string &folder) : back_(platform::current_directory()) {
    EXPECT_TRUE(platform::change_directory(folder));
  }
  ~InFolder() { platform::change_directory(back_); }

 private:
  std::string back_;
};

// A process that takes its lock in folder, then, when asked, starts a program that holds the lock
// with it and writes that program's id; it waits until it is killed.
class Holder {
 public:
  Holder(const std::string &folder, bool hand_on) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      long handed = 0;
      if (!platform::change_directory(folder) || !platform::hold_process_lock()) _exit(2);
      if (hand_on) {
        handed = platform::spawn_process({"/bin/sleep", "60"}, platform::process_lock_descriptor());
        if (handed < 0) _exit(3);
      }
      if (write(ready[1], &handed, sizeof handed) != sizeof handed) _exit(4);
      close(ready[1]);
      pause();
      _exit(0);
    }
    close(ready[1]);
    EXPECT_EQ(read(ready[0], &handed_, sizeof handed_), static_cast<ssize_t>(sizeof handed_));
    close(ready[0]);
  }
  ~Holder() {
    kill_it();
    if (handed_ > 0) kill(static_cast<pid_t>(handed_), SIGKILL);
  }
  long pid() const { return pid_; }
  void kill_it() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Ends the program the lock was handed to, once it holds it no more.
  void end_handed() {
    if (handed_ <= 0) return;
    kill(static_cast<pid_t>(handed_), SIGKILL);
    // Not our child: gone once the id leads nowhere or to a zombie, whose descriptors are closed.
    for (int i = 0; i < 5000; ++i) {
      char state = 0;
      if (std::FILE *f = std::fopen(("/proc/" + std::to_string(handed_) + "/stat").c_str(), "r")) {
        if (std::fscanf(f, "%*d %*s %c", &state) != 1) state = 0;
        std::fclose(f);
      }
      if (state == 0 || state == 'Z') break;
      usleep(1000);
    }
    handed_ = -1;
  }

 private:
  pid_t pid_ = -1;
  long handed_ = -1;
};

// Every kind of file of an id, the temporary one under a made-up name of its own.
std::vector<std::string> files_of(long pid) {
  std::vector<std::string> names;
  for (const ProcessFileName &name : kNames)
    names.push_back(name.suffix.find('?') == std::string::npos
                        ? name.of(pid)
                        : name.prefix + std::to_string(pid) + ".gz.tmpAb12Cd");
  return names;
}

std::string lock_of(long pid) { return ".process_" + std::to_string(pid) + ".lock"; }

TEST(ProcessFiles, TheFilesOfProgramsNoLongerRunningGo) {
  test_support::ScratchFolder folder("/tmp/viridane_process_");
  Holder live(folder.path(), false), killed(folder.path(), false);
  const long live_id = live.pid(), killed_id = killed.pid();
  killed.kill_it();
  // Ids that never held a lock here.
  const long never = 999999999, never_either = 999999998;
  const std::string n = std::to_string(never);
  const std::vector<std::string> unrelated = {
      "_tmp_.ssa",           "_tmp_0" + n + ".ssa", "_tmp_" + n + ".ssa.bak",
      "_data_" + n + "x.gz", "notes.txt",           lock_of(never) + ".old"};
  for (long id : {live_id, killed_id, never})
    for (const std::string &name : files_of(id)) touch(folder.file(name));
  for (const std::string &name : unrelated) touch(folder.file(name));
  // Only regular files go: not a folder, not a link, whatever their names.
  const std::string folder_named = "_tmp_" + std::to_string(never_either) + ".ssa",
                    link_named = "_data_" + std::to_string(never_either) + ".gz";
  ASSERT_EQ(mkdir(folder.file(folder_named).c_str(), 0700), 0);
  ASSERT_EQ(symlink("notes.txt", folder.file(link_named).c_str()), 0);
  {
    InFolder here(folder.path());
    platform::remove_abandoned_process_files(kNames);
  }
  for (const std::string &name : files_of(live_id)) EXPECT_TRUE(present(folder.file(name))) << name;
  EXPECT_TRUE(present(folder.file(lock_of(live_id))));
  for (long id : {killed_id, never}) {
    for (const std::string &name : files_of(id)) EXPECT_FALSE(present(folder.file(name))) << name;
    EXPECT_FALSE(present(folder.file(lock_of(id)))) << id;
  }
  for (const std::string &name : unrelated) EXPECT_TRUE(present(folder.file(name))) << name;
  EXPECT_TRUE(present(folder.file(folder_named)));
  EXPECT_TRUE(present(folder.file(link_named)));
  EXPECT_FALSE(present(folder.file(lock_of(never_either))));
}

// A program handed the lock (a viewer given the results) keeps the files after the one that made
// them has gone.
TEST(ProcessFiles, AProgramHandedTheLockKeepsTheFilesWhileItRuns) {
  test_support::ScratchFolder folder("/tmp/viridane_process_");
  InFolder here(folder.path());
  Holder maker(folder.path(), true);
  const long id = maker.pid();
  for (const std::string &name : files_of(id)) touch(folder.file(name));
  maker.kill_it();
  platform::remove_abandoned_process_files(kNames);
  for (const std::string &name : files_of(id)) EXPECT_TRUE(present(folder.file(name))) << name;
  maker.end_handed();
  platform::remove_abandoned_process_files(kNames);
  for (const std::string &name : files_of(id)) EXPECT_FALSE(present(folder.file(name))) << name;
  EXPECT_FALSE(present(folder.file(lock_of(id))));
}

// This process's lock keeps its own files; it is held in one folder at a time and its file goes
// when it is let go.
TEST(ProcessFiles, ThisProcessHoldsItsLockWhereItWorks) {
  struct Released {
    ~Released() { platform::release_process_lock(); }
  } released;
  test_support::ScratchFolder first("/tmp/viridane_process_"), second("/tmp/viridane_process_");
  const long self = platform::process_id();
  for (const std::string &name : files_of(self)) touch(first.file(name));
  {
    InFolder here(first.path());
    ASSERT_TRUE(platform::hold_process_lock());
    EXPECT_TRUE(platform::hold_process_lock());  // once per folder
    EXPECT_GE(platform::process_lock_descriptor(), 0);
    platform::remove_abandoned_process_files(kNames);
  }
  for (const std::string &name : files_of(self)) EXPECT_TRUE(present(first.file(name))) << name;
  EXPECT_TRUE(present(first.file(lock_of(self))));
  {
    InFolder here(second.path());
    ASSERT_TRUE(platform::hold_process_lock());
  }
  EXPECT_FALSE(present(first.file(lock_of(self))));
  EXPECT_TRUE(present(second.file(lock_of(self))));
  {
    InFolder here(first.path());
    platform::remove_abandoned_process_files(kNames);
  }
  for (const std::string &name : files_of(self)) EXPECT_FALSE(present(first.file(name))) << name;
  platform::release_process_lock();
  EXPECT_EQ(platform::process_lock_descriptor(), -1);
  EXPECT_FALSE(present(second.file(lock_of(self))));
}

}  // namespace
