// What a save keeps of the file it replaces: its hard links, owner, group, protection and extended
// attributes, a long name, and the folder clean of what an unfinished save left; and what it says when
// the folder or the disk refuses it. Cases as an ordinary user run in a child process switched to that
// user where the machine allows it, otherwise through the platform's seam.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/platform.h"
#include "platform/save_seam.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace {

using platform::SafeFile;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::status_of;
using test_support::write_file;

// The hidden files a save may leave beside the file: its temporary files and the copy of old bytes.
std::vector<std::string> hidden(const ScratchFolder &folder) { return platform::list_folder(folder.path(), ".*"); }

bool save(const std::string &path, const std::string &bytes, std::string *reason = nullptr,
          std::string *note = nullptr) {
  SafeFile file(path);
  const bool saved = file.write(bytes) && file.commit();
  if (reason) *reason = file.reason();
  if (note) *note = file.note();
  return saved;
}

// A child process that runs body and ends with its answer.
pid_t start_child(const std::function<int()> &body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// Whether a byte came through the pipe within a minute (false too when every writer closed it).
bool byte_came(int fd) {
  pollfd ready{fd, POLLIN, 0};
  char byte;
  return poll(&ready, 1, 60000) == 1 && read(fd, &byte, 1) == 1;
}

// The seam of a child's save: at the step, it tells the test through a pipe, then waits for the
// test's word where it has a pipe for one.
struct HeldStep {
  static inline platform::SaveStep step = platform::SaveStep::write;
  static inline int tell = -1, wait = -1;
  static int fault(platform::SaveStep at, const std::string &) {
    if (at != step) return 0;
    char byte = 'x';
    if (write(tell, &byte, 1) != 1) return EIO;
    if (wait >= 0 && read(wait, &byte, 1) != 1) return EIO;
    return 0;
  }
};

// A folder the ordinary user owns, inside the scratch folder (which only its owner may enter).
std::string users_folder(const ScratchFolder &scratch, const std::string &name, mode_t mode = 0755) {
  EXPECT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string folder = scratch.file(name);
  EXPECT_EQ(mkdir(folder.c_str(), mode), 0);
  EXPECT_EQ(chown(folder.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  return folder;
}

// An access list as the system keeps it in an extended attribute: each entry a tag, its permissions and
// a user or group where the tag needs one.
struct AclEntry {
  std::uint16_t tag, permissions;
  std::uint32_t id;
};
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

std::string acl_bytes(const std::vector<AclEntry> &entries) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the format's version
  for (const AclEntry &e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return bytes;
}

// The attribute's bytes, or "(none)".
std::string attribute(const std::string &path, const char *name) {
  char value[1024];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

}  // namespace

// Every name of a file with several hard links shows the new bytes: they go into the file itself,
// whatever their length against the old ones, and nothing is left beside it.
TEST(SafeFileKeeps, HardLinksKeepTheirFile) {
  for (const std::size_t size : {std::size_t{3}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    ScratchFolder folder("/tmp/viridane_keeps_");
    const std::string one = folder.file("h1.ssa"), two = folder.file("h2.ssa");
    write_file(one, std::string(1000, 'o'));
    ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
    ASSERT_EQ(chmod(one.c_str(), 0640), 0);
    const ino_t inode = status_of(one).st_ino;
    const std::string bytes(size, 'n');
    ASSERT_TRUE(save(one, bytes));
    EXPECT_EQ(status_of(one).st_ino, inode);
    EXPECT_EQ(status_of(two).st_ino, inode);
    EXPECT_EQ(status_of(two).st_nlink, 2u);
    EXPECT_EQ(status_of(one).st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(two), bytes);
    EXPECT_EQ(hidden(folder), std::vector<std::string>{});
  }
}

// As root, the file goes back to its owner and group with its setuid mode and its attributes.
TEST(SafeFileKeeps, TheSuperusersSaveGivesTheFileBackToItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  ScratchFolder folder("/tmp/viridane_keeps_");
  const std::string path = folder.file("owned.net");
  write_file(path, "old");
  ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 04755), 0);
  const bool attributes = setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
  ASSERT_TRUE(save(path, "new"));
  const struct stat st = status_of(path);
  EXPECT_EQ(st.st_uid, test_support::kNobody);
  EXPECT_EQ(st.st_gid, test_support::kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 04755u);
  EXPECT_EQ(read_file(path), "new");
  if (attributes) {
    char value[16] = "";
    EXPECT_EQ(getxattr(path.c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
  }
}

// A file the saver cannot give back to its owner becomes the saver's, without setuid or setgid, and the
// save says so.
TEST(SafeFileKeeps, SetuidNeverGoesToANewOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of another user's";
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = users_folder(scratch, "users");
  const std::string path = folder + "/root's.net";
  write_file(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 06777), 0);
  const test_support::ChildRun run = test_support::run_in_child(
      [&](std::string &words) {
        std::string reason;
        const bool saved = save(path, "new", &reason, &words);
        if (!saved) words = reason;
        return saved ? 0 : 1;
      },
      true);
  ASSERT_TRUE(run.finished);
  if (run.code == test_support::kCannotSwitchUser) GTEST_SKIP() << "this machine does not let a test switch user";
  EXPECT_EQ(run.code, 0) << run.said;
  // Said, not hidden.
  EXPECT_EQ(run.said, "its owner and group could not be given back (Operation not permitted)");
  const struct stat st = status_of(path);
  EXPECT_EQ(st.st_uid, test_support::kNobody);
  EXPECT_EQ(st.st_gid, test_support::kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
}

// A read-only file is told apart, as its owner and as the superuser; replaced (once agreed), it keeps
// its protection, and with several links it keeps them too.
TEST(SafeFileKeeps, AReadOnlyFileIsToldAndKeepsItsProtection) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = users_folder(scratch, "users");
  struct Case {
    const char *name;
    mode_t mode;
    bool read_only;
  } cases[] = {{"open.net", 0644, false}, {"closed.net", 0444, true}, {"linked.net", 0444, true}};
  for (const Case &c : cases) {
    write_file(folder + "/" + c.name, "old");
    ASSERT_EQ(chown((folder + "/" + c.name).c_str(), test_support::kNobody, test_support::kNoGroup), 0);
    ASSERT_EQ(chmod((folder + "/" + c.name).c_str(), c.mode), 0);
  }
  ASSERT_EQ(link((folder + "/linked.net").c_str(), (folder + "/second.net").c_str()), 0);
  EXPECT_FALSE(platform::read_only_file(folder + "/missing.net"));
  EXPECT_FALSE(platform::read_only_file(folder));
  for (const Case &c : cases) EXPECT_EQ(platform::read_only_file(folder + "/" + c.name), c.read_only) << c.name;
  const test_support::ChildRun run = test_support::run_in_child(
      [&](std::string &words) {
        for (const Case &c : cases) {
          const std::string path = folder + "/" + c.name;
          if (platform::read_only_file(path) != c.read_only) words += std::string(c.name) + " told wrong; ";
          std::string reason;
          if (!save(path, "new", &reason)) words += std::string(c.name) + ": " + reason + "; ";
        }
        return words.empty() ? 0 : 1;
      },
      true);
  ASSERT_TRUE(run.finished);
  if (run.code == test_support::kCannotSwitchUser) GTEST_SKIP() << "this machine does not let a test switch user";
  EXPECT_EQ(run.code, 0) << run.said;
  for (const Case &c : cases) {
    EXPECT_EQ(read_file(folder + "/" + c.name), "new") << c.name;
    EXPECT_EQ(status_of(folder + "/" + c.name).st_mode & 07777, c.mode) << c.name;
  }
  EXPECT_EQ(read_file(folder + "/second.net"), "new");
  EXPECT_EQ(status_of(folder + "/second.net").st_ino, status_of(folder + "/linked.net").st_ino);
  EXPECT_EQ(platform::list_folder(folder, ".*"), std::vector<std::string>{});
}

// A writable file in a folder that takes no new file: refused with that reason, the file as it was. As
// the ordinary user where the machine allows it; the superuser, whom no folder refuses, through the
// seam.
TEST(SafeFileKeeps, AFolderThatTakesNoTemporaryFileRefusesWithThatReason) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = users_folder(scratch, "closed", 0755);
  const std::string path = folder + "/open.net";
  write_file(path, "old");
  ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string expected = "its folder does not allow the temporary file (Permission denied)";
  const test_support::ChildRun run = test_support::run_in_child(
      [&](std::string &words) { return save(path, "new", &words) ? 1 : 0; }, true);
  ASSERT_TRUE(run.finished);
  if (run.code == test_support::kCannotSwitchUser) {
    const test_support::SaveFaultScope refused(platform::SaveStep::create_temporary, EACCES);
    std::string reason;
    EXPECT_FALSE(save(path, "new", &reason));
    EXPECT_EQ(reason, expected);
  } else {
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.said, expected);
  }
  EXPECT_EQ(read_file(path), "old");
  EXPECT_EQ(platform::list_folder(folder, ".*"), std::vector<std::string>{});
  // A new file there says the system's reason alone.
  const test_support::SaveFaultScope refused(platform::SaveStep::create_temporary, EACCES);
  std::string reason;
  EXPECT_FALSE(save(folder + "/new.net", "new", &reason));
  EXPECT_EQ(reason, "Permission denied");
}

// A full disk: the save fails with the system's reason and the file, with one link or several, keeps
// its old bytes. On a small file system of its own where the machine lets the test mount one, else
// through the seam.
TEST(SafeFileKeeps, AFullDiskFailsTheSaveWithItsReasonAndKeepsTheOldBytes) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const test_support::SmallDisk disk(scratch.file("disk"));
  std::unique_ptr<test_support::SaveFaultScope> seam;
  if (!disk.mounted()) seam = std::make_unique<test_support::SaveFaultScope>(platform::SaveStep::write, ENOSPC);
  const std::string folder = disk.mounted() ? scratch.file("disk") : scratch.path();
  const std::string one = folder + "/full.net", linked = folder + "/linked.net", other = folder + "/other.net";
  write_file(one, std::string(1000, 'o'));
  write_file(linked, std::string(1000, 'l'));
  ASSERT_EQ(link(linked.c_str(), other.c_str()), 0);
  for (const std::string &path : {one, linked}) {
    SCOPED_TRACE(path);
    const std::string before = read_file(path);
    std::string reason;
    EXPECT_FALSE(save(path, std::string(200000, 'n'), &reason));
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(read_file(path), before);
  }
  EXPECT_EQ(read_file(other), std::string(1000, 'l'));
  EXPECT_EQ(platform::list_folder(folder, ".*"), std::vector<std::string>{});
}

