#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "core/fermion/operator/normal/cmpnt_major/lincomb.hpp"

namespace tolvane::fermion {
namespace {

// n_term random two-body terms a+_p a+_q a_r a_s (p != q, r != s) on n_mode
// modes with complex coefficients.
NormalTerms<ComplexVec> random_two_body(std::mt19937_64& rng, std::uint64_t n_mode, std::size_t n_term) {
  NormalTerms<ComplexVec> t{NormalCmpntList(Modes::count(n_mode))};
  t.cmpnts.resize(n_term);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const auto pick_two = [&](bool is_creation, std::size_t i) {
    const std::uint64_t a = rng() % n_mode;
    std::uint64_t b = rng() % (n_mode - 1);
    if (b >= a) ++b;
    benchmark::DoNotOptimize(t.cmpnts.set_bit(is_creation, i, a, true).ok());
    benchmark::DoNotOptimize(t.cmpnts.set_bit(is_creation, i, b, true).ok());
  };
  for (std::size_t i = 0; i < n_term; ++i) {
    pick_two(true, i);
    pick_two(false, i);
    t.coeffs.push(Complex{u(rng), u(rng)});
  }
  return t;
}

// The product of two random 300-term two-body operators: 90000 pairs, each
// expanded into 1 to 4 components and added into the output through its map.
void product_300x300(benchmark::State& state, std::uint64_t n_mode) {
  std::mt19937_64 rng(7);
  const auto lhs = random_two_body(rng, n_mode, 300);
  const auto rhs = random_two_body(rng, n_mode, 300);
  OwnedNormalLincomb<ComplexVec> out{NormalCmpntList(Modes::count(n_mode))};
  for (auto _ : state) {
    const auto r = mul_into(out.view(), lhs.view(), rhs.view());
    benchmark::DoNotOptimize(r.ok());
    benchmark::DoNotOptimize(out.cmpnts.len());
  }
  state.SetItemsProcessed(state.iterations() * 300 * 300);
  state.counters["terms"] = static_cast<double>(out.cmpnts.len());
}

void BM_NormalProduct_TwoBody_300x300_64modes(benchmark::State& state) { product_300x300(state, 64); }
BENCHMARK(BM_NormalProduct_TwoBody_300x300_64modes)->Unit(benchmark::kMillisecond);

// The same on 130 modes: rows of three words, the general path.
void BM_NormalProduct_TwoBody_300x300_130modes(benchmark::State& state) { product_300x300(state, 130); }
BENCHMARK(BM_NormalProduct_TwoBody_300x300_130modes)->Unit(benchmark::kMillisecond);

// The commutator of two random 500-term two-body operators on 64 modes: two
// products of 250000 pairs and the subtraction of one from the other.
void BM_NormalCommutator_TwoBody_500x500_64modes(benchmark::State& state) {
  std::mt19937_64 rng(11);
  const auto a = random_two_body(rng, 64, 500);
  const auto b = random_two_body(rng, 64, 500);
  std::size_t n = 0;
  for (auto _ : state) {
    const auto c = commutator(a.view(), b.view());
    n = c->cmpnts.len();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * 2 * 500 * 500);
  state.counters["terms"] = static_cast<double>(n);
}
BENCHMARK(BM_NormalCommutator_TwoBody_500x500_64modes)->Unit(benchmark::kMillisecond);

// One component product on its own, reusing the result's storage: a pair of
// two-body terms with one common mode.
void BM_NormalProductPair_64modes(benchmark::State& state) {
  const Modes modes = Modes::count(64);
  const NormalCmpntList l = NormalCmpntList::from_valid_sets(modes, {3, 40}, {5, 17});
  const NormalCmpntList r = NormalCmpntList::from_valid_sets(modes, {17, 60}, {2, 9});
  NormalProduct p{NormalCmpntList(modes), BitVec()};
  NormalProductExpander expander;
  for (auto _ : state) {
    (void)normal_product_into(p, expander, l, 0, r, 0);
    benchmark::DoNotOptimize(p.cmpnts.len());
  }
}
BENCHMARK(BM_NormalProductPair_64modes);

}  // namespace
}  // namespace tolvane::fermion
