// The canvas of one tab: an OpenGL window that holds the tab's document (its network, file and undo
// journal) and shows the network scrolled and zoomed, with its selection and the callbacks into the
// main window.
//
// The operations are spread over files by concern:
//   bio_network.cpp            construction, view and repaint
//   canvas_scrollbars.cpp      the two fading scroll bars
//   canvas_journal.cpp         the view's side of the journal: the selection it records, undo and redo
//   canvas_files.cpp           the view's side of loading and saving, copy and paste
//   canvas_pointer.cpp         handle, press, drag and release dispatch, the mouse-action table
//   canvas_hover.cpp           hover highlight and mouse-help captions
//   canvas_mouse_actions.cpp   the mouse-action handlers and link rules
//   canvas_keys.cpp            keyboard commands
//   canvas_popups.cpp          pop-up menus, type, colour and text style
//   canvas_element_commands.cpp fog, role colours, alignment, clone sharing, deletion
//   canvas_creation.cpp        the creation commands of the tool bar
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Gl_Window.H>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/canvas/pointer_state.h"
#include "editor/document/network_document.h"

class Char;
class Line;
class Node;
class Arque;
class GraphBase;
class Network;
class Fl_Menu_Item;
struct MainWindow;

struct ScrollBarState {
  std::uint8_t grabbed = 0;  // the thumb follows the pointer
  std::uint8_t pressed = 0;  // the current button-1 press landed in the strip
  std::uint8_t hidden = 0;   // the network fits the window along this axis
  std::int32_t grab_offset = 0;
  std::int32_t state = 1;  // 0 pointer in the strip, 1 elsewhere, 2 thumb dragged
  std::int32_t last_state = 0;
};

class BioNetwork : public Fl_Gl_Window {
 public:
  // Mouse-action handler: press point in window pixels, the same in network units, the pointed element
  // (null for none) and its kind code (7 for none), and the hit test's line and element outputs.
  using MouseAction = void (BioNetwork::*)(int wx, int wy, float nx, float ny, Char *pointed, int kind,
                                           Line *line_out, Char *element_out);
  static constexpr int kNoKind = 7;
  static constexpr int kNoPress = -123;
  static constexpr std::int32_t kNoCentre = 123456;

  // --- Selection and editing state ---
  std::vector<Char *> selection;  // selected elements, in selection order
  std::int32_t reported_selection_count = 0;
  Line *edited_line = nullptr;
  Node *fuse_target = nullptr;
  Node *fuse_highlight = nullptr;
  std::int32_t press_offset_x = kNoPress;
  std::int32_t press_offset_y = 0;
  std::int32_t pointer_x = 0;
  std::int32_t pointer_y = 0;
  float press_x = 0;
  float press_y = 0;
  std::int32_t rubber_band[4] = {0, 0, 0, 0};  // x, y, w, h in window pixels; w + h = 0: none
  std::uint32_t modifier_state = 0;            // FL_SHIFT and FL_CTRL bits of the last event
  std::int32_t move_dx = 0;
  std::int32_t move_dy = 0;
  std::int32_t edit_mode = 1;  // button-1 drag: 0 move, 1 rubber band, 2 extend the text selection
  std::uint8_t label_moving = 0;
  std::uint8_t has_focus = 0;
  std::uint8_t text_hover = 0;
  GraphBase *hovered = nullptr;
  Line *current_field = nullptr;
  PointerState pointer_state;  // canvas_pointer.cpp, canvas_hover.cpp

  // --- Scroll bars (canvas_scrollbars.cpp) ---
  std::int32_t vbar_glow = 0;
  std::int32_t hbar_glow = 0;

  MainWindow *owner_window = nullptr;
  // The document shown: what its file holds and its history.
  NetworkDocument &document() { return document_; }
  const NetworkDocument &document() const { return document_; }
  // The document's network, whichever it holds now (a load, undo or redo replaces it).
  class NetworkRef {
   public:
    explicit NetworkRef(const NetworkDocument &document) : document_(document) {}
    Network *get() const { return document_.network(); }
    Network *operator->() const { return get(); }
    Network &operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

