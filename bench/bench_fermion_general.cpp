#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "core/container/word_iters/set.hpp"
#include "core/fermion/operator/general/cmpnt_list.hpp"
#include "core/fermion/operator/general/lincomb.hpp"

namespace tolvane::fermion {
namespace {

// `n_term` random products of `len` operators on `n_mode` modes, random
// complex coefficients.
OwnedGeneralLincomb<ComplexVec> random_products(std::uint64_t n_mode, std::size_t n_term, std::size_t len,
                                                std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  OwnedGeneralLincomb<ComplexVec> out = new_general_lincomb<ComplexVec>(len, Modes::count(n_mode)).value();
  std::vector<std::uint64_t> modes(len);
  std::vector<bool> adj(len);
  for (std::size_t t = 0; t < n_term; ++t) {
    for (std::size_t k = 0; k < len; ++k) {
      modes[k] = rng() % n_mode;
      adj[k] = rng() % 2 == 1;
    }
    if (!push(out.view(), modes, adj, Complex{u(rng), u(rng)}).ok()) std::abort();
  }
  return out;
}

// Normal ordering of 1000 random products of `len` operators on 20 modes.
void normal_order(benchmark::State& state, std::size_t len) {
  const auto g = random_products(20, 1000, len, len);
  std::size_t n_terms = 0;
  for (auto _ : state) {
    const OwnedNormalLincomb<ComplexVec> n = to_normal_order(g.view()).value();
    n_terms = n.cmpnts.len();
    benchmark::DoNotOptimize(n_terms);
  }
  state.counters["normal_terms"] = static_cast<double>(n_terms);
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_NormalOrder1000_Len4_20Modes(benchmark::State& state) { normal_order(state, 4); }
BENCHMARK(BM_NormalOrder1000_Len4_20Modes)->Unit(benchmark::kMillisecond);

void BM_NormalOrder1000_Len8_20Modes(benchmark::State& state) { normal_order(state, 8); }
BENCHMARK(BM_NormalOrder1000_Len8_20Modes)->Unit(benchmark::kMillisecond);

// The product of two 300-term combinations of 4-operator products:
// 90000 concatenated products, each filed in the map.
void BM_GeneralMul300x300(benchmark::State& state) {
  const auto a = random_products(20, 300, 4, 1);
  const auto b = random_products(20, 300, 4, 2);
  for (auto _ : state) {
    const auto p = mul(a.view(), b.view());
    benchmark::DoNotOptimize(p->cmpnts.len());
  }
  state.SetItemsProcessed(state.iterations() * 300 * 300);
}
BENCHMARK(BM_GeneralMul300x300)->Unit(benchmark::kMillisecond);

// 2^18 distinct products of three operators with their map, then 30
// insertions each one operator longer than the array holds, as the Python
// array's mapped_insert makes them (push_widening). On 64 modes ten indices
// share a word, so three of the 30 give the rows another word, which copies
// the list and files its map again; on 2^40 modes an index fills a word, so
// every one of them does.
class Widenings {
 public:
  static constexpr std::size_t kCmpnts = std::size_t{1} << 18;
  static constexpr std::size_t kWidenings = 30;

  explicit Widenings(std::uint64_t n_mode) : list_(GeneralCmpntList::make(3, Modes::count(n_mode)).value()) {
    for (std::uint64_t i = 0; i < kCmpnts; ++i)
      if (!list_.push(std::vector<std::uint64_t>{i % 64, (i >> 6) % 64, i >> 12}, {true, false, true}).ok())
        std::abort();
    refresh_map(map_, list_);
    for (std::uint64_t k = 0; k < kWidenings; ++k) {
      LadderOps ops;
      for (std::uint64_t j = 0; j < 4 + k; ++j) {
        ops.mode_inds.push_back(j % 64);
        ops.adj.push_back(true);
      }
      longer_.push_back(std::move(ops));
    }
  }

  // Each round widens copies of the list and map made, and freed, outside
  // the timed part.
  void run(benchmark::State& state) const {
    for (auto _ : state) {
      state.PauseTiming();
      GeneralCmpntList list = list_;
      CmpntMap map = map_;
      state.ResumeTiming();
      for (const LadderOps& ops : longer_)
        if (!push_widening(list, map, ops.mode_inds, ops.adj).ok()) std::abort();
      benchmark::DoNotOptimize(list.len());
      state.PauseTiming();
      list = GeneralCmpntList();
      map = CmpntMap();
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWidenings);
  }

 private:
  GeneralCmpntList list_;
  CmpntMap map_;
  std::vector<LadderOps> longer_;
};

void BM_GeneralWidening30_2e18_64modes(benchmark::State& state) { Widenings(64).run(state); }
BENCHMARK(BM_GeneralWidening30_2e18_64modes)->Unit(benchmark::kMillisecond);

void BM_GeneralWidening30_2e18_WordPerOperator(benchmark::State& state) {
  Widenings(std::uint64_t{1} << 40).run(state);
}
BENCHMARK(BM_GeneralWidening30_2e18_WordPerOperator)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane::fermion