// Names as long as the system allows can be saved: the temporary name is cut to fit beside them.
TEST(SafeFileKeeps, TheLongestNamesCanBeSaved) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  for (const std::size_t length : {std::size_t{244}, std::size_t{245}, std::size_t{250}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".net";
    write_file(folder.file(name), "old");
    ASSERT_EQ(read_file(folder.file(name)), "old");
    std::string reason;
    EXPECT_TRUE(save(folder.file(name), "new", &reason)) << reason;
    EXPECT_EQ(read_file(folder.file(name)), "new");
    // One byte more than the system allows is refused with its reason.
    EXPECT_EQ(save(folder.file(name + "x"), "new", &reason), length < 255);
    if (length == 255) {
      EXPECT_EQ(reason, "File name too long");
    }
  }
  EXPECT_EQ(hidden(folder), std::vector<std::string>{});
}

// Where the file system offers no unnamed files, a save killed between its write and its rename
// leaves its temporary file; the next save of that file removes it, and never the temporary file of a
// save still going on, nor another file's.
TEST(SafeFileKeeps, TheNextSaveRemovesWhatAnUnfinishedSaveLeft) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  const test_support::SaveFaultScope named(platform::SaveStep::unnamed_temporary, EOPNOTSUPP);
  for (const std::size_t length : {std::size_t{5}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'k') + ".net", path = folder.file(name);
    write_file(path, "old");
    const test_support::ChildRun killed = test_support::run_in_child([&](std::string &) {
      SafeFile file(path);
      file.write("half");
      std::fflush(file.file());
      raise(SIGKILL);
      return 0;
    });
    ASSERT_TRUE(killed.finished);
    EXPECT_EQ(killed.code, 128 + SIGKILL);
    const std::vector<std::string> left = hidden(folder);
    ASSERT_EQ(left.size(), 1u);
    // Files that only look alike stay: a copy of old bytes, another name's, a name one letter short.
    const std::string temporary = left[0];
    const std::string kept = temporary.substr(0, temporary.size() - 10) + ".old" + temporary.substr(temporary.size() - 6);
    const std::string shorter = temporary.substr(0, temporary.size() - 1);
    for (const std::string &other : {kept, shorter, std::string(".other.net.tmpABCDEF")})
      write_file(folder.file(other), "other");
    {
      SafeFile going_on(path);
      ASSERT_TRUE(going_on.write("first"));
      EXPECT_TRUE(save(path, "new"));
      EXPECT_FALSE(platform::file_status(folder.file(temporary)).exists);
      EXPECT_TRUE(platform::file_status(going_on.temp_path()).exists);
      EXPECT_TRUE(going_on.commit());
    }
    EXPECT_EQ(read_file(path), "first");
    for (const std::string &other : {kept, shorter, std::string(".other.net.tmpABCDEF")}) {
      EXPECT_EQ(read_file(folder.file(other)), "other") << other;
      platform::remove_file(folder.file(other));
    }
    EXPECT_EQ(hidden(folder), std::vector<std::string>{});
  }
}