   private:
    const NetworkDocument &document_;
  };
  const NetworkRef network{document_};
  std::uint8_t use_annotation = 1;
  std::uint8_t show_boundary = 1;
  std::uint8_t show_grid = 0;
  std::uint8_t smart_move = 1;

  // --- Callbacks into the main window (installed by attach_canvas) ---
  void (*modified_callback)(BioNetwork *canvas, int modified) = nullptr;
  void (*alert_callback)(BioNetwork *canvas, const char *message) = nullptr;
  void (*style_callback)(BioNetwork *canvas, std::uint32_t font, std::uint32_t colour) = nullptr;
  void (*node_selected_callback)(BioNetwork *canvas, Node *node) = nullptr;
  void (*selection_callback)(BioNetwork *canvas, int count) = nullptr;
  void (*concentration_callback)(BioNetwork *canvas, Node *node) = nullptr;
  void (*display_molecule_callback)(BioNetwork *canvas, Node *node) = nullptr;
  void (*mouse_help_callback)(BioNetwork *canvas, const char **captions, int state) = nullptr;
  std::uint32_t (*colour_callback)(std::uint32_t colour) = nullptr;

  std::uint8_t exporting = 0;
  float zoom = 1.0f;
  std::int32_t cached_centre[2] = {kNoCentre, kNoCentre};
  std::int32_t cached_centre_network[2] = {0, 0};
  std::int32_t fade_level = 0;
  std::uint8_t bars_always_visible = 0;
  std::uint8_t fading = 0;
  std::uint32_t bar_track_colour = 0;  // 0xRRGGBB; 0 = no track
  std::uint32_t bar_glow_colour = 0xF0101000;
  std::uint32_t bar_hover_colour = 0x30FF3000;
  std::uint32_t bar_drag_colour = 0x5050FF00;
  std::int32_t bar_width = 12;
  ScrollBarState vbar;
  ScrollBarState hbar;

  // --- Construction, view and repaint (bio_network.cpp) ---
  BioNetwork(int x, int y, int w, int h);
  ~BioNetwork() override;
  void draw() override;
  void flush() override;
  // The kept picture goes before the window's context: other canvases share its textures.
  void hide() override;
  // Asks for a frame in which only what lies over the network changed (the bars, their glow and
  // fade, the rubber band): it is drawn over the kept picture of the network while that still stands.
  void redraw_overlays();
  // Draws the frame that the pending damage asks for into the back buffer without showing it, as
  // flush does before it swaps.
  void draw_damage();
  // A picture of the network is kept from the last full repaint.
  bool has_kept_picture() const { return kept_texture_ != 0; }
  std::uint32_t kept_frames = 0;  // frames drawn over the kept picture
  // The last frame was shown without a swap: the back buffer holds it still.
  bool overlays_in_place() const { return back_holds_overlays_; }
  int selection_count() const { return static_cast<int>(selection.size()); }
  void show_node(Node *node);
  void centre_on(Char *element);
  void centre_on_selection();
  void keep_centre(int px, int py);
  int search_reactants(const char *text);
  void search_step(int key);
  void set_cursor(Fl_Cursor shape);

  // --- Scroll bars (canvas_scrollbars.cpp) ---
  void draw_vscrollbar();
  void draw_hscrollbar();
  void push_vscrollbar(int x, int y);
  void push_hscrollbar(int x, int y);
  void drag_vscrollbar(int y);
  void drag_hscrollbar(int x);
  void start_fade();
  static void fade_timeout(void *canvas);
  // The pointer rules of the bars: hover at a window point (glow and thumb state), the pointer leaving
  // the canvas, and a button-1 release, which answers whether a bar had taken the press.
  void scrollbar_hover(int px, int py);
  void scrollbar_leave();
  bool release_scrollbars();

  // --- Pointer dispatch (canvas_pointer.cpp) and hover (canvas_hover.cpp) ---
  int handle(int event) override;
  void pointer_push(int button, int x, int y);
  void pointer_release(int button, int x, int y);
  void pointer_drag(int button, int x, int y);
  void pointer_motion(int x, int y);

