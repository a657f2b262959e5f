// Helpers of the canvas tests: a shown window holding one canvas and the canvas's network as text, with
// the document tests' working folder, network builders and status capture (document_fixture.h).
#pragma once

#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "document_fixture.h"
#include "harness.h"

namespace canvas_test {

using document_test::add_node;
using document_test::build_sample;
using document_test::FullDisk;
using document_test::JournalRecord;
using document_test::parse_journal;
using document_test::read_file;
using document_test::StatusLog;
using document_test::u32_at;
using document_test::unwritable_folder;
using document_test::WorkFolder;
using document_test::write_file;

// A plain window of the given size holding one canvas that fills it; shown by show().
class CanvasWindow {
 public:
  CanvasWindow(int w = 640, int h = 480);
  ~CanvasWindow();
  BioNetwork &canvas() { return *canvas_; }
  Fl_Double_Window &window() { return *window_; }
  // Shows the window and returns once the canvas has been drawn.
  void show();

 private:
  std::unique_ptr<Fl_Double_Window> window_;
  BioNetwork *canvas_ = nullptr;
};

// A test with a shown canvas in a window of its own, the default label style the expected texts are
// written in, and a private working folder for its journal.
class ShownCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  BioNetwork &canvas() { return window_->canvas(); }
  Network &net() { return *canvas().network; }

  // SetUp sets the default label style; it is given back after the test.
  test_support::FlagGuard<std::uint32_t> font_{default_font_attribute}, colour_{default_colour};
  WorkFolder folder_;
  std::unique_ptr<CanvasWindow> window_;
};

// The canvas repainted into its back buffer and read from there: what it draws, whatever other
// windows of the test display (tests run side by side) cover it. The canvas must have been shown.
gui::Image repaint(BioNetwork &canvas);

// The canvas's network as native text (the record and a line feed), written as the journal writes it.
std::string native_text(BioNetwork &canvas);
// The same with the view origin left out of the record head: the content alone.
std::string content_text(BioNetwork &canvas);

}  // namespace canvas_test
