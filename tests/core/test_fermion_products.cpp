#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/fermion/operator/normal/products.hpp"
#include "fermion_oracle.hpp"

using namespace tolvane;
using namespace tolvane::fermion;
namespace fo = tolvane::fermion_oracle;

namespace {

// A component as mode lists; modes are placed through `place` on the register.
struct Op {
  std::vector<std::uint64_t> cre, ann;
};

IndexSet placed(const std::vector<std::uint64_t>& modes, const std::vector<std::uint64_t>& place) {
  IndexSet s;
  for (const std::uint64_t m : modes) s.insert(place[m]);
  return s;
}

NormalCmpntList make(const Op& op, std::uint64_t n_mode, const std::vector<std::uint64_t>& place) {
  return NormalCmpntList::from_valid_sets(Modes::count(n_mode), placed(op.cre, place), placed(op.ann, place));
}

// "-F0^ F1" per row.
std::vector<std::string> rows_text(const NormalProduct& p) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < p.cmpnts.len(); ++r)
    out.push_back((p.signs.get(r) ? "-" : "+") + p.cmpnts.cmpnt_to_string(r));
  return out;
}

// The mode indices in a text renamed through `place`.
std::string renamed(const std::string& text, const std::vector<std::uint64_t>& place) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    out.push_back(text[k]);
    if (text[k] == 'F') out += std::to_string(place[static_cast<std::size_t>(text[++k] - '0')]);
  }
  return out;
}

}  // namespace

TEST(NormalProduct, WorkedProducts) {
  struct Case {
    Op lhs, rhs;
    std::vector<std::string> rows;  // sign and text, in row order; "+" alone is the identity
  };
  const Case cases[] = {
      {{{}, {0}}, {{}, {1}}, {"+F0 F1"}},
      {{{}, {1}}, {{}, {0}}, {"-F0 F1"}},
      {{{1}, {}}, {{0}, {}}, {"-F0^ F1^"}},
      {{{}, {0}}, {{1}, {}}, {"-F1^ F0"}},
      {{{}, {1}}, {{0}, {}}, {"-F0^ F1"}},
      {{{}, {0}}, {{0}, {}}, {"+", "-F0^ F0"}},
      {{{}, {0}}, {{1}, {1}}, {"-F1^ F0 F1"}},
      {{{}, {0, 1}}, {{2}, {}}, {"+F2^ F0 F1"}},
      {{{1}, {2}}, {{0}, {}}, {"+F0^ F1^ F2"}},
      {{{0}, {0}}, {{0}, {0}}, {"+F0^ F0"}},
      {{{}, {0}}, {{0}, {0}}, {"+F0"}},
      {{{0}, {0}}, {{0}, {}}, {"+F0^"}},
      {{{0}, {1}}, {{1}, {0}}, {"+F0^ F0", "+F0^ F1^ F0 F1"}},
      {{{}, {0, 1}}, {{0, 1}, {}}, {"-", "+F1^ F1", "+F0^ F0", "+F0^ F1^ F0 F1"}},
      {{{0}, {0, 1}}, {{0, 1}, {2}}, {"-F0^ F2", "+F0^ F1^ F1 F2"}},
      // Free common modes 2 and 5: row 1 keeps 5 and contracts 2, row 2 the reverse.
      {{{}, {2, 5}}, {{2, 5}, {}}, {"-", "+F5^ F5", "+F2^ F2", "+F2^ F5^ F2 F5"}},
      {{{}, {}}, {{1}, {0, 2}}, {"+F1^ F0 F2"}},
      {{{1}, {0, 2}}, {{}, {}}, {"+F1^ F0 F2"}},
      {{{0}, {}}, {{0}, {}}, {}},
      {{{}, {0}}, {{}, {0}}, {}},
      {{{0}, {1}}, {{0}, {}}, {}},
  };
  // Once on a one-word register, once with the modes spread over three words
  // (any increasing renaming keeps every sign).
  const std::vector<std::uint64_t> same = {0, 1, 2, 3, 4, 5};
  const std::vector<std::uint64_t> spread = {3, 63, 64, 100, 127, 129};
  for (const auto& [n_mode, place] : {std::pair{6u, same}, std::pair{130u, spread}}) {
    for (const Case& c : cases) {
      const NormalCmpntList l = make(c.lhs, n_mode, place), r = make(c.rhs, n_mode, place);
      const NormalProduct p = normal_product(l, 0, r, 0).value();
      std::vector<std::string> want;
      for (const std::string& row : c.rows) want.push_back(renamed(row, place));
      EXPECT_EQ(rows_text(p), want) << n_mode << ": " << (want.empty() ? "zero" : want[0]);
      EXPECT_EQ(p.signs.size(), p.cmpnts.len());
      EXPECT_TRUE(p.cmpnts.modes().eq(l.modes()));
    }
  }
}