  // --- Mouse actions and link rules (canvas_mouse_actions.cpp) ---
  void select_pointed(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                      Char *element_out);
  void add_to_selection(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                        Char *element_out);
  void link_or_align(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                     Char *element_out);
  void add_reactant(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                    Char *element_out);
  void multiple_conc(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                     Char *element_out);
  void duplicate_selection(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                           Char *element_out);
  void set_concentration(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                         Char *element_out);
  void detach_reactant(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                       Char *element_out);
  void toggle_clones(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                     Char *element_out);
  void select_connected(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                        Char *element_out);
  void start_move_label(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                        Char *element_out);
  void display_molecule(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                        Char *element_out);
  void add_kinetics_fields(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                           Char *element_out);
  void start_scroll(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                    Char *element_out);
  void link_selection_to(Char *pointed, int kind, Line *line_out);
  void duplicate_selection();
  void select_all();
  bool edited_label(Char **element, Line **line);

  // --- Keyboard (canvas_keys.cpp) ---
  int keyboard_command(int key, int x, int y);
  int edit_label_key(int key);
  bool delete_key();
  bool selection_key(int key, int x, int y);
  // Ends a scroll that moved the view across, down or both: the bars fade in and the view redraws;
  // answers 1 (the key is used).
  int scrolled(bool across, bool down);
  int scroll_to_beginning();
  int scroll_to_end();
  int page_up();
  int page_down();
  int line_up();
  int line_down();
  int scroll_left();
  int scroll_right();
  int next_tab();
  int previous_tab();

  // --- Pop-up menus and element commands (canvas_popups.cpp, canvas_element_commands.cpp) ---
  void popup_menu(int wx, int wy, float nx, float ny, Char *pointed, int kind, Line *line_out,
                  Char *element_out);
  void apply_type(GraphBase *element, std::uint32_t value);
  void apply_colour(GraphBase *element, std::uint32_t value);
  static void set_colour_menu(const Fl_Menu_Item *items, int count);
  void apply_text_style(std::uint32_t font, std::uint32_t colour);
  void fog_selection(int fog);
  void colour_reactants(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both);
  void delete_selection();
  void align_nodes();
  void share_clones();

  // --- Creation commands (canvas_creation.cpp) ---
  void new_reaction(const char *substrate, const char *product, const char *enzyme);
  void new_complex(const char *first, const char *second);
  void add_reaction_end(const char *text, std::uint32_t arc_type);
  void new_node(const char *text, std::uint32_t type, std::uint32_t font, std::uint32_t colour);

  // --- Undo journal (canvas_journal.cpp) ---
  // The network differs from its file: the flag, then whoever follows it (the tab, the title).
  void mark_modified() { document_.mark_modified(); }
  // Each writer records the change with the selection, and answers false when the record could not be
  // written: the action is then refused, the network rebuilt as the journal last recorded it (element
  // pointers held by the caller are stale) and the reason shown through alert_callback, or the status
  // line without one.
  bool journal_snapshot();
  bool journal_selection();
  // A move of the selection; a selection holding a compartment is recorded as a snapshot, since its
  // drag may have resized it.
  bool journal_move(std::int32_t dx, std::int32_t dy);
  // Kind 3 (type) or 4 (colour) for one element.
  bool journal_value(std::uint32_t kind, GraphBase *element, std::uint32_t value);
  bool journal_labels(GraphBase *element);
  // The document's simulation length, journalled (network_document.h).
  bool set_duration(std::uint32_t seconds);
  void undo();
  void redo();
  bool can_undo() const { return document_.can_undo(); }
  // Deletes the journals in the working directory that no running canvas holds: those of editors
  // that ended without closing them.
  static void remove_abandoned_journals();
  bool can_redo() const { return document_.can_redo(); }

