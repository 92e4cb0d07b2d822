#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/container/coeffs/complex_sign.hpp"
#include "core/container/coeffs/sign.hpp"
#include "core/qubit/pauli/cmpnt_major/canonical.hpp"
#include "tests/core/pauli_test_util.hpp"

using namespace tolvane;
using namespace tolvane::qubit;
using namespace pauli_test;

namespace {

using Records = std::vector<ImulRecord>;

TwoBitVec codes(std::initializer_list<int> ks) {
  TwoBitVec v;
  for (int k : ks) v.push(static_cast<std::uint64_t>(k));
  return v;
}

SignVec signs(std::initializer_list<int> s) {
  SignVec v;
  for (int x : s) v.push(Sign{x < 0});
  return v;
}

// Letter-by-letter product, independent of the word kernels: string c of
// `list` becomes P_c P_a and phases[c] gains phases[a] and the product's
// quarter turns (XY = iZ, YZ = iX, ZX = iY, the reverses -i).
void naive_imul(CmpntList& list, TwoBitVec& phases, std::size_t c, std::size_t a) {
  int k = phases.get(c) + phases.get(a);
  for (std::size_t j = 0; j < list.n_qubit(); ++j) {
    const int p = list.get_pauli(c, j), q = list.get_pauli(a, j);
    if (p != 0 && q != 0 && p != q) k += (q == p % 3 + 1) ? 1 : 3;
    const auto [px, pz] = pauli_bits(static_cast<std::uint8_t>(p));
    const auto [qx, qz] = pauli_bits(static_cast<std::uint8_t>(q));
    list.set_pauli(c, j, pauli_code(px != qx, pz != qz));
  }
  phases.set(c, static_cast<std::uint64_t>(k) & 3);
}

// Rank over GF(2) of the strings as rows of X bits then Z bits.
std::size_t gf2_rank(const CmpntList& list) {
  std::vector<std::vector<bool>> rows;
  for (std::size_t i = 0; i < list.len(); ++i) {
    std::vector<bool> r;
    for (std::size_t j = 0; j < list.n_qubit(); ++j) r.push_back(pauli_bits(list.get_pauli(i, j)).first);
    for (std::size_t j = 0; j < list.n_qubit(); ++j) r.push_back(pauli_bits(list.get_pauli(i, j)).second);
    rows.push_back(r);
  }
  std::size_t rank = 0;
  for (std::size_t col = 0; col < 2 * list.n_qubit(); ++col) {
    std::size_t p = rank;
    while (p < rows.size() && !rows[p][col]) ++p;
    if (p == rows.size()) continue;
    std::swap(rows[p], rows[rank]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r != rank && rows[r][col])
        for (std::size_t c = 0; c < rows[r].size(); ++c) rows[r][c] = rows[r][c] != rows[rank][c];
    }
    ++rank;
  }
  return rank;
}

}  // namespace

TEST(Canonicalize, ImulTrackingPhaseKeepsTheProductExact) {
  CmpntList list = make_list(1, {"X0", "Y0"});
  TwoBitVec ph = codes({0, 2});
  imul_tracking_phase(list, ph, 0, 1);  // X (-Y) = -iZ
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Z0", "Y0"}));
  EXPECT_EQ(ph, codes({3, 2}));
  imul_tracking_phase(list, ph, 1, 1);  // P P = I; the code doubles
  EXPECT_EQ(texts(list), (std::vector<std::string>{"Z0", ""}));
  EXPECT_EQ(ph, codes({3, 0}));

  TwoBitVec short_ph = codes({0});
  const CmpntList before = list;
  EXPECT_THROW(imul_tracking_phase(list, short_ph, 0, 1), Abort);
  EXPECT_THROW(imul_tracking_phase(list, ph, 0, 2), Abort);
  EXPECT_EQ(list, before);
  EXPECT_EQ(short_ph, codes({0}));
}

