// XML as the expat parser reads it: the one layer under every reader of XML in the program. The
// parser takes the elements, attributes, text and lines of a document and refuses, at its line, one
// that is not well-formed; the readers say what they take of it. Namespaces are read (a name is its
// namespace and local part), entities the document declares are expanded within expat's limits, and
// no external entity is ever loaded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An element's or attribute's name in the namespaces declared where it stands.
struct XmlName {
  std::string uri;     // the namespace; empty for none
  std::string local;   // the name without its prefix
  std::string prefix;  // as written; empty for none

  // The name as written: "prefix:local", or the local name alone.
  std::string written() const;
};

struct XmlAttribute {
  XmlName name;
  std::string value;  // as XML reads it: references resolved, each blank written as such a space
};

// A start tag.
struct XmlStart {
  XmlName name;
  std::vector<XmlAttribute> attributes;  // in the order written
  bool empty = false;                    // written "<name/>": the element's end follows at once
  int line = 0;                          // where the tag begins
  std::size_t offset = 0;                // of its '<' in XmlDocument::text()

  // The value of the attribute of that name in no namespace; null when the tag has none.
  const std::string *attribute(std::string_view local) const;
};

// An end tag, or the end of an element written "<name/>" (empty, with no bytes of its own).
struct XmlEnd {
  XmlName name;
  bool empty = false;
  int line = 0;
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The characters between two pieces of markup, or one CDATA section. Comments and processing
// instructions are no text: they end a run of it.
struct XmlText {
  std::string chars;
  bool cdata = false;
  // Where its first character that is not a blank stands (a section: where it begins); for blanks
  // alone, where they begin.
  int line = 0;
  std::size_t offset = 0;

  // Only spaces, TABs and line ends, outside a CDATA section.
  bool blank() const;
};

// What a reader takes from the parser, in document order. A reader that has read all it needs calls
// stop(): no event follows the one it handles. An exception thrown by a handler ends the read too,
// and leaves XmlDocument::read to the reader's own entry point.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(const XmlStart &) {}
  virtual void end(const XmlEnd &) {}
  virtual void text(const XmlText &) {}
  // A namespace declaration, before the start tag that makes it, and its end after that element's.
  virtual void declared(const std::string & /*prefix*/, const std::string & /*uri*/) {}
  virtual void undeclared(const std::string & /*prefix*/) {}

  bool stopped() const { return stopped_; }

 protected:
  void stop() { stopped_ = true; }

 private:
  friend class XmlDocument;
  bool stopped_ = false;
};

// Why a document is not well-formed, where the parser found it.
struct XmlError {
  int line = 0;
  std::size_t offset = 0;  // in XmlDocument::text()
  // In at most 16 bytes, so that a refusal keeps its line on the status line: "wrong end tag",
  // "unclosed comment", "NUL byte", "unexpected end" ...
  std::string words;
};

// The declaration of uri for prefix (for none, the default namespace) as a start tag holds it, with
// the blank before it: " xmlns:prefix=\"uri\"".
std::string namespace_declaration(const std::string &prefix, const std::string &uri);

class XmlDocument {
 public:
  // The text as the parser reads it: each CR LF pair and each lone CR one line feed, and each byte
  // that begins no UTF-8 character the Latin-1 character it is in older files. The prefixes of
  // bindings that its root element does not declare are declared there with their namespaces: a
  // piece cut out of a document (the network of an SBML file's annotation) reads in the namespaces
  // it stood in, and a document as older releases wrote it in those it meant.
  explicit XmlDocument(std::string_view text,
                       const std::vector<std::pair<std::string, std::string>> &bindings = {});

  // What the events' offsets index.
  const std::string &text() const { return text_; }
  // The line of the text's end.
  int end_line() const { return end_line_; }
  // Where the bindings' declarations stand in the text, and their bytes (0 for none): the text less
  // them is the document's own.
  std::size_t declared_at() const { return declared_at_; }
  std::size_t declared_size() const { return declared_size_; }

  // Reads the document once, handing its events to handler. False when it is not well-formed, up to
  // where the handler stopped it (error() then says why); events before the fault have been handed.
  bool read(XmlHandler &handler);
  const XmlError &error() const { return error_; }

 private:
  std::string text_;
  int end_line_ = 1;
  std::size_t declared_at_ = 0, declared_size_ = 0;
  // The first NUL byte in the text and its line; npos for none.
  std::size_t nul_ = std::string::npos;
  int nul_line_ = 0;
  XmlError error_;
};
