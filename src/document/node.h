// One molecular species of a network: its type, colours, compartment, clone group, initial
// concentration and the arcs that leave it, which it owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/graph_base.h"

class Compart;

class Node : public GraphBase {
 public:
  // The rows of the type pop-up menu; the row's index is the value given to set_type.
  static const MenuRow type_menu_rows[10];
  // Type menu, none, colour menu, none: filled once by the canvas.
  static Fl_Menu_Item *menus[4];

  std::uint8_t visited = 0;  // traversal flag
  std::uint8_t roles = 0;    // 1 consumed, 2 produced
  std::uint32_t bg_color = 7;
  std::uint32_t highlight = 255;  // 255 none; 239 a search hit or a highlighted clone
  std::uint32_t type = kNodeProtein | kNodeBorder;
  std::string user_data;  // initial-concentration text; empty for none
  std::uint8_t display = 0;
  std::uint8_t multi_conc = 0;

  // A node with the given type and background colour, without label, in no network.
  Node(std::uint32_t type, std::uint32_t bg_color);
  // The node copy: every field but the arcs (none), selection and scratch; deep copies of the labels
  // and the user data. Owner, compartment, leader, display and multi_conc are those of the copied
  // node; the copy is in no node array until Network::add_node.
  Node(const Node &other);
  Node &operator=(const Node &) = delete;
  // Unlinks and deletes every arc from or to the node, leaves the node array, and lets go of the
  // clone group, the compartment and the network's search and drag state.
  ~Node() override;

  // The network whose node array holds the node (also set on a copy before it is added); null once
  // taken out with Network::remove_node.
  Network *owner() const { return owner_; }
  Network *home() const override { return order_ >= 0 ? owner_ : nullptr; }
  // Position in the owner's node array, -1 when in none.
  int index() const;
  // Grows with the position in the owner's node array (stays put when earlier nodes leave); -1 when in
  // none. Orders nodes without touching the array.
  std::int64_t order() const { return order_; }
  Compart *compartment() const { return compartment_; }
  void set_compartment(Compart *compartment);
  // First node of the node's clone group, or null.
  Node *leader() const { return leader_; }
  void set_leader(Node *leader);
  // The nodes whose leader is this node, in no particular order.
  const std::vector<Node *> &followers() const { return followers_; }

  // The outgoing arcs, owned, in creation order.
  const std::vector<Arque *> &arcs() const { return arcs_; }
  int arc_count() const { return static_cast<int>(arcs_.size()); }
  // Position of an arc in the array, -1 when it is not there.
  int arc_position(const Arque *arc) const;
  int arc_capacity() const { return static_cast<int>(arcs_.capacity()); }
  // Makes room for one more arc.
  void reserve_arc();
  // Appends an arc made elsewhere (a reader, the canvas); the node becomes its source and owner.
  void append_arc(Arque *arc);
  // Takes the first occurrence of the arc out of the array; the caller then owns it.
  bool remove_arc(Arque *arc);
  // Puts new_arc in old_arc's slot; the caller then owns old_arc.
  bool replace_arc(Arque *old_arc, Arque *new_arc);
  // Puts the arcs in the order of their ids (the order a file wrote them in), in linear time after the
  // sort whatever the number of arcs.
  void sort_arcs_by_id();

  void set_foggy(bool flag) override;
  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_node; }
  float width() override;
  int height() override;
  void draw(float x, float y, bool paint) override;
  bool move_to(float x, float y) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;

  Fl_Menu_Item *popup_menu(int index) override;
  void anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t arc_type) override;
  Arque *add_arc(GraphBase *destination, std::uint32_t type) override;
  void set_label(const char *text) override;
  // Installs a label element made elsewhere (a label line or a whole network), deleting the old one.
  void set_label_element(CharPtr element);
  bool set_type(std::uint32_t index) override;
  std::uint32_t fill_color() override;
  bool set_fill_color(std::uint32_t colour) override;
  void remove() override;
  void bounds(float &left, float &top, int &right, int &bottom) override;

  // Queries of the structure operations.
  int count_arcs_to(const GraphBase *destination) const;
  bool acts_in_reaction() const;
  void bounds_with_arcs(float &left, float &top, int &right, int &bottom);
  // Aligns the side reactants of the reactions this node takes part in, after it was dragged.
  bool align_neighbours();
  // Places the node by its reaction (relayout) or snaps it onto a neighbour's line (snap).
  bool align(bool relayout, bool snap);

  // Clone groups.
  bool match_clone(std::uint32_t kind, Node *other);
  void toggle_display();
  void set_user_data(const char *text);

 private:
  friend class Network;
  friend class Arque;
  void insert_arc_at(std::size_t position, Arque *arc);
  // Tells the arcs from position on where they now stand in the array.
  void number_arcs_from(std::size_t position);
  Arque *take_arc_at(std::size_t position);
  // Empties the arc array; the caller then owns the arcs, in their order.
  std::vector<Arque *> release_arcs();
  // The node's clone group leader: its leader, or itself.
  Node *group_leader() { return leader_ ? leader_ : this; }

  Network *owner_ = nullptr;
  std::int64_t order_ = -1;
  Compart *compartment_ = nullptr;
  int member_position_ = -1;  // in compartment_'s member list
  Node *leader_ = nullptr;
  int follower_position_ = -1;  // in leader_'s follower list
  std::vector<Node *> followers_;
  std::vector<Arque *> arcs_;
  int hit_ = 0;             // listed in the owner's search hits
  bool in_nested_ = false;  // listed among the owner's nodes with a network label
};
