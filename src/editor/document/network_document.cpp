#include "editor/document/network_document.h"

#include <iterator>

#include "document/arque.h"
#include "document/compart.h"
#include "document/network.h"
#include "document/node.h"

NetworkDocument::NetworkDocument() {
  journal_.open();
  reset_network();
}

NetworkDocument::~NetworkDocument() {
  network_.reset();
  journal_.close();
}

void NetworkDocument::reset_network() {
  network_ = std::make_unique<Network>();
  network_->x = 8;
  network_->y = 8;
  record_journal_ids();
}

void NetworkDocument::tell_modified() {
  if (modified_listener) modified_listener(modified_ != 0);
}

void NetworkDocument::mark_modified() {
  modified_ = 1;
  tell_modified();
}

void NetworkDocument::update_modified_from_journal() {
  // Unmodified only at the very state last read from or written to the file the network names.
  modified_ = journal_.changed_since_saved(file_name_) ? 1 : 0;
  tell_modified();
}

void NetworkDocument::mark_saved() {
  journal_.mark_saved(file_name_);
  modified_ = 0;
  tell_modified();
}

std::string &NetworkDocument::name_at(std::uint32_t position) {
  // A load's snapshot at offset L is behind every point after it.
  auto after = load_names_.lower_bound(position);
  if (after == load_names_.begin()) return first_name_;
  return std::prev(after)->second;
}

void NetworkDocument::forget_loads_from(std::uint32_t position) {
  load_names_.erase(load_names_.lower_bound(position), load_names_.end());
}

void NetworkDocument::follow_name() { file_name_ = name_at(journal_.position()); }

void NetworkDocument::set_file_name(const std::string &path) {
  file_name_ = path;
  name_at(journal_.position()) = path;
}
