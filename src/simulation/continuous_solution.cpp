#include "simulation/continuous_solution.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunmatrix/sunmatrix_sparse.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "simulation/read_message.h"

struct ContinuousModel::Structure {
  std::uint32_t n = 0;
  ContinuousLimits limits;
  bool sparse = false;
  enum Kind : std::uint8_t { mono, bi, bi_same };
  struct Reaction {
    double k;  // per second
    std::uint32_t r1, r2;
    Kind kind;
    // Its changes: the species changed[first .. last) change by change[first .. last) an event.
    std::uint32_t first, last;
  };
  std::vector<Reaction> reactions;
  std::vector<std::uint32_t> changed;
  std::vector<double> change;
  // Where each change's derivatives go in the Jacobian's data: by the first reactant (at), and by the
  // second of two different ones (at_second).
  std::vector<sunindextype> at, at_second;
  // The sparse Jacobian's pattern, column by column, every diagonal entry in it.
  std::vector<sunindextype> column_start, rows;
  // Where each diagonal entry is in the matrix's data.
  std::vector<sunindextype> diagonal;
  // The species whose amounts may not pass kMaxCount.
  std::vector<std::uint32_t> watched;
  // The table's conserving weights: a solution they hold far below kMaxCount needs no watch.
  std::vector<double> weights;

  // A reaction's flux at amounts x. The solver's amounts may stray below zero by its tolerance: there a
  // flux drives them back, never further (two reactants both below zero, or a species reacting with
  // itself below zero, react no more).
  double flux(const Reaction &r, const double *x) const {
    const double a = x[r.r1];
    switch (r.kind) {
      case mono:
        return r.k * a;
      case bi: {
        const double b = x[r.r2];
        return a < 0 && b < 0 ? 0.0 : r.k * a * b;
      }
      default:
        return a < 0 ? 0.0 : r.k * a * (a - 1.0);
    }
  }
};

using ContinuousStructure = ContinuousModel::Structure;

// What the solver's calls are given of one solution: the shared model, and its Jacobian as last
// evaluated, from which the Newton matrix is made while the solver lets it serve.
struct ContinuousSolutionData {
  const ContinuousStructure *structure = nullptr;
  std::vector<double> jacobian;
};

