// What a save does to the name it is given: a symbolic link stays and its target takes the content,
// a FIFO or a device is written in place without waiting on its reader, a folder is never replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace {

using platform::SafeFile;

std::string read_whole(const std::string &path) {
  std::string text;
  if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

std::string link_target(const std::string &path) {
  char buffer[4096];
  const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? "(not a link)" : std::string(buffer, static_cast<std::size_t>(n));
}

// A folder's entries, one a line: "name" for a file with its text, "name/" for a folder, and "@target"
// as the text of a symbolic link.
using Entries = std::vector<std::pair<std::string, std::string>>;

void make(const test_support::ScratchFolder &folder, const Entries &entries) {
  for (const auto &[name, text] : entries) {
    const std::string path = folder.file(name);
    if (name.back() == '/') {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << name;
    } else if (!text.empty() && text[0] == '@') {
      ASSERT_EQ(symlink(text.c_str() + 1, path.c_str()), 0) << name;
    } else {
      std::FILE *f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr) << name;
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  }
}

// Temporary files left anywhere under the folder.
std::string leftovers(const test_support::ScratchFolder &folder) {
  std::string found;
  std::vector<std::string> folders = {folder.path()};
  while (!folders.empty()) {
    const std::string at = folders.back();
    folders.pop_back();
    for (const std::string &name : platform::list_folder(at, "*")) {
      struct stat st;
      const std::string path = at + "/" + name;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.push_back(path);
      if (platform::wildcard_match(".*.tmp*", name.c_str())) found += path + " ";
    }
  }
  return found;
}

bool same_folder(const std::string &a, const std::string &b) {
  struct stat one, two;
  return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

struct NameCase {
  const char *what;
  Entries entries;
  const char *saved;     // the name given to the save
  const char *receiver;  // the file that holds the new bytes afterwards; null when the save fails
  int error;             // the failure's error number
};

TEST(SafeFileNames, TheNameKeepsWhatItPointsTo) {
  const NameCase cases[] = {
      {"plain file", {{"plain.net", "old"}}, "plain.net", "plain.net", 0},
      {"new file", {}, "new.net", "new.net", 0},
      {"link into another folder",
       {{"real/", ""}, {"real/real.net", "old"}, {"link.net", "@real/real.net"}},
       "link.net",
       "real/real.net",
       0},
      {"chain of links, relative to each link's folder",
       {{"real/", ""},
        {"links/", ""},
        {"real/real.net", "old"},
        {"links/b.net", "@../real/real.net"},
        {"a.net", "@links/b.net"}},
       "a.net",
       "real/real.net",
       0},
      {"link to a file not made yet",
       {{"real/", ""}, {"link.net", "@real/new.net"}},
       "link.net",
       "real/new.net",
       0},
      {"link loop", {{"one.net", "@two.net"}, {"two.net", "@one.net"}}, "one.net", nullptr, ELOOP},
      {"folder", {{"folder.net/", ""}}, "folder.net", nullptr, EISDIR},
      {"link to a folder", {{"folder/", ""}, {"link.net", "@folder"}}, "link.net", nullptr, EISDIR},
      {"missing folder", {}, "no/such/file.net", nullptr, ENOENT},
      {"link into a missing folder", {{"link.net", "@no/such/file.net"}}, "link.net", nullptr, ENOENT},
  };
  // With the unnamed temporary files the file system offers, and with named ones, as where it offers
  // none.
  for (const bool unnamed : {true, false}) {
    for (const NameCase &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (unnamed ? "" : ", named temporary"));
      test_support::ScratchFolder folder("/tmp/viridane_safe_");
      make(folder, c.entries);
      std::unique_ptr<test_support::SaveFaultScope> named;
      if (!unnamed)
        named = std::make_unique<test_support::SaveFaultScope>(platform::SaveStep::unnamed_temporary, EOPNOTSUPP);
      {
        SafeFile file(folder.file(c.saved));
        if (c.receiver) {
          ASSERT_TRUE(file.ok());
          // The temporary file lies beside the file that takes the content, on its file system, so the
          // rename stays in one file system and replaces that file, not the link.
          EXPECT_EQ(file.temp_path().empty(), unnamed) << file.temp_path();
          struct stat content, receiver;
          ASSERT_EQ(fstat(file.descriptor(), &content), 0);
          ASSERT_EQ(stat(platform::folder_of(folder.file(c.receiver)).c_str(), &receiver), 0);
          EXPECT_EQ(content.st_dev, receiver.st_dev);
          if (!unnamed) {
            EXPECT_TRUE(
                same_folder(platform::folder_of(file.temp_path()), platform::folder_of(folder.file(c.receiver))))
                << file.temp_path();
          }
          EXPECT_TRUE(file.write("new"));
          EXPECT_TRUE(file.commit());
          EXPECT_EQ(read_whole(folder.file(c.receiver)), "new");
        } else {
          EXPECT_FALSE(file.ok() && file.write("new") && file.commit());
          EXPECT_EQ(file.error(), c.error) << std::strerror(file.error());
        }
      }
      // Every link still points where it did, every other file is as it was, every folder is a folder.
      for (const auto &[name, text] : c.entries) {
        struct stat st;
        const std::string path = folder.file(name);
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << name;
        if (name.back() == '/') {
          EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
        } else if (text[0] == '@') {
          EXPECT_EQ(link_target(path), text.substr(1)) << name;
        } else if (!c.receiver || name != c.receiver) {
          EXPECT_EQ(read_whole(path), text) << name;
        }
      }
      EXPECT_EQ(leftovers(folder), "");
    }
  }
}

TEST(SafeFileNames, AFileReachedThroughALinkKeepsItsPermissions) {
  test_support::ScratchFolder folder("/tmp/viridane_safe_");
  make(folder, {{"real.net", "old"}, {"link.net", "@real.net"}});
  ASSERT_EQ(chmod(folder.file("real.net").c_str(), 0640), 0);
  SafeFile file(folder.file("link.net"));
  ASSERT_TRUE(file.write("new") && file.commit());
  struct stat st;
  ASSERT_EQ(stat(folder.file("real.net").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A private copy of a device node where this process may make one, so that a save that went wrong
// could never replace the system's own; else the system's node.
std::string device_node(const test_support::ScratchFolder &folder, const std::string &name, unsigned minor) {
  const std::string own = folder.file(name);
  if (mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
    const int fd = open(own.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return own;
    }
    unlink(own.c_str());
  }
  return "/dev/" + name;
}

bool is_char_device(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(SafeFileNames, AFifoOrADeviceIsWrittenInPlace) {
  test_support::ScratchFolder folder("/tmp/viridane_safe_");
  // A FIFO with a reader: the reader gets the bytes, the FIFO stays a FIFO, through a link as well.
  const std::string fifo = folder.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  make(folder, {{"pipe.gz", "@pipe"}});
  const std::string content(200000, 'x');  // more than a pipe holds at once
  for (const char *name : {"pipe", "pipe.gz"}) {
    SCOPED_TRACE(name);
    test_support::FifoReader reader(fifo);
    ASSERT_TRUE(reader.open_now());
    {
      SafeFile file(folder.file(name));
      EXPECT_TRUE(file.ok());
      EXPECT_EQ(file.temp_path(), "");
      EXPECT_TRUE(file.write(content));
      EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(reader.received(), content);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  EXPECT_EQ(link_target(folder.file("pipe.gz")), "pipe");

  // A device that takes everything, and one that fails every write: the failure is reported and the
  // node stays.
  const std::string null = device_node(folder, "null", 3), full = device_node(folder, "full", 7);
  {
    SafeFile file(null);
    EXPECT_TRUE(file.write(content) && file.commit());
  }
  EXPECT_TRUE(is_char_device(null)) << null;
  {
    SafeFile file(full);
    file.write(content);
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), ENOSPC) << std::strerror(file.error());
    EXPECT_EQ(file.reason(), "No space left on device");
  }
  EXPECT_TRUE(is_char_device(full)) << full;
  EXPECT_EQ(leftovers(folder), "");
}

// A save into a FIFO never waits on another program: nobody reading, a reader that leaves early, one
// that takes nothing. Each save runs in a child process with SIGPIPE's usual action, against a time
// limit: a save that waits fails the test instead of hanging it, and one that the signal ends shows as
// that signal. The save's own limit is a second where that is what ends it, and far longer where the
// reader's leaving does, however late a busy machine lets the reader go.
TEST(SafeFileNames, AFifoSaveNeverWaitsOnItsReader) {
  struct Case {
    const char *what;
    int reader;  // -1: none; 0: takes nothing; n: takes n bytes and leaves
    int limit;   // the save's, in milliseconds
    bool opens;  // the save gets as far as writing
    const char *reason;
  } cases[] = {
      {"nobody reads", -1, 1000, false, "no program reads from it"},
      {"the reader leaves early", 10, 50000, true, "Broken pipe"},
      {"the reader takes nothing", 0, 1000, true,
       "the program reading it did not take it all within 1 second"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchFolder folder("/tmp/viridane_safe_");
    const std::string fifo = folder.file("pipe.net");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::unique_ptr<test_support::FifoReader> reader;
    if (c.reader >= 0)
      reader = std::make_unique<test_support::FifoReader>(
          fifo, c.reader == 0 ? test_support::FifoReader::kIdle : static_cast<std::size_t>(c.reader));
    const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
      platform::set_save_time_limit(c.limit);
      SafeFile file(fifo);
      const bool opened = file.ok();
      const std::string block(65536, 'x');
      for (int i = 0; i < 64 && file.write(block); ++i) {
      }
      const bool saved = file.commit();
      words = file.reason();
      return opened == c.opens && !saved ? 0 : 1;
    });
    ASSERT_TRUE(run.finished) << "the save waited";
    EXPECT_EQ(run.code, 0) << run.said;
    EXPECT_EQ(run.said, c.reason);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// A reader that takes a little at a time holds a save no longer than its one limit, counted over the
// whole save and not from its last bit of progress: the save then fails with that reason, the reader
// having had only part of it.
TEST(SafeFileNames, AReaderThatTakesALittleAtATimeMeetsOneLimitForTheWholeSave) {
  test_support::ScratchFolder folder("/tmp/viridane_safe_");
  const std::string fifo = folder.file("pipe.gz");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // 40 kB a second: a megabyte would take 25 seconds.
  test_support::FifoReader reader(fifo, test_support::FifoReader::kEverything,
                                  {4096, std::chrono::milliseconds(100)});
  ASSERT_TRUE(reader.open_now());
  const std::string content(1 << 20, 'x');
  const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
    platform::set_save_time_limit(1000);
    SafeFile file(fifo);
    const bool saved = file.write(content) && file.commit();
    words = file.reason();
    return saved ? 1 : 0;
  });
  ASSERT_TRUE(run.finished) << "the save waited";
  EXPECT_EQ(run.code, 0) << "saved";
  EXPECT_EQ(run.said, "the program reading it did not take it all within 1 second");
  EXPECT_LT(reader.received().size(), content.size());
}

// The content for a FIFO waits in the temporary folder: one that cannot hold it is named as the
// reason, not the FIFO.
TEST(SafeFileNames, AStreamSaveNamesATemporaryFolderThatCannotHoldItsContent) {
  test_support::ScratchFolder folder("/tmp/viridane_safe_");
  const std::string fifo = folder.file("pipe.gz");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test_support::FifoReader reader(fifo);
  ASSERT_TRUE(reader.open_now());
  const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
    setenv("TMPDIR", "/nonexistent", 1);
    SafeFile file(fifo);
    words = file.reason();
    return file.ok() ? 1 : 0;
  });
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.said, "the temporary folder '/nonexistent' cannot hold it (No such file or directory)");
}

// The names of the process's own descriptors lead where the descriptors do: a pipe behind standard
// output, /dev/fd/N or /proc/self/fd/N takes the bytes as the stream it is (as a shell's ">(command)"
// does), and nothing is made under the name.
TEST(SafeFileNames, NamesOfOpenDescriptorsAreWrittenAsTheStreamsTheyAre) {
  const std::string content(200000, 'd');  // more than a pipe holds at once
  for (const char *name : {"/dev/stdout", "/dev/fd/%d", "/proc/self/fd/%d"}) {
    SCOPED_TRACE(name);
    int channel[2];
    ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
    test_support::FifoReader reader(channel[0], channel[1]);
    close(channel[0]);
    ASSERT_TRUE(reader.open_now());
    const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
      if (dup2(channel[1], 1) < 0) return 2;
      char path[64];
      std::snprintf(path, sizeof path, name, channel[1]);
      SafeFile file(path);
      const bool saved = file.write(content) && file.commit();
      words = file.reason();
      return saved ? 0 : 1;
    });
    close(channel[1]);
    const std::string &received = reader.received();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << run.said;
    EXPECT_EQ(received.size(), content.size());
    EXPECT_TRUE(received == content);
  }
}

