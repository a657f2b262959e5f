// What the native text and XML writers share: the write in progress, whose outermost network writes
// the arcs of every network nested in its labels. Internal to the document library.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class Arque;
class Char;
class Network;
class Node;
class TextSink;

struct WriteSession {
  // The arcs of the outermost network and of the networks in its labels, in the order written.
  std::vector<Arque *> arcs;
  // Per network: whether a node may still get the multiple-concentration flag by its name.
  std::unordered_map<const Network *, bool> multi_conc_open;

  // Whether the node is the multiple-concentration species by name: its label's text is the
  // multiple-concentration species of the network at the top of its tree, and its own network has
  // no such node yet.
  bool marks_multi_conc(Node &node);
};

// The ids of one whole write (a file, a snapshot, the clipboard, an XML document): compartments, then
// nodes, then arcs take the next one, from 1. Every writer that starts a text opens one; a network
// record written while one is open (a network in a label) numbers on from it, and one written while
// none is opens its own.
class WriteIds {
 public:
  WriteIds();
  ~WriteIds();
  WriteIds(const WriteIds &) = delete;
  WriteIds &operator=(const WriteIds &) = delete;
  std::int32_t take() { return next_++; }

 private:
  std::int32_t next_ = 1;
  WriteIds *previous_;
};

// The ids of the write in progress on this thread, or null.
WriteIds *active_write_ids();

// Whether a network stands anywhere in the item: in a line, a group or a script.
bool holds_network(Char &item);

// The write in progress on this thread, or null.
WriteSession *active_write_session();

class WriteSessionScope {
 public:
  WriteSessionScope();
  ~WriteSessionScope();
  WriteSessionScope(const WriteSessionScope &) = delete;
  WriteSessionScope &operator=(const WriteSessionScope &) = delete;
  WriteSession &session() { return session_; }

 private:
  WriteSession session_;
  WriteSession *previous_;
};

// Numbers the arcs from the ids of the write in progress (one must be open) in list order and writes them so
// that every arc comes after the arc it ends on. Uses the arcs' scratch fields.
void write_arc_list(std::vector<Arque *> &arcs, const std::function<void(Arque &)> &write_one);

// A network record in file form (the sink is a file; level as for save) or buffer form (shifted by dx,
// dy). The outermost record opens a write of its own and writes every arc; a nested one adds its arcs
// to the write in progress.
void write_network_record(Network &net, TextSink &out, std::uint32_t &font, std::uint32_t &colour, int level,
                          float dx, float dy, bool outermost);
