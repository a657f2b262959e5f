// A save writes where its walk went, whatever others do to the names meanwhile: a folder swapped for a
// link after the walk, a FIFO or a file another user left in a shared folder, the names of the
// process's own descriptors, a working folder longer than any path, a system without /proc, and a save
// killed midway.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/destination.h"
#include "platform/platform.h"
#include "platform/safe_file.h"
#include "platform/save_seam.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

// A namespace of its own: the platform tests compile together.
namespace held_folder {

using platform::SafeFile;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::status_of;
using test_support::write_file;

// Every hidden name in the folder: temporaries, copies of old bytes.
std::vector<std::string> hidden(const std::string &folder) { return platform::list_folder(folder, ".*"); }

bool save(const std::string &path, const std::string &bytes, std::string *reason = nullptr) {
  SafeFile file(path);
  const bool saved = file.write(bytes) && file.commit();
  if (reason) *reason = file.reason();
  return saved;
}

// At one step of a save, another user's move: the folder goes elsewhere and a link to a folder of the
// saver's takes its name.
struct FolderSwap {
  static inline platform::SaveStep step = platform::SaveStep::write;
  static inline std::string folder, moved_to, link_to;
  static inline bool done = false;
  static int fault(platform::SaveStep at, const std::string &) {
    if (at != step || done) return 0;
    done = true;
    if (std::rename(folder.c_str(), moved_to.c_str()) != 0 || symlink(link_to.c_str(), folder.c_str()) != 0)
      return EIO;
    return 0;
  }
};

struct SeamCleared {
  ~SeamCleared() { platform::set_save_fault(nullptr); }
};

// The saver's own file behind a folder another user swapped for a link once the walk had passed it
// keeps its bytes: the save lands in the folder the walk reached, with one link, several, or none
// yet, whether the swap comes before the temporary file or before the write.
TEST(SafeFileHeldFolder, AFolderSwappedAfterTheWalkCannotRedirectTheSave) {
  struct Case {
    const char *what;
    int links;  // of out.gz in the folder: 0, none there yet
    platform::SaveStep step;
  } cases[] = {
      {"one link, swapped before the temporary", 1, platform::SaveStep::create_temporary},
      {"one link, swapped before the write", 1, platform::SaveStep::write},
      {"two links, swapped before the temporary", 2, platform::SaveStep::create_temporary},
      {"two links, swapped before the write", 2, platform::SaveStep::write},
      {"a new file, swapped before the write", 0, platform::SaveStep::write},
  };
  const SeamCleared cleared;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch("/tmp/viridane_held_");
    const std::string shared = scratch.file("shared"), mine = scratch.file("root-dir");
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir((shared + "/proj").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    write_file(mine + "/out.gz", "secret");
    ASSERT_EQ(chmod((mine + "/out.gz").c_str(), 0600), 0);
    ASSERT_EQ(link((mine + "/out.gz").c_str(), (mine + "/second.gz").c_str()), 0);
    if (c.links > 0) write_file(shared + "/proj/out.gz", "old");
    if (c.links > 1) {
      ASSERT_EQ(link((shared + "/proj/out.gz").c_str(), (shared + "/proj/other.gz").c_str()), 0);
    }
    FolderSwap::step = c.step;
    FolderSwap::folder = shared + "/proj";
    FolderSwap::moved_to = shared + "/proj.old";
    FolderSwap::link_to = mine;
    FolderSwap::done = false;
    platform::set_save_fault(&FolderSwap::fault);
    std::string reason;
    EXPECT_TRUE(save(shared + "/proj/out.gz", "new", &reason)) << reason;
    platform::set_save_fault(nullptr);
    EXPECT_TRUE(FolderSwap::done);
    EXPECT_EQ(read_file(mine + "/out.gz"), "secret");
    EXPECT_EQ(status_of(mine + "/out.gz").st_nlink, 2u);
    EXPECT_EQ(read_file(shared + "/proj.old/out.gz"), "new");
    if (c.links > 1) {
      EXPECT_EQ(read_file(shared + "/proj.old/other.gz"), "new");
    }
    EXPECT_EQ(hidden(shared + "/proj.old"), std::vector<std::string>{});
    EXPECT_EQ(hidden(mine), std::vector<std::string>{});
  }
}

// In a folder that everyone may write in and whose sticky bit keeps each name its owner's, a FIFO or
// a regular file that neither the saver nor the folder's owner made is not written, whatever the
// system's own protection says: the save says why, the FIFO's reader gets nothing and the file keeps
// its bytes and its owner. Elsewhere, or of those two owners, it is written.
TEST(SafeFileHeldFolder, AFifoOrAFileAnotherUserMadeInASharedFolderIsNotWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes files of other users'";
  const uid_t other = test_support::kNobody, third = 1;
  struct Case {
    const char *what;
    bool fifo;
    mode_t mode;         // of the folder
    uid_t folder_owner;  // of the folder
    uid_t file_owner;
    const char *refusal;  // null: written
  } cases[] = {
      {"another user's file in a shared folder", false, 01777, third, other,
       "it is a file another user made in a shared folder"},
      {"another user's FIFO in a shared folder", true, 01777, third, other,
       "it is a FIFO another user made in a shared folder"},
      {"the folder owner's file", false, 01777, other, other, nullptr},
      {"the folder owner's FIFO", true, 01777, other, other, nullptr},
      {"the saver's own file", false, 01777, third, 0, nullptr},
      {"a folder without the sticky bit", false, 0777, third, other, nullptr},
      {"a sticky folder not everyone may write in", true, 01775, third, other, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch("/tmp/viridane_held_");
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const std::string shared = scratch.file("shared"), path = shared + "/res.gz";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    int reader = -1;
    if (c.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
      reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
    } else {
      write_file(path, "planted");
    }
    ASSERT_EQ(lchown(path.c_str(), c.file_owner, c.file_owner), 0);
    std::string reason;
    EXPECT_EQ(save(path, "new", &reason), c.refusal == nullptr) << reason;
    if (c.refusal) {
      EXPECT_EQ(reason, c.refusal);
    }
    if (c.fifo) {
      char got[16];
      const ssize_t n = read(reader, got, sizeof got);
      EXPECT_EQ(n > 0 ? std::string(got, static_cast<std::size_t>(n)) : "", c.refusal ? "" : "new");
      close(reader);
      EXPECT_TRUE(S_ISFIFO(status_of(path).st_mode));
    } else {
      EXPECT_EQ(read_file(path), c.refusal ? "planted" : "new");
    }
    EXPECT_EQ(status_of(path).st_uid, c.file_owner);
    EXPECT_EQ(hidden(shared), std::vector<std::string>{});
  }
}

// A descriptor number that nothing holds: the lowest free one, which the next open would take.
int free_descriptor() {
  int n = 0;
  while (fcntl(n, F_GETFD) >= 0) ++n;
  return n;
}

// The name of one of the process's own descriptors is written into that descriptor as it was opened:
// at its offset, appending where it appends, the file behind it never replaced; a socket takes the
// bytes as any writer's; a descriptor not open, or open only for reading, is "Bad file descriptor".
TEST(SafeFileHeldFolder, TheNameOfADescriptorIsWrittenIntoItAsItWasOpened) {
  ScratchFolder folder("/tmp/viridane_held_");
  const std::string log = folder.file("log.gz");
  struct Case {
    const char *what;
    int flags;     // how the descriptor was opened
    off_t offset;  // where it stands when the save begins
    const char *form;
    const char *after;  // the file's bytes afterwards
  } cases[] = {
      {"appending, by /dev/fd", O_WRONLY | O_APPEND, 0, "/dev/fd/%d", "0123456789new"},
      {"appending, by /proc/self/fd", O_WRONLY | O_APPEND, 0, "/proc/self/fd/%d", "0123456789new"},
      {"at its offset", O_RDWR, 3, "/dev/fd/%d", "012new6789"},
      {"truncated, as a shell's '>'", O_WRONLY | O_TRUNC, 0, "/dev/fd/%d", "new"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_file(log, "0123456789");
    const ino_t inode = status_of(log).st_ino;
    const int fd = open(log.c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.offset, SEEK_SET), c.offset);
    char name[64];
    std::snprintf(name, sizeof name, c.form, fd);
    std::string reason;
    EXPECT_TRUE(save(name, "new", &reason)) << reason;
    EXPECT_EQ(read_file(log), c.after);
    EXPECT_EQ(status_of(log).st_ino, inode);
    // The descriptor stays open, past what was written.
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), (c.flags & O_APPEND) ? 13 : c.offset + 3);
    close(fd);
  }
  EXPECT_EQ(hidden(folder.path()), std::vector<std::string>{});

