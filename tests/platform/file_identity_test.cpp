// A file's identity: the same through any path that leads to it, another once something else stands
// there, another state once written.
#include "platform/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/scratch_folder.h"

namespace {

using platform::file_identity;
using platform::FileIdentity;

TEST(FileIdentity, SameFileThroughAnyPathAnotherAfterAWriteOrAReplacement) {
  test_support::ScratchFolder folder("/tmp/viridane-identity-");
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.file("a.net");
  test_support::write_file(path, "one");
  ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink(path.c_str(), folder.file("link.net").c_str()), 0);
  ASSERT_EQ(symlink(folder.path().c_str(), folder.file("sub/up").c_str()), 0);

  const FileIdentity first = file_identity(path);
  ASSERT_TRUE(first.exists);
  EXPECT_EQ(first.size, 3);
  for (const std::string &other :
       {folder.file("link.net"), folder.file("sub/up/a.net"), folder.file("sub/../a.net")}) {
    EXPECT_EQ(file_identity(other), first) << other;
    EXPECT_TRUE(file_identity(other).same_file(first)) << other;
  }
  std::FILE *open = std::fopen(path.c_str(), "rb");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(file_identity(open), first);

  // Written in place: the same file, another state.
  test_support::write_file(path, "two!");
  EXPECT_TRUE(file_identity(path).same_file(first));
  EXPECT_NE(file_identity(path), first);
  // Another file put in its place: no longer the one open.
  test_support::write_file(folder.file("b.net"), "two!");
  ASSERT_EQ(std::rename(folder.file("b.net").c_str(), path.c_str()), 0);
  EXPECT_FALSE(file_identity(path).same_file(file_identity(open)));
  std::fclose(open);

  // Nothing there.
  const FileIdentity none = file_identity(folder.file("none.net"));
  EXPECT_FALSE(none.exists);
  EXPECT_FALSE(none.same_file(none));
  EXPECT_FALSE(file_identity(std::string()).exists);
  EXPECT_FALSE(file_identity(static_cast<std::FILE *>(nullptr)).exists);
}

}  // namespace
