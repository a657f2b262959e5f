#include "common/xml_parser.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/xml_text.h"

namespace {

// Between the namespace, the local part and the prefix of a name the parser hands over: no XML
// name or namespace holds it.
constexpr char kNameSeparator = '\x01';

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

XmlName split_name(const XML_Char *name) {
  XmlName out;
  const char *first = std::strchr(name, kNameSeparator);
  if (!first) {
    out.local = name;
    return out;
  }
  out.uri.assign(name, first);
  const char *second = std::strchr(first + 1, kNameSeparator);
  if (!second) {
    out.local = first + 1;
    return out;
  }
  out.local.assign(first + 1, second);
  out.prefix = second + 1;
  return out;
}

bool opens(std::string_view text, std::size_t at, std::string_view markup) {
  return at <= text.size() && text.substr(at, markup.size()) == markup;
}

// The length of the well-formed UTF-8 character at text[i], with its code point; 0 when none begins
// there.
std::size_t utf8_length(std::string_view text, std::size_t i, std::uint32_t &code_point) {
  char bytes[5] = {};
  text.copy(bytes, 4, i);
  return utf8_sequence(bytes, code_point);
}

std::size_t utf8_length(std::string_view text, std::size_t i) {
  std::uint32_t code_point = 0;
  return utf8_length(text, i, code_point);
}

// The code of the character reference at text[i] ("&#11;", "&#xB;") and its length; 0 when none
// stands there.
std::size_t character_reference(std::string_view text, std::size_t i, unsigned long &code) {
  if (!opens(text, i, "&#")) return 0;
  const bool hex = opens(text, i + 2, "x");
  std::size_t j = i + (hex ? 3 : 2);
  code = 0;
  for (const std::size_t first = j; j < text.size() && j - first < 8; ++j) {
    const char c = text[j];
    const int digit = c >= '0' && c <= '9'                ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
    if (digit < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
  }
  return j > i + (hex ? 3 : 2) && j < text.size() && text[j] == ';' ? j + 1 - i : 0;
}

// The text as the parser reads it (XmlDocument's constructor); lines receives the line of its end,
// nul and nul_line where its first NUL byte stands (npos for none). Older releases wrote the controls
// XML cannot hold as they are, or as references to them: such a control becomes its stand-in
// (xml_escape), which the readers give back.
std::string parser_text(std::string_view text, int &lines, std::size_t &nul, int &nul_line) {
  std::string out;
  out.reserve(text.size() + text.size() / 64);
  lines = 1;
  nul = std::string::npos;
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      out += '\n';
      ++lines;
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    } else if (xml_unheld_control(c)) {
      append_utf8(out, kXmlStandInBase + c);
      ++i;
    } else if (unsigned long code = 0; c == '&' && (length = character_reference(text, i, code)) &&
                                       xml_unheld_control(code)) {
      out += xml_escape(std::string(1, static_cast<char>(code)));
      i += length;
    } else if (c < 0x80) {
      if (c == '\0' && nul == std::string::npos) {
        nul = out.size();
        nul_line = lines;
      }
      out += static_cast<char>(c);
      ++i;
    } else if ((length = utf8_length(text, i))) {
      out.append(text, i, length);
      i += length;
    } else {
      append_utf8(out, c);
      ++i;
    }
  }
  return out;
}