  // A socket: its peer reads what was written.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  std::string reason;
  EXPECT_TRUE(save("/dev/fd/" + std::to_string(pair[0]), "to the socket", &reason)) << reason;
  char got[64];
  const ssize_t n = recv(pair[1], got, sizeof got, MSG_DONTWAIT);
  EXPECT_EQ(n > 0 ? std::string(got, static_cast<std::size_t>(n)) : "", "to the socket");
  close(pair[0]);
  close(pair[1]);

  // Not open, whatever the save itself opens meanwhile; open for reading only.
  const int free_number = free_descriptor();
  ASSERT_LT(fcntl(free_number, F_GETFD), 0);
  for (const std::string &form : {std::string("/dev/fd/"), std::string("/proc/self/fd/")}) {
    EXPECT_FALSE(save(form + std::to_string(free_number), "new", &reason)) << form;
    EXPECT_EQ(reason, "Bad file descriptor") << form;
  }
  write_file(log, "kept");
  const int read_only = open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  EXPECT_FALSE(save("/dev/fd/" + std::to_string(read_only), "new", &reason));
  EXPECT_EQ(reason, "Bad file descriptor");
  close(read_only);
  EXPECT_EQ(read_file(log), "kept");
}

// Standard output closed is a descriptor not open, as the shell's ">&-" leaves it.
TEST(SafeFileHeldFolder, AClosedStandardOutputIsABadFileDescriptor) {
  const test_support::ChildRun run = test_support::run_in_child([](std::string &words) {
    close(1);
    SafeFile file("/dev/stdout");
    const bool saved = file.write("new") && file.commit();
    words = file.reason();
    return saved ? 1 : 0;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.said, "Bad file descriptor");
}

// Into a descriptor's pipe, the editor's save keeps its one time limit, even though the pipe's own
// description waits; asked to, a save waits for its reader however late it comes.
TEST(SafeFileHeldFolder, ADescriptorsPipeMeetsTheLimitUnlessTheSaveWaitsForItsReader) {
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "waits" : "limited");
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    fcntl(channel[1], F_SETPIPE_SZ, 4096);
    const std::string content(200000, 'p');
    int ended[2];
    ASSERT_EQ(pipe2(ended, O_CLOEXEC), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(channel[0]);
      close(ended[0]);
      platform::set_save_time_limit(300);
      platform::set_streams_wait(waits);
      SafeFile file("/dev/fd/" + std::to_string(channel[1]));
      const bool saved = file.write(content) && file.commit();
      const std::string words = saved ? "saved" : file.reason();
      if (write(ended[1], words.data(), words.size()) < 0) _exit(2);
      _exit(saved ? 0 : 1);
    }
    close(channel[1]);
    close(ended[1]);
    // The reader comes late: after the child's save has ended, which its limit alone ends however busy
    // the machine, or well past that limit.
    pollfd end{ended[0], POLLIN, 0};
    const bool ended_early = poll(&end, 1, waits ? 3000 : 120000) == 1;
    std::string received;
    char buffer[65536];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    std::string words;
    while ((n = read(ended[0], buffer, sizeof buffer)) > 0) words.append(buffer, static_cast<std::size_t>(n));
    close(ended[0]);
    EXPECT_EQ(test_support::answer_within(pid), waits ? 0 : 1) << words;
    EXPECT_EQ(ended_early, !waits);
    if (waits) {
      EXPECT_EQ(words, "saved");
      EXPECT_TRUE(received == content) << received.size() << " bytes";
    } else {
      EXPECT_EQ(words, "the program reading it did not take it all within 1 second");
      EXPECT_LT(received.size(), content.size());
    }
  }
}

