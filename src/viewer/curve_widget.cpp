#include "viewer/curve_widget.h"

#include <FL/Fl.H>
#include <FL/Fl_Slider.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>
#include <thread>

#include "common/worker_pool.h"
#include "viewer/curve_text.h"
#include "viewer/screen_strip.h"
#include "widgets/my_pack.h"

namespace {

constexpr std::uint32_t kGrey = 0xC0C0C000;

void colour(std::uint32_t c) {
  glColor3ub(static_cast<GLubyte>(c >> 24), static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8));
}

// A molecule count on the value axis, whole: counts pass 2^31 and, zoomed out, any integer type.
double whole_count(double v) { return std::isfinite(v) ? std::round(v) : 0; }

std::string count_text(double count) { return curve_format("%.0f", count); }

void vertex(float x, float y, float z = 0) { glVertex3f(x, y, z); }

void line(float x1, float y1, float z1, float x2, float y2, float z2) {
  vertex(x1, y1, z1);
  vertex(x2, y2, z2);
}

void line(float x1, float y1, float x2, float y2) {
  vertex(x1, y1);
  vertex(x2, y2);
}

// Near and far planes of the 3-D view's perspective.
constexpr double kNear = 1, kFar = 100000;
// The widest field of view: at a half turn the projection gathers the scene into a point, and past it
// turns the drawing over.
constexpr float kWidestView = 179;
// The camera comes no nearer than this distance factor.
constexpr float kNearestDistance = -20000;

// All counts are at least this for the scale, so that data of zeros draws on the zero line.
float scale_base(std::uint32_t largest) { return static_cast<float>(std::max<std::uint32_t>(largest, 1)); }

}  // namespace

CurveWidget::CurveWidget(int x, int y, int w, int h, CurveData &data)
    : Fl_Gl_Window(x, y, w, h), data_(data), visible_(data.curve_count, 1) {
  mode(FL_RGB | FL_DOUBLE | FL_ALPHA | FL_MULTISAMPLE);
}

std::uint32_t CurveWidget::plane_count() const {
  if (data_.groups.empty()) return 1;
  const CurveGroup &last = data_.groups.back();
  if (last.count() == 2 && last.copies[0] == last.copies[1]) return 1;
  return last.count();
}

void CurveWidget::reset_pan() {
  pan_x_ = pixel_w() * -490.0f / 900;
  pan_y_ = pixel_h() * 300.0f / 600;
}

void CurveWidget::text_colour() const { colour(reverse_ ? 0xFFFFFF00 : 0); }

void CurveWidget::draw() {
  const int W = pixel_w(), H = pixel_h();
  const float A = H - 30.0f, B = A - 10;
  if (!valid()) {
    // Blending belongs to the context, which a re-shown window may have made anew.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glLineWidth(1.5f);
    reset_pan();
    keep_scene_in_depth();  // a taller window puts the scene deeper
    glViewport(0, 0, W, H);
  }
  if (reverse_)
    glClearColor(0, 0, 0, 1);
  else
    glClearColor(1, 1, 1, 1);
  if (auto_scale_) scale_ = B / scale_base(data_.largest);
  gl_font(FL_HELVETICA, 10);
  const float L = static_cast<float>(gl_width(count_text(whole_count(B / scale_)).c_str())) + 20;
  const float xstep =
      data_.point_count ? std::max((W - L - 50) / static_cast<float>(data_.point_count), 0.1f) : 0.1f;
  glClear(GL_COLOR_BUFFER_BIT);
  if (!data_.has_values()) return;

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, H, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (time_slider_ && (time_slider_->w() != std::max(W - 100, 1) || time_slider_->h() != 20)) {
    time_slider_->resize(time_slider_->x(), time_slider_->y(), std::max(W - 100, 1), 20);
    if (slider_area_) slider_area_->redraw();
  }
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(4);
  glColor3ub(0, 75, 75);
  glBegin(GL_LINE_LOOP);
  vertex(0, 0);
  vertex(static_cast<float>(W), 0);
  vertex(static_cast<float>(W), static_cast<float>(H));
  vertex(0, static_cast<float>(H));
  glEnd();

  if (!display_3d_ && plane_count() > 1)
    draw_2d(W, H);
  else
    draw_3d(W, H, L, xstep);
}