// The parser's fault in a reader's words, where one fits; the text at the place it names tells an
// unclosed comment from an unclosed tag, and a NUL byte from another character no document holds.
std::string error_words(XML_Error code, std::string_view text, std::size_t at) {
  switch (code) {
    case XML_ERROR_INVALID_TOKEN:
      if (at < text.size() && text[at] == '\0') return "NUL byte";
      // A '<' that names no element, as in "<=" or "</>".
      if ((at >= 1 && opens(text, at - 1, "<")) || (at >= 2 && opens(text, at - 2, "</")))
        return "no element name";
      return "not well-formed";
    case XML_ERROR_UNCLOSED_TOKEN:
      if (opens(text, at, "<!--")) return "unclosed comment";
      if (opens(text, at, "<![CDATA[")) return "unclosed CDATA";
      if (opens(text, at, "<!")) return "unclosed <!...>";
      if (opens(text, at, "<?")) return "unclosed <?...?>";
      return "unexpected end";
    case XML_ERROR_NO_ELEMENTS:
      return "unexpected end";
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
      return "unclosed CDATA";
    case XML_ERROR_SYNTAX:
      return "syntax error";
    case XML_ERROR_TAG_MISMATCH:
      return "wrong end tag";
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
      return "attribute twice";
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
      return "after root end";
    case XML_ERROR_UNDEFINED_ENTITY:
      return "unknown entity";
    case XML_ERROR_RECURSIVE_ENTITY_REF:
      return "entity loop";
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
      return "entity expansion";
    case XML_ERROR_BAD_CHAR_REF:
    case XML_ERROR_PARTIAL_CHAR:
      return "bad character";
    case XML_ERROR_BINARY_ENTITY_REF:
    case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
      return "external entity";
    case XML_ERROR_MISPLACED_XML_PI:
      return "misplaced <?xml";
    case XML_ERROR_XML_DECL:
    case XML_ERROR_TEXT_DECL:
      return "bad <?xml ...?>";
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
      return "bad encoding";
    case XML_ERROR_UNBOUND_PREFIX:
      return "unbound prefix";
    case XML_ERROR_UNDECLARING_PREFIX:
      return "empty namespace";
    case XML_ERROR_RESERVED_PREFIX_XML:
    case XML_ERROR_RESERVED_PREFIX_XMLNS:
    case XML_ERROR_RESERVED_NAMESPACE_URI:
      return "reserved prefix";
    case XML_ERROR_NO_MEMORY:
      return "out of memory";
    default:
      return "not well-formed";
  }
}

// The text with each stand-in of a byte XML cannot hold (xml_escape) that byte again, and each
// character kept by the base as it is, appended to out: U+E000 to U+E0FF are three bytes in UTF-8,
// the first 0xEE.
void append_with_stand_ins(std::string &out, std::string_view text) {
  std::size_t copied = 0;
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at)) {
    std::uint32_t code = 0;
    if (!utf8_length(text, at, code) || !xml_stand_in(code)) {
      ++at;
      continue;
    }
    out.append(text, copied, at - copied);
    if (code == kXmlStandInBase) {
      // The character after the base stands as it is.
      copied = at + 3;
      at = copied + std::max<std::size_t>(1, utf8_length(text, copied));
      continue;
    }
    out += static_cast<char>(code - kXmlStandInBase);
    copied = at = at + 3;
  }
  out.append(text, copied, std::string_view::npos);
}

int as_line(XML_Size line) {
  return static_cast<int>(std::min<XML_Size>(line, static_cast<XML_Size>(std::numeric_limits<int>::max())));
}