// A symbolic link in a folder that everyone may write in and whose sticky bit keeps each name its
// owner's is followed only for its own owner and the folder's, as the system does where it protects
// such links, whatever this system's setting: a save of another user's link there is refused with that
// reason and the file it leads to keeps its bytes, wherever the link stands on the way.
TEST(SafeFileNames, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "the test makes links of another user's";
  const uid_t me = 0, other = test_support::kNobody, third = 1;  // the saver, the planter, a folder's owner
  struct Case {
    const char *what;
    mode_t mode;         // of the folder "shared"
    uid_t folder_owner;  // of "shared"
    uid_t link_owner;    // of the link in "shared"
    const char *saved;   // the name saved
    bool followed;
  } cases[] = {
      {"another user's link in a shared folder", 01777, third, other, "shared/out.gz", false},
      {"the saver's own link there", 01777, third, me, "shared/out.gz", true},
      {"the folder owner's link there", 01777, other, other, "shared/out.gz", true},
      {"a folder without the sticky bit", 0777, third, other, "shared/out.gz", true},
      {"a sticky folder not everyone may write in", 01775, third, other, "shared/out.gz", true},
      {"the saver's link leading to the planted one", 01777, third, other, "mine.gz", false},
      {"a planted link to a folder on the way", 01777, third, other, "shared/up/real/secret", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchFolder folder("/tmp/viridane_safe_");
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    make(folder, {{"real/", ""}, {"real/secret", "secret"}, {"shared/", ""}, {"mine.gz", "@shared/out.gz"}});
    ASSERT_EQ(chmod(folder.file("real/secret").c_str(), 0600), 0);
    const std::string shared = folder.file("shared");
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    for (const auto &[link, target] :
         {std::pair<std::string, std::string>{"out.gz", folder.file("real/secret")}, {"up", folder.path()}}) {
      ASSERT_EQ(symlink(target.c_str(), (shared + "/" + link).c_str()), 0);
      ASSERT_EQ(lchown((shared + "/" + link).c_str(), c.link_owner, c.link_owner), 0);
    }
    SafeFile file(folder.file(c.saved));
    const bool saved = file.write("new") && file.commit();
    EXPECT_EQ(saved, c.followed) << file.reason();
    EXPECT_EQ(read_whole(folder.file("real/secret")), c.followed ? "new" : "secret");
    if (!c.followed) {
      EXPECT_EQ(file.error(), EACCES);
      EXPECT_EQ(file.reason(), "it leads through a link another user made in a shared folder");
    }
    EXPECT_EQ(link_target(shared + "/out.gz"), folder.file("real/secret"));
    EXPECT_EQ(leftovers(folder), "");
  }
}

// A program that ignores broken pipes for its own writes still lets the programs it starts end on one.
TEST(SafeFileNames, ProgramsStartedAfterBrokenPipesAreIgnoredStillEndOnThem) {
  struct sigaction kept;
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &kept), 0);
  struct Restored {
    const struct sigaction &kept;
    ~Restored() { sigaction(SIGPIPE, &kept, nullptr); }
  } restored{kept};
  platform::ignore_broken_pipes();
  EXPECT_EQ(platform::spawn_and_wait({"/bin/sh", "-c", "kill -PIPE $$"}), 128 + SIGPIPE);
}

}  // namespace

