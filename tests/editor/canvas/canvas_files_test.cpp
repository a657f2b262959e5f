// Loading by extension, inserting, saving by extension, failures that leave the canvas as it was,
// a save killed at random moments, and the clipboard round trips.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "keys_support.h"
#include "pointer_fixture.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network_file.h"
#include "document/text_output.h"
#include "harness.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::native_text;
using canvas_test::read_file;
using canvas_test::StatusLog;
using canvas_test::WorkFolder;
using canvas_test::write_file;

namespace {

// The native file text of a network without its header line: what the canvas writes of it.
std::string record_of(Network &net) {
  // The first line of the writer's output is dropped. If the output has no newline, find returns
  // npos, npos + 1 wraps to 0, and the whole text is returned.
  const std::string file = capture_output([&net](std::FILE *f) { save_network_text(f, net); });
  return file.substr(file.find('\n') + 1);
}

// What the canvas must show for an imported model: the import, the native reader, alignment and
// clone detection, written with the origin at (0, 0).
std::string imported_content(const std::string &model) {
  // The converted native text is written into a 1 MiB buffer, with the buffer's size passed as the
  // bound.
  std::vector<char> out(1 << 20);
  ImportedModel imported;
  EXPECT_TRUE(import_reaction_text(out.data(), static_cast<int>(out.size()), model.c_str(), imported));
  std::unique_ptr<Network> net = read_network_text(out.data());
  EXPECT_TRUE(net);
  // Mirrors the steps the canvas takes after an import: restore the multi-concentration species,
  // align, detect clones, then reset the origin. Only with the same steps will the record match
  // the canvas's content.
  net->set_multi_conc_species(imported.multi_conc_species);
  net->align_all();
  net->detect_clones();
  net->x = net->y = 0;
  return record_of(*net);
}

// An SBML text is first turned into reaction text in a 1 MiB buffer, then imported as a model.
// This is the content expected whenever an SBML file is converted rather than read through its
// annotation.
std::string converted_content(const std::string &sbml) {
  std::vector<char> model(1 << 20);
  EXPECT_TRUE(sbml_to_reaction_text(model.data(), static_cast<std::uint32_t>(model.size()), sbml.c_str()));
  return imported_content(model.data());
}

std::string labels_of(Network &net) {
  std::string labels;
  // Each node gives its plain label text followed by a space, or "-" if it has no label. The
  // sample gives "A B S E ".
  for (Node *node : net.nodes()) labels += (node->label ? plain_text(*node->label) : "-") + " ";
  return labels;
}

// Its "duration = 30" is the only duration these tests load. It is expected both after opening
// model.ssa and in the SSA save.
const char kTwoStepModel[] =
    "// two steps\n"
    "E1 : A -> B | 0.5 mM - 10;\n"
    "E2 : B -> C;\n"
    "duration = 30;\n";

// A document of our own SBML form with two species and one reaction, and no annotation.
const char kSbmlHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "<model id=\"m\">\n";
// The body is kept apart from the head so that annotated_sbml can place an annotation between the
// model tag and the lists.
const char kSbmlBody[] =
    "<listOfCompartments>\n<compartment id=\"default\" size=\"1\">\n</compartment>\n</listOfCompartments>\n"
    "<listOfSpecies>\n"
    "<species id=\"s1\" name=\"P\" compartment=\"default\">\n</species>\n"
    "<species id=\"s2\" name=\"Q\" compartment=\"default\">\n</species>\n"
    "<species id=\"s3\" name=\"K\" compartment=\"default\">\n</species>\n"
    "</listOfSpecies>\n<listOfReactions>\n"
    "<reaction id=\"re1\" reversible=\"false\">\n"
    "<listOfReactants>\n<speciesReference species=\"s1\">\n</speciesReference>\n</listOfReactants>\n"
    "<listOfProducts>\n<speciesReference species=\"s2\">\n</speciesReference>\n</listOfProducts>\n"
    "<listOfModifiers>\n<modifierSpeciesReference species=\"s3\" sboTerm=\"SBO:0000460\"/>\n"
    "</listOfModifiers>\n</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";

std::string plain_sbml() { return std::string(kSbmlHead) + kSbmlBody; }

// The same document carrying a native network of its own, whose tags stand as given.
std::string annotated_sbml(const std::string &open_prefix) {
  // open_prefix is written just before the native network tag. With " " as the prefix, the load
  // test expects the same content as the plain SBML conversion.
  return std::string(kSbmlHead) + "<annotation>\n" + open_prefix +
         "<plexa:network xmlns:plexa=\"x\" nb_nodes=\"1\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\">\n" +
         "</plexa:network>\n</annotation>\n" + kSbmlBody;
}

TEST(CanvasFiles, EachKindOpensAsTheExpectedNetwork) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  Network sample;
  canvas_test::build_sample(sample);
  const std::string sample_content = record_of(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
  write_file(folder.file("sample.kvt"), read_file(folder.file("sample.net")));
  ASSERT_TRUE(save_sbml_file(sample, folder.file("sample.xml"), "sample"));
  write_file(folder.file("model.ssa"), kTwoStepModel);
  write_file(folder.file("plain.xml"), plain_sbml());
  write_file(folder.file("indented.xml"), annotated_sbml(" "));
  struct Case {
    const char *file;
    bool use_annotation;
    std::string content;
    const char *labels;
  };
  const Case cases[] = {
      {"sample.net", true, sample_content, "A B S E "},
      {"sample.kvt", true, sample_content, "A B S E "},
      {"sample.xml", true, sample_content, "A B S E "},
      {"sample.xml", false, converted_content(read_file(folder.file("sample.xml"))), nullptr},
      {"plain.xml", true, converted_content(plain_sbml()), nullptr},
      {"indented.xml", true, converted_content(plain_sbml()), nullptr},
      {"model.ssa", true, imported_content(kTwoStepModel), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.use_annotation ? "" : " without the annotation"));
    CanvasWindow win;
    BioNetwork &canvas = win.canvas();
    canvas.use_annotation = c.use_annotation;
    // The canvas is marked modified before opening, so the later check shows that a successful
    // open clears the flag.
    canvas.mark_modified();
    const std::string path = folder.file(c.file);
    ASSERT_TRUE(canvas.open_file(path.c_str()));
    EXPECT_EQ(content_text(canvas), c.content);
    if (c.labels) {
      EXPECT_EQ(labels_of(*canvas.network), c.labels);
    }
    EXPECT_EQ(canvas.document().file_name(), path);
    EXPECT_FALSE(canvas.document().modified());
    EXPECT_EQ(canvas.document().journal().last_snapshot(), 0u);
    // Only the reaction model carries a duration, which is 30; every other kind leaves 0.
    EXPECT_EQ(canvas.document().duration(), std::string(c.file) == "model.ssa" ? 30u : 0u);
  }
}