// Every pair of components on up to four modes against the occupation-basis
// reference: the signed sum of the expansion is the operator product on
// every basis state. On 130 modes the four modes sit in three different words.
TEST(NormalProduct, EveryPairAgreesWithTheOccupationBasis) {
  struct Layout {
    std::uint64_t n_mode;
    std::vector<std::uint64_t> place;
  };
  const Layout layouts[] = {{0, {}},        {1, {0}},          {2, {0, 1}},
                            {3, {0, 1, 2}}, {4, {0, 1, 2, 3}}, {130, {0, 63, 64, 129}}};
  NormalProductExpander expander;
  NormalProduct p;
  for (const Layout& layout : layouts) {
    const std::size_t n = layout.place.size();
    const std::uint64_t dim = std::uint64_t{1} << n;
    // Component index = creation bits | annihilation bits << n.
    NormalCmpntList all(Modes::count(layout.n_mode));
    all.resize(dim * dim);
    for (std::uint64_t c = 0; c < dim * dim; ++c)
      for (std::size_t m = 0; m < n; ++m) {
        if ((c >> m) & 1) {
          ASSERT_TRUE(all.set_bit(true, c, layout.place[m], true).ok());
        }
        if ((c >> (n + m)) & 1) {
          ASSERT_TRUE(all.set_bit(false, c, layout.place[m], true).ok());
        }
      }
    // A row of the list back as words over the n compact modes.
    const auto compact = [&](WordSpan row) {
      std::uint64_t w = 0;
      for (std::size_t m = 0; m < n; ++m)
        if ((row[layout.place[m] / 64] >> (layout.place[m] % 64)) & 1) w |= std::uint64_t{1} << m;
      return w;
    };
    std::size_t n_checked = 0;
    for (std::uint64_t i = 0; i < dim * dim; ++i)
      for (std::uint64_t j = 0; j < dim * dim; ++j) {
        ASSERT_TRUE(normal_product_into(p, expander, all, i, all, j).ok());
        std::vector<int> want(dim * dim, 0), got(dim * dim, 0);
        for (std::uint64_t s = 0; s < dim; ++s) {
          auto k = fo::apply(j & (dim - 1), j >> n, fo::Ket{s, 1});
          if (k) k = fo::apply(i & (dim - 1), i >> n, *k);
          if (k) want[k->state * dim + s] += k->sign;
          for (std::size_t r = 0; r < p.cmpnts.len(); ++r) {
            const auto t =
                fo::apply(compact(p.cmpnts.cre_row(r)), compact(p.cmpnts.ann_row(r)), fo::Ket{s, 1});
            if (t) got[t->state * dim + s] += p.signs.get(r) ? -t->sign : t->sign;
          }
        }
        ASSERT_EQ(got, want) << "n=" << layout.n_mode << " " << all.cmpnt_to_string(i) << " * "
                             << all.cmpnt_to_string(j);
        // 0 or 2^k components, all distinct.
        ASSERT_TRUE(p.cmpnts.len() == 0 || std::has_single_bit(p.cmpnts.len()));
        ++n_checked;
      }
    EXPECT_EQ(n_checked, dim * dim * dim * dim);
  }
}

