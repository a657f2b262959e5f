// What the screen gathers and draws later comes out as if drawn at once: label text pixel for pixel as
// glyph bitmaps drawn one by one, shapes sorted into layers as drawn in the order they came (with the
// canvas's blending and smoothed lines, where the order of overlapping pixels shows), and shapes under
// transforms placed by the vertex program exactly where OpenGL's own transform puts them.
#include "document/screen_batch.h"

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "drawing_zoo.h"
#include "screen_capture.h"

using test_output::Image;

namespace {

// Restores the switches of the batch whatever the test asserts.
class Switches {
 public:
  Switches() = default;
  ~Switches() {
    text_batching_enabled = screen_batching_enabled = screen_program_enabled = true;
    screen_flush_points = flush_points_;
    dark_mode = 0;
  }
  Switches(const Switches &) = delete;
  Switches &operator=(const Switches &) = delete;

 private:
  std::size_t flush_points_ = screen_flush_points;
};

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

namespace {

// The canvas's blending and smoothing, under which shapes drawn over one another show their order.
void canvas_state() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

Image draw_like_the_canvas(Network &net, float scale, bool in_layers) {
  screen_batching_enabled = in_layers;
  return test_output::capture_screen(zoo::kWidth, zoo::kHeight, scale, [&] {
    canvas_state();
    net.view[0] = net.view[1] = 0;
    net.view[2] = static_cast<std::int32_t>(zoo::kWidth / scale);
    net.view[3] = static_cast<std::int32_t>(zoo::kHeight / scale);
    net.draw(0, 0, true);
  });
}

TEST(ScreenBatch, ShapesInLayersComeOutAsDrawnInOrder) {
  Switches restore;
  struct Case {
    const char *what;
    std::unique_ptr<Network> (*build)();
  };
  const Case cases[] = {{"zoo", zoo::build}, {"crowded", crowded}};
  for (const Case &c : cases) {
    std::unique_ptr<Network> net = c.build();
    net->draw(0, 0, false);
    for (std::uint8_t dark : {0, 1})
      for (float scale : {1.0f, 0.5f}) {
        dark_mode = dark;
        const Image in_order = draw_like_the_canvas(*net, scale, false);
        if (in_order.rgb.empty()) GTEST_SKIP() << "no display";
        // With the vertex program, and with a draw per transform where a context has none; the
        // renderer flushed as a large network flushes it, and after every layer.
        const std::size_t usual = screen_flush_points;
        for (bool program : {true, false})
          for (std::size_t flush : {usual, std::size_t{1}}) {
            screen_program_enabled = program;
            screen_flush_points = flush;
            const Image in_layers = draw_like_the_canvas(*net, scale, true);
            screen_program_enabled = true;
            screen_flush_points = usual;
            ASSERT_EQ(in_layers.w, in_order.w);
            std::string first;
            EXPECT_EQ(differing_pixels(in_order, in_layers, &first), 0)
                << c.what << " at zoom " << scale << (dark ? " in the dark scheme" : "")
                << (program ? "" : " without the program")
                << (flush == 1 ? ", flushed after every layer" : "") << ", first at " << first;
          }
      }
  }
}

// One walk for both sizes gives what the two walks give, while the layout is dirty (each walks every
// element) and once it is clean (each answers its cache).
TEST(NetworkSize, OneWalkGivesTheWidthAndTheHeight) {
  struct Case {
    const char *what;
    std::unique_ptr<Network> (*build)();
  };
  const Case cases[] = {
      {"zoo", zoo::build}, {"crowded", crowded}, {"empty", [] { return std::make_unique<Network>(); }}};
  for (const Case &c : cases) {
    std::unique_ptr<Network> net = c.build();
    net->draw(0, 0, false);
    for (bool dirty : {true, false}) {
      net->set_layout_dirty(dirty);
      float w = -1;
      int h = -1;
      net->size(w, h);
      EXPECT_EQ(w, net->width()) << c.what << (dirty ? ", dirty" : ", clean");
      EXPECT_EQ(h, net->height()) << c.what << (dirty ? ", dirty" : ", clean");
    }
    // A node moved far out: the fresh walk sees it.
    if (!net->nodes().empty()) {
      Node *node = net->nodes().front();
      node->move_to(node->x + 5000, node->y + 3000);
      float w = 0;
      int h = 0;
      net->size(w, h);
      EXPECT_EQ(w, net->width()) << c.what << ", moved";
      EXPECT_EQ(h, net->height()) << c.what << ", moved";
      EXPECT_GT(w, 5000) << c.what;
      EXPECT_GT(h, 3000) << c.what;
    }
  }
}

// The primitives OpenGL's feedback mode reports for what paint draws: window positions as the
// renderer computes them before rasterising, one list per primitive, sorted (the layers change the
// order of primitives that share no pixel).
std::vector<std::vector<float>> fed_back(const std::function<void()> &paint) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  paint();
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<std::vector<float>> primitives;
  for (GLint i = 0; i < n;) {
    const int token = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
    int points = 0;
    if (token == GL_POLYGON_TOKEN)
      points = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
    else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
      points = 2;
    else if (token == GL_POINT_TOKEN)
      points = 1;
    else
      break;
    std::vector<float> primitive{static_cast<float>(token == GL_LINE_RESET_TOKEN ? GL_LINE_TOKEN : token)};
    for (int k = 0; k < 2 * points && i < n; ++k) primitive.push_back(buffer[static_cast<std::size_t>(i++)]);
    primitives.push_back(primitive);
  }
  std::sort(primitives.begin(), primitives.end());
  return primitives;
}

// Arc decorations under transforms as the arcs give them (positions all over the window, any
// direction, nested transforms), at several zooms: the vertex program must give every point the
// very bits of OpenGL's own transform, or smoothed edges would shift by a rounding step here and there.
TEST(ScreenBatch, TheVertexProgramPlacesPointsWhereOpenGlDoes) {
  Switches restore;
  for (float scale : {1.0f, 0.5f, 0.3f, 1.5f, 2.7f}) {
    std::vector<std::vector<float>> own, programmed;
    bool drawn = false;
    test_output::capture_screen(640, 480, scale, [&] {
      canvas_state();
      auto shapes = [&] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-20, 660 / scale), down(-20, 500 / scale),
            turn(-180, 180), size(1, 30);
        ScreenBatch batch;
        set_color(0);
        for (int i = 0; i < 400; ++i) {
          push_transform(across(random), down(random), turn(random));
          fill_rect(0, -0.75f, size(random) * 4, 1.5f);
          if (i % 3 == 0) {
            push_transform(size(random), -size(random) / 3, turn(random));
            fill_arrow_head(16, 12, 0);
            pop_transform();
          }
          fill_notched_arrow_head(14, 10, 1);
          pop_transform();
        }
      };
      screen_batching_enabled = false;
      own = fed_back(shapes);
      screen_batching_enabled = true;
      programmed = fed_back(shapes);
      drawn = true;
    });
    if (!drawn) GTEST_SKIP() << "no display";
    ASSERT_GT(own.size(), 1000u);
    ASSERT_EQ(programmed.size(), own.size()) << "zoom " << scale;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
      if (own[i].size() != programmed[i].size() ||
          std::memcmp(own[i].data(), programmed[i].data(), own[i].size() * sizeof(float)) != 0)
        ++differing;
    EXPECT_EQ(differing, 0u) << "primitives placed differently at zoom " << scale;
  }
}

}  // namespace
