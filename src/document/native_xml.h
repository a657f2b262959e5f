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

// Builds a network from text that begins with the opening network tag (a byte-order mark before it is
// skipped), read as XML reads markup: a CR LF pair and a lone CR are one line feed, and a comment or a
// processing instruction holds no content, whatever line it begins on. Errors are reported on the status
// line; a read that stops keeps what it read so far. Null without text, and when the read is refused as
// read_network_text refuses one (refused, when given, tells it). whole, when given, answers whether the read
// reported no error; reason, when given, receives the message of the last error it reported (empty for none),
// as the status line showed it.
std::unique_ptr<Network> load_xml(const char *text, bool *whole = nullptr, std::string *reason = nullptr,
                                  bool *refused = nullptr);

// The network element that an SBML document written by the editor carries in its annotation: from
// the first line (not the document's first) that begins with the opening tag to the end of a later
// line's closing tag and the one character after it, as the SBML writer lays it out, neither tag
// inside a comment, a processing instruction or a CDATA section, which hold no content. The document's
// line ends are read as XML reads them, each one line feed, in the element too; line receives the line
// where it begins. False when the document holds none.
bool find_network_element(std::string_view document, std::string &element, int &line);
