// What the pointer's presses and drags leave behind on one canvas: each canvas has its own, so a press
// or a drag on one tab never counts on another.
#pragma once

#include <cstdint>

#include "editor/canvas/canvas_hover.h"

class Line;
class GraphBase;

struct PointerState {
  bool have_push = false;
  std::int64_t last_push_time = 0;  // microseconds
  int click_count = 0;
  int last_click_button = -1;
  int pressed_button = -1;
  bool word_select = false;
  bool ignore_drag = false;
  bool drop_pending = false;
  int last_pushed_kind = 7;  // nothing pressed yet
  const char *drag_captions[kCaptionCount] = {};
  // A drag step of the label being moved changed its place: the release journals it.
  bool label_moved = false;
  // Smart move placed side reactants during the drag: a move record would not give their places back.
  bool neighbours_aligned = false;
  // The label that a button-3 drag moves and the element that owns it (set by start_move_label).
  Line *moved_label = nullptr;
  GraphBase *moved_label_owner = nullptr;
  // The compartment handle last seen under the pointer.
  int last_handle = -1;
};