// One read of a document: the parser's callbacks, which hand each event on once it is whole (a start
// tag once it is known whether it ends its element, text once markup ends it).
class Reading {
 public:
  Reading(XML_Parser parser, XmlHandler &handler) : parser_(parser), handler_(handler) {
    XML_SetUserData(parser, this);
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_chars);
    XML_SetCdataSectionHandler(parser, on_cdata_start, on_cdata_end);
    XML_SetCommentHandler(parser, on_comment);
    XML_SetProcessingInstructionHandler(parser, on_instruction);
    XML_SetNamespaceDeclHandler(parser, on_declared, on_undeclared);
  }

  // After the last byte, or the parser's fault: a start tag or text still held. A CDATA section
  // still open was never closed: it is the fault, and no text.
  void finish() {
    guarded([this] {
      flush_start(false);
      if (running_ && run_.cdata) running_ = false;
      flush_text();
    });
  }

  // A fault of the handler, rethrown at the reader's entry point.
  std::exception_ptr thrown;
  // The place where the last CDATA section began: one never closed is named there.
  int cdata_line = 0;
  std::size_t cdata_offset = 0;

 private:
  bool halted() const { return thrown || handler_.stopped(); }

  template <typename F>
  void guarded(F &&f) {
    if (halted()) return;
    try {
      f();
    } catch (...) {
      thrown = std::current_exception();
    }
    if (halted()) XML_StopParser(parser_, XML_FALSE);
  }

  int line() const { return as_line(XML_GetCurrentLineNumber(parser_)); }
  std::size_t offset() const {
    return static_cast<std::size_t>(std::max<XML_Index>(XML_GetCurrentByteIndex(parser_), 0));
  }
  std::size_t bytes() const {
    return static_cast<std::size_t>(std::max(XML_GetCurrentByteCount(parser_), 0));
  }
  // Each event is handed on only while the handler reads on: one stop ends them all, also those
  // that one callback of the parser holds.
  void flush_start(bool empty) {
    if (!pending_ || halted()) return;
    pending_ = false;
    start_.empty = empty;
    handler_.start(start_);
  }

  void flush_text() {
    if (!running_ || halted()) return;
    running_ = false;
    handler_.text(run_);
  }

  void begin_run(bool cdata) {
    running_ = true;
    found_ = cdata;
    run_.chars.clear();
    run_.cdata = cdata;
    run_.line = line();
    run_.offset = offset();
  }

  void start(const XML_Char *name, const XML_Char **attributes) {
    flush_start(false);
    flush_text();
    start_.name = split_name(name);
    start_.attributes.clear();
    for (const XML_Char **a = attributes; *a; a += 2) {
      start_.attributes.push_back({split_name(a[0]), std::string()});
      append_with_stand_ins(start_.attributes.back().value, a[1]);
    }
    start_.line = line();
    start_.offset = offset();
    pending_ = true;
  }

  void end(const XML_Char *name) {
    // The end of an element written "<name/>" has no bytes of its own.
    const bool empty = pending_ && bytes() == 0;
    flush_start(empty);
    flush_text();
    if (!halted()) handler_.end({split_name(name), empty, line(), offset(), bytes()});
  }

  void chars(const XML_Char *s, int length) {
    flush_start(false);
    if (!running_) begin_run(false);
    const std::string_view piece(s, static_cast<std::size_t>(length));
    if (!found_) {
      const std::size_t at = std::find_if_not(piece.begin(), piece.end(), is_blank) - piece.begin();
      if (at < piece.size()) {
        found_ = true;
        // A reference stands for its characters: the place is the reference's.
        const bool literal = bytes() == piece.size();
        run_.offset = offset() + (literal ? at : 0);
        run_.line = line() + (literal ? static_cast<int>(std::count(s, s + at, '\n')) : 0);
      }
    }
    append_with_stand_ins(run_.chars, piece);
  }

  void markup() {
    flush_start(false);
    flush_text();
  }

  static Reading &of(void *data) { return *static_cast<Reading *>(data); }
  static void on_start(void *data, const XML_Char *name, const XML_Char **attributes) {
    Reading &r = of(data);
    r.guarded([&] { r.start(name, attributes); });
  }
  static void on_end(void *data, const XML_Char *name) {
    Reading &r = of(data);
    r.guarded([&] { r.end(name); });
  }
  static void on_chars(void *data, const XML_Char *s, int length) {
    Reading &r = of(data);
    r.guarded([&] { r.chars(s, length); });
  }
  static void on_cdata_start(void *data) {
    Reading &r = of(data);
    r.cdata_line = r.line();
    r.cdata_offset = r.offset();
    r.guarded([&] {
      r.markup();
      r.begin_run(true);
    });
  }
  static void on_cdata_end(void *data) {
    Reading &r = of(data);
    r.guarded([&] { r.markup(); });
  }
  static void on_comment(void *data, const XML_Char *) {
    Reading &r = of(data);
    r.guarded([&] { r.markup(); });
  }
  static void on_instruction(void *data, const XML_Char *, const XML_Char *) {
    Reading &r = of(data);
    r.guarded([&] { r.markup(); });
  }
  static void on_declared(void *data, const XML_Char *prefix, const XML_Char *uri) {
    Reading &r = of(data);
    r.guarded([&] {
      r.markup();
      if (!r.halted()) r.handler_.declared(prefix ? prefix : "", uri ? uri : "");
    });
  }
  static void on_undeclared(void *data, const XML_Char *prefix) {
    Reading &r = of(data);
    r.guarded([&] { r.handler_.undeclared(prefix ? prefix : ""); });
  }

  XML_Parser parser_;
  XmlHandler &handler_;
  XmlStart start_;
  bool pending_ = false;
  XmlText run_;
  bool running_ = false;
  bool found_ = false;
};

