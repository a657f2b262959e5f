// The native XML format: a whole network as one "<plexa:network" element with one child element per
// compartment, node and arc. The SBML writer carries it in the model's annotation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class Network;

// The element on its own, ids from 1. With a level of 0 or more it starts with a line feed and that
// many TABs and indents its children one level deeper; with a negative level it starts inline.
void save_xml(Network &net, std::FILE *file, std::uint32_t &font, std::uint32_t &colour, int level);

// Builds a network from text that is the network element, as the XML parser reads it (a byte-order
// mark before it is skipped): its plexa: prefix bound to the plexa namespace unless the element binds
// its own, a CR LF pair and a lone CR one line feed, comments and processing instructions no content.
// Errors are reported on the status line, a text that is not well-formed at the parser's place with
// what stands there; a read that stops keeps what it read so far. Null without text, and when the
// read is refused as read_network_text refuses one (refused, when given, tells it). whole, when given,
// answers whether the read reported no error; reason, when given, receives the message of the last error
// it reported (empty for none), as the status line showed it.
std::unique_ptr<Network> load_xml(const char *text, bool *whole = nullptr, std::string *reason = nullptr,
                                  bool *refused = nullptr);

// The network element that an SBML document written by the editor carries in its annotation: the
// first element named "network" in the plexa namespace within an annotation, whatever prefix it is
// written with and wherever it stands there (its indentation, comments or processing instructions
// before it), never one in a comment, a processing instruction or a CDATA section, which hold no
// elements. The editor's "plexa" prefix is its namespace's where the document does not declare it. element
// receives its text from its start tag to the end of its end tag, its start tag declaring the namespaces it
// was read in (so that load_xml reads it as it stood), with the document's line ends each one line feed; line
// receives the line where it begins. False when the document holds none, and when it is not well-formed.
bool find_network_element(std::string_view document, std::string &element, int &line);