// Makes a folder deeper than the longest path the system takes by name, each step by its descriptor,
// and makes it the working folder. False when it could not.
bool work_in_deep_folder() {
  const std::string step(200, 'd');
  for (int i = 0; i < 25; ++i) {
    if (mkdirat(AT_FDCWD, step.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (chdir(step.c_str()) != 0) return false;
  }
  return true;
}

// From a working folder whose path is longer than PATH_MAX, a relative name is saved and read as any
// other: a file there, one with several links, one not made yet.
TEST(SafeFileHeldFolder, RelativeNamesWorkFromAWorkingFolderLongerThanAnyPath) {
  ScratchFolder folder("/tmp/viridane_held_");
  const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
    if (chdir(folder.path().c_str()) != 0 || !work_in_deep_folder()) return 2;
    write_file("old.gz", "old");
    write_file("linked.gz", "old");
    if (link("linked.gz", "other.gz") != 0) return 3;
    for (const char *name : {"old.gz", "new.gz", "linked.gz"}) {
      std::string reason;
      if (!save(name, std::string("new ") + name, &reason)) words += std::string(name) + ": " + reason + "; ";
      std::string read_reason;
      std::FILE *file = platform::open_to_read(name, read_reason);
      if (!file) {
        words += std::string(name) + " unread: " + read_reason + "; ";
        continue;
      }
      char got[32] = {0};
      if (std::fread(got, 1, sizeof got - 1, file) == 0 || std::string(got) != std::string("new ") + name)
        words += std::string(name) + " read '" + got + "'; ";
      std::fclose(file);
    }
    if (read_file("other.gz") != "new linked.gz") words += "the other link kept its bytes; ";
    if (!hidden(".").empty()) words += "left " + hidden(".")[0] + "; ";
    return words.empty() ? 0 : 1;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0) << run.said;
}

// Where /proc is not mounted (a minimal container, a chroot), every kind of save and open still works:
// a file, a new one, one with several links, one through a chain of links, standard output.
TEST(SafeFileHeldFolder, SavesAndOpensNeedNoProc) {
  ScratchFolder folder("/tmp/viridane_held_");
  const std::string x = folder.path();
  write_file(x + "/plain.net", "old");
  write_file(x + "/linked.net", "old");
  ASSERT_EQ(link((x + "/linked.net").c_str(), (x + "/second.net").c_str()), 0);
  ASSERT_EQ(mkdir((x + "/real").c_str(), 0755), 0);
  write_file(x + "/real/target.net", "old");
  ASSERT_EQ(symlink("real/target.net", (x + "/b.net").c_str()), 0);
  ASSERT_EQ(symlink("b.net", (x + "/a.net").c_str()), 0);
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
    // A mount namespace of the child's own, /proc hidden under an empty file system.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, "size=16k") != 0)
      return 77;
    if (platform::file_status("/proc/self").exists) return 3;
    if (dup2(channel[1], 1) < 0) return 2;
    for (const char *name : {"plain.net", "new.net", "linked.net", "a.net"}) {
      std::string reason;
      if (!save(x + "/" + name, "new", &reason)) words += std::string(name) + ": " + reason + "; ";
      std::string read_reason;
      std::FILE *file = platform::open_to_read(x + "/" + name, read_reason);
      if (!file) {
        words += std::string(name) + " unread: " + read_reason + "; ";
        continue;
      }
      std::fclose(file);
    }
    std::string reason;
    if (!save("/dev/stdout", "to standard output", &reason)) words += "/dev/stdout: " + reason + "; ";
    return words.empty() ? 0 : 1;
  });
  close(channel[1]);
  std::string received;
  char buffer[256];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
    received.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  ASSERT_TRUE(run.finished);
  if (run.code == 77) GTEST_SKIP() << "this machine does not let a test hide /proc";
  EXPECT_EQ(run.code, 0) << run.said;
  for (const char *name : {"plain.net", "new.net", "linked.net", "second.net", "real/target.net"})
    EXPECT_EQ(read_file(x + "/" + name), "new") << name;
  EXPECT_EQ(received, "to standard output");
  EXPECT_EQ(hidden(x), std::vector<std::string>{});
}

