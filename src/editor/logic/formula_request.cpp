/*
 * Runs one formula search on a worker thread. start copies the texts into the worker, which fills
 * found_ and raises done_. take joins the worker before reading found_. A request that was given
 * up is freed instead of handed over, and the destructor's end joins any running worker.
 */
#include "editor/logic/formula_request.h"

#include <system_error>

#include "formula/formula_builder.h"

FormulaRequest::~FormulaRequest() { end(); }

bool FormulaRequest::start(const std::string &base_path, const std::string &formula,
                           const std::string &output, void (*wake)()) {
  if (running()) return false;
  done_ = false;
  cancel_ = false;
  found_ = nullptr;
  try {
    worker_ = std::thread([this, base_path, formula, output, wake] {
      SearchLimits limits;
      limits.cancel = &cancel_;
      limits.maxChoices = max_choices;
      limits.polled = polled;
      limits.pollData = poll_data;
      found_ = buildImplementations(base_path.c_str(), formula.c_str(), output.c_str(), limits);
      done_.store(true);
      if (wake) wake();
    });
  } catch (const std::system_error &) {
    return false;
  }
  return true;
}

ImplementationSet *FormulaRequest::take() {
  if (worker_.joinable()) worker_.join();
  ImplementationSet *set = found_;
  found_ = nullptr;
  // A set found after give_up is released here, even when the search finished before it saw the
  // flag.
  if (cancel_.load()) {
    freeImplementations(set);
    return nullptr;
  }
  return set;
}

void FormulaRequest::end() {
  if (!running()) return;
  give_up();
  take();
}
