/*
 * Gives the drawing tests a scratch folder, a shell runner, whole-file reads, PNG pixel checks and
 * a pdffonts parser. ScratchFolder makes a private folder under TMPDIR (or /tmp) and deletes it
 * through run and quote when destroyed. Image::load_png flattens a PNG of any channel count to
 * packed RGB over white. pixel answers 0xRRGGBB00, or 1 off the image, and same_colour never
 * matches 1, so colour_near and count_colour can probe past the edges. list_fonts slices the
 * fixed-width table pdffonts prints.
 */
#include "output_checks.h"

#include <FL/Fl_PNG_Image.H>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

namespace test_output {

ScratchFolder::ScratchFolder() {
  const char *tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string base = tmp && *tmp ? tmp : "/tmp";
  path_ = platform::private_temp_folder(base + "/viridane-test-");
}

ScratchFolder::~ScratchFolder() {
  // Nothing is removed when path_ is empty.
  if (!path_.empty()) run("rm -rf " + quote(path_));
}

std::vector<std::string> ScratchFolder::entries() const { return platform::list_folder(path_, "*"); }

std::string quote(const std::string &path) {
  std::string q = "'";
  // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s' and
  // the shell takes any path as one word.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int run(const std::string &command, std::string *output, bool merge_stderr) {
  // Standard error is either captured with the output or discarded, so it never reaches the test's
  // own stderr.
  std::string line = command + (merge_stderr ? " 2>&1" : " 2>/dev/null");
  std::FILE *p = popen(line.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buffer;
  std::size_t n;
  // Reads to the end even when output is null, which discards the text.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0)
    if (output) output->append(buffer.data(), n);
  int status = pclose(p);
  // A command ended by a signal answers -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Image Image::load_png(const std::string &path) {
  Image img;
  Fl_PNG_Image png(path.c_str());
  // An unreadable file gives w = h = 0 and an empty rgb.
  if (png.w() <= 0 || png.h() <= 0 || png.count() < 1 || !png.data()[0]) return img;
  int d = png.d();
  const unsigned char *src = reinterpret_cast<const unsigned char *>(png.data()[0]);
  // An ld of zero means the rows are packed with no padding.
  int ld = png.ld() ? png.ld() : png.w() * d;
  img.w = png.w();
  img.h = png.h();
  img.rgb.resize(static_cast<std::size_t>(img.w) * img.h * 3);
  for (int y = 0; y < img.h; y++) {
    for (int x = 0; x < img.w; x++) {
      const unsigned char *p = src + y * ld + x * d;
      std::uint8_t r, g, b;
      if (d >= 3) {
        r = p[0], g = p[1], b = p[2];
      } else {
        // Grey images, with or without alpha, copy their one sample into all three channels.
        r = g = b = p[0];
      }
      // Composite translucent pixels over white, as a viewer shows them.
      if (d == 4 || d == 2) {
        int a = p[d - 1];
        // With a = 128 and r = 0: (0 + 255 * 127) / 255 = 127, a mid grey.
        r = static_cast<std::uint8_t>((r * a + 255 * (255 - a)) / 255);
        g = static_cast<std::uint8_t>((g * a + 255 * (255 - a)) / 255);
        b = static_cast<std::uint8_t>((b * a + 255 * (255 - a)) / 255);
      }
      std::uint8_t *q = &img.rgb[(static_cast<std::size_t>(y) * img.w + x) * 3];
      q[0] = r, q[1] = g, q[2] = b;
    }
  }
  return img;
}

std::uint32_t Image::pixel(int x, int y) const {
  // No real pixel can be 1, since its low byte is always zero.
  if (x < 0 || y < 0 || x >= w || y >= h) return 1;
  const std::uint8_t *q = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
  return (static_cast<std::uint32_t>(q[0]) << 24) | (q[1] << 16) | (q[2] << 8);
}

bool same_colour(std::uint32_t a, std::uint32_t b, int tolerance) {
  // The off-image marker matches nothing, not even itself.
  if (a == 1 || b == 1) return false;
  // Shifts 8, 16 and 24 compare blue, green and red; the low byte is ignored.
  for (int shift = 8; shift <= 24; shift += 8) {
    int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

bool colour_near(const Image &img, int x, int y, std::uint32_t colour, int radius, int tolerance) {
  // Scans a square of (2 * radius + 1)^2 pixels; radius 1 gives 9.
  for (int dy = -radius; dy <= radius; dy++)
    for (int dx = -radius; dx <= radius; dx++)
      if (same_colour(img.pixel(x + dx, y + dy), colour, tolerance)) return true;
  return false;
}

int count_colour(const Image &img, int x, int y, int w, int h, std::uint32_t colour, int tolerance) {
  int n = 0;
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (same_colour(img.pixel(i, j), colour, tolerance)) n++;
  return n;
}

std::vector<ListedFont> list_fonts(const std::string &pdf) {
  std::string out;
  std::vector<ListedFont> fonts;
  if (run("pdffonts " + quote(pdf), &out, false) != 0) return fonts;
  // Fixed columns: name 0-35, type 37-53, encoding 55-70, embedded 72-74; two heading lines.
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::istringstream lines(out);
  std::string line;
  for (int row = 0; std::getline(lines, line); row++) {
    // Skips the two headings and any line too short to reach the embedded column.
    if (row < 2 || line.size() < 75) continue;
    std::string name = trim(line.substr(0, 36));
    // Drops a six-letter subset tag and its plus sign.
    if (name.size() > 7 && name[6] == '+') name = name.substr(7);
    // Cuts at the first comma to drop the style suffix; a name with none stays whole.
    name = name.substr(0, name.find(','));
    // Only a literal "yes" in the embedded column counts as embedded.
    fonts.push_back({name, trim(line.substr(37, 17)), line.compare(72, 3, "yes") == 0});
  }
  return fonts;
}

}  // namespace test_output
