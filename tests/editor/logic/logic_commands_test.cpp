// The Formula menu on the real main window: gate extraction behind the wait window, the formula dialog
// and its result in a tab, stepping through implementations, reactions per gate, and the failures.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/network.h"
#include "document/network_file.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/logic/formula_commands.h"
#include "editor/logic/formula_input.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/please_wait.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/dialogs/text_input.h"
#include "editor_fixture.h"
#include "gates/enumeration_networks.h"
#include "gates/gate_extractor.h"
#include "harness.h"
#include "logic_test_support.h"
#include "query_script.h"
#include "sbml_checks.h"

namespace {

using logic::entries_of;

// The editor with what the Formula commands made freed before the window goes.
class LogicEditor {
 public:
  // The canvas drawn once first: its first repaint may say something on an empty status line.
  LogicEditor() {
    if (BioNetwork *c = canvas()) {
      gui::wait_for_expose(c);
      c->redraw();
      gui::pump();
    }
  }
  ~LogicEditor() { release_logic_design(editor.record()); }
  MainWindow *record() const { return editor.record(); }
  void *data() const { return &editor.record()->current_slot; }
  BioNetwork *canvas() const { return editor.canvas(); }
  // The file a model's reactions take in the editor: opened in the current tab, saved as SBML.
  std::string save_through_editor(const std::string &model, const std::string &path) {
    BioNetwork *c = canvas();
    EXPECT_TRUE(c->open_file(model.c_str())) << model;
    EXPECT_TRUE(c->save_file(path.c_str())) << path;
    return path;
  }

  gui::EditorSession editor;
};

// Watches a gate extraction from the event loop: a timer that keeps firing while the worker runs,
// counting the turns the wait window is up. The worker is held until three such turns have passed, so
// it cannot finish before the loop has been seen turning.
class ExtractionWatch {
 public:
  explicit ExtractionWatch(MainWindow *record) : extraction_(gate_extraction(record)) {
    watch_ = this;
    extraction_.worker_hook = hold;
    Fl::add_timeout(0.0, tick, this);
  }
  ~ExtractionWatch() {
    Fl::remove_timeout(tick, this);
    extraction_.worker_hook = nullptr;
    watch_ = nullptr;
  }
  int turns_with_window = 0;
  std::string message;  // the wait window's text
  bool worker_ran() const { return held_; }

 private:
  static void hold() {
    watch_->held_ = true;
    std::unique_lock<std::mutex> lock(watch_->mutex_);
    watch_->released_.wait(lock, [] { return watch_->release_; });
  }
  static void tick(void *data) {
    auto *self = static_cast<ExtractionWatch *>(data);
    auto *wait = dynamic_cast<PleaseWait *>(Fl::modal());
    if (wait && wait->shown()) {
      ++self->turns_with_window;
      self->message = wait->message->label() ? wait->message->label() : "";
    }
    // A worker the loop never saw must not stay held: the test then fails instead of hanging.
    if (self->turns_with_window == 3 || ++self->turns_ == 500) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->release_ = true;
      self->released_.notify_all();
    }
    Fl::repeat_timeout(0.002, tick, data);
  }
  static ExtractionWatch *watch_;
  GateExtraction &extraction_;
  std::atomic<bool> held_{false};
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int turns_ = 0;
};
ExtractionWatch *ExtractionWatch::watch_ = nullptr;

// Watches a formula request from the event loop that the request keeps turning. While the wait window
// is up, each turn asks the canvas for a redraw and sees at the next turn whether it was drawn; once the
// request has run for a second with the loop seen drawing, act is called once with the wait window (to
// give the request up, or to quit). A request that would run for hours is acted on after five minutes
// whatever was seen, so that a failure ends instead of hanging.
class RequestWatch {
 public:
  RequestWatch(BioNetwork *canvas, std::function<void(PleaseWait *)> act)
      : canvas_(canvas), act_(std::move(act)) {
    Fl::add_timeout(0.0, tick, this);
  }
  ~RequestWatch() { Fl::remove_timeout(tick, this); }
  int redraws = 0;       // asked for while the wait window was up, and done
  bool acted = false;    // act was called
  bool drawing = false;  // and the loop had been seen drawing for a second first
  std::string message;   // the wait window's text

 private:
  static void tick(void *data) {
    auto *self = static_cast<RequestWatch *>(data);
    auto *wait = dynamic_cast<PleaseWait *>(Fl::modal());
    if (wait && wait->shown() && wait->cancel_button && !self->acted) {
      const auto now = std::chrono::steady_clock::now();
      if (!self->seen_) {
        self->seen_ = true;
        self->since_ = now;
        self->message = wait->message->label() ? wait->message->label() : "";
      }
      if (self->asked_ && !self->canvas_->damage()) ++self->redraws;
      self->canvas_->redraw();
      self->asked_ = true;
      self->drawing = self->redraws >= 3 && now - self->since_ >= std::chrono::seconds(1);
      if (self->drawing || now - self->since_ >= std::chrono::minutes(5)) {
        self->acted = true;
        self->act_(wait);
      }
    }
    Fl::repeat_timeout(0.01, tick, data);
  }
  BioNetwork *canvas_;
  std::function<void(PleaseWait *)> act_;
  bool seen_ = false, asked_ = false;
  std::chrono::steady_clock::time_point since_;
};