// A temporary file left in a shared folder is removed only by its own user: the superuser's save
// removes the one a save of its own left, never another user's that merely looks like one.
TEST(SafeFileKeeps, TheNextSaveRemovesOnlyItsOwnUsersLeftovers) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of another user's";
  ScratchFolder scratch("/tmp/viridane_keeps_");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string shared = scratch.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string others = shared + "/.u.gz.tmpABCDEF", own = shared + "/.u.gz.tmpGHIJKL";
  write_file(others, "another user's");
  ASSERT_EQ(chown(others.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  write_file(own, "left behind");
  ASSERT_TRUE(save(shared + "/u.gz", "new"));
  EXPECT_EQ(read_file(others), "another user's");
  EXPECT_FALSE(platform::file_status(own).exists);
  EXPECT_EQ(read_file(shared + "/u.gz"), "new");
}

// A new file is made as `touch` makes one: the folder's default access list applies (the umask then
// does not); a file that was there keeps its own mode and list, or its lack of one.
TEST(SafeFileKeeps, ANewFileTakesTheFoldersDefaultAccessListAsTouchWould) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = scratch.file("listed");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string plain = folder + "/plain.net", own = folder + "/own.net";
  write_file(plain, "old");
  ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
  write_file(own, "old");
  const std::string own_list = acl_bytes({{kUserObj, 6, kNoId},
                                          {kUser, 4, test_support::kNobody},
                                          {kGroupObj, 4, kNoId},
                                          {kMask, 4, kNoId},
                                          {kOther, 0, kNoId}});
  if (setxattr(own.c_str(), "system.posix_acl_access", own_list.data(), own_list.size(), 0) != 0)
    GTEST_SKIP() << "no access lists on this file system";
  const std::string own_mode_before = std::to_string(status_of(own).st_mode & 07777);
  // Daemon may read and write what is made here, the others nothing.
  const std::string defaults = acl_bytes(
      {{kUserObj, 6, kNoId}, {kUser, 6, 1}, {kGroupObj, 6, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});
  ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
  const int touched = open((folder + "/touched").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(touched, 0);
  close(touched);
  for (const char *name : {"new.net", "plain.net", "own.net"})
    ASSERT_TRUE(save(folder + "/" + name, "new")) << name;
  const std::string made = folder + "/new.net";
  EXPECT_EQ(status_of(made).st_mode & 07777, status_of(folder + "/touched").st_mode & 07777);
  EXPECT_EQ(attribute(made, "system.posix_acl_access"),
            attribute(folder + "/touched", "system.posix_acl_access"));
  EXPECT_NE(attribute(made, "system.posix_acl_access"), "(none)");
  EXPECT_EQ(status_of(plain).st_mode & 07777, 0640u);
  EXPECT_EQ(attribute(plain, "system.posix_acl_access"), "(none)");
  EXPECT_EQ(std::to_string(status_of(own).st_mode & 07777), own_mode_before);
  EXPECT_EQ(attribute(own, "system.posix_acl_access"), own_list);
  for (const char *name : {"new.net", "plain.net", "own.net"})
    EXPECT_EQ(read_file(folder + "/" + name), "new");
}

// Without a default access list, a new file takes the umask the process has when it saves.
TEST(SafeFileKeeps, ANewFileTakesTheUmaskOfTheMoment) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    const std::string path = folder.file("new" + std::to_string(mask) + ".net");
    const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
      umask(mask);
      if (!save(path, "new", &words)) return 1;
      return (status_of(path).st_mode & 07777) == (0666 & ~mask) ? 0 : 2;
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << run.said << " mode " << std::oct << (status_of(path).st_mode & 07777);
  }
}

