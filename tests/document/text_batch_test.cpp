// Label text gathered into batches on the screen comes out pixel for pixel as glyph bitmaps drawn one by
// one: at several zooms, in both colour schemes, with labels that shapes drawn later cover.
#include "document/screen_batch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "drawing_zoo.h"
#include "screen_capture.h"

using test_output::Image;

namespace {

Image draw_on_screen(Network &net, float scale, bool batched) {
  text_batching_enabled = batched;
  Image image = test_output::capture_screen(zoo::kWidth, zoo::kHeight, scale, [&] {
    net.view[0] = net.view[1] = 0;
    net.view[2] = static_cast<std::int32_t>(zoo::kWidth / scale);
    net.view[3] = static_cast<std::int32_t>(zoo::kHeight / scale);
    net.draw(0, 0, true);
  });
  text_batching_enabled = true;
  return image;
}

// Pixels that differ in any channel, and the first of them.
long differing_pixels(const Image &a, const Image &b, std::string *first) {
  long count = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
        *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return count;
}

// Nodes crowded so that each one's shape covers the end of the previous one's label, one label with
// selected characters (a box behind each of them) and one in two colours (drawn character by
// character at every zoom).
std::unique_ptr<Network> crowded() {
  auto net = std::make_unique<Network>();
  for (int i = 0; i < 24; ++i) {
    Node *node = new Node(i % 2 ? kNodeProtein | kNodeBorder : kNodeMolecule | kNodeBorder, 7);
    node->set_label(("Crowded" + std::to_string(i)).c_str());
    node->x = 60 + static_cast<float>(i % 6) * 38;
    node->y = 40 + static_cast<float>(i / 6) * 14 + static_cast<float>(i % 6) * 3;
    node->parent = net.get();
    net->add_node(node);
  }
  static_cast<Line *>(net->nodes()[3]->label.get())->select_all();
  static_cast<Line *>(net->nodes()[5]->label.get())->child(2)->colour = 4;
  net->set_layout_dirty();
  net->draw(0, 0, false);
  net->set_layout_dirty(false);
  return net;
}

TEST(TextBatch, LabelsComeOutAsGlyphBitmapsDrawnOneByOne) {
  struct Case {
    const char *what;
    std::unique_ptr<Network> (*build)();
  };
  const Case cases[] = {{"zoo", zoo::build}, {"crowded", crowded}};
  for (const Case &c : cases) {
    std::unique_ptr<Network> net = c.build();
    net->draw(0, 0, false);
    for (std::uint8_t dark : {0, 1})
      for (float scale : {1.0f, 0.5f, 0.3f, 1.5f}) {
        dark_mode = dark;
        const Image one_by_one = draw_on_screen(*net, scale, false);
        const Image batched = draw_on_screen(*net, scale, true);
        dark_mode = 0;
        if (one_by_one.rgb.empty()) GTEST_SKIP() << "no display";
        ASSERT_EQ(batched.w, one_by_one.w);
        std::string first;
        EXPECT_EQ(differing_pixels(one_by_one, batched, &first), 0)
            << c.what << " at zoom " << scale << (dark ? " in the dark scheme" : "") << ", first at "
            << first;
      }
  }
}

}  // namespace
