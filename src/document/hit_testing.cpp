#include "document/network.h"

Char *Network::find(float, float, Line **, Char **, float *) { return nullptr; }
