// The continuous-time model of an engine table and its solution: the same elementary reactions as mass
// action in continuous time, each per-step rate times 10000 per second (a binding's already times
// ALPHA, A + A over its c(c - 1) ordered pairs, two molecules an event), from the same starting counts.
// SUNDIALS CVODE integrates it (BDF with Newton iteration, a direct linear solver: dense for small
// models, KLU's sparse one for large ones, so that the cost grows with the reactions and not with their
// square), and it is read at every recorded second. What the step's judgement measures the runs
// against (step_judgement.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulation/sim_engine.h"

// How far the solver goes before it gives up, and how closely it follows the model.
struct ContinuousLimits {
  // Relative tolerance, and the absolute one in molecules: a hundredth of a molecule, far below what a
  // verdict counts, at half the solver's steps of a ten-thousandth.
  double relative = 1e-8;
  double absolute = 1e-2;
  // The solver's steps within one recorded second; past it the model is not solved (a model whose
  // amounts swing this fast costs more to solve than the runs).
  long steps_per_second = 20000;
  // At most this many species, the dense solver; more, the sparse one, which is as fast at four
  // species and faster from there.
  std::uint32_t dense_up_to = 4;
  // The solver's vector operations and its Newton matrix I - gamma J computed by loops compiled with the
  // program (true) or by the library's own (the distribution builds it without optimisation): the
  // same numbers bit for bit, in half the time.
  bool own_loops = true;
};

// Positive weights for the species of a table such that no reaction makes more weight than it takes
// (an enzyme's binding, unbinding and catalysis; A + A -> B), found by raising the reactants of each
// reaction that does until none does; empty where raising goes on (a reaction that makes more of its
// own reactant, whose amounts may grow without bound). The weighted total of a deterministic run, or
// of the continuous model, then never grows.
std::vector<double> conserving_weights(const EngineModel &model);

// Whether amounts that start from `counts` (species count + 1 entries) stay far below kMaxCount under
// such weights: their weighted total over the lightest weight is below half of it, and neither the
// lanes' rounding (a part in 2^53 an operation) nor the solver's error moves a total that far. False
// where there are no weights.
bool held_far_below_maximum(const std::vector<double> &weights, const std::uint32_t *counts);

// The structure of the model, made once from the table and read by any number of solutions at once.
class ContinuousModel {
 public:
  // A solution stops where an amount passes kMaxCount, where the engines hold their counts: an amount
  // of a reactant, whose reactions go on differently from there, or of a species in `shown`, whose
  // results are held. Others only gather what is made.
  explicit ContinuousModel(const EngineModel &model, const std::vector<std::uint32_t> &shown = {},
                           ContinuousLimits limits = {});
  ~ContinuousModel();
  ContinuousModel(const ContinuousModel &) = delete;
  ContinuousModel &operator=(const ContinuousModel &) = delete;

  std::uint32_t species() const;
  // Whether the sparse solver is used.
  bool sparse() const;
  // The table's conserving weights (conserving_weights), empty where it has none.
  const std::vector<double> &weights() const;

  struct Structure;
  const Structure &structure() const { return *structure_; }

 private:
  std::unique_ptr<Structure> structure_;
};

// One solution of the model from a set of starting counts, read second by second. Each holds its own
// solver and SUNDIALS context: solutions on several threads share nothing but the model.
class ContinuousSolution {
 public:
  enum class State {
    solving,       // every second asked for so far is solved
    failed,        // the solver stopped short: reason says why
    past_maximum,  // an amount the model watches passed kMaxCount
  };
  // Where a solution stands: the first second it did not reach, and the solver's words for why it
  // failed (a few words, at most 24 characters).
  struct Outcome {
    State state = State::solving;
    std::uint32_t stopped_at = 0;
    std::string reason;
  };

  // A solver with no counts yet: restart gives them, before anything is solved.
  explicit ContinuousSolution(const ContinuousModel &model);
  // counts: species count + 1 entries, as a run's.
  ContinuousSolution(const ContinuousModel &model, const std::uint32_t *counts);
  ~ContinuousSolution();
  ContinuousSolution(const ContinuousSolution &) = delete;
  ContinuousSolution &operator=(const ContinuousSolution &) = delete;

  // Starts again from other counts (species count + 1 entries), keeping the solver's memory: from there
  // on it is what a new solution from them would be, bit for bit.
  void restart(const std::uint32_t *counts);

  // Solves up to `second` (later than the last one asked for, 0 first) and answers every species'
  // amount there, or null once the solution has stopped (state()).
  const double *at(std::uint32_t second);
  const Outcome &outcome() const { return outcome_; }
  State state() const { return outcome_.state; }
  std::uint32_t stopped_at() const { return outcome_.stopped_at; }
  const std::string &reason() const { return outcome_.reason; }
  std::uint32_t species() const;
  // Steps the solver took so far.
  long steps() const;

 private:
  struct Solver;
  std::unique_ptr<Solver> solver_;
  Outcome outcome_;
};

// A solution read at every recorded second at once, by a solver that then goes on to other counts: the
// runs judged side by side on lanes share one solver, its memory warm, rather than hold one each.
class SolvedSeconds {
 public:
  // Solves the model from `counts` at seconds 0 .. points - 1 by `solver`, started again from them;
  // where `stopped` is given and says so before a second, no further (the solution is then of no use).
  void solve(ContinuousSolution &solver, const std::uint32_t *counts, std::uint32_t points,
             bool (*stopped)() = nullptr);
  // Every species' amount at second p, or null from the second the solution stopped on.
  const double *at(std::uint32_t p) const {
    return p < reached_ ? amounts_.data() + static_cast<std::size_t>(p) * species_ : nullptr;
  }
  const ContinuousSolution::Outcome &outcome() const { return outcome_; }
  ContinuousSolution::State state() const { return outcome_.state; }
  std::uint32_t stopped_at() const { return outcome_.stopped_at; }
  const std::string &reason() const { return outcome_.reason; }

 private:
  std::vector<double> amounts_;
  std::uint32_t species_ = 0, reached_ = 0;
  ContinuousSolution::Outcome outcome_;
};
