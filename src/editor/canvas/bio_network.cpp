#include "editor/canvas/bio_network.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <GL/glx.h>
#include <FL/gl.h>
#include <GL/glext.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/canvas_pointer.h"
#include "editor/shell/main_window.h"
#include "widgets/timers.h"

namespace {

// The status line shows the smoothing mode once per run, at the first OpenGL initialisation.
bool antialiasing_reported = false;

constexpr int kGridStep = 24;
// The damage of a frame that only the overlays ask for.
constexpr std::uint8_t kOverlayDamage = FL_DAMAGE_USER1;
// At small zooms only every n-th grid line is drawn, so that lines stay this far apart on screen.
constexpr float kGridMinSpacing = 12.0f;

// Window positions (pixel columns or rows) of the grid lines along one axis: network coordinates
// 24k - 4 from the view origin, drawn while inside the window.
template <typename Draw>
void grid_lines(float origin, float zoom, int extent, Draw draw) {
  int step = kGridStep;
  while (static_cast<float>(step) * zoom < kGridMinSpacing) step += kGridStep;
  float first = std::fmod(origin - 4.0f, static_cast<float>(step));
  if (first <= 0) first += static_cast<float>(step);
  for (float u = first; u * zoom <= static_cast<float>(extent); u += static_cast<float>(step)) {
    // A 1-pixel line centred on the pixel column covers exactly that column.
    draw(std::floor(u * zoom) + 0.5f);
  }
}

// The software renderer builds every frame in tens of megabytes of blocks that it frees after the
// frame. With the allocator's defaults the freed top of the heap went back to the system after each
// repaint, and the next one faulted every page in again: on a virtual machine under load that was
// most of a repaint of a large network. The process keeps that memory for the next frame instead
// (settings of the whole process: each canvas sets them again, to the same values).
void keep_frame_memory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

}  // namespace

BioNetwork::BioNetwork(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
  keep_frame_memory();
  fill_mouse_actions();
  build_popup_menus();
  document_.modified_listener = [this](bool modified) {
    if (modified_callback) modified_callback(this, modified ? 1 : 0);
  };
  selection.reserve(4);
  mode(FL_DOUBLE | FL_RGB | FL_ALPHA);
}

BioNetwork::~BioNetwork() {
  release_kept_picture();
  remove_timeout(fade_timeout, this);
  if (owner_window) {
    for (BioNetwork *&slot : owner_window->canvas_slots) {
      if (slot == this) {
        slot = nullptr;
        break;
      }
    }
  }
  selection.clear();
  document_.modified_listener = nullptr;
}

void BioNetwork::forget_element_pointers() {
  if (hovered && network && network->contains(hovered)) hovered->hovered = 0;
  hovered = nullptr;
  edited_line = nullptr;
  fuse_target = nullptr;
  fuse_highlight = nullptr;
  current_field = nullptr;
  text_hover = 0;
  if (network) network->drag_node = nullptr;
}

void BioNetwork::flush() {
  frame_damage_ = damage();
  if (frame_damage_ == kOverlayDamage && draw_overlays_in_place()) {
    frame_damage_ = FL_DAMAGE_ALL;
    return;
  }
  Fl_Gl_Window::flush();
  frame_damage_ = FL_DAMAGE_ALL;
}

void BioNetwork::draw_damage() {
  frame_damage_ = damage();
  draw();
  frame_damage_ = FL_DAMAGE_ALL;
  clear_damage();
}

void BioNetwork::redraw_overlays() { damage(kOverlayDamage); }

void BioNetwork::hide() {
  release_kept_picture();
  Fl_Gl_Window::hide();
}

void BioNetwork::release_kept_picture() {
  if (kept_texture_ && shown() && context() && context_valid()) {
    make_current();
    GLuint name = kept_framebuffer_;
    if (name) glDeleteFramebuffers(1, &name);
    name = kept_texture_;
    glDeleteTextures(1, &name);
  }
  kept_texture_ = kept_framebuffer_ = 0;
  kept_w_ = kept_h_ = 0;
  back_holds_overlays_ = false;
}

