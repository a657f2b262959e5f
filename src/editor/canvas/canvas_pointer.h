// The canvas's mouse-action table, which all canvases share.
#pragma once

#include "editor/canvas/bio_network.h"

// Buttons 1 to 3, modifier index 0 none, 1 Shift, 2 Ctrl, 3 both, element kind 0 to 7 (7 nothing).
constexpr int kMouseActionCount = 96;
inline int mouse_action_index(int button, int modifiers, int kind) {
  return ((button - 1) * 4 + modifiers) * 8 + kind;
}

// Filled by the first canvas constructed; an empty entry is a press that does nothing.
extern BioNetwork::MouseAction mouse_actions[kMouseActionCount];
void fill_mouse_actions();

// The modifier index of an event state.
int modifier_index(unsigned state);

// The top line of the label holding line (a script or group inside it included) and the graph element
// that owns the label; null when the line belongs to no graph element.
Line *label_top(Line *line, GraphBase **owner);

