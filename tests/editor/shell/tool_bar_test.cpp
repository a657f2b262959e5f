/*
 * Tests that the tool bar follows the style a canvas reports and feeds its own choices back. The
 * face, size, bold, italic and colour callbacks write the shared current font and colour, and
 * colours also set the defaults. Pick Color maps a chosen RGB to the lowest palette index with
 * that RGB, or else to the RGB shifted up one byte. The compartment buttons add shapes and mark
 * the document modified, and the window title is the part after the last slash with a star once
 * modified.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <cstdint>
#include <string>

#include "document/compart.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"
#include "editor_fixture.h"
#include "harness.h"

namespace {

// Callbacks get their argument as void* user data, so this packs an integer such as a face index
// or a packed colour into that pointer.
void *as_data(std::uintptr_t v) { return reinterpret_cast<void *>(v); }

TEST(ToolBar, FollowsTheTextUnderTheCursor) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  struct Case {
    std::uint32_t font, colour;
    const char *face, *size;
    int bold, italic;
    const char *colour_text;
    std::uint32_t size_index;
  };
  // The size index is the attribute's low three bits plus eight times bits 8-9: 0x307 gives 7 +
  // 3*8 = 31 and 0x101 gives 9. Bits 5-7 pick the face, so 0x80 >> 5 = 4 is Comic Sans MS. 0x08 is
  // bold and 0x10 italic. Small colours such as 1 or 4 are palette indices, while 0xA0A0A000 holds
  // RGB in its top three bytes and shows as "#a0a0a0".
  const Case cases[] = {
      {0x43, 0, "Arial", "14", 0, 0, "Black", 3},
      {0xE0 | 0x08 | 0x03, 1, "Symbol", "14", 1, 0, "Red", 3},
      {0x20 | 0x10 | 0x101, 4, "Times New Roman", "26", 0, 1, "Blue", 9},
      {0x60 | 0x307, 0xA0A0A000, "Courier New", "70", 0, 0, "#a0a0a0", 31},  // RGB grey is never "Grey"
      {0x00, 95, "Verdana", "8", 0, 0, "Pick Color", 0},                     // no item has colour 95
      {0x00, 255, "Verdana", "8", 0, 0, "#a0a0a0", 0},                       // "Custom" keeps its text
      {0x80, 0x12345600, "Comic Sans MS", "8", 0, 0, "#123456", 0},
      {0x80, 0xA0A0A000, "Comic Sans MS", "8", 0, 0, "#a0a0a0", 0},
      {0x43, 0, "Arial", "14", 0, 0, "Black", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face);
    BioNetwork *canvas = editor.canvas();
    // Called as the canvas calls it when the cursor's text style changes; the choices and both the
    // current and default style values must follow.
    canvas->style_callback(canvas, c.font, c.colour);
    EXPECT_STREQ(r->face_choice->text(), c.face);
    EXPECT_STREQ(r->size_choice->text(), c.size);
    EXPECT_EQ(r->bold_button->value(), c.bold);
    EXPECT_EQ(r->italic_button->value(), c.italic);
    EXPECT_STREQ(r->colour_choice->text(), c.colour_text);
    EXPECT_EQ(r->size_index, c.size_index);
    EXPECT_EQ(current_font_attribute, c.font);
    EXPECT_EQ(default_font_attribute, c.font);
    EXPECT_EQ(current_colour, c.colour);
    EXPECT_EQ(default_colour, c.colour);
  }
  // The same style again leaves the choices as the user set them.
  r->face_choice->value(4);
  sync_style_toolbar(editor.canvas(), 0x43, 0);
  EXPECT_STREQ(r->face_choice->text(), "Comic Sans MS");
}

TEST(ToolBar, StyleChoicesSetTheToolBarFontAndColour) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  font_face_cb(r->face_choice, as_data(3));
  EXPECT_EQ(current_font_attribute, 0x63u);
  font_size_cb(r->size_choice, as_data(20));  // 48 pixels: index 4 in the low bits, 2 in bits 8-9
  // Face 3 gives 0x60, and size 20 splits into 20 & 7 = 4 in the low bits and 20 >> 3 = 2 in bits
  // 8-9: 0x60 + 0x4 + 0x200 = 0x264.
  EXPECT_EQ(current_font_attribute, 0x264u);
  EXPECT_EQ(r->size_index, 20u);
  r->bold_button->value(1);
  bold_cb(r->bold_button, &r->current_slot);
  // Bold adds 0x08 and italic 0x10 (0x27C), and clearing bold takes the 0x08 away again (0x274).
  EXPECT_EQ(current_font_attribute, 0x26Cu);
  r->italic_button->value(1);
  italic_cb(r->italic_button, &r->current_slot);
  EXPECT_EQ(current_font_attribute, 0x27Cu);
  r->bold_button->value(0);
  bold_cb(r->bold_button, &r->current_slot);
  EXPECT_EQ(current_font_attribute, 0x274u);
  // The face and size commands leave the label style alone; colours set both.
  EXPECT_EQ(default_font_attribute, 0x43u);
  colour_menu_cb(r->colour_choice, as_data(0xA0A0A000u));
  EXPECT_EQ(current_colour, 0xA0A0A000u);
  EXPECT_EQ(default_colour, 0xA0A0A000u);
  // Choosing from the menus goes through the same callbacks.
  r->colour_choice->picked(&r->colour_menu[4]);
  EXPECT_EQ(current_colour, 72u);  // "Dark Red"
}

TEST(ToolBar, PickColorAsksTheChooser) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  // Builds a modal-script step that sets every colour chooser in the box to the given RGB, scaled
  // to 0..1, and then presses OK.
  auto choose = [](uchar red, uchar green, uchar blue) {
    return [=](Fl_Window *w) {
      for (int i = 0; i < w->children(); ++i)
        if (auto *chooser = dynamic_cast<Fl_Color_Chooser *>(w->child(i)))
          chooser->rgb(red / 255.0, green / 255.0, blue / 255.0);
      gui::ModalScript::press("OK")(w);
    };
  };
  {
    // Pure red is palette entry 1: the lowest index with that RGB.
    gui::ModalScript answers({choose(255, 0, 0)});
    pick_colour_cb(r->colour_choice, as_data(255));
    ASSERT_EQ(answers.handled(), 1);
    EXPECT_NE(std::find(answers.texts().begin(), answers.texts().end(), "Color Selection"),
              answers.texts().end());
  }
  EXPECT_EQ(current_colour, 1u);
  EXPECT_EQ(default_colour, 1u);
  {
    gui::ModalScript answers({choose(0x12, 0x34, 0x56)});
    // 0x123456 matches no palette entry, so it is kept as RGB shifted up one byte.
    pick_colour_cb(r->colour_choice, as_data(255));
  }
  EXPECT_EQ(current_colour, 0x12345600u);
  {
    // Cancelled: the colour it started from.
    gui::ModalScript answers({gui::ModalScript::press("Cancel")});
    // choose_colour returns the colour it was given when the dialog is cancelled.
    EXPECT_EQ(choose_colour(0x12345600u), 0x12345600u);
    EXPECT_EQ(answers.handled(), 1);
  }
  EXPECT_EQ(palette_colour(0xFF0000), 1u);
  EXPECT_EQ(palette_colour(0x000000), 0u);  // the lowest of the palette's blacks
  EXPECT_EQ(palette_colour(0x123456), 0x12345600u);
}

TEST(ToolBar, CompartmentButtonsAddToTheNetwork) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  new_round_compartment_cb(nullptr, &r->current_slot);
  new_oval_compartment_cb(nullptr, &r->current_slot);
  ASSERT_EQ(c->network->comp_count(), 2);
  // Compartments keep the order the buttons were pressed: shape 12 for the round one and 8 for the
  // oval. Adding either marks the document modified.
  EXPECT_EQ(c->network->compartments()[0]->shape, 12u);
  EXPECT_EQ(c->network->compartments()[1]->shape, 8u);
  EXPECT_EQ(c->document().modified(), 1);
}

TEST(WindowTitle, NameAfterTheLastSlashAndAStarOnceModified) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  struct Case {
    const char *file;
    int modified;
    const char *title;
  };
  // An empty file name gives the fixed title with no star, even when the document is modified.
  const Case cases[] = {
      {"", 1, "Viridane"},
      {"/home/me/models/glycolysis.net", 0, "glycolysis.net"},
      {"/home/me/models/glycolysis.net", 1, "glycolysis.net*"},
      {"plain.net", 1, "plain.net*"},
      {"C:\\Users\\me\\cycle.net", 1, "C:\\Users\\me\\cycle.net*"},  // only '/' separates
  };
  for (const Case &k : cases) {
    c->document().set_file_name(k.file);
    c->modified_callback(c, k.modified);
    EXPECT_STREQ(r->window->label(), k.title);
  }
}

}  // namespace
