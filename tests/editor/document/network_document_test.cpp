// The document of a tab without a canvas or a display: files opened by kind and saved back, failures
// that leave it as it was, undo and redo across loads, and the modified flag, which is clear exactly at
// the journal's point last loaded from or saved to the name the document has.
#include "editor/document/network_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/status_line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/network_file.h"
#include "document/node.h"
#include "document/text_output.h"
#include "document_fixture.h"

using document_test::read_file;
using document_test::WorkFolder;
using document_test::write_file;

namespace {

// The document's network as native text, the origin left out: its content alone.
std::string content(NetworkDocument &d) {
  const float x = d.network()->x, y = d.network()->y;
  d.network()->x = d.network()->y = 0;
  std::string text = capture_output([&d](std::FILE *f) { d.write_network_text(f); });
  d.network()->x = x;
  d.network()->y = y;
  return text;
}

std::string labels(NetworkDocument &d) {
  std::string out;
  for (Node *node : d.network()->nodes()) out += (node->label ? plain_text(*node->label) : "-") + " ";
  return out;
}

// An edit as the canvas makes one: a node added, the document marked modified, a snapshot journalled.
void add_species(NetworkDocument &d, const std::string &label) {
  document_test::add_node(*d.network(), label, kNodeProtein | kNodeBorder, 40 + 60.0f * d.network()->node_count(), 200);
  d.mark_modified();
  JournalView view;
  ASSERT_TRUE(d.record_snapshot(view));
}

bool undo(NetworkDocument &d) {
  JournalView view;
  return d.undo(view);
}

bool redo(NetworkDocument &d) {
  JournalView view;
  return d.redo(view);
}

bool save(NetworkDocument &d, const std::string &path) {
  JournalView view;
  return d.save(path, view);
}

std::string native_file(const std::vector<std::string> &species) {
  std::string text = "# Plexa: 1.2\n[N" + std::to_string(species.size()) + " 0 2 0 0\n";
  for (std::size_t i = 0; i < species.size(); ++i)
    text += "[S" + std::to_string(i + 1) + " 0 " + std::to_string(30 + 100 * i) + " 30 0 7 9{" + species[i] + "}-]\n";
  return text + "]\n";
}

const char kModel[] = "E1 : A -> B | 0.5 mM - 10;\nE2 : B -> C;\nduration = 30;\n";

TEST(NetworkDocument, OpensEachKindAndSavesItBack) {
  WorkFolder folder;
  Network sample;
  document_test::build_sample(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
  ASSERT_TRUE(save_sbml_file(sample, folder.file("sample.xml"), "sample"));
  write_file(folder.file("model.ssa"), kModel);
  struct Case {
    const char *file;
    bool use_annotation;
    const char *labels;
    std::uint32_t duration;
  } cases[] = {
      {"sample.net", true, "A B S E ", 0},
      {"sample.xml", true, "A B S E ", 0},
      // Converted from the species and reactions: laid out anew, named by the species.
      {"sample.xml", false, nullptr, 0},
      {"model.ssa", true, nullptr, 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.use_annotation ? "" : " converted"));
    NetworkDocument d;
    const std::string path = folder.file(c.file);
    ASSERT_TRUE(d.open(path, c.use_annotation));
    if (c.labels) {
      EXPECT_EQ(labels(d), c.labels);
    } else {
      EXPECT_GE(d.network()->node_count(), 3);
    }
    EXPECT_EQ(d.file_name(), path);
    EXPECT_FALSE(d.modified());
    EXPECT_FALSE(d.read_incompletely());
    EXPECT_EQ(d.duration(), c.duration);
    EXPECT_EQ(d.journal().last_snapshot(), 0u);
    // Saved as native text and read back: the same network; saved again: the same bytes.
    const std::string copy = folder.file("copy.net");
    ASSERT_TRUE(save(d, copy));
    EXPECT_EQ(d.file_name(), copy);
    EXPECT_FALSE(d.modified());
    const std::string shown = content(d), bytes = read_file(copy);
    NetworkDocument again;
    ASSERT_TRUE(again.open(copy, true));
    EXPECT_EQ(content(again), shown);
    ASSERT_TRUE(save(again, copy));
    EXPECT_EQ(read_file(copy), bytes);
  }
}

TEST(NetworkDocument, AFileThatCannotBeReadLeavesItAsItWas) {
  WorkFolder folder;
  write_file(folder.file("a.net"), native_file({"A", "B"}));
  write_file(folder.file("bad.net"), "not a network\n");
  write_file(folder.file("empty.net"), "");
  write_file(folder.file("broken.ssa"), "duration = 77;\nE1 : A -> ;\n");
  write_file(folder.file("foreign.xml"), "<?xml version=\"1.0\"?>\n<sbml><model/></sbml>\n");
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("a.net"), true));
  add_species(d, "C");
  const Network *shown = d.network();
  const std::string before = content(d);
  const std::uint32_t position = d.journal().position();
  for (const char *name : {"missing.net", "bad.net", "empty.net", "broken.ssa", "foreign.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(d.open(folder.file(name), true));
    EXPECT_FALSE(d.journal_refused());
    EXPECT_EQ(d.network(), shown);
    EXPECT_EQ(content(d), before);
    EXPECT_EQ(d.file_name(), folder.file("a.net"));
    EXPECT_TRUE(d.modified());
    EXPECT_EQ(d.journal().position(), position);
    EXPECT_EQ(d.duration(), 0u);
  }
}

