// The File menu's commands on the current canvas: insert a file or a picture, save, save as, and
// export the drawing as SVG or PDF.
#include <FL/fl_ask.H>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "document/drawing.h"
#include "document/graph_base.h"
#include "document/line.h"
#include "document/network.h"
#include "document/pdf_device.h"
#include "document/picture.h"
#include "document/ssa_writer.h"
#include "document/status.h"
#include "document/svg_device.h"
#include "editor/canvas/bio_network.h"
#include "editor/document/network_document.h"
#include "editor/commands/command_questions.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_button.h"
#include "platform/platform.h"
#include "platform/save_message.h"

namespace {

// Draws the network once on the installed file device, from the origin.
void draw_for_export(BioNetwork *c) {
  const float x = c->network->x, y = c->network->y;
  c->network->x = 0;
  c->network->y = 0;
  c->exporting = 1;
  c->draw();
  c->exporting = 0;
  c->network->x = x;
  c->network->y = y;
}

// An export: on failure reason says why; once written, note says what the file holds otherwise than the
// screen shows, or what of the file's former state could not be kept (empty when nothing).
bool export_svg(BioNetwork *c, const std::string &path, std::string &reason, std::string &note) {
  const auto width = static_cast<std::uint32_t>(c->network->width() + 13);
  const auto height = static_cast<std::uint32_t>(c->network->height() + 12);
  auto device = std::make_unique<SvgDevice>(width, height);
  svg_device = device.get();
  bool written = device->open(path.c_str());
  if (written) {
    draw_for_export(c);
    written = device->close();
  }
  svg_device = nullptr;
  (written ? note : reason) = written ? platform::last_save_note() : platform::last_save_failure();
  return written;
}

bool export_pdf(BioNetwork *c, const std::string &path, std::string &reason, std::string &note) {
  const float width = c->network->width() + 13;
  const auto height = static_cast<float>(c->network->height() + 12);
  auto device = std::make_unique<PdfDevice>(width, height);
  pdf_device = device.get();
  bool written = device->open(path.c_str());
  if (written) {
    draw_for_export(c);
    written = device->save();
  }
  pdf_device = nullptr;
  if (!written) {
    reason = device->failed ? device->failure_reason() : platform::last_save_failure();
    return false;
  }
  note = device->scaled_note();
  const std::string kept = platform::last_save_note();
  if (!kept.empty()) note += (note.empty() ? "" : "; ") + kept;
  // The note takes the place of the device's own words about pictures left out: it keeps their count.
  const std::size_t left_out = device->left_out().size();
  if (!note.empty() && left_out > 0)
    note += "; " + std::to_string(left_out) + (left_out == 1 ? " picture" : " pictures") + " left out";
  return true;
}

// The record's default answer to yes/no questions, No while the object lives.
class DefaultNo {
 public:
  explicit DefaultNo(MainWindow *r) : r_(r), saved_(r ? r->default_yes : 0) {
    if (r_) r_->default_yes = 0;
  }
  ~DefaultNo() {
    if (r_) r_->default_yes = saved_;
  }
  DefaultNo(const DefaultNo &) = delete;
  DefaultNo &operator=(const DefaultNo &) = delete;

 private:
  MainWindow *r_;
  std::uint8_t saved_;
};

// Asks before a save that loses what the user may not mean to lose: whatever the usual default answer,
// only an explicit yes goes on. A no says that name was not saved.
bool agreed_to_lose(MainWindow *r, const std::string &question, const std::string &name) {
  bool agreed;
  if (r && r->smart_dialog && r->dialog_line) {
    DefaultNo no(r);
    agreed = ask_yes_no(question.c_str(), "[y/n]: ", "", r);
  } else {
    agreed = ask_yes_no_box(question.c_str(), false);
  }
  if (!agreed) status_message("'%s' not saved", name.c_str());
  return agreed;
}

// "1 reaction", "2 reactions".
std::string counted(int n, const char *one, const char *more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

// A reaction model holds the enzymatic reactions and their species alone: a save to one that would
// leave out more than the layout and the labels says how much, and asks.
bool agreed_to_omissions(MainWindow *r, BioNetwork *c, const std::string &path) {
  if (NetworkDocument::save_format(path) != NetworkDocument::SaveFormat::reaction_model) return true;
  const SsaOmissions left_out = ssa_omissions(*c->network);
  if (!left_out.any()) return true;
  std::string what;
  if (left_out.reactions > 0) what = counted(left_out.reactions, "reaction", "reactions");
  if (left_out.species > 0)
    what += (what.empty() ? "" : " and ") + counted(left_out.species, "species", "species");
  return agreed_to_lose(r,
                        "'" + path + "' would leave out " + what +
                            ": a reaction model holds only the enzymatic reactions and their species. Save it?",
                        path);
}

// Says that a read-only file is about to be replaced, and asks.
bool agreed_to_replace_read_only(MainWindow *r, const std::string &path, const std::string &name) {
  return !platform::read_only_file(path) || agreed_to_lose(r, "'" + name + "' is read-only. Replace it?", name);
}

// The status line's words about a save or export, with the reason or note.
void say(const char *verb, const std::string &path, const std::string &words) {
  status_message("%s", platform::failure_message(verb, path, words).c_str());
}

void export_drawing(void *data, bool pdf) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !c->network || !r) return;
  const std::string initial = c->export_file_name(pdf ? ".pdf" : ".svg");
  const FileQuestion svg = {"SVG Export: ", "*.svg",        initial.c_str(), false, true,
                            "SVG Export",   "SVG\t*.svg\n", kChooseSave,     "."};
  const FileQuestion pdf_question = {"PDF Export: ", "*.pdf",        initial.c_str(), false, true,
                                     "PDF Export",   "PDF\t*.pdf\n", kChooseSave,     "."};
  const std::string name = ask_file(r, pdf ? pdf_question : svg);
  if (name.empty()) return;
  const std::string path = expand_path(name.c_str());
  if (!agreed_to_replace_read_only(r, path, path)) return;
  // The question ran an event loop: the drawing is that of the canvas current now.
  c = canvas_of(data);
  if (!c || !c->network) return;
  platform::forget_save_failure();
  std::string reason, note;
  if (!(pdf ? export_pdf : export_svg)(c, path, reason, note))
    say("Cannot export", path, reason);
  else if (!note.empty())
    say("Exported", path, note);
}

}  // namespace

