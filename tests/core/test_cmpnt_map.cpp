#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "core/container/map.hpp"
#include "core/container/word_iters/term_sum.hpp"

using namespace tolvane;

namespace {

using Words = std::vector<std::uint64_t>;

std::vector<std::size_t> list_of(const MapLookup& r) { return {r.indices.begin(), r.indices.end()}; }
bool absent(const MapLookup& r) { return r.kind == MapLookup::Kind::Absent; }

// Every way of splitting `w` between the two slices and the tail.
std::vector<CmpntWords> all_splits(const Words& w) {
  std::vector<CmpntWords> out;
  const WordSpan s(w);
  for (std::size_t a = 0; a <= w.size(); ++a) {
    out.emplace_back(s.first(a), s.subspan(a));
    if (a < w.size()) out.emplace_back(s.first(a), s.subspan(a, w.size() - a - 1), w.back());
  }
  // The run of one word as a tail alone is the split at 0 above.
  if (w.empty()) out.emplace_back();
  if (w.size() == 1) out.emplace_back(s);
  return out;
}

}  // namespace

TEST(CmpntHash, KnownValuesForEveryRunShape) {
  const struct {
    Words words;
    std::uint64_t hash;
  } cases[] = {
      {{}, 0xd1fba762150c532cULL},     {{0}, 0xbd60acb658c79e45ULL},    {{1, 2}, 0xfb058313e6201d48ULL},
      {{1, 0}, 0x8934f5f0a51fbffaULL}, {{0, 1}, 0x7359aa1156ce877aULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.size());
    EXPECT_EQ(cmpnt_hash(WordSpan(c.words)), c.hash);
    for (const CmpntWords& run : all_splits(c.words)) {
      EXPECT_EQ(cmpnt_hash(run), c.hash);
      if (run.has_tail())
        EXPECT_EQ(cmpnt_hash(run.first(), run.second(), run.tail()), c.hash);
      else
        EXPECT_EQ(cmpnt_hash(run.first(), run.second()), c.hash);
    }
  }
  EXPECT_EQ(cmpnt_hash(std::optional<std::uint64_t>{}), 0xd1fba762150c532cULL);
  EXPECT_EQ(cmpnt_hash(std::optional<std::uint64_t>{0}), 0xbd60acb658c79e45ULL);
  static_assert(cmpnt_hash(WordSpan{}) == 0xd1fba762150c532cULL,
                "cmpnt_hash changed: the dense refill's proof must be run again (CmpntHash.DigestOfOneWordHashesIsPinned)");
}

TEST(CmpntHash, LongRunsDependOnEveryWordAndTheLength) {
  Words w(9);
  std::mt19937_64 rng(7);
  for (auto& x : w) x = rng();
  const std::uint64_t h = cmpnt_hash(WordSpan(w));
  for (std::size_t k = 0; k < w.size(); ++k) {
    Words v = w;
    v[k] ^= std::uint64_t{1} << (k * 7 % 64);
    EXPECT_NE(cmpnt_hash(WordSpan(v)), h) << k;
  }
  Words longer = w;
  longer.push_back(0);
  EXPECT_NE(cmpnt_hash(WordSpan(longer)), h);
  // A run of more than 31 words wraps the byte count of the final block.
  Words w32(32, 5), w64(64, 5);
  EXPECT_NE(cmpnt_hash(WordSpan(w32)), cmpnt_hash(WordSpan(w64)));
}

