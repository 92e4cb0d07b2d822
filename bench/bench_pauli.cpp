#include <benchmark/benchmark.h>

#include <random>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {

constexpr std::size_t kStrings = 64;

// kStrings random strings on 64 * n_word qubits.
CmpntList random_list(std::size_t n_word) {
  std::mt19937_64 rng(n_word);
  CmpntList l(Qubits::Count{64 * n_word});
  l.resize(kStrings);
  for (std::size_t i = 0; i < kStrings; ++i) {
    CmpntWordsMut w = l.cmpnt_words_mut(i);
    for (auto& x : w.first) x = rng();
    for (auto& z : w.second) z = rng();
  }
  return l;
}

// Each single-string operation comes in the form a caller meets: checked
// (the registers compared on every call, as the Python methods do) and
// unchecked (compared once by a caller looping over many pairs). Figures
// compare like with like: checked with checked, unchecked with unchecked.

// Product written into a target string, with its phase.
template <bool kChecked>
void BM_ProductWithPhase(benchmark::State& state) {
  const CmpntList src = random_list(static_cast<std::size_t>(state.range(0)));
  CmpntList target = CmpntList::new_like(src);
  target.resize(1);
  std::size_t i = 0;
  unsigned acc = 0;
  for (auto _ : state) {
    if constexpr (kChecked)
      acc += *target.cmpnt_mul(0, src, i % kStrings, src, (i * 7 + 3) % kStrings);
    else
      acc += target.cmpnt_mul_unchecked(0, src, i % kStrings, src, (i * 7 + 3) % kStrings);
    ++i;
  }
  benchmark::DoNotOptimize(acc);
  benchmark::DoNotOptimize(target);
  state.SetItemsProcessed(state.iterations());
}

// In-place product with phase.
template <bool kChecked>
void BM_InPlaceProductWithPhase(benchmark::State& state) {
  CmpntList list = random_list(static_cast<std::size_t>(state.range(0)));
  const CmpntList rhs = list;
  std::size_t i = 0;
  unsigned acc = 0;
  for (auto _ : state) {
    const std::size_t t = i % kStrings, j = (i * 7 + 3) % kStrings;
    if constexpr (kChecked)
      acc += *list.cmpnt_imul(t, rhs, j);
    else
      acc += list.cmpnt_mul_unchecked(t, list, t, rhs, j);
    ++i;
  }
  benchmark::DoNotOptimize(acc);
  benchmark::DoNotOptimize(list);
  state.SetItemsProcessed(state.iterations());
}

// The phase alone and the commutation test compare no registers.
template <class Op>
void time_pairs(benchmark::State& state, Op op) {
  const CmpntList src = random_list(static_cast<std::size_t>(state.range(0)));
  std::size_t i = 0;
  unsigned acc = 0;
  for (auto _ : state) {
    acc += op(src, i % kStrings, (i * 7 + 3) % kStrings);
    ++i;
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations());
}

void BM_PhaseOfProduct(benchmark::State& state) {
  time_pairs(state, [](const CmpntList& l, std::size_t i, std::size_t j) { return l.cmpnt_phase_of_mul(i, l, j); });
}

void BM_Commutes(benchmark::State& state) {
  time_pairs(state, [](const CmpntList& l, std::size_t i, std::size_t j) { return l.cmpnt_commutes_with(i, l, j); });
}

}  // namespace

// 64, 128 and 1024 qubits.
BENCHMARK(BM_ProductWithPhase<true>)->Name("BM_ProductWithPhase/checked")->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_ProductWithPhase<false>)->Name("BM_ProductWithPhase/unchecked")->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_InPlaceProductWithPhase<true>)->Name("BM_InPlaceProductWithPhase/checked")->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_InPlaceProductWithPhase<false>)
    ->Name("BM_InPlaceProductWithPhase/unchecked")
    ->Arg(1)
    ->Arg(2)
    ->Arg(16);
BENCHMARK(BM_PhaseOfProduct)->Arg(1)->Arg(2)->Arg(16);
BENCHMARK(BM_Commutes)->Arg(1)->Arg(2)->Arg(16);