// Every failed open must leave the file name, the native text, the journal's end, the modified
// flag and both durations as they were after first.net. The cases include an upper-case ".XML"
// extension, empty and garbage files, and a native network alone in an .xml file.
TEST(CanvasFiles, FailuresLeaveTheCanvasAsItWas) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  Network sample;
  canvas_test::build_sample(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("first.net")));
  write_file(folder.file("bad.net"), "hello\n[N0 0 2 0 0]\n");
  write_file(folder.file("empty.net"), "");
  write_file(folder.file("upper.XML"), plain_sbml());
  // The duration of 77 comes before the bad line. The duration checks below require that it is not
  // kept once the import fails.
  write_file(folder.file("broken.ssa"), "duration = 77;\nE1 : A -> ;\n");
  write_file(folder.file("garbage.xml"), "not a document at all\n");
  write_file(folder.file(".ssa"), kTwoStepModel);
  // A native network on the file's first line is not the annotation; the rest is no SBML either.
  write_file(
      folder.file("first_line.xml"),
      "<plexa:network xmlns:plexa=\"x\" nb_nodes=\"0\" nb_comp=\"0\" align=\"2\">\n</plexa:network>\n");
  struct Case {
    const char *file;
    const char *message;  // part of the reader's own message, or null for none
  };
  const Case cases[] = {
      {"missing.net", nullptr}, {"bad.net", nullptr},     {"empty.net", nullptr}, {"upper.XML", nullptr},
      {"broken.ssa", "2: "},    {"garbage.xml", nullptr}, {".ssa", nullptr},      {"first_line.xml", nullptr},
  };
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  ASSERT_TRUE(canvas.open_file(folder.file("first.net").c_str()));
  const std::string text = native_text(canvas);
  // The journal's end is recorded, so any record added by a failed open would show.
  const std::uint32_t journal = canvas.document().journal().end();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // Collects the status messages of this case only, so the reader's message can be searched.
    StatusLog log;
    // A whole name of four characters is no model: given as it is, relative to the folder.
    const std::string path = std::string(c.file) == ".ssa" ? c.file : folder.file(c.file);
    EXPECT_FALSE(canvas.open_file(path.c_str()));
    if (c.message) {
      EXPECT_TRUE(log.contains(c.message)) << log.last();
    }
    EXPECT_EQ(canvas.document().file_name(), folder.file("first.net"));
    EXPECT_EQ(native_text(canvas), text);
    EXPECT_EQ(canvas.document().journal().end(), journal);
    EXPECT_FALSE(canvas.document().modified());
    // What a failed import read is not the canvas's: a later model without a duration keeps 0.
    EXPECT_EQ(canvas.document().imported_model().duration, 0u);
    EXPECT_EQ(canvas.document().duration(), 0u);
  }
}