TEST(Canonicalize, AllOnSmallListsGivesTheKnownRecords) {
  CmpntList a = make_list(1, {"Z0", "X0"});
  TwoBitVec pa = codes({0, 0});
  EXPECT_EQ(canonicalize_all(a, pa), (Records{{0, 1}, {1, 0}, {0, 1}}));
  EXPECT_EQ(texts(a), (std::vector<std::string>{"X0", "Z0"}));
  EXPECT_EQ(pa, codes({0, 2}));

  CmpntList b = make_list(2, {"X0", "X0 Z1"});
  TwoBitVec pb = codes({1, 3});
  EXPECT_EQ(canonicalize_all(b, pb), (Records{{1, 0}}));
  EXPECT_EQ(texts(b), (std::vector<std::string>{"X0", "Z1"}));
  EXPECT_EQ(pb, codes({1, 0}));  // 3 + 1 + 0

  // Positions, not labels: the same on a Range and an Inds register.
  for (Qubits q : {Qubits(Qubits::Range{5, 2}), Qubits(Qubits::Inds{{1, 0}})}) {
    CmpntList c = make_list(q, {"Z0 X1", "X0", "Y1"});
    CmpntList d = make_list(2, {"Z0 X1", "X0", "Y1"});
    TwoBitVec pc = codes({0, 1, 2}), pd = codes({0, 1, 2});
    EXPECT_EQ(canonicalize_all(c, pc), canonicalize_all(d, pd));
    EXPECT_EQ(texts(c), texts(d));
    EXPECT_EQ(pc, pd);
  }

  CmpntList empty = make_list(0, {});
  TwoBitVec pe;
  EXPECT_TRUE(canonicalize_all(empty, pe).empty());
}

TEST(Canonicalize, IndexErrorsAreReportedWhereMet) {
  CmpntList list = make_list(3, {"X0", "X0 Z1"});
  TwoBitVec ph = codes({0, 0});
  const std::vector<ModeOrderEntry> bad_pos = {{0, false}, {5, false}};
  const std::vector<std::size_t> all = {0, 1};
  auto r = canonicalize(list, ph, bad_pos, all, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (OutOfBounds{5, 3, IndexKind::Mode}));
  // The first entry's multiplication stays made.
  EXPECT_EQ(texts(list), (std::vector<std::string>{"X0", "Z1"}));

  // A to_solve index equal to the count is met after the first entry's work.
  CmpntList l2 = make_list(2, {"X0", "X0 Z1"});
  TwoBitVec p2 = codes({0, 0});
  const std::vector<ModeOrderEntry> entries = {{0, false}, {1, true}};
  const std::vector<std::size_t> solve = {0, 1, 2};
  auto r2 = canonicalize(l2, p2, entries, solve, {});
  ASSERT_FALSE(r2.ok());
  EXPECT_EQ(r2.error(), (OutOfBounds{2, 2, IndexKind::Row}));
  EXPECT_EQ(r2.error().message(), "Row index 2 is out-of-bounds for bit matrix with 2 rows.");
  EXPECT_EQ(texts(l2), (std::vector<std::string>{"X0", "Z1"}));

  // Nothing to do: no entries, or no strings to solve or reduce.
  CmpntList l3 = make_list(2, {"X0", "X0"});
  TwoBitVec p3 = codes({0, 0});
  EXPECT_TRUE(canonicalize(l3, p3, {}, solve, {}).value().empty());
  EXPECT_TRUE(canonicalize(l3, p3, entries, {}, {}).value().empty());
  EXPECT_EQ(texts(l3), (std::vector<std::string>{"X0", "X0"}));
}

TEST(Canonicalize, ShortPhaseVectorIsRefusedBeforeAnyStringMoves) {
  // The first multiplication would need only phases 0 and 1; the vector is
  // refused anyway, before it.
  CmpntList list = make_list(1, {"X0", "X0", "X0"});
  const CmpntList before = list;
  TwoBitVec ph = codes({1, 2});
  EXPECT_THROW(canonicalize_all(list, ph), Abort);
  const std::vector<ModeOrderEntry> entries = {{0, false}};
  const std::vector<std::size_t> solve = {0, 1};
  EXPECT_THROW((void)canonicalize(list, ph, entries, solve, {}), Abort);
  EXPECT_EQ(list, before);
  EXPECT_EQ(ph, codes({1, 2}));
}

