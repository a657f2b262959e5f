// The label reader on arbitrary text: it must never read past the text, and whatever it reads must
// write out in every form, read back to the same label and write the same bytes again. The tail of
// the input also drives a few editing keys on the label. The text as a model's species name becomes
// a node of its own, whose label's structure is the name's key.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../support/label_structure.h"
#include "../support/xml_attribute_read.h"
#include "common/label_characters.h"
#include "document/font_metrics.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "document/status.h"
#include "document/std_char.h"
#include "simulation/import_writer.h"

namespace {

void quiet(const char *) {}

[[noreturn]] void fail(const char *what, const std::string &a, const std::string &b) {
  std::fprintf(stderr, "fuzz_label_syntax: %s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(),
               b.c_str());
  std::abort();
}

std::string native(Char &item) {
  std::uint32_t font = 67, colour = 0;
  std::string out;
  item.write(out, font, colour, 0, 0);
  return out;
}

std::string tagged(Char &item) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  if (!f) return std::string();
  std::uint32_t font = 67, colour = 0;
  item.save_tagged(f, font, colour);
  std::fclose(f);
  std::string out(data, size);
  std::free(data);
  return out;
}

std::unique_ptr<Line> read_label(const std::string &text) {
  auto line = std::make_unique<Line>();
  const char *p = text.c_str();
  std::uint32_t font = 67, colour = 0;
  line->parse(p, font, colour);
  return line;
}

// The native form of a label reads back as one group, to the same bytes.
void check_native(Line &label) {
  const std::string first = native(label);
  const char *p = first.c_str();
  std::uint32_t font = 67, colour = 0;
  CharPtr back = parse_element(p, font, colour);
  if (!back || back->kind() != kind_line) fail("native form does not read back as a line", first, "");
  if (*p) fail("native form reads back with text left over", first, p);
  const std::string second = native(*back);
  if (second != first) fail("native form changes on a second round", first, second);
  if (!label.equals(back.get())) fail("native form reads back to another label", first, second);
}

void check_tagged(Line &label) {
  const std::string first = tagged(label);
  if (first.find_first_of("<>\"\t\n\r") != std::string::npos)
    fail("tagged form carries raw markup", first, "");
  auto back = read_label(xml_attribute_read(first));
  const std::string second = tagged(*back);
  if (second != first) fail("tagged form changes on a second round", first, second);
  if (!label.equals(back.get())) fail("tagged form reads back to another label", first, second);
}

void edit(Line &top, const std::uint8_t *keys, std::size_t n) {
  static const int special[] = {1,
                                2,
                                4,
                                5,
                                6,
                                8,
                                11,
                                27,
                                127,
                                kKeyLeft,
                                kKeyRight,
                                kKeyUp | kKeyShift,
                                kKeyDown | kKeyShift,
                                kKeyLeft | kKeyShift,
                                kKeyBackSpace,
                                kKeyDelete};
  Line *line = &top;
  if (!line->count()) return;
  Char *cursor = line->child(0);
  line->set_cursor(cursor);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t k = keys[i];
    if (k < 16) {
      cursor = line->handle_key(special[k], cursor, &line);
    } else if (k < 24) {
      line->select_all();
    } else if (k < 28) {
      bool changed = false;
      cursor = line->drag_select(static_cast<float>(k) - 26.0f * 8, &changed);
    } else if (k < 30) {
      line->set_selection_style(k * 7u, k);
    } else if (k < 31) {
      cursor = line->insert_text("a^{b}[P0 3 3 x]");
    } else if (k < 32) {
      cursor = line->type_text("\xCE\xB1\xE2\x86\x92\xC3\xA9x", cursor);
    } else {
      cursor = line->handle_key(k, cursor, &line);
    }
    if (!cursor || line->index_of(cursor) < 0) {
      if (!line->count()) return;
      cursor = line->child(line->count() - 1);
      line->set_cursor(cursor);
    }
  }
}

// Called by libFuzzer only: every font is measured once before the run, so that the metrics cache,
// kept for the whole run by design, is not taken for a leak of the first input that uses a font.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (std::uint32_t attribute = 0; attribute < 1024; ++attribute) font_metrics(attribute);
  return 0;
}

// The text as the name of a species that the model import writes into a node's label: the record
// reads whole, and the label's structure is the name's key.
void check_name_key(const std::string &name) {
  std::string stored;
  for (char c : name) {
    if (c == '[' || c == ']') stored += '\\';
    stored += c;
  }
  const std::string written = native_label_text(stored);
  const std::string record = "[N1 0 2 0 0\n[S1 0 20 20 0 7 9{" + written + "}-]\n]";
  // The network reader installs itself; the labels read after this one are read without it.
  const NetworkElementReader installed = network_element_reader;
  std::unique_ptr<Network> net = read_network_text(record.c_str());
  network_element_reader = installed;
  if (!net || net->node_count() != 1 || !net->nodes()[0]->label ||
      net->nodes()[0]->label->kind() != kind_line)
    fail("a name's label broke its node record", name, written);
  if (label_key(written) != test_support::line_structure(static_cast<Line &>(*net->nodes()[0]->label)))
    fail("a name's key is not its label's structure", name, written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool ready = [] {
    set_status_sink(quiet);
    return true;
  }();
  (void)ready;
  // A NUL ends the label text; the bytes after the first NUL are editing keys.
  std::string text(reinterpret_cast<const char *>(data), size);
  std::size_t end = text.find('\0');
  const std::uint8_t *keys = nullptr;
  std::size_t key_count = 0;
  if (end != std::string::npos) {
    keys = data + end + 1;
    key_count = std::min<std::size_t>(size - end - 1, 64);
    text.resize(end);
  }

  // As a file reader sees it: elements one after another.
  {
    const char *p = text.c_str();
    std::uint32_t font = 67, colour = 0;
    for (int i = 0; i < 64 && *p; ++i) {
      const char *before = p;
      CharPtr element = parse_element(p, font, colour);
      if (!element) break;
      if (p <= before) fail("parse_element did not move", text, p);
      if (p > text.c_str() + text.size()) fail("parse_element read past the text", text, "");
    }
  }

  check_name_key(text);

  // As a label attribute.
  std::unique_ptr<Line> label = read_label(text);
  label->draw(0, 0, false);
  check_native(*label);
  check_tagged(*label);
  std::string plain;
  label->text(plain);
  (void)plain_text(*label);
  (void)label->raw_text();
  (void)label->plain_chars();
  Line *hit_line = nullptr;
  float x_out = 0;
  label->find(label->width() / 2, 0, &hit_line, nullptr, &x_out);

  std::unique_ptr<Line> copy(static_cast<Line *>(label->clone(nullptr)));
  if (!copy->equals(label.get())) fail("a copy differs from its label", native(*label), native(*copy));
  (void)label->contains(copy.get());

  if (keys) {
    edit(*label, keys, key_count);
    label->draw(0, 0, false);
    check_native(*label);
    check_tagged(*label);
  }
  return 0;
}
