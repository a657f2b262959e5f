#include "editor/document/network_document.h"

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
