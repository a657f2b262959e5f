// The view's side of the undo journal: the selection and origin each record is written with, and what
// the canvas does with the view the document hands back after undo, redo or a refused change.
#include <string>

#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"

namespace {
const char kRefused[] = "The undo journal cannot be written: the change is refused.";
}  // namespace

void BioNetwork::remove_abandoned_journals() { Journal::remove_abandoned(); }

// Copies the view's origin and selection into a fresh JournalView; each record, undo or redo call
// hands this to the document, which may fill it back with another view and set its replaced and
// refused members.
JournalView BioNetwork::journal_view() const {
  JournalView view;
  view.x = network->x;
  view.y = network->y;
  view.selection = selection;
  return view;
}

void BioNetwork::forget_network_view() {
  forget_element_pointers();
  edit_mode = 0;
  cached_centre[0] = cached_centre[1] = kNoCentre;
}

// Element pointers are dropped before the selection is replaced. A rebuilt network also resets the
// edit mode and the cached centre. Replaced labels only end text editing (edit mode 2). The
// selection is moved out of the view, so the view's copy is empty afterwards.
void BioNetwork::apply(JournalView &view) {
  switch (view.replaced) {
    case JournalView::Replaced::network:
      forget_network_view();
      break;
    case JournalView::Replaced::labels:
      forget_element_pointers();
      if (edit_mode == 2) edit_mode = 0;
      break;
    case JournalView::Replaced::nothing:
      break;
  }
  selection = std::move(view.selection);
  network->x = view.x;
  network->y = view.y;
  report_selection_count();
}

void BioNetwork::report_refusal() {
  if (alert_callback)
    alert_callback(this, kRefused);
  else
    status_message("%s", kRefused);
}

// Returns false in both cases, so each `record || refused` chain below yields false whenever the
// record was not written; callers must then stop using element pointers they hold.
bool BioNetwork::refused(JournalView &view) {
  if (!view.refused) return false;
  // Taken back before anything is shown: the message's own event loop repaints the canvas.
  apply(view);
  redraw();
  report_refusal();
  return false;
}

// On success the document keeps the view and true is returned; otherwise the refused branch
// restores the view the document handed back.
bool BioNetwork::journal_snapshot() {
  JournalView view = journal_view();
  return document_.record_snapshot(view) || refused(view);
}

bool BioNetwork::journal_selection() {
  JournalView view = journal_view();
  return document_.record_selection(view) || refused(view);
}

bool BioNetwork::journal_move(std::int32_t dx, std::int32_t dy) {
  JournalView view = journal_view();
  return document_.record_move(dx, dy, view) || refused(view);
}

bool BioNetwork::journal_value(std::uint32_t kind, GraphBase *element, std::uint32_t value) {
  JournalView view = journal_view();
  return document_.record_value(kind, element, value, view) || refused(view);
}

bool BioNetwork::journal_labels(GraphBase *element) {
  JournalView view = journal_view();
  return document_.record_labels(element, view) || refused(view);
}

bool BioNetwork::set_duration(std::uint32_t seconds) {
  JournalView view = journal_view();
  return document_.set_duration(seconds, view) || refused(view);
}

// When the document has nothing to undo, the view and canvas stay untouched. Otherwise the
// returned view is applied and the line being edited is let go, since its text may have been
// replaced.
void BioNetwork::undo() {
  JournalView view = journal_view();
  if (!document_.undo(view)) return;
  apply(view);
  edited_line = nullptr;
}

void BioNetwork::redo() {
  JournalView view = journal_view();
  if (!document_.redo(view)) return;
  apply(view);
  edited_line = nullptr;
}