  // --- Files and clipboard (canvas_files.cpp) ---
  // The document's loads and saves (network_document.h), with what the view does around them.
  bool open_file(const char *path);
  bool insert_file(const char *path);
  bool save_file(const char *path);
  using TextRead = NetworkDocument::TextRead;
  TextRead load_text(const char *text, bool xml);
  bool load_sbml_text(const char *sbml, const char *shown_name);
  // The clipboard text of the selection: the selected characters of the edited label, else the
  // selected nodes as a network record; empty when there is nothing to copy. Each is written from the
  // style its paste reads with, so that a paste gives back what was copied.
  std::string copy_selection();
  void paste_text(const char *text);
  std::string export_file_name(const char *extension);
  void write_network_text(std::FILE *file);
  void load_network_file(std::FILE *file, long length);

 private:
  // Pop-up menus (canvas_popups.cpp): the type menus and the colour menu, made once per run.
  static void build_popup_menus();
  // Element commands (canvas_element_commands.cpp): what follows a change of the structure
  // (modified, snapshot, redraw), the fields cleared before elements are removed, hovered cleared
  // when it went with them, and the selection count passed on when it changed.
  void changed_structure();
  void drop_fields_before_removal();
  void drop_hovered_if_removed();
  void report_selection_count();
  // Keyboard (canvas_keys.cpp): the keys of Emacs keys off and of the idle state's other keys; a
  // text cursor stands in a label (the one selected entry is a label item of edited_line).
  int direct_keys(int key, int x, int y);
  // The prefix state machine and its tables, before a Tab left unused goes to the menu shortcuts.
  int dispatch_key(int key, int x, int y);
  bool text_cursor_placed() const;

  // The view's side of the journal (canvas_journal.cpp): the view the writers record, and what the
  // canvas does with the view the document hands back.
  JournalView journal_view() const;
  void apply(JournalView &view);
  // When the journal refused the change, it was taken back: the view of the rebuilt network, then the
  // message. Answers false.
  bool refused(JournalView &view);
  void report_refusal();
  // The document's network is a new one: nothing of the old one's view is left.
  void forget_network_view();
  // Clears every record field that may refer to elements an operation is about to delete.
  void forget_element_pointers();
  // The repaint's view origin: the one asked for, kept in range of the window as it is now.
  void keep_origin_in_range();
  // The origin last asked for (by a scroll, a load, an undo) and the one last drawn, of that network.
  float asked_origin_[2] = {8, 8};
  float drawn_origin_[2] = {0, 0};
  const Network *drawn_network_ = nullptr;
  // Scroll-bar geometry shared by drawing, presses and drags.
  void draw_scrollbar(bool vertical);
  // The kept picture of the network (bio_network.cpp): what a full repaint drew before the rubber
  // band and the bars, as a texture, with everything the picture depends on that the damage of a
  // frame does not tell.
  struct PictureKey {
    const Network *network = nullptr;
    float x = 0, y = 0, zoom = 0;
    int w = 0, h = 0;
    unsigned frame_colour = 0;
    std::uint32_t journal_position = 0, journal_end = 0;
    std::uint8_t dark = 0, grid = 0, boundary = 0, bar_drag = 0;
    bool operator==(const PictureKey &other) const;
  };
  PictureKey picture_key() const;
  void keep_picture();
  bool draw_kept_picture();
  void release_kept_picture();
  void draw_overlays();
  unsigned kept_texture_ = 0;
  // A framebuffer holding the texture, through which the picture is copied whole; 0 where the
  // context has none (the texture is then drawn as a quad).
  unsigned kept_framebuffer_ = 0;
  int kept_w_ = 0, kept_h_ = 0;
  // Frames of overlays shown by copying the changed parts of the back buffer to the window instead of
  // swapping: the back buffer then keeps its pixels, and the next such frame puts back only the
  // parts that the last one drew over (window rectangles x, y, w, h).
  bool draw_overlays_in_place();
  void overlay_areas(std::vector<std::array<int, 4>> &areas) const;
  void restore_kept_area(const std::array<int, 4> &area);
  bool back_holds_overlays_ = false;
  std::vector<std::array<int, 4>> drawn_overlays_;
  PictureKey kept_key_;
  std::uint8_t frame_damage_ = FL_DAMAGE_ALL;
  void push_scrollbar(bool vertical, int x, int y);
  void drag_scrollbar(bool vertical, int position);

  NetworkDocument document_;
};