namespace {

using SolutionData = ContinuousSolutionData;

int continuous_derivative(realtype, N_Vector y, N_Vector ydot, void *data) {
  const ContinuousStructure &s = *static_cast<const SolutionData *>(data)->structure;
  const double *x = N_VGetArrayPointer(y);
  double *d = N_VGetArrayPointer(ydot);
  std::fill(d, d + s.n, 0.0);
  for (const ContinuousStructure::Reaction &r : s.reactions) {
    const double f = s.flux(r, x);
    for (std::uint32_t e = r.first; e < r.last; ++e) d[s.changed[e]] += s.change[e] * f;
  }
  return 0;
}

// The matrix's entries as the solver keeps them: the sparse pattern's, or every one column by column.
std::size_t matrix_entries(const ContinuousStructure &s) {
  return s.sparse ? s.rows.size() : static_cast<std::size_t>(s.n) * s.n;
}

// The matrix's values, its sparse pattern given again (zeroing a sparse matrix clears it).
double *matrix_values(const ContinuousStructure &s, SUNMatrix m) {
  if (!s.sparse) return SM_DATA_D(m);
  std::copy(s.column_start.begin(), s.column_start.end(), SM_INDEXPTRS_S(m));
  std::copy(s.rows.begin(), s.rows.end(), SM_INDEXVALS_S(m));
  return SM_DATA_S(m);
}

// The Jacobian at x added into values, all zero before, in the matrix's order.
void add_jacobian(const ContinuousStructure &s, const double *x, double *values) {
  for (const ContinuousStructure::Reaction &r : s.reactions) {
    const double a = x[r.r1];
    double by_first = 0, by_second = 0;
    switch (r.kind) {
      case ContinuousStructure::mono:
        by_first = r.k;
        break;
      case ContinuousStructure::bi: {
        const double b = x[r.r2];
        if (a >= 0 || b >= 0) {
          by_first = r.k * b;
          by_second = r.k * a;
        }
        break;
      }
      default:
        if (a >= 0) by_first = r.k * (2.0 * a - 1.0);
        break;
    }
    for (std::uint32_t e = r.first; e < r.last; ++e) {
      values[s.at[e]] += s.change[e] * by_first;
      if (r.kind == ContinuousStructure::bi) values[s.at_second[e]] += s.change[e] * by_second;
    }
  }
}

int continuous_jacobian(realtype, N_Vector y, N_Vector, SUNMatrix J, void *data, N_Vector, N_Vector,
                        N_Vector) {
  const ContinuousStructure &s = *static_cast<const SolutionData *>(data)->structure;
  double *values = matrix_values(s, J);
  std::fill(values, values + matrix_entries(s), 0.0);
  add_jacobian(s, N_VGetArrayPointer(y), values);
  return 0;
}

// The Newton matrix I - gamma J as the library makes it by default, the Jacobian evaluated anew
// unless the solver lets the last one serve (jok), in one pass over the entries: c J, and c J + 1 on
// the diagonal, rounded as its own scale-and-add rounds them.
int continuous_linear_system(realtype, N_Vector y, N_Vector, SUNMatrix A, booleantype jok, booleantype *jcur,
                             realtype gamma, void *data, N_Vector, N_Vector, N_Vector) {
  SolutionData &d = *static_cast<SolutionData *>(data);
  const ContinuousStructure &s = *d.structure;
  if (!jok) {
    std::fill(d.jacobian.begin(), d.jacobian.end(), 0.0);
    add_jacobian(s, N_VGetArrayPointer(y), d.jacobian.data());
  }
  *jcur = jok ? SUNFALSE : SUNTRUE;
  // The sparse pattern was given once: nothing on this path clears it.
  double *values = s.sparse ? SM_DATA_S(A) : SM_DATA_D(A);
  const double c = -gamma;
  for (std::size_t i = 0; i < d.jacobian.size(); ++i) values[i] = c * d.jacobian[i];
  for (sunindextype i : s.diagonal) values[i] = c * d.jacobian[i] + 1.0;
  return 0;
}

// Crosses zero where the largest amount passes kMaxCount.
int continuous_past_maximum(realtype, N_Vector y, realtype *g, void *data) {
  const ContinuousStructure &s = *static_cast<const SolutionData *>(data)->structure;
  const double *x = N_VGetArrayPointer(y);
  double most = 0;
  for (std::uint32_t i : s.watched) most = std::max(most, x[i]);
  g[0] = static_cast<double>(kMaxCount) - most;
  return 0;
}

// The serial vector's operations as CVODE uses them, in the same arithmetic as the library's own
// (its special cases of a linear sum included, and its sums in the same order), compiled here with
// optimisation: the distribution builds the library without, and these loops were a fifth of a solve.
namespace fast_vector {

double *at(N_Vector v) { return NV_DATA_S(v); }
sunindextype length(N_Vector v) { return NV_LENGTH_S(v); }

void linear_sum(realtype a, N_Vector x, realtype b, N_Vector y, N_Vector z) {
  const double *xd = at(x), *yd = at(y);
  double *zd = at(z);
  const sunindextype n = length(z);
  // a x + b y rounds as the library's own cases do, but for its sums of like scales.
  const bool unit = a == 1 || a == -1 || b == 1 || b == -1;
  if (!unit && a == b) {
    for (sunindextype i = 0; i < n; ++i) zd[i] = a * (xd[i] + yd[i]);
  } else if (!unit && a == -b) {
    for (sunindextype i = 0; i < n; ++i) zd[i] = a * (xd[i] - yd[i]);
  } else {
    for (sunindextype i = 0; i < n; ++i) zd[i] = a * xd[i] + b * yd[i];
  }
}

void constant(realtype c, N_Vector z) { std::fill(at(z), at(z) + length(z), c); }

void product(N_Vector x, N_Vector y, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = at(x)[i] * at(y)[i];
}

void quotient(N_Vector x, N_Vector y, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = at(x)[i] / at(y)[i];
}

void scale(realtype c, N_Vector x, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = c * at(x)[i];
}

void absolute(N_Vector x, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = std::fabs(at(x)[i]);
}

void inverse(N_Vector x, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = 1.0 / at(x)[i];
}

void add_constant(N_Vector x, realtype b, N_Vector z) {
  for (sunindextype i = 0, n = length(z); i < n; ++i) at(z)[i] = at(x)[i] + b;
}

realtype weighted_rms_norm(N_Vector x, N_Vector w) {
  const double *xd = at(x), *wd = at(w);
  const sunindextype n = length(x);
  double sum = 0;
  for (sunindextype i = 0; i < n; ++i) {
    const double p = xd[i] * wd[i];
    sum += p * p;
  }
  const double mean = sum / static_cast<double>(n);
  return mean <= 0 ? 0.0 : std::sqrt(mean);
}

realtype max_norm(N_Vector x) {
  double most = 0;
  for (sunindextype i = 0, n = length(x); i < n; ++i) most = std::max(most, std::fabs(at(x)[i]));
  return most;
}

// z = c[0] X[0], then plus c[i] X[i] in turn: the library's own order where it has no fused operation.
int linear_combination(int count, realtype *c, N_Vector *X, N_Vector z) {
  double *zd = at(z);
  for (sunindextype j = 0, n = length(z); j < n; ++j) {
    zd[j] = c[0] * at(X[0])[j];
    for (int i = 1; i < count; ++i) zd[j] = zd[j] + c[i] * at(X[i])[j];  // X[i] may be z
  }
  return 0;
}

// Z[i] = a[i] x + Y[i], as the library's linear sums one by one.
int scale_add_multi(int count, realtype *a, N_Vector x, N_Vector *Y, N_Vector *Z) {
  const double *xd = at(x);
  for (int i = 0; i < count; ++i) {
    const double *yd = at(Y[i]);
    double *zd = at(Z[i]);
    for (sunindextype j = 0, n = length(x); j < n; ++j) zd[j] = a[i] * xd[j] + yd[j];
  }
  return 0;
}

void install(N_Vector v) {
  N_Vector_Ops ops = v->ops;
  ops->nvlinearsum = linear_sum;
  ops->nvconst = constant;
  ops->nvprod = product;
  ops->nvdiv = quotient;
  ops->nvscale = scale;
  ops->nvabs = absolute;
  ops->nvinv = inverse;
  ops->nvaddconst = add_constant;
  ops->nvwrmsnorm = weighted_rms_norm;
  ops->nvmaxnorm = max_norm;
  ops->nvlinearcombination = linear_combination;
  ops->nvscaleaddmulti = scale_add_multi;
}

}  // namespace fast_vector

}  // namespace

