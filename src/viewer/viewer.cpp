/*
 * Reads a curves file through zlib from standard input or a named file, opens the display, builds
 * the window and runs the toolkit's event loop until it closes. build_viewer_window stacks a
 * CurveWidget above a slider area that holds one row for each group but the last, plus a time
 * slider row that starts hidden. The slider callbacks reach the widget only through the file-scope
 * the_widget, which building sets and the window's destructor clears, so once that window is gone
 * they return at once. With "-d", the named file is removed only after the window has been
 * destroyed.
 */
#include "viewer/viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Slider.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/display/x_display.h"
#include "platform/input_file.h"
#include "platform/platform.h"
#include "viewer/curve_widget.h"
#include "widgets/my_pack.h"

namespace {

// The one view of the running viewer, which the slider callbacks act on.
CurveWidget *the_widget = nullptr;

// Handed to open_x_display in open_program_display: display trouble is reported through the
// toolkit's warning, and a lost display through its fatal-error handler.
void warn_about_display(const char *text) { Fl::warning("%s", text); }
void stop_on_lost_display(const char *text) { Fl::fatal("%s", text); }

void usage(const char *name) { std::fprintf(stderr, "Usage: %s [- / data_file] [-d][-r]\n", name); }

// A row of the slider area: an indent, then the slider with its caption to its right.
Fl_Slider *slider_row(int width, double maximum, const char *label, Fl_Callback *cb, void *data) {
  // Each row is built in the group that is current when this is called, which is the slider area;
  // end() closes the row so that the next row goes there as well.
  My_Pack *row = new My_Pack(0, 0, 900, 20);
  row->type(My_Pack::HORIZONTAL);
  new Fl_Box(0, 0, 20, 20);
  Fl_Slider *s = new Fl_Slider(0, 0, width, 20);
  s->type(FL_HOR_NICE_SLIDER);
  s->bounds(0, maximum);
  // A step of 1 keeps the value a whole index.
  s->step(1);
  s->value(0);
  s->box(FL_FLAT_BOX);
  s->color(140);
  s->selection_color(88);
  s->labelcolor(255);
  s->align(FL_ALIGN_RIGHT);
  s->clear_visible_focus();
  s->label(label);
  s->callback(cb, data);
  row->end();
  return s;
}

}  // namespace

ViewerWindow::ViewerWindow() = default;

ViewerWindow::~ViewerWindow() {
  // Clears the global only while it still points at this window's widget, so destroying an older
  // window leaves a newer one's callbacks working.
  if (the_widget == widget) the_widget = nullptr;
}

std::vector<Fl_Slider *> add_group_sliders(CurveWidget *widget) {
  std::vector<Fl_Slider *> sliders;
  const std::vector<CurveGroup> &groups = widget->data().groups;
  // g + 1 < size gives one slider per group but the last, and no loop at all with 0 groups,
  // without unsigned underflow.
  for (std::size_t g = 0; g + 1 < groups.size(); ++g) {
    const CurveGroup &group = groups[g];
    const std::uint32_t count = group.count();
    // Each step adds 90 pixels to a base of 50, capped at 750: 5 entries give 410, and 9 would
    // give 770, so 750. The sum is done in 64 bits because count comes from the file.
    const int width = static_cast<int>(std::min<std::uint64_t>(90ull * (count ? count - 1 : 0) + 50, 750));
    // The group's index travels as the callback data; an empty group gets no caption and a maximum
    // of 0.
    sliders.push_back(slider_row(width, count ? count - 1.0 : 0.0, count ? group.labels[0].c_str() : nullptr,
                                 group_slider_cb, reinterpret_cast<void *>(static_cast<std::uintptr_t>(g))));
  }
  return sliders;
}

Fl_Slider *add_time_slider(CurveWidget *, std::uint32_t point_count) {
  return slider_row(810, point_count ? point_count - 1.0 : 0.0, " Time", time_slider_cb, nullptr);
}

void group_slider_cb(Fl_Widget *w, void *data) {
  if (!the_widget) return;
  CurveGroup &group = the_widget->data().groups[reinterpret_cast<std::uintptr_t>(data)];
  if (!group.count()) return;
  // The slider value is clamped to 0 through count - 1 before labels is indexed, so a negative
  // value picks entry 0.
  const std::uint32_t v = std::min(static_cast<std::uint32_t>(std::max(static_cast<Fl_Slider *>(w)->value(), 0.0)),
                                   group.count() - 1);
  // The toolkit keeps this pointer and does not copy the text, so labels must stay unchanged while
  // it is shown.
  w->label(group.labels[v].c_str());
  group.selected = v;
  the_widget->select_runs();
  the_widget->redraw();
  // The caption sits outside the slider, to its right, so the area around it is redrawn as well.
  if (the_widget->slider_area()) the_widget->slider_area()->redraw();
}

void time_slider_cb(Fl_Widget *w, void *) {
  if (!the_widget) return;
  // Static, because the slider keeps a pointer to its caption after this call returns.
  static char caption[32];
  const int t = static_cast<int>(static_cast<Fl_Slider *>(w)->value());
  the_widget->time_index(t);
  std::snprintf(caption, sizeof caption, " t = %d s", t);
  w->label(caption);
  the_widget->redraw();
  if (the_widget->slider_area()) the_widget->slider_area()->redraw();
}

