#pragma once

// The product of two normal-ordered components, rewritten as a signed sum of
// normal-ordered components (Wick's theorem). In
//   a+_{C1} a_{A1} a+_{C2} a_{A2}
// the annihilators A1 meet the creators C2. A common mode P of A1 and C2 is
// forced when P is also in C1 or in A2 (keeping a_P a+_P would repeat a+_P or
// a_P, so only the contraction survives) and free otherwise. With k free
// modes F1 < ... < Fk the product is a sum of 2^k components: in component r,
// F_j is kept (a+_{F_j} and a_{F_j} both appear) when bit k - j of r is 1 and
// contracted when it is 0. Component r has the creators C1 and the kept modes
// of C2, and the annihilators A2 and the kept modes of A1.
//
// The sign of component r is (-1)^p with p the parity of the permutation that
// takes C1, A1, C2, A2 (each ascending) to the contracted pairs (a_P, a+_P,
// P ascending), then the creators ascending, then the annihilators ascending.
// Counting the inversions of that permutation pair by pair gives, with X the
// contracted modes (forced ones included), m = |A1| and n = |C2|:
//   p = inv(C1, C2) + inv(A1, A2) + m n + C(|X|, 2) + sum over P in X of w(P)
//   w(P) = #{c in C1 : c > P} + #{a in A1 : a < P} + #{c in C2 : c < P}
//          + #{a in A2 : a < P} + n
// where inv(U, V) counts the pairs u in U, v in V with u > v. Every count is
// only needed modulo 2, and each is the parity of the bits below a mode,
// which a prefix exclusive-or gives for a whole word at once; so a product
// is planned in a few word operations per row word, whatever its operators.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "core/container/cmpnt_words.hpp"
#include "core/container/two_bit_vec.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/operator/normal/cmpnt.hpp"
#include "core/utils/abort.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

// Over the first min(word counts) words: the number of set bits of
// x AND y' AND z', with y' the complement of y when `complement_y` is set
// (likewise z'). The zero tests of the product use it.
std::uint64_t masked_popcount3(WordSpan x, WordSpan y, bool complement_y, WordSpan z,
                               bool complement_z) noexcept;

namespace product_detail {

// Bit i is the parity of the set bits of x below bit i.
constexpr std::uint64_t prefix_parity_below(std::uint64_t x) noexcept {
  x <<= 1;
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

constexpr std::uint64_t all_if(bool b) noexcept { return b ? ~std::uint64_t{0} : 0; }
constexpr bool odd(std::uint64_t x) noexcept { return (std::popcount(x) & 1) != 0; }

}  // namespace product_detail

// Expands products of two components, one pair at a time, into a caller's
// sink. The scratch rows are kept between pairs, so a long run of products
// allocates only while its widest expansion grows.
class NormalProductExpander {
 public:
  // The plan of a product of 2^64 or more components: a count that no
  // 64-bit size holds, so the caller refuses it (`uncountable_expansion`)
  // and emits nothing.
  static constexpr std::uint64_t kUncountable = ~std::uint64_t{0};

