// The Formula menu's commands beyond their menu callbacks: the answers of their forms, the worker of
// the gate extraction, the result of the formula dialog, and the state they share.
#pragma once

class Dialog;
class FormulaInput;
struct MainWindow;

// The implementation shown and how many the last formula found.
extern int implementation_index;
extern int implementation_count;

// The reactions-per-gate form's answer: an integer from 1 to 7 is taken, anything else ignored.
void set_depth_value_cb(Dialog *form, const char *const *values, int count);

// Called on the worker thread before the extraction when set; null in the program. A test holds the
// worker with it while it watches the event loop turn.
extern void (*gate_worker_hook)();

// Body of the gate-extraction worker: extracts the session's gates, then raises the done flag and wakes
// the event loop. Touches no widget. Answers null.
void *gate_extraction_thread(void *session);

// Ends a running gate extraction after its current run and joins its worker; the extraction fails and
// leaves no database (the kinetics file is deleted as always). The command that started it goes on
// once the event loop returns to it.
void end_gate_extraction();

// "Extract Gates" once the model is chosen: a new gate session for it, its gates extracted when the
// database is not current, the formula dialog given its species. Answers whether formulas can now be
// entered; on failure, with its report, the record has no session.
bool extract_gates_from(MainWindow *record, const char *model_path);

// The formula dialog's result callback: the implementations of formula into output, the first one
// opened in a new tab.
void formula_result_cb(FormulaInput *dialog, const char *formula, const char *output);

// Frees what the Formula commands made (gate session, formula dialog, wait window).
void release_logic_design(MainWindow *record);
