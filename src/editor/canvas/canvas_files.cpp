// Loading by extension, inserting, saving, the clipboard texts, and rebuilding the network from text.
#include <FL/Fl.H>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/network_file.h"
#include "document/ssa_writer.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "platform/platform.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {

// Capacity of the conversion buffers for documents held in memory.
constexpr std::uint32_t kMemoryDocumentCapacity = 0x80000;
// Capacity of the import of a reaction model: bytes per line of the model.
constexpr std::uint64_t kImportBytesPerLine = 800;
// Room added to the file size for the conversion of an SBML file: the import keeps 2,048 bytes in
// reserve before each reaction, which a small document's own size would not leave.
constexpr std::uint64_t kConversionRoom = 8000;

bool ends_with(const std::string &path, const char *extension) {
  const std::size_t n = std::strlen(extension);
  return path.size() > n && path.compare(path.size() - n, n, extension) == 0;
}

// The rest of an open file, whatever its size on disk says.
std::string read_rest(std::FILE *file) {
  std::string text;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

// The native network inside an SBML file: from the first line (not the file's first) that begins with
// the opening tag to the end of a later line's closing tag and the one character after it.
bool find_annotation(const std::string &document, std::string &element) {
  static const char kOpen[] = "<plexa:network";
  static const char kClose[] = "</plexa:network";
  std::size_t open = std::string::npos;
  for (std::size_t nl = document.find('\n'); nl != std::string::npos; nl = document.find('\n', nl + 1))
    if (document.compare(nl + 1, sizeof kOpen - 1, kOpen) == 0) {
      open = nl + 1;
      break;
    }
  if (open == std::string::npos) return false;
  for (std::size_t nl = document.find('\n', open); nl != std::string::npos; nl = document.find('\n', nl + 1))
    if (document.compare(nl + 1, sizeof kClose - 1, kClose) == 0) {
      const std::size_t end = std::min(document.size(), nl + 1 + (sizeof kClose - 1) + 1);
      element = document.substr(open, end - open);
      return true;
    }
  return false;
}

std::uint32_t conversion_capacity(const std::string &document) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(document.size() + kConversionRoom, INT_MAX));
}

// SBML to laid-out native text through the reaction-model language, each step with the given capacity.
bool convert_sbml(const std::string &document, std::uint32_t capacity, std::string &native,
                  ImportedModel &imported, std::string *refusal = nullptr) {
  if (capacity == 0) return false;
  std::vector<char> model(capacity), text(capacity);
  if (!sbml_to_reaction_text(model.data(), capacity, document.c_str(), refusal)) return false;
  const int size = static_cast<int>(std::min<std::uint32_t>(capacity, INT_MAX));
  if (!import_reaction_text(text.data(), size, model.data(), imported)) return false;
  native.assign(text.data());
  return true;
}

// The first line of a native file: a network record, an old-style header, or a comment.
bool native_first_line(const char *line, bool version_line_only) {
  int a, b, c, d;
  float version;
  if (std::sscanf(line, "[U%d: %d %d %d]", &a, &b, &c, &d) == 4) return true;
  if (std::sscanf(line, "[N%d %d %d", &a, &b, &c) == 3) return true;
  if (version_line_only) return std::sscanf(line, "# Plexa: %g\n", &version) == 1;
  return line[0] == '#';
}

}  // namespace

bool BioNetwork::open_file(const char *path) {
  load_refusal.clear();
  if (!path) return false;
  std::FILE *file = std::fopen(path, "rb");
  if (!file) return false;
  const std::string name = path;
  // What an import finds counts for the canvas only once the file is loaded.
  ImportedModel found = imported_model;
  std::string text;
  bool xml = false, imported = false;
  if (ends_with(name, ".ssa")) {
    std::uint64_t lines = 0;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      for (std::size_t i = 0; i < got; ++i) lines += chunk[i] == '\n';
    std::fclose(file);
    const std::uint64_t capacity = std::min<std::uint64_t>(kImportBytesPerLine * (lines + 10), INT_MAX);
    std::vector<char> model(capacity);
    const std::string before = status_text();
    if (!import_reaction_file(path, model.data(), static_cast<int>(capacity), found)) {
      keep_reader_reason(before);
      return false;
    }
    text.assign(model.data());
    imported = true;
  } else if (ends_with(name, ".xml")) {
    const std::string document = read_rest(file);
    std::fclose(file);
    if (use_annotation && find_annotation(document, text)) {
      xml = true;
    } else {
      std::string refusal;
      const std::string before = status_text();
      if (!convert_sbml(document, conversion_capacity(document), text, found, &refusal)) {
        if (!refusal.empty())
          load_refusal = "only SBML written by this program can be opened (" + refusal + ")";
        else
          keep_reader_reason(before);
        return false;
      }
      imported = true;
    }
  } else {
    char line[255];
    if (!std::fgets(line, sizeof line, file) || !native_first_line(line, false)) {
      std::fclose(file);
      return false;
    }
    std::rewind(file);
    text = read_rest(file);
    std::fclose(file);
  }

  // From here the canvas changes; a load the journal cannot record gives it back as it was.
  KeptCanvas previous = keep_for_load();
  const TextRead read = load_text(text.c_str(), xml);
  if (imported) {
    imported_model = found;
    duration = imported_model.duration;
    network->set_multi_conc_species(imported_model.multi_conc_species);
    network->align_all();
    network->detect_clones();
  }
  file_name = name;
  modified = 0;
  network->set_layout_dirty();
  if (!write_snapshot()) return give_back(previous);
  if (read == TextRead::whole) {
    incomplete_files_.erase(name);
  } else {
    // What was read stays on screen, but a plain save must not replace the file with it unasked.
    incomplete_files_.insert(name);
    if (read == TextRead::no_network) status_message("No network in '%s'", path);
  }
  mark_saved();
  return true;
}

