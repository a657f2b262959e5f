// The abstract base of everything the editor draws: label characters, pictures, lines, graph elements
// and the network itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Line;

// Answers of Char::kind.
enum CharKind : int {
  kind_std_char = 0,
  kind_line = 1,
  kind_picture = 2,
  kind_compart = 3,
  kind_arque = 4,
  kind_node = 5,
  kind_network = 6,
};

class Char {
 public:
  // Caches: a cached metric of 0 means "not yet computed"; any cache is stale while the layout flag of
  // the item's tree is set (see layout_dirty).
  float cached_width = 0;
  float cached_height = 0;
  std::int32_t cached_ascent = 0;
  std::int32_t cached_descent = 0;
  // Relative to the parent's drawing origin; y is the baseline.
  float x = 0;
  float y = 0;
  std::uint32_t colour = 0;  // palette index below 256, else 0xRRGGBB00; 255 in a label: the parent's
  std::uint32_t font = 6;    // font attribute
  std::uint8_t selected = 0;
  std::uint8_t foggy = 0;

 private:
  std::uint8_t layout_flag_ = 0;  // of a top item only (beside the bytes above, in their padding)

 protected:
  // kind_node, kind_arque or kind_compart for a graph element, else 0: the walk of layout_top asks
  // it for every cached size, where a virtual kind() would cost as much as the cache saves.
  std::uint8_t graph_kind_ = 0;
  // The measuring pass (see MeasurePass) in which each cached size was last computed; 0 none.
  std::uint32_t width_pass_ = 0;
  std::uint32_t ascent_pass_ = 0;
  std::uint32_t descent_pass_ = 0;

  // Whether a cached size taken in the given pass may be answered: the tree is clean, or the size was
  // measured already in the measuring pass under way.
  bool size_fresh(std::uint32_t measured_in) const;
  // The number to keep with a size measured now.
  static std::uint32_t measuring_now();

 public:
  Char *parent = nullptr;  // enclosing item; null at the top

  Char() = default;
  Char(const Char &) = default;
  Char &operator=(const Char &) = delete;

  virtual void set_foggy(bool flag);
  // A copy whose parent is new_parent; the caller owns it (see CharPtr). The default answers the item
  // itself.
  virtual Char *clone(Char *new_parent);
  virtual int kind() const = 0;
  virtual float width() = 0;
  virtual int height() = 0;
  virtual int ascent() = 0;
  virtual int descent() = 0;
  // (x, y) is the drawing origin of the parent; with paint false only the layout is done.
  virtual void draw(float x, float y, bool paint) = 0;
  // Answers whether the item is a character.
  virtual bool set_selected(bool flag);
  virtual Char *handle_key(int key, Char *cursor, Line **line_out);
  virtual bool move_to(float x, float y);
  virtual bool is_selectable();
  // Native label form appended to out. The font and colour states are the values last written, carried
  // through a whole text so that a tag is written only where the value changes.
  virtual void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                     float dy) = 0;
  virtual void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) = 0;
  // Plain form appended to out (Latin-1). An item without a plain form appends one NUL byte, so the
  // text read as a C string ends there (see plain_text).
  virtual void text(std::string &out);
  // Tagged form, for XML attribute values: "&", "<", ">", '"', TAB, LF and CR appear as XML references,
  // which the XML reader resolves before reading the label.
  virtual void save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state);
  // Plain form into a file (UTF-8).
  virtual void save_text(std::FILE *file);
  virtual bool equals(Char *other);
  // Hit test; (x, y) in the parent's frame. line_out receives the innermost line whose box holds the
  // point, element_out is the graph element slot that Network::find fills, x_out the point's offset
  // from the left edge of the item found.
  virtual Char *find(float x, float y, Line **line_out, Char **element_out, float *x_out);
  virtual bool is_separator();
  virtual ~Char();

  // The layout flag. Edits, moves, loads and font changes set it; while it is set every cached size of
  // the tree recomputes; the canvas clears it at the end of each complete repaint. Each tree of items
  // has its own, held by its top item (for a canvas, its network), so that what is done to one network
  // leaves the caches of every other alone. Both calls act on the flag of the tree this item is in.
  bool layout_dirty() const;
  void set_layout_dirty(bool dirty = true) { layout_top()->layout_flag_ = dirty ? 1 : 0; }
  // The top item of this item's tree: up through the parents, and from a graph element that sits in a
  // network's arrays to that network.
  Char *layout_top() const;
};

// A node, an arc or a compartment: what the canvas selects, moves and deletes as a whole.
inline bool is_graph_element(const Char *item) {
  const int kind = item->kind();
  return kind == kind_node || kind == kind_arque || kind == kind_compart;
}

// Through a whole-tree operation (drawing a network, aligning it, laying out what was read) every cached
// size asked for is of the one tree: the sizes ask its top's flag directly instead of each walking up to
// it. Passes nest; the innermost holds.
class LayoutPass {
 public:
  explicit LayoutPass(const Char &item);
  ~LayoutPass();
  LayoutPass(const LayoutPass &) = delete;
  LayoutPass &operator=(const LayoutPass &) = delete;

 private:
  Char *previous_;
};

// Through a pass that only measures and places (drawing a network, moving its origin), no label text,
// font or node type changes: each size of a text, a line or a node is measured once in the pass and
// answered from its cache afterwards, even while the layout flag is set. Without it, a repaint after an
// edit measured every label again at each of the many questions that the arcs, the culling and the hit
// index ask of it. Passes nest; the outermost numbers them all.
class MeasurePass {
 public:
  MeasurePass();
  ~MeasurePass();
  MeasurePass(const MeasurePass &) = delete;
  MeasurePass &operator=(const MeasurePass &) = delete;

 private:
  bool outermost_;
};

namespace layout_detail {
extern thread_local Char *pass_top;
// The number of the measuring pass under way, 0 outside one.
extern thread_local std::uint32_t measure_pass;
}  // namespace layout_detail

inline bool Char::layout_dirty() const {
  const Char *top = layout_detail::pass_top ? layout_detail::pass_top : layout_top();
  return top->layout_flag_ != 0;
}

inline bool Char::size_fresh(std::uint32_t measured_in) const {
  return (measured_in != 0 && measured_in == layout_detail::measure_pass) || !layout_dirty();
}

inline std::uint32_t Char::measuring_now() { return layout_detail::measure_pass; }

// Frees an item held by a line or a character. A picture is shared by the copies of its label and only
// goes when the last holder lets it go; everything else is deleted.
struct CharDeleter {
  void operator()(Char *item) const;
};
using CharPtr = std::unique_ptr<Char, CharDeleter>;

// The plain form of an item up to its first picture or other non-text element.
std::string plain_text(Char &item);

// The plain form as a name carries it in UTF-8 text (what save_text writes): Latin-1 in UTF-8 and a
// letter of the Symbol face as the Greek letter it shows, so that "a" and alpha differ, which their
// plain_text does not tell.
std::string name_text(Char &item);

// Safe conversions of numbers read from text (out-of-range and non-finite values are clamped).
std::uint32_t to_u32(float value);
std::int32_t to_i32(float value);