  // Plans the product of two components given by their rows (all four of one
  // width) and returns its number of components: 0 when the product
  // vanishes, else 2^k, or kUncountable for k of 64 or more. A product whose
  // 2^k components (rows and sign bits) could not be held at all throws
  // std::bad_alloc before anything is allocated.
  std::uint64_t plan(WordSpan c1, WordSpan a1, WordSpan c2, WordSpan a2) {
    using namespace product_detail;
    const std::size_t n = c1.size();
    check(a1.size() == n && c2.size() == n && a2.size() == n, "normal product of rows of different widths");
    if (n == 1) return plan_word(c1[0], a1[0], c2[0], a2[0]);
    n_word_ = n;
    rows_ = 0;
    uncountable_ = false;
    if (masked_popcount3(c1, c2, false, a1, true) != 0 || masked_popcount3(a1, a2, false, c2, true) != 0)
      return 0;
    keep_.resize(2 * n);
    free_.clear();
    std::uint64_t n_a1 = 0, n_c1 = 0, n_c2 = 0;
    for (std::size_t w = 0; w < n; ++w) {
      n_a1 += static_cast<std::uint64_t>(std::popcount(a1[w]));
      n_c1 += static_cast<std::uint64_t>(std::popcount(c1[w]));
      n_c2 += static_cast<std::uint64_t>(std::popcount(c2[w]));
    }
    // The n of every w(P), and the |C1| of its first count.
    const std::uint64_t w_const = all_if(((n_c1 + n_c2) & 1) != 0);
    bool p = (n_a1 & n_c2 & 1) != 0;
    bool below_c2 = false, below_a2 = false, below_all = false;
    std::uint64_t n_forced = 0;
    for (std::size_t w = 0; w < n; ++w) {
      const std::uint64_t pc2 = prefix_parity_below(c2[w]) ^ all_if(below_c2);
      const std::uint64_t pa2 = prefix_parity_below(a2[w]) ^ all_if(below_a2);
      const std::uint64_t mix = c1[w] ^ a1[w] ^ c2[w] ^ a2[w];
      // w(P) for every mode P of the word: #{c > P} = |C1| - #{c <= P}.
      const std::uint64_t weight = prefix_parity_below(mix) ^ all_if(below_all) ^ c1[w] ^ w_const;
      p ^= odd(c1[w] & pc2) ^ odd(a1[w] & pa2);
      below_c2 ^= odd(c2[w]);
      below_a2 ^= odd(a2[w]);
      below_all ^= odd(mix);
      const std::uint64_t common = a1[w] & c2[w];
      const std::uint64_t forced = common & (c1[w] | a2[w]);
      p ^= odd(weight & forced);
      n_forced += static_cast<std::uint64_t>(std::popcount(forced));
      add_free(w, common & ~forced, weight);
      keep_[w] = c1[w] | (c2[w] & ~forced);
      keep_[n + w] = (a1[w] & ~forced) | a2[w];
    }
    return finish(n_forced, p);
  }

  // plan() for rows of one word, all in registers.
  std::uint64_t plan_word(std::uint64_t c1, std::uint64_t a1, std::uint64_t c2, std::uint64_t a2) {
    using namespace product_detail;
    n_word_ = 1;
    rows_ = 0;
    uncountable_ = false;
    if (((c1 & c2 & ~a1) | (a1 & a2 & ~c2)) != 0) return 0;
    const std::uint64_t n_c2 = static_cast<std::uint64_t>(std::popcount(c2));
    bool p = odd(c1 & prefix_parity_below(c2)) ^ odd(a1 & prefix_parity_below(a2)) ^
             ((static_cast<std::uint64_t>(std::popcount(a1)) & n_c2 & 1) != 0);
    const std::uint64_t common = a1 & c2;
    if (common == 0) {
      // No operator meets its partner: one component, the usual case.
      word_keep_[0] = c1 | c2;
      word_keep_[1] = a1 | a2;
      k_ = 0;
      n_forced_ = 0;
      free_mask_ = 0;
      parity_ = p;
      return rows_ = 1;
    }
    const std::uint64_t forced = common & (c1 | a2);
    const std::uint64_t n_c1 = static_cast<std::uint64_t>(std::popcount(c1));
    const std::uint64_t weight =
        prefix_parity_below(c1 ^ a1 ^ c2 ^ a2) ^ c1 ^ all_if(((n_c1 + n_c2) & 1) != 0);
    p ^= odd(weight & forced);
    word_keep_[0] = c1 | (c2 & ~forced);
    word_keep_[1] = (a1 & ~forced) | a2;
    free_.clear();
    add_free(0, common & ~forced, weight);
    return finish(static_cast<std::uint64_t>(std::popcount(forced)), p);
  }

  std::uint64_t plan(const NormalCmpntList& lhs, std::size_t i, const NormalCmpntList& rhs, std::size_t j) {
    return plan(lhs.cre_row(i), lhs.ann_row(i), rhs.cre_row(j), rhs.ann_row(j));
  }

  // The free common modes of a plan that gave kUncountable.
  std::uint64_t n_free() const noexcept { return free_.size(); }