// Two saves of a file with several links that overlap: the second, through the other link, waits for
// the first's whole rewrite and then writes its own, whole. Each save runs in a process of its own;
// the first is held midway through its rewrite until the second is seen waiting (or has ended, which
// it must not have).
TEST(SafeFileKeeps, OverlappingRewritesOfALinkedFileTakeTurns) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  const std::string one = folder.file("h1.net"), two = folder.file("h2.net");
  write_file(one, std::string(1000, 'o'));
  ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
  const std::string first = "A\n" + std::string(200000, 'a'), second = "B\n" + std::string(150000, 'b');
  int held[2], go[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t a = start_child([&] {
    HeldStep::step = platform::SaveStep::rewrite;
    HeldStep::tell = held[1];
    HeldStep::wait = go[0];
    platform::set_save_fault(&HeldStep::fault);
    return save(one, first) ? 0 : 1;
  });
  close(held[1]);
  close(go[0]);
  const bool midway = byte_came(held[0]);
  int waiting[2];
  ASSERT_EQ(pipe(waiting), 0);
  const pid_t b = start_child([&] {
    HeldStep::step = platform::SaveStep::locked_out;
    HeldStep::tell = waiting[1];
    platform::set_save_fault(&HeldStep::fault);
    return save(two, second) ? 0 : 1;
  });
  close(waiting[1]);
  EXPECT_TRUE(midway);
  EXPECT_TRUE(byte_came(waiting[0])) << "the second save did not wait";
  EXPECT_EQ(write(go[1], "g", 1), 1);
  EXPECT_EQ(test_support::answer_within(a), 0);
  EXPECT_EQ(test_support::answer_within(b), 0);
  for (int fd : {held[0], go[1], waiting[0]}) close(fd);
  EXPECT_TRUE(read_file(one) == second)
      << read_file(one).substr(0, 2) << " ... " << read_file(one).size() << " bytes";
  EXPECT_EQ(status_of(two).st_ino, status_of(one).st_ino);
  EXPECT_EQ(hidden(folder), std::vector<std::string>{});
}