// Presses "Close" on every message box shown while it lives, keeping the boxes' texts. Unlike a
// script of steps, it passes over the wait window, which a slow extraction may show first.
class CloseBoxes {
 public:
  CloseBoxes() { Fl::add_timeout(0.01, poll, this); }
  ~CloseBoxes() { Fl::remove_timeout(poll, this); }
  int closed = 0;
  std::vector<std::string> texts;

 private:
  static void collect(Fl_Widget *w, std::vector<std::string> &out) {
    if (w->label() && *w->label()) out.push_back(w->label());
    if (Fl_Group *g = w->as_group())
      for (int i = 0; i < g->children(); ++i) collect(g->child(i), out);
  }
  static void poll(void *data) {
    auto *self = static_cast<CloseBoxes *>(data);
    Fl_Window *modal = Fl::modal();
    Fl_Widget *close = modal ? gui::find_labelled(modal, "Close") : nullptr;
    if (close && modal->shown()) {
      collect(modal, self->texts);
      ++self->closed;
      close->do_callback();
    }
    Fl::repeat_timeout(0.01, poll, data);
  }
};

void choose_input(FormulaInput *dialog, const std::string &name) {
  const std::vector<std::string> names = entries_of(dialog->input_choice);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      dialog->input_choice->value(static_cast<int>(i));
      dialog->input_choice->do_callback();
      return;
    }
  ADD_FAILURE() << name << " is not offered as an input";
}

void choose_output(FormulaInput *dialog, const std::string &name) {
  const std::vector<std::string> names = entries_of(dialog->output_choice);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      dialog->output_choice->value(static_cast<int>(i));
      return;
    }
  ADD_FAILURE() << name << " is not offered as an output";
}

// The menu command, the text, Ok.
void fill_formula_dialog(LogicEditor &e, const std::string &formula, const std::string &output) {
  cardane_bool_to_network_translate_cb(nullptr, e.data());
  FormulaInput *dialog = e.record()->formula_dialog;
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->shown());
  EXPECT_STREQ(dialog->formula_field->value(), "") << "each formula starts afresh";
  EXPECT_EQ(Fl::focus(), dialog->formula_field) << "typing goes to the formula";
  dialog->formula_field->value(formula.c_str());
  choose_output(dialog, output);
  formula_ok_cb(dialog->ok_button, dialog);
}

// Enters a formula through the dialog as a user would; the search's progress on standard output is
// kept off the test's log.
void enter_formula(LogicEditor &e, const std::string &formula, const std::string &output) {
  testing::internal::CaptureStdout();
  fill_formula_dialog(e, formula, output);
  testing::internal::GetCapturedStdout();
}

// The gates of the three-enzyme model, saved through the editor into folder, extracted, and "A.B"
// for P entered over them.
void enter_over_three_enzymes(LogicEditor &e, const logic::ScratchFolder &folder) {
  const std::string model =
      e.save_through_editor(logic::data("logic_three_enzymes.xml"), folder.path("three.xml"));
  ASSERT_TRUE(extract_gates_from(e.record(), model.c_str()));
  enter_formula(e, "A.B", "P");
}

// The editor asking its questions on the dialog line, with the gates of the generated hubs network of 30
// reactions extracted by Extract Gates.
class HubsEditor : public LogicEditor {
 public:
  // Answers whether the network's 4448 gates are ready.
  bool extract() {
    record()->smart_dialog = 1;
    const std::string model = folder.write("hubs30.xml", editorSbml(generateNetwork(NetworkShape::Hubs, 30)));
    testing::internal::CaptureStdout();
    const bool ready = extract_gates_from(record(), model.c_str());
    testing::internal::GetCapturedStdout();
    return ready && record()->gate_session->gate_count() == 4448u;
  }
  logic::ScratchFolder folder;
};

// What the canvas's network says as SBML, read back by libSBML.
std::string canvas_summary(BioNetwork *c, const logic::ScratchFolder &folder) {
  const std::string path = folder.path("canvas.xml");
  EXPECT_TRUE(save_sbml_file(*c->network, path, "canvas"));
  return sbml_summary(logic::read_file(path));
}

// The native text of the canvas's network once a repaint has settled its view.
std::string settled_native_text(BioNetwork *c) {
  if (c->shown()) gui::wait_for_expose(c);
  c->redraw();
  gui::pump();
  char *buffer = nullptr;
  std::size_t size = 0;
  FILE *memory = open_memstream(&buffer, &size);
  c->write_network_text(memory);
  std::fclose(memory);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// A native text without its first line, the network record and its origin.
std::string elements_of(const std::string &text) { return text.substr(text.find('\n') + 1); }

bool active(const Fl_Menu_Item *item) { return item && item->active(); }

bool has_text(const std::vector<std::string> &texts, const std::string &text) {
  for (const std::string &t : texts)
    if (t == text) return true;
  return false;
}

}  // namespace

