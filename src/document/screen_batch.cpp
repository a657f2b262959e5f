// Multiple draws in one call are an entry point past OpenGL 1.1.
#include "document/screen_batch.h"

#include <FL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "document/screen_font.h"

bool text_batching_enabled = true;
bool screen_batching_enabled = true;
bool screen_program_enabled = true;
std::size_t screen_flush_points = 8000;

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

struct QueuedGlyph {
  unsigned code;
  int x, y, w, h;  // window pixels, y upwards
  float colour[4];
};

// One queued OpenGL primitive: its points in the layer's arrays and the transform it is drawn under.
struct Prim {
  GLenum mode;
  GLint first;
  GLsizei count;
  int transform;
};

enum class Kind : std::uint8_t { fill, lines, glyphs };

struct Key {
  Kind kind = Kind::fill;
  float width = 0;  // lines
  bool dashed = false;
  const ScreenFont *font = nullptr;  // glyphs
  bool operator==(const Key &o) const {
    return kind == o.kind && width == o.width && dashed == o.dashed && font == o.font;
  }
};

struct Layer {
  Key key;
  std::vector<float> xy, rgba;
  std::vector<float> columns;  // per point, the transform's columns for the vertex program
  std::vector<Prim> prims;
  std::vector<QueuedGlyph> glyphs;
  void clear() {
    xy.clear();
    rgba.clear();
    columns.clear();
    prims.clear();
    glyphs.clear();
  }
};

// A pushed transform: the arguments given, and the map of its drawing units to window pixels.
struct Transform {
  int parent = -1;
  float x = 0, y = 0, angle = 0;
  float m[6] = {1, 0, 0, 1, 0, 0};  // window x = m0 x + m2 y + m4, window y = m1 x + m3 y + m5
  // x and y of the first, second and fourth columns of projection x model-view, as OpenGL forms it.
  float columns[6] = {};
};

// Window boxes are looked up on cells of this many pixels.
constexpr int kCell = 8;

struct BatchState {
  int depth = 0;        // open batches
  bool usable = false;  // the window transform is a known parallel projection
  GLint viewport[4] = {0, 0, 0, 0};
  std::vector<Transform> transforms{Transform{}};  // [0]: the transform the batch opened under
  std::vector<int> stack;                          // pushed transforms, innermost last
  std::vector<Layer> layers;
  std::size_t used = 0;  // layers in use, in drawing order
  // Per cell, 1 + the last layer holding an item that may touch it, valid while its stamp is current.
  int columns = 0, rows = 0;
  std::vector<int> cells;
  std::vector<unsigned> stamps;
  unsigned stamp = 1;
  std::map<const ScreenFont *, Atlas> atlases;
  // OpenGL's current colour and line state, read when first needed after a change.
  bool colour_known = false, line_known = false;
  GLfloat colour[4] = {0, 0, 0, 1};
  GLfloat line_width = 1;
  bool dashed = false;
  GLfloat projection[16] = {};
  GLuint program = 0;  // the vertex program of the current context, 0 without one
  std::vector<GLint> firsts;
  std::vector<GLsizei> counts;
  std::size_t unflushed = 0;  // points drawn since the last flush

  int current() const { return stack.empty() ? 0 : stack.back(); }
  bool batching() const { return depth > 0 && usable && screen_batching_enabled; }
  bool programmed() const { return batching() && program != 0; }
};

BatchState &state() {
  static BatchState s;
  return s;
}

void read_colour(BatchState &s) {
  if (s.colour_known && s.depth > 0) return;
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  s.colour_known = true;
}

void read_line_state(BatchState &s) {
  if (s.line_known && s.depth > 0) return;
  glGetFloatv(GL_LINE_WIDTH, &s.line_width);
  s.dashed = glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE;
  s.line_known = true;
}

GLenum gl_mode(ScreenShape shape) {
  switch (shape) {
    case ScreenShape::polygon:
      return GL_POLYGON;
    case ScreenShape::triangle_strip:
      return GL_TRIANGLE_STRIP;
    case ScreenShape::line_loop:
      return GL_LINE_LOOP;
    case ScreenShape::lines:
      return GL_LINES;
  }
  return GL_POLYGON;
}

// Moves OpenGL's model-view matrix from one kept transform to another by the very calls that made
// them: popped down to the batch's own, then pushed, translated and rotated level by level.
void depth_chain(const BatchState &s, int t, std::vector<int> &chain) {
  chain.clear();
  for (; t > 0; t = s.transforms[static_cast<std::size_t>(t)].parent) chain.push_back(t);
  std::reverse(chain.begin(), chain.end());
}