// A file read with errors keeps what was read on screen, and is marked so that a plain save asks; a
// save under any name clears the mark for that name.
TEST(NetworkDocument, AFileReadInPartIsMarkedUntilSavedTo) {
  WorkFolder folder;
  std::string damaged = native_file({"A", "B", "C"});
  damaged.insert(damaged.find("[S2 0 ") + 6, "zz");
  write_file(folder.file("damaged.net"), damaged);
  write_file(folder.file("comment.net"), "# Plexa: 1.2\n# only this\n");
  document_test::StatusLog log;
  for (const char *name : {"damaged.net", "comment.net"}) {
    SCOPED_TRACE(name);
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file(name), true));
    EXPECT_TRUE(d.read_incompletely());
    EXPECT_FALSE(d.modified());
    ASSERT_TRUE(save(d, folder.file("whole.net")));
    EXPECT_FALSE(d.read_incompletely());
    ASSERT_TRUE(save(d, folder.file(name)));
    EXPECT_FALSE(d.read_incompletely());
  }
  EXPECT_TRUE(log.contains("No network in '" + folder.file("comment.net") + "'"));
}

// Undo of the load of a file into a new document gives the empty document without a name; redo gives
// the file's network back under its name, unmodified.
TEST(NetworkDocument, UndoOfTheFirstLoadGivesTheEmptyDocument) {
  WorkFolder folder;
  write_file(folder.file("a.net"), native_file({"A", "B"}));
  NetworkDocument d;
  const std::string empty = content(d);
  EXPECT_FALSE(undo(d));
  ASSERT_TRUE(d.open(folder.file("a.net"), true));
  // As the first repaint settles it: its top-left element at its origin.
  d.network()->normalise_origin();
  const std::string loaded = content(d);
  ASSERT_TRUE(undo(d));
  EXPECT_EQ(content(d), empty);
  EXPECT_EQ(d.file_name(), "");
  EXPECT_FALSE(d.modified());
  EXPECT_FALSE(d.can_undo());
  ASSERT_TRUE(redo(d));
  EXPECT_EQ(content(d), loaded);
  EXPECT_EQ(d.file_name(), folder.file("a.net"));
  EXPECT_FALSE(d.modified());
  EXPECT_FALSE(d.can_redo());
}

