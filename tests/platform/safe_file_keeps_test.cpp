// What a save keeps of the file it replaces: its hard links, owner, group, protection and extended
// attributes, a long name, and the folder clean of what an unfinished save left; and what it says when
// the folder or the disk refuses it. Cases as an ordinary user run in a child process switched to that
// user where the machine allows it, otherwise through the platform's seam.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/save_seam.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace {

using platform::SafeFile;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

struct stat status_of(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// The hidden files a save may leave beside the file: its temporary files and the copy of old bytes.
std::vector<std::string> hidden(const ScratchFolder &folder) { return platform::list_folder(folder.path(), ".*"); }

bool save(const std::string &path, const std::string &bytes, std::string *reason = nullptr) {
  SafeFile file(path);
  const bool saved = file.write(bytes) && file.commit();
  if (reason) *reason = file.reason();
  return saved;
}

// A folder the ordinary user owns, inside the scratch folder (which only its owner may enter).
std::string users_folder(const ScratchFolder &scratch, const std::string &name, mode_t mode = 0755) {
  EXPECT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string folder = scratch.file(name);
  EXPECT_EQ(mkdir(folder.c_str(), mode), 0);
  EXPECT_EQ(chown(folder.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  return folder;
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

// A file the saver cannot give back to its owner becomes the saver's, without setuid or setgid.
TEST(SafeFileKeeps, SetuidNeverGoesToANewOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes a file of another user's";
  ScratchFolder scratch("/tmp/viridane_keeps_");
  const std::string folder = users_folder(scratch, "users");
  const std::string path = folder + "/root's.net";
  write_file(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 06777), 0);
  const test_support::ChildRun run = test_support::run_in_child(
      [&](std::string &words) {
        const bool saved = save(path, "new", &words);
        return saved ? 0 : 1;
      },
      true);
  ASSERT_TRUE(run.finished);
  if (run.code == test_support::kCannotSwitchUser) GTEST_SKIP() << "this machine does not let a test switch user";
  EXPECT_EQ(run.code, 0) << run.said;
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

// A save killed between its write and its rename leaves its temporary file; the next save of that
// file removes it, and never the temporary file of a save still going on, nor another file's.
TEST(SafeFileKeeps, TheNextSaveRemovesWhatAnUnfinishedSaveLeft) {
  ScratchFolder folder("/tmp/viridane_keeps_");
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
