// One formula request on a worker thread: the builder runs there on copies of the texts, and the set it
// answers is taken on the thread that started it. The builder keeps process-wide state, so a request
// runs only while no other does: the Formula commands start none while one runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "formula/give_up.h"

struct ImplementationSet;

class FormulaRequest {
 public:
  FormulaRequest() = default;
  // Gives up a running request and joins its worker.
  ~FormulaRequest();
  FormulaRequest(const FormulaRequest &) = delete;
  FormulaRequest &operator=(const FormulaRequest &) = delete;

  // Starts the request for formula into output over the gate database of base_path; wake, when given,
  // is called on the worker once the set is ready. False when a request runs already or no thread can
  // be started.
  bool start(const std::string &base_path, const std::string &formula, const std::string &output,
             void (*wake)() = nullptr);
  // From its start until it is taken or ended.
  bool running() const { return worker_.joinable(); }
  // The worker has answered.
  bool done() const { return done_.load(); }
  // Gives the request up: the database's read, the variants' build or the search stops at its next
  // poll, and the request answers nothing.
  void give_up() { cancel_.store(true); }
  // Joins the worker and hands its set over: null when the request was given up (what it found is
  // released) or none runs.
  ImplementationSet *take();
  // Gives the request up and joins its worker.
  void end();

  // The bound of gate choices of the next requests (0: the builder's own).
  std::uint64_t max_choices = 0;
  // Called on the worker at every poll of the give-up flag in the database's read and the variants'
  // build; null in the program. A test gives the request up from it at a known point.
  void (*polled)(GiveUp::Stage stage, void *data) = nullptr;
  void *poll_data = nullptr;

 private:
  std::thread worker_;
  std::atomic<bool> done_{false};
  std::atomic<bool> cancel_{false};
  ImplementationSet *found_ = nullptr;  // written by the worker, read once it is joined
};