// The modified flag after each step: clear exactly where the journal stands at the state last loaded
// from or saved to the document's name; a change of the selection alone changes nothing.
TEST(NetworkDocument, ModifiedExactlyAwayFromThePointLastSaved) {
  WorkFolder folder;
  write_file(folder.file("a.net"), native_file({"A", "B"}));
  write_file(folder.file("other.net"), native_file({"X"}));
  NetworkDocument d;
  std::vector<bool> told;
  d.modified_listener = [&](bool modified) { told.push_back(modified); };
  ASSERT_TRUE(d.open(folder.file("a.net"), true));
  EXPECT_FALSE(d.modified());
  struct Step {
    const char *what;
    std::function<void()> act;
    bool modified;
  } steps[] = {
      {"select", [&] {
         JournalView view{0, 0, {d.network()->nodes()[0]}};
         ASSERT_TRUE(d.record_selection(view));
       }, false},
      {"add C", [&] { add_species(d, "C"); }, true},
      {"undo the addition", [&] { ASSERT_TRUE(undo(d)); }, false},
      {"undo the selection", [&] { ASSERT_TRUE(undo(d)); }, false},
      {"redo both", [&] { ASSERT_TRUE(redo(d)); ASSERT_TRUE(redo(d)); }, true},
      {"save", [&] { ASSERT_TRUE(save(d, folder.file("a.net"))); }, false},
      {"undo after the save", [&] { ASSERT_TRUE(undo(d)); }, true},
      {"redo to the save", [&] { ASSERT_TRUE(redo(d)); }, false},
      {"insert a file", [&] {
         JournalView view;
         ASSERT_TRUE(d.insert(folder.file("other.net"), view));
       }, true},
      {"undo the insertion", [&] { ASSERT_TRUE(undo(d)); }, false},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    told.clear();
    step.act();
    EXPECT_EQ(d.modified(), step.modified);
    // Whoever follows the flag (the title) heard its last state.
    if (!told.empty()) {
      EXPECT_EQ(told.back(), step.modified);
    }
  }
}

// The name follows loads and Save as, and only them: undo and redo between two loads never change it
// (Save as renames every point since the last load), so a plain save never goes to a file the user saved
// away from; undo and redo that cross a load give that load's name back.
TEST(NetworkDocument, UndoAndRedoBetweenLoadsKeepTheName) {
  struct Step {
    char act;          // 'o' open, 'a' add a species, 's' save as, 'u' undo, 'r' redo
    const char *file;  // for 'o' and 's'
  };
  struct Case {
    const char *what;
    std::vector<Step> steps;
    const char *name;  // after the steps ("" for none)
    bool modified;
  } cases[] = {
      {"open, add, save as, add, undo",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'a', nullptr}, {'u', nullptr}},
       "copy",
       false},
      {"open, add, save as, undo",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'u', nullptr}},
       "copy",
       true},
      // Back before the load: the empty document it was loaded into, without a name.
      {"open, add, save as, undo twice",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'u', nullptr}, {'u', nullptr}},
       "",
       false},
      {"open, add, save as, undo, redo",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'u', nullptr}, {'r', nullptr}},
       "copy",
       false},
      {"open, add, save as twice, undo",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'s', "third"}, {'u', nullptr}},
       "third",
       true},
      {"open, open another, undo", {{'o', "orig"}, {'o', "other"}, {'u', nullptr}}, "orig", false},
      {"open, open another, undo, redo",
       {{'o', "orig"}, {'o', "other"}, {'u', nullptr}, {'r', nullptr}},
       "other",
       false},
      {"open, add, save as, open another, undo",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'o', "other"}, {'u', nullptr}},
       "copy",
       false},
      {"open, add, save as, open another, undo twice",
       {{'o', "orig"}, {'a', nullptr}, {'s', "copy"}, {'o', "other"}, {'u', nullptr}, {'u', nullptr}},
       "copy",
       true},
      {"open, undo", {{'o', "orig"}, {'u', nullptr}}, "", false},
      {"add to an empty document, save as, undo",
       {{'a', nullptr}, {'s', "new"}, {'u', nullptr}},
       "new",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    const std::string orig = native_file({"A", "B"}), other = native_file({"X"});
    write_file(folder.file("orig.net"), orig);
    write_file(folder.file("other.net"), other);
    NetworkDocument d;
    for (const Step &step : c.steps) {
      const std::string path = step.file ? folder.file(std::string(step.file) + ".net") : "";
      switch (step.act) {
        case 'o':
          ASSERT_TRUE(d.open(path, true));
          break;
        case 'a':
          add_species(d, "P" + std::to_string(d.network()->node_count()));
          break;
        case 's':
          ASSERT_TRUE(save(d, path));
          break;
        case 'u':
          ASSERT_TRUE(undo(d));
          break;
        case 'r':
          ASSERT_TRUE(redo(d));
          break;
      }
    }
    const std::string expected = c.name[0] ? folder.file(std::string(c.name) + ".net") : std::string();
    EXPECT_EQ(d.file_name(), expected);
    EXPECT_EQ(d.modified(), c.modified);
    // A plain save goes to that name: the files the document came from or saved away from keep their
    // bytes.
    if (expected.empty()) continue;
    const std::string shown = content(d);
    ASSERT_TRUE(save(d, d.file_name()));
    for (const char *file : {"orig", "other"})
      if (c.name != std::string(file)) {
        EXPECT_EQ(read_file(folder.file(std::string(file) + ".net")), file[1] == 'r' ? orig : other) << file;
      }
    NetworkDocument written;
    ASSERT_TRUE(written.open(expected, true));
    EXPECT_EQ(content(written), shown);
  }
}