void CurveWidget::draw_3d(int W, int H, float L, float xstep) {
  const float A = H - 30.0f, B = A - 10;
  const float fifth = B / 5;
  const float D = fifth > 0 ? std::trunc((H - 100) / fifth) * fifth : 0;
  draw_legend(false);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov_, static_cast<double>(W) / H, kNear, kFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(pan_x_ + 500, H / 2.0f - pan_y_, H * distance_ / (600 * fov_));
  glRotatef(angle_x_, 1, 0, 0);
  glRotatef(-angle_y_, 0, 1, 0);
  glTranslatef(-500, -H / 2.0f, -D / 2);

  const std::uint32_t planes = plane_count();
  const float spacing = planes > 1 ? D / (planes - 1) : 0;
  // The curves are worked out on other threads while OpenGL draws the grid and the labels.
  float m[16];
  scene_matrix(m);
  std::future<void> curves;
  try {
    curves = std::async(std::launch::async, [&] { prepare_curves(m, W, H, L, xstep, spacing); });
  } catch (const std::system_error &) {
    prepare_curves(m, W, H, L, xstep, spacing);
  }

  const float X = W + L - 40;
  // The grid stands on the faces behind the curves as seen from the current angles.
  const bool from_above = angle_x_ > 0 && angle_x_ < 177;
  const float yd = from_above ? 10 : A;
  const float zt = from_above ? D : 0;
  const float zv = angle_y_ >= -90 && angle_y_ <= 90 ? D : 0;
  const bool axis_left = angle_y_ < 7;
  const float xv = axis_left ? L : X;
  const float za = axis_left ? 0 : D;

  glEnable(GL_LINE_SMOOTH);
  glLineWidth(1.4f);

  int k = 500;
  for (int step : {1, 10, 20, 50, 100, 200, 500}) {
    if (xstep * step >= 40) {
      k = step;
      break;
    }
  }
  for (long long n = 0;; n += k) {
    const float t = n * xstep;
    if (t >= X - 30) break;
    const float x = L + t;
    colour(kGrey);
    glBegin(GL_LINES);
    line(x, A, zv, x, 10, zv);
    line(x, yd, 0, x, yd, D);
    line(x, A, zt, x, A + 10, zt);
    glEnd();
    text_colour();
    curve_draw_text(x - 5, A + 22, zt, "%lld", n);
  }

  const float g = B / divisions_;
  if (g > 0) {
    colour(kGrey);
    glBegin(GL_LINES);
    for (int j = 0; j * g <= D + g / 1000; ++j) {
      const float z = j * g;
      line(xv, 10, z, xv, A, z);
      line(L, yd, z, X, yd, z);
    }
    glEnd();
  }
  if (B > 10 && g > 0) {
    for (int j = 0; 10 + j * g < B; ++j) {
      const float y = 10 + j * g;
      colour(kGrey);
      glBegin(GL_LINES);
      line(L, y, zv, X, y, zv);
      line(xv, y, 0, xv, y, D);
      glEnd();
      const std::string label = value_label(j);
      text_colour();
      if (axis_left)
        curve_draw_text_aligned(FL_HELVETICA, -10, xv - 8, y + 4, za, "%s", label.c_str());
      else
        curve_draw_text_aligned(FL_HELVETICA, 10, xv + 8, y + 4, za, "%s", label.c_str());
    }
  }
  text_colour();
  glBegin(GL_LINES);
  line(L, A, D, X, A, D);
  line(xv, A, 0, xv, A, D);
  glEnd();

  if (planes > 1) {
    const CurveGroup &last = data_.groups.back();
    text_colour();
    curve_draw_name_aligned(FL_HELVETICA_BOLD, -12, L - 70, A + 20, -spacing, last.name);
    for (std::uint32_t p = 0; p < planes; ++p)
      curve_draw_text(L - 100, A, p * spacing, "%s", concentration_text(micromolar(last.copies[p])).c_str());
  }

  if (curves.valid()) curves.get();
  draw_curves(W, H, L, xstep);
}

