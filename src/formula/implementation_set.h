// The result of one formula request: the library loaded for it and the implementations found there,
// which point into the library. Released implementations first, then the library.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/implementation.h"
#include "formula/library.h"

struct ImplementationSet {
  std::unique_ptr<Lib_v1> library;
  std::vector<std::unique_ptr<Implementation>> implementations;  // the index is the position
  // Why the formula was refused without a search; empty when it was searched.
  std::string refusal;
};