// An insertion shifts the inserted nodes right by the integer part of the network's width plus 20.
// For example, a width of 157.6 gives int(177.6) = 177, so X moves from 30 to 207 and Y from 90 to
// 267.
TEST(CanvasFiles, InsertionPlacesTheFileToTheRight) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  Network sample;
  canvas_test::build_sample(sample);
  ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
  Network other;
  canvas_test::add_node(other, "X", kNodeGene, 30, 40);
  canvas_test::add_node(other, "Y", kNodeGene, 90, 40);
  ASSERT_TRUE(save_native_file(other, folder.file("other.net")));
  ASSERT_TRUE(save_sbml_file(other, folder.file("other.xml"), "other"));
  write_file(folder.file("model.ssa"), kTwoStepModel);

  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  ASSERT_TRUE(canvas.open_file(folder.file("sample.net").c_str()));
  // other.xml still inserts its two annotated nodes at their own positions even with
  // use_annotation cleared.
  canvas.use_annotation = 0;           // insertion takes the annotation all the same
  canvas.network->normalise_origin();  // as the repaint after the load does
  const std::string before = native_text(canvas);
  for (const char *file : {"other.net", "other.xml"}) {
    SCOPED_TRACE(file);
    // The offset is measured again before each insertion, because the first insertion widens the
    // network.
    const float offset = static_cast<float>(static_cast<int>(canvas.network->width() + 20));
    const int count = canvas.network->node_count();
    ASSERT_TRUE(canvas.insert_file(folder.file(file).c_str()));
    ASSERT_EQ(canvas.network->node_count(), count + 2);
    EXPECT_EQ(canvas.network->nodes()[static_cast<std::size_t>(count)]->x, 30 + offset);
    EXPECT_EQ(canvas.network->nodes()[static_cast<std::size_t>(count + 1)]->x, 90 + offset);
    EXPECT_TRUE(canvas.document().modified());
    EXPECT_EQ(canvas.document().file_name(), folder.file("sample.net"));
  }
  // A reaction model is not converted by an insertion.
  const std::string inserted = native_text(canvas);
  // The failed insertion must add no record. Two undos, one for each successful insertion, then
  // bring back the original text and clear the modified flag.
  EXPECT_FALSE(canvas.insert_file(folder.file("model.ssa").c_str()));
  EXPECT_EQ(native_text(canvas), inserted);
  canvas.undo();
  canvas.undo();
  EXPECT_EQ(native_text(canvas), before);
  EXPECT_FALSE(canvas.document().modified());
}

