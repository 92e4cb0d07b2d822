/*
 * Times lexicographic_sort on lists of Pauli strings with real coefficients, over several sizes
 * and input orders. make_input builds one fixed input per case. Each timed iteration then sorts a
 * fresh copy of that input, made outside the timing, so every iteration starts from the same
 * order.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "core/container/coeffs/real.hpp"
#include "core/qubit/pauli/cmpnt_major/sort.hpp"

using namespace tolvane;
using namespace tolvane::qubit;

namespace {

// The values are passed as the second benchmark argument and index kNames, so they must stay 0 to
// 4 in this order.
enum Shape : int { kSorted = 0, kReversed = 1, kRandom = 2, kRandomTies = 3, kReversedTies = 4 };

// n strings on 100 qubits (two words per row), with a real coefficient each.
// Distinct shapes hold random distinct strings; the tie shapes hold n / 4
// distinct strings, each four times.
struct Input {
  CmpntList list;
  RealVec coeffs;
};

Input make_input(std::size_t n, Shape shape) {
  // A fixed seed makes every run and every shape draw the same keys.
  std::mt19937_64 rng(17);
  const bool ties = shape == kRandomTies || shape == kReversedTies;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    // In the tie shapes each group of four copies its first key: i = 5 takes keys[4].
    if (ties && i % 4 != 0) {
      keys[i] = keys[i - i % 4];
    } else {
      // The second word is masked to 36 bits, since 100 qubits leave 36 past the first 64 and no
      // higher bit may be set.
      keys[i] = {rng(), rng() & ((std::uint64_t{1} << 36) - 1)};
    }
  }
  if (shape == kSorted) std::sort(keys.begin(), keys.end());
  if (shape == kReversed || shape == kReversedTies) std::sort(keys.rbegin(), keys.rend());
  // The shuffle draws from the same generator after the keys, so it too is the same every run.
  if (shape == kRandom || shape == kRandomTies) std::shuffle(keys.begin(), keys.end(), rng);

  Input in{CmpntList(Qubits(Qubits::Count{100})), RealVec::zeros(n)};
  in.list.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    CmpntWordsMut w = in.list.cmpnt_words_mut(i);
    w.first[0] = keys[i].first;
    w.first[1] = keys[i].second;
    w.second[0] = ~keys[i].first;
    // Each coefficient is its row's index in the input order.
    in.coeffs.set(i, static_cast<double>(i));
  }
  return in;
}

void BM_LexicographicSort(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Shape shape = static_cast<Shape>(state.range(1));
  const Input input = make_input(n, shape);
  for (auto _ : state) {
    // The copy is made with timing paused, so only the sort is measured, and each sort gets the
    // unsorted input.
    state.PauseTiming();
    Input work = input;
    state.ResumeTiming();
    lexicographic_sort(work.list, work.coeffs, true);
    benchmark::DoNotOptimize(work.coeffs);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
  static const char* const kNames[] = {"sorted", "reversed", "random", "random-ties", "reversed-ties"};
  state.SetLabel(kNames[shape]);
}

}  // namespace

// Two sizes times four shapes: eight cases, with reversed-ties left to the smaller sizes below.
BENCHMARK(BM_LexicographicSort)
    ->ArgsProduct({{100000, 1000000}, {kSorted, kReversed, kRandom, kRandomTies}})
    ->Unit(benchmark::kMillisecond);
// Reverse order with ties replays the quicksort's unbalanced partitions:
// quadratic, so only small sizes.
BENCHMARK(BM_LexicographicSort)
    ->ArgsProduct({{5000, 10000, 20000}, {kReversedTies}})
    ->Unit(benchmark::kMillisecond);