std::vector<double> conserving_weights(const EngineModel &model) {
  const std::uint32_t sink = model.species_count;
  std::vector<double> w(sink + 1, 1.0);
  w[sink] = 0;
  constexpr double kHeaviest = 1e9;
  const std::size_t passes = 2 * (model.reactions.size() + sink) + 2;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    bool raised = false;
    for (const EngineReaction &e : model.reactions) {
      double made = w[e.p0] + w[e.p1];
      if (e.kind == ENGINE_MONO_EXTRA)
        for (int i = 0; i < EngineModel::kExtraEntries; ++i) made += w[model.extra_products[e.extra + i]];
      const double taken = e.kind == ENGINE_BI        ? w[e.r1] + w[e.r2]
                           : e.kind == ENGINE_BI_SAME ? 2 * w[e.r1]
                                                      : w[e.r1];
      if (made <= taken) continue;
      w[e.r1] += e.kind == ENGINE_BI_SAME ? (made - taken) / 2 : made - taken;
      if (w[e.r1] > kHeaviest) return {};
      raised = true;
    }
    if (!raised) {
      w.pop_back();
      return w;
    }
  }
  return {};
}

bool held_far_below_maximum(const std::vector<double> &weights, const std::uint32_t *counts) {
  if (weights.empty()) return false;
  double total = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) total += weights[i] * counts[i];
  return total / *std::min_element(weights.begin(), weights.end()) < 0.5 * static_cast<double>(kMaxCount);
}