TEST(FormulaMenu, ItemsAndTheirCallbacks) {
  LogicEditor e;
  MainWindow *r = e.record();
  struct Row {
    int position;
    Fl_Callback *callback;
    int dispatch;
    bool active;
  };
  const Row rows[] = {
      {kMenuFormula + 1, lorvex_set_depth_cb, 42, true},
      {kMenuFormula + 2, lorvex_extract_gates_cb, 43, true},
      {kMenuEnterFormula, cardane_bool_to_network_translate_cb, 44, false},
      {kMenuPreviousImplementation, cardane_previous_implementation_cb, 45, false},
      {kMenuNextImplementation, cardane_next_implementation_cb, 46, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(menu_table[row.position].label());
    EXPECT_EQ(menu_table[row.position].callback(), row.callback);
    EXPECT_EQ(menu_callbacks[row.dispatch], row.callback);
    EXPECT_EQ(menu_table[row.position].active() != 0, row.active);
  }
  EXPECT_EQ(r->formula_item, &menu_table[kMenuEnterFormula]);
  EXPECT_EQ(r->gate_session, nullptr);
  EXPECT_EQ(r->formula_dialog, nullptr);
  // Without a session the formula command has nothing to offer.
  cardane_bool_to_network_translate_cb(nullptr, e.data());
  EXPECT_EQ(r->formula_dialog, nullptr);
}

TEST(FormulaMenu, ExtractionBehindTheWaitWindowOnlyWhenTheModelChanged) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  const std::string model = e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("and.xml"));
  const std::string database = folder.path("and_gates.csv");
  {
    ExtractionWatch watch(r);
    ASSERT_TRUE(extract_gates_from(r, model.c_str()));
    EXPECT_TRUE(watch.worker_ran());
    EXPECT_GE(watch.turns_with_window, 3) << "the event loop turned while the worker ran";
    EXPECT_EQ(watch.message, "Extracting gates, please wait...");
  }
  EXPECT_EQ(Fl::modal(), nullptr);
  // The kinetics file was read (its rows give the gates) and deleted.
  EXPECT_NE(logic::read_file(database).find("\nE/S;2;A;B;1;P;AND;"), std::string::npos);
  EXPECT_EQ(platform::list_folder(e.editor.profile(), "tmp_kinetics*"), std::vector<std::string>{});
  ASSERT_NE(r->gate_session, nullptr);
  EXPECT_EQ(r->gate_session->gates_ready, 1);
  EXPECT_TRUE(active(r->formula_item));
  EXPECT_FALSE(active(r->previous_item));
  EXPECT_FALSE(active(r->next_item));
  EXPECT_EQ(entries_of(r->formula_dialog->input_choice), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(entries_of(r->formula_dialog->output_choice), std::vector<std::string>{"P"});

  // Unchanged model: the database is current and nothing runs.
  logic::set_time(model, 1000000);
  logic::set_time(database, 1000000);
  {
    ExtractionWatch watch(r);
    ASSERT_TRUE(extract_gates_from(r, model.c_str()));
    EXPECT_FALSE(watch.worker_ran());
    EXPECT_EQ(watch.turns_with_window, 0);
  }
  EXPECT_EQ(platform::file_status(database).modified, 1000000);
  EXPECT_TRUE(active(r->formula_item));

  // The model changed in the editor and was saved again: the extraction runs once more.
  e.canvas()->network->nodes()[0]->set_label("A");
  e.canvas()->save_file(model.c_str());
  logic::set_time(model, 2000000);
  {
    ExtractionWatch watch(r);
    ASSERT_TRUE(extract_gates_from(r, model.c_str()));
    EXPECT_TRUE(watch.worker_ran());
  }
  EXPECT_GT(platform::file_status(database).modified, 2000000);
}

// The gate lines of a database: every line after the first.
unsigned gate_lines(const std::string &database) {
  const std::string text = logic::read_file(database);
  EXPECT_EQ(text.rfind("metabolism;", 0), 0u) << database;
  unsigned lines = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1))
    ++lines;
  return lines;
}