// The format is chosen from the extension: .xml and .xmlx give SBML, .ssa gives the reaction
// model, and anything else gives native text, including "saved.xml.bak". The SBML model id is the
// file name without its extension. Backslashes are not taken as separators, so "C:\data\model.xml"
// gives the id "C:\data\model", written in the file as "C__data_model".
TEST(CanvasFiles, SavingByExtensionWritesWhatTheFormatWriterWrites) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  write_file(folder.file("model.ssa"), kTwoStepModel);
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  ASSERT_TRUE(canvas.open_file(folder.file("model.ssa").c_str()));
  // The expected SSA file is written with duration 30 and species "B". The canvas's own save must
  // therefore use the document's duration and multi-concentration species.
  canvas.network->set_multi_conc_species("B");
  enum Format { kNative, kSbml, kSsa };
  struct Case {
    const char *file;
    Format format;
    const char *model_id;
  };
  const Case cases[] = {
      {"saved.net", kNative, nullptr},
      {"saved.xml", kSbml, "saved"},
      {"saved.xmlx", kSbml, "saved"},
      {"saved.ssa", kSsa, nullptr},
      {"saved.xml.bak", kNative, nullptr},
      {"noextension", kNative, nullptr},
      {"C:\\data\\model.xml", kSbml, "C:\\data\\model"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.file(c.file);
    // Each round marks the document modified, so every save is shown to clear the flag and take
    // the new file name.
    canvas.mark_modified();
    ASSERT_TRUE(canvas.save_file(path.c_str()));
    EXPECT_FALSE(canvas.document().modified());
    EXPECT_EQ(canvas.document().file_name(), path);
    // The reference file is written by the format writer directly and compared byte for byte.
    const std::string expected_path = folder.file("expected");
    if (c.format == kNative) {
      ASSERT_TRUE(save_native_file(*canvas.network, expected_path));
    }
    if (c.format == kSbml) {
      ASSERT_TRUE(save_sbml_file(*canvas.network, expected_path, c.model_id));
    }
    if (c.format == kSsa) {
      ASSERT_TRUE(save_ssa_file(*canvas.network, expected_path, 30, "B"));
    }
    EXPECT_EQ(read_file(path), read_file(expected_path));
  }
  EXPECT_NE(read_file(folder.file("saved.ssa")).find("duration"), std::string::npos);
  EXPECT_NE(read_file(folder.file("C:\\data\\model.xml")).find("<model id=\"C__data_model\">"),
            std::string::npos);
}

// A save into a folder that does not exist fails in all three formats. The document stays
// modified, keeps its file name and leaves its current file untouched, and the status log reports
// "Cannot save".
TEST(CanvasFiles, AFailedSaveIsReportedAndTheNetworkStaysModified) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  canvas_test::add_node(*canvas.network, "X", kNodeGene, 30, 30);
  ASSERT_TRUE(canvas.journal_snapshot());
  canvas.mark_modified();
  canvas.document().set_file_name(folder.file("kept.net"));
  // Gives the current file known contents, so the test can show a failed save elsewhere never
  // writes to it.
  write_file(folder.file("kept.net"), "old contents");
  StatusLog log;
  for (const char *target : {"no/such/folder/x.net", "no/such/folder/x.xml", "no/such/folder/x.ssa"}) {
    EXPECT_FALSE(canvas.save_file(folder.file(target).c_str())) << target;
    EXPECT_TRUE(canvas.document().modified());
    EXPECT_EQ(canvas.document().file_name(), folder.file("kept.net"));
  }
  EXPECT_TRUE(log.contains("Cannot save"));
  EXPECT_EQ(read_file(folder.file("kept.net")), "old contents");
}

