// A window laid out as the editor's: a strip for the tabs, the dialog line and its directory list
// (both hidden), and the canvas area, with the main-window record the dialogs read their flags from.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pack.H>

#include <memory>

#include "editor/dialogs/file_list.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/query.h"
#include "harness.h"

struct QueryWindow {
  QueryWindow() {
    // Away from the corner where most test windows open, on the display the tests share.
    window = std::make_unique<Fl_Double_Window>(560, 480, 700, 520, "dialogs");
    Fl_Pack *pack = new Fl_Pack(0, 0, 700, 520);
    pack->type(Fl_Pack::VERTICAL);
    tabs = new Fl_Box(0, 0, 700, 20, "tabs");
    query = new Query(0, 0, 700, 25);
    query->hide();
    list = new FileList(0, 0, 700, 350);
    list->hide();
    canvas = new Fl_Box(0, 0, 700, 475, "canvas");
    canvas->box(FL_FLAT_BOX);
    canvas->color(FL_WHITE);
    pack->resizable(canvas);
    pack->end();
    window->resizable(pack);
    window->end();
    record.window = window.get();
    record.dialog_line = query;
    record.smart_dialog = 1;
    query->link(list, &record);
    window->show();
    gui::wait_for_expose(window.get());
    gui::pump();
  }
  ~QueryWindow() { window->hide(); }
  Fl_Double_Window *win() const { return window.get(); }

  std::unique_ptr<Fl_Double_Window> window;
  Fl_Box *tabs = nullptr;
  Query *query = nullptr;
  FileList *list = nullptr;
  Fl_Box *canvas = nullptr;
  MainWindow record;
};