TEST(FormulaMenu, ExtractGatesSaysHowManyGatesAndWhichFile) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  const struct {
    const char *what;
    std::string model;
    unsigned gates;  // at least this many; none means exactly none
  } cases[] = {
      {"gates", e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("and.xml")), 1},
      // Enzymes that only break their substrates down: no gate has an output.
      {"no gate", folder.write("breakdown.xml", logic::breakdown_reactions(3)), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = c.model.substr(0, c.model.rfind('.'));
    const std::string name = base.substr(base.rfind('/') + 1) + "_gates.csv";
    status_message(nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(extract_gates_from(r, c.model.c_str()));
    testing::internal::GetCapturedStdout();
    const unsigned n = gate_lines(base + "_gates.csv");
    if (c.gates) {
      EXPECT_GE(n, c.gates);
    } else {
      EXPECT_EQ(n, 0u);
    }
    EXPECT_EQ(status_text(), std::to_string(n) + (n == 1 ? " gate" : " gates") + " found, written to '" + name +
                                 "' beside the model");
    // Again with the database current: nothing runs, and the line still says what it holds.
    logic::set_time(c.model, 1000000);
    logic::set_time(base + "_gates.csv", 1000000);
    status_message(nullptr);
    ASSERT_TRUE(extract_gates_from(r, c.model.c_str()));
    EXPECT_EQ(status_text(), std::to_string(n) + (n == 1 ? " gate" : " gates") + " in '" + name +
                                 "' beside the model (up to date)");
  }
}

TEST(FormulaMenu, ImplementationsOpenInATab) {
  LogicEditor e;
  MainWindow *r = e.record();
  r->smart_dialog = 1;
  logic::ScratchFolder folder;
  struct Case {
    const char *model;
    const char *formula;  // typed
    std::vector<std::string> inputs, outputs;
  };
  const Case cases[] = {
      {"and_model.xml", "A.B", {"A", "B"}, {"P"}},
      // The inhibitor is no reactant: it is not offered, but may be typed.
      {"andnot_model.xml", "A.!I", {"A"}, {"P"}},
  };
  int tabs = r->tab_bar->tab_count();
  const std::string empty_network = settled_native_text(e.canvas());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formula);
    const std::string model = e.save_through_editor(logic::gates_data(c.model), folder.path(c.model));
    {
      ExtractionWatch watch(r);
      ASSERT_TRUE(extract_gates_from(r, model.c_str()));
      EXPECT_GE(watch.turns_with_window, 3) << "the wait window was up while the worker ran";
    }
    EXPECT_TRUE(platform::file_status(model.substr(0, model.rfind('.')) + "_gates.csv").exists);
    EXPECT_EQ(platform::list_folder(e.editor.profile(), "tmp_kinetics*"), std::vector<std::string>{});
    EXPECT_EQ(entries_of(r->formula_dialog->input_choice), c.inputs);
    EXPECT_EQ(entries_of(r->formula_dialog->output_choice), c.outputs);
    enter_formula(e, c.formula, "P");
    EXPECT_EQ(status_text(), "1 implementation found");
    EXPECT_EQ(implementation_count(r), 1);
    EXPECT_FALSE(active(r->previous_item)) << "a single implementation has no neighbour";
    EXPECT_FALSE(active(r->next_item));
    EXPECT_EQ(r->tab_bar->tab_count(), ++tabs);
    EXPECT_STREQ(r->current_tab->label_button->label(), "implementation.ssa");
    BioNetwork *c_canvas = e.canvas();
    EXPECT_EQ(c_canvas->document().file_name(), "implementation.ssa");
    EXPECT_EQ(c_canvas->document().modified(), 1);
    EXPECT_STREQ(r->window->label(), "implementation.ssa*");
    const std::string expected = sbml_summary(r->gate_session->implementation_text(0));
    EXPECT_NE(expected, "unreadable");
    EXPECT_EQ(canvas_summary(c_canvas, folder), expected);
    // The load is journalled in the new tab: undo leaves its empty network, redo the implementation.
    const std::string loaded = settled_native_text(c_canvas);
    c_canvas->undo();
    EXPECT_EQ(settled_native_text(c_canvas), empty_network);
    c_canvas->redo();
    EXPECT_EQ(settled_native_text(c_canvas), loaded);
  }

  // The species chosen in the dialog go in quoted, and the builder takes them so.
  cardane_bool_to_network_translate_cb(nullptr, e.data());
  FormulaInput *dialog = r->formula_dialog;
  choose_input(dialog, "A");
  formula_not_cb(nullptr, dialog);
  EXPECT_STREQ(dialog->formula_field->value(), "'A'!");
  formula_cancel_cb(nullptr, dialog);
  EXPECT_EQ(r->tab_bar->tab_count(), tabs);
}

