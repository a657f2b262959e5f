// Variant generation of formulas with 2 to 8 variables: time per formula and number of variants.
#include <benchmark/benchmark.h>

#include <string>

#include "formula/form_creator.h"
#include "formula/variants.h"

namespace {

// Family 0: x0.x1...xn (one wide AND). Family 1: alternating AND and OR with every second variable
// negated, read left to right into a deep tree. Family 2: a sum of two-variable products.
std::string formula(int family, int n) {
  std::string f;
  for (int i = 0; i < n; ++i) {
    const std::string v = "x" + std::to_string(i);
    switch (family) {
      case 0:
        f += (i ? "." : "") + v;
        break;
      case 1:
        f += (i ? (i % 2 ? "+" : ".") : "") + (i % 2 ? "!" + v : v);
        break;
      default:
        f += i == 0 ? "(" : (i % 2 ? "." : ")+(");
        f += i % 4 == 3 ? "!" + v : v;
        if (i == n - 1) f += ")";
    }
  }
  return f;
}

void BM_FormulaVariants(benchmark::State &state) {
  const int family = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const std::string text = formula(family, n);
  std::size_t count = 0;
  for (auto _ : state) {
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(text);
    VariantMap variants = formulaVariants(*tree);
    count = variants.size();
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(text);
  state.counters["variants"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_FormulaVariants)->ArgsProduct({{0, 1, 2}, {2, 3, 4, 5, 6, 7, 8}})->Unit(benchmark::kMillisecond);
