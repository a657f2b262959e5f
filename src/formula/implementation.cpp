/*
 * Gives an implementation's species thresholds by walking its reactions back from the output, and
 * keeps each text it stores at a stable address.
 */
#include "formula/implementation.h"

#include <algorithm>

void Implementation::computeThresholds(double s1, double s2) {
  thresholds.clear();
  thresholds[output] = Thresholds{s1, s2};
  std::set<std::string> level = {output};
  std::vector<const Reaction *> remaining = reactions;
  // Breadth first from the output; a reaction leaves remaining once used, so cycles end the walk.
  // With s1 = 10 and two producers, each substrate gets s1 = 5 and the same s2.
  while (!level.empty()) {
    std::set<std::string> next;
    for (const std::string &x : level) {
      std::vector<const Reaction *> producers;
      for (const Reaction *r : remaining)
        if (std::find(r->products.begin(), r->products.end(), x) != r->products.end()) producers.push_back(r);
      if (producers.empty()) continue;
      const Thresholds t = thresholds[x];
      const double share = t.s1 / static_cast<double>(producers.size());
      for (const Reaction *r : producers) {
        remaining.erase(std::find(remaining.begin(), remaining.end(), r));
        for (const std::string &s : r->substrates) {
          next.insert(s);
          thresholds[s] = Thresholds{share, t.s2};
        }
      }
    }
    level = std::move(next);
  }
}

void Implementation::storeText(std::string written) {
  text = std::move(written);
  // A deque never moves its elements on push_back, so pointers handed out earlier stay valid.
  auto kept = std::find(handedOut_.begin(), handedOut_.end(), text);
  if (kept == handedOut_.end()) {
    handedOut_.push_back(text);
    kept = handedOut_.end() - 1;
  }
  textPointer = kept->c_str();
}