// A save killed before it put its file in place leaves no temporary file behind where the file
// system offers unnamed ones: in another user's shared folder too, where that user could not remove
// the saver's. Where it offers none, the named one it leaves is removed by the next save.
TEST(SafeFileHeldFolder, AKilledSaveLeavesNoTemporaryFileWhereTheSystemOffersUnnamedOnes) {
  ScratchFolder scratch("/tmp/viridane_held_");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string shared = scratch.file("shared"), path = shared + "/out.gz";
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  // Where the test may, the folder is another user's, as a shared one under /tmp would be.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(shared.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  }
  write_file(path, "old");
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const test_support::ChildRun killed = test_support::run_in_child([&](std::string &) {
      if (!unnamed) {
        platform::set_save_fault([](platform::SaveStep step, const std::string &) {
          return step == platform::SaveStep::unnamed_temporary ? EOPNOTSUPP : 0;
        });
      }
      SafeFile file(path);
      file.write("half");
      std::fflush(file.file());
      raise(SIGKILL);
      return 0;
    });
    ASSERT_TRUE(killed.finished);
    EXPECT_EQ(killed.code, 128 + SIGKILL);
    EXPECT_EQ(hidden(shared).size(), unnamed ? 0u : 1u);
    EXPECT_EQ(read_file(path), "old");
    EXPECT_TRUE(save(path, "new"));
    EXPECT_EQ(hidden(shared), std::vector<std::string>{});
    EXPECT_EQ(read_file(path), "new");
    write_file(path, "old");
  }
}