void BioNetwork::keep_reader_reason(const std::string &before) {
  // The importer said why on the status line; the caller's "Cannot load" would cover it.
  const std::string said = status_text();
  if (!said.empty() && said != before) load_refusal = said;
}

std::string BioNetwork::load_failure(const char *verb, const std::string &path) const {
  if (load_refusal.empty()) return std::string(verb) + " " + path;
  // The file's own name, so that the reason fits on the status line.
  const std::size_t slash = path.rfind('/');
  return std::string(verb) + " '" + path.substr(slash == std::string::npos ? 0 : slash + 1) + "': " + load_refusal;
}

BioNetwork::KeptCanvas BioNetwork::keep_for_load() {
  KeptCanvas kept;
  // The pointer states go as with any load; the label being edited and the framed field stay.
  kept.edited_line = edited_line;
  kept.current_field = current_field;
  forget_element_pointers();
  kept.network = std::move(network);
  network = std::make_unique<Network>();
  kept.selection = selection;
  kept.journal_ids = journal_ids_;
  kept.file_name = file_name;
  kept.modified = modified;
  kept.duration = duration;
  kept.imported_model = imported_model;
  kept.edit_mode = edit_mode;
  kept.cached_centre[0] = cached_centre[0];
  kept.cached_centre[1] = cached_centre[1];
  return kept;
}

bool BioNetwork::give_back(KeptCanvas &kept) {
  forget_element_pointers();
  network = std::move(kept.network);
  selection = kept.selection;
  journal_ids_ = kept.journal_ids;
  file_name = kept.file_name;
  duration = kept.duration;
  imported_model = kept.imported_model;
  edit_mode = kept.edit_mode;
  cached_centre[0] = kept.cached_centre[0];
  cached_centre[1] = kept.cached_centre[1];
  edited_line = kept.edited_line;
  current_field = kept.current_field;
  report_selection_count();
  modified = kept.modified;
  if (modified_callback) modified_callback(this, modified);
  redraw();
  report_refusal();
  return false;
}

bool BioNetwork::read_incompletely() const { return incomplete_files_.count(file_name) != 0; }

