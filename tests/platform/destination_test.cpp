// Where a name leads: the file the system opens for it, and where a file to make would go.
#include "platform/destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace {

using platform::Destination;
using test_support::ScratchFolder;

TEST(Destination, EachNameLeadsWhereTheSystemOpensIt) {
  ScratchFolder folder("/tmp/viridane_destination_");
  const std::string x = folder.path();
  ASSERT_EQ(mkdir((x + "/real").c_str(), 0755), 0);
  test_support::write_file(x + "/real/f.net", "f");
  for (const auto &[link, target] : {std::pair<const char *, std::string>{"lf", "real/f.net"},
                                     {"ld", x + "/real"},
                                     {"chain", "lf"},
                                     {"dangling", "real/made.net"},
                                     {"loop", "loop"},
                                     {"root", "/"}})
    ASSERT_EQ(symlink(target.c_str(), (x + "/" + link).c_str()), 0) << link;
  struct Case {
    const char *name;
    int error;
    bool exists;
    const char *path;  // within the folder ("/" alone: the root)
    bool through_link;
  } cases[] = {
      {"real/f.net", 0, true, "/real/f.net", false},
      {"lf", 0, true, "/real/f.net", true},
      {"chain", 0, true, "/real/f.net", true},
      {"ld/f.net", 0, true, "/real/f.net", false},
      {"ld/../real/./f.net", 0, true, "/real/f.net", false},  // ".." from where the link leads
      {"real/", 0, true, "/real", false},
      {"new.net", 0, false, "/new.net", false},
      {"dangling", 0, false, "/real/made.net", true},  // a link to a file not made yet: it would be made
      {"lf/", ENOTDIR, false, "", false},
      {"lf/x.net", ENOTDIR, false, "", false},
      {"no/such.net", ENOENT, false, "", false},
      {"loop", ELOOP, false, "", true},
      {"root", 0, true, "/", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Destination d(x + "/" + c.name);
    EXPECT_EQ(d.error(), c.error) << std::strerror(d.error());
    EXPECT_EQ(d.exists(), c.exists);
    EXPECT_EQ(d.through_link(), c.through_link);
    if (c.error) continue;
    EXPECT_TRUE(d.named());
    EXPECT_EQ(d.path(), std::string(c.path) == "/" ? "/" : x + c.path);
  }
  EXPECT_EQ(Destination("").error(), ENOENT);
}

// The names of the process's own descriptors lead to what the descriptors hold: a pipe, which no path
// names, or a file, under its own path.
TEST(Destination, NamesOfDescriptorsLeadToWhatTheyHold) {
  ScratchFolder folder("/tmp/viridane_destination_");
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  const std::string file = folder.file("held.net");
  test_support::write_file(file, "held");
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  for (const char *form : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(form);
    const Destination pipe_end(form + std::to_string(channel[1]));
    ASSERT_TRUE(pipe_end.exists()) << pipe_end.reason();
    EXPECT_TRUE(S_ISFIFO(pipe_end.status().st_mode));
    EXPECT_FALSE(pipe_end.named());
    EXPECT_EQ(pipe_end.path().compare(0, 6, "pipe:["), 0) << pipe_end.path();
    // Opened for writing, it is the same pipe.
    const int writer = pipe_end.open(O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(write(writer, "p", 1), 1);
    close(writer);
    char byte = 0;
    EXPECT_EQ(read(channel[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'p');
    const Destination named(form + std::to_string(held));
    EXPECT_TRUE(named.is_regular());
    EXPECT_TRUE(named.named());
    EXPECT_EQ(named.path(), file);
  }
  close(held);
  close(channel[0]);
  close(channel[1]);
}

// A descriptor's name leads to that descriptor as it was opened, given or reached through a link,
// whatever its file's path: a copy of it shares its offset. A descriptor not open, or one the walk
// itself holds while it follows the link, is "Bad file descriptor".
TEST(Destination, DescriptorsAreNamedByTheirNumbersWhereverTheNameLeads) {
  ScratchFolder folder("/tmp/viridane_destination_");
  const std::string file = folder.file("held.net");
  test_support::write_file(file, "0123456789");
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(lseek(held, 4, SEEK_SET), 4);
  int free_number = 0;
  while (fcntl(free_number, F_GETFD) >= 0) ++free_number;
  const std::string n = std::to_string(held), f = std::to_string(free_number);
  for (const auto &[link, target] : {std::pair<const char *, std::string>{"by_fd", "/dev/fd/" + n},
                                     {"by_proc", "/proc/self/fd/" + n},
                                     {"dev", "/dev"},
                                     {"to_free", "/dev/fd/" + f}})
    ASSERT_EQ(symlink(target.c_str(), folder.file(link).c_str()), 0);
  struct Case {
    std::string name;
    int descriptor;  // -1: refused with EBADF
  } cases[] = {
      {"/dev/fd/" + n, held},
      {"/proc/self/fd/" + n, held},
      {"/proc/thread-self/fd/" + n, held},
      {"/proc/" + std::to_string(getpid()) + "/fd/" + n, held},
      {folder.file("by_fd"), held},
      {folder.file("by_proc"), held},
      {folder.file("dev") + "/fd/" + n, held},
      {"/dev/fd/" + f, -1},
      {"/proc/self/fd/" + f, -1},
      // The walk holds that number itself while it follows the link.
      {folder.file("to_free"), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Destination d(c.name);
    EXPECT_EQ(d.descriptor(), c.descriptor);
    if (c.descriptor < 0) {
      EXPECT_EQ(d.error(), EBADF);
      EXPECT_EQ(d.reason(), "Bad file descriptor");
      continue;
    }
    EXPECT_TRUE(d.is_regular());
    EXPECT_EQ(d.folder(), -1);
    // A copy for reading, at the descriptor's offset; none for writing what was opened to be read.
    const int copy = d.open(O_RDONLY);
    ASSERT_GE(copy, 0);
    char byte = 0;
    EXPECT_EQ(read(copy, &byte, 1), 1);
    EXPECT_EQ(byte, '4');
    ASSERT_EQ(lseek(held, 4, SEEK_SET), 4);
    close(copy);
    EXPECT_EQ(d.open(O_WRONLY), -1);
    EXPECT_EQ(errno, EBADF);
  }
  close(held);
}

// The system's own links in /proc that name no descriptor of this process lead where the system says,
// and the walk holds the folder they reach like any other: a process's root, and a file another
// process (here a thread's table, as the system lists it) holds open.
TEST(Destination, TheSystemsOwnLinksLeadWhereItSays) {
  ScratchFolder folder("/tmp/viridane_destination_");
  const std::string file = folder.file("held.net");
  test_support::write_file(file, "held");
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  for (const std::string &name : {"/proc/self/root" + file, "/proc/self/task/" + std::to_string(gettid()) +
                                                                "/fd/" + std::to_string(held)}) {
    SCOPED_TRACE(name);
    const Destination d(name);
    ASSERT_TRUE(d.is_regular()) << d.reason();
    EXPECT_EQ(d.descriptor(), -1);
    EXPECT_TRUE(d.named());
    EXPECT_EQ(d.path(), file);
    ASSERT_GE(d.folder(), 0);
    EXPECT_EQ(d.leaf(), "held.net");
    const int reader = d.open(O_RDONLY);
    ASSERT_GE(reader, 0);
    char text[8] = {0};
    EXPECT_EQ(read(reader, text, 4), 4);
    EXPECT_STREQ(text, "held");
    close(reader);
  }
  close(held);
}

// A file opened to be read says why it cannot be, as the status line then shows it.
TEST(Destination, OpenToReadSaysWhyNot) {
  ScratchFolder folder("/tmp/viridane_destination_");
  test_support::write_file(folder.file("a.net"), "a");
  ASSERT_EQ(symlink("a.net", folder.file("link.net").c_str()), 0);
  const bool planted =
      geteuid() == 0 && mkdir(folder.file("shared").c_str(), 01777) == 0 &&
      chmod(folder.file("shared").c_str(), 01777) == 0 &&
      symlink(folder.file("a.net").c_str(), folder.file("shared/a.net").c_str()) == 0 &&
      lchown(folder.file("shared/a.net").c_str(), test_support::kNobody, test_support::kNoGroup) == 0;
  struct Case {
    const char *name;
    const char *reason;  // empty: read
  } cases[] = {
      {"a.net", ""},
      {"link.net", ""},
      {"missing.net", "No such file or directory"},
      {"", "Is a directory"},
      {"shared/a.net", planted ? "it leads through a link another user made in a shared folder" : ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!planted && std::string(c.name) == "shared/a.net") continue;
    std::string reason;
    std::FILE *file = platform::open_to_read(folder.file(c.name), reason);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(file != nullptr, std::string(c.reason).empty());
    if (file) {
      EXPECT_EQ(std::fgetc(file), 'a');
      std::fclose(file);
    }
  }
}

}  // namespace