namespace {

constexpr float kCurveWidth = 2.5f;

// Window positions (y upwards) of a curve's points through the product m of projection and model
// view. Answers false when a point lies behind the camera or past the near or far plane: the renderer
// clips there, and a window position says nothing about what it draws.
bool project_curve(const float m[16], const std::uint32_t *v, std::uint32_t points, float L, float xstep,
                   float A, float scale, float z, int W, int H, float *out) {
  const float half_w = W / 2.0f, half_h = H / 2.0f;
  // Every point but the value is shared by the points of the curve: x, and z of the plane.
  const float bx = m[8] * z + m[12], by = m[9] * z + m[13], bz = m[10] * z + m[14], bw = m[11] * z + m[15];
  bool in_view = true;
  for (std::uint32_t i = 0; i < points; ++i) {
    const float x = L + i * xstep, y = A - v[i] * scale;
    const float cx = m[0] * x + m[4] * y + bx, cy = m[1] * x + m[5] * y + by;
    const float cz = m[2] * x + m[6] * y + bz, cw = m[3] * x + m[7] * y + bw;
    in_view &= cw > 0 && cz >= -cw && cz <= cw;
    const float inverse = 1 / cw;
    out[2 * i] = (cx * inverse + 1) * half_w;
    out[2 * i + 1] = (cy * inverse + 1) * half_h;
  }
  return in_view;
}

// Drawing in window pixels, y upwards, until scene_projection.
void window_projection(int W, int H) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, W, 0, H, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void scene_projection() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void CurveWidget::scene_matrix(float m[16]) const {
  GLdouble model[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  // Single precision: window positions to a ten-thousandth of a pixel, and a loop the compiler can
  // keep in vector registers.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * model[c * 4 + k];
      m[c * 4 + r] = static_cast<float>(sum);
    }
}

void CurveWidget::prepare_curves(const float m[16], int W, int H, float L, float xstep, float spacing) {
  const float A = H - 30.0f;
  const std::uint32_t points = data_.point_count, planes = plane_count();
  // The curves in drawing order: plane by plane, and on each plane the visible curves one step apart.
  curves_.clear();
  for (std::uint32_t p = 0; p < planes; ++p) {
    // Runs past the file's end (a file whose groups promise more runs than it holds) are not drawn.
    if (first_run_ + p >= data_.run_count) break;
    float z = p * spacing;
    for (std::uint32_t c = 0; c < data_.curve_count; ++c) {
      if (!visible_[c]) continue;
      curves_.push_back({static_cast<std::uint32_t>(first_run_ + p), c, z, false});
      z += 5;
    }
  }
  drawn_points_ = 0;
  if (curves_.empty() || points == 0) return;

  raster_.begin(W, H, kCurveWidth, curves_.size());
  // Past a dozen or so, starting the threads costs more than they share.
  const unsigned workers = std::min(std::max(1u, std::thread::hardware_concurrency()), 16u);
  run_on_pool(curves_.size(), workers, [&](std::size_t k) {
    PlacedCurve &curve = curves_[k];
    thread_local std::vector<float> xy;
    thread_local std::vector<std::uint32_t> kept;
    xy.resize(2 * static_cast<std::size_t>(points));
    curve.in_view = project_curve(m, data_.curve(curve.run, curve.curve), points, L, xstep, A, scale_,
                                  curve.z, W, H, xy.data());
    // A curve out of view goes to OpenGL from the scene.
    if (!curve.in_view) return;
    // Points the pixels cannot show are left out, the others gathered at the front in order: what is
    // kept grows with the window's width rather than with the data.
    kept.clear();
    thin_screen_strip(xy.data(), points, strip_tolerance_, kept);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      xy[2 * i] = xy[2 * kept[i]];
      xy[2 * i + 1] = xy[2 * kept[i] + 1];
    }
    raster_.set_strip(k, xy.data(), static_cast<std::uint32_t>(kept.size()), data_.colours[curve.curve]);
  });
  for (std::size_t k = 0; k < curves_.size(); ++k)
    drawn_points_ += curves_[k].in_view ? raster_.strip_count(k) : points;
  if (all_curves_in_view()) raster_.render(workers);
}