void BioNetwork::draw() {
  // Only the overlays changed since the last frame: anything else asks for a full repaint.
  const bool overlays_only = frame_damage_ == kOverlayDamage;
  frame_damage_ = FL_DAMAGE_ALL;
  // The back buffer is drawn afresh, and may be swapped after.
  back_holds_overlays_ = false;
  ::zoom = 1.0f;
  canvas_height = h();
  // An export draws the network alone on the installed file device, in the light scheme; it makes
  // no OpenGL call, so that the export may call draw outside a repaint.
  if (exporting) {
    // A repaint edits nothing: every size it asks of the network's elements is measured once.
    LayoutPass pass(*network);
    MeasurePass measuring;
    const std::uint8_t dark = dark_mode;
    dark_mode = 0;
    network->view[0] = network->view[1] = 0;
    network->view[2] = static_cast<std::int32_t>(network->width() + 100);
    network->view[3] = network->height() + 100;
    network->draw(0, 0, true);
    dark_mode = dark;
    network->set_layout_dirty(false);
    return;
  }
  // A new context has none of the old one's textures.
  if (!context_valid()) kept_texture_ = kept_framebuffer_ = 0;
  if (!valid()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    if (!antialiasing_reported) {
      antialiasing_reported = true;
      if (!status_text()[0]) status_message("standard antialiasing");
    }
    glViewport(0, 0, pixel_w(), pixel_h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w(), h(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (bars_always_visible) vbar_glow = hbar_glow = 255;
  } else if (overlays_only && draw_kept_picture()) {
    draw_overlays();
    ++kept_frames;
    return;
  }

  LayoutPass pass(*network);
  MeasurePass measuring;
  if (dark_mode)
    glClearColor(0, 0, 0, 1);
  else
    glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  // The frame's sides in the colour of the window around the canvas.
  gl_color(picture_key().frame_colour);
  set_line_style(2, false);
  gl_line(1, 0, 1, static_cast<float>(h()));
  gl_line(static_cast<float>(w() - 1), 0, static_cast<float>(w() - 1), static_cast<float>(h()));

  push_clip(1, 1, static_cast<float>(w() - 2), static_cast<float>(h() - 2));
  ::zoom = zoom;
  keep_origin_in_range();

  if (show_grid) {
    set_color(dark_mode ? 0x80606000u : 0xE0909000u);
    set_line_style(1 / zoom, false);
    const float right = static_cast<float>(w()), bottom = static_cast<float>(h());
    grid_lines(network->x, zoom, w(), [&](float px) { gl_line(px, 0, px, bottom); });
    grid_lines(network->y, zoom, h(), [&](float py) { gl_line(0, py, right, py); });
  }

  network->view[0] = network->view[1] = 0;
  network->view[2] = static_cast<std::int32_t>(static_cast<float>(w()) / zoom);
  network->view[3] = static_cast<std::int32_t>(static_cast<float>(h()) / zoom);
  network->draw(0, 0, true);

  if (show_boundary) {
    // A margin of 4 pixels around the network at every zoom; sides beyond the window stay just
    // outside it.
    set_color(1);
    set_line_style(2 / zoom, true);
    const float margin = 4 / zoom;
    float left = network->x - margin;
    float top = network->y - margin;
    float drawn_w = 0;
    int drawn_h = 0;
    network->size(drawn_w, drawn_h);
    float bw = drawn_w + 2 * margin;
    float bh = static_cast<float>(drawn_h) + 2 * margin;
    if (left < 0) {
      bw += left;
      left = -1;
    }
    if (left + bw > static_cast<float>(w() + x()) / zoom) bw = static_cast<float>(w() + x()) / zoom + 10;
    if (top < 0) {
      bh += top;
      top = -1;
    }
    if (top + bh > static_cast<float>(h() + y()) / zoom) bh = static_cast<float>(h() + y()) / zoom + 10;
    draw_rect(left, top, bw, bh);
    set_line_style(1, false);
  }
  ::zoom = 1.0f;
  network->set_layout_dirty(false);
  pop_clip();
  keep_picture();
  draw_overlays();
}

void BioNetwork::keep_origin_in_range() {
  // An origin other than the one last drawn was asked for since (a scroll, a load, an undo): it is
  // the one to show from now on.
  if (network.get() != drawn_network_ || network->x != drawn_origin_[0] || network->y != drawn_origin_[1]) {
    asked_origin_[0] = network->x;
    asked_origin_[1] = network->y;
  }
  // Settled before the origin is kept in range and the grid placed, so that both see the origin the
  // network is drawn at; the move of the elements moves the asked origin with them.
  if (network->layout_dirty()) {
    const float x = network->x, y = network->y;
    network->normalise_origin();
    asked_origin_[0] += network->x - x;
    asked_origin_[1] += network->y - y;
  }
  // At least 50 pixels of the network stay inside the window on each axis. The origin is kept in
  // range from the one asked for, not from the last one drawn: a window drawn at a passing size (before
  // it has its own) leaves no trace in the origin, which a save writes.
  float nw = 0;
  int nh = 0;
  network->size(nw, nh);
  network->x = asked_origin_[0];
  network->y = asked_origin_[1];
  if (zoom * network->x >= static_cast<float>(w() - 50))
    network->x = static_cast<float>(w() - 50) / zoom;
  else if ((network->x + nw) * zoom < 50)
    network->x = 50 / zoom - nw;
  if (zoom * network->y >= static_cast<float>(h() - 50))
    network->y = static_cast<float>(h() - 50) / zoom;
  else if ((network->y + static_cast<float>(nh)) * zoom < 50)
    network->y = 50 / zoom - static_cast<float>(nh);
  drawn_network_ = network.get();
  drawn_origin_[0] = network->x;
  drawn_origin_[1] = network->y;
}

// What lies over the network: the rubber band inside the frame, then the two bars.
void BioNetwork::draw_overlays() {
  if (rubber_band[2] + rubber_band[3] > 0) {
    push_clip(1, 1, static_cast<float>(w() - 2), static_cast<float>(h() - 2));
    ::zoom = zoom;
    const float rx = static_cast<float>(rubber_band[0]) / zoom,
                ry = static_cast<float>(rubber_band[1]) / zoom;
    const float rw = static_cast<float>(rubber_band[2]) / zoom,
                rh = static_cast<float>(rubber_band[3]) / zoom;
    set_line_style(2, false);
    set_color(dark_mode ? 0xD0D8FF00u : 0x3030D000u);
    draw_rect(rx, ry, rw, rh);
    gl_color_alpha(dark_mode ? 0x70709000u : 0xD0D8FF00u, 128);
    fill_rect(rx + 1, ry + 1, rw - 2, rh - 2);
    set_line_style(1, false);
    ::zoom = 1.0f;
    pop_clip();
  }
  draw_vscrollbar();
  draw_hscrollbar();
}

bool BioNetwork::PictureKey::operator==(const PictureKey &o) const {
  return network == o.network && x == o.x && y == o.y && zoom == o.zoom && w == o.w && h == o.h &&
         frame_colour == o.frame_colour && journal_position == o.journal_position &&
         journal_end == o.journal_end && dark == o.dark && grid == o.grid && boundary == o.boundary &&
         bar_drag == o.bar_drag;
}

BioNetwork::PictureKey BioNetwork::picture_key() const {
  PictureKey key;
  key.network = network.get();
  key.x = network->x;
  key.y = network->y;
  key.zoom = zoom;
  key.w = w();
  key.h = h();
  key.frame_colour =
      owner_window && owner_window->window ? owner_window->window->color() : FL_BACKGROUND_COLOR;
  key.journal_position = document_.journal().position();
  key.journal_end = document_.journal().end();
  key.dark = dark_mode;
  key.grid = show_grid;
  key.boundary = show_boundary;
  key.bar_drag = scrollbar_drag;
  return key;
}

namespace {

// Whether the current context copies between framebuffers (OpenGL 3.0 and later).
bool context_blits() {
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  return version && std::atoi(version) >= 3;
}

// Copies a whole picture between the window and the kept framebuffer upside down: the renderer keeps
// a window's rows from the top and a framebuffer's from the bottom, so that the copy turned over is
// a plain copy of memory for it, where the straight one would be drawn pixel by pixel. Two copies
// give back the very pixels.
void blit_whole(GLuint from, GLuint to, int w, int h) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

// Copies the back buffer, as the full repaint has drawn it so far, into the kept texture.
void BioNetwork::keep_picture() {
  const int pw = pixel_w(), ph = pixel_h();
  if (pw <= 0 || ph <= 0) return;
  if (!kept_texture_) {
    GLuint name = 0;
    glGenTextures(1, &name);
    kept_texture_ = name;
    kept_w_ = kept_h_ = 0;
  }
  glBindTexture(GL_TEXTURE_2D, kept_texture_);
  if (kept_w_ != pw || kept_h_ != ph) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    kept_w_ = pw;
    kept_h_ = ph;
    if (kept_framebuffer_) {
      GLuint name = kept_framebuffer_;
      glDeleteFramebuffers(1, &name);
      kept_framebuffer_ = 0;
    }
    if (context_blits()) {
      GLuint name = 0;
      glGenFramebuffers(1, &name);
      glBindFramebuffer(GL_FRAMEBUFFER, name);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept_texture_, 0);
      const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      if (complete)
        kept_framebuffer_ = name;
      else
        glDeleteFramebuffers(1, &name);
    }
  }
  if (kept_framebuffer_) {
    glBindTexture(GL_TEXTURE_2D, 0);
    blit_whole(0, kept_framebuffer_, pw, ph);
  } else {
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pw, ph);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  kept_key_ = picture_key();
}

// Puts the kept picture back into the whole back buffer, pixel for pixel; false when there is none
// or the network, the view or the window changed since it was taken.
bool BioNetwork::draw_kept_picture() {
  const int pw = pixel_w(), ph = pixel_h();
  if (!kept_texture_ || network->layout_dirty() || kept_w_ != pw || kept_h_ != ph ||
      !(kept_key_ == picture_key()))
    return false;
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
  glDisable(GL_SCISSOR_TEST);
  if (kept_framebuffer_) {
    blit_whole(kept_framebuffer_, 0, pw, ph);
    glPopAttrib();
    return true;
  }
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, kept_texture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const float fw = static_cast<float>(w()), fh = static_cast<float>(h());
  // The texture's first row is the window's bottom one.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2f(0, 0);
  glTexCoord2f(1, 1);
  glVertex2f(fw, 0);
  glTexCoord2f(1, 0);
  glVertex2f(fw, fh);
  glTexCoord2f(0, 0);
  glVertex2f(0, fh);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
  return true;
}

namespace {

using CopySubBuffer = void (*)(Display *, GLXDrawable, int, int, int, int);

// The window system's copy of a part of the back buffer to the window, where it has one.
CopySubBuffer copy_sub_buffer() {
  static bool looked = false;
  static CopySubBuffer copy = nullptr;
  if (!looked) {
    looked = true;
    const char *extensions = glXQueryExtensionsString(fl_display, fl_screen);
    if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
      copy = reinterpret_cast<CopySubBuffer>(
          glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCopySubBufferMESA")));
  }
  return copy;
}

}  // namespace

// The window rectangles that overlays may cover: each bar's strip while the network overflows along
// its axis, and the rubber band with room for its smoothed outline.
void BioNetwork::overlay_areas(std::vector<std::array<int, 4>> &areas) const {
  areas.clear();
  const int b = bar_width;
  if (!vbar.hidden) areas.push_back({w() - b, 0, b, h() - b});
  if (!hbar.hidden) areas.push_back({0, h() - b - 1, w() - b, b});
  if (rubber_band[2] + rubber_band[3] > 0) {
    const int margin = static_cast<int>(std::ceil(2 * zoom)) + 2;
    areas.push_back({rubber_band[0] - margin, rubber_band[1] - margin, rubber_band[2] + 2 * margin + 1,
                     rubber_band[3] + 2 * margin + 1});
  }
  for (auto &area : areas) {
    const int x0 = std::max(area[0], 0), y0 = std::max(area[1], 0);
    const int x1 = std::min(area[0] + area[2], w()), y1 = std::min(area[1] + area[3], h());
    area = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  }
}

// Puts back the kept picture in one window rectangle (rows from the top), in the turned-over layout
// of blit_whole.
void BioNetwork::restore_kept_area(const std::array<int, 4> &area) {
  const int H = pixel_h();
  const int x = area[0], y = area[1], aw = area[2], ah = area[3];
  if (aw <= 0 || ah <= 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(x, y, x + aw, y + ah, x, H - y, x + aw, H - y - ah, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool BioNetwork::draw_overlays_in_place() {
  CopySubBuffer copy = shown() && valid() && context_valid() ? copy_sub_buffer() : nullptr;
  if (!copy || !kept_framebuffer_) return false;
  make_current();
  if (network->layout_dirty() || kept_w_ != pixel_w() || kept_h_ != pixel_h() ||
      !(kept_key_ == picture_key()))
    return false;
  glDrawBuffer(GL_BACK);
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_SCISSOR_TEST);
  std::vector<std::array<int, 4>> changed;
  if (back_holds_overlays_) {
    for (const auto &area : drawn_overlays_) restore_kept_area(area);
    changed = drawn_overlays_;
  } else {
    restore_kept_area({0, 0, w(), h()});
    changed.push_back({0, 0, w(), h()});
  }
  glPopAttrib();
  ::zoom = 1.0f;
  canvas_height = h();
  draw_overlays();
  overlay_areas(drawn_overlays_);
  changed.insert(changed.end(), drawn_overlays_.begin(), drawn_overlays_.end());
  glFlush();
  for (const auto &area : changed)
    if (area[2] > 0 && area[3] > 0) copy(fl_display, fl_xid(this), area[0], h() - area[1] - area[3], area[2], area[3]);
  back_holds_overlays_ = true;
  ++kept_frames;
  return true;
}

void BioNetwork::show_node(Node *node) {
  if (!node) return;
  const float wx = (network->x + node->x) * zoom;
  if (!(wx > 10 && wx < static_cast<float>(w() - 9))) {
    const float origin = static_cast<float>(w()) / (2 * zoom) - node->x;
    network->x = origin > -10 ? 6 : origin;
    cached_centre[0] = kNoCentre;
  }
  const float wy = (network->y + node->y) * zoom;
  if (!(wy > 10 && wy < static_cast<float>(h() - 9))) {
    const float origin = static_cast<float>(h()) / (2 * zoom) - node->y;
    network->y = origin > -10 ? 6 : origin;
    cached_centre[1] = kNoCentre;
  }
  redraw();
}

void BioNetwork::centre_on(Char *element) {
  if (!element) return;
  network->x = static_cast<float>(w()) / (2 * zoom) - element->x;
  network->y = static_cast<float>(h()) / (2 * zoom) - element->y;
  cached_centre[0] = cached_centre[1] = kNoCentre;
}

void BioNetwork::centre_on_selection() {
  if (!selection.empty() && selection.front()->kind() == kind_node) centre_on(selection.front());
}

void BioNetwork::keep_centre(int px, int py) {
  if (px != cached_centre[0] || py != cached_centre[1]) {
    cached_centre[0] = px;
    cached_centre[1] = py;
    // Integers, reused while the zoom point stays: repeated steps at one point cannot drift.
    cached_centre_network[0] = static_cast<std::int32_t>(static_cast<float>(px) / zoom - network->x);
    cached_centre_network[1] = static_cast<std::int32_t>(static_cast<float>(py) / zoom - network->y);
  }
  network->x = static_cast<float>(px) / zoom - static_cast<float>(cached_centre_network[0]);
  network->y = static_cast<float>(py) / zoom - static_cast<float>(cached_centre_network[1]);
}

int BioNetwork::search_reactants(const char *text) {
  if (!text) {
    redraw();
    return 0;
  }
  Line pattern;
  pattern.colour = 255;
  pattern.font = 6;
  std::uint32_t font = default_font_attribute, colour = default_colour;
  const char *cursor = text;
  pattern.parse(cursor, font, colour);
  const int count = network->search(&pattern);
  if (count > 0 && network->hit_count() > 0) show_node(network->hits().front());
  redraw();
  return count;
}

void BioNetwork::search_step(int key) {
  if (key != FL_Down && key != FL_Up) return;
  show_node(network->next_hit(key == FL_Down));
}

void BioNetwork::set_cursor(Fl_Cursor shape) { cursor(shape, FL_BLACK, FL_WHITE); }