void move_transform(const BatchState &s, int from, int to) {
  if (from == to) return;
  static std::vector<int> chain;
  depth_chain(s, from, chain);
  for (std::size_t i = 0; i < chain.size(); ++i) glPopMatrix();
  depth_chain(s, to, chain);
  for (int t : chain) {
    const Transform &level = s.transforms[static_cast<std::size_t>(t)];
    glPushMatrix();
    glTranslatef(level.x, level.y, 0);
    glRotatef(level.angle, 0, 0, 1);
  }
}

// The columns a vertex program needs to place a point exactly where the fixed pipeline would put it
// under the model-view matrix mv: the product with the projection taken term by term in the order
// OpenGL takes it.
void projected_columns(const GLfloat *p, const GLfloat *mv, float *out) {
  const int columns[3] = {0, 1, 3};
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 2; ++row) {
      const GLfloat *b = mv + 4 * columns[c];
      out[2 * c + row] = p[row] * b[0] + p[4 + row] * b[1] + p[8 + row] * b[2] + p[12 + row] * b[3];
    }
}

// The fixed pipeline's transform of a point, with the matrix columns given with the point, so that
// shapes under different transforms go in one draw. The generic attributes 6, 7 and 8 alias nothing.
const char kProgram[] =
    "!!ARBvp1.0\n"
    "ATTRIB p = vertex.position;\n"
    "ATTRIB c0 = vertex.attrib[6];\n"
    "ATTRIB c1 = vertex.attrib[7];\n"
    "ATTRIB c3 = vertex.attrib[8];\n"
    "PARAM c2 = {0, 0, -1, 0};\n"
    "PARAM zw = {0, 0, 0, 1};\n"
    "TEMP t;\n"
    "MUL t, p.x, c0;\n"
    "MAD t, p.y, c1, t;\n"
    "MAD t, p.z, c2, t;\n"
    "MAD t, p.w, c3, t;\n"
    "MOV result.position.xy, t;\n"
    "MOV result.position.zw, zw;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// The program entry points are extensions: looked up, not linked.
struct ProgramCalls {
  PFNGLGENPROGRAMSARBPROC gen = nullptr;
  PFNGLBINDPROGRAMARBPROC bind = nullptr;
  PFNGLPROGRAMSTRINGARBPROC string = nullptr;
  PFNGLISPROGRAMARBPROC is = nullptr;
  PFNGLDELETEPROGRAMSARBPROC remove = nullptr;
  bool found = false;
};

const ProgramCalls &program_calls() {
  static const ProgramCalls calls = [] {
    ProgramCalls c;
    auto look = [](const char *name) {
      return glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name));
    };
    c.gen = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(look("glGenProgramsARB"));
    c.bind = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(look("glBindProgramARB"));
    c.string = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(look("glProgramStringARB"));
    c.is = reinterpret_cast<PFNGLISPROGRAMARBPROC>(look("glIsProgramARB"));
    c.remove = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(look("glDeleteProgramsARB"));
    c.found = c.gen && c.bind && c.string && c.is && c.remove;
    return c;
  }();
  return calls;
}

GLuint context_program() {
  if (!screen_program_enabled) return 0;
  const ProgramCalls &gl = program_calls();
  if (!gl.found) return 0;
  static std::map<GLXContext, GLuint> programs;
  const GLXContext context = glXGetCurrentContext();
  if (!context) return 0;
  auto found = programs.find(context);
  if (found != programs.end() && (found->second == 0 || gl.is(found->second))) return found->second;
  GLuint name = 0;
  const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
  if (extensions && std::strstr(extensions, "GL_ARB_vertex_program")) {
    gl.gen(1, &name);
    gl.bind(GL_VERTEX_PROGRAM_ARB, name);
    gl.string(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(sizeof kProgram - 1),
              kProgram);
    GLint error = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &error);
    gl.bind(GL_VERTEX_PROGRAM_ARB, 0);
    if (error != -1) {
      gl.remove(1, &name);
      name = 0;
    }
  }
  programs[context] = name;
  return name;
}

void draw_glyphs(BatchState &s, const Layer &layer) {
  if (layer.glyphs.empty()) return;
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
  const Atlas &atlas = s.atlases[layer.key.font];
  // The texture lives for one draw: names are not shared by every window's context.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, Atlas::kWidth, atlas.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
               atlas.pixels.data());
  static std::vector<float> vertices, texcoords, colours;
  vertices.clear();
  texcoords.clear();
  colours.clear();
  const float tw = 1.0f / Atlas::kWidth, th = 1.0f / static_cast<float>(atlas.height);
  for (const QueuedGlyph &q : layer.glyphs) {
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
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
}