TEST(FormulaMenu, StepsThroughImplementationsWithTheModifiedQuestion) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  ASSERT_NO_FATAL_FAILURE(enter_over_three_enzymes(e, folder));
  ASSERT_EQ(implementation_count(r), 3);
  EXPECT_EQ(status_text(), "3 implementations found");
  BioNetwork *c = e.canvas();
  std::vector<std::string> shown = {canvas_summary(c, folder)};
  EXPECT_EQ(shown[0], sbml_summary(r->gate_session->implementation_text(0)));
  EXPECT_FALSE(active(r->previous_item));
  EXPECT_TRUE(active(r->next_item));

  struct Step {
    Fl_Callback *command;
    bool modified;
    const char *answer;  // null: no question
    int index;
    bool previous, next;
  };
  const Step steps[] = {
      {cardane_next_implementation_cb, true, "Cancel", 0, false, true},  // declined: nothing changes
      {cardane_next_implementation_cb, true, "OK", 1, true, true},
      {cardane_next_implementation_cb, false, nullptr, 2, true, false},  // unmodified: no question
      {cardane_next_implementation_cb, true, nullptr, 2, true, false},   // at the end: nothing at all
      {cardane_previous_implementation_cb, true, "OK", 1, true, true},
      {cardane_previous_implementation_cb, false, nullptr, 0, false, true},
      {cardane_previous_implementation_cb, false, nullptr, 0, false, true},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(std::to_string(&s - steps));
    // Saved elsewhere, the network is unmodified.
    if (s.modified)
      c->mark_modified();
    else
      ASSERT_TRUE(c->save_file(folder.path("saved.net").c_str()));
    const std::string before = settled_native_text(c);
    const int from = implementation_index(r);
    gui::ModalScript answers(s.answer ? std::vector<gui::ModalScript::Step>{gui::ModalScript::press(s.answer)}
                                      : std::vector<gui::ModalScript::Step>{});
    s.command(nullptr, e.data());
    EXPECT_EQ(answers.handled(), s.answer ? 1 : 0);
    if (s.answer) {
      EXPECT_TRUE(has_text(answers.texts(), "Network not saved, still proceed ?"));
    }
    EXPECT_EQ(implementation_index(r), s.index);
    EXPECT_EQ(active(r->previous_item), s.previous);
    EXPECT_EQ(active(r->next_item), s.next);
    if (s.index == from) {
      EXPECT_EQ(settled_native_text(c), before);
      EXPECT_EQ(c->document().modified(), s.modified ? 1 : 0);
      continue;
    }
    EXPECT_EQ(c->document().file_name(), "implementation.xml");
    EXPECT_EQ(c->document().modified(), 1);
    EXPECT_EQ(canvas_summary(c, folder), sbml_summary(r->gate_session->implementation_text(s.index)));
    if (static_cast<int>(shown.size()) == s.index) shown.push_back(canvas_summary(c, folder));
    // Each load is journalled: undo gives back the network from before and redo the new one, every
    // element byte for byte. The journal puts an earlier load back at the origin it was recorded with,
    // not where its first repaint moved it, so the network record's own line is left out.
    const std::string after = settled_native_text(c);
    c->undo();
    EXPECT_EQ(elements_of(settled_native_text(c)), elements_of(before));
    c->redo();
    EXPECT_EQ(settled_native_text(c), after);
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_NE(shown[1], shown[2]);
  EXPECT_NE(shown[0], shown[2]);
}

TEST(FormulaMenu, FormulasWithoutImplementation) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  ASSERT_NO_FATAL_FAILURE(enter_over_three_enzymes(e, folder));
  ASSERT_EQ(implementation_count(r), 3);
  const int tabs = r->tab_bar->tab_count();

  struct Case {
    std::string formula;
    bool smart_dialog;
    std::string status;  // on the status line
    std::string box;     // in a box with "Close"
  };
  // 20 names, AND and OR in turn, every second name negated, read left to right: 1024 variants, within
  // the bound, so it is searched.
  std::string and_or;
  for (int i = 0; i < 20; ++i)
    and_or += std::string(i ? (i % 2 ? "+" : ".") : "") + (i % 2 ? "!x" : "x") + std::to_string(i);
  const std::string too_complex = "formula too complex: more than 100000 equivalent forms";
  // As long as the formula field lets it be, with sixteen negations that fold into ANDNOT or ORNOT:
  // 65536 variants within the bound on forms, each as long as the formula.
  std::string folding;
  for (int i = 0; i < 8187; ++i) folding += std::string(i % 512 == 256 ? "!" : "") + (i % 2 ? "b.(" : "a+(");
  folding += "c" + std::string(8187, ')');
  ASSERT_LE(folding.size(), 32767u);
  const std::string too_large = "formula too complex: its equivalent forms would hold more than 2000000 operators";
  const Case cases[] = {
      {"", false, "A boolean formula must be entered.", ""},
      // Refused within a second, before any search: the editor stays responsive.
      {logic::alternating_formula(20), true, too_complex, ""},
      {logic::alternating_formula(20), false, too_complex, ""},
      {folding, true, too_large, ""},
      {and_or, false, "", "No implementation found for P = " + and_or},
      {"A+B", true, "No implementation found for P = A+B", ""},
      {"A+B", false, "", "No implementation found for P = A+B"},
  };
  for (const Case &c : cases) {
    const std::string &formula = c.formula;
    SCOPED_TRACE(formula.substr(0, 60) + (c.smart_dialog ? " line" : " box"));
    r->smart_dialog = c.smart_dialog;
    status_message(nullptr);
    CloseBoxes answers;
    enter_formula(e, formula, "P");
    EXPECT_EQ(status_text(), c.status);
    EXPECT_EQ(answers.closed, c.box.empty() ? 0 : 1);
    if (!c.box.empty()) {
      EXPECT_TRUE(has_text(answers.texts, c.box));
    }
    EXPECT_EQ(r->tab_bar->tab_count(), tabs) << "no tab for no implementation";
  }
  // The empty formula left the earlier implementations alone; a search that found none replaced them.
  EXPECT_EQ(implementation_count(r), 0);
  EXPECT_FALSE(active(r->previous_item));
  EXPECT_FALSE(active(r->next_item));
  EXPECT_TRUE(active(r->formula_item));

  // The editor keeps working: the next formula loads as before.
  enter_formula(e, "A.B", "P");
  EXPECT_EQ(implementation_count(r), 3);
  EXPECT_EQ(r->tab_bar->tab_count(), tabs + 1);
}