// A parser that does not read namespaces, their declarations attributes as written; freed whatever
// happens.
struct Parser {
  Parser() : parser(XML_ParserCreate("UTF-8")) {}
  ~Parser() {
    if (parser) XML_ParserFree(parser);
  }
  Parser(const Parser &) = delete;
  Parser &operator=(const Parser &) = delete;
  XML_Parser parser;
};

// The namespace-reading parser of this thread, kept between reads and reset for each: what a read of
// deeply nested elements allocated serves the next read, where the allocator, handed back thousands
// of them at once, would give them out again many times slower. A read within a read makes one of its
// own.
class ThreadParser {
 public:
  ThreadParser() : parser_(kept().parser) {
    kept().parser = nullptr;
    if (parser_ && XML_ParserReset(parser_, "UTF-8")) return;
    if (parser_) XML_ParserFree(parser_);
    parser_ = XML_ParserCreateNS("UTF-8", kNameSeparator);
  }
  ~ThreadParser() {
    if (!parser_) return;
    if (kept().parser)
      XML_ParserFree(parser_);
    else
      kept().parser = parser_;
  }
  ThreadParser(const ThreadParser &) = delete;
  ThreadParser &operator=(const ThreadParser &) = delete;
  XML_Parser get() const { return parser_; }

 private:
  struct Kept {
    XML_Parser parser = nullptr;
    ~Kept() {
      if (parser) XML_ParserFree(parser);
    }
  };
  static Kept &kept() {
    thread_local Kept parser;
    return parser;
  }
  XML_Parser parser_;
};

bool parse(XML_Parser parser, std::string_view bytes, bool last) {
  // The parser takes an int of bytes at a time.
  constexpr std::size_t kPiece = 1 << 30;
  do {
    const std::size_t n = std::min(bytes.size(), kPiece);
    const bool final_piece = last && n == bytes.size();
    if (XML_Parse(parser, bytes.data(), static_cast<int>(n), final_piece) != XML_STATUS_OK) return false;
    bytes.remove_prefix(n);
  } while (!bytes.empty());
  return true;
}

}  // namespace

std::string XmlName::written() const { return prefix.empty() ? local : prefix + ":" + local; }

const std::string *XmlStart::attribute(std::string_view local) const {
  for (const XmlAttribute &a : attributes)
    if (a.name.uri.empty() && a.name.local == local) return &a.value;
  return nullptr;
}

bool XmlText::blank() const { return !cdata && std::all_of(chars.begin(), chars.end(), is_blank); }

std::string namespace_declaration(const std::string &prefix, const std::string &uri) {
  return " xmlns" + (prefix.empty() ? std::string() : ":" + prefix) + "=\"" + xml_escape(uri, true) + "\"";
}