bool CurveWidget::all_curves_in_view() const {
  return std::all_of(curves_.begin(), curves_.end(), [](const PlacedCurve &c) { return c.in_view; });
}

void CurveWidget::draw_curves(int W, int H, float L, float xstep) {
  if (curves_.empty() || data_.point_count == 0) return;
  if (all_curves_in_view()) {
    if (raster_.first_row() == raster_.last_row()) return;
    // The picture goes over what is drawn already, as the lines would: its colours are multiplied by
    // their coverage.
    window_projection(W, H);
    glRasterPos2i(0, raster_.first_row());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawPixels(W, raster_.last_row() - raster_.first_row(), GL_RGBA, GL_UNSIGNED_BYTE,
                 raster_.pixels() + static_cast<std::size_t>(raster_.first_row()) * W);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene_projection();
    return;
  }

  // Some curve reaches out of the view volume, where only the renderer can clip it: the lines go to
  // OpenGL, those in view from their window positions and the others whole from the scene.
  const float A = H - 30.0f;
  const std::uint32_t points = data_.point_count;
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(kCurveWidth);
  glEnableClientState(GL_VERTEX_ARRAY);
  std::vector<float> scene(static_cast<std::size_t>(points) * 3);
  for (std::size_t k = 0; k < curves_.size(); ++k) {
    const PlacedCurve &curve = curves_[k];
    colour(data_.colours[curve.curve]);
    if (curve.in_view) {
      window_projection(W, H);
      glVertexPointer(2, GL_FLOAT, 0, raster_.strip_points(k));
      glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(raster_.strip_count(k)));
      scene_projection();
      continue;
    }
    const std::uint32_t *v = data_.curve(curve.run, curve.curve);
    for (std::uint32_t i = 0; i < points; ++i) {
      scene[3 * i] = L + i * xstep;
      scene[3 * i + 1] = A - v[i] * scale_;
      scene[3 * i + 2] = curve.z;
    }
    glVertexPointer(3, GL_FLOAT, 0, scene.data());
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(points));
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void CurveWidget::draw_2d(int W, int H) {
  const std::uint32_t planes = plane_count();
  const CurveGroup &last = data_.groups.back();
  if (auto_scale_) scale_ = (H - 80 - 120) / scale_base(data_.largest);
  const float across = static_cast<float>(W - 160) / (planes - 1);

  text_colour();
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.25f);
  glBegin(GL_LINES);
  line(70, H - 80, W - 50, H - 80);
  line(W - 50, H - 80, W - 58, H - 84);
  line(W - 50, H - 80, W - 58, H - 76);
  line(80, H - 70, 80, 90);
  line(80, 90, 76, 98);
  line(80, 90, 84, 98);
  glEnd();

  colour(kGrey);
  glLineWidth(1.0f);
  glBegin(GL_LINES);
  const float rows = (H - 190) / divisions_;
  for (int j = 0; j <= divisions_ - 2; ++j) line(70, 120 + j * rows, W - 80, 120 + j * rows);
  for (std::uint32_t p = 1; p < planes; ++p) line(80 + p * across, H - 70, 80 + p * across, 120);
  glEnd();

  text_colour();
  curve_draw_name_aligned(FL_HELVETICA_BOLD, -16, W - 20, H - 24, 0, last.name);
  for (std::uint32_t p = 0; p < planes; ++p) {
    const std::string value = concentration_text(micromolar(last.copies[p]));
    gl_font(FL_HELVETICA, 10);
    const float half = static_cast<float>(gl_width(value.c_str())) / 2;
    curve_draw_text(80 + p * across - half, H - 50, 0, "%s", value.c_str());
  }
  for (int j = 0; j <= divisions_ - 2; ++j) {
    const float y = 120 + j * rows;
    curve_draw_text_aligned(FL_HELVETICA, -10, 66, y + 4, 0, "%s", value_label(j, true).c_str());
  }
  draw_legend(true);
}

