// The component map against std::unordered_map and, where the build found
// it, Abseil's flat_hash_map (a strong open-addressing table; its own hash)
// on one million random component hashes, and the component hash itself on
// short runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "core/container/map.hpp"

#ifdef TOLVANE_BENCH_ABSL
#include <absl/container/flat_hash_map.h>
#endif

using namespace tolvane;

namespace {

// Shared by every map benchmark: each one works on this many keys, and its items-processed figure
// is a multiple of it.
constexpr std::size_t kN = 1'000'000;

// Built once on first call and then reused. The fixed seed 42 gives every run and every table the
// same key sequence. Each random 64-bit value goes through cmpnt_hash, as a one-word optional,
// before use.
const std::vector<std::uint64_t>& keys() {
  static const std::vector<std::uint64_t> k = [] {
    std::mt19937_64 rng(42);
    std::vector<std::uint64_t> v(kN);
    for (auto& x : v) x = cmpnt_hash(std::optional<std::uint64_t>(rng()));
    return v;
  }();
  return k;
}

// Keys not in the maps, for missing lookups.
const std::vector<std::uint64_t>& other_keys() {
  // Seed 43 gives a stream different from keys(), hashed the same way.
  static const std::vector<std::uint64_t> k = [] {
    std::mt19937_64 rng(43);
    std::vector<std::uint64_t> v(kN);
    for (auto& x : v) x = cmpnt_hash(std::optional<std::uint64_t>(rng()));
    return v;
  }();
  return k;
}

// A table with the interface of std::unordered_map.
template <class Table>
struct StdLikeMap {
  // lookup turns a miss into SIZE_MAX, so the benchmarks can sum results alike for every table.
  // emplace leaves an existing key's index unchanged.
  Table m;
  void insert(std::uint64_t h, std::size_t i) { m.emplace(h, i); }
  std::size_t lookup(std::uint64_t h) const {
    const auto it = m.find(h);
    return it == m.end() ? SIZE_MAX : it->second;
  }
  void remove(std::uint64_t h) { m.erase(h); }
};
using StdMap = StdLikeMap<std::unordered_map<std::uint64_t, std::size_t>>;
#ifdef TOLVANE_BENCH_ABSL
using AbslMap = StdLikeMap<absl::flat_hash_map<std::uint64_t, std::size_t>>;
#endif

// Only a single match from CmpntMap counts as a hit; any other lookup result gives SIZE_MAX, as a
// miss does. remove always passes index 0, so callers must have inserted with index 0.
struct OurMap {
  CmpntMap m;
  void insert(std::uint64_t h, std::size_t i) { m.insert(h, i); }
  std::size_t lookup(std::uint64_t h) const {
    const MapLookup r = m.lookup(h);
    return r.is_single() ? r.index : SIZE_MAX;
  }
  void remove(std::uint64_t h) { m.remove(h, 0); }
};

// Key i gets index i, so a hit returns the key's position in keys().
template <class M>
void fill(M& m) {
  const auto& k = keys();
  for (std::size_t i = 0; i < kN; ++i) m.insert(k[i], i);
}

template <class M>
void BM_Insert(benchmark::State& state) {
  // A fresh map each iteration, so construction, every growth step and the destruction at the end
  // of scope are all timed.
  for (auto _ : state) {
    M m;
    fill(m);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

template <class M>
void BM_InsertLookup(benchmark::State& state) {
  const auto& k = keys();
  for (auto _ : state) {
    M m;
    fill(m);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < kN; ++i) sum += m.lookup(k[i]);
    benchmark::DoNotOptimize(sum);
  }
  // Counts both passes: kN inserts plus kN lookups.
  state.SetItemsProcessed(state.iterations() * kN * 2);
}

template <class M>
void BM_LookupHit(benchmark::State& state) {
  // Filled once, outside the loop, so only lookups are timed.
  M m;
  fill(m);
  const auto& k = keys();
  // Shuffling with a fixed seed makes the lookup order differ from the insertion order, yet stay
  // the same on every run.
  std::mt19937_64 rng(1);
  std::vector<std::uint64_t> order(k.begin(), k.end());
  std::shuffle(order.begin(), order.end(), rng);
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const std::uint64_t h : order) sum += m.lookup(h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

template <class M>
void BM_LookupMiss(benchmark::State& state) {
  M m;
  fill(m);
  const auto& k = other_keys();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (const std::uint64_t h : k) sum += m.lookup(h);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

template <class M>
void BM_Remove(benchmark::State& state) {
  const auto& k = keys();
  for (auto _ : state) {
    // Building is excluded from timing. The map is destroyed at the end of the iteration while
    // timing runs, so freeing the emptied map is counted.
    state.PauseTiming();
    // Indices are the map's own, so every removal matches its entry.
    M m;
    for (std::size_t i = 0; i < kN; ++i) m.insert(k[i], 0);
    state.ResumeTiming();
    for (const std::uint64_t h : k) m.remove(h);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

// Churn like a product with cancelling terms: a window of live entries,
// each step inserting one and removing the oldest.
template <class M>
void BM_Churn(benchmark::State& state) {
  const auto& k = keys();
  // From i = 10000 on, each step inserts k[i] and then removes k[i - 10000]. The map holds 10001
  // entries just before each removal and 10000 after it.
  constexpr std::size_t kWindow = 10'000;
  for (auto _ : state) {
    M m;
    for (std::size_t i = 0; i < kN; ++i) {
      m.insert(k[i], 0);
      if (i >= kWindow) m.remove(k[i - kWindow]);
    }
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * kN * 2);
}

template <std::size_t W>
void BM_CmpntHash(benchmark::State& state) {
  // The array starts at zero. DoNotOptimize on the words each round keeps the hash from being
  // hoisted out of the loop. Incrementing words[0] gives each call different input.
  std::uint64_t words[W] = {};
  std::uint64_t acc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(words);
    acc += cmpnt_hash(WordSpan(words, W));
    ++words[0];
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations());
}

void BM_CmpntHashTwoSlices(benchmark::State& state) {
  // Two one-word slices joined as a CmpntWords; only x changes between calls.
  std::uint64_t x[1] = {}, z[1] = {};
  std::uint64_t acc = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    acc += cmpnt_hash(CmpntWords(WordSpan(x), WordSpan(z)));
    ++x[0];
  }
  benchmark::DoNotOptimize(acc);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Each benchmark is registered for OurMap and StdMap side by side. Millisecond units suit the
// million keys per iteration.
BENCHMARK(BM_Insert<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert<StdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLookup<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLookup<StdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupHit<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupHit<StdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupMiss<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupMiss<StdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<StdMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Churn<OurMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Churn<StdMap>)->Unit(benchmark::kMillisecond);
#ifdef TOLVANE_BENCH_ABSL
// Registered only when the build defines TOLVANE_BENCH_ABSL, matching the AbslMap alias above.
BENCHMARK(BM_Insert<AbslMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLookup<AbslMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupHit<AbslMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupMiss<AbslMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Remove<AbslMap>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Churn<AbslMap>)->Unit(benchmark::kMillisecond);
#endif
// Hash cost on 1, 2 and 4 words, in the default time unit.
BENCHMARK(BM_CmpntHash<1>);
BENCHMARK(BM_CmpntHash<2>);
BENCHMARK(BM_CmpntHash<4>);
BENCHMARK(BM_CmpntHashTwoSlices);