namespace {

// Where the root element's start tag names its element, and the prefixes it declares, read without
// namespaces: a prefix that nothing declares is no fault there.
struct RootTag {
  bool found = false;
  std::size_t name_end = 0;  // just past the name, in the text read
  std::vector<std::string> declared;
};

RootTag root_tag(const std::string &text) {
  struct Reader {
    XML_Parser parser;
    RootTag root;
  } reader;
  Parser p;
  if (!p.parser) return reader.root;
  reader.parser = p.parser;
  XML_SetUserData(p.parser, &reader);
  XML_SetStartElementHandler(p.parser, [](void *data, const XML_Char *name, const XML_Char **attributes) {
    Reader &r = *static_cast<Reader *>(data);
    r.root.found = true;
    r.root.name_end = static_cast<std::size_t>(XML_GetCurrentByteIndex(r.parser)) + 1 + std::strlen(name);
    for (const XML_Char **a = attributes; *a; a += 2)
      if (std::strncmp(*a, "xmlns", 5) == 0 && ((*a)[5] == ':' || (*a)[5] == '\0'))
        r.root.declared.push_back((*a)[5] ? *a + 6 : "");
    XML_StopParser(r.parser, XML_FALSE);
  });
  parse(p.parser, text, true);
  return reader.root;
}

}  // namespace

XmlDocument::XmlDocument(std::string_view text,
                         const std::vector<std::pair<std::string, std::string>> &bindings) {
  text_ = parser_text(text, end_line_, nul_, nul_line_);
  if (bindings.empty()) return;
  const RootTag root = root_tag(text_);
  if (!root.found) return;
  std::string declarations;
  for (const auto &[prefix, uri] : bindings)
    if (std::find(root.declared.begin(), root.declared.end(), prefix) == root.declared.end())
      declarations += namespace_declaration(prefix, uri);
  text_.insert(root.name_end, declarations);
  declared_at_ = root.name_end;
  declared_size_ = declarations.size();
  if (nul_ != std::string::npos && nul_ >= declared_at_) nul_ += declared_size_;
}

bool XmlDocument::read(XmlHandler &handler) {
  error_ = XmlError();
  handler.stopped_ = false;
  ThreadParser p;
  if (!p.get()) {
    error_ = {1, 0, "out of memory"};
    return false;
  }
  Reading reading(p.get(), handler);
  const bool ok = parse(p.get(), text_, true);
  const XML_Error code = ok ? XML_ERROR_NONE : XML_GetErrorCode(p.get());
  // What the parser read before its end or its fault: the handler may refuse it first.
  if (code != XML_ERROR_ABORTED) reading.finish();
  if (reading.thrown) std::rethrow_exception(reading.thrown);
  if (code == XML_ERROR_ABORTED || handler.stopped()) return true;
  const XML_Index at = ok ? static_cast<XML_Index>(text_.size()) : XML_GetCurrentByteIndex(p.get());
  // No document holds a NUL byte; the parser names one where it meets it, but one that opens the
  // text it may take for the start of another encoding and name nothing, or something after it.
  if (nul_ != std::string::npos && static_cast<XML_Index>(nul_) <= at) {
    error_ = {nul_line_, nul_, "NUL byte"};
    return false;
  }
  if (ok) return true;
  if (code == XML_ERROR_UNCLOSED_CDATA_SECTION) {
    error_ = {reading.cdata_line, reading.cdata_offset, error_words(code, text_, reading.cdata_offset)};
  } else if (at >= static_cast<XML_Index>(text_.size())) {
    // The text ended inside its elements.
    error_ = {end_line_, text_.size(), "unexpected end"};
  } else {
    std::size_t offset = at > 0 ? static_cast<std::size_t>(at) : 0;
    const std::string words = error_words(code, text_, offset);
    // A '<' that names no element is the fault, not the character after it.
    if (words == "no element name") offset = text_.rfind('<', offset);
    error_ = {as_line(XML_GetCurrentLineNumber(p.get())), offset, words};
  }
  return false;
}