ContinuousModel::ContinuousModel(const EngineModel &model, const std::vector<std::uint32_t> &shown,
                                 ContinuousLimits limits)
    : structure_(std::make_unique<ContinuousStructure>()) {
  ContinuousStructure &s = *structure_;
  s.n = model.species_count;
  s.limits = limits;
  s.sparse = s.n > limits.dense_up_to;
  s.weights = conserving_weights(model);
  const std::uint32_t sink = model.species_count;
  std::vector<bool> watched(s.n, false);
  for (std::uint32_t i : shown)
    if (i < s.n) watched[i] = true;
  for (const EngineReaction &e : model.reactions) {
    watched[e.r1] = true;
    if (e.kind == ENGINE_BI) watched[e.r2] = true;
  }
  for (std::uint32_t i = 0; i < s.n; ++i)
    if (watched[i]) s.watched.push_back(i);
  std::vector<std::pair<std::uint32_t, double>> changes;
  auto add = [&](std::uint32_t species, double by) {
    if (species >= sink) return;
    for (auto &c : changes) {
      if (c.first == species) {
        c.second += by;
        return;
      }
    }
    changes.emplace_back(species, by);
  };
  for (const EngineReaction &e : model.reactions) {
    ContinuousStructure::Reaction r;
    r.k = static_cast<double>(e.k) * kSimStepsPerSecond;
    r.r1 = e.r1;
    r.r2 = e.kind == ENGINE_BI ? e.r2 : e.r1;
    r.kind = e.kind == ENGINE_BI        ? ContinuousStructure::bi
             : e.kind == ENGINE_BI_SAME ? ContinuousStructure::bi_same
                                        : ContinuousStructure::mono;
    changes.clear();
    add(e.r1, r.kind == ContinuousStructure::bi_same ? -2.0 : -1.0);
    if (r.kind == ContinuousStructure::bi) add(e.r2, -1.0);
    add(e.p0, 1.0);
    add(e.p1, 1.0);
    if (e.kind == ENGINE_MONO_EXTRA)
      for (int i = 0; i < EngineModel::kExtraEntries; ++i) add(model.extra_products[e.extra + i], 1.0);
    r.first = static_cast<std::uint32_t>(s.changed.size());
    for (const auto &c : changes) {
      if (c.second == 0) continue;  // a catalyst
      s.changed.push_back(c.first);
      s.change.push_back(c.second);
    }
    r.last = static_cast<std::uint32_t>(s.changed.size());
    if (r.first < r.last) s.reactions.push_back(r);
  }

  // Where each change's derivatives go: the row of the species changed, the columns of the reactants.
  const std::size_t entries = s.changed.size();
  s.at.assign(entries, 0);
  s.at_second.assign(entries, 0);
  if (!s.sparse) {
    for (const ContinuousStructure::Reaction &r : s.reactions) {
      for (std::uint32_t e = r.first; e < r.last; ++e) {
        s.at[e] = static_cast<sunindextype>(r.r1) * s.n + s.changed[e];
        s.at_second[e] = static_cast<sunindextype>(r.r2) * s.n + s.changed[e];
      }
    }
    for (std::uint32_t i = 0; i < s.n; ++i) s.diagonal.push_back(static_cast<sunindextype>(i) * s.n + i);
    return;
  }
  // The pattern, as (column, row) pairs sorted: every entry the reactions give, and the diagonal.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pattern;
  pattern.reserve(2 * entries + s.n);
  for (std::uint32_t i = 0; i < s.n; ++i) pattern.emplace_back(i, i);
  for (const ContinuousStructure::Reaction &r : s.reactions) {
    for (std::uint32_t e = r.first; e < r.last; ++e) {
      pattern.emplace_back(r.r1, s.changed[e]);
      if (r.kind == ContinuousStructure::bi) pattern.emplace_back(r.r2, s.changed[e]);
    }
  }
  std::sort(pattern.begin(), pattern.end());
  pattern.erase(std::unique(pattern.begin(), pattern.end()), pattern.end());
  s.column_start.assign(s.n + 1, 0);
  s.rows.reserve(pattern.size());
  for (const auto &p : pattern) {
    ++s.column_start[p.first + 1];
    s.rows.push_back(p.second);
  }
  for (std::uint32_t c = 0; c < s.n; ++c) s.column_start[c + 1] += s.column_start[c];
  auto position = [&](std::uint32_t column, std::uint32_t row) {
    const auto begin = s.rows.begin() + s.column_start[column],
               end = s.rows.begin() + s.column_start[column + 1];
    return static_cast<sunindextype>(std::lower_bound(begin, end, static_cast<sunindextype>(row)) -
                                     s.rows.begin());
  };
  for (std::uint32_t i = 0; i < s.n; ++i) s.diagonal.push_back(position(i, i));
  for (const ContinuousStructure::Reaction &r : s.reactions) {
    for (std::uint32_t e = r.first; e < r.last; ++e) {
      s.at[e] = position(r.r1, s.changed[e]);
      if (r.kind == ContinuousStructure::bi) s.at_second[e] = position(r.r2, s.changed[e]);
    }
  }
}