// A large network saved over an older file, the saving process killed at random moments: the file is
// always one of the two, whole.
TEST(CanvasFiles, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  Network &net = *canvas.network;
  // Builds 10000 nodes on a grid 100 columns wide, 90 units apart across and 60 down, and joins
  // them in pairs by reactions. The file becomes large enough for a save to take a measurable
  // time.
  for (int i = 0; i < 10000; ++i)
    canvas_test::add_node(net, "species_" + std::to_string(i), kNodeMolecule | kNodeBorder,
                          static_cast<float>(40 + (i % 100) * 90), static_cast<float>(40 + (i / 100) * 60));
  for (int i = 0; i + 1 < 10000; i += 2)
    net.nodes()[static_cast<std::size_t>(i)]->add_arc(net.nodes()[static_cast<std::size_t>(i + 1)],
                                                      kArcReaction);
  net.set_layout_dirty();
  // The network is laid out by one draw before either save, so the reference text and the canvas's
  // saves start from the same layout.
  net.draw(0, 0, false);
  const std::string target = folder.file("big.net");
  const std::string old_text = "# Plexa: 1.2\n[N0 0 2 8 8]\n";
  ASSERT_TRUE(save_native_file(net, folder.file("new.net")));
  const std::string new_text = read_file(folder.file("new.net"));
  // How long one save takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  // The save goes to a separate file to time it. Kill delays are then drawn from 0 to 1.25 times
  // that span, so some kills land after the save has finished. For example, a span of 8000 us
  // gives delays up to 10000 us.
  ASSERT_TRUE(canvas.save_file(folder.file("timing.net").c_str()));
  const auto span =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  // A fixed seed makes the delays repeat from run to run.
  std::mt19937 random(4321);
  std::set<std::string> outcomes;
  for (int round = 0; round < 20; ++round) {
    write_file(target, old_text);
    int ready[2];
    // The child writes one byte before saving, and the parent blocks until it reads that byte. The
    // delay therefore counts from the moment the child is running.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      if (write(ready[1], "r", 1) != 1) _exit(2);
      // _exit ends the child without running atexit handlers or flushing the parent's copied stdio
      // buffers. Its status is 0 or 1 from the save, or 2 if the ready byte could not be written,
      // and the parent does not inspect it.
      _exit(canvas.save_file(target.c_str()) ? 0 : 1);
    }
    close(ready[1]);
    char r;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    const long delay = std::uniform_int_distribution<long>(0, span.count() * 5 / 4)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    // SIGKILL cannot be caught, so the save gets no chance to finish or clean up. waitpid reaps
    // the child before the file is read.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string now = read_file(target);
    // Only the complete old text or the complete new text is allowed. A partial file fails, and
    // its size is reported.
    EXPECT_TRUE(now == old_text || now == new_text) << "round " << round << ": " << now.size() << " bytes";
    outcomes.insert(now == old_text ? "old" : "new");
  }
  // Some kills came before the rename and some after (reported, not required).
  std::string seen;
  for (const std::string &o : outcomes) seen += o + " ";
  std::printf("outcomes seen: %s(one save takes %ld us)\n", seen.c_str(), static_cast<long>(span.count()));
}

// Receives the clipboard text as the canvas's paste event does.
class PasteTarget : public Fl_Box {
 public:
  // A 1 by 1 box at the origin. Only FL_PASTE is handled here; every other event goes to Fl_Box.
  PasteTarget(BioNetwork &canvas) : Fl_Box(0, 0, 1, 1), canvas_(canvas) {}
  std::string received;
  bool delivered = false;
  int handle(int event) override {
    if (event != FL_PASTE) return Fl_Box::handle(event);
    // The text is copied using the event's length rather than relying on a terminator, then passed
    // on as a C string.
    received.assign(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
    canvas_.paste_text(received.c_str());
    delivered = true;
    return 1;
  }

 private:
  BioNetwork &canvas_;
};

void through_clipboard(const std::string &text, PasteTarget &target) {
  gui::ClipboardLock lock;
  target.delivered = false;
  // In FLTK, the argument 1 selects the clipboard rather than the selection buffer, for both the
  // copy and the paste.
  Fl::copy(text.c_str(), static_cast<int>(text.size()), 1);
  Fl::paste(target, 1);
  // The paste may arrive asynchronously, so events are polled up to 500 times at 0.01 s, about
  // five seconds in all.
  for (int i = 0; i < 500 && !target.delivered; ++i) Fl::wait(0.01);
  ASSERT_TRUE(target.delivered) << "the clipboard never gave the text back";
  ASSERT_EQ(target.received, text);
  // Runs the events the paste left pending before the caller checks the canvas.
  gui::pump();
}

void select_only(BioNetwork &canvas, std::vector<Char *> elements) {
  // Clears each element's selected flag before emptying the list, so the flags and the list stay
  // consistent.
  for (Char *c : canvas.selection) c->set_selected(false);
  canvas.selection.clear();
  for (Char *e : elements) {
    e->set_selected(true);
    canvas.selection.push_back(e);
  }
}

TEST(CanvasFiles, ACopiedSelectionPastesToTheRightAsTheNewSelection) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  canvas_test::build_sample(*canvas.network);
  ASSERT_TRUE(canvas.journal_snapshot());
  win.show();
  PasteTarget target(canvas);
  Network &net = *canvas.network;
  Node *a = net.nodes()[0], *b = net.nodes()[1];
  Arque *reaction = a->arcs().front();
  select_only(canvas, {a, b, reaction});
  const std::string copied = canvas.copy_selection();
  // The copied text must start with the record "[N2 0 2 0 0".
  ASSERT_EQ(copied.rfind("[N2 0 2 0 0", 0), 0u) << copied;
  const std::string before = native_text(canvas);
  const float width = net.width();
  through_clipboard(copied, target);
  // The sample's four nodes plus the two pasted. The new selection holds only the pasted nodes,
  // not their arc. They sit right of the original by int(width + 20); sample node A at 20 lands at
  // 20 plus that offset.
  ASSERT_EQ(net.node_count(), 6);
  Node *a2 = net.nodes()[4], *b2 = net.nodes()[5];
  EXPECT_EQ(canvas.selection, (std::vector<Char *>{a2, b2}));
  EXPECT_TRUE(a2->selected && b2->selected);
  ASSERT_EQ(a2->arc_count(), 1);
  EXPECT_EQ(a2->arcs().front()->destination(), b2);
  EXPECT_FALSE(a2->arcs().front()->selected);
  EXPECT_EQ(a2->x, 20 + static_cast<float>(static_cast<int>(width + 20)));
  EXPECT_TRUE(canvas.document().modified());
  // The pasted nodes copy as the originals did.
  EXPECT_EQ(canvas.copy_selection(), copied);
  // A single undo removes the whole paste.
  canvas.undo();
  EXPECT_EQ(native_text(canvas), before);
  // Arcs alone copy nothing.
  select_only(canvas, {canvas.network->nodes()[0]->arcs().front()});
  // A selection of arcs alone copies the empty string.
  EXPECT_EQ(canvas.copy_selection(), "");
}

