// The native text format of a network: ".net" and ".kvt" files, undo snapshots, the clipboard, and
// networks that stand in labels. The records themselves are written by the write and save operations
// of Network, Compart, Node and Arque; this header gives the rest of the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Compart;
class Network;
class Node;

// The version written in the header line "# Plexa: %g".
constexpr float kNativeVersion = 1.2f;

// Makes the label reader hand "[N" elements to the network reader. Every reader entry point below
// does it; code that calls parse_element on network text itself calls it once first.
void install_network_reader();

// Reads a network record whose cursor stands on the "N" of "[N", with the running label state and the
// file version; leaves the cursor behind the record's "]". Errors are reported on the status line; a
// read that stops keeps what it read so far.
std::unique_ptr<Network> load_network(const char *&cursor, std::uint32_t &font, std::uint32_t &colour,
                                      float version);

// Reads the text of a file, snapshot or clipboard as one native element (comment and version lines,
// then the network record; a byte-order mark before them is skipped) with the label state 67 and 0,
// its line ends as every reader reads them: a CR LF pair and a lone CR one line feed (a CR that a
// backslash escapes stays a label's character). Null when the text holds no network record. whole, when
// given, answers whether the read reported no error; reason, when given, receives the message of the last
// error it reported (empty for none), as the status line showed it. Null as well when names of nodes that the
// text writes otherwise would be one name once the characters no label holds are left out: refused, when
// given, tells it, and the reason names both.
std::unique_ptr<Network> read_network_text(const char *text, bool *whole = nullptr,
                                           std::string *reason = nullptr, bool *refused = nullptr);

// What a merge added to the network, in the order of the text.
struct MergedElements {
  bool parsed = false;  // false when the text held no network
  bool whole = false;   // the read reported no error
  std::string reason;   // the message of the last error it reported, as read_network_text gives it
  std::vector<Compart *> compartments;
  std::vector<Node *> nodes;
};

// Parses the text (native text, or the native XML element when xml is set) and adds its compartments
// and nodes, with their arcs, to the network, moved right of its current width. A text that the
// reader refuses adds nothing.
MergedElements merge_network(Network &into, const char *text, bool xml);

// The clipboard text of the given nodes and the arcs among them: one network record with ids from 1,
// moved so that the selection's top-left comes to (20, 20).
void write_selection(std::string &out, Network &net, Node *const *nodes, int count, std::uint32_t &font,
                     std::uint32_t &colour);

// A whole native file: the header line, the network record (ids from 1, label state 67 and 0) and a
// final line feed.
void save_network_text(std::FILE *file, Network &net);