  // emit(creation row, annihilation row, negative) for every component of the
  // last plan, in ascending component order.
  template <class F>
  void for_each(F&& emit) {
    check(!uncountable_, "an expansion of 2^64 or more components cannot be written");
    const std::size_t n = n_word_;
    const std::uint64_t low = k_ == 0 ? 0 : ~std::uint64_t{0} >> (64 - k_);
    if (n == 1) {
      // One word per row: the row is built in registers.
      for (std::uint64_t r = 0; r < rows_; ++r) {
        const std::uint64_t contracted = ~r & low;
        std::uint64_t clear = 0;
        for (std::uint64_t c = contracted; c != 0; c &= c - 1)
          clear |= std::uint64_t{1} << free_[k_ - 1 - static_cast<unsigned>(std::countr_zero(c))].mode;
        const std::uint64_t cre = word_keep_[0] & ~clear, ann = word_keep_[1] & ~clear;
        emit(WordSpan(&cre, 1), WordSpan(&ann, 1), negative(contracted));
      }
      return;
    }
    row_.resize(2 * n);
    for (std::uint64_t r = 0; r < rows_; ++r) {
      const std::uint64_t contracted = ~r & low;
      std::copy(keep_.begin(), keep_.end(), row_.begin());
      for (std::uint64_t c = contracted; c != 0; c &= c - 1) {
        const std::uint64_t mode = free_[k_ - 1 - static_cast<unsigned>(std::countr_zero(c))].mode;
        const std::uint64_t bit = ~(std::uint64_t{1} << (mode % 64));
        row_[mode / 64] &= bit;
        row_[n + mode / 64] &= bit;
      }
      emit(WordSpan(row_.data(), n), WordSpan(row_.data() + n, n), negative(contracted));
    }
  }

 private:
  struct Free {
    std::uint64_t mode;
    bool weight;  // w(mode) mod 2
  };

  // Records the free modes of word w, ascending, with their weights.
  void add_free(std::size_t w, std::uint64_t free, std::uint64_t weight) {
    for (; free != 0; free &= free - 1) {
      const unsigned b = static_cast<unsigned>(std::countr_zero(free));
      free_.push_back(Free{w * 64 + b, ((weight >> b) & 1) != 0});
    }
  }

  // The expansion's size, checked, and the parts of the sign that depend on
  // the row number.
  std::uint64_t finish(std::uint64_t n_forced, bool parity) {
    const std::size_t k = free_.size();
    uncountable_ = k >= 64;
    if (uncountable_) {
      rows_ = 0;
      return kUncountable;
    }
    // Rows of 2n words and one sign bit per component: the whole size must
    // be a length a vector can hold.
    const std::uint64_t rows = std::uint64_t{1} << k;
    std::uint64_t words = 0;
    const std::uint64_t max_words = std::numeric_limits<std::ptrdiff_t>::max() / sizeof(std::uint64_t);
    if (__builtin_mul_overflow(rows, 2 * static_cast<std::uint64_t>(n_word_), &words) || words > max_words ||
        rows / 64 > max_words)
      throw std::bad_alloc();
    // Bit t of a row number selects the free mode free_[k - 1 - t].
    free_mask_ = 0;
    for (std::size_t t = 0; t < k; ++t) free_mask_ |= std::uint64_t{free_[k - 1 - t].weight} << t;
    k_ = static_cast<unsigned>(k);
    n_forced_ = n_forced;
    parity_ = parity;
    return rows_ = rows;
  }

  bool negative(std::uint64_t contracted) const noexcept {
    const std::uint64_t x = n_forced_ + static_cast<std::uint64_t>(std::popcount(contracted));
    return parity_ ^ product_detail::odd(contracted & free_mask_) ^ (((x >> 1) & 1) != 0);
  }

  std::size_t n_word_ = 0;
  std::uint64_t rows_ = 0;
  bool uncountable_ = false;
  unsigned k_ = 0;
  std::uint64_t n_forced_ = 0;
  bool parity_ = false;
  std::uint64_t free_mask_ = 0;
  std::uint64_t word_keep_[2] = {0, 0};  // the same for rows of one word
  std::vector<std::uint64_t> keep_;      // creation row, then annihilation row, every free mode kept
  std::vector<std::uint64_t> row_;
  std::vector<Free> free_;  // ascending
};

// The expansion as a list and its signs: component r enters with -1 when
// sign bit r is set.
struct NormalProduct {
  NormalCmpntList cmpnts;
  BitVec signs;
};

// The refusal of a product or an ordering of 2^k terms, k of 64 or more.
SizeOverflow uncountable_expansion(std::uint64_t k);

// (component i of lhs)(component j of rhs) on lhs's register. The registers
// must be equal (the call aborts otherwise); a vanishing product has no
// components. 64 or more free common modes give SizeOverflow.
Result<NormalProduct, SizeOverflow> normal_product(const NormalCmpntList& lhs, std::size_t i,
                                                   const NormalCmpntList& rhs, std::size_t j);
// The same into `out`, reusing its storage and the expander's; on
// SizeOverflow `out` is empty.
Status<SizeOverflow> normal_product_into(NormalProduct& out, NormalProductExpander& expander,
                                         const NormalCmpntList& lhs, std::size_t i, const NormalCmpntList& rhs,
                                         std::size_t j);

}  // namespace tolvane::fermion
