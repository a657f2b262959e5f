#include "editor/bio_network.h"

#include <FL/gl.h>

#include "document/drawing.h"
#include "document/network.h"
#include "editor/main_window.h"

BioNetwork::BioNetwork(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
  network = std::make_unique<Network>();
  network->x = 8;
  network->y = 8;
  mode(FL_DOUBLE | FL_RGB | FL_ALPHA);
}

BioNetwork::~BioNetwork() {
  if (owner_window) {
    for (BioNetwork *&slot : owner_window->canvas_slots) {
      if (slot == this) {
        slot = nullptr;
        break;
      }
    }
  }
}

void BioNetwork::draw() {
  if (!valid()) {
    glViewport(0, 0, pixel_w(), pixel_h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w(), h(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  canvas_height = h();
  if (dark_mode)
    glClearColor(0, 0, 0, 1);
  else
    glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ::zoom = zoom;
  network->draw(0, 0, true);
  ::zoom = 1.0f;
  network->set_layout_dirty(false);
}
