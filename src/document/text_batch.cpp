#include "document/text_batch.h"

#include <FL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "document/screen_font.h"

bool text_batching_enabled = true;

namespace {

// Glyph bitmaps of one font laid out in rows of an alpha image: 255 where a bit is set.
struct Atlas {
  static constexpr int kWidth = 512;
  std::vector<unsigned char> pixels;  // kWidth x height, row 0 at the bottom
  int height = 0;
  int row_x = 0, row_y = 0, row_height = 0;
  std::array<int, 256> slot_x{}, slot_y{};
  std::array<bool, 256> placed{};

  // Places the glyph on first use; false when it cannot be placed.
  bool place(const ScreenFont::GlyphImage &g, unsigned code) {
    if (placed[code]) return true;
    if (g.width <= 0 || g.height <= 0 || g.width > kWidth || !g.bits) return false;
    if (row_x + g.width > kWidth) {
      row_y += row_height + 1;
      row_x = row_height = 0;
    }
    const int top = row_y + g.height;
    if (top > height) {
      height = top;
      pixels.resize(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height), 0);
    }
    const int stride = (g.width + 7) / 8;
    for (int r = 0; r < g.height; ++r)
      for (int c = 0; c < g.width; ++c)
        if (g.bits[r * stride + c / 8] & (0x80 >> (c % 8)))
          pixels[static_cast<std::size_t>(row_y + r) * kWidth + static_cast<std::size_t>(row_x + c)] = 255;
    slot_x[code] = row_x;
    slot_y[code] = row_y;
    placed[code] = true;
    row_x += g.width + 1;
    row_height = std::max(row_height, g.height);
    return true;
  }
};

struct Queued {
  const ScreenFont *font;
  unsigned code;
  int x, y, w, h;  // window pixels, y upwards
  float colour[4];
};

struct BatchState {
  int depth = 0;          // open batches
  int transforms = 0;     // transforms pushed since the outermost batch opened
  bool usable = false;    // the window transform is plain and known
  GLfloat base[16] = {};  // modelview when the batch opened
  GLfloat projection[16] = {};
  GLint viewport[4] = {0, 0, 0, 0};
  GLfloat modelview[16] = {};  // the current one, read again after a transform change
  bool modelview_known = false;
  std::vector<Queued> queue;
  // The box around every queued glyph: most boxes asked about lie outside it.
  int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  std::map<const ScreenFont *, Atlas> atlases;
};

BatchState &state() {
  static BatchState s;
  return s;
}

// Window position (y upwards) of a point of the current transform.
void to_window(const BatchState &s, float x, float y, float &wx, float &wy) {
  const GLfloat *m = s.modelview, *p = s.projection;
  float eye[4];
  for (int r = 0; r < 4; r++) eye[r] = m[r] * x + m[4 + r] * y + m[12 + r];
  float clip[4];
  for (int r = 0; r < 4; r++)
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  const float half_w = static_cast<float>(s.viewport[2]) * 0.5f,
              half_h = static_cast<float>(s.viewport[3]) * 0.5f;
  wx = clip[0] / clip[3] * half_w + static_cast<float>(s.viewport[0]) + half_w;
  wy = clip[1] / clip[3] * half_h + static_cast<float>(s.viewport[1]) + half_h;
}

