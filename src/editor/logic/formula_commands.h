// The Formula menu's commands beyond their menu callbacks: the answers of their forms, the worker of
// the gate extraction, the result of the formula dialog, and the state they share.
#pragma once

#include <atomic>
#include <thread>

class FormulaInput;
class GateSession;
class PleaseWait;
struct MainWindow;

// The gate extraction of one main window: its worker, the flag the worker raises when done, and the
// wait window shown meanwhile. While the worker runs it owns the session: no command may touch it, nor
// start another extraction.
class GateExtraction {
 public:
  GateExtraction() = default;
  // Ends a running extraction and frees the wait window.
  ~GateExtraction();
  GateExtraction(const GateExtraction &) = delete;
  GateExtraction &operator=(const GateExtraction &) = delete;

  // Extracts the session's gates on a worker while the event loop keeps dispatching behind the wait
  // window; answers whether the gates are ready.
  bool run(GateSession *session);
  bool running() const { return running_; }
  // Ends a running extraction after its current run and joins its worker; the extraction fails and
  // leaves no database (the kinetics file is deleted as always). The command that started it goes on
  // once the event loop returns to it.
  void end();

  // Called on the worker before the extraction when set; null in the program. A test holds the worker
  // with it while it watches the event loop turn.
  void (*worker_hook)() = nullptr;

 private:
  std::atomic<bool> done_{true};
  bool running_ = false;
  // Joined by run or, when the editor ends meanwhile, by end.
  std::thread worker_;
  PleaseWait *wait_window_ = nullptr;  // made on first use

  friend void *gate_extraction_thread(GateExtraction *extraction, GateSession *session);
};

// The record's gate extraction, made on first use.
GateExtraction &gate_extraction(MainWindow *record);

// The implementation shown and how many the last formula found: both 0 without a gate session.
int implementation_index(const MainWindow *record);
int implementation_count(const MainWindow *record);

// The reactions-per-gate form's answer: an integer from 1 to 7 is taken, anything else ignored.
void set_depth_value_cb(const char *const *values, int count);

// Body of the gate-extraction worker: the hook, the session's extraction, then the extraction's done
// flag raised and the event loop woken. Touches no widget. Answers null.
void *gate_extraction_thread(GateExtraction *extraction, GateSession *session);

// Ends the workers of the record's Formula menu (of the main window when none is given): a running gate
// extraction (see GateExtraction::end), and a running formula request, which is given up and joined.
void end_gate_extraction(MainWindow *record);
void end_gate_extraction();

// "Extract Gates" once the model is chosen: a new gate session for it, its gates extracted when the
// database is not current, the formula dialog given its species. Answers whether formulas can now be
// entered; on failure, with its report, the record has no session.
bool extract_gates_from(MainWindow *record, const char *model_path);

// The formula dialog's result callback: the implementations of formula into output, searched on a
// worker behind the wait window, which can give the search up; the first one opened in a new tab.
void formula_result_cb(FormulaInput *dialog, const char *formula, const char *output);

// Frees what the Formula commands made (gate session, formula dialog, the extraction and its wait
// window).
void release_logic_design(MainWindow *record);