TEST(Canonicalize, PivotListedAgainInAdditionalReducesIsNotSquared) {
  CmpntList list = make_list(1, {"X0", "Y0", "X0"});
  TwoBitVec ph = codes({0, 0, 0});
  const std::vector<ModeOrderEntry> entries = {{0, false}};
  const std::vector<std::size_t> solve = {0};
  const std::vector<std::size_t> extra = {0, 1, 2};
  EXPECT_EQ(canonicalize(list, ph, entries, solve, extra).value(), (Records{{1, 0}, {2, 0}}));
  EXPECT_EQ(texts(list), (std::vector<std::string>{"X0", "Z0", ""}));
  EXPECT_EQ(ph, codes({0, 3, 0}));  // Y X = -iZ
}

// Random lists, entries and index lists: replaying the records with a
// letter-by-letter product on the original strings gives the result, and the
// pivot columns end with their bit in the pivot string only.
TEST(Canonicalize, RecordsReplayToTheResult) {
  std::mt19937_64 rng(4242);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n_qubit = round % 5 == 0 ? 67 : rng() % 4 + 1;
    const std::size_t n = rng() % 7 + 1;
    CmpntList list(Qubits(Qubits::Count{n_qubit}));
    list.resize(n);
    TwoBitVec ph = TwoBitVec::zeros(n);
    for (std::size_t i = 0; i < n; ++i) {
      ph.set(i, rng() % 4);
      for (int k = 0; k < 3; ++k) list.set_pauli(i, rng() % n_qubit, static_cast<std::uint8_t>(rng() % 4));
    }
    std::vector<ModeOrderEntry> entries;
    for (std::size_t e = rng() % (2 * n_qubit + 1); e > 0; --e)
      entries.emplace_back(rng() % n_qubit, rng() & 1);
    std::vector<std::size_t> solve, extra;
    for (std::size_t i = 0; i < n; ++i) (rng() % 4 == 0 ? extra : solve).push_back(i);
    std::shuffle(solve.begin(), solve.end(), rng);

    const CmpntList list0 = list;
    const TwoBitVec ph0 = ph;
    auto r = canonicalize(list, ph, entries, solve, extra);
    ASSERT_TRUE(r.ok());

    CmpntList replay = list0;
    TwoBitVec rph = ph0;
    for (const auto& [c, a] : *r) naive_imul(replay, rph, c, a);
    ASSERT_EQ(replay, list) << "round " << round;
    ASSERT_EQ(rph, ph) << "round " << round;

    // canonicalize_all leaves the rank's worth of strings first and the rest
    // identity; each non-identity string's first set column (X0.., then
    // Z0..) is set in that string alone.
    CmpntList full = list0;
    TwoBitVec fph = ph0;
    const auto recs = canonicalize_all(full, fph);
    CmpntList full_replay = list0;
    TwoBitVec frph = ph0;
    for (const auto& [c, a] : recs) naive_imul(full_replay, frph, c, a);
    ASSERT_EQ(full_replay, full);
    ASSERT_EQ(frph, fph);
    const auto column = [&](std::size_t i, std::size_t col) {
      const std::uint8_t p = full.get_pauli(i, col % n_qubit);
      return col < n_qubit ? (p == 1 || p == 2) : (p == 2 || p == 3);
    };
    std::size_t rank = 0;
    while (rank < n && !full.cmpnt_to_string(rank).empty()) ++rank;
    ASSERT_EQ(rank, gf2_rank(list0)) << "round " << round;
    for (std::size_t i = 0; i < n; ++i) {
      if (i >= rank) {
        ASSERT_EQ(full.cmpnt_to_string(i), "") << "round " << round;
        continue;
      }
      std::size_t lead = 0;
      while (!column(i, lead)) ++lead;
      for (std::size_t other = 0; other < n; ++other)
        ASSERT_EQ(column(other, lead), other == i) << "round " << round;
    }
  }
}

