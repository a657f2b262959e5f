// The captions of the mouse-help panel: what each button would do at the pointer's place.
#pragma once

// An empty text, then the 32 action names; the user manual lists the same names.
constexpr int kActionNameCount = 33;
extern const char *const action_names[kActionNameCount];

// Caption slots: one per button (1 to 3) and modifier index (0 none, 1 Shift, 2 Ctrl, 3 both).
constexpr int kCaptionCount = 12;
inline int caption_index(int button, int modifiers) { return (button - 1) * 4 + modifiers; }
