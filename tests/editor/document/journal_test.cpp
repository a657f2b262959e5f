// The journal's file alone, without a canvas or a display: records written and read back, the current
// point moved as undo and redo move it, what a write after an undo drops, the saved positions behind
// the modified flag, and writes that fail.
#include "editor/document/journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "document_fixture.h"

using document_test::FullDisk;
using document_test::WorkFolder;

namespace {

std::string u32s(std::vector<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values)
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

const std::string kSnapshotText = "#net.txt\n#modified = 0\nsome network\n";

}  // namespace

TEST(Journal, RecordsReadBackAsWrittenInTheFileLayout) {
  WorkFolder folder;
  Journal journal;
  ASSERT_TRUE(journal.open());
  EXPECT_EQ(journal.path(), ".kill_stack_0.dat");
  {
    // A second journal in the same folder takes the next name.
    Journal other;
    ASSERT_TRUE(other.open());
    EXPECT_EQ(other.path(), ".kill_stack_1.dat");
  }
  EXPECT_FALSE(journal.can_undo());
  ASSERT_TRUE(journal.append_snapshot(8, 9.5f, kSnapshotText, {3, 4}));
  ASSERT_TRUE(journal.append(Journal::kSelectionKind, 10, 11, u32s({1, 3})));
  ASSERT_TRUE(journal.append(2, -4, 12, u32s({30, 0xFFFFFFF4u})));
  EXPECT_TRUE(journal.can_undo());
  EXPECT_FALSE(journal.can_redo());
  EXPECT_EQ(journal.last_snapshot(), 0u);
  EXPECT_EQ(journal.position(), journal.end());

  // The bytes, as an independent reader of the format sees them.
  const auto records = document_test::parse_journal(document_test::read_file(journal.path()), journal.end());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, 0u);
  EXPECT_EQ(records[0].length, kSnapshotText.size());
  EXPECT_EQ(records[0].body, u32s({Journal::kNoSnapshot, 12}) + kSnapshotText + u32s({2, 3, 4}));
  EXPECT_EQ(records[1].body, u32s({1, 3}));
  EXPECT_EQ(records[2].view_x, -4);

  // And as the journal reads them.
  Journal::Record snapshot, selection, move;
  ASSERT_TRUE(journal.read(0, snapshot));
  EXPECT_EQ(snapshot.previous, Journal::kNoSnapshot);
  EXPECT_EQ(snapshot.view_y, 9.5f);
  std::string payload;
  ASSERT_TRUE(journal.read_payload(snapshot, payload));
  EXPECT_EQ(payload, kSnapshotText);
  ASSERT_TRUE(journal.read_selection(snapshot, payload));
  EXPECT_EQ(payload, u32s({2, 3, 4}));
  ASSERT_TRUE(journal.read(snapshot.end, selection));
  EXPECT_EQ(selection.kind, Journal::kSelectionKind);
  ASSERT_TRUE(journal.read(selection.end, move));
  ASSERT_TRUE(journal.read_payload(move, payload));
  EXPECT_EQ(payload, u32s({30, 0xFFFFFFF4u}));
  EXPECT_EQ(move.end, journal.end());
  // Nothing is read past the end of what was written.
  Journal::Record none;
  EXPECT_FALSE(journal.read(journal.end(), none));
  EXPECT_FALSE(journal.read(move.start + 4, none));

  // Closing deletes the file.
  const std::string path = folder.file(journal.path());
  journal.close();
  EXPECT_FALSE(journal.is_open());
  EXPECT_TRUE(document_test::read_file(path).empty());
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

TEST(Journal, AWriteAfterAnUndoDropsWhatLayBeyondIt) {
  WorkFolder folder;
  Journal journal;
  ASSERT_TRUE(journal.append_snapshot(0, 0, "first\n", {}));
  const std::uint32_t first_end = journal.position();
  ASSERT_TRUE(journal.append(2, 0, 0, u32s({1, 1})));
  const std::uint32_t moved = journal.position();
  ASSERT_TRUE(journal.append_snapshot(0, 0, "second\n", {}));
  Journal::Record second;
  ASSERT_TRUE(journal.read(moved, second));
  EXPECT_EQ(second.previous, 0u);
  EXPECT_EQ(journal.last_snapshot(), moved);
  journal.mark_saved("saved.net");

  // Undo the second snapshot and the move, then redo the move.
  journal.move_to(moved, 0);
  journal.move_to(first_end, 0);
  EXPECT_TRUE(journal.can_redo());
  journal.move_to(moved, 0);
  EXPECT_EQ(journal.end(), second.end);
  EXPECT_TRUE(journal.changed_since_saved("saved.net"));

  // A new record where the second snapshot stood: the journal ends after it, and the saved position
  // that lay beyond can never be reached again.
  ASSERT_TRUE(journal.append(3, 0, 0, u32s({1, 4})));
  EXPECT_EQ(journal.end(), journal.position());
  EXPECT_FALSE(journal.can_redo());
  Journal::Record replaced;
  ASSERT_TRUE(journal.read(moved, replaced));
  EXPECT_EQ(replaced.kind, 3u);
  journal.move_to(second.end, 0);
  EXPECT_EQ(journal.position(), journal.end()) << "the point never passes the end";
  EXPECT_TRUE(journal.changed_since_saved("saved.net"));

  // Starting over forgets every record.
  journal.restart();
  EXPECT_FALSE(journal.can_undo());
  EXPECT_FALSE(journal.can_redo());
  ASSERT_TRUE(journal.append_snapshot(0, 0, "again\n", {}));
  Journal::Record again;
  ASSERT_TRUE(journal.read(0, again));
  EXPECT_EQ(again.previous, Journal::kNoSnapshot);
}