TEST(CanonicalizeSign, SucceedsLikeThePhaseFormWhenTheSignsStayReal) {
  CmpntList list = make_list(1, {"Z0", "X0"});
  SignVec s = signs({+1, -1, -1});
  EXPECT_EQ(canonicalize_all_sign(list, s).value(), (Records{{0, 1}, {1, 0}, {0, 1}}));
  EXPECT_EQ(texts(list), (std::vector<std::string>{"X0", "Z0"}));
  // Codes [0, 2] become [3, 2], then [3, 2], then [2, 2]; the third sign stays.
  EXPECT_EQ(s, signs({-1, -1, -1}));
}

// Every refusal leaves strings and signs as they were, even after
// multiplications were made.
TEST(CanonicalizeSign, FailuresLeaveStringsAndSignsUnchanged) {
  {
    CmpntList list = make_list(1, {"X0", "Y0"});
    SignVec s = signs({+1, +1});
    const CmpntList before = list;
    auto r = canonicalize_all_sign(list, s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Unrepresentable("-i", coeff_kind::kComplexSign, coeff_kind::kSign));
    EXPECT_EQ(list, before);
    EXPECT_EQ(s, signs({+1, +1}));
  }
  {
    CmpntList list = make_list(2, {"X0", "X0 Z1", "Z1"});
    SignVec s = signs({-1, +1, -1});
    const CmpntList before = list;
    const std::vector<ModeOrderEntry> entries = {{0, false}, {1, true}};
    const std::vector<std::size_t> solve = {0, 1, 2, 3};
    auto r = canonicalize_sign(list, s, entries, solve, {});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "Row index 3 is out-of-bounds for bit matrix with 3 rows.");
    EXPECT_EQ(list, before);
    EXPECT_EQ(s, signs({-1, +1, -1}));

    const std::vector<ModeOrderEntry> bad_pos = {{0, false}, {2, false}};
    const std::vector<std::size_t> valid = {0, 1, 2};
    auto r2 = canonicalize_sign(list, s, bad_pos, valid, {});
    ASSERT_FALSE(r2.ok());
    EXPECT_EQ(r2.error(), CanonicalizeSignError(OutOfBounds{2, 2, IndexKind::Mode}));
    EXPECT_EQ(list, before);

    SignVec short_s = signs({-1, +1});
    EXPECT_THROW(canonicalize_all_sign(list, short_s), Abort);
    EXPECT_EQ(list, before);
    EXPECT_EQ(short_s, signs({-1, +1}));
  }
}

// Random cases against the phase form: the same records and strings when the
// phases come out real, otherwise nothing changed at all.
TEST(CanonicalizeSign, RandomCasesAreAllOrNothing) {
  std::mt19937_64 rng(7);
  int n_refused = 0;
  for (int round = 0; round < 300; ++round) {
    const std::size_t n_qubit = rng() % 3 + 1;
    const std::size_t n = rng() % 5 + 1;
    CmpntList list(Qubits(Qubits::Count{n_qubit}));
    list.resize(n);
    SignVec s = SignVec::zeros(n);
    for (std::size_t i = 0; i < n; ++i) {
      s.set(i, Sign{(rng() & 1) != 0});
      for (int k = 0; k < 2; ++k) list.set_pauli(i, rng() % n_qubit, static_cast<std::uint8_t>(rng() % 4));
    }
    std::vector<ModeOrderEntry> entries;
    for (std::size_t e = rng() % 5; e > 0; --e) entries.emplace_back(rng() % n_qubit, rng() & 1);
    std::vector<std::size_t> solve;
    for (std::size_t i = 0; i < n; ++i) solve.push_back(i);
    if (rng() % 4 == 0) solve.push_back(n);  // reached or not, depending on the pivots

    const CmpntList list0 = list;
    const SignVec s0 = s;
    CmpntList ref = list;
    TwoBitVec ref_codes = s.to_complex_sign_vec().codes();
    auto expected = canonicalize(ref, ref_codes, entries, solve, {});
    auto got = canonicalize_sign(list, s, entries, solve, {});
    auto back = ComplexSignVec(ref_codes).to_sign_vec();
    if (expected.ok() && back.ok()) {
      ASSERT_TRUE(got.ok()) << "round " << round;
      EXPECT_EQ(*got, *expected);
      EXPECT_EQ(list, ref);
      EXPECT_EQ(s, *back);
    } else {
      ++n_refused;
      ASSERT_FALSE(got.ok()) << "round " << round;
      EXPECT_EQ(list, list0) << "round " << round;
      EXPECT_EQ(s, s0);
    }
  }
  EXPECT_GT(n_refused, 20);
}