std::unique_ptr<ViewerWindow> build_viewer_window(CurveData &data, bool reverse_video) {
  auto v = std::make_unique<ViewerWindow>();
  const std::uint32_t groups = data.group_count();
  // In 64 bits and kept within what a window can be: the group count comes from the file.
  const int extra =
      static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(0, 30 * std::int64_t{groups} - 10), 30000));
  // With no current group, the window is not added to any group that is still open.
  Fl_Group::current(nullptr);
  v->window = std::make_unique<Fl_Double_Window>(900, 600 + extra, "Torvane");
  v->window->xclass("Torvane");
  My_Pack *column = new My_Pack(0, 0, 900, 600 + extra);
  v->widget = new CurveWidget(0, 0, 900, 600, data);
  v->widget->reverse(reverse_video);
  v->slider_area = new My_Pack(0, 0, 900, extra);
  v->slider_area->spacing(10);
  if (groups > 1) v->group_sliders = add_group_sliders(v->widget);
  v->time_slider = add_time_slider(v->widget, data.point_count);
  v->time_slider->parent()->hide();
  v->slider_area->end();
  column->end();
  column->resizable(v->widget);
  v->window->end();
  v->window->resizable(column);
  Fl::background(0, 75, 75);
  v->widget->set_sliders(v->slider_area, v->time_slider);
  // A pass with draw_flag cleared only lays the children out and shrinks the pack to them, so the
  // area has its real size before the window is first shown.
  v->slider_area->draw_flag = 0;
  v->slider_area->draw();
  v->slider_area->draw_flag = 1;
  // With fewer than 2 groups the area is hidden, and the widget, which is the column's resizable
  // child, takes its room.
  if (groups < 2) v->slider_area->hide();
  the_widget = v->widget;
  return v;
}

bool open_program_display() {
  if (fl_display) return true;
  std::string name;
  // name receives the display that was tried, for the message below.
  Display *d = platform::open_x_display({warn_about_display, stop_on_lost_display}, name);
  if (!d) {
    if (name.empty())
      std::fprintf(stderr, "viridane: cannot open the X display (is DISPLAY set?)\n");
    else
      std::fprintf(stderr, "viridane: cannot open the X display '%s'\n", name.c_str());
    return false;
  }
  fl_open_display(d);
  return true;
}

int viewer_main(int argc, char **argv) {
  const char *name = argc > 0 ? argv[0] : "Vistrel";
  if (argc < 2) {
    usage(name);
    return 1;
  }
  bool remove = false, reverse = false, from_stdin = false;
  gzFile in = nullptr;
  // The data file named, held from its opening: "-d" removes it only when it is what was named.
  std::unique_ptr<platform::InputFile> file;
  std::string file_name;
  // Run before each new input, so only the last input named on the command line is read and kept
  // for removal.
  auto close_input = [&in, &file] {
    if (in) gzclose(in);
    in = nullptr;
    file.reset();
  };
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    // Only the second character is examined, so any argument that begins with "-d" acts as "-d".
    if (a[0] == '-') {
      if (a[1] == 'd') {
        remove = true;
      } else if (a[1] == 'r') {
        reverse = true;
      } else if (a[1] == '\0') {
        close_input();
        // Standard input names no file, so "-d" then deletes nothing.
        from_stdin = true;
        // A duplicate is opened so that gzclose closes the copy and leaves standard input open.
        const int fd = platform::duplicate_descriptor(stdin);
        in = fd >= 0 ? gzdopen(fd, "r") : nullptr;
        if (!in) {
          platform::close_descriptor(fd);
          std::fprintf(stderr, "Cannot open '%s'\n", a);
          return 1;
        }
      } else {
        close_input();
        usage(name);
        return 1;
      }
    } else {
      // A file named after "-" is a usage error; "-" named after a file replaces that file.
      if (from_stdin) {
        close_input();
        usage(name);
        return 1;
      }
      close_input();
      // Results handed over as a descriptor (/dev/fd/N) are read from it, not reopened by a name, and
      // name no file that "-d" could delete.
      file = std::make_unique<platform::InputFile>(a);
      file_name = a;
      // The descriptor goes to gzdopen and is closed by gzclose; file stays alive for the removal
      // at the end.
      const int fd = file->take();
      in = fd >= 0 ? gzdopen(fd, "r") : nullptr;
      if (!in) {
        platform::close_descriptor(fd);
        std::fprintf(stderr, "Cannot open '%s'\n", a);
        return 1;
      }
    }
  }
  // Options alone name no input.
  if (!in) {
    usage(name);
    return 1;
  }
  // A 128 KiB buffer (1 << 17 bytes).
  gzbuffer(in, 1 << 17);
  CurveData data;
  const bool read = read_curve_data(data, in);
  // The input is closed before the display is opened; from here on the data lives only in memory.
  gzclose(in);
  if (!read || !open_program_display()) return 1;

  std::unique_ptr<ViewerWindow> viewer = build_viewer_window(data, reverse);
  viewer->window->show();
  Fl::run();
  // Destroys the window first, which also clears the_widget, before any removal.
  viewer.reset();
  // Reports only when removal was asked for, the input was a named file, removal failed and a
  // reason was given.
  if (remove && file && !file->remove() && !file->why_kept().empty())
    std::fprintf(stderr, "viridane: '%s' not removed: %s\n", file_name.c_str(), file->why_kept().c_str());
  return 0;
}
