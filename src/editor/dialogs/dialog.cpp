#include "editor/dialogs/dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>
#include <cstring>

#include "editor/dialogs/dialog_host.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"

namespace {
constexpr int kRow = 29;  // a field of 25 and the pack's spacing of 4

void box_yes_cb(Fl_Widget *button, void *yes) {
  *static_cast<bool *>(yes) = true;
  button->window()->hide();
}

void box_no_cb(Fl_Widget *button, void *yes) {
  *static_cast<bool *>(yes) = false;
  button->window()->hide();
}

// A modal box with the question and two buttons, yes on the left; Enter presses the default one,
// Escape and closing the box answer no.
bool choice_box(const char *question, const char *yes_label, const char *no_label, bool default_yes) {
  bool yes = false;
  Fl_Double_Window box(400, 100);
  Fl_Box *text = new Fl_Box(15, 10, 370, 45);
  text->copy_label(question ? question : "");
  text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  Fl_Button *yes_button = default_yes ? new Fl_Return_Button(205, 65, 85, 25) : new Fl_Button(205, 65, 85, 25);
  Fl_Button *no_button = default_yes ? new Fl_Button(300, 65, 85, 25) : new Fl_Return_Button(300, 65, 85, 25);
  yes_button->label(yes_label);
  no_button->label(no_label);
  yes_button->callback(box_yes_cb, &yes);
  no_button->callback(box_no_cb, &yes);
  box.end();
  box.set_modal();
  Fl_Button *preset = default_yes ? yes_button : no_button;
  box.hotspot(preset);
  box.show();
  preset->take_focus();
  while (box.shown()) Fl::wait();
  return yes;
}
}  // namespace

Dialog::Dialog(int width, int count, const char *title) : Fl_Double_Window(width, 100) {
  if (title) copy_label(title);
  count = std::clamp(count, 1, max_fields);
  field_count = count;
  field_pack = new Fl_Pack(200, 0, width - 210, 0);
  field_pack->type(Fl_Pack::VERTICAL);
  field_pack->spacing(4);
  int rows_height = 0;
  for (int i = 0; i < max_fields; ++i) {
    labels[i] = "l" + std::to_string(i + 1) + " ";
    TextInput *field = fields[i] = new TextInput(0, 0, width - 210, 25);
    field->copy_label(labels[i].c_str());
    field->labeltype(FL_EMBOSSED_LABEL);
    field->hook_data = this;
    field->change_hook = field_changed_cb;
    field->cancel_hook = field_cancel_cb;
    field->navigation_hook = field_key_cb;
    if (i < count)
      rows_height += kRow;
    else
      field->hide();
  }
  field_pack->end();
  field_pack->size(width - 210, rows_height);
  cancel_button = new Fl_Button(10, rows_height + 4, 80, 25, "Cancel");
  cancel_button->labeltype(FL_EMBOSSED_LABEL);
  cancel_button->callback(cancel_cb, this);
  info_box = new Fl_Box(94, rows_height + 4, 80, 25);
  info_box->box(FL_NO_BOX);
  info_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  ok_button = new Fl_Return_Button(width - 90, rows_height + 4, 80, 25, "Ok");
  ok_button->labeltype(FL_EMBOSSED_LABEL);
  ok_button->callback(ok_cb, this);
  end();
  // Escape and the window manager's close request come here instead of the toolkit's plain hide.
  callback(window_close_cb);
  // The form places its children itself when it changes size.
  resizable(nullptr);
  size(width, rows_height + 33);
  set_modal();
}

void Dialog::begin(Use use) {
  if (in_use_) close(false);
  use_ = std::move(use);
  in_use_ = true;
  const bool report_changes = static_cast<bool>(use_.change);
  for (TextInput *field : fields) {
    field->notify_changes = report_changes;
    field->input_type(FL_NORMAL_INPUT);
  }
}

void Dialog::close(bool accepted) {
  // The handlers leave the form before one runs: a handler that begins a new use, or hides the form
  // again, finds nothing of this one.
  Use ended = std::move(use_);
  use_ = Use();
  const bool was_in_use = in_use_;
  in_use_ = false;
  for (TextInput *field : fields) field->notify_changes = false;
  fill_values();
  if (shown()) Fl_Double_Window::hide();
  if (!was_in_use) return;
  if (accepted) {
    if (ended.ok) ended.ok(values, field_count);
  } else if (ended.cancel) {
    ended.cancel();
  }
}

void Dialog::hide() {
  if (in_use_)
    close(false);
  else
    Fl_Double_Window::hide();
}

