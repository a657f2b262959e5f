// What xdotool cannot do on a display that has no window manager: the window manager's close button
// (the WM_DELETE_WINDOW message it would send), and the keyboard's state. Apart from the other
// end-to-end helpers, which must not see Xlib's macros.
#include <cstdlib>
#include <string>
#include <vector>

#include "end_to_end_support.h"

// After every other header: Xlib's macros (None, Status, Bool) reach nothing else.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace e2e {

bool close_window(const std::string &display, const std::string &window) {
  Display *x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::strtoul(window.c_str(), nullptr, 10));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

std::vector<std::string> keys_down(const std::string &display) {
  std::vector<std::string> down;
  Display *x = XOpenDisplay(display.c_str());
  if (!x) return {"(no display)"};
  char map[32] = {};
  XQueryKeymap(x, map);
  for (int code = 0; code < 256; ++code) {
    if (!(map[code / 8] & (1 << (code % 8)))) continue;
    const char *name = XKeysymToString(XkbKeycodeToKeysym(x, static_cast<KeyCode>(code), 0, 0));
    down.push_back(name ? name : std::to_string(code));
  }
  XCloseDisplay(x);
  return down;
}

}  // namespace e2e