TEST(FormulaMenu, AllTabsTakenLoadsIntoTheCurrentOne) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  const std::string model = e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("and.xml"));
  ASSERT_TRUE(extract_gates_from(r, model.c_str()));
  while (r->tab_bar->new_tab(nullptr) == 1) {
  }
  const int tabs = r->tab_bar->tab_count();
  ASSERT_EQ(tabs, kCanvasSlots);
  BioNetwork *current = e.canvas();
  enter_formula(e, "A.B", "P");
  EXPECT_EQ(status_text(), "Too much tabs: cannot create a new one");
  EXPECT_EQ(r->tab_bar->tab_count(), tabs);
  EXPECT_EQ(e.canvas(), current);
  EXPECT_EQ(current->document().file_name(), "implementation.ssa");
  EXPECT_STREQ(r->current_tab->label_button->label(), "implementation.ssa");
}

TEST(FormulaMenu, FailedExtractionsLeaveNothingCurrent) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  const std::string good = e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("good.xml"));
  const std::string over_limit = folder.write("limit.xml", logic::independent_reactions(241));
  const std::string no_reactions = folder.write("empty.xml", "<sbml>\n<model id=\"m\">\n</model>\n</sbml>\n");
  const std::string blocked = folder.copy(good, "blocked/m.xml");
  struct Case {
    const char *what;
    std::string model;
    bool smart_dialog;
    std::string message;
    bool format_error;
  };
  const Case cases[] = {
      {"missing model", folder.path("missing.xml"), true,
       "'" + folder.path("missing.xml") + "': format error", true},
      {"no reactions", no_reactions, false, "'" + no_reactions + "': format error", true},
      {"over the limit", over_limit, true, "too many enzyme codes: 241 (max = 240)", false},
      {"over the limit", over_limit, false, "too many enzyme codes: 241 (max = 240)", false},
      {"unwritable folder", blocked, true,
       "Cannot write the gate database " + folder.path("blocked/m_gates.csv"), false},
  };
  const int tabs = r->tab_bar->tab_count();
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.smart_dialog ? " line" : " box"));
    // A good session with implementations first: the failure must take all of it away.
    r->smart_dialog = 0;
    ASSERT_TRUE(extract_gates_from(r, good.c_str()));
    enter_formula(e, "A.B", "P");
    ASSERT_EQ(implementation_count(r), 1);

    r->smart_dialog = c.smart_dialog;
    // The folder refuses the database: as a folder of its own where the file must go (which stops
    // root too), and without write permission.
    mkdir(folder.path("blocked/m_gates.csv").c_str(), 0700);
    chmod(folder.path("blocked").c_str(), 0500);
    const bool box = c.format_error || !c.smart_dialog;
    CloseBoxes answers;
    status_message(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(extract_gates_from(r, c.model.c_str()));
    testing::internal::GetCapturedStdout();
    chmod(folder.path("blocked").c_str(), 0700);
    EXPECT_EQ(answers.closed, box ? 1 : 0);
    if (box) {
      EXPECT_TRUE(has_text(answers.texts, c.message));
    }
    if (!c.format_error) {
      EXPECT_EQ(status_text(), c.message);
    }
    EXPECT_EQ(r->gate_session, nullptr);
    EXPECT_FALSE(active(r->formula_item));
    EXPECT_FALSE(active(r->previous_item));
    EXPECT_FALSE(active(r->next_item));
    EXPECT_TRUE(entries_of(r->formula_dialog->input_choice).empty());
    EXPECT_TRUE(entries_of(r->formula_dialog->output_choice).empty());
    EXPECT_EQ(r->tab_bar->tab_count(), tabs + 1 + (&c - cases)) << "only the good formulas' tabs";
    const std::string base = c.model.substr(0, c.model.rfind('.'));
    const platform::FileStatus database = platform::file_status(base + "_gates.csv");
    EXPECT_TRUE(!database.exists || database.is_directory) << "no database left by the failure";
    EXPECT_EQ(platform::list_folder(e.editor.profile(), "tmp_kinetics*"), std::vector<std::string>{});
    // Stepping is off and the formula command does nothing.
    cardane_next_implementation_cb(nullptr, e.data());
    cardane_bool_to_network_translate_cb(nullptr, e.data());
    EXPECT_FALSE(r->formula_dialog->shown());
  }
}

