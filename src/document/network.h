// A whole bio-network: its compartments and nodes (and through the nodes, the arcs), its search state,
// and the structure operations. One per canvas; also an element that a label may hold.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/arque.h"
#include "document/char.h"
#include "document/compart.h"
#include "document/flat_map.h"
#include "document/node.h"

class Line;
struct HitIndex;

constexpr std::size_t kMultiConcSpeciesMax = 255;

class Network : public Char {
 public:
  // Vertical alignment as a label element: 0 bottom, 1 centre, 2 top.
  std::int32_t align = 2;
  // The node the canvas is dragging, around its hit tests; cleared when that node goes.
  Node *drag_node = nullptr;
  // Index of the highlighted search hit, -1 none.
  std::int32_t current_hit = -1;
  // Visible rectangle (x, y, w, h), set by the canvas before each repaint.
  std::int32_t view[4] = {0, 0, 0, 0};
  // The element boxes as the last layout or drawing left them, which find scans in place of the
  // elements while nothing has changed since (see hit_index.h); never copied.
  std::shared_ptr<HitIndex> hit_index;
  // Just above the ids that the last read into this network met, so that ids given afterwards are
  // fresh; 1 for a network made in memory.
  std::int32_t next_id = 1;

  // An empty network: colour 255, font attribute 6, align 2, at (0, 0).
  Network();
  // A copy of the compartments, the nodes and the arcs between them, with compartments, leaders and
  // arc ends pointed at the copy's own elements (arcs ending outside the copy are left out); the
  // parent is that of other, the search state empty.
  Network(const Network &other);
  Network &operator=(const Network &) = delete;
  // Deletes the compartments, then the nodes with their arcs.
  ~Network() override;

  const std::vector<Compart *> &compartments() const { return compartments_; }
  int comp_count() const { return static_cast<int>(compartments_.size()); }
  const std::vector<Node *> &nodes() const { return nodes_; }
  int node_count() const { return static_cast<int>(nodes_.size()); }
  int node_capacity() const { return static_cast<int>(nodes_.capacity()); }
  const std::vector<Node *> &hits() const { return hits_; }
  int hit_count() const { return static_cast<int>(hits_.size()); }