int Dialog::handle(int event) {
  // A field's own Ctrl+G has closed the form already and left the key to its parents, this window
  // among them; a button ignores the key.
  if (event == FL_KEYBOARD && Fl::event_state(FL_CTRL | FL_ALT | FL_META) == FL_CTRL &&
      (Fl::event_key() == 'g' || Fl::event_key() == 'G')) {
    close(false);
    return 1;
  }
  return Fl_Double_Window::handle(event);
}

void Dialog::set_input_types(const int *types, int count) {
  if (!types) return;
  if (count < 2) {
    fields[0]->input_type(types[0]);
    return;
  }
  for (int i = 0; i < std::min(count, max_fields); ++i) fields[i]->input_type(types[i]);
}

void Dialog::set_info(const char *text) {
  info_text = text ? text : "";
  info_box->label(info_text.c_str());
  info_box->redraw();
}

void Dialog::layout(int count, int longest_label) {
  count = std::clamp(count, 1, max_fields);
  field_count = count;
  for (int i = 0; i < max_fields; ++i) {
    if (i < count)
      fields[i]->show();
    else
      fields[i]->hide();
  }
  const int rows_height = kRow * count;
  const int pack_width = field_pack->w();
  const int labels_width = 6 * longest_label;
  field_pack->resize(labels_width + 40, 0, pack_width, rows_height);
  // Placed now as the pack would place them when it draws: the hotspot and callers read the fields'
  // places before the form is first drawn.
  int row_y = field_pack->y();
  for (int i = 0; i < count; ++i) {
    fields[i]->resize(field_pack->x(), row_y, pack_width, fields[i]->h());
    row_y += fields[i]->h() + field_pack->spacing();
  }
  cancel_button->position(10, rows_height + 4);
  info_box->resize(100, rows_height + 4, pack_width + labels_width - 150, 25);
  ok_button->position(pack_width + labels_width - 40, rows_height + 4);
  size(pack_width + labels_width + 50, rows_height + 33);
  redraw();
}

void Dialog::show_form(const char *const *form_labels, const char *const *form_values, int count) {
  count = std::clamp(count, 1, max_fields);
  int longest = 0;
  for (int i = 0; i < count; ++i) {
    if (form_labels && form_labels[i]) fields[i]->copy_label(form_labels[i]);
    fields[i]->value(form_values && form_values[i] ? form_values[i] : "");
    const char *label = fields[i]->label();
    longest = std::max(longest, label ? static_cast<int>(std::strlen(label)) : 0);
  }
  layout(count, longest);
  set_info("");
  hotspot(fields[0]);
  show();
  fields[0]->take_focus();
}

void Dialog::fill_values() {
  for (int i = 0; i < max_fields; ++i) values[i] = i < field_count ? fields[i]->value() : nullptr;
}

void Dialog::ok_cb(Fl_Widget *, void *data) { static_cast<Dialog *>(data)->close(true); }

void Dialog::cancel_cb(Fl_Widget *, void *data) { static_cast<Dialog *>(data)->close(false); }

void Dialog::window_close_cb(Fl_Widget *window, void *) { static_cast<Dialog *>(window)->close(false); }

void Dialog::field_cancel_cb(TextInput *, void *data) { static_cast<Dialog *>(data)->close(false); }

void Dialog::field_changed_cb(TextInput *, void *data, int, int character) {
  Dialog *d = static_cast<Dialog *>(data);
  if (!d->use_.change) return;
  d->fill_values();
  // A copy: the handler may end the use, and with it the handler itself.
  const auto change = d->use_.change;
  change(d->values, d->field_count, character);
}

void Dialog::field_key_cb(TextInput *, void *data, int key, int state) {
  Dialog *d = static_cast<Dialog *>(data);
  if (!d->use_.navigate) return;
  const auto navigate = d->use_.navigate;
  navigate(key, state);
}

bool ask_yes_no(const char *question, const char *line_suffix, const char *box_suffix, DialogHost *record) {
  if (!question) question = "";
  if (record && record->smart_dialogs() && record->question_line()) {
    Query *line = record->question_line();
    const std::string prompt = std::string(question) + " " + (line_suffix ? line_suffix : "");
    const char *answer = line->ask(record->question_window(), prompt.c_str(), Query::incremental_mode, nullptr,
                                   record->yes_by_default() ? "\001Yes" : "\001No", false, false);
    return answer && (answer[0] == 'y' || answer[0] == 'Y');
  }
  // As on the line, the default answer keeps the work unless yes is asked for by default.
  const std::string text = std::string(question) + " " + (box_suffix ? box_suffix : "");
  return choice_box(text.c_str(), "OK", "Cancel", record && record->yes_by_default());
}

bool ask_yes_no_box(const char *question, bool default_yes) { return choice_box(question, "Yes", "No", default_yes); }
