#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/dialogs/paths.h"
#include "platform/directory.h"
#include "platform/platform.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvScope {
 public:
  EnvScope(const char *name, const char *value) : name_(name) {
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string old_;
};

// Ends the process with 0 when the dialog directory is the working directory, as a fresh process has it.
[[noreturn]] void exit_with_fresh_dialog_directory() {
  const std::string cwd = platform::working_directory();
  const std::string shown = dialog_directory(), none = expand_path(nullptr);
  const std::string named = expand_path("x.net");
  const bool fresh = !cwd.empty() && shown == cwd && none == cwd && named == cwd + "/x.net";
  if (!fresh)
    std::fprintf(stderr, "working directory %s, dialog %s, null %s, x.net %s\n", cwd.c_str(), shown.c_str(),
                 none.c_str(), named.c_str());
  std::exit(fresh ? 0 : 1);
}

TEST(PathsExpand, DialogDirectoryStartsAsTheWorkingDirectory) {
  // What a fresh process shows: another test of the binary, run before in a shuffled order, may have
  // chosen a directory already. The check runs in the binary started again for this test alone.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exit_with_fresh_dialog_directory(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(PathsExpand, TableOfNames) {
  EnvScope profile("USERPROFILE", "/home/me");
  remember_directory("/home/me/work/last.net");
  ASSERT_STREQ(dialog_directory(), "/home/me/work");
  struct Case {
    const char *name;
    const char *expected;
  } cases[] = {
      {"a.net", "/home/me/work/a.net"},
      {"../b.net", "/home/me/b.net"},
      {"../../../../c.net", "/c.net"},
      {"./d.net", "/home/me/work/d.net"},
      {"sub/./e/../f.net", "/home/me/work/sub/f.net"},
      {"sub//deep///g.net", "/home/me/work/sub/deep/g.net"},
      {"sub/", "/home/me/work/sub"},
      {"", "/home/me/work"},
      {"/", "/"},
      {"//", "/"},
      {"/../", "/"},
      {"/..", "/.."},  // a final step stays
      {"/../x", "/x"},
      {"/etc/../usr//lib/", "/usr/lib"},
      {"/a/.", "/a/."},  // a final step stays
      {"/a/..", "/a/.."},
      {"/a.b/c./...", "/a.b/c./..."},  // dots inside names are names
      {"/x/.../y", "/x/.../y"},
      {"my file.net", "/home/me/work/my file.net"},
      {"~", "/home/me"},
      {"~/", "/home/me"},
      {"~/models//n.net", "/home/me/models/n.net"},
      {"~/../other", "/home/other"},
  };
  for (const Case &c : cases) EXPECT_EQ(expand_path(c.name), c.expected) << "name: " << c.name;
}

TEST(PathsExpand, TildeWithANameOrWithoutHomeIsLeftAlone) {
  EnvScope profile("USERPROFILE", "/home/me");
  const char *other = "~other/x";
  EXPECT_EQ(expand_path(other), other);
  EnvScope no_profile("USERPROFILE", nullptr);
  EnvScope no_home("HOME", nullptr);
  const char *mine = "~/x";
  EXPECT_EQ(expand_path(mine), mine);
  EXPECT_EQ(expand_path("~"), std::string("~"));
}

TEST(PathsExpand, HomeFallsBackToHomeWhenNoProfile) {
  EnvScope no_profile("USERPROFILE", nullptr);
  EnvScope home("HOME", "/users/h");
  EXPECT_EQ(expand_path("~/a"), "/users/h/a");
}

TEST(PathsExpand, DialogDirectoryFollowsTheLastChoice) {
  remember_directory("/data/run1/model.net");
  EXPECT_EQ(expand_path("x.xml"), "/data/run1/x.xml");
  remember_directory(expand_path("../run2/other.net").c_str());
  EXPECT_STREQ(dialog_directory(), "/data/run2");
  EXPECT_EQ(expand_path(nullptr), "/data/run2");
  // A name without a folder leaves the directory as it was.
  remember_directory("plain.net");
  EXPECT_STREQ(dialog_directory(), "/data/run2");
  // A file at the root makes the root the directory, and relative names land there.
  remember_directory("/top.net");
  EXPECT_STREQ(dialog_directory(), "/");
  EXPECT_EQ(expand_path("b.net"), "/b.net");
  EXPECT_EQ(expand_path("../"), "/");
}

TEST(PathsExpand, AnAnswerOutlivesLaterExpansions) {
  remember_directory("/base/x");
  const std::string first = expand_path("a/b");
  EXPECT_EQ(expand_path("c/../d"), "/base/d");
  EXPECT_EQ(first, "/base/a/b");
  EXPECT_EQ(expand_path(first.c_str()), "/base/a/b");
}