  void set_foggy(bool flag) override;
  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_network; }
  float width() override;
  int height() override;
  // Both at once: while the layout is dirty each walks every element, and one walk does for both.
  void size(float &w, int &h);
  int ascent() override;
  int descent() override;
  void draw(float x, float y, bool paint) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;
  bool equals(Char *other) override;
  // What lies under the point: a label character, a node, an arc or a compartment side. line_out
  // receives the innermost label line under the point, or null.
  Char *find(float x, float y, Line **line_out, Char **element_out, float *x_out) override;

  // Appending and removing. A node or compartment taken out is not deleted: the caller owns it.
  void add_node(Node *node);
  void remove_node(Node *node);
  // Appends a compartment made elsewhere (a reader); the network owns it.
  void append_compartment(Compart *compartment);
  void remove_compartment(Compart *compartment);
  // Moves every compartment and node of other (with their arcs) into this network, in order; other
  // is left empty.
  void take_elements(Network &other);

  // Queries. contains never dereferences the element.
  bool contains(const void *element) const;
  // The destructor runs: its nodes free their arcs without taking them out of each other's arrays.
  bool destroying() const { return destroying_; }
  GraphBase *find_id(std::int32_t id);
  Arque *find_arc(const Node *source, const GraphBase *destination) const;
  bool can_fuse(Node *first, Node *second) const;
  Node *node_with_label(const Char *label) const;
  std::vector<Arque *> collect_arcs() const;

  // Edits.
  void fuse(Node *first, Node *second);
  void duplicate_selection(Node **selection, int count);
  void translate(float dx, float dy);
  void set_traversal_flags(std::uint8_t flag);
  void clear_multi_conc();
  // The species whose several initial concentrations the curves viewer draws side by side, empty for
  // none: a node of this network (or of a network in its labels) whose label's name_text is this name
  // is written with the multiple-concentration flag. Reading that flag sets it, and so do the editor's
  // import (with the name the import hands back) and its "multiple conc" action. A name longer than
  // kMultiConcSpeciesMax bytes leaves it empty rather than naming some other species by a prefix.
  const std::string &multi_conc_species() const { return multi_conc_species_; }
  void set_multi_conc_species(const std::string &name);
  void set_align(std::int32_t alignment, bool force);

  // Traversal.
  void flag_reachable(Node *node);
  void flag_pathway(Node *node);

  // Clones, search and roles.
  bool detect_clones();
  int highlight_clones(Node *node);
  int search(Line *pattern);
  Node *next_hit(bool forward);
  void clear_search();
  void classify_roles();
  void color_by_role(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both);

  // Alignment.
  bool align_all();
  void normalise_origin();

  // Compartments.
  Compart *add_compartment(std::uint32_t shape, float x, float y, float width, float height);
  void assign_compartment(Node *node);
  void check_compartments();

  // Label construction of the native XML reader.
  static Line *parse_label(const char *text, std::uint32_t &colour, std::uint32_t &font, bool &convert);

 private:
  friend class Node;
  friend class Arque;
  friend class Compart;
  friend class GraphBase;

  // Membership and the id index follow every element entering or leaving the arrays.
  void enter(GraphBase *element);
  void leave(GraphBase *element);
  void enter_node(Node *node);
  void leave_node(Node *node);
  void drop_node(Node *node);  // the node's destructor
  void drop_compartment(Compart *compartment);
  void id_changed(GraphBase *element, std::int32_t old_id);
  void labels_changed() { nested_valid_ = false; }
  void remove_hit(Node *node);

  // Fog passes over the nodes, run once at the end of the outermost fog operation.
  void fog_pass(bool flag);
  void begin_fog() { ++fog_depth_; }
  void end_fog();

  // Id index: for each id the first element with it in scan order (null while unknown), and how many
  // elements of this network's arrays carry it. Built on the first find_id.
  struct IdEntry {
    GraphBase *first = nullptr;
    int count = 0;
  };
  void build_id_index();
  void build_members() const;
  // Position in the scan order of find_id: (node index, 0 node / 1 arc / 2 compartment, position).
  std::tuple<std::int64_t, int, int> scan_key(const GraphBase *element) const;
  GraphBase *scan_for_id(std::int32_t id) const;
  void index_add(GraphBase *element);
  void index_remove(GraphBase *element, std::int32_t id);
  void rebuild_nested();
  GraphBase *find_in_nested(std::int32_t id, std::int64_t before_order);

  std::vector<Compart *> compartments_;
  std::vector<Node *> nodes_;
  std::vector<Node *> hits_;
  // Built on the first contains, then kept up to date.
  mutable bool members_built_ = false;
  mutable FlatMap<const void *, char> members_;
  bool indexed_ = false;
  FlatMap<std::int32_t, IdEntry> ids_;
  bool nested_valid_ = false;
  std::vector<Node *> nested_;  // nodes whose label is a network, in array order
  std::string multi_conc_species_;
  bool destroying_ = false;
  std::int64_t next_order_ = 0;  // order of the next node appended
  int fog_depth_ = 0;
  int fog_pending_ = 0;  // 1 a fog pass, 2 a clearing pass
};

// Order of the search hits: bands of 70 units from top to bottom, left to right within a band.
int compare_node_position(const Node *a, const Node *b);

// The initial concentration written in a label, in mM; reports a malformed text on the status line.
float parse_concentration(Line *label, bool with_unit);

// A new label line parsed from label syntax for the native XML reader (see Network::parse_label).
Line *parse_label(const char *text, std::uint32_t &colour, std::uint32_t &font, bool &convert);