ContinuousModel::~ContinuousModel() = default;

std::uint32_t ContinuousModel::species() const { return structure_->n; }
bool ContinuousModel::sparse() const { return structure_->sparse; }
const std::vector<double> &ContinuousModel::weights() const { return structure_->weights; }

struct ContinuousSolution::Solver {
  const ContinuousStructure &structure;
  SUNContext context = nullptr;
  N_Vector y = nullptr;
  SUNMatrix matrix = nullptr;
  SUNLinearSolver linear = nullptr;
  void *cvode = nullptr;
  std::vector<double> start;
  ContinuousSolutionData data;
  bool ready = false;

  explicit Solver(const ContinuousStructure &s) : structure(s) { data.structure = &s; }
  ~Solver() {
    if (cvode) CVodeFree(&cvode);
    if (linear) SUNLinSolFree(linear);
    if (matrix) SUNMatDestroy(matrix);
    if (y) N_VDestroy(y);
    if (context) SUNContext_Free(&context);
  }
};

namespace {

// The solver's own messages are not for the user, who is told what they mean; nor for standard error.
void continuous_quiet(int, const char *, const char *, char *, void *) {}

std::string continuous_failure_words(int flag, long steps) {
  switch (flag) {
    case CV_TOO_MUCH_WORK:
      return read_message("over %ld steps/s", steps);
    case CV_TOO_MUCH_ACC:
      return "precision exhausted";
    case CV_ERR_FAILURE:
      return "error test failures";
    case CV_CONV_FAILURE:
      return "no convergence";
    case CV_LSETUP_FAIL:
    case CV_LSOLVE_FAIL:
      return "linear solve failed";
    case CV_MEM_FAIL:
      return "no memory";
    default:
      return read_message("solver error %d", flag);
  }
}

}  // namespace

ContinuousSolution::ContinuousSolution(const ContinuousModel &model)
    : solver_(std::make_unique<Solver>(model.structure())) {
  Solver &v = *solver_;
  const ContinuousStructure &s = v.structure;
  if (s.n == 0 || s.reactions.empty()) {
    v.ready = true;  // nothing changes: the start is the solution
    return;
  }
  bool made = SUNContext_Create(nullptr, &v.context) == 0;
  if (made) made = (v.y = N_VNew_Serial(static_cast<sunindextype>(s.n), v.context)) != nullptr;
  if (made) {
    if (s.limits.own_loops) fast_vector::install(v.y);
    N_VConst(0.0, v.y);
    v.matrix = s.sparse
                   ? SUNSparseMatrix(s.n, s.n, static_cast<sunindextype>(s.rows.size()), CSC_MAT, v.context)
                   : SUNDenseMatrix(s.n, s.n, v.context);
    made = v.matrix != nullptr;
  }
  if (made) {
    if (s.sparse) matrix_values(s, v.matrix);
    v.linear = s.sparse ? SUNLinSol_KLU(v.y, v.matrix, v.context) : SUNLinSol_Dense(v.y, v.matrix, v.context);
    made = v.linear != nullptr;
  }
  if (made) made = (v.cvode = CVodeCreate(CV_BDF, v.context)) != nullptr;
  if (made) {
    v.data.jacobian.assign(matrix_entries(s), 0.0);
    made = CVodeSetErrHandlerFn(v.cvode, continuous_quiet, nullptr) == CV_SUCCESS &&
           CVodeInit(v.cvode, continuous_derivative, 0.0, v.y) == CV_SUCCESS &&
           CVodeSetUserData(v.cvode, &v.data) == CV_SUCCESS &&
           CVodeSStolerances(v.cvode, s.limits.relative, s.limits.absolute) == CV_SUCCESS &&
           CVodeSetLinearSolver(v.cvode, v.linear, v.matrix) == CV_SUCCESS &&
           (s.limits.own_loops ? CVodeSetLinSysFn(v.cvode, continuous_linear_system)
                               : CVodeSetJacFn(v.cvode, continuous_jacobian)) == CV_SUCCESS &&
           CVodeSetMaxNumSteps(v.cvode, s.limits.steps_per_second) == CV_SUCCESS &&
           CVodeSetMaxHnilWarns(v.cvode, -1) == CV_SUCCESS && CVodeSetMaxConvFails(v.cvode, 50) == CV_SUCCESS;
  }
  if (made)
    v.ready = true;
  else
    outcome_ = {State::failed, 0, "no memory"};
}