TEST(CanvasFiles, CopiedLabelTextPastesWithItsStyles) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  Network &net = *canvas.network;
  Node *source = canvas_test::add_node(net, "", kNodeProtein, 60, 60);
  Node *dest = canvas_test::add_node(net, "", kNodeProtein, 200, 60);
  std::uint32_t font = 67, colour = 0;
  const char *text = "ab<1C>cd<83F>e_{2}f";
  auto label = std::make_unique<Line>();
  // The label is parsed from styled text, starting with font 67 and colour 0, so the copied
  // characters carry style changes.
  label->parse(text, font, colour);
  source->set_label_element(CharPtr(label.release()));
  dest->set_label("xy");
  net.set_layout_dirty();
  net.draw(0, 0, false);
  ASSERT_TRUE(canvas.journal_snapshot());
  win.show();
  PasteTarget target(canvas);
  // Characters 1 to 5 of the source label selected, as a drag over them leaves them.
  auto *from = static_cast<Line *>(source->label.get());
  // The anchor at 1, the end at 5 and child 5 as the selected element reproduce what a drag over
  // characters 1 to 5 leaves.
  from->select_anchor = 1;
  from->select_end = 5;
  canvas.edited_line = from;
  select_only(canvas, {from->child(5)});
  const std::string copied = canvas.copy_selection();
  ASSERT_FALSE(copied.empty());
  // The cursor at the end of the destination label.
  auto *to = static_cast<Line *>(dest->label.get());
  // Places the cursor on child 2, after "xy", so the paste is appended.
  to->set_cursor(to->child(2));
  canvas.edited_line = to;
  select_only(canvas, {to->child(2)});
  const std::string before = native_text(canvas);
  through_clipboard(copied, target);
  // The pasted characters are the copied ones, style for style.
  std::string expected, got;
  // Both writes start from the same state, so the two texts compare style for style.
  std::uint32_t f1 = 0xFFFFFFFF, c1 = 0xFFFFFFFF, f2 = 0xFFFFFFFF, c2 = 0xFFFFFFFF;
  for (int i = 1; i <= 5; ++i) from->child(i)->write(expected, f1, c1, 0, 0);
  // Two original characters, five pasted ones and one more element.
  ASSERT_EQ(to->count(), 2 + 5 + 1);
  for (int i = 2; i < 7; ++i) to->child(i)->write(got, f2, c2, 0, 0);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(canvas.selection.size(), 1u);
  // After the paste, the selection is the label's cursor.
  EXPECT_EQ(canvas.selection.front(), to->cursor);
  // A labels record: undo gives the label back as it was.
  canvas.undo();
  EXPECT_EQ(native_text(canvas), before);
}