TEST(PathsExpand, NormalizeInPlace) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"/", "/"},
      {"/a//b/", "/a/b"},
      {"/a/./b/./", "/a/b"},
      {"/a/b/../../..", "/.."},  // the final ".." step is left as it stands
      {"/a/b/../../../c", "/c"},
      {"/a/b/c/../d/", "/a/b/d"},
      {"/../", "/"},
      {"/..", "/.."},  // a final step stays
  };
  for (const Case &c : cases) {
    std::vector<char> buffer(c.in, c.in + std::strlen(c.in) + 1);
    EXPECT_EQ(normalize_path(buffer.data()), buffer.data());
    EXPECT_STREQ(buffer.data(), c.out) << "path: " << c.in;
  }
}

TEST(PathsExpand, HostileNames) {
  remember_directory("/base/x");
  // 5,000 bytes of folder names: no limit cuts them.
  std::string deep;
  while (deep.size() < 5000) deep += "folder_name/";
  const std::string expected = "/base/" + deep.substr(0, deep.size() - 1);
  EXPECT_EQ(expand_path(deep.c_str()), expected);
  remember_directory((expected + "/a.net").c_str());
  EXPECT_EQ(std::string(dialog_directory()), expected);
  remember_directory("/base/x");
  // Newlines and bytes from 0x80 are ordinary name bytes.
  EXPECT_EQ(expand_path("line\nbreak/\xe9t\xc3\xa9\xff.net"), "/base/line\nbreak/\xe9t\xc3\xa9\xff.net");
  std::string dots(3000, '.');
  EXPECT_EQ(expand_path(("/" + dots).c_str()), "/" + dots);
  std::string ups;
  for (int i = 0; i < 2000; ++i) ups += "../";
  EXPECT_EQ(expand_path(ups.c_str()), "/");
}

// A folder of the test's own, made the working directory while it lives; the old one comes back.
class ScratchWorkingFolder {
 public:
  ScratchWorkingFolder() : path_(platform::private_temp_folder("/tmp/viridane_paths_")) {
    back_ = platform::working_directory();
    char *real = realpath(path_.c_str(), nullptr);
    if (real) {
      path_ = real;
      std::free(real);
    }
  }
  ~ScratchWorkingFolder() {
    if (!back_.empty() && chdir(back_.c_str()) != 0) std::perror("chdir");
    std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_, back_;
};

std::string contents(const std::string &path) {
  std::string text;
  if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  } else {
    text = "(none)";
  }
  return text;
}

}  // namespace

// ".." after a symbolic link goes up from where the link leads, as the system reads the name: the
// expanded name opens the file the name itself opens from the dialog directory, never another.
TEST(PathsExpand, DotDotAfterASymbolicLinkOpensWhatTheSystemOpens) {
  ScratchWorkingFolder scratch;
  const std::string x = scratch.path();
  for (const char *folder : {"/sym", "/sym/deep", "/here", "/here/sub"})
    ASSERT_EQ(mkdir((x + folder).c_str(), 0755), 0) << folder;
  for (const char *file : {"/t.net", "/sym/t.net", "/sym/deep/t.net", "/here/t.net", "/here/sub/t.net"})
    std::ofstream(x + file) << file;
  ASSERT_EQ(symlink((x + "/sym/deep").c_str(), (x + "/here/dl").c_str()), 0);
  ASSERT_EQ(symlink("../sym/deep", (x + "/here/rel").c_str()), 0);
  ASSERT_EQ(symlink("dl", (x + "/here/chain").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (x + "/here/gone").c_str()), 0);
  ASSERT_EQ(symlink("t.net", (x + "/here/file").c_str()), 0);
  remember_directory((x + "/here/a.net").c_str());
  ASSERT_EQ(chdir((x + "/here").c_str()), 0);
  struct Case {
    const char *name;
    const char *opens;  // what the system opens for it, from x/here
  } cases[] = {
      {"dl/../t.net", "/sym/t.net"},   {"rel/../t.net", "/sym/t.net"},
      {"chain/../t.net", "/sym/t.net"}, {"dl/../../t.net", "/t.net"},
      {"dl/../deep/t.net", "/sym/deep/t.net"}, {"sub/../t.net", "/here/t.net"},
      {"./dl/./../t.net", "/sym/t.net"}, {"dl//..//t.net", "/sym/t.net"},
      {"gone/../t.net", "(none)"},      // a link that leads nowhere: no file, as for the system
      {"file/../t.net", "(none)"},      // a link to a file: no folder to go up from
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contents(c.name), std::string(c.opens) == "(none)" ? "(none)" : c.opens);
    EXPECT_EQ(contents(expand_path(c.name)), contents(c.name)) << expand_path(c.name);
  }
  EXPECT_EQ(expand_path("dl/../t.net"), x + "/sym/t.net");
  EXPECT_EQ(expand_path((x + "/here/dl/../t.net").c_str()), x + "/sym/t.net");
}