// What the proof below rests on, checked in every run: a digest of the
// hashes of 2^17 one-word runs (every word below 2^16 and 2^16 words spread
// over the 30 bits of the dense table). Any change to cmpnt_hash changes it,
// so the change cannot pass without the proof being run again.
TEST(CmpntHash, DigestOfOneWordHashesIsPinned) {
  std::uint64_t digest = 0;
  const auto fold = [&](std::uint64_t w) {
    digest = std::rotl(digest, 7) ^ cmpnt_hash(CmpntWords(WordSpan(&w, 1)));
  };
  for (std::uint64_t w = 0; w < (std::uint64_t{1} << 16); ++w) fold(w);
  for (std::uint64_t k = 0; k < (std::uint64_t{1} << 16); ++k) fold((k * 0x9E3779B97F4A7C15ULL) >> 34);
  EXPECT_EQ(digest, 0xcb02741767fdcad9ULL)
      << "cmpnt_hash changed: state application's dense refill relies on no two words below 2^30 "
         "sharing a hash. Run the proof (TOLVANE_HASH_PROOF=1 scripts/test, about 3 minutes and 2 GB: "
         "CmpntHash.DISABLED_NoTwoWordsOfTheDenseTableShareAHash), then pin the new digest and the "
         "known values above.";
}

// State application refills its map in place (`refill_map_in_place`) after
// the dense table on the promise that no two states the table can hold share
// a hash, so that the refill needs no list of its own and cannot run out of
// memory. Hashing every word
// below 2^kMaxBits takes about 3 minutes and 2 GB, so it runs only on
// request: `TOLVANE_HASH_PROOF=1 scripts/test` runs it after the core tests,
// as any change to the hash or the limit must (the pinned digest above
// fails on a change to the hash).
TEST(CmpntHash, DISABLED_NoTwoWordsOfTheDenseTableShareAHash) {
  const std::uint64_t n = std::uint64_t{1} << DenseStateIndex::kMaxBits;
  std::vector<std::uint64_t> part;
  // A quarter of the hashes at a time, by their top two bits.
  part.reserve(n / 4 + n / 64);
  for (std::uint64_t quarter = 0; quarter < 4; ++quarter) {
    part.clear();
    for (std::uint64_t w = 0; w < n; ++w)
      if (const std::uint64_t h = cmpnt_hash(WordSpan(&w, 1)); h >> 62 == quarter) part.push_back(h);
    std::sort(part.begin(), part.end());
    EXPECT_EQ(std::adjacent_find(part.begin(), part.end()), part.end()) << "quarter " << quarter;
  }
}

TEST(CmpntWords, EqualityAndOrderIgnoreTheSplit) {
  const struct {
    Words a, b;
    int order;  // sign of cmp(a, b)
  } cases[] = {
      {{}, {}, 0},
      {{}, {0}, -1},
      {{1}, {1, 0}, -1},
      {{2}, {1, 5}, 1},
      {{~std::uint64_t{0}}, {1}, 1},
      {{1, 2, 3}, {1, 2, 3}, 0},
      {{1, 2, 3}, {1, 2, 4}, -1},
      {{1, 2, 3}, {1, 3}, -1},
      {{5, 0, 0}, {5, 0}, 1},
  };
  for (const auto& c : cases) {
    for (const CmpntWords& a : all_splits(c.a)) {
      for (const CmpntWords& b : all_splits(c.b)) {
        const auto o = CmpntWords::cmp(a, b);
        EXPECT_EQ((o > 0) - (o < 0), c.order);
        EXPECT_EQ(CmpntWords::eq(a, b), c.order == 0);
        const auto r = CmpntWords::cmp(b, a);
        EXPECT_EQ((r > 0) - (r < 0), -c.order);
      }
    }
  }
}

