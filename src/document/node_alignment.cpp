#include "document/network.h"

bool Node::align(bool, bool) { return false; }
