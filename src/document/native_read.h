// What the native text and XML readers share: the elements read so far by id, and the building of
// nodes and arcs from their records. Internal to the document library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/char.h"
#include "document/label_syntax.h"

class Arque;
class Compart;
class GraphBase;
class Network;
class Node;

// One read of a whole text: every node and arc read (nested label networks included) by id, so that
// arc ends resolve in constant time, and the state that nested network records share.
struct ReadSession {
  const char *text_start = nullptr;  // error messages show no text before it
  float version = 1.2f;
  int depth = 0;         // network records being read
  bool stopped = false;  // an error ended the read: every enclosing record stops too
  bool damaged = false;  // an error was reported: the network is not all that the text says
  bool refused = false;  // nothing of the text is to be used: reason says why, and nothing after it
  std::string reason;    // the last such error's message
  bool outermost = false;  // no read encloses this one: positions in its text are the file's
  int networks = 0;      // network records begun
  std::unordered_map<std::int32_t, Compart *> compartments;
  // The label text of the last node read with the multiple-concentration flag, at any depth: it
  // becomes the outermost network's multiple-concentration species.
  bool multi_conc_read = false;
  std::string multi_conc_species;
  // Nodes that got an arc with a smaller id than their last one (see restore_arc_order), each once,
  // in the order they were met.
  std::vector<Node *> disordered;
  std::unordered_set<const Node *> disordered_nodes;

  void add(GraphBase *element);
  void add(Compart *compartment);
  GraphBase *find(std::int32_t id) const;

 private:
  // The first node or arc of each id: written ids are dense from 1, so a table indexed by id serves
  // them; ids far beyond the number of elements go to a map, so that no id can make the table large.
  std::vector<GraphBase *> dense_;
  std::unordered_map<std::int32_t, GraphBase *> sparse_;
  std::size_t count_ = 0;
};

// The session of the read in progress on this thread, or null.
ReadSession *active_read_session();

// Shows the message of an error after which the network is not all that the text says, and marks the
// session's read damaged with it as its reason (a null session: the message only).
void report_damage(ReadSession *session, const char *format, ...) __attribute__((format(printf, 2, 3)));

class NodeNames;

// Installs a fresh session for the text at start and restores the previous one when it goes, passing
// on to it that the text was damaged, stopped or refused and why. The characters that the labels of the text
// leave out, and the names of its nodes, are gathered while the outermost one lasts.
class ReadSessionScope {
 public:
  explicit ReadSessionScope(const char *start);
  ~ReadSessionScope();
  ReadSessionScope(const ReadSessionScope &) = delete;
  ReadSessionScope &operator=(const ReadSessionScope &) = delete;
  ReadSession &session() { return session_; }

 private:
  ReadSession session_;
  ReadSession *previous_;
  LeftOutCharacters left_out_;
  std::unique_ptr<NodeNames> names_;
};

// Notes the name of a node just read in the session: its label (a label line; any other names no
// species) and what reading it left out, the label read at "at" in the session's text (null when its
// text is not the session's). False when a node read before has a name that the text writes otherwise
// but that reads as the same label text, as "Дx" and "Жx" both read "x": the nodes would be clones of
// one species. The read is then refused, with a message that names both as the text has them and,
// where the text's lines are known, the line of this one. False as well in a session stopped or
// refused already (by the nodes of a network in the label).
bool names_kept_apart(ReadSession &session, Char *label, const WrittenName &written, const char *at);

// While one lives, the nodes of the network given, at any depth, count as read before the first node
// of each text read on this thread: a name of the text that would become one of theirs is refused as
// two names of the text are. Insert File and Paste read their text beside the network they add to.
class NamesReadBefore {
 public:
  explicit NamesReadBefore(const Network &net);
  ~NamesReadBefore();
  NamesReadBefore(const NamesReadBefore &) = delete;
  NamesReadBefore &operator=(const NamesReadBefore &) = delete;

 private:
  const Network *previous_;
};

// The line of at in the session's text when that text is a whole file's, as it holds it; 0 otherwise.
int file_line(const ReadSession *session, const char *at);

// "<line>: " for that line, which starts the read's messages about at; empty without one.
std::string file_line_prefix(const ReadSession *session, const char *at);

