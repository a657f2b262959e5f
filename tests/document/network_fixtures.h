// Small builders shared by the network tests.
#pragma once

#include <string>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"

namespace network_test {

// A node with a plain label (none for a null text) appended to the network.
inline Node *add_plain_node(Network &net, const char *label, std::uint32_t type = kNodeProtein | kNodeBorder,
                            float x = 0, float y = 0) {
  Node *node = new Node(type, 7);
  if (label) node->set_label(label);
  node->x = x;
  node->y = y;
  node->parent = &net;
  net.add_node(node);
  return node;
}

// A label line read from label syntax.
inline CharPtr parse_line(const char *text, std::uint32_t font = 67, std::uint32_t colour = 0) {
  Line *line = new Line();
  const char *cursor = text;
  line->parse(cursor, font, colour);
  return CharPtr(line);
}

inline std::string plain(const CharPtr &label) { return label ? plain_text(*label) : std::string("<none>"); }

// Catches the status line while it lives: the latest message (empty once cleared) and how many were
// shown.
class StatusCapture {
 public:
  StatusCapture() {
    reset();
    set_status_sink(&StatusCapture::sink);
  }
  ~StatusCapture() { set_status_sink(nullptr); }
  StatusCapture(const StatusCapture &) = delete;
  StatusCapture &operator=(const StatusCapture &) = delete;
  const std::string &last() const { return state().last; }
  int count() const { return state().count; }
  void reset() { state() = State(); }

 private:
  struct State {
    std::string last;
    int count = 0;
  };
  static State &state() {
    static State s;
    return s;
  }
  static void sink(const char *text) {
    state().last = text ? text : "";
    if (text) ++state().count;
  }
};

}  // namespace network_test