TEST(Journal, OnlyChangesBesideTheSelectionCountSinceTheSavedPosition) {
  WorkFolder folder;
  Journal journal;
  // The empty start counts as saved under no name.
  EXPECT_FALSE(journal.changed_since_saved(""));
  EXPECT_TRUE(journal.changed_since_saved("never.net"));
  ASSERT_TRUE(journal.append_snapshot(0, 0, "loaded\n", {}));
  journal.mark_saved("a.net");
  const std::uint32_t saved = journal.position();
  ASSERT_TRUE(journal.append(Journal::kSelectionKind, 0, 0, u32s({1, 2})));
  EXPECT_FALSE(journal.changed_since_saved("a.net"));
  ASSERT_TRUE(journal.append(4, 0, 0, u32s({2, 7})));
  EXPECT_TRUE(journal.changed_since_saved("a.net"));
  EXPECT_TRUE(journal.changed_since_saved(""));
  // Undone to the saved point, and before it: each side of the position counts alike.
  journal.move_to(saved, 0);
  EXPECT_FALSE(journal.changed_since_saved("a.net"));
  journal.move_to(0, Journal::kNoSnapshot);
  EXPECT_TRUE(journal.changed_since_saved("a.net"));
  EXPECT_FALSE(journal.changed_since_saved(""));
}

TEST(Journal, AFailedWriteLeavesTheRecordsBeforeIt) {
  WorkFolder folder;
  Journal journal;
  ASSERT_TRUE(journal.append_snapshot(0, 0, "kept\n", {5}));
  ASSERT_TRUE(journal.append(2, 0, 0, u32s({1, 2})));
  const std::uint32_t kept = journal.position();
  journal.move_to(kept, journal.last_snapshot());
  {
    // Each kind of record, on a full disk.
    FullDisk full(kept + 20);
    EXPECT_FALSE(journal.append(5, 0, 0, std::string(200, 'x')));
    EXPECT_EQ(journal.position(), kept);
    EXPECT_EQ(journal.end(), kept);
    EXPECT_FALSE(journal.append_snapshot(0, 0, std::string(200, 'y'), {}));
    EXPECT_EQ(journal.position(), kept);
    EXPECT_EQ(journal.last_snapshot(), 0u);
  }
  Journal::Record record;
  std::string payload;
  ASSERT_TRUE(journal.read(0, record));
  ASSERT_TRUE(journal.read_payload(record, payload));
  EXPECT_EQ(payload, "kept\n");
  // The disk has room again: the journal goes on from where it stood.
  ASSERT_TRUE(journal.append(5, 0, 0, "labels"));
  ASSERT_TRUE(journal.read(kept, record));
  EXPECT_EQ(record.kind, 5u);

  // A failed write after an undo may have overwritten the records beyond: they go.
  Journal::Record first;
  ASSERT_TRUE(journal.read(0, first));
  journal.move_to(first.end, 0);
  {
    FullDisk full(first.end + 4);
    EXPECT_FALSE(journal.append(3, 0, 0, std::string(64, 'z')));
  }
  EXPECT_EQ(journal.end(), first.end);
  EXPECT_FALSE(journal.can_redo());
}

TEST(Journal, AFolderWhereNoFileCanBeMadeRefusesEveryRecord) {
  WorkFolder folder;
  const std::string locked = document_test::unwritable_folder(folder);
  ASSERT_EQ(chdir(locked.c_str()), 0);
  Journal journal;
  EXPECT_FALSE(journal.open());
  EXPECT_FALSE(journal.is_open());
  EXPECT_FALSE(journal.append_snapshot(0, 0, "lost\n", {}));
  EXPECT_FALSE(journal.append(1, 0, 0, u32s({0})));
  EXPECT_EQ(journal.end(), 0u);
  EXPECT_FALSE(journal.can_undo());
}
