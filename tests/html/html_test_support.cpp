/*
 * Draws a widget onto an offscreen surface and copies the result out as packed RGB bytes, so tests
 * read what it drew without reading the screen.
 */
#include "html_test_support.h"

#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <memory>

gui::Image render_offscreen(Fl_Window *window, Fl_Widget *widget) {
  gui::Image image;
  window->make_current();
  Fl_Image_Surface surface(widget->w(), widget->h());
  surface.set_current();
  surface.draw(widget);
  std::unique_ptr<Fl_RGB_Image> drawn(surface.image());
  // Drawing goes back to the display before any return, including the early one.
  Fl_Display_Device::display_device()->set_current();
  // Without a drawn image, or unless it has three bytes a pixel, the image stays empty.
  if (!drawn || drawn->d() != 3) return image;
  image.w = drawn->w();
  image.h = drawn->h();
  const auto *pixels = reinterpret_cast<const std::uint8_t *>(drawn->data()[0]);
  // Three bytes a pixel, row after row: 400 by 300 gives 360000 bytes.
  image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.w) * image.h * 3);
  return image;
}