TEST(CmpntWords, ReadAndCopyWordByWord) {
  const Words x{1, 2}, z{3};
  const CmpntWords run(x, z, 9);
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(run[0], 1u);
  EXPECT_EQ(run[2], 3u);
  EXPECT_EQ(run[3], 9u);
  EXPECT_THROW(run[4], Abort);
  EXPECT_THROW(CmpntWords(WordSpan(x))[2], Abort);

  // The shorter run decides how many words move.
  Words d1(1, 7), d2(2, 7);
  CmpntWordsMut(WordSpanMut(d1), WordSpanMut(d2)).copy_from(run);
  EXPECT_EQ(d1, (Words{1}));
  EXPECT_EQ(d2, (Words{2, 3}));
  Words e(5, 7);
  CmpntWordsMut(WordSpanMut(e)).copy_from(run);
  EXPECT_EQ(e, (Words{1, 2, 3, 9, 7}));

  // Every split of source and destination against a flat copy.
  std::mt19937_64 rng(2);
  for (int t = 0; t < 300; ++t) {
    Words src_words(rng() % 6);
    for (auto& w : src_words) w = rng();
    const auto splits = all_splits(src_words);
    const CmpntWords src = splits[rng() % splits.size()];
    Words dst(rng() % 7, 0xee);
    Words expect = dst;
    for (std::size_t k = 0; k < std::min(dst.size(), src_words.size()); ++k) expect[k] = src_words[k];
    const std::size_t cut = rng() % (dst.size() + 1);
    const WordSpanMut all(dst);
    CmpntWordsMut(all.first(cut), all.subspan(cut)).copy_from(src);
    ASSERT_EQ(dst, expect);
  }

  Words a{1, 2}, b{3, 4}, c{5};
  swap_cmpnt_words(CmpntWordsMut(WordSpanMut(a)), CmpntWordsMut(WordSpanMut(b)));
  EXPECT_EQ(a, (Words{3, 4}));
  EXPECT_EQ(b, (Words{1, 2}));
  EXPECT_THROW(swap_cmpnt_words(CmpntWordsMut(WordSpanMut(a)), CmpntWordsMut(WordSpanMut(c))), Abort);
}