std::string CurveWidget::value_label(int j, bool flat) {
  const int H = pixel_h();
  if (flat) {
    const float y = 120 + j * ((H - 190) / divisions_);
    return concentration_text(whole_count((H - 80 - y) / static_cast<double>(scale_)) / kMoleculesPerMicromolar);
  }
  const float B = H - 40.0f;
  const double count = whole_count(static_cast<double>(B) / scale_ * (divisions_ - j) / divisions_);
  std::string label = concentration_text(count / kMoleculesPerMicromolar);
  if (fov_ == 1.0f) label += count != 0 ? "  " + count_text(count) : curve_format("  %.2g uM", 0.0);
  return label;
}

void CurveWidget::draw_legend(bool with_values) {
  const int H = pixel_h(), W = pixel_w();
  const std::uint32_t planes = plane_count();
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(3);
  float y = 20;
  for (std::uint32_t c = 0; c < data_.curve_count; ++c) {
    if (!visible_[c]) continue;
    text_colour();
    curve_draw_name(y + 5, data_.names[c]);
    colour(data_.colours[c]);
    glBegin(GL_LINES);
    line(20, y, 50, y);
    glEnd();
    y += 20;
    if (!with_values || planes < 2 || data_.point_count == 0) continue;
    const std::uint32_t t =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(time_index_, 0)), data_.point_count - 1);
    glBegin(GL_LINE_STRIP);
    for (std::uint32_t p = 0; p < planes && first_run_ + p < data_.run_count; ++p) {
      const std::uint32_t run = static_cast<std::uint32_t>(first_run_ + p);
      const float value = static_cast<float>(data_.curve(run, c)[t]);
      vertex(80 + p * static_cast<float>(W - 160) / (planes - 1), H - 80 - std::trunc(value * scale_));
    }
    glEnd();
  }
}

void CurveWidget::set_mouse_origin(int x, int y) {
  last_x_ = static_cast<float>(x);
  last_y_ = static_cast<float>(y);
}

