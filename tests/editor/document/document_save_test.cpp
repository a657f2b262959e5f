// Where and in what format the document saves, and what it says when it cannot: the format comes from
// the file's own name, never a folder's; a failed save gives the system's reason on the status line,
// whatever the name's length, and leaves the document modified under its name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "document/network.h"
#include "editor/document/network_document.h"
#include "platform/save_seam.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"
#include "document_fixture.h"

using document_test::read_file;
using document_test::StatusLog;
using document_test::WorkFolder;
using document_test::write_file;

// A namespace of its own: the document's test files compile together.
namespace document_save {

bool save(NetworkDocument &d, const std::string &path) {
  JournalView view;
  return d.save(path, view);
}

// A document with the sample network, changed since it was last saved.
std::unique_ptr<NetworkDocument> changed_document(const std::string &name) {
  auto d = std::make_unique<NetworkDocument>();
  document_test::build_sample(*d->network());
  d->set_file_name(name);
  d->mark_modified();
  JournalView view;
  EXPECT_TRUE(d->record_snapshot(view));
  return d;
}

enum class Written { native, sbml, reaction_model };

Written written_as(const std::string &bytes) {
  if (bytes.compare(0, 5, "<?xml") == 0) return Written::sbml;
  if (bytes.compare(0, 7, "# Plexa") == 0) return Written::native;
  return Written::reaction_model;
}

TEST(DocumentSave, TheFormatComesFromTheFilesOwnName) {
  WorkFolder work;
  const test_support::ScratchFolder folder("/tmp/viridane_document_save_");
  for (const char *name : {"v.ssa", "v.xml", "old.d"}) ASSERT_EQ(mkdir(folder.file(name).c_str(), 0755), 0);
  struct Case {
    const char *name;
    Written written;
  } cases[] = {
      {"v.ssa/model", Written::native},   {"v.xml/model", Written::native},
      {"old.d/model.ssa", Written::reaction_model}, {"old.d/model.xml", Written::sbml},
      {"model.xmlx", Written::sbml},      // the text from the last "." begins with ".xml"
      {"model.ssa2", Written::reaction_model}, {"model.ssa.net", Written::native},
      {"model", Written::native},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    auto d = changed_document(path);
    ASSERT_TRUE(save(*d, path));
    EXPECT_EQ(written_as(read_file(path)), c.written);
    EXPECT_EQ(NetworkDocument::save_format(path) == NetworkDocument::SaveFormat::sbml, c.written == Written::sbml);
    // What a folder's dot would have made of the name: a file that opens again.
    if (c.written == Written::native) {
      NetworkDocument again;
      EXPECT_TRUE(again.open(path, true));
      EXPECT_EQ(again.network()->node_count(), d->network()->node_count());
    }
  }
  // The SBML model is named after the file's own name.
  EXPECT_NE(read_file(folder.file("old.d/model.xml")).find("<model id=\"model\""), std::string::npos);
}

// Each way a save can fail says why on the status line, within its 127 characters; the document keeps
// its name and stays modified.
TEST(DocumentSave, AFailedSaveSaysWhyAndStaysModified) {
  WorkFolder work;
  const test_support::ScratchFolder folder("/tmp/viridane_document_save_");
  ASSERT_EQ(mkdir(folder.file("taken.net").c_str(), 0755), 0);
  const test_support::SmallDisk disk(folder.file("disk"));
  disk.fill();
  const std::string deep = folder.file(std::string(200, 'd'));
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((deep + "/taken.net").c_str(), 0755), 0);
  struct Case {
    std::string path;
    std::string status;
    bool full = false;  // on a full disk
  };
  const std::string full = (disk.mounted() ? folder.file("disk") : folder.path()) + "/full.net";
  const std::vector<Case> cases = {
      {folder.file("no/such/a.net"), "Cannot save '" + folder.file("no/such/a.net") + "': No such file or directory"},
      {folder.file("taken.net"), "Cannot save '" + folder.file("taken.net") + "': Is a directory"},
      {full, "Cannot save '" + full + "': No space left on device", true},
      // Too long for the line: the name loses its middle, the reason stays whole.
      {deep + "/taken.net", "ddddd/taken.net': Is a directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    std::unique_ptr<test_support::SaveFaultScope> seam;
    if (c.full && !disk.mounted())
      seam = std::make_unique<test_support::SaveFaultScope>(platform::SaveStep::write, ENOSPC);
    auto d = changed_document(folder.file("mine.net"));
    StatusLog status;
    EXPECT_FALSE(save(*d, c.path));
    const std::string said = status.last();
    if (c.path.size() < 100) {
      EXPECT_EQ(said, c.status);
    } else {
      EXPECT_EQ(said.compare(0, 18, "Cannot save '/tmp/"), 0) << said;
      EXPECT_NE(said.find("\xe2\x80\xa6"), std::string::npos) << said;
      EXPECT_EQ(said.substr(said.size() - c.status.size()), c.status);
    }
    EXPECT_LE(said.size(), 127u);
    EXPECT_TRUE(d->modified());
    EXPECT_EQ(d->file_name(), folder.file("mine.net"));
  }
}

// A save that succeeded but could not give back what the file it replaced had says what, with the
// system's reason; the document counts as saved.
TEST(DocumentSave, WhatASaveCouldNotGiveBackIsSaidAndTheSaveStands) {
  WorkFolder work;
  const std::string path = work.file("kept.net");
  write_file(path, "old");
  auto d = changed_document(path);
  StatusLog status;
  const test_support::SaveFaultScope refused(platform::SaveStep::give_mode, EPERM);
  EXPECT_TRUE(save(*d, path));
  EXPECT_EQ(status.last(), "Saved '" + path + "': its mode could not be given back (Operation not permitted)");
  EXPECT_FALSE(d->modified());
}

// A save of a file with several links that failed midway put the old bytes back: the file is the one
// the document read, and the next save does not find it changed on disk.
TEST(DocumentSave, AFailedRewriteLeavesTheFileAsItWasRead) {
  WorkFolder work;
  const std::string path = work.file("linked.net"), other = work.file("other.net");
  ASSERT_TRUE(save(*changed_document(path), path));
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  NetworkDocument d;
  ASSERT_TRUE(d.open(path, true));
  const std::string bytes = read_file(path);
  d.mark_modified();
  {
    const test_support::SaveFaultScope full(platform::SaveStep::rewrite, ENOSPC);
    StatusLog status;
    EXPECT_FALSE(save(d, path));
    EXPECT_EQ(status.last(), "Cannot save '" + path + "': No space left on device");
  }
  EXPECT_EQ(read_file(other), bytes);
  EXPECT_FALSE(d.changed_on_disk(path));
  EXPECT_TRUE(save(d, path));
}

// A file that a rewrite left half-written does not read whole; what the load says names the copy of
// its old bytes beside it, whether the file opens in part or not at all.
TEST(DocumentSave, AHalfWrittenFileSaysWhereItsOldBytesAre) {
  WorkFolder work;
  const std::string path = work.file("half.net");
  ASSERT_TRUE(save(*changed_document(path), path));
  const std::string whole = read_file(path);
  write_file(work.file(".half.net.oldAbC123"), whole);
  const std::string copy_words = "; its old bytes are in '.half.net.oldAbC123'";
  for (const std::string &half : {whole.substr(0, whole.size() / 2), std::string("\x01garbled")}) {
    SCOPED_TRACE(half.substr(0, 12));
    write_file(path, half);
    NetworkDocument d;
    StatusLog status;
    if (d.open(path, true)) {
      EXPECT_TRUE(d.read_in_part());
      EXPECT_NE(status.last().find(copy_words), std::string::npos) << status.last();
    } else {
      EXPECT_NE(d.load_failure("Cannot open", path).find(copy_words), std::string::npos)
          << d.load_failure("Cannot open", path);
    }
  }
  // Without a copy, nothing of the kind is said.
  platform::remove_file(work.file(".half.net.oldAbC123"));
  NetworkDocument d;
  EXPECT_FALSE(d.open(path, true));
  EXPECT_EQ(d.load_failure("Cannot open", path), "Cannot open 'half.net': not a network");
}

}  // namespace document_save
