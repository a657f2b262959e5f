#include "editor/commands/toolkit_file_chooser.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Window.H>

namespace {

// The toolkit chooser's filter, "Name (pattern)" entries apart by tabs, from the platform chooser's
// "Name\tpattern" lines.
std::string toolkit_filter(const char *filter) {
  std::string entries;
  const std::string lines = filter ? filter : "";
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    const std::string entry =
        tab == std::string::npos ? line : line.substr(0, tab) + " (" + line.substr(tab + 1) + ")";
    if (!entry.empty()) entries += (entries.empty() ? "" : "\t") + entry;
    start = end + 1;
  }
  return entries;
}

std::string with_slash(const std::string &folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

void ToolkitFileChooser::make() {
  // Left to the end of the process: a window deleted by the exit's static destruction could find the
  // toolkit already gone.
  chooser_ = new Fl_File_Chooser(".", "*", Fl_File_Chooser::SINGLE, "");
  field_ = first_widget_of<Fl_File_Input>(chooser_->newButton->top_window());
  if (!field_) return;
  chooser_callback_ = field_->callback();
  chooser_data_ = field_->user_data();
  field_->callback(field_changed, this);
}

std::string ToolkitFileChooser::ask(const char *title, const char *filter, bool save,
                                    const std::string &folder, const std::string &name) {
  if (!chooser_) make();
  chooser_->label(title);
  chooser_->type(save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE);
  chooser_->filter(toolkit_filter(filter).c_str());
  chooser_->preview(0);
  chooser_->directory(folder.c_str());
  // An empty field shows the folder once the chooser is shown; a name offered is put in it with its
  // folder, which the chooser then shows.
  if (field_) field_->value("");
  if (!name.empty()) chooser_->value((with_slash(folder) + name).c_str());
  chooser_->show();
  // Typing goes after the folder, or replaces the name offered alone (wherever the focus put the cursor).
  if (field_) field_->position(field_->size(), field_->size() - static_cast<int>(name.size()));
  while (chooser_->shown()) Fl::wait();
  const char *chosen = chooser_->value();
  if (!chosen || !*chosen) return std::string();
  if (chosen[0] == '/') return chosen;
  return with_slash(chooser_->directory() ? chooser_->directory() : folder) + chosen;
}

void ToolkitFileChooser::anchor_name() {
  const std::string text = field_->value();
  const char *folder = chooser_->directory();
  if (text.empty() || text[0] == '/' || !folder || !*folder) return;
  const std::string prefix = with_slash(folder);
  const int shift = static_cast<int>(prefix.size());
  const int position = field_->position(), mark = field_->mark();
  field_->value((prefix + text).c_str());
  field_->position(position + shift, mark + shift);
}

void ToolkitFileChooser::field_changed(Fl_Widget *field, void *data) {
  auto *self = static_cast<ToolkitFileChooser *>(data);
  Fl_Input *input = self->field_;
  self->anchor_name();
  const std::string given = input->value();
  const int position = input->position(), mark = input->mark();
  const bool all_selected = position == 0 && mark == input->size();
  if (self->chooser_callback_) self->chooser_callback_(field, self->chooser_data_);
  // Where the name holds "~" or "$" the chooser sets the field anew (the name expanded), all of it
  // selected and the cursor at its start, where the next key would replace it whole: the cursor goes
  // back where the typing left it, or after the name the expansion changed.
  if (!all_selected && input->size() > 0 && input->position() == 0 && input->mark() == input->size()) {
    if (given == input->value())
      input->position(position, mark);
    else
      input->position(input->size());
  }
}