namespace {
float wrap_angle(float a) {
  while (a >= 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}
}  // namespace

void CurveWidget::drag(int button, int x, int y) {
  const float dx = x - last_x_, dy = y - last_y_;
  if (button == 1) {
    angle_x_ = wrap_angle(angle_x_ + dy * 0.25f);
    angle_y_ = wrap_angle(angle_y_ + dx * 0.25f);
  } else if (button == 3) {
    pan_x_ += dx * 1.18f;
    pan_y_ += dy * 1.18f;
  }
  set_mouse_origin(x, y);
  redraw();
}

void CurveWidget::wheel(int dy, int state) {
  const float B = pixel_h() - 40.0f;
  if (state & FL_CTRL) {
    auto_scale_ = false;
    if (dy < 0) {
      halve_scale();
    } else if (dy > 0) {
      scale_ *= 2;
      if (4 * scale_ > B) scale_ /= 2;
    }
  } else if (state & FL_SHIFT) {
    fov_ += dy;
    if (fov_ <= 0) fov_ = 1;
    if (fov_ > kWidestView) fov_ = kWidestView;
    keep_scene_in_depth();  // a narrower view puts the scene deeper
  } else {
    distance_ += 1000.0f * dy;
    keep_scene_in_depth();
  }
  redraw();
}

void CurveWidget::keep_scene_in_depth() {
  // The scene turns about (500, H / 2, D / 2), which lies H x distance / (600 x field of view) in front
  // of the camera; no part of the scene, its labels included, is farther than this from that point.
  const float W = static_cast<float>(pixel_w()), H = static_cast<float>(std::max(pixel_h(), 1));
  const float reach = W + 2 * H + 1000;
  // Depth is resolved ever more coarsely towards the far plane, and the drawing vanished some way short
  // of it: the scene keeps within nine tenths of the way.
  const float deepest = static_cast<float>(0.9 * kFar) - reach;
  distance_ = std::max(distance_, -deepest * 600 * fov_ / H);
  distance_ = std::min(distance_, kNearestDistance);
}

bool CurveWidget::key(int k) {
  const float B = pixel_h() - 40.0f;
  switch (k) {
    case ' ':
      angle_x_ = 179.75f;
      angle_y_ = 0.75f;
      fov_ = 10;
      distance_ = -48000;
      reset_pan();
      auto_scale_ = true;
      break;
    case '+':
    case '=':
      auto_scale_ = false;
      halve_scale();
      break;
    case '-':
      if (4 * (scale_ * 2) > B) return false;
      auto_scale_ = false;
      scale_ *= 2;
      break;
    case 'c':
    case 't': {
      display_3d_ = !display_3d_;
      const bool groups = data_.group_count() >= 2;
      Fl_Widget *time_row = time_slider_ ? time_slider_->parent() : nullptr;
      if (slider_area_) {
        if (display_3d_) {
          if (groups)
            slider_area_->show();
          else
            slider_area_->hide();
          if (time_row && groups) time_row->hide();
        } else {
          slider_area_->show();
          if (time_row) time_row->show();
        }
        slider_area_->draw_flag = 0;
        slider_area_->draw();
        slider_area_->draw_flag = 1;
      }
      if (window()) window()->redraw();
      break;
    }
    case 'r':
      reverse_ = !reverse_;
      break;
    default:
      if (k >= '0' && k <= '9') {
        const std::uint32_t c = static_cast<std::uint32_t>(k - '0');
        if (c >= visible_.size()) return false;
        visible_[c] = !visible_[c];
        break;
      }
      return false;
  }
  redraw();
  return true;
}

void CurveWidget::select_runs() {
  // Each slider group counts in units of the runs of all groups after it; the last group's values
  // are the planes of the block.
  const std::vector<CurveGroup> &groups = data_.groups;
  std::uint64_t first = 0;
  for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
    std::uint64_t block = 1;
    for (std::size_t j = k + 1; j < groups.size() && block; ++j)
      if (__builtin_mul_overflow(block, static_cast<std::uint64_t>(groups[j].count()), &block))
        block = UINT64_MAX;
    std::uint64_t part;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(groups[k].selected), block, &part) ||
        __builtin_add_overflow(first, part, &first))
      first = UINT64_MAX;
  }
  first_run_ = first;
}

int CurveWidget::handle(int event) {
  switch (event) {
    case FL_PUSH:
      take_focus();
      set_mouse_origin(Fl::event_x(), Fl::event_y());
      return 1;
    case FL_DRAG: {
      const int state = Fl::event_state();
      const int button = state & FL_BUTTON1 ? 1 : state & FL_BUTTON3 ? 3 : state & FL_BUTTON2 ? 2 : 0;
      drag(button, Fl::event_x(), Fl::event_y());
      return 1;
    }
    case FL_RELEASE:
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_MOUSEWHEEL:
      wheel(Fl::event_dy(), Fl::event_state());
      return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT: {
      if (Fl::event_key() == FL_Escape) {
        // Closes the viewer's window, not only this view inside it.
        if (Fl_Window *top = top_window()) top->do_callback();
        return 1;
      }
      if (event == FL_SHORTCUT) return 0;
      const char *text = Fl::event_text();
      const int k = text && text[0] ? static_cast<unsigned char>(text[0]) : Fl::event_key();
      return key(k) ? 1 : 0;
    }
  }
  return Fl_Gl_Window::handle(event);
}
