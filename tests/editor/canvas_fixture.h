// Helpers of the canvas tests: a private working folder (the canvas keeps its journal in the working
// directory), a shown window holding one canvas, small network builders and status capture.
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
#include "harness.h"
#include "support/scratch_folder.h"

namespace canvas_test {

// A fresh private folder, made the working directory for the object's life; removed with its files.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder &) = delete;
  WorkFolder &operator=(const WorkFolder &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Names in the folder, hidden ones included, in byte order.
  std::vector<std::string> names() const;

 private:
  std::string previous_;
  std::string path_;
};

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

// A folder inside folder where no file can be made, whoever runs the test (root writes anywhere on
// a disk, so it gets /proc/self).
std::string unwritable_folder(const WorkFolder &folder);

// Writes that would make a file larger than bytes fail while the object lives, as on a full disk (the
// signal they would raise is ignored meanwhile).
class FullDisk {
 public:
  explicit FullDisk(std::uint64_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk &) = delete;
  FullDisk &operator=(const FullDisk &) = delete;

 private:
  std::uint64_t saved_limit_ = 0;
  void (*old_handler_)(int) = nullptr;
};

// The canvas repainted into its back buffer and read from there: what it draws, whatever other
// windows of the test display (tests run side by side) cover it. The canvas must have been shown.
gui::Image repaint(BioNetwork &canvas);

// The messages that reach the status line while the object lives.
class StatusLog {
 public:
  StatusLog();
  ~StatusLog();
  const std::vector<std::string> &messages() const;
  std::string last() const;
  bool contains(const std::string &part) const;
};

// The canvas's network as native text (the record and a line feed), written as the journal writes it.
std::string native_text(BioNetwork &canvas);
// The same with the view origin left out of the record head: the content alone.
std::string content_text(BioNetwork &canvas);

using test_support::read_file;
using test_support::write_file;

// A node with a plain label in the network, laid out.
Node *add_node(Network &net, const std::string &label, std::uint32_t type, float x, float y);

// A small network: two proteins A and B linked by a reaction, a substrate S and a catalyst E on it,
// and a compartment around A.
void build_sample(Network &net);

// One record of an undo journal as the file lays it out: the 16-byte header, then the body.
struct JournalRecord {
  std::uint32_t kind = 0, length = 0;
  float view_x = 0, view_y = 0;
  std::string body;        // everything after the header
  std::size_t offset = 0;  // where the record starts in the file
};
// The little-endian u32 at the offset.
std::uint32_t u32_at(const std::string &bytes, std::size_t at);
// The whole records among the journal's bytes before end; *stop (when given) answers where reading
// stopped, which is end for a journal that is whole.
std::vector<JournalRecord> parse_journal(const std::string &bytes, std::size_t end,
                                         std::size_t *stop = nullptr);

}  // namespace canvas_test