TEST(FormulaMenu, ModelChosenOnTheDialogLine) {
  LogicEditor e;
  MainWindow *r = e.record();
  r->smart_dialog = 1;
  logic::ScratchFolder folder;
  const std::string model = e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("and.xml"));
  // The question starts in the model's folder: "and." names the one model, which ends it.
  remember_directory(model.c_str());
  {
    // Cancelled: nothing happens.
    ModalScript answer({script::type(r->window, "x"), script::ctrl_g(r->window)});
    lorvex_extract_gates_cb(nullptr, e.data());
  }
  EXPECT_EQ(r->gate_session, nullptr);
  EXPECT_EQ(r->formula_dialog, nullptr);
  // A database newer than the model: the session is made without any extraction.
  logic::write_file(folder.path("and_gates.csv"),
                    logic::read_file(logic::gates_data("and_gates.golden.csv")));
  logic::set_time(model, 1000);
  {
    ExtractionWatch watch(r);
    ModalScript answer({script::type(r->window, "and.")});
    lorvex_extract_gates_cb(nullptr, e.data());
    EXPECT_FALSE(watch.worker_ran());
  }
  ASSERT_NE(r->gate_session, nullptr);
  EXPECT_EQ(r->gate_session->model_path(), model);
  EXPECT_EQ(r->gate_session->gates_ready, 1);
  EXPECT_TRUE(active(r->formula_item));
  EXPECT_EQ(r->formula_dialog->user_data(), e.data());
  EXPECT_EQ(r->formula_dialog->gate_slot, &r->gate_session);
  EXPECT_EQ(r->formula_dialog->result_callback, formula_result_cb);
}

TEST(FormulaMenu, ReactionsPerGate) {
  LogicEditor e;
  MainWindow *r = e.record();
  reactions_per_gate = 3;
  struct Case {
    const char *answer;
    int kept;
  };
  const Case cases[] = {{"5", 5}, {"0", 5}, {"8", 5}, {"x", 5}, {"1", 1}, {"7", 7}, {"", 7}};
  // In the form: an integer field offering the current value.
  r->smart_dialog = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    lorvex_set_depth_cb(nullptr, e.data());
    Dialog *form = r->form;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->shown());
    EXPECT_STREQ(form->fields[0]->label(), "#Reactions/Gate (1 -> 7)");
    EXPECT_EQ(std::atoi(form->fields[0]->value()), reactions_per_gate);
    EXPECT_EQ(form->fields[0]->type(), FL_INT_INPUT);
    form->fields[0]->value(c.answer);
    Dialog::ok_cb(form->ok_button, form);
    EXPECT_EQ(reactions_per_gate, c.kept);
  }
  // On the dialog line: the current value is offered, the answer replaces it.
  r->smart_dialog = 1;
  reactions_per_gate = 3;
  {
    ModalScript answer({[&] { EXPECT_STREQ(r->dialog_line->input->value(), "3"); },
                        script::backspace(r->window), script::type(r->window, "6"),
                        script::enter(r->window)});
    lorvex_set_depth_cb(nullptr, e.data());
  }
  EXPECT_EQ(reactions_per_gate, 6);
  {
    ModalScript answer(
        {script::backspace(r->window), script::type(r->window, "9"), script::enter(r->window)});
    lorvex_set_depth_cb(nullptr, e.data());
  }
  EXPECT_EQ(reactions_per_gate, 6);
  reactions_per_gate = 3;
}

namespace {

// The worker held until the extraction is asked to end, so that the quit meets it at work; after two
// minutes without, let go, so that the test fails instead of hanging.
void hold_until_stopped() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!stopExtraction.load() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void quit_now(void *data) { quit_cb(nullptr, data); }

}  // namespace

TEST(FormulaMenu, QuitDuringAnExtractionEndsItAndLeavesNoWorkingFile) {
  LogicEditor e;
  MainWindow *r = e.record();
  logic::ScratchFolder folder;
  const std::string model = e.save_through_editor(logic::gates_data("and_model.xml"), folder.path("and.xml"));
  gate_extraction(r).worker_hook = hold_until_stopped;
  // The quit comes from the event loop that the extraction keeps turning.
  Fl::add_timeout(0.01, quit_now, e.data());
  {
    CloseBoxes answers;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(extract_gates_from(r, model.c_str()));
    testing::internal::GetCapturedStdout();
  }
  if (r->gate_extraction) r->gate_extraction->worker_hook = nullptr;
  Fl::remove_timeout(quit_now, e.data());
  EXPECT_EQ(gui::EditorSession::exit_code(), 0);
  EXPECT_FALSE(stopExtraction.load());
  // Ended before its first run: no database, and the kinetics file deleted as always.
  EXPECT_FALSE(platform::file_status(folder.path("and_gates.csv")).exists);
  EXPECT_EQ(r->gate_session, nullptr);
  EXPECT_EQ(platform::list_folder(e.editor.profile(), "*"), std::vector<std::string>{});
}