namespace {

struct HandOverFailed {};

// The caller's copy of the record, the last thing a call makes before it
// keeps its changes; failing there must change nothing.
const auto failing_hand_over = [](const Records&) -> std::size_t { throw HandOverFailed{}; };
const auto counting_hand_over = [](const Records& r) { return r.size(); };

std::size_t handed(std::size_t n) { return n; }
template <class E>
std::size_t handed(const Result<std::size_t, E>& r) {
  return r.value();
}

// `call(list, coeffs, hand_over)` from list0 and c0: a failing hand-over
// leaves both as they were, then a counting one leaves them as `want_list`
// and `want_c` with `n_records` handed over.
template <class C, class Call>
void expect_hand_over(const CmpntList& list0, const C& c0, const CmpntList& want_list, const C& want_c,
                      std::size_t n_records, Call call) {
  CmpntList list = list0;
  C c = c0;
  EXPECT_THROW((void)call(list, c, failing_hand_over), HandOverFailed);
  EXPECT_EQ(list, list0);
  EXPECT_EQ(c, c0);
  EXPECT_EQ(handed(call(list, c, counting_hand_over)), n_records);
  EXPECT_EQ(list, want_list);
  EXPECT_EQ(c, want_c);
}

}  // namespace

// A reduction that makes multiplications, handed over failing and then
// succeeding, by each of the four forms.
TEST(CanonicalizeHandOver, AFailedHandOverChangesNothingAndASuccessKeepsAll) {
  const CmpntList list0 = make_list(2, {"Z0", "X0", "X0 Z1", "Z1"});
  const SignVec s0 = signs({+1, -1, +1, -1});
  const TwoBitVec c0 = s0.to_complex_sign_vec().codes();
  const std::vector<ModeOrderEntry> entries = {{0, false}, {0, true}, {1, true}};
  const std::vector<std::size_t> solve = {0, 1, 2, 3};

  // What the forms without a hand-over leave.
  CmpntList ref = list0, ref_all = list0;
  SignVec ref_s = s0, ref_all_s = s0;
  const Records records = canonicalize_sign(ref, ref_s, entries, solve, {}).value();
  const Records records_all = canonicalize_all_sign(ref_all, ref_all_s).value();
  ASSERT_FALSE(records.empty());
  TwoBitVec ref_c = c0, ref_all_c = c0;
  CmpntList ref_list_c = list0, ref_all_list_c = list0;
  ASSERT_EQ(canonicalize(ref_list_c, ref_c, entries, solve, {}).value(), records);
  ASSERT_EQ(canonicalize_all(ref_all_list_c, ref_all_c), records_all);

  expect_hand_over(list0, s0, ref, ref_s, records.size(), [&](CmpntList& l, SignVec& s, const auto& h) {
    return canonicalize_sign(l, s, entries, solve, {}, h);
  });
  expect_hand_over(list0, s0, ref_all, ref_all_s, records_all.size(),
                   [&](CmpntList& l, SignVec& s, const auto& h) { return canonicalize_all_sign(l, s, h); });
  expect_hand_over(list0, c0, ref_list_c, ref_c, records.size(), [&](CmpntList& l, TwoBitVec& c, const auto& h) {
    return canonicalize(l, c, entries, solve, {}, h);
  });
  expect_hand_over(list0, c0, ref_all_list_c, ref_all_c, records_all.size(),
                   [&](CmpntList& l, TwoBitVec& c, const auto& h) { return canonicalize_all(l, c, h); });
}