// In the real window: a double-click selects the word "S2" of a label, Ctrl+C copies it and Ctrl+V
// pastes it back over itself. The characters it replaces are freed by the insertion, one of them the
// selection's: the selection takes the cursor's character, and the label reads as before.
TEST(CanvasFiles, LabelTextPastedOverTheWordItWasCopiedFrom) {
  // The clipboard is held for the whole test. With emacs_keys turned off, Ctrl+C and Ctrl+V act as
  // copy and paste.
  gui::ClipboardLock clipboard;
  gui::EditorSession editor({std::string(TESTS_DIR) + "/simulation/data/import_decorated.net"},
                            "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n"
                            "<pref emacs_keys=\"false\">\n</plexaprefs>\n");
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::settle(c);
  Node *s2 = keys_test::node_named(*c->network, "S2");
  ASSERT_NE(s2, nullptr);
  auto *label = static_cast<Line *>(s2->label.get());
  const std::string before = content_text(*c);
  const std::uint32_t position = c->document().journal().position();
  float x, y;
  pointer_test::char_point(label, 1, x, y);
  // The screen point is the canvas origin plus the network offset plus the character's position,
  // scaled by zoom and truncated.
  const int px = c->x() + static_cast<int>((c->network->x + x) * c->zoom);
  const int py = c->y() + static_cast<int>((c->network->y + y) * c->zoom);
  gui::click(r->window, px, py);
  gui::run_time(0.2);
  // After a 0.2 s pause, the second click completes the double click that selects the word.
  gui::click(r->window, px, py, 1, 0, 1);
  ASSERT_EQ(c->edited_line, label);
  ASSERT_EQ(c->selection.size(), 1u);
  gui::key(r->window, 'c', "\x03", FL_CTRL);
  gui::key(r->window, 'v', "\x16", FL_CTRL);
  // Waits up to about one second for the journal position to move, which shows the paste has been
  // recorded.
  for (int i = 0; i < 100 && c->document().journal().position() == position; ++i) Fl::wait(0.01);
  gui::pump();
  EXPECT_EQ(label->raw_text(), "S2");
  ASSERT_EQ(c->selection.size(), 1u);
  EXPECT_EQ(c->selection.front(), label->cursor);
  // The cursor ends after the second character, at index 2.
  EXPECT_EQ(label->index_of(label->cursor), 2);
  EXPECT_EQ(content_text(*c), before);
  // One labels record: undo gives the label as it was.
  ASSERT_GT(c->document().journal().position(), position);
  c->undo();
  EXPECT_EQ(c->document().journal().position(), position);
  EXPECT_EQ(content_text(*c), before);
}

// Loading SBML from memory converts it like a file. It takes the given name as the file name,
// leaves the document unmodified and keeps the duration of 7 set beforehand. Text that cannot be
// loaded fails and leaves the name unchanged.
TEST(CanvasFiles, SbmlTextInMemoryLoadsUnderTheNameGiven) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  canvas.set_duration(7);
  ASSERT_TRUE(canvas.load_sbml_text(plain_sbml().c_str(), "implementation 1"));
  EXPECT_EQ(content_text(canvas), converted_content(plain_sbml()));
  EXPECT_EQ(canvas.document().file_name(), "implementation 1");
  EXPECT_FALSE(canvas.document().modified());
  EXPECT_EQ(canvas.document().duration(), 7u);
  EXPECT_FALSE(canvas.load_sbml_text("nothing", "x"));
  EXPECT_EQ(canvas.document().file_name(), "implementation 1");
}

TEST(CanvasFiles, ExportNames) {
  WorkFolder folder;
  // The canvas is built directly, without a window or an open display.
  BioNetwork canvas(0, 0, 10, 10);
  // An empty name gives "Untitled.svg". Otherwise everything from the last dot in the whole path
  // is replaced, so "/home/u.v2/model" becomes "/home/u.svg". A name with no dot simply gets the
  // suffix.
  const std::pair<const char *, const char *> cases[] = {
      {"", "Untitled.svg"},
      {"/home/u/model.net", "/home/u/model.svg"},
      {"/home/u.v2/model", "/home/u.svg"},
      {"model", "model.svg"},
  };
  for (const auto &c : cases) {
    canvas.document().set_file_name(c.first);
    EXPECT_EQ(canvas.export_file_name(".svg"), c.second) << c.first;
  }
}

}  // namespace