TEST(NormalProduct, ExpansionsThatCannotBeHeldAreAllocationFailures) {
  // 64 free common modes: 2^64 components have no count, on one word or on
  // two, and a reused expander plans the next product afresh.
  IndexSet all64;
  for (std::uint64_t m = 0; m < 64; ++m) all64.insert(m);
  const NormalCmpntList ann = NormalCmpntList::from_valid_sets(Modes::count(64), {}, all64);
  const NormalCmpntList cre = NormalCmpntList::from_valid_sets(Modes::count(64), all64, {});
  EXPECT_EQ(normal_product(ann, 0, cre, 0).error(), uncountable_expansion(64));
  IndexSet spread;
  for (std::uint64_t m = 0; m < 65; ++m) spread.insert(2 * m);
  const NormalCmpntList ann2 = NormalCmpntList::from_valid_sets(Modes::count(130), {}, spread);
  const NormalCmpntList cre2 = NormalCmpntList::from_valid_sets(Modes::count(130), spread, {});
  NormalProduct reused{NormalCmpntList(Modes::count(130)), BitVec()};
  NormalProductExpander expander;
  EXPECT_EQ(normal_product_into(reused, expander, ann2, 0, cre2, 0).error(), uncountable_expansion(65));
  EXPECT_EQ(reused.cmpnts.len(), 0u);
  EXPECT_THROW(expander.for_each([](WordSpan, WordSpan, bool) {}), Abort);
  ASSERT_TRUE(normal_product_into(reused, expander, cre2, 0, ann2, 0).ok());
  EXPECT_EQ(reused.cmpnts.len(), 1u);
  // 63 free modes on one word: 2^63 rows of two words overflow the size.
  IndexSet all63 = all64;
  all63.erase(7);
  const NormalCmpntList ann63 = NormalCmpntList::from_valid_sets(Modes::count(64), {}, all63);
  const NormalCmpntList cre63 = NormalCmpntList::from_valid_sets(Modes::count(64), all63, {});
  EXPECT_THROW(normal_product(ann63, 0, cre63, 0), std::bad_alloc);
  // 58 free modes on rows of four words: 2^58 * 8 words pass what a vector can hold.
  IndexSet wide;
  for (std::uint64_t m = 0; m < 58; ++m) wide.insert(m * 4);
  const NormalCmpntList ann_w = NormalCmpntList::from_valid_sets(Modes::count(256), {}, wide);
  const NormalCmpntList cre_w = NormalCmpntList::from_valid_sets(Modes::count(256), wide, {});
  EXPECT_THROW(normal_product(ann_w, 0, cre_w, 0), std::bad_alloc);
  // The same modes all forced contract into one component.
  const NormalCmpntList forced = NormalCmpntList::from_valid_sets(Modes::count(64), all64, all64);
  const NormalProduct p = normal_product(forced, 0, forced, 0).value();
  EXPECT_EQ(p.cmpnts.len(), 1u);
  EXPECT_EQ(p.cmpnts.cmpnt_words(0), forced.cmpnt_words(0));
}

TEST(NormalProduct, RegistersMustAgree) {
  const NormalCmpntList a = NormalCmpntList::identity(Modes::count(4));
  const NormalCmpntList b = NormalCmpntList::identity(*Modes::spin_major_pairs(2));
  EXPECT_THROW(normal_product(a, 0, b, 0), Abort);
  EXPECT_THROW(normal_product(a, 1, a, 0), Abort);
}

TEST(NormalProduct, MaskedPopcount) {
  const std::uint64_t x[] = {0b1111, 1}, y[] = {0b0011, 1}, z[] = {0b0101, 0};
  const WordSpan X(x), Y(y), Z(z);
  EXPECT_EQ(masked_popcount3(X, Y, false, Z, false), 1u);         // bit 0
  EXPECT_EQ(masked_popcount3(X, Y, false, Z, true), 2u);          // bit 1, bit 64
  EXPECT_EQ(masked_popcount3(X, Y, true, Z, false), 1u);          // bit 2
  EXPECT_EQ(masked_popcount3(X, Y, true, Z, true), 1u);           // bit 3
  EXPECT_EQ(masked_popcount3(X, Y, true, Z.first(1), true), 1u);  // the shortest row bounds the words
}