TEST(FormulaMenu, TheWindowIsServedWhileARequestRunsUntilTheUserGivesItUp) {
  HubsEditor e;
  ASSERT_TRUE(e.extract());
  MainWindow *r = e.record();
  // The implementations of an earlier request, which a request given up leaves as they were.
  enter_formula(e, "ATP", "ADP");
  ASSERT_EQ(implementation_count(r), 15);
  const int tabs = r->tab_bar->tab_count();
  struct Way {
    const char *what;
    std::function<void(PleaseWait *)> give_up;
  };
  const Way ways[] = {
      {"Escape",
       [](PleaseWait *wait) {
         gui::display_key(wait, FL_Escape, true);
         gui::display_key(wait, FL_Escape, false);
       }},
      {"Cancel",
       [](PleaseWait *wait) {
         const Fl_Button *b = wait->cancel_button;
         gui::click(wait, b->x() + b->w() / 2, b->y() + b->h() / 2);
       }},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.what);
    // Unbounded, the chains of pass-through gates from M000 to NAD would keep the search going for hours.
    r->gate_session->request.max_choices = std::numeric_limits<std::uint64_t>::max();
    status_message(nullptr);
    RequestWatch watch(e.canvas(), way.give_up);
    enter_formula(e, "M000", "NAD");
    EXPECT_EQ(watch.message, "Searching implementations, please wait...");
    EXPECT_TRUE(watch.drawing) << "the window redrew a second into the search: " << watch.redraws;
    EXPECT_EQ(status_text(), "Formula search given up");
    EXPECT_FALSE(r->gate_session->request.running());
    EXPECT_EQ(implementation_count(r), 15);
    EXPECT_TRUE(active(r->next_item)) << "the earlier implementations are still there to step through";
    EXPECT_EQ(r->tab_bar->tab_count(), tabs);
  }
}

// Past its bound of gate choices a request is stopped with what it found, which opens in a tab as any
// implementation does (the load journalled), or with nothing; the requests of a sum of the network's two
// shared metabolites are answered at once.
TEST(FormulaMenu, ARequestPastItsBoundIsStoppedWithWhatItFound) {
  HubsEditor e;
  ASSERT_TRUE(e.extract());
  MainWindow *r = e.record();
  struct Case {
    const char *formula, *output;
    std::uint64_t bound;  // 0: the builder's own
    std::string status;
    int found;
  };
  // Ten reactions lie between M000 and M010 and a gate spans at most three: its first implementation
  // is found once the search has weighed 13565 gate choices (the gates it tries, those its look-ahead
  // examines, and those of the lists of candidates it draws up).
  const Case cases[] = {
      {"M000", "M010", 13564, "formula search stopped: more than 13564 gate choices", 0},
      {"M000", "M010", 13565, "formula search stopped: more than 13565 gate choices; 1 implementation found",
       1},
      {"M000", "NAD", 0, "formula search stopped: more than 30000000 gate choices; 1 implementation found",
       1},
      {"ATP+NADH", "ADP", 0, "No implementation found for ADP = ATP+NADH", 0},
      {"ATP+NADH", "NAD", 0, "No implementation found for NAD = ATP+NADH", 0},
  };
  const std::string empty_network = settled_native_text(e.canvas());
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.output) + " = " + c.formula);
    r->gate_session->request.max_choices = c.bound;
    const int tabs = r->tab_bar->tab_count();
    status_message(nullptr);
    enter_formula(e, c.formula, c.output);
    EXPECT_EQ(status_text(), c.status);
    EXPECT_EQ(implementation_count(r), c.found);
    EXPECT_EQ(r->tab_bar->tab_count(), tabs + (c.found ? 1 : 0));
    if (!c.found) continue;
    BioNetwork *c_canvas = e.canvas();
    EXPECT_EQ(canvas_summary(c_canvas, e.folder), sbml_summary(r->gate_session->implementation_text(0)));
    const std::string loaded = settled_native_text(c_canvas);
    c_canvas->undo();
    EXPECT_EQ(settled_native_text(c_canvas), empty_network);
    c_canvas->redo();
    EXPECT_EQ(settled_native_text(c_canvas), loaded);
  }
}

TEST(FormulaMenu, QuitDuringARequestGivesItUp) {
  HubsEditor e;
  ASSERT_TRUE(e.extract());
  MainWindow *r = e.record();
  r->gate_session->request.max_choices = std::numeric_limits<std::uint64_t>::max();
  void *data = e.data();
  RequestWatch watch(e.canvas(), [data](PleaseWait *) { quit_cb(nullptr, data); });
  enter_formula(e, "M000", "NAD");
  EXPECT_TRUE(watch.acted);
  EXPECT_EQ(gui::EditorSession::exit_code(), 0);
  EXPECT_EQ(status_text(), "Formula search given up");
  ASSERT_NE(r->gate_session, nullptr);
  EXPECT_FALSE(r->gate_session->request.running());
}