// A save that finds the file locked longer than its time limit fails with that reason, the file as it
// was.
TEST(SafeFileKeeps, ALinkedFileLockedPastTheLimitIsNotRewritten) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  const std::string one = folder.file("h1.net"), two = folder.file("h2.net");
  write_file(one, "old");
  ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
  const int holder = open(one.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
    platform::set_save_time_limit(200);
    return save(two, "new", &words) ? 1 : 0;
  });
  close(holder);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.said, "another program kept it locked for 1 second");
  EXPECT_EQ(read_file(one), "old");
  EXPECT_EQ(hidden(folder), std::vector<std::string>{});
}

namespace {

// What a save finds each time it syncs the folder: the folder, the file's bytes then, and the copies of
// old bytes beside it with theirs.
struct SyncWatch {
  static inline std::string file;
  static inline std::vector<std::string> seen;
  static inline int failure = 0;
  static int fault(platform::SaveStep step, const std::string &folder) {
    if (step != platform::SaveStep::sync_folder) return 0;
    std::string at = folder + ": " + read_file(file);
    for (const std::string &name : platform::list_folder(folder, ".*.old*"))
      at += ", " + name.substr(0, name.size() - 6) + " " + read_file(folder + name);
    seen.push_back(at);
    return failure;
  }
};

}  // namespace