// Draws one layer of shapes: runs of primitives of one mode under one transform go in one call.
void draw_shapes(BatchState &s, const Layer &layer, int &at) {
  if (layer.prims.empty()) return;
  if (layer.key.kind == Kind::lines) {
    glLineWidth(layer.key.width);
    if (layer.key.dashed) {
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(4, 0xAAAA);
    } else {
      glDisable(GL_LINE_STIPPLE);
    }
  }
  glVertexPointer(2, GL_FLOAT, 0, layer.xy.data());
  glColorPointer(4, GL_FLOAT, 0, layer.rgba.data());
  const std::vector<Prim> &prims = layer.prims;
  const bool programmed = !layer.columns.empty();
  if (programmed)
    for (GLuint i = 0; i < 3; ++i)
      glVertexAttribPointer(6 + i, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), layer.columns.data() + 2 * i);
  for (std::size_t i = 0; i < prims.size();) {
    std::size_t j = i;
    s.firsts.clear();
    s.counts.clear();
    while (j < prims.size() && prims[j].mode == prims[i].mode &&
           (programmed || prims[j].transform == prims[i].transform)) {
      s.firsts.push_back(prims[j].first);
      s.counts.push_back(prims[j].count);
      ++j;
    }
    if (!programmed) {
      move_transform(s, at, prims[i].transform);
      at = prims[i].transform;
    }
    if (s.firsts.size() == 1)
      glDrawArrays(prims[i].mode, s.firsts[0], s.counts[0]);
    else
      glMultiDrawArrays(prims[i].mode, s.firsts.data(), s.counts.data(),
                        static_cast<GLsizei>(s.firsts.size()));
    i = j;
  }
}

void draw_layers(BatchState &s) {
  if (s.used == 0) return;
  glPushAttrib(GL_LINE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  int at = s.current();
  // The program stays bound from one layer of shapes to the next: each switch costs the renderer a
  // new vertex stage.
  bool program_on = false;
  auto use_program = [&](bool on) {
    if (on == program_on) return;
    program_on = on;
    if (on) {
      glEnable(GL_VERTEX_PROGRAM_ARB);
      program_calls().bind(GL_VERTEX_PROGRAM_ARB, s.program);
      for (GLuint a = 6; a <= 8; ++a) glEnableVertexAttribArray(a);
    } else {
      for (GLuint a = 6; a <= 8; ++a) glDisableVertexAttribArray(a);
      program_calls().bind(GL_VERTEX_PROGRAM_ARB, 0);
      glDisable(GL_VERTEX_PROGRAM_ARB);
    }
  };
  for (std::size_t i = 0; i < s.used; ++i) {
    Layer &layer = s.layers[i];
    if (layer.key.kind == Kind::glyphs) {
      use_program(false);
      draw_glyphs(s, layer);
    } else {
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      use_program(!layer.columns.empty());
      draw_shapes(s, layer, at);
    }
    s.unflushed += layer.xy.size() / 2 + 4 * layer.glyphs.size();
    layer.clear();
    // Pixels come out in the order they were drawn whatever the flushes between.
    if (s.unflushed >= screen_flush_points) {
      glFlush();
      s.unflushed = 0;
    }
  }
  use_program(false);
  move_transform(s, at, s.current());
  glPopClientAttrib();
  glPopAttrib();
  s.used = 0;
  ++s.stamp;
  if (s.stack.empty()) s.transforms.resize(1);
}

// The layer an item of this key with this window box joins (a new one at the end when none fits),
// the grid marked with it. Without a box the item may touch anything.
Layer &layer_for(BatchState &s, const Key &key, float x0, float y0, float x1, float y1) {
  const bool boxed = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  int c0 = 0, c1 = s.columns - 1, r0 = 0, r1 = s.rows - 1;
  if (boxed) {
    auto cell = [](float v, float origin, int n) {
      const float c = std::floor((v - origin) / kCell);
      return c < 0 ? 0 : c >= static_cast<float>(n) ? n - 1 : static_cast<int>(c);
    };
    c0 = cell(x0, static_cast<float>(s.viewport[0]), s.columns);
    c1 = cell(x1, static_cast<float>(s.viewport[0]), s.columns);
    r0 = cell(y0, static_cast<float>(s.viewport[1]), s.rows);
    r1 = cell(y1, static_cast<float>(s.viewport[1]), s.rows);
  }
  int after = 0;  // 1 + the last layer touched
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::size_t k =
          static_cast<std::size_t>(r) * static_cast<std::size_t>(s.columns) + static_cast<std::size_t>(c);
      if (s.stamps[k] == s.stamp) after = std::max(after, s.cells[k]);
    }
  std::size_t index = after > 0 ? static_cast<std::size_t>(after - 1) : 0;
  while (index < s.used && !(s.layers[index].key == key)) ++index;
  if (index == s.used) {
    if (s.layers.size() == s.used) s.layers.emplace_back();
    s.layers[index].clear();
    s.layers[index].key = key;
    ++s.used;
  }
  const int mark = static_cast<int>(index) + 1;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::size_t k =
          static_cast<std::size_t>(r) * static_cast<std::size_t>(s.columns) + static_cast<std::size_t>(c);
      s.cells[k] = mark;
      s.stamps[k] = s.stamp;
    }
  return s.layers[index];
}