bool BioNetwork::insert_file(const char *path) {
  if (!path) return false;
  std::FILE *file = std::fopen(path, "rb");
  if (!file) return false;
  const std::string text = read_rest(file);
  std::fclose(file);
  MergedElements merged;
  if (ends_with(path, ".xml")) {
    std::string element;
    if (find_annotation(text, element)) {
      merged = merge_network(*network, element.c_str(), true);
    } else {
      std::string native;
      ImportedModel inserted = imported_model;
      if (!convert_sbml(text, conversion_capacity(text), native, inserted)) return false;
      merged = merge_network(*network, native.c_str(), false);
    }
  } else {
    const std::string first =
        text.substr(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
    if (!native_first_line(first.c_str(), true)) return false;
    merged = merge_network(*network, text.c_str(), false);
  }
  if (!merged.parsed) return false;
  network->set_layout_dirty();
  mark_modified();
  return journal_snapshot();
}

bool BioNetwork::save_file(const char *path) {
  if (!path) return false;
  const std::string target = path;
  const std::size_t dot = target.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : target.substr(dot);
  bool saved;
  // A file that holds less than the network leaves it modified.
  bool whole = true;
  if (extension.compare(0, 4, ".xml") == 0) {
    std::string model_id = target.substr(0, dot);
    const std::size_t slash = model_id.rfind('/');
    if (slash != std::string::npos) model_id.erase(0, slash + 1);
    // The SBML writer shares clones first; that change goes through the journal like any other.
    if (network->detect_clones()) {
      network->draw(0, 0, false);
      if (!journal_snapshot()) return false;
    }
    saved = save_sbml_file(*network, target, model_id);
  } else if (extension.compare(0, 4, ".ssa") == 0) {
    // A species name the language cannot hold is refused with its own message.
    if (!check_ssa_names(*network)) return false;
    whole = !ssa_omissions(*network).any();
    saved =
        save_ssa_file(*network, target, static_cast<int>(duration), network->multi_conc_species().c_str());
  } else {
    saved = save_native_file(*network, target);
  }
  if (!saved) {
    status_message("Cannot save '%s'", path);
    return false;
  }
  file_name = target;
  // The file now holds what was written, all that is to be read from it.
  incomplete_files_.erase(target);
  if (whole) {
    mark_saved();
  } else {
    journal.forget_saved(target);
    mark_modified();
  }
  return true;
}

BioNetwork::TextRead BioNetwork::load_text(const char *text, bool xml) {
  forget_element_pointers();
  selection.clear();
  edit_mode = 0;
  if (reported_selection_count != 0) {
    reported_selection_count = 0;
    if (selection_callback) selection_callback(this, 0);
  }
  network.reset();
  bool whole = false;
  std::unique_ptr<Network> loaded = xml ? load_xml(text, &whole) : read_network_text(text, &whole);
  const TextRead read = !loaded ? TextRead::no_network : whole ? TextRead::whole : TextRead::damaged;
  if (!loaded) loaded = std::make_unique<Network>();
  network = std::move(loaded);
  network->parent = nullptr;
  if (network->x == 0 && network->y == 0) {
    network->x = 8;
    network->y = 8;
  }
  cached_centre[0] = cached_centre[1] = kNoCentre;
  network->set_layout_dirty();
  network->draw(0, 0, false);
  // The ids the text gave: a reloaded snapshot's, which the records after it name.
  record_journal_ids();
  return read;
}

bool BioNetwork::load_sbml_text(const char *sbml, const char *shown_name) {
  if (!sbml) return false;
  std::vector<char> model(kMemoryDocumentCapacity), text(kMemoryDocumentCapacity);
  if (!sbml_to_reaction_text(model.data(), kMemoryDocumentCapacity, sbml)) return false;
  // The canvas's duration stays that of its own last import.
  ImportedModel imported = imported_model;
  if (!import_reaction_text(text.data(), static_cast<int>(kMemoryDocumentCapacity), model.data(), imported))
    return false;
  KeptCanvas previous = keep_for_load();
  load_text(text.data(), false);
  network->set_multi_conc_species(imported.multi_conc_species);
  file_name = shown_name ? shown_name : "";
  network->align_all();
  network->detect_clones();
  modified = 0;
  if (!write_snapshot()) return give_back(previous);
  mark_saved();
  return true;
}

std::string BioNetwork::copy_selection() {
  std::string out;
  if (selection.size() == 1 && edited_line && edited_line->kind() == kind_line) {
    // A state no character has: every style is written, so the text pastes as it was anywhere.
    std::uint32_t font = 0xFFFFFFFF, colour = 0xFFFFFFFF;
    edited_line->write_selection(out, font, colour);
    return out;
  }
  std::vector<Node *> nodes;
  for (Char *element : selection)
    if (element->kind() == kind_node) nodes.push_back(static_cast<Node *>(element));
  if (nodes.empty()) return out;
  // The paste reads a network from the file's default style.
  std::uint32_t font = 67, colour = 0;
  write_selection(out, *network, nodes.data(), static_cast<int>(nodes.size()), font, colour);
  out += '\n';
  return out;
}

void BioNetwork::paste_text(const char *text) {
  if (!text || !text[0]) return;
  int a, b, c;
  if (std::sscanf(text, "[N%d %d %d", &a, &b, &c) == 3) {
    MergedElements merged = merge_network(*network, text, false);
    if (!merged.parsed) return;
    forget_element_pointers();
    for (Char *element : selection) element->set_selected(false);
    selection.clear();
    selection.reserve(static_cast<std::size_t>(network->node_count() + network->comp_count() + 4));
    for (Node *node : merged.nodes) {
      node->set_selected(true);
      selection.push_back(node);
    }
    report_selection_count();
    mark_modified();
    journal_snapshot();
    redraw();
    return;
  }
  if (selection.size() == 1 && edited_line && edited_line->kind() == kind_line) {
    Line *line = edited_line;
    line->insert_text(text);
    // The character that held the cursor may be gone: the cursor's new character is the selection.
    if (line->cursor && !is_graph_element(selection.front())) selection.front() = line->cursor;
    network->set_layout_dirty();
    network->draw(0, 0, false);
    Char *owner = Line::get_object(line);
    if (owner && is_graph_element(owner)) journal_labels(static_cast<GraphBase *>(owner));
    redraw();
  }
}

std::string BioNetwork::export_file_name(const char *extension) {
  const std::string ext = extension ? extension : "";
  if (file_name.empty()) return "Untitled" + ext;
  const std::size_t dot = file_name.rfind('.');
  return (dot == std::string::npos ? file_name : file_name.substr(0, dot)) + ext;
}

void BioNetwork::write_network_text(std::FILE *file) {
  if (!file) return;
  std::uint32_t font = 67, colour = 0;
  network->save(file, font, colour, 0);
  std::fputc('\n', file);
}

void BioNetwork::load_network_file(std::FILE *file, long length) {
  if (!file) return;
  std::string text;
  char chunk[65536];
  while (length > 0) {
    const std::size_t want = std::min<std::size_t>(sizeof chunk, static_cast<std::size_t>(length));
    const std::size_t got = std::fread(chunk, 1, want, file);
    if (got == 0) break;
    text.append(chunk, got);
    length -= static_cast<long>(got);
  }
  load_text(text.c_str(), false);
}