// While one lives, the text read on this thread was cut out of a file from the start of the line
// given (the native network in an SBML file's annotation): messages name the file's lines.
class TextCutFromLine {
 public:
  explicit TextCutFromLine(int line);
  ~TextCutFromLine();
  TextCutFromLine(const TextCutFromLine &) = delete;
  TextCutFromLine &operator=(const TextCutFromLine &) = delete;

 private:
  int previous_;
};

// While one that applies lives, the texts read on this thread are not as a file holds them (made by an
// import): messages name no line of theirs.
class TextLinesUnknown {
 public:
  explicit TextLinesUnknown(bool applies);
  ~TextLinesUnknown();
  TextLinesUnknown(const TextLinesUnknown &) = delete;
  TextLinesUnknown &operator=(const TextLinesUnknown &) = delete;
  static bool active();

 private:
  bool applies_;
};

// A position, size or offset read from a file, kept within a billion units: far beyond any drawing,
// and small enough that the integer arithmetic of layout and drawing stays defined.
float clamp_coordinate(float value);

// Arc type codes of files of version 1.0 and older.
std::uint32_t convert_old_arc_type(std::uint32_t type);

// The fields of a node record.
struct NodeRecord {
  std::int32_t id = 0;
  float x = 0, y = 0;
  std::uint32_t colour = 0, bg_color = 7, type = 0;
  CharPtr label, residue;
  bool foggy = false, selectable = true, display = false, multi_conc = false;
  std::string user_data;
};

// Makes the node of a record (labels parented, fog on its labels, first containing compartment) and
// adds it to the network.
Node *add_read_node(Network &net, NodeRecord &record);

// Appends a compartment read to the network and widens it to its label as the layout will, so that
// the nodes read after it are placed in it from its cached size.
void add_read_compartment(Network &net, Compart *compartment);

// Whether an arc may run between these ends: from a node to a node or a reaction-like arc of the same
// network.
bool arc_ends_valid(const GraphBase *source, const GraphBase *destination);

// Makes an arc between valid ends and appends it to its source.
Arque *add_read_arc(ReadSession &session, std::int32_t id, GraphBase *source, GraphBase *destination,
                    std::uint32_t type);

// Writers number a node's arcs in its arc-table order but write an arc that ends on a later arc after
// the others; the ids give the table order back.
void restore_arc_order(ReadSession &session);

// Lays out each node and places each arc of the outermost network as its record is read, while the
// objects just made are still in the caches: once a network outgrows them, a layout pass after the
// read misses them again on every element. It gives what that pass gives only where the order of
// placing does not matter: it stops on a network in a label, on a reaction-like arc onto an arc, and
// on twin arcs (the first of two placed takes the first side); the read then ends with the pass.
class LayoutOnRead {
 public:
  // For the outermost network record of a native text read.
  explicit LayoutOnRead(ReadSession &session) : session_(session), active_(session.depth == 1) {}
  // For a network read in a session of its own, as native XML is: its labels' networks have theirs.
  struct OwnSession {};
  LayoutOnRead(ReadSession &session, OwnSession) : session_(session), active_(true) {}
  LayoutOnRead(const LayoutOnRead &) = delete;
  LayoutOnRead &operator=(const LayoutOnRead &) = delete;

  void node_read(Node &node);
  void arc_read(Arque &arc);
  // Whether every node and arc read so far is laid out as the pass would lay it out.
  bool active();
  // When it stopped part way: forgets what the arcs placed so far would show the pass (twin sides,
  // anchors), so that the pass places them as if none had been.
  void undo(Network &net);

 private:
  ReadSession &session_;
  bool active_;
  bool placed_ = false;
};

// The closing steps of a read: the height for bottom and centre alignment, then the layout of every
// compartment, node and arc (reaction-like arcs first, since the others attach to them). Nodes and arcs
// that a LayoutOnRead laid out completely are left as they are.
void lay_out_read_network(Network &net, bool elements_laid_out = false);

// The same for the network and, first, for every network that stands in its labels at any depth; the
// compartments' labels are laid out too.
void lay_out_nested(Network &net);