// The layer for an item drawn at once: the only one.
Layer &single_layer(BatchState &s, const Key &key) {
  draw_layers(s);
  if (s.layers.empty()) s.layers.emplace_back();
  s.layers[0].clear();
  s.layers[0].key = key;
  s.used = 1;
  return s.layers[0];
}

void queue_shape(const Key &key, ScreenShape shape, const float *xy, int n) {
  if (n <= 0) return;
  BatchState &s = state();
  read_colour(s);
  const bool batching = s.batching();
  Layer *layer = nullptr;
  if (batching) {
    // The window box of the points, widened for smoothed edges and wide lines.
    const float *m = s.transforms[static_cast<std::size_t>(s.current())].m;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < n; ++i) {
      const float px = xy[2 * i], py = xy[2 * i + 1];
      const float wx = m[0] * px + m[2] * py + m[4], wy = m[1] * px + m[3] * py + m[5];
      x0 = std::min(x0, wx);
      x1 = std::max(x1, wx);
      y0 = std::min(y0, wy);
      y1 = std::max(y1, wy);
    }
    const float margin = 3 + std::max(key.width, 1.0f);
    layer = &layer_for(s, key, x0 - margin, y0 - margin, x1 + margin, y1 + margin);
  } else {
    layer = &single_layer(s, key);
  }
  layer->prims.push_back({gl_mode(shape), static_cast<GLint>(layer->xy.size() / 2), n, s.current()});
  layer->xy.insert(layer->xy.end(), xy, xy + 2 * n);
  for (int i = 0; i < n; ++i) layer->rgba.insert(layer->rgba.end(), s.colour, s.colour + 4);
  if (batching && s.program) {
    const float *columns = s.transforms[static_cast<std::size_t>(s.current())].columns;
    for (int i = 0; i < n; ++i) layer->columns.insert(layer->columns.end(), columns, columns + 6);
  }
  if (!batching) draw_layers(s);
}

// Window position (y upwards) of a point of the batch's own transform.
void to_window(const GLfloat *m, const GLfloat *p, const GLint *viewport, float x, float y, float &wx,
               float &wy) {
  float eye[4];
  for (int r = 0; r < 4; r++) eye[r] = m[r] * x + m[4 + r] * y + m[12 + r];
  float clip[4];
  for (int r = 0; r < 4; r++)
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  const float half_w = static_cast<float>(viewport[2]) * 0.5f,
              half_h = static_cast<float>(viewport[3]) * 0.5f;
  wx = clip[0] / clip[3] * half_w + static_cast<float>(viewport[0]) + half_w;
  wy = clip[1] / clip[3] * half_h + static_cast<float>(viewport[1]) + half_h;
}

}  // namespace

