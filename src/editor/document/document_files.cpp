// Reading by extension, inserting, saving, and the network from text.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/message_names.h"
#include "common/text_input.h"
#include "document/native_read.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/network_file.h"
#include "document/ssa_writer.h"
#include "document/status.h"
#include "editor/document/network_document.h"
#include "platform/destination.h"
#include "platform/platform.h"
#include "platform/safe_file.h"
#include "platform/save_message.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {

// The first room given to the import of a converted document held in memory.
constexpr std::uint64_t kMemoryDocumentCapacity = 0x80000;
// The first room given to the import of a reaction model: bytes per line of the model.
constexpr std::uint64_t kImportBytesPerLine = 800;
// Room added to the size of an SBML file for its import: the import keeps 2,048 bytes in reserve
// before each reaction, which a small document's own size would not leave.
constexpr std::uint64_t kConversionRoom = 8000;

bool ends_with(const std::string &path, const char *extension) {
  const std::size_t n = std::strlen(extension);
  return path.size() > n && path.compare(path.size() - n, n, extension) == 0;
}

constexpr char kNotANetwork[] = "not a network";

// The file's own name, so that a reason after it fits on the status line.
std::string file_part(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// A file that does not read whole may be one whose rewrite never finished: where its old bytes are,
// beside the file that was read (its name, relative to the folder the program started from, may lead
// elsewhere now).
std::string old_bytes_words(const platform::Destination &place) {
  const std::string copy = platform::kept_old_bytes(place);
  return copy.empty() ? "" : "; its old bytes are in '" + message_name(file_part(copy)) + "'";
}

// A read of the file reached that failed, for its reason: false, the reason followed by where the old
// bytes of an unfinished rewrite of that file are.
bool refused_read(std::string &reason, const platform::Destination &place) {
  reason += old_bytes_words(place);
  return false;
}

// The rest of an open file, whatever its size on disk says.
std::string read_rest(std::FILE *file) {
  std::string text;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

// An import into native text whose room starts at first and doubles, up to what the import can be
// given, while the import finds it too small: how much a model's text makes is known only once it
// is laid out, and long names make much of little.
template <typename Import>
bool import_into(std::uint64_t first, std::string &native, std::string &reason, Import import) {
  for (std::uint64_t room = std::max<std::uint64_t>(first, 1);;
       room = std::min<std::uint64_t>(room * 2, INT_MAX)) {
    std::vector<char> text(room);
    if (import(text.data(), static_cast<int>(room))) {
      native.assign(text.data());
      return true;
    }
    if (reason != kImportOutputFull || room >= INT_MAX) return false;
  }
}

// The import's reason for a model converted from a document: the line it names ("N: ") becomes the
// document's line that the model's line N comes from, or goes where there is none.
std::string on_document_lines(const std::string &reason, const std::vector<int> &lines) {
  std::size_t digits = 0;
  while (digits < reason.size() && digits < 9 && reason[digits] >= '0' && reason[digits] <= '9') ++digits;
  if (digits == 0 || reason.compare(digits, 2, ": ") != 0) return reason;
  const std::size_t line = std::stoul(reason.substr(0, digits));
  const std::string rest = reason.substr(digits + 2);
  if (line == 0 || line > lines.size() || lines[line - 1] <= 0) return rest;
  return std::to_string(lines[line - 1]) + ": " + rest;
}

// SBML to laid-out native text through the reaction-model language, the import's room starting at
// the one given; false with the reason of the step that failed, when it gave one. A file opens only
// when the text holds all of it: a species or reaction the conversion leaves out refuses it, as a
// construct it cannot take does.
bool convert_sbml(std::string_view document, std::uint64_t room, bool whole_file, std::string &native,
                  ImportedModel &imported, std::string &reason) {
  reason.clear();
  ReactionModelText model;
  std::string refusal;
  if (!sbml_to_reaction_text(document, model, &refusal) || (whole_file && !model.left_out.empty())) {
    if (refusal.empty()) refusal = model.left_out;
    // Names that would be one are no construct the converter cannot take: the refusal says all of it.
    if (!refusal.empty())
      reason = model.names_merge ? refusal : "only SBML written by this program can be opened (" + refusal + ")";
    return false;
  }
  const bool imported_whole =
      import_into(std::max<std::uint64_t>(room, model.text.size() + kConversionRoom), native, reason,
                  [&](char *out, int size) {
                    return import_reaction_text(out, size, model.text.c_str(), imported, &reason);
                  });
  if (!imported_whole) reason = on_document_lines(reason, model.lines);
  return imported_whole;
}

// The network of a native (or, with xml, native XML) text; refused, when given, tells a read that
// the reader refused (null, with the reason).
std::unique_ptr<Network> read_text(const char *text, bool xml, bool &whole, std::string *reason,
                                   bool *refused = nullptr) {
  return xml ? load_xml(text, &whole, reason, refused) : read_network_text(text, &whole, reason, refused);
}

// The first line of a native file: a network record, an old-style header, or a comment.
bool native_first_line(const char *line, bool version_line_only) {
  line = skip_byte_order_mark(line);
  int a, b, c, d;
  float version;
  if (std::sscanf(line, "[U%d: %d %d %d]", &a, &b, &c, &d) == 4) return true;
  if (std::sscanf(line, "[N%d %d %d", &a, &b, &c) == 3) return true;
  if (version_line_only) return std::sscanf(line, "# Plexa: %g\n", &version) == 1;
  return line[0] == '#';
}

}  // namespace

// What a load replaces, kept until the journal has recorded the load.
struct NetworkDocument::Kept {
  std::unique_ptr<Network> network;
  std::unordered_map<const GraphBase *, std::int32_t> journal_ids;
  std::string file_name;
  std::uint8_t modified = 0;
  std::uint32_t duration = 0;
  ImportedModel imported_model;
};

NetworkDocument::Kept NetworkDocument::keep_for_load() {
  Kept kept;
  kept.network = std::move(network_);
  network_ = std::make_unique<Network>();
  kept.journal_ids = journal_ids_;
  kept.file_name = file_name_;
  kept.modified = modified_;
  kept.duration = duration_;
  kept.imported_model = imported_model_;
  return kept;
}

bool NetworkDocument::give_back(Kept &kept) {
  network_ = std::move(kept.network);
  journal_ids_ = kept.journal_ids;
  file_name_ = kept.file_name;
  duration_ = kept.duration;
  imported_model_ = kept.imported_model;
  modified_ = kept.modified;
  tell_modified();
  journal_refused_ = true;
  return false;
}

bool NetworkDocument::open(const std::string &name, bool use_annotation) {
  read_reason_.clear();
  read_in_part_ = false;
  journal_refused_ = false;
  const platform::Destination place(name);
  std::FILE *file = platform::open_to_read(place, read_reason_);
  if (!file) return refused_read(read_reason_, place);
  // What an import finds counts for the document only once the file is loaded.
  ImportedModel found = imported_model_;
  std::string text;
  bool xml = false, imported = false;
  int first_line = 1;
  // The file as read: what a plain save checks is still there.
  platform::FileIdentity read_file;
  if (ends_with(name, ".ssa")) {
    std::uint64_t lines = 0;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      for (std::size_t i = 0; i < got; ++i) lines += chunk[i] == '\n';
    read_file = platform::file_identity(file);
    std::fclose(file);
    if (!import_into(kImportBytesPerLine * (lines + 10), text, read_reason_, [&](char *out, int size) {
          return import_reaction_file(name.c_str(), out, size, found, &read_reason_);
        }))
      return refused_read(read_reason_, place);
    imported = true;
  } else if (ends_with(name, ".xml")) {
    const std::string document = read_rest(file);
    read_file = platform::file_identity(file);
    std::fclose(file);
    if (use_annotation && find_network_element(document, text, first_line)) {
      xml = true;
    } else {
      if (!convert_sbml(document, document.size() + kConversionRoom, true, text, found, read_reason_))
        return refused_read(read_reason_, place);
      imported = true;
    }
  } else {
    char line[255];
    if (!std::fgets(line, sizeof line, file) || !native_first_line(line, false)) {
      std::fclose(file);
      read_reason_ = kNotANetwork;
      return refused_read(read_reason_, place);
    }
    std::rewind(file);
    text = read_rest(file);
    read_file = platform::file_identity(file);
    std::fclose(file);
  }

  std::string reason;
  bool whole = false, refused = false;
  std::unique_ptr<Network> loaded;
  {
    // An import's text has no line of the file; the network cut out of an SBML file has the file's
    // lines from its first.
    const TextLinesUnknown lines(imported);
    const TextCutFromLine cut(first_line);
    loaded = read_text(text.c_str(), xml, whole, &reason, &refused);
  }
  if (refused) {
    read_reason_ = reason;
    return refused_read(read_reason_, place);
  }
  // From here the document changes; a load the journal cannot record gives it back as it was.
  Kept previous = keep_for_load();
  const TextRead read = take_read(std::move(loaded), whole);
  if (imported) {
    imported_model_ = found;
    duration_ = imported_model_.duration;
    network_->set_multi_conc_species(imported_model_.multi_conc_species);
    network_->align_all();
    network_->detect_clones();
  }
  file_name_ = name;
  modified_ = 0;
  network_->set_layout_dirty();
  if (!write_snapshot({})) return give_back(previous);
  load_names_[journal_.last_snapshot()] = name;
  files_[name] = read_file;
  if (read == TextRead::whole) {
    incomplete_files_.erase(name);
  } else {
    // What was read stays on screen, but a plain save must not replace the file with it unasked.
    incomplete_files_.insert(name);
    read_in_part_ = true;
    read_reason_ = (read == TextRead::no_network ? "No network in '" + message_name(name) + "'" : reason) +
                   old_bytes_words(place);
    // The reader said it as it read; said last, it is what the status line keeps.
    status_message("%s", read_reason_.c_str());
  }
  mark_saved();
  return true;
}

std::string NetworkDocument::load_failure(const char *verb, const std::string &path) const {
  if (read_reason_.empty())
    return fitted_message(std::string(verb) + " " + message_name(path), platform::kStatusRoom);
  return fitted_message(std::string(verb) + " '" + message_name(file_part(path)) + "': " + read_reason_,
                        platform::kStatusRoom);
}

std::string NetworkDocument::partial_insert(const std::string &path) const {
  return fitted_message(
      "Inserted what was read of damaged '" + message_name(file_part(path)) + "': " + read_reason_,
      platform::kStatusRoom);
}

std::string NetworkDocument::read_reason() const { return plain_message(read_reason_); }

bool NetworkDocument::read_incompletely() const { return incomplete_files_.count(file_name_) != 0; }

bool NetworkDocument::changed_on_disk(const std::string &path) const {
  const platform::FileIdentity now = platform::file_identity(path);
  if (!now.exists) return false;
  const auto known = files_.find(path);
  return known == files_.end() || known->second != now;
}

bool NetworkDocument::shows_file(const std::string &path) const {
  if (file_name_.empty()) return false;
  return file_name_ == path || platform::file_identity(path).same_file(platform::file_identity(file_name_));
}

bool NetworkDocument::insert(const std::string &path, JournalView &view) {
  read_reason_.clear();
  read_in_part_ = false;
  journal_refused_ = false;
  const platform::Destination place(path);
  std::FILE *file = platform::open_to_read(place, read_reason_);
  if (!file) return refused_read(read_reason_, place);
  const std::string text = read_rest(file);
  std::fclose(file);
  MergedElements merged;
  if (ends_with(path, ".xml")) {
    std::string element;
    int first_line = 1;
    if (find_network_element(text, element, first_line)) {
      const TextCutFromLine cut(first_line);
      merged = merge_network(*network_, element.c_str(), true);
    } else {
      // The import's text: its lines are not the file's.
      const TextLinesUnknown lines(true);
      std::string native;
      ImportedModel inserted = imported_model_;
      if (!convert_sbml(text, text.size() + kConversionRoom, true, native, inserted, read_reason_))
        return refused_read(read_reason_, place);
      merged = merge_network(*network_, native.c_str(), false);
    }
  } else {
    const std::string first =
        text.substr(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
    if (!native_first_line(first.c_str(), true)) {
      read_reason_ = ends_with(path, ".ssa") ? "a reaction model cannot be inserted (Load or Open reads it)"
                                             : kNotANetwork;
      return refused_read(read_reason_, place);
    }
    merged = merge_network(*network_, text.c_str(), false);
  }
  if (!merged.parsed) {
    read_reason_ = merged.reason;
    return refused_read(read_reason_, place);
  }
  if (!merged.whole) {
    read_in_part_ = true;
    read_reason_ = merged.reason;
  }
  network_->set_layout_dirty();
  mark_modified();
  if (record_snapshot(view)) return true;
  journal_refused_ = true;
  return false;
}

NetworkDocument::SaveFormat NetworkDocument::save_format(const std::string &path) {
  const std::string name = file_part(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return SaveFormat::native;
  if (name.compare(dot, 4, ".xml") == 0) return SaveFormat::sbml;
  if (name.compare(dot, 4, ".ssa") == 0) return SaveFormat::reaction_model;
  return SaveFormat::native;
}

bool NetworkDocument::save(const std::string &target, JournalView &view) {
  bool saved;
  // A file that holds less than the network leaves it modified.
  bool whole = true;
  switch (save_format(target)) {
    case SaveFormat::sbml: {
      // The model id: the file's own name without the text from its last ".".
      const std::string name = file_part(target);
      const std::string model_id = name.substr(0, name.rfind('.'));
      // The SBML writer shares clones first; that change goes through the journal like any other.
      if (network_->detect_clones()) {
        network_->draw(0, 0, false);
        if (!record_snapshot(view)) return false;
      }
      saved = save_sbml_file(*network_, target, model_id);
      break;
    }
    case SaveFormat::reaction_model:
      // A species name the language cannot hold is refused with its own message.
      if (!check_ssa_names(*network_)) return false;
      whole = !ssa_omissions(*network_).any();
      saved = save_ssa_file(*network_, target, duration_, network_->multi_conc_species().c_str());
      break;
    default:
      saved = save_native_file(*network_, target);
      break;
  }
  if (!saved) {
    // The reason the file could not be written, whole; the name shortened where the line needs it.
    status_message("%s",
                   platform::failure_message("Cannot save", target, platform::last_save_failure()).c_str());
    return false;
  }
  // What could not be given back to the file it replaced.
  const std::string note = platform::last_save_note();
  if (!note.empty()) status_message("%s", platform::failure_message("Saved", target, note).c_str());
  set_file_name(target);
  // The file now holds what was written, all that is to be read from it.
  files_[target] = platform::file_identity(target);
  incomplete_files_.erase(target);
  if (whole) {
    mark_saved();
  } else {
    journal_.forget_saved(target);
    mark_modified();
  }
  return true;
}

NetworkDocument::TextRead NetworkDocument::load_text(const char *text, bool xml, std::string *reason) {
  network_.reset();
  bool whole = false;
  return take_read(read_text(text, xml, whole, reason), whole);
}

NetworkDocument::TextRead NetworkDocument::take_read(std::unique_ptr<Network> loaded, bool whole) {
  const TextRead read = !loaded ? TextRead::no_network : whole ? TextRead::whole : TextRead::damaged;
  if (!loaded) loaded = std::make_unique<Network>();
  network_ = std::move(loaded);
  network_->parent = nullptr;
  if (network_->x == 0 && network_->y == 0) {
    network_->x = 8;
    network_->y = 8;
  }
  network_->set_layout_dirty();
  network_->draw(0, 0, false);
  // The ids the text gave: a reloaded snapshot's, which the records after it name.
  record_journal_ids();
  return read;
}

void NetworkDocument::take_network(std::unique_ptr<Network> network) {
  if (!network) return;
  network_ = std::move(network);
  network_->parent = nullptr;
  record_journal_ids();
}

bool NetworkDocument::load_sbml_text(const char *sbml, const std::string &shown_name) {
  read_reason_.clear();
  read_in_part_ = false;
  journal_refused_ = false;
  if (!sbml) return false;
  // The document's duration stays that of its own last import.
  ImportedModel imported = imported_model_;
  std::string native;
  if (!convert_sbml(sbml, kMemoryDocumentCapacity, false, native, imported, read_reason_)) return false;
  Kept previous = keep_for_load();
  load_text(native.c_str(), false);
  network_->set_multi_conc_species(imported.multi_conc_species);
  file_name_ = shown_name;
  network_->align_all();
  network_->detect_clones();
  modified_ = 0;
  if (!write_snapshot({})) return give_back(previous);
  load_names_[journal_.last_snapshot()] = shown_name;
  mark_saved();
  return true;
}

void NetworkDocument::write_network_text(std::FILE *file) const {
  if (!file) return;
  std::uint32_t font = 67, colour = 0;
  network_->save(file, font, colour, 0);
  std::fputc('\n', file);
}