// A plain save first checks that the file is still the one the document last read or wrote; after a
// save, what it wrote is the one. Whatever wrote it meanwhile (another editor, another tab's Save as,
// another program) counts, in place or by replacing it.
TEST(NetworkDocument, AFileChangedOnDiskSinceItWasReadIsTold) {
  struct Case {
    const char *what;
    std::function<void(const std::string &path, WorkFolder &)> meanwhile;
    bool changed;
  } cases[] = {
      {"nothing", [](const std::string &, WorkFolder &) {}, false},
      {"replaced by another file",
       [](const std::string &path, WorkFolder &folder) {
         write_file(folder.file("new.net"), native_file({"N"}));
         ASSERT_EQ(std::rename(folder.file("new.net").c_str(), path.c_str()), 0);
       },
       true},
      {"written in place",
       [](const std::string &path, WorkFolder &) {
         std::FILE *f = std::fopen(path.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         std::fputs("\n", f);
         std::fclose(f);
       },
       true},
      {"written in place with the same size",
       [](const std::string &path, WorkFolder &) {
         timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       true},
      {"saved by another document",
       [](const std::string &path, WorkFolder &) {
         NetworkDocument other;
         ASSERT_TRUE(other.open(path, true));
         add_species(other, "O");
         ASSERT_TRUE(save(other, path));
       },
       true},
      // Nothing left to lose there.
      {"deleted", [](const std::string &path, WorkFolder &) { std::remove(path.c_str()); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder folder;
    const std::string path = folder.file("shared.net");
    write_file(path, native_file({"A", "B"}));
    NetworkDocument d;
    ASSERT_TRUE(d.open(path, true));
    add_species(d, "C");
    c.meanwhile(path, folder);
    EXPECT_EQ(d.changed_on_disk(path), c.changed);
    // Saved all the same: the file is the document's again, also after a second save.
    ASSERT_TRUE(save(d, path));
    EXPECT_FALSE(d.changed_on_disk(path));
    add_species(d, "D");
    ASSERT_TRUE(save(d, path));
    EXPECT_FALSE(d.changed_on_disk(path));
  }
}

// Each name the document has had keeps the file it last read or wrote there: undo across a load to a
// name saved since checks against that save. A name given without a file is told changed once a file
// stands there.
TEST(NetworkDocument, EachNameKeepsTheFileLastReadOrWrittenThere) {
  WorkFolder folder;
  const std::string a = folder.file("a.net"), b = folder.file("b.net"), fresh = folder.file("fresh.net");
  write_file(a, native_file({"A"}));
  write_file(b, native_file({"B"}));
  NetworkDocument d;
  d.set_file_name(fresh);
  EXPECT_FALSE(d.changed_on_disk(fresh));
  write_file(fresh, native_file({"F"}));
  EXPECT_TRUE(d.changed_on_disk(fresh));
  ASSERT_TRUE(d.open(a, true));
  add_species(d, "C");
  ASSERT_TRUE(save(d, a));
  ASSERT_TRUE(d.open(b, true));
  ASSERT_TRUE(undo(d));
  EXPECT_EQ(d.file_name(), a);
  EXPECT_FALSE(d.changed_on_disk(a));
  ASSERT_TRUE(redo(d));
  EXPECT_FALSE(d.changed_on_disk(b));
}

// A file already open is known by the file its path leads to, through a symbolically linked folder or
// a path of another spelling.
TEST(NetworkDocument, TheFileShownIsKnownWhateverPathLeadsToIt) {
  WorkFolder folder;
  ASSERT_EQ(mkdir(folder.file("real").c_str(), 0700), 0);
  ASSERT_EQ(symlink(folder.file("real").c_str(), folder.file("linked").c_str()), 0);
  const std::string path = folder.file("real/one.net");
  write_file(path, native_file({"A"}));
  write_file(folder.file("real/two.net"), native_file({"B"}));
  NetworkDocument d;
  EXPECT_FALSE(d.shows_file(path));
  ASSERT_TRUE(d.open(path, true));
  for (const std::string &same :
       {path, folder.file("linked/one.net"), folder.file("real/../real/./one.net")}) {
    EXPECT_TRUE(d.shows_file(same)) << same;
  }
  for (const std::string &other :
       {folder.file("real/two.net"), folder.file("linked/two.net"), folder.file("none.net")}) {
    EXPECT_FALSE(d.shows_file(other)) << other;
  }
}

// The duration is part of what a file holds: a new one is a change that undo takes back, the modified
// flag follows, and undo across a load gives the duration of the network shown before it.
TEST(NetworkDocument, ADurationSetIsAChangeThatUndoAndRedoFollow) {
  WorkFolder folder;
  write_file(folder.file("m.ssa"), kModel);
  write_file(folder.file("other.ssa"), "E : X -> Y;\nduration = 50;\n");
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("m.ssa"), true));
  auto set = [&](std::uint32_t seconds) {
    JournalView view;
    ASSERT_TRUE(d.set_duration(seconds, view));
  };
  struct Step {
    const char *what;
    std::function<void()> act;
    std::uint32_t duration;
    bool modified;
  } steps[] = {
      {"set", [&] { set(60); }, 60, true},
      {"undo", [&] { ASSERT_TRUE(undo(d)); }, 30, false},
      {"redo", [&] { ASSERT_TRUE(redo(d)); }, 60, true},
      {"save", [&] { ASSERT_TRUE(save(d, folder.file("m.ssa"))); }, 60, false},
      {"the same again", [&] { set(60); }, 60, false},
      {"open another", [&] { ASSERT_TRUE(d.open(folder.file("other.ssa"), true)); }, 50, false},
      {"undo the open", [&] { ASSERT_TRUE(undo(d)); }, 60, false},
      {"undo to the load", [&] { ASSERT_TRUE(undo(d)); }, 30, true},
      {"undo the load", [&] { ASSERT_TRUE(undo(d)); }, 0, false},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(d.duration(), step.duration);
    EXPECT_EQ(d.modified(), step.modified);
  }
  EXPECT_NE(read_file(folder.file("m.ssa")).find("duration = 60;"), std::string::npos);
}

namespace reasons {

// Other tools' SBML: an empty species element on line 5.
const char kForeignSbml[] =
    "<?xml version=\"1.0\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"m\">\n<listOfSpecies>\n"
    "<species id=\"a\" name=\"a\"/>\n</listOfSpecies>\n</model>\n</sbml>\n";

// The document hears the reason from the reader, importer or converter itself, whole, whatever the
// status line shows: the same refusal twice says why twice, and a reason longer than the status line
// is kept whole.
TEST(NetworkDocument, AFailedOpenGivesTheReadersReason) {
  WorkFolder folder;
  const std::string long_word(150, 'k');
  write_file(folder.file("broken.ssa"), "duration = 77;\nE1 : A -> ;\n");
  write_file(folder.file("long.ssa"), "E1 : A -> B | 0.5 mM - " + long_word + ";\n");
  write_file(folder.file("foreign.xml"), kForeignSbml);
  write_file(folder.file("junk.net"), "\x89PNG\r\n\x1a\n");
  // The word read where a number stands is a name: the status line's room shortens it in the middle.
  const std::string long_shown = std::string(14, 'k') + "\u2026" + std::string(28, 'k');
  const struct {
    const char *file;
    std::string reason;
    std::string shown;  // the reason as the failure's line shows it, where it differs
  } cases[] = {
      {"broken.ssa", "2: '<ident>' expected, got: ';'", ""},
      {"long.ssa", "1: reaction \"E1\" : \"A\" -> \"B\": '<float>' expected, got: '" + long_word + "'",
       "1: reaction \"E1\" : \"A\" -> \"B\": '<float>' expected, got: '" + long_shown + "'"},
      {"foreign.xml", "only SBML written by this program can be opened (line 5: empty <species/>)", ""},
      // Not a network, or no file: in the words of the reader or of the system.
      {"junk.net", "not a network", ""},
      {"missing.net", "No such file or directory", ""},
  };
  write_file(folder.file("a.net"), native_file({"A", "B"}));
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("a.net"), true));
  const std::string before = content(d);
  document_test::StatusLog log;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    const std::string path = folder.file(k.file);
    for (int time = 0; time < 2; ++time) {
      // The second time the status line already shows the reason: nothing there changes.
      status_message(nullptr);
      if (time == 1) status_message("%s", k.reason.c_str());
      EXPECT_FALSE(d.open(path, true));
      EXPECT_EQ(d.read_reason(), k.reason);
      EXPECT_FALSE(d.read_in_part());
      EXPECT_EQ(d.load_failure("Cannot load", path),
                "Cannot load '" + std::string(k.file) + "': " + (k.shown.empty() ? k.reason : k.shown));
      EXPECT_EQ(content(d), before);
    }
  }
}

