// The view's side of loading, inserting and saving (the document does them), the clipboard texts,
// and the file name offered for exports.
#include <FL/Fl.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"

bool BioNetwork::open_file(const char *path) {
  if (!path) return false;
  // use_annotation is the annotation preference that attach_canvas copied in. A failure is
  // reported only when the journal refused; other failures return false silently.
  if (!document_.open(path, use_annotation != 0)) {
    if (document_.journal_refused()) report_refusal();
    return false;
  }
  // The view and selection are reset only after a successful open, so a failed open leaves them as
  // they were.
  forget_network_view();
  selection.clear();
  // Reporting after the clear tells the window that nothing is selected, which disables the Edit
  // items that depend on a selection.
  report_selection_count();
  return true;
}

bool BioNetwork::insert_file(const char *path) {
  if (!path) return false;
  // The current view is handed to the document. refused(view) is consulted only when the insertion
  // fails, and its result becomes the return value.
  JournalView view = journal_view();
  return document_.insert(path, view) || refused(view);
}

bool BioNetwork::save_file(const char *path) {
  if (!path) return false;
  JournalView view = journal_view();
  return document_.save(path, view) || refused(view);
}

BioNetwork::TextRead BioNetwork::load_text(const char *text, bool xml) {
  // Unlike open_file, this drops the view and selection before parsing, whether or not the text
  // reads.
  forget_network_view();
  selection.clear();
  report_selection_count();
  return document_.load_text(text, xml);
}

bool BioNetwork::load_sbml_text(const char *sbml, const char *shown_name) {
  if (!document_.load_sbml_text(sbml, shown_name ? shown_name : "")) {
    if (document_.journal_refused()) report_refusal();
    return false;
  }
  forget_network_view();
  selection.clear();
  report_selection_count();
  return true;
}

std::string BioNetwork::copy_selection() {
  std::string out;
  // When exactly one element is selected and a line is being edited, the copy is the selected text
  // of that line rather than nodes.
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
  // Only the selected nodes are passed in. The final newline ends the written record.
  write_selection(out, *network, nodes.data(), static_cast<int>(nodes.size()), font, colour);
  out += '\n';
  return out;
}

void BioNetwork::paste_text(const char *text) {
  if (!text || !text[0]) return;
  int a, b, c;
  // Text that starts with "[N" followed by three integers is merged as a network. Any other text
  // goes into the edited line, if there is one.
  if (std::sscanf(text, "[N%d %d %d", &a, &b, &c) == 3) {
    MergedElements merged = merge_network(*network, text, false);
    if (!merged.parsed) return;
    // Cached element pointers are dropped before the selection is rebuilt from the merged nodes
    // alone.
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
    // Asked before the insertion, which may free the selected character.
    const bool character_selected = !is_graph_element(selection.front());
    line->insert_text(text);
    // The character that held the cursor may be gone: the cursor's new character is the selection.
    if (line->cursor && character_selected) selection.front() = line->cursor;
    network->set_layout_dirty();
    network->draw(0, 0, false);
    // Only the labels of the owning graph element are journalled, not the whole network.
    Char *owner = Line::get_object(line);
    if (owner && is_graph_element(owner)) journal_labels(static_cast<GraphBase *>(owner));
    redraw();
  }
}

std::string BioNetwork::export_file_name(const char *extension) {
  const std::string ext = extension ? extension : "";
  const std::string &file_name = document_.file_name();
  // For example, "dir/net.xml" with ".svg" gives "dir/net.svg", and a name without any dot simply
  // gets the extension appended.
  if (file_name.empty()) return "Untitled" + ext;
  const std::size_t dot = file_name.rfind('.');
  return (dot == std::string::npos ? file_name : file_name.substr(0, dot)) + ext;
}

void BioNetwork::write_network_text(std::FILE *file) { document_.write_network_text(file); }

// Reads up to length bytes in 64 KiB chunks, and a read that returns nothing ends the loop.
// Whatever was read is then loaded as non-XML text.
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