// The folder is synced once a name in it changed, before the save goes on or says it is done: after
// the rename that puts a file in place, and after the copy of a linked file's old bytes takes its
// name, before the file itself is rewritten. A sync that fails fails the save with its reason.
TEST(SafeFileKeeps, TheFolderIsSyncedOnceANameInItChanged) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = scratch.path() + "/";
  struct Case {
    const char *name;
    const char *old;  // null: no file there
    int failure;
    std::string seen;
    const char *bytes;  // the file's afterwards
  } cases[] = {
      {"one.net", "old", 0, folder + ": new", "new"},
      {"new.net", nullptr, 0, folder + ": new", "new"},
      {"h1.net", "old", 0, folder + ": old, .h1.net.old old", "new"},
      {"one.net", "old", EIO, folder + ": new", "new"},
      {"h1.net", "old", EIO, folder + ": old, .h1.net.old old", "old"},
  };
  write_file(scratch.file("h1.net"), "");
  ASSERT_EQ(link(scratch.file("h1.net").c_str(), scratch.file("h2.net").c_str()), 0);
  struct Restored {
    ~Restored() { platform::set_save_fault(nullptr); }
  } restored;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.failure ? ", failing" : ""));
    const std::string path = scratch.file(c.name);
    platform::set_save_fault(nullptr);
    platform::remove_file(scratch.file("new.net"));
    if (c.old) write_file(path, c.old);
    SyncWatch::file = path;
    SyncWatch::seen.clear();
    SyncWatch::failure = c.failure;
    platform::set_save_fault(&SyncWatch::fault);
    std::string reason;
    EXPECT_EQ(save(path, "new", &reason), !c.failure);
    EXPECT_EQ(SyncWatch::seen, std::vector<std::string>{c.seen});
    EXPECT_EQ(reason, c.failure ? "Input/output error" : "");
    EXPECT_EQ(read_file(path), c.bytes);
    EXPECT_EQ(hidden(scratch), std::vector<std::string>{});
  }
}

// What a save that succeeded could not give back to the file it replaced is said, each with the
// system's reason, and the new file is then as the system left it; the superuser's save of another
// user's file, through the seam.
TEST(SafeFileKeeps, WhatCannotBeGivenBackIsSaid) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of another user's";
  ScratchFolder folder("/tmp/viridane_keeps_");
  const std::string path = folder.file("owned.net");
  struct Case {
    platform::SaveStep step;
    int error;
    const char *note;
  } cases[] = {
      {platform::SaveStep::give_owner, EPERM,
       "its owner and group could not be given back (Operation not permitted)"},
      {platform::SaveStep::give_mode, EPERM, "its mode could not be given back (Operation not permitted)"},
      {platform::SaveStep::give_attribute, ENOTSUP,
       "its attribute 'user.note' could not be given back (Operation not supported)"},
      {platform::SaveStep::write, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.note);
    write_file(path, "old");
    ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    if (setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0 &&
        c.step == platform::SaveStep::give_attribute)
      continue;  // no user attributes on this file system
    const test_support::SaveFaultScope fails(c.step, c.error);
    std::string reason, note;
    EXPECT_TRUE(save(path, "new", &reason, &note)) << reason;
    EXPECT_EQ(note, c.note);
    EXPECT_EQ(platform::last_save_note(), c.note);
    EXPECT_EQ(read_file(path), "new");
    const struct stat st = status_of(path);
    EXPECT_EQ(st.st_uid, c.step == platform::SaveStep::give_owner ? 0u : test_support::kNobody);
    EXPECT_EQ(st.st_mode & 07777, c.step == platform::SaveStep::give_mode ? 0600u : 0640u);
  }
  EXPECT_EQ(hidden(folder), std::vector<std::string>{});
}