ScreenBatch::ScreenBatch() : outermost_(state().depth == 0) {
  BatchState &s = state();
  ++s.depth;
  if (!outermost_) return;
  s.usable = false;
  s.colour_known = s.line_known = false;
  s.transforms.resize(1);
  if (!s.stack.empty()) return;
  // Without a current context the queries leave the zeros, and nothing is queued.
  GLfloat base[16] = {};
  GLfloat *projection = s.projection;
  std::fill(projection, projection + 16, 0.0f);
  s.program = 0;
  std::fill(std::begin(s.viewport), std::end(s.viewport), 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, base);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  // Only a parallel projection: a window box is then the box of the corners' window positions.
  const GLfloat *p = projection;
  s.usable = p[3] == 0 && p[7] == 0 && p[11] == 0 && p[15] != 0 && base[3] == 0 && base[7] == 0 &&
             base[11] == 0 && base[15] != 0 && s.viewport[2] > 0 && s.viewport[3] > 0;
  if (!s.usable) return;
  float ox = 0, oy = 0, ux = 0, uy = 0, vx = 0, vy = 0;
  to_window(base, projection, s.viewport, 0, 0, ox, oy);
  to_window(base, projection, s.viewport, 1, 0, ux, uy);
  to_window(base, projection, s.viewport, 0, 1, vx, vy);
  float *m = s.transforms[0].m;
  m[0] = ux - ox;
  m[1] = uy - oy;
  m[2] = vx - ox;
  m[3] = vy - oy;
  m[4] = ox;
  m[5] = oy;
  s.usable = std::isfinite(m[0]) && std::isfinite(m[1]) && std::isfinite(m[2]) && std::isfinite(m[3]) &&
             std::isfinite(m[4]) && std::isfinite(m[5]);
  s.columns = (s.viewport[2] + kCell - 1) / kCell;
  s.rows = (s.viewport[3] + kCell - 1) / kCell;
  if (s.usable) {
    s.program = context_program();
    projected_columns(projection, base, s.transforms[0].columns);
  }
  const std::size_t cells = static_cast<std::size_t>(s.columns) * static_cast<std::size_t>(s.rows);
  if (s.cells.size() < cells) {
    s.cells.resize(cells);
    s.stamps.resize(cells, 0);
  }
  ++s.stamp;
}

ScreenBatch::~ScreenBatch() {
  BatchState &s = state();
  if (outermost_) {
    draw_layers(s);
    s.usable = false;
  }
  --s.depth;
}

void queue_fill(ScreenShape shape, const float *xy, int n) { queue_shape(Key{}, shape, xy, n); }

void queue_lines(ScreenShape shape, const float *xy, int n, float width) {
  BatchState &s = state();
  read_line_state(s);
  Key key;
  key.kind = Kind::lines;
  key.width = width > 0 ? width : s.line_width;
  key.dashed = s.dashed;
  queue_shape(key, shape, xy, n);
}

void screen_state_changed() {
  BatchState &s = state();
  s.colour_known = s.line_known = false;
}

void screen_push_transform(float x, float y, float angle) {
  BatchState &s = state();
  if (s.stack.empty() && s.used == 0) s.transforms.resize(1);
  Transform t;
  t.parent = s.current();
  t.x = x;
  t.y = y;
  t.angle = angle;
  const float *p = s.transforms[static_cast<std::size_t>(t.parent)].m;
  const double radians = static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
  // parent o translate o rotate
  t.m[0] = p[0] * c + p[2] * sn;
  t.m[1] = p[1] * c + p[3] * sn;
  t.m[2] = -p[0] * sn + p[2] * c;
  t.m[3] = -p[1] * sn + p[3] * c;
  t.m[4] = p[0] * x + p[2] * y + p[4];
  t.m[5] = p[1] * x + p[3] * y + p[5];
  s.transforms.push_back(t);
  s.stack.push_back(static_cast<int>(s.transforms.size() - 1));
  glPushMatrix();
  glTranslatef(x, y, 0);
  glRotatef(angle, 0, 0, 1);
  if (s.programmed()) {
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    projected_columns(s.projection, mv, s.transforms.back().columns);
  }
}

void screen_pop_transform() {
  BatchState &s = state();
  if (!s.stack.empty()) s.stack.pop_back();
  glPopMatrix();
}

bool text_batch_accepts() {
  const BatchState &s = state();
  return s.depth > 0 && s.usable && text_batching_enabled && s.stack.empty();
}

bool text_batch_fits(int glyph_width) { return glyph_width <= Atlas::kWidth; }

void queue_glyph(const ScreenFont &font, unsigned code, int x, int y) {
  BatchState &s = state();
  const ScreenFont::GlyphImage g = font.glyph(code);
  if (!s.atlases[&font].place(g, code)) return;
  read_colour(s);
  QueuedGlyph q{code, x, y, g.width, g.height, {s.colour[0], s.colour[1], s.colour[2], s.colour[3]}};
  Key key;
  key.kind = Kind::glyphs;
  key.font = &font;
  const bool batching = s.batching();
  Layer &layer = batching
                     ? layer_for(s, key, static_cast<float>(x), static_cast<float>(y),
                                 static_cast<float>(x + g.width - 1), static_cast<float>(y + g.height - 1))
                     : single_layer(s, key);
  layer.glyphs.push_back(q);
  if (!batching) draw_layers(s);
}

void flush_screen_batch() { draw_layers(state()); }
