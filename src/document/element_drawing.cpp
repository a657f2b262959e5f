#include "document/network.h"

void Arque::draw(float, float, bool) {
  for (CharPtr *slot : {&label, &residue, &src_stoichiometry, &dst_stoichiometry})
    if (*slot) (*slot)->draw(0, 0, false);
}

void Node::draw(float x_origin, float y_origin, bool) {
  width();
  height();
  if (label) label->draw(x_origin + x, y_origin + y, false);
  if (residue) residue->draw(x_origin + x, y_origin + y, false);
}

void Network::draw(float x_origin, float y_origin, bool paint) {
  for (Compart *compartment : compartments()) compartment->draw(x_origin, y_origin, paint);
  for (Node *node : nodes()) {
    node->draw(x_origin, y_origin, false);
    for (Arque *arc : node->arcs()) arc->draw(x_origin, y_origin, false);
  }
}