// Where the system cannot give an unnamed file a name, the content goes to a named temporary file
// before it takes the file's place: the save still succeeds and keeps the file's mode.
TEST(SafeFileHeldFolder, AnUnnamedTemporaryThatCannotBeLinkedIsCopiedIntoANamedOne) {
  ScratchFolder folder("/tmp/viridane_held_");
  const std::string path = folder.file("kept.net");
  write_file(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const test_support::SaveFaultScope refused(platform::SaveStep::link_unnamed, ENOENT);
  std::string reason;
  EXPECT_TRUE(save(path, std::string(300000, 'n'), &reason)) << reason;
  EXPECT_EQ(read_file(path), std::string(300000, 'n'));
  EXPECT_EQ(status_of(path).st_mode & 07777, 0640u);
  EXPECT_TRUE(save(folder.file("made.net"), "made", &reason)) << reason;
  EXPECT_EQ(read_file(folder.file("made.net")), "made");
  // A new file as any program makes one.
  const int touched = open(folder.file("touched").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(touched, 0);
  close(touched);
  EXPECT_EQ(status_of(folder.file("made.net")).st_mode & 07777,
            status_of(folder.file("touched")).st_mode & 07777);
  EXPECT_EQ(hidden(folder.path()), std::vector<std::string>{});
}

}  // namespace held_folder