// A rewrite in place killed midway leaves the file's old bytes in a copy that belongs to the file's
// owner, readable by them; a rewrite that fails puts the old bytes back with their time, so that the
// file is the one last read.
TEST(SafeFileKeeps, ARewriteThatDoesNotFinishKeepsTheOldBytesForTheFilesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of another user's";
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = users_folder(scratch, "users");
  const std::string one = folder + "/h1.net", two = folder + "/h2.net";
  const std::string old(100000, 'o');
  write_file(one, old);
  ASSERT_EQ(link(one.c_str(), two.c_str()), 0);
  ASSERT_EQ(chown(one.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  ASSERT_EQ(chmod(one.c_str(), 0600), 0);
  // Failed: the old bytes and their time are back, and nothing is left beside them.
  const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, one.c_str(), long_ago, 0), 0);
  const platform::FileIdentity before = platform::file_identity(one);
  {
    const test_support::SaveFaultScope full(platform::SaveStep::rewrite, ENOSPC);
    std::string reason;
    EXPECT_FALSE(save(two, std::string(200000, 'n'), &reason));
    EXPECT_EQ(reason, "No space left on device");
  }
  EXPECT_TRUE(read_file(one) == old);
  EXPECT_EQ(platform::file_identity(one), before);
  EXPECT_EQ(platform::list_folder(folder, ".*"), std::vector<std::string>{});
  // Killed: the copy is the owner's, with the file's permissions.
  const test_support::ChildRun killed = test_support::run_in_child([&](std::string &) {
    platform::set_save_fault([](platform::SaveStep step, const std::string &) {
      if (step == platform::SaveStep::rewrite) raise(SIGKILL);
      return 0;
    });
    save(one, std::string(200000, 'n'));
    return 0;
  });
  ASSERT_TRUE(killed.finished);
  EXPECT_EQ(killed.code, 128 + SIGKILL);
  const std::vector<std::string> kept = platform::list_folder(folder, ".h1.net.old*");
  ASSERT_EQ(kept.size(), 1u);
  const std::string copy = folder + "/" + kept[0];
  EXPECT_EQ(platform::kept_old_bytes(one), copy);
  const struct stat st = status_of(copy);
  EXPECT_EQ(st.st_uid, test_support::kNobody);
  EXPECT_EQ(st.st_gid, test_support::kNoGroup);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const test_support::ChildRun owner =
      test_support::run_in_child([&](std::string &) { return read_file(copy) == old ? 0 : 1; }, true);
  ASSERT_TRUE(owner.finished);
  if (owner.code != test_support::kCannotSwitchUser) {
    EXPECT_EQ(owner.code, 0) << "the owner cannot read the old bytes";
  }
  EXPECT_EQ(platform::kept_old_bytes(folder + "/missing.net"), "");
}