TEST(CmpntMap, SharedHashMovesBetweenSingleAndMulti) {
  const std::uint64_t h = 0x1234;
  CmpntMap m;
  EXPECT_TRUE(absent(m.lookup(h)));
  EXPECT_TRUE(m.insert(h, 0));
  EXPECT_FALSE(m.insert(h, 0));
  EXPECT_EQ(m.count(), 1u);
  ASSERT_TRUE(m.lookup(h).is_single());
  EXPECT_EQ(m.lookup(h).index, 0u);

  EXPECT_TRUE(m.insert(h, 1));
  EXPECT_TRUE(m.insert(h, 2));
  EXPECT_FALSE(m.insert(h, 1));
  EXPECT_EQ(m.count(), 3u);
  EXPECT_EQ(m.single_len(), 0u);
  ASSERT_TRUE(m.lookup(h).is_multi());
  EXPECT_EQ(list_of(m.lookup(h)), (std::vector<std::size_t>{0, 1, 2}));

  EXPECT_FALSE(m.remove(h + 1, 5));
  EXPECT_EQ(m.count(), 3u);

  EXPECT_TRUE(m.remove(h, 1));
  EXPECT_EQ(list_of(m.lookup(h)), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(m.remove(h, 0));
  ASSERT_TRUE(m.lookup(h).is_single());
  EXPECT_EQ(m.lookup(h).index, 2u);
  EXPECT_EQ(m.count(), 1u);
  EXPECT_EQ(m.multi_len(), 0u);

  // Removing the later of two keeps the earlier.
  EXPECT_TRUE(m.insert(h, 7));
  EXPECT_TRUE(m.remove(h, 7));
  EXPECT_EQ(m.lookup(h).index, 2u);
  EXPECT_TRUE(m.remove(h, 2));
  EXPECT_TRUE(absent(m.lookup(h)));
  EXPECT_EQ(m.count(), 0u);
}

TEST(CmpntMap, ClearForgetsEverything) {
  CmpntMap m;
  for (std::size_t i = 0; i < 100; ++i) m.insert(i % 37, i);
  m.clear();
  EXPECT_EQ(m.count(), 0u);
  for (std::uint64_t h = 0; h < 37; ++h) EXPECT_TRUE(absent(m.lookup(h)));
  EXPECT_TRUE(m.insert(3, 4));
  EXPECT_EQ(m.lookup(3).index, 4u);
}

TEST(CmpntMap, BrokenInvariantsAbortAndChangeNothing) {
  CmpntMap m;
  EXPECT_THROW(m.remove(1, 0), Abort);  // count 0

  m.insert(1, 10);
  EXPECT_THROW(m.remove(1, 11), Abort);  // single holds another index
  EXPECT_EQ(m.lookup(1).index, 10u);

  m.insert(2, 20);
  m.insert(2, 21);
  EXPECT_THROW(m.remove(2, 22), Abort);  // two-index list without it
  m.insert(2, 23);
  EXPECT_THROW(m.remove(2, 22), Abort);  // longer list without it
  EXPECT_EQ(list_of(m.lookup(2)), (std::vector<std::size_t>{20, 21, 23}));
  EXPECT_EQ(m.count(), 4u);

  EXPECT_THROW(m.insert(3, SIZE_MAX), Abort);
  EXPECT_TRUE(absent(m.lookup(3)));
  EXPECT_EQ(m.count(), 4u);
}

// Random inserts and removes on a small key space (so hashes are shared
// often and probe runs wrap and shift), checked against a plain model.
TEST(CmpntMap, MatchesModelUnderRandomChurn) {
  std::mt19937_64 rng(12345);
  for (int round = 0; round < 4; ++round) {
    CmpntMap m;
    std::map<std::uint64_t, std::vector<std::size_t>> model;
    std::size_t model_count = 0;
    // Keys that collide in the low bits stress the probing.
    const std::uint64_t spread = round % 2 ? 1 : (std::uint64_t{1} << 40);
    const int n_key = round < 2 ? 40 : 3000;
    for (int step = 0; step < 60000; ++step) {
      const std::uint64_t h = (rng() % n_key) * spread;
      const std::size_t idx = rng() % 6;
      auto& list = model[h];
      const auto pos = std::find(list.begin(), list.end(), idx);
      const unsigned op = rng() % 8;
      if (op < 4) {
        const bool added = pos == list.end();
        EXPECT_EQ(m.insert(h, idx), added);
        if (added) list.push_back(idx), ++model_count;
      } else if (op < 7) {
        if (model_count == 0) {
          EXPECT_THROW(m.remove(h, idx), Abort);
        } else if (list.empty()) {
          EXPECT_FALSE(m.remove(h, idx));
        } else {
          // Remove an index that is held, as a map in step always does.
          const std::size_t victim = list[rng() % list.size()];
          EXPECT_TRUE(m.remove(h, victim));
          list.erase(std::find(list.begin(), list.end(), victim));
          --model_count;
        }
      } else if (step % 997 == 0) {
        m.clear();
        model.clear();
        model_count = 0;
        continue;
      }
      ASSERT_EQ(m.count(), model_count);
      const MapLookup r = m.lookup(h);
      const auto& now = model[h];
      if (now.empty()) {
        ASSERT_TRUE(absent(r));
      } else if (now.size() == 1) {
        ASSERT_TRUE(r.is_single());
        ASSERT_EQ(r.index, now[0]);
      } else {
        ASSERT_TRUE(r.is_multi());
        ASSERT_EQ(list_of(r), now);
      }
    }
    // Full sweep at the end: every key answers as the model says.
    std::size_t singles = 0, multis = 0;
    for (const auto& [h, list] : model) {
      const MapLookup r = m.lookup(h);
      if (list.empty()) {
        EXPECT_TRUE(absent(r));
      } else if (list.size() == 1) {
        EXPECT_EQ(r.index, list[0]);
        ++singles;
      } else {
        EXPECT_EQ(list_of(r), list);
        ++multis;
      }
    }
    EXPECT_EQ(m.single_len(), singles);
    EXPECT_EQ(m.multi_len(), multis);
    for (int k = 0; k < 1000; ++k) EXPECT_TRUE(absent(m.lookup((n_key + k) * spread)));
  }
}

TEST(CmpntMap, ManyDistinctHashesSurviveGrowthAndRemoval) {
  std::mt19937_64 rng(99);
  std::vector<std::uint64_t> keys(50000);
  for (auto& k : keys) k = rng();
  CmpntMap m;
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(m.insert(keys[i], i));
  for (std::size_t i = 0; i < keys.size(); i += 2) ASSERT_TRUE(m.remove(keys[i], i));
  EXPECT_EQ(m.count(), keys.size() / 2);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const MapLookup r = m.lookup(keys[i]);
    if (i % 2)
      ASSERT_TRUE(r.is_single() && r.index == i);
    else
      ASSERT_TRUE(absent(r));
  }
  CmpntMap copy = m;
  EXPECT_EQ(copy.count(), m.count());
  EXPECT_EQ(copy.lookup(keys[1]).index, 1u);
}

