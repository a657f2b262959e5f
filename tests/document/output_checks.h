// Helpers of the drawing tests: a private scratch folder, external checkers and rendered pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_output {

// A private folder removed with everything in it at destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Names of the entries of the folder.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

// Runs a shell command line; answers its exit status (0 for success) and collects its standard
// output (and error, when merge_stderr) in output.
int run(const std::string &command, std::string *output = nullptr, bool merge_stderr = true);
std::string quote(const std::string &path);
std::string read_file(const std::string &path);

// An RGB image read from a PNG file (empty when unreadable).
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  static Image load_png(const std::string &path);
  std::uint32_t pixel(int x, int y) const;  // 0xRRGGBB00; 1 outside the image
};

// True when two 0xRRGGBB00 colours differ by at most tolerance in every channel.
bool same_colour(std::uint32_t a, std::uint32_t b, int tolerance = 24);
// True when some pixel within radius of (x, y) has the colour.
bool colour_near(const Image &img, int x, int y, std::uint32_t colour, int radius = 1, int tolerance = 24);
// Number of pixels in the box with the colour.
int count_colour(const Image &img, int x, int y, int w, int h, std::uint32_t colour, int tolerance = 24);

// The rows of pdffonts' table for a PDF file.
struct ListedFont {
  std::string name;  // without the subset tag and the style suffix
  std::string type;
  bool embedded;
};
std::vector<ListedFont> list_fonts(const std::string &pdf);

}  // namespace test_output