// A full temporary folder is named as the reason of a save whose content waits there (a FIFO's, a
// descriptor's), whether the content goes through the save's stream or a writer's own descriptor: the
// disk of the name has room. On a small file system of its own where the machine lets the test mount
// one, else through the seam.
TEST(SafeFileNames, AStreamSaveNamesAFullTemporaryFolder) {
  test_support::ScratchFolder folder("/tmp/viridane_safe_");
  const test_support::SmallDisk disk(folder.file("disk"));
  std::unique_ptr<test_support::SaveFaultScope> seam;
  if (disk.mounted())
    disk.fill();
  else
    seam = std::make_unique<test_support::SaveFaultScope>(platform::SaveStep::hold_content, ENOSPC);
  const std::string temporary = disk.mounted() ? folder.file("disk") : std::string("/tmp");
  const std::string fifo = folder.file("pipe.gz");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string content(200000, 'c');
  for (const bool own_descriptor : {false, true}) {
    for (const bool descriptor_name : {false, true}) {
      if (own_descriptor && !disk.mounted()) continue;  // the seam holds the save's own stream only
      SCOPED_TRACE(std::string(descriptor_name ? "/dev/fd/N" : "a FIFO") +
                   (own_descriptor ? ", through the writer's descriptor" : ""));
      test_support::FifoReader reader(fifo);
      ASSERT_TRUE(reader.open_now());
      const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
        setenv("TMPDIR", temporary.c_str(), 1);
        const int out = descriptor_name ? open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        SafeFile file(descriptor_name ? "/dev/fd/" + std::to_string(out) : fifo);
        bool written = file.ok();
        if (written && own_descriptor) {
          const ssize_t n = ::write(file.descriptor(), content.data(), content.size());
          if (n != static_cast<ssize_t>(content.size())) {
            file.fail(n < 0 ? errno : ENOSPC);
            written = false;
          }
        } else if (written) {
          written = file.write(content);
        }
        const bool saved = file.commit() && written;
        words = file.reason();
        return saved ? 1 : 0;
      });
      ASSERT_TRUE(run.finished);
      EXPECT_EQ(run.code, 0);
      EXPECT_EQ(run.said,
                "the temporary folder '" + temporary + "' cannot hold it (No space left on device)");
      EXPECT_EQ(reader.received(), "");
    }
  }
}
