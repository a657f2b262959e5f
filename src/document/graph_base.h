// The abstract base of the three kinds of graph element (Node, Arque, Compart): removal and hover
// flags, thickness, file id, the two labels, and the arcs that end on the element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "document/char.h"

struct Fl_Menu_Item;
class Arque;
class Network;
class Node;

// Arc type codes.
constexpr std::uint32_t kArcCatalysis = 0x20;
constexpr std::uint32_t kArcInhibition = 0x30;
constexpr std::uint32_t kArcActivation = 0x40;
constexpr std::uint32_t kArcInfluence = 0x50;
constexpr std::uint32_t kArcNecessaryActivation = 0xC0;
constexpr std::uint32_t kArcReaction = 0x110;
constexpr std::uint32_t kArcReversibleReaction = 0x111;
constexpr std::uint32_t kArcTransport = 0x190;
constexpr std::uint32_t kArcSubstrate = 0x200;
constexpr std::uint32_t kArcReversibleSubstrate = 0x211;
constexpr std::uint32_t kArcProduct = 0x401;
constexpr std::uint32_t kArcReversibleProduct = 0x411;

// The code is always read through these bit tests.
inline bool arc_reversible(std::uint32_t code) { return (code & 0x1) != 0; }
// Reaction, reversible reaction, transport: the arcs with a handle onto which other arcs may point.
inline bool arc_reaction_like(std::uint32_t code) { return (code & 0x100) != 0; }
inline bool arc_substrate_like(std::uint32_t code) { return (code & 0x200) != 0; }
inline bool arc_product_like(std::uint32_t code) { return (code & 0x401) == 0x401; }
// 2 catalysis, 3 inhibition, 4 activation (also necessary activation), 5 influence.
inline int arc_effect(std::uint32_t code) { return static_cast<int>((code >> 4) & 7); }
// 1 substrate-like, 2 product-like, 0 anything else.
inline int arc_side(std::uint32_t code) { return static_cast<int>((code >> 9) & 3); }

// Node type code: bit 0 border, bit 1 shared; the kind is the rest.
constexpr std::uint32_t kNodeBorder = 1;
constexpr std::uint32_t kNodeShared = 2;
constexpr std::uint32_t kNodePlain = 0;
constexpr std::uint32_t kNodeGene = 4;
constexpr std::uint32_t kNodeProtein = 8;
constexpr std::uint32_t kNodeMolecule = 12;
constexpr std::uint32_t kNodeReceptor = 16;
inline std::uint32_t node_kind(std::uint32_t type) { return type & ~3u; }

// One row of a pop-up menu that the canvas builds: its caption and the value passed to set_type.
struct MenuRow {
  const char *label;
  std::uint32_t value;
  bool divider_after;
};

// The arcs that end on an element, as a list threaded through the arcs themselves (no allocation per
// element); iterating needs arque.h.
class IncomingArcs {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Arque *;
    using difference_type = std::ptrdiff_t;
    using pointer = Arque *const *;
    using reference = Arque *const &;
    explicit iterator(Arque *at = nullptr) : at_(at) {}
    reference operator*() const { return at_; }
    inline iterator &operator++();
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator &other) const { return at_ == other.at_; }
    bool operator!=(const iterator &other) const { return at_ != other.at_; }

   private:
    Arque *at_;
  };
  IncomingArcs(Arque *head, std::size_t count) : head_(head), count_(count) {}
  iterator begin() const { return iterator(head_); }
  iterator end() const { return iterator(); }
  bool empty() const { return head_ == nullptr; }
  std::size_t size() const { return count_; }
  Arque *front() const { return head_; }

 private:
  static Arque *next(const Arque *arc);  // defined in arque.h
  Arque *head_;
  std::size_t count_;
};

class GraphBase : public Char {
 public:
  // Temporary link used only inside one whole-network operation (the copy of an element while a
  // selection is duplicated, a written-flag while a selection is written); null otherwise.
  GraphBase *scratch = nullptr;
  // Set when the element is unlinked or being destroyed; every removal path tests it first.
  std::uint8_t removed = 0;
  std::uint8_t hovered = 0;
  std::uint8_t selectable = 1;
  std::uint8_t thickness = 2;
  // Owned labels; their parent is the element (a node's label may be a whole Network).
  CharPtr label;
  CharPtr residue;

  GraphBase() = default;
  ~GraphBase() override;

  // File id: -3 for an element made in memory; writers renumber, readers resolve through
  // Network::find_id, whose index follows every change made here.
  std::int32_t id() const { return id_; }
  void set_id(std::int32_t id);

  // The arcs whose destination is this element (linked arcs only), in the order they arrived.
  IncomingArcs incoming() const { return IncomingArcs(incoming_head_, incoming_count_); }
  // The same restricted to arcs of the element's own network, in the network's scan order (node by
  // node in array order, each node's arcs in array order).
  std::vector<Arque *> incoming_in_order() const;
  // The network that holds the element (a node's owner, an arc's source's owner, a compartment's
  // network) when it sits in that network's arrays, else null.
  virtual Network *home() const = 0;

  int ascent() override;
  int descent() override;
  bool is_selectable() override;

  // Slots 22 to 31, in this order.
  virtual Fl_Menu_Item *popup_menu(int index) = 0;
  virtual void anchor(float &left, float &top, int &half_width, int &half_height, std::uint32_t arc_type) = 0;
  virtual Arque *add_arc(GraphBase *destination, std::uint32_t type);
  virtual void set_label(const char *text);
  virtual void set_residue(const char *text);
  virtual bool set_type(std::uint32_t value) = 0;
  virtual std::uint32_t fill_color();
  virtual bool set_fill_color(std::uint32_t colour);
  virtual void remove() = 0;
  virtual void bounds(float &left, float &top, int &right, int &bottom) = 0;

 protected:
  GraphBase(const GraphBase &other);
  // Deep copy of a label slot for a copy whose parent is owner.
  static CharPtr copy_label(const CharPtr &label, Char *owner);

 private:
  friend class Arque;
  friend class Node;
  void attach_incoming(Arque *arc);
  void detach_incoming(Arque *arc);

  std::int32_t id_ = -3;
  Arque *incoming_head_ = nullptr;
  Arque *incoming_tail_ = nullptr;
  std::size_t incoming_count_ = 0;
};

// Builds a label line from plain text (no label syntax) with the given style; its parent is owner.
CharPtr make_plain_label(const char *text, std::uint32_t font, std::uint32_t colour, Char *owner);
