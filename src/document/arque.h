// An arc: from a source node, which owns it, to a destination node or onto a reaction-like arc; with
// its type, its derived geometry, two kinetic labels and two stoichiometry labels.
#pragma once

#include <cstdint>
#include <vector>

#include "document/graph_base.h"

class Line;

class Arque : public GraphBase {
 public:
  // The rows of the type pop-up menu in menu order; the value is the arc type code.
  static const MenuRow type_menu_rows[12];
  static Fl_Menu_Item *menus[4];

  std::uint8_t visited = 0;
  std::uint32_t type = 0;
  // Derived geometry, recomputed at every layout.
  float start_x = 0, start_y = 0;
  float end_x = -1.0f, end_y = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float base_x = 0, base_y = 0;
  float tip_x = 0, tip_y = 0;
  float label_x = 0, label_y = 0;
  float residue_x = 0, residue_y = 0;
  float angle = 0;
  std::int32_t parallel = 0;  // twin state: 0, 1 or -1, 2 or -2
  float line_a = 0, line_b = 0, line_c = 0;
  // Stoichiometry labels at the source and destination ends, owned.
  CharPtr src_stoichiometry;
  CharPtr dst_stoichiometry;

  // A new arc with the defaults (colour default_colour, font attribute 6, no labels), in no arc array
  // until its source appends it (Node::append_arc).
  Arque(Node *source, GraphBase *destination, std::uint32_t type);
  // The arc copy for a new source: labels deep-copied, geometry to be recomputed, in no arc array.
  Arque(const Arque &other, Node *new_source);
  Arque &operator=(const Arque &) = delete;
  // An arc still linked is unlinked first. Frees the arcs that its unlinking took out of their arrays.
  ~Arque() override;

  Node *source() const { return source_; }
  GraphBase *destination() const { return destination_; }
  void set_destination(GraphBase *destination);
  // In its source's arc array and not removed.
  bool linked() const { return in_array_ && !removed; }
  Network *home() const override;

  void set_foggy(bool flag) override;
  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_arque; }
  float width() override;
  int height() override;
  void draw(float x, float y, bool paint) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;

  Fl_Menu_Item *popup_menu(int index) override;
  void anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t arc_type) override;
  bool set_type(std::uint32_t code) override;
  void remove() override;
  void bounds(float &left, float &top, int &right, int &bottom) override;

  // Takes the arc, and every arc acting on it, out of the structure without deleting it. The arcs
  // taken along are then owned by this arc.
  void unlink();

  // Derives the geometry fields from the current positions and sizes of both ends.
  void compute_geometry();
  // compute_geometry, then the handle position and the labels laid out at their places shifted by the
  // network origin (dx, dy).
  void place_labels(float dx, float dy);

  // Structure edits and queries.
  bool side_arcs(std::vector<Arque *> &substrates, std::vector<Arque *> &products) const;
  bool can_detach(const Node *node) const;
  void detach(Node *node);
  bool set_main_product(Node *node);
  bool swap_main_reactant(Node *node);

  // Kinetic and stoichiometry labels.
  bool show_kinetics(bool stoichiometry);
  void fill_label(CharPtr &slot, const char *text, std::uint32_t font, std::uint32_t colour);
  void fill_other_label(CharPtr &slot, const char *text, std::uint32_t font, std::uint32_t colour);
  bool stoichiometry(int *source_coefficient, int *destination_coefficient) const;
  const char *type_name() const;

 private:
  friend class Node;
  friend class GraphBase;
  friend class IncomingArcs;

  Node *source_ = nullptr;
  GraphBase *destination_ = nullptr;
  bool in_array_ = false;
  // Index in source_'s array while in_array_, kept up to date by the node.
  std::uint32_t position_ = 0;
  // Links of destination_'s list of incoming arcs.
  Arque *in_prev_ = nullptr;
  Arque *in_next_ = nullptr;
  bool in_list_ = false;
  // Arcs that this arc's unlinking took out of their arrays; freed with this arc.
  std::vector<Arque *> taken_along_;
};

inline Arque *IncomingArcs::next(const Arque *arc) { return arc->in_next_; }

inline IncomingArcs::iterator &IncomingArcs::iterator::operator++() {
  at_ = IncomingArcs::next(at_);
  return *this;
}