void draw_queue(BatchState &s) {
  if (s.queue.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT |
               GL_LIGHTING_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(s.viewport[0], s.viewport[0] + s.viewport[2], s.viewport[1], s.viewport[1] + s.viewport[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // A glyph's pixels are its colour exactly or left alone, as a bitmap's are.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.0f);
  glShadeModel(GL_FLAT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  std::vector<float> vertices, texcoords, colours;
  // Consecutive glyphs of one font share a draw, so that the order of the glyphs holds where they
  // overlap. The texture lives for one draw: names are not shared by every window's context.
  for (std::size_t i = 0; i < s.queue.size();) {
    const ScreenFont *font = s.queue[i].font;
    std::size_t j = i;
    while (j < s.queue.size() && s.queue[j].font == font) ++j;
    const Atlas &atlas = s.atlases[font];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, Atlas::kWidth, atlas.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 atlas.pixels.data());
    vertices.clear();
    texcoords.clear();
    colours.clear();
    const float tw = 1.0f / Atlas::kWidth, th = 1.0f / static_cast<float>(atlas.height);
    for (std::size_t k = i; k < j; ++k) {
      const Queued &q = s.queue[k];
      const float x0 = static_cast<float>(q.x), y0 = static_cast<float>(q.y);
      const float x1 = x0 + static_cast<float>(q.w), y1 = y0 + static_cast<float>(q.h);
      const float u0 = static_cast<float>(atlas.slot_x[q.code]) * tw,
                  v0 = static_cast<float>(atlas.slot_y[q.code]) * th;
      const float u1 = u0 + static_cast<float>(q.w) * tw, v1 = v0 + static_cast<float>(q.h) * th;
      const float quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
      const float tex[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
      vertices.insert(vertices.end(), quad, quad + 8);
      texcoords.insert(texcoords.end(), tex, tex + 8);
      for (int c = 0; c < 4; ++c) colours.insert(colours.end(), q.colour, q.colour + 4);
    }
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices.size() / 2));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    i = j;
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  s.queue.clear();
}

}  // namespace

ScreenTextBatch::ScreenTextBatch() : outermost_(state().depth == 0) {
  BatchState &s = state();
  ++s.depth;
  if (!outermost_) return;
  s.transforms = 0;
  s.usable = false;
  s.modelview_known = false;
  if (!text_batching_enabled) return;
  // Without a current context the queries leave the zeros, and nothing is queued.
  std::fill(std::begin(s.base), std::end(s.base), 0.0f);
  std::fill(std::begin(s.projection), std::end(s.projection), 0.0f);
  std::fill(std::begin(s.viewport), std::end(s.viewport), 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.base);
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  // Only a parallel projection: a window box is then the box of the corners' windows positions.
  const GLfloat *p = s.projection;
  s.usable = p[3] == 0 && p[7] == 0 && p[11] == 0 && p[15] != 0 && s.base[3] == 0 && s.base[7] == 0 &&
             s.base[11] == 0 && s.base[15] != 0 && s.viewport[2] > 0 && s.viewport[3] > 0;
  std::copy(std::begin(s.base), std::end(s.base), std::begin(s.modelview));
  s.modelview_known = true;
}

ScreenTextBatch::~ScreenTextBatch() {
  BatchState &s = state();
  if (outermost_) {
    draw_queue(s);
    s.usable = false;
  }
  --s.depth;
}

bool text_batch_accepts() {
  const BatchState &s = state();
  return s.depth > 0 && s.usable && s.transforms == 0;
}

bool text_batch_fits(int glyph_width) { return glyph_width <= Atlas::kWidth; }

void queue_glyph(const ScreenFont &font, unsigned code, int x, int y) {
  BatchState &s = state();
  const ScreenFont::GlyphImage g = font.glyph(code);
  if (!s.atlases[&font].place(g, code)) return;
  Queued q{&font, code, x, y, g.width, g.height, {0, 0, 0, 1}};
  glGetFloatv(GL_CURRENT_COLOR, q.colour);
  if (s.queue.empty()) {
    s.min_x = x;
    s.min_y = y;
    s.max_x = x + g.width;
    s.max_y = y + g.height;
  } else {
    s.min_x = std::min(s.min_x, x);
    s.min_y = std::min(s.min_y, y);
    s.max_x = std::max(s.max_x, x + g.width);
    s.max_y = std::max(s.max_y, y + g.height);
  }
  s.queue.push_back(q);
}

void text_batch_push_transform() {
  BatchState &s = state();
  if (s.depth == 0) return;
  ++s.transforms;
  s.modelview_known = false;
}

void text_batch_pop_transform() {
  BatchState &s = state();
  if (s.depth == 0) return;
  if (s.transforms > 0) --s.transforms;
  s.modelview_known = false;
}

void flush_text_touching(float x0, float y0, float x1, float y1, float line_width) {
  BatchState &s = state();
  if (s.queue.empty()) return;
  if (!s.modelview_known) {
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
    s.modelview_known = true;
  }
  float left = 0, right = 0, bottom = 0, top = 0;
  const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
  for (int i = 0; i < 4; ++i) {
    float wx = 0, wy = 0;
    to_window(s, xs[i & 1], ys[i >> 1], wx, wy);
    if (i == 0) {
      left = right = wx;
      bottom = top = wy;
    } else {
      left = std::min(left, wx);
      right = std::max(right, wx);
      bottom = std::min(bottom, wy);
      top = std::max(top, wy);
    }
  }
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top)) {
    draw_queue(s);
    return;
  }
  // Smoothed and wide lines reach past the points: a margin of a few pixels covers them.
  const float margin = 3 + std::max(line_width, 1.0f);
  left -= margin;
  bottom -= margin;
  right += margin;
  top += margin;
  auto apart = [&](float l, float b, float r, float t) {
    return r <= left || l >= right || t <= bottom || b >= top;
  };
  if (apart(static_cast<float>(s.min_x), static_cast<float>(s.min_y), static_cast<float>(s.max_x),
            static_cast<float>(s.max_y)))
    return;
  for (const Queued &q : s.queue)
    if (!apart(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.x + q.w),
               static_cast<float>(q.y + q.h))) {
      draw_queue(s);
      return;
    }
}

void flush_text() { draw_queue(state()); }
