// The term functions on Pauli lists of 100 000 strings on 50 qubits: the
// copy, the collection of a list whose strings repeat, and the scaled
// addition of a list of which half is new.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>

#include "bench/random_pauli.hpp"
#include "core/container/coeffs/real.hpp"
#include "core/container/word_iters/set.hpp"
#include "core/container/word_iters/terms.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"

namespace tolvane::qubit {
namespace {

using PauliTerms = RowTermKind<CmpntList, &CmpntList::qubits>;

constexpr std::size_t kQubits = 50;
constexpr std::size_t kTerms = 100000;

CmpntList random_list(std::mt19937_64& rng, std::size_t n_term, RealVec& coeffs) {
  return bench::random_pauli_list(rng, kQubits, n_term, coeffs);
}

void BM_CopyTerms_100k_50q(benchmark::State& state) {
  std::mt19937_64 rng(1);
  RealVec c;
  const CmpntList l = random_list(rng, kTerms, c);
  for (auto _ : state) {
    auto r = copy_or_collect_terms<PauliTerms>(PauliLincomb<const RealVec>(l, c), true, CollectMode::Copy);
    benchmark::DoNotOptimize(r->cmpnts.len());
  }
  state.SetItemsProcessed(state.iterations() * kTerms);
}
BENCHMARK(BM_CopyTerms_100k_50q)->Unit(benchmark::kMillisecond);

// Every string four times, in shuffled order: 25 000 distinct terms.
void BM_CollectTerms_100k_50q(benchmark::State& state) {
  std::mt19937_64 rng(2);
  RealVec distinct_c;
  const CmpntList distinct = random_list(rng, kTerms / 4, distinct_c);
  CmpntList l(distinct.qubits());
  RealVec c;
  for (std::size_t i = 0; i < kTerms; ++i) {
    const std::size_t j = rng() % distinct.len();
    check(PauliTerms::push_copy(l, distinct, j).ok(), "bench: copy");
    c.push(distinct_c.get(j));
  }
  for (auto _ : state) {
    auto r = copy_or_collect_terms<PauliTerms>(PauliLincomb<const RealVec>(l, c), false, CollectMode::Sum);
    benchmark::DoNotOptimize(r->cmpnts.len());
  }
  state.SetItemsProcessed(state.iterations() * kTerms);
}
BENCHMARK(BM_CollectTerms_100k_50q)->Unit(benchmark::kMillisecond);

// Into a copy of a 100 000-term list, each time afresh: a right-hand list
// of its odd strings and as many new ones.
void BM_ScaledIadd_100k_into_100k_50q(benchmark::State& state) {
  std::mt19937_64 rng(3);
  RealVec base_c, new_c;
  const CmpntList base = random_list(rng, kTerms, base_c);
  const CmpntList fresh = random_list(rng, kTerms / 2, new_c);
  CmpntList rhs(base.qubits());
  RealVec rhs_c;
  for (std::size_t i = 0; i < kTerms / 2; ++i) {
    check(PauliTerms::push_copy(rhs, base, 2 * i + 1).ok(), "bench: copy");
    check(PauliTerms::push_copy(rhs, fresh, i).ok(), "bench: copy");
    rhs_c.push(1.0);
    rhs_c.push(new_c.get(i));
  }
  for (auto _ : state) {
    state.PauseTiming();
    CmpntList l = base;
    RealVec c = base_c;
    CmpntMap m;
    refresh_map(m, l);
    state.ResumeTiming();
    benchmark::DoNotOptimize(scaled_iadd_terms<PauliTerms>(PauliLincomb<RealVec>(l, c, m),
                                                           PauliLincomb<const RealVec>(rhs, rhs_c), 0.5)
                                 .ok());
    benchmark::DoNotOptimize(l.len());
  }
  state.SetItemsProcessed(state.iterations() * kTerms);
}
BENCHMARK(BM_ScaledIadd_100k_into_100k_50q)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane::qubit