void insert_file_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  const std::string name = ask_file(r, {"Insert File: ", "*.net *.xml *.kvt", nullptr, true, false, "Insert",
                                        "Models\t*.{net,xml,kvt}\n", kChooseOpen, "."});
  if (name.empty()) return;
  const std::string path = expand_path(name.c_str());
  // The question ran an event loop: the file goes into the canvas current now.
  c = canvas_of(data);
  if (!c) return;
  // What is said stays on the status line, in place of the prefix key's "^X" or an older message.
  if (!c->insert_file(path.c_str())) {
    if (!c->document().journal_refused())
      status_message("%s", c->document().load_failure("Cannot insert", path).c_str());
    return;
  }
  if (c->document().read_in_part()) status_message("%s", c->document().partial_insert(path).c_str());
  c->redraw();
}

void insert_image_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  Char *element = nullptr;
  Line *line = nullptr;
  if (!c->edited_label(&element, &line) || !line || !line->cursor) {
    fl_message("Pictures can only be put in a label.\nSelect a character in a line before.");
    return;
  }
  const std::string name =
      ask_file(r, {"Insert Picture: ", "*.gif *.jpg *.png", nullptr, true, false, "Insert Picture",
                   "Image files\t{*.{jpg,gif,png}\n", kChooseOpen, "."});
  if (name.empty()) return;
  // A relative name is taken in the dialogs' folder, as the question showed it.
  const std::string path = expand_path(name.c_str());
  CharPtr picture(new Picture(path, default_font_attribute, default_colour, 0, 0));
  if (!static_cast<Picture *>(picture.get())->image) {
    fl_message("Picture '%s'\ncannot be loaded (bad format or unreadable file)", path.c_str());
    return;
  }
  // The dialog ran an event loop: the label may have lost its cursor meanwhile.
  if (!c->edited_label(&element, &line) || !line || !line->cursor) return;
  line->insert_before(line->cursor, std::move(picture));
  c->network->set_layout_dirty();
  c->network->draw(0, 0, false);
  Char *owner = Line::get_object(line);
  if (owner && (owner->kind() == kind_node || owner->kind() == kind_arque || owner->kind() == kind_compart))
    c->journal_labels(static_cast<GraphBase *>(owner));
  c->redraw();
}

void save_file_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  // A network without a name is saved under the one the user gives, as by Save as.
  if (c->document().file_name().empty()) {
    save_as_cb(nullptr, data);
    return;
  }
  MainWindow *r = command_record(c);
  const std::string name = c->document().file_name();
  const std::string path = expand_path(name.c_str());
  // Another editor, another tab's Save as or another program wrote there since the tab read or wrote it.
  if (c->document().changed_on_disk(path) &&
      !agreed_to_lose(r, "'" + name + "' changed on disk since it was read. Overwrite it?", name))
    return;
  if (c->document().read_incompletely() &&
      !agreed_to_lose(r, "'" + name + "' was not read completely. Overwrite it with what was read?", name))
    return;
  if (!agreed_to_replace_read_only(r, path, name)) return;
  if (!agreed_to_omissions(r, c, path)) return;
  // The questions ran an event loop: the save goes to the canvas current now, if it is the same.
  if (canvas_of(data) != c || c->document().file_name() != name) return;
  // A save that failed says why and is not tried again: a second try could wait on what failed the
  // first (a FIFO), or write another file.
  if (c->save_file(path.c_str())) remember_directory(path.c_str());
}

void save_as_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  const std::string name = ask_file(r, {"Save as: ", "*.net *.xml *.ssa", nullptr, false, true, "Save as",
                                        "Models\t*.{net,xml,ssa}\n", kChooseSave, ""});
  if (name.empty()) return;
  const std::string path = expand_path(name.c_str());
  // The questions run event loops: the network saved is the one current when the name was given.
  c = canvas_of(data);
  if (!c || !agreed_to_replace_read_only(r, path, path) || !agreed_to_omissions(r, c, path) ||
      canvas_of(data) != c)
    return;
  if (!c->save_file(path.c_str())) {
    const std::string reason = platform::last_save_failure();
    std::fprintf(stderr, "Cannot save '%s'%s%s\n", path.c_str(), reason.empty() ? "" : ": ", reason.c_str());
    return;
  }
  remember_directory(path.c_str());
  if (r->current_tab) {
    r->current_tab->set_label(after_last_slash(path).c_str());
    r->current_tab->redraw();
  }
}

void export_to_svg_cb(Fl_Widget *, void *data) { export_drawing(data, false); }

void export_to_pdf_cb(Fl_Widget *, void *data) { export_drawing(data, true); }
