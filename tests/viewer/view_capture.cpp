/*
 * Test helpers that show the viewer window, read back one full drawing of the curve view, and work
 * out where scene points land on the screen. Scene takes layout values from the widget once when
 * built. project rebuilds the model and projection matrices from the view's current pan, angles,
 * distance and field of view on every call, so a view moved after the Scene was built is still
 * followed. The colour helpers then check pixels of a read image against an expected colour.
 */
#include "view_capture.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/gl.h>

#include <cmath>
#include <cstdlib>

#include "viewer/curve_widget.h"
#include "viewer/curve_text.h"

namespace viewer_test {

std::unique_ptr<ViewerWindow> show_viewer(CurveData &data, bool reverse) {
  // Without a display this returns null, which callers check before touching the window.
  if (!gui::open_display()) return nullptr;
  std::unique_ptr<ViewerWindow> v = build_viewer_window(data, reverse);
  v->window->show();
  // Laid out only once drawn, and drawn only once the server has shown it.
  gui::wait_for_expose(v->window.get());
  gui::pump();
  return v;
}

gui::Image read_view(CurveWidget &view) {
  view.make_current();
  view.draw();
  view.valid(1);  // as the toolkit marks it after a draw
  // Blocks until every drawing command has finished, so the back buffer read next holds the whole
  // frame.
  glFinish();
  return gui::read_back_buffer(view.pixel_w(), view.pixel_h());
}

namespace {

struct Matrix {
  double m[16];  // column-major, as OpenGL keeps them
  static Matrix identity() {
    Matrix r{};
    // Steps of five walk the diagonal: 0, 5, 10, 15.
    for (int i = 0; i < 4; ++i) r.m[i * 5] = 1;
    return r;
  }
  Matrix operator*(const Matrix &o) const {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) r.m[c * 4 + row] += m[k * 4 + row] * o.m[c * 4 + k];
    return r;
  }
  void apply(const double in[4], double out[4]) const {
    for (int row = 0; row < 4; ++row) {
      out[row] = 0;
      for (int k = 0; k < 4; ++k) out[row] += m[k * 4 + row] * in[k];
    }
  }
};

Matrix translate(double x, double y, double z) {
  Matrix r = Matrix::identity();
  // In column-major order the translation sits in the last column, indices 12 to 14.
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Matrix rotate_x(double degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Matrix r = Matrix::identity();
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  return r;
}

Matrix rotate_y(double degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Matrix r = Matrix::identity();
  r.m[0] = c;
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  return r;
}

Matrix perspective(double fovy, double aspect, double n, double f) {
  // The angle is halved here, so t is the cotangent of half fovy; fovy 90 gives t = 1.
  const double t = 1 / std::tan(fovy * M_PI / 360);
  Matrix r{};
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (n - f);
  // Puts -z into w, so a point ahead of the camera, at negative eye z, gets w > 0.
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  return r;
}

}  // namespace

Scene::Scene(CurveWidget &view) {
  W = view.pixel_w();
  H = view.pixel_h();
  A = H - 30.0f;
  B = A - 10;
  view.make_current();
  gl_font(FL_HELVETICA, 10);
  L = static_cast<float>(gl_width(curve_format("%d", static_cast<int>(std::lround(B / view.scale()))).c_str())) + 20;
  xstep = std::max((W - L - 50) / static_cast<float>(view.data().point_count), 0.1f);
  // Rounds H - 100 down to a multiple of B / 5; H = 620 gives A = 590, B = 580, step 116, four
  // steps, D = 464.
  D = std::trunc((H - 100) / (B / 5)) * (B / 5);
  X = W + L - 40;
}

ScreenPoint Scene::project(const CurveWidget &v, double x, double y, double z) const {
  // Applied right to left: the scene is moved to centre on (500, H/2, D/2), turned about y and
  // then x, and moved back, offset by the pan and pushed away by the distance.
  const Matrix model = translate(v.pan_x() + 500, H / 2.0 - v.pan_y(), H * v.distance() / (600.0 * v.field_of_view())) *
                       rotate_x(v.angle_x()) * rotate_y(-v.angle_y()) * translate(-500, -H / 2.0, -D / 2.0);
  const Matrix all = perspective(v.field_of_view(), static_cast<double>(W) / H, 1, 100000) * model;
  const double in[4] = {x, y, z, 1};
  double out[4];
  all.apply(in, out);
  ScreenPoint p;
  p.in_front = out[3] > 0;
  p.x = (out[0] / out[3] + 1) / 2 * W;
  // Maps -1..1 to pixels; y is flipped because screen rows count down from the top.
  p.y = H - (out[1] / out[3] + 1) / 2 * H;
  return p;
}

bool colour_near(const gui::Image &image, double x, double y, std::vector<int> rgb, int radius, int tolerance) {
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const std::vector<int> p = image.at(cx + dx, cy + dy);
      // Skips pixels whose first channel is negative, so they never match a colour.
      if (p[0] < 0) continue;
      if (std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
          std::abs(p[2] - rgb[2]) <= tolerance)
        return true;
    }
  }
  return false;
}

int count_colour(const gui::Image &image, int x, int y, int w, int h, std::vector<int> rgb, int tolerance) {
  int n = 0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      const std::vector<int> p = image.at(i, j);
      if (p[0] >= 0 && std::abs(p[0] - rgb[0]) <= tolerance && std::abs(p[1] - rgb[1]) <= tolerance &&
          std::abs(p[2] - rgb[2]) <= tolerance)
        ++n;
    }
  }
  return n;
}

std::vector<int> rgb_of(std::uint32_t c) {
  // Red is the top byte, then green, then blue; the low byte is dropped, so 0xd0206000 gives {208,
  // 32, 96}.
  return {static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255)};
}

}  // namespace viewer_test