// A file its owner may write but not read, or neither, keeps its access list when the owner saves it:
// the attributes are read without the right to read the file. So does the superuser's file that
// others may only write, saved by another user into that user's folder. What cannot be kept (an
// attribute of the user's kind, which only a reader may read; the superuser's ownership) is said. As
// the ordinary user where the machine lets a test switch user (the superuser reads everything), else
// as the user the test runs as.
TEST(SafeFileKeeps, AFileTheSaverCannotReadKeepsItsAccessList) {
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const bool as_nobody = geteuid() == 0;
  const std::string folder = as_nobody ? users_folder(scratch, "users") : scratch.path();
  const std::string unreadable = "its attribute 'user.note' could not be given back (Permission denied)";
  struct Case {
    const char *name;
    std::uint16_t owner, other;  // the permissions of the owner and of the others in the list
    bool superusers;             // the file is the superuser's, not the saver's
  } cases[] = {{"write only.net", 2, 0, false}, {"neither.net", 0, 0, false}, {"root's.net", 6, 2, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.superusers && !as_nobody) continue;
    const std::string path = folder + "/" + c.name;
    write_file(path, "old");
    const std::string list = acl_bytes({{kUserObj, c.owner, kNoId},
                                        {kUser, 6, 1},
                                        {kGroupObj, 0, kNoId},
                                        {kMask, 6, kNoId},
                                        {kOther, c.other, kNoId}});
    if (setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
      GTEST_SKIP() << "no access lists on this file system";
    const bool user_attributes = setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
    if (as_nobody && !c.superusers) {
      ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
    }
    const mode_t mode = status_of(path).st_mode & 07777;
    const test_support::ChildRun run = test_support::run_in_child(
        [&](std::string &words) {
          std::string reason, note;
          if (!save(path, "new", &reason, &note)) {
            words = reason;
            return 1;
          }
          words = note;
          return 0;
        },
        as_nobody);
    ASSERT_TRUE(run.finished);
    if (run.code == test_support::kCannotSwitchUser)
      GTEST_SKIP() << "this machine does not let a test switch user";
    EXPECT_EQ(run.code, 0) << run.said;
    std::string said =
        c.superusers ? "its owner and group could not be given back (Operation not permitted)" : "";
    if (user_attributes) said += (said.empty() ? "" : "; ") + unreadable;
    EXPECT_EQ(run.said, said);
    EXPECT_EQ(attribute(path, "system.posix_acl_access"), list);
    EXPECT_EQ(status_of(path).st_mode & 07777, mode);
    EXPECT_EQ(read_file(path), "new");
  }
  EXPECT_EQ(hidden(scratch), std::vector<std::string>{});
}

// A save killed while it gives the new file the old one's owner, attributes or mode leaves nothing
// beside the file, where the file system offers unnamed files: the content takes all of them before
// it takes a name.
TEST(SafeFileKeeps, ASaveKilledWhileGivingBackWhatTheFileWasLeavesNothing) {
  ScratchFolder folder("/tmp/viridane_keeps_");
  const int probe = open(folder.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  close(probe);
  const std::string path = folder.file("kept.net");
  const bool attributes = [&] {
    write_file(path, "old");
    return setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
  }();
  for (const platform::SaveStep step : {platform::SaveStep::give_attribute, platform::SaveStep::give_mode}) {
    if (step == platform::SaveStep::give_attribute && !attributes) continue;
    SCOPED_TRACE(static_cast<int>(step));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    static platform::SaveStep killing_at;
    killing_at = step;
    const test_support::ChildRun killed = test_support::run_in_child([&](std::string &) {
      platform::set_save_fault([](platform::SaveStep at, const std::string &) {
        if (at == killing_at) raise(SIGKILL);
        return 0;
      });
      save(path, "new");
      return 0;
    });
    ASSERT_TRUE(killed.finished);
    EXPECT_EQ(killed.code, 128 + SIGKILL);
    EXPECT_EQ(hidden(folder), std::vector<std::string>{});
    EXPECT_EQ(read_file(path), "old");
  }
}

// The copy of old bytes named for a file is the newest that a save of this user's or of the file's
// owner left, whatever the order of the folder: one that another user put beside it in a shared folder,
// newer or not, is not named, nor anything that is not a regular file.
TEST(SafeFileKeeps, TheOldBytesNamedAreTheNewestCopyOfTheSaverOrTheFilesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes files of another user's";
  ScratchFolder scratch("/tmp/viridane_keeps_");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string shared = scratch.file("shared");
  ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string path = shared + "/f.net";
  write_file(path, "cut short");
  struct Copy {
    const char *name;
    uid_t owner;
    time_t modified;
  } copies[] = {
      {".f.net.oldAAAAAA", test_support::kNobody, 3000},
      {".f.net.oldBBBBBB", 0, 1000},
      {".f.net.oldCCCCCC", 0, 2000},
      {".f.net.oldDDDDDD", 0, 500},
  };
  for (const Copy &c : copies) {
    const std::string copy = shared + "/" + c.name;
    write_file(copy, "old bytes");
    ASSERT_EQ(chown(copy.c_str(), c.owner, c.owner ? test_support::kNoGroup : 0), 0);
    const timespec times[2] = {{c.modified, 0}, {c.modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
  }
  // Named like a copy, newest of all, but no file: a folder, and a link to the superuser's copy.
  ASSERT_EQ(mkdir((shared + "/.f.net.oldEEEEEE").c_str(), 0755), 0);
  ASSERT_EQ(symlink((shared + "/.f.net.oldCCCCCC").c_str(), (shared + "/.f.net.oldFFFFFF").c_str()), 0);
  EXPECT_EQ(platform::kept_old_bytes(path), shared + "/.f.net.oldCCCCCC");
  // The file's owner's copy is a save's, given to them.
  ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  EXPECT_EQ(platform::kept_old_bytes(path), shared + "/.f.net.oldAAAAAA");
  // Nobody's copies but another user's: none is named.
  ASSERT_EQ(chown(path.c_str(), 1, 1), 0);
  for (const char *mine : {".f.net.oldBBBBBB", ".f.net.oldCCCCCC", ".f.net.oldDDDDDD"})
    ASSERT_EQ(chown((shared + "/" + mine).c_str(), 2, 2), 0);
  EXPECT_EQ(platform::kept_old_bytes(path), "");
}