// A file read in part: an open keeps what was read and says why last; an insert adds what was read
// and says so, and undo takes it back. A file that holds no network, or is not one, adds nothing.
TEST(NetworkDocument, AFileReadInPartSaysWhyWhetherOpenedOrInserted) {
  WorkFolder folder;
  std::string damaged = native_file({"A", "B", "C"});
  damaged.insert(damaged.find("[S2 0 ") + 6, "zz");
  write_file(folder.file("damaged.net"), damaged);
  {
    Network sample;
    document_test::build_sample(sample);
    ASSERT_TRUE(save_sbml_file(sample, folder.file("damaged.xml"), "damaged"));
    std::string text = read_file(folder.file("damaged.xml"));
    const std::size_t source = text.find("src_id=\"", text.find("<plexa:arc ")) + 8;
    text.replace(source, text.find('"', source) - source, "66");
    write_file(folder.file("damaged.xml"), text);
  }
  write_file(folder.file("comment.net"), "# Plexa: 1.2\n# only this\n");
  write_file(folder.file("whole.net"), native_file({"W"}));
  // A character no label holds: a file's own text names its line, an import's text (not the file's)
  // names none.
  const std::string foreign = native_file({"X\xE8\x91\xA1"});
  write_file(folder.file("foreign.net"), foreign);
  const std::string foreign_line = std::to_string(1 + std::count(foreign.begin(), foreign.begin() + foreign.find('\xE8'), '\n'));
  write_file(folder.file("foreign.ssa"), "duration = 5;\nE : S -> \"P\xE8\x91\xA1\" | 0.5 mM - 10;\n[E] = 1 uM;\n");
  write_file(folder.file("base.net"), native_file({"Base"}));
  const struct {
    const char *file;
    std::string reason;  // empty: read whole
    int inserted;        // species added by an insert; -1 when it adds nothing
  } cases[] = {
      {"damaged.net", "4: Format error: s-10 = '}-] [S2 0 zz130 30 0 7 9{B}-] '", 1},
      {"damaged.xml", "arc(6): unknown source node id: 66.", 4},
      {"comment.net", "No network in '" + folder.file("comment.net") + "'", -1},
      {"whole.net", "", 1},
      {"foreign.net",
       "Label text left out (not Latin-1 or Greek), line " + foreign_line + ": '\xE8\x91\xA1' U+8461", 1},
      {"foreign.ssa", "Label text left out (not Latin-1 or Greek): '\xE8\x91\xA1' U+8461", -1},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    const std::string path = folder.file(k.file);
    document_test::StatusLog log;
    NetworkDocument opened;
    ASSERT_TRUE(opened.open(path, true));
    EXPECT_EQ(opened.read_in_part(), !k.reason.empty());
    EXPECT_EQ(opened.read_reason(), k.reason);
    EXPECT_EQ(opened.read_incompletely(), !k.reason.empty());
    if (!k.reason.empty()) {
      EXPECT_EQ(log.last(), k.reason);
    }

    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file("base.net"), true));
    // As the first repaint settles it, and as undo gives it back.
    d.network()->normalise_origin();
    const std::string before = content(d);
    const std::uint32_t position = d.journal().position();
    JournalView view;
    if (k.inserted < 0) {
      EXPECT_FALSE(d.insert(path, view));
      EXPECT_FALSE(d.journal_refused());
      // A reaction model is read by Load and Open only.
      EXPECT_EQ(d.load_failure("Cannot insert", path),
                std::string(k.file) == "foreign.ssa"
                    ? "Cannot insert 'foreign.ssa': a reaction model cannot be inserted (Load or Open reads it)"
                    : "Cannot insert " + path);
      EXPECT_EQ(content(d), before);
      EXPECT_EQ(d.journal().position(), position);
      continue;
    }
    ASSERT_TRUE(d.insert(path, view));
    EXPECT_EQ(d.network()->node_count(), 1 + k.inserted);
    EXPECT_EQ(d.read_in_part(), !k.reason.empty());
    EXPECT_EQ(d.read_reason(), k.reason);
    if (!k.reason.empty()) {
      EXPECT_EQ(d.partial_insert(path), "Inserted what was read of damaged '" + std::string(k.file) + "': " + k.reason);
    }
    EXPECT_EQ(d.file_name(), folder.file("base.net"));
    EXPECT_FALSE(d.read_incompletely());
    ASSERT_TRUE(undo(d));
    EXPECT_EQ(content(d), before);
    EXPECT_EQ(d.journal().position(), position);
  }
}

// An insert refuses what no network reader takes, in the reader's words where it has them.
TEST(NetworkDocument, AnInsertThatAddsNothingSaysWhy) {
  WorkFolder folder;
  write_file(folder.file("base.net"), native_file({"Base"}));
  write_file(folder.file("foreign.xml"), kForeignSbml);
  write_file(folder.file("junk.net"), "\x89PNG\r\n\x1a\n");
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("base.net"), true));
  const std::string before = content(d);
  const struct {
    const char *file;
    std::string said;
  } cases[] = {
      {"foreign.xml",
       "Cannot insert 'foreign.xml': only SBML written by this program can be opened (line 5: empty <species/>)"},
      {"junk.net", "Cannot insert 'junk.net': not a network"},
      {"missing.net", "Cannot insert 'missing.net': No such file or directory"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    JournalView view;
    EXPECT_FALSE(d.insert(folder.file(k.file), view));
    EXPECT_FALSE(d.journal_refused());
    EXPECT_EQ(d.load_failure("Cannot insert", folder.file(k.file)), k.said);
    EXPECT_EQ(content(d), before);
    EXPECT_FALSE(d.modified());
  }
}

}  // namespace reasons
}  // namespace
