// One simulation in this process, as `viridane -a` runs it: its outcome, the lines it wrote to standard
// error, and its results. No status line is shown meanwhile, so what is said goes where `-a` puts it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/status_line.h"
#include "sim_test_util.h"
#include "simulation/simulator.h"

namespace in_process {

struct Simulated {
  SimulationOutcome outcome = SimulationOutcome::failed;
  std::vector<std::string> said;
  ResultsData results;
  unsigned long at(unsigned curve, unsigned point, unsigned run = 0) const {
    return results.at(run, curve, point);
  }
};

inline Simulated simulate(const std::string &text, bool stochastic, ModelFile file = ModelFile::users) {
  ScratchFolder dir;
  write_file(dir.file("model.ssa"), text);
  Simulated s;
  set_status_sink(nullptr);
  testing::internal::CaptureStderr();
  s.outcome =
      simulate_model(dir.file("model.ssa"), dir.file("data.gz"), false, false, false, stochastic, file);
  s.said = split_lines(testing::internal::GetCapturedStderr());
  if (s.outcome == SimulationOutcome::simulated) s.results = parse_results(read_gz(dir.file("data.gz")));
  return s;
}

inline const char *engine_name(bool stochastic) { return stochastic ? "stochastic" : "deterministic"; }

}  // namespace in_process