// The set re-points a moved component with repoint(h, from, to); it must leave
// the map exactly as remove(h, from) then insert(h, to) do, also where the hash
// is shared (the order of a list decides which equal component is found first)
// or absent, and abort where they abort.
TEST(CmpntMap, RepointIsRemoveThenInsert) {
  const auto same = [](const CmpntMap& a, const CmpntMap& b, std::uint64_t n_key) {
    if (a.count() != b.count() || a.single_len() != b.single_len() || a.multi_len() != b.multi_len())
      return false;
    for (std::uint64_t h = 0; h < n_key; ++h) {
      const MapLookup x = a.lookup(h), y = b.lookup(h);
      if (x.kind != y.kind || (x.is_single() && x.index != y.index) || list_of(x) != list_of(y)) return false;
    }
    return true;
  };
  std::mt19937_64 rng(4242);
  constexpr std::uint64_t kKeys = 12;
  for (int round = 0; round < 300; ++round) {
    CmpntMap m;
    std::map<std::uint64_t, std::vector<std::size_t>> held;
    for (int k = 0, n = static_cast<int>(rng() % 30); k < n; ++k) {
      const std::uint64_t h = rng() % kKeys;
      const std::size_t i = rng() % 8;
      if (m.insert(h, i)) held[h].push_back(i);
    }
    const std::uint64_t h = rng() % kKeys;
    const auto& list = held[h];
    // Mostly an index the hash holds; sometimes one it does not.
    const std::size_t from = !list.empty() && rng() % 4 ? list[rng() % list.size()] : 8 + rng() % 2;
    const std::size_t to = 8 + rng() % 3;
    CmpntMap a = m, b = m;
    bool a_aborted = false, b_aborted = false;
    try {
      a.repoint(h, from, to);
    } catch (const Abort&) {
      a_aborted = true;
    }
    try {
      b.remove(h, from);
      b.insert(h, to);
    } catch (const Abort&) {
      b_aborted = true;
    }
    ASSERT_EQ(a_aborted, b_aborted) << "round " << round;
    if (!a_aborted) {
      ASSERT_TRUE(same(a, b, kKeys)) << "round " << round;
    }
  }
}

// A map that was moved from must behave as an empty map: its counts gone
// with its tables, so a probe never indexes a table it no longer has.
TEST(CmpntMap, MovedFromMapIsEmptyAndUsable) {
  CmpntMap m;
  for (std::size_t i = 0; i < 40; ++i) m.insert(i % 30, i);
  CmpntMap n(std::move(m));
  EXPECT_EQ(n.count(), 40u);
  EXPECT_EQ(list_of(n.lookup(3)), (std::vector<std::size_t>{3, 33}));
  EXPECT_EQ(m.count(), 0u);
  EXPECT_EQ(m.single_len(), 0u);
  EXPECT_EQ(m.multi_len(), 0u);
  EXPECT_TRUE(absent(m.lookup(5)));
  EXPECT_THROW(m.remove(5, 5), Abort);
  EXPECT_TRUE(m.insert(5, 0));
  EXPECT_EQ(m.lookup(5).index, 0u);
  CmpntMap o;
  o = std::move(n);
  EXPECT_EQ(o.count(), 40u);
  EXPECT_EQ(o.lookup(29).index, 29u);
  EXPECT_EQ(n.count(), 0u);
  EXPECT_TRUE(absent(n.lookup(29)));
  EXPECT_TRUE(n.insert(29, 1));
  EXPECT_EQ(n.count(), 1u);
}