ContinuousSolution::ContinuousSolution(const ContinuousModel &model, const std::uint32_t *counts)
    : ContinuousSolution(model) {
  restart(counts);
}

ContinuousSolution::~ContinuousSolution() = default;

void ContinuousSolution::restart(const std::uint32_t *counts) {
  Solver &v = *solver_;
  const ContinuousStructure &s = v.structure;
  v.start.assign(counts, counts + s.n);
  if (!v.ready) return;  // never made: it stays failed
  outcome_ = {};
  if (!v.cvode) return;  // nothing changes
  std::copy(v.start.begin(), v.start.end(), N_VGetArrayPointer(v.y));
  // KLU starts again from its analysis, as a new solver does: a factorization kept from other counts
  // would pivot as they did, and the numbers would depend on which counts came before.
  const bool watch = !held_far_below_maximum(s.weights, counts);
  const bool made =
      CVodeReInit(v.cvode, 0.0, v.y) == CV_SUCCESS &&
      (!s.sparse || SUNLinSol_KLUReInit(v.linear, v.matrix, static_cast<sunindextype>(s.rows.size()),
                                        SUNKLU_REINIT_PARTIAL) == SUNLS_SUCCESS) &&
      CVodeRootInit(v.cvode, watch ? 1 : 0, watch ? continuous_past_maximum : nullptr) == CV_SUCCESS;
  if (!made) outcome_ = {State::failed, 0, "no memory"};
}

std::uint32_t ContinuousSolution::species() const { return solver_->structure.n; }

long ContinuousSolution::steps() const {
  long n = 0;
  if (solver_->cvode) CVodeGetNumSteps(solver_->cvode, &n);
  return n;
}

const double *ContinuousSolution::at(std::uint32_t second) {
  if (outcome_.state != State::solving) return nullptr;
  Solver &v = *solver_;
  if (second == 0 || !v.cvode) return v.start.data();
  realtype reached = 0;
  const int flag = CVode(v.cvode, static_cast<realtype>(second), v.y, &reached, CV_NORMAL);
  const double *x = N_VGetArrayPointer(v.y);
  const bool over = std::any_of(v.structure.watched.begin(), v.structure.watched.end(),
                                [x](std::uint32_t i) { return x[i] > static_cast<double>(kMaxCount); });
  if (flag == CV_ROOT_RETURN || over) {
    outcome_ = {State::past_maximum, second, {}};
    return nullptr;
  }
  if (flag < 0) {
    outcome_ = {State::failed, second, continuous_failure_words(flag, v.structure.limits.steps_per_second)};
    return nullptr;
  }
  return x;
}

void SolvedSeconds::solve(ContinuousSolution &solver, const std::uint32_t *counts, std::uint32_t points,
                          bool (*stopped)()) {
  solver.restart(counts);
  species_ = solver.species();
  amounts_.resize(static_cast<std::size_t>(points) * species_);
  for (reached_ = 0; reached_ < points; ++reached_) {
    // A second can cost the solver up to its bound of steps: a stop is heard between them.
    if (stopped && stopped()) break;
    const double *x = solver.at(reached_);
    if (!x) break;
    std::copy(x, x + species_, amounts_.begin() + static_cast<std::ptrdiff_t>(reached_) * species_);
  }
  outcome_ = solver.outcome();
}
