// A compartment: a rectangle or an ellipse drawn behind the nodes, holding the nodes whose centres it
// contains, resized by four handles.
#pragma once

#include <cstdint>
#include <vector>

#include "document/graph_base.h"

constexpr std::uint32_t kCompartRectangle = 8;
constexpr std::uint32_t kCompartEllipse = 12;

// Relations answered by the overlap tests.
constexpr int kCompartApart = 0;
constexpr int kCompartFirstInside = 1;
constexpr int kCompartSecondInside = -1;
constexpr int kCompartCrossing = 2;

class Compart : public GraphBase {
 public:
  static const MenuRow shape_menu_rows[2];
  static Fl_Menu_Item *menus[4];

  // Resize handle being dragged: 0 left, 1 right, 2 top, 3 bottom; -1 the whole compartment.
  std::int32_t active_handle = -1;
  std::uint32_t shape = kCompartRectangle;
  // Carried through the native text format and copies only.
  std::int32_t geometry[5] = {0, 0, 0, 80, 40};

  // A compartment without label; its size lives in cached_width and cached_height.
  Compart(Network *network, std::uint32_t shape, float x, float y, float width, float height);
  // Copy for another network: labels deep-copied, not selected, in no array, no members.
  Compart(const Compart &other, Network *network);
  Compart &operator=(const Compart &) = delete;
  // Leaves the compartment array and clears the compartment of every node it held.
  ~Compart() override;

  // The network whose compartment array holds it, or null.
  Network *network() const { return network_; }
  Network *home() const override { return in_array_ ? network_ : nullptr; }
  // The nodes whose compartment is this one, in no particular order.
  const std::vector<Node *> &members() const { return members_; }

  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_compart; }
  float width() override;
  int height() override;
  void draw(float x, float y, bool paint) override;
  bool move_to(float x, float y) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;

  Fl_Menu_Item *popup_menu(int index) override;
  void anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t arc_type) override;
  bool set_type(std::uint32_t value) override;
  void remove() override;
  void bounds(float &left, float &top, int &right, int &bottom) override;

  // Whether the element's x, y lies inside (left and top edges in, right and bottom out).
  bool contains(const Char *element);
  // Relations (kCompart*) of this ellipse to another ellipse, or to a rectangle.
  int ellipse_overlap(Compart *other);
  int ellipse_rect_overlap(Compart *rectangle);
  int overlaps(Compart *other);
  // Moves the active side by the pointer's movement, or the whole compartment; false when refused.
  bool drag_handle(float dx, float dy);
  void draw_handle(int index, float x, float y, float dx, float dy);

 private:
  friend class Network;
  friend class Node;

  Network *network_ = nullptr;
  bool in_array_ = false;
  std::vector<Node *> members_;
};

// Relation of rectangle a (first) to rectangle b (second).
int rectangle_overlap(Compart *a, Compart *b);
