#include "editor/bio_network.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/gl.h>

#include <cmath>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas_pointer.h"
#include "editor/main_window.h"
#include "widgets/timers.h"

namespace {

// The status line shows the smoothing mode once per run, at the first OpenGL initialisation.
bool antialiasing_reported = false;

constexpr int kGridStep = 24;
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

}  // namespace

BioNetwork::BioNetwork(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
  fill_mouse_actions();
  build_popup_menus();
  open_journal();
  reset_network();
  selection.reserve(4);
  mode(FL_DOUBLE | FL_RGB | FL_ALPHA);
}

BioNetwork::~BioNetwork() {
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
  network.reset();
  close_journal();
}

void BioNetwork::reset_network() {
  forget_element_pointers();
  selection.clear();
  reported_selection_count = 0;
  network = std::make_unique<Network>();
  network->x = 8;
  network->y = 8;
  record_journal_ids();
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

void BioNetwork::draw() {
  ::zoom = 1.0f;
  canvas_height = h();
  // A repaint edits nothing: every size it asks of the network's elements is measured once.
  LayoutPass pass(*network);
  MeasurePass measuring;
  // An export draws the network alone on the installed file device, in the light scheme; it makes
  // no OpenGL call, so that the export may call draw outside a repaint.
  if (exporting) {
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
  }

  if (dark_mode)
    glClearColor(0, 0, 0, 1);
  else
    glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  // The frame's sides in the colour of the window around the canvas.
  const Fl_Color frame =
      owner_window && owner_window->window ? owner_window->window->color() : FL_BACKGROUND_COLOR;
  gl_color(frame);
  set_line_style(2, false);
  gl_line(1, 0, 1, static_cast<float>(h()));
  gl_line(static_cast<float>(w() - 1), 0, static_cast<float>(w() - 1), static_cast<float>(h()));

  push_clip(1, 1, static_cast<float>(w() - 2), static_cast<float>(h() - 2));
  ::zoom = zoom;
  // Settled before the origin is kept in range and the grid placed, so that both see the origin the
  // network is drawn at.
  if (network->layout_dirty()) network->normalise_origin();

  // At least 50 pixels of the network stay inside the window on each axis.
  const float nw = network->width();
  const int nh = network->height();
  if (zoom * network->x >= static_cast<float>(w() - 50))
    network->x = static_cast<float>(w() - 50) / zoom;
  else if ((network->x + nw) * zoom < 50)
    network->x = 50 / zoom - nw;
  if (zoom * network->y >= static_cast<float>(h() - 50))
    network->y = static_cast<float>(h() - 50) / zoom;
  else if ((network->y + static_cast<float>(nh)) * zoom < 50)
    network->y = 50 / zoom - static_cast<float>(nh);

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
    float bw = network->width() + 2 * margin;
    float bh = static_cast<float>(network->height()) + 2 * margin;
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

  if (rubber_band[2] + rubber_band[3] > 0) {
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
  }

  ::zoom = 1.0f;
  network->set_layout_dirty(false);
  pop_clip();
  draw_vscrollbar();
  draw_hscrollbar();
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
