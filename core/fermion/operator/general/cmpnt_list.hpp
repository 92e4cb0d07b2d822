#pragma once

// Products of fermionic ladder operators kept exactly as written: in stored
// order, repeats and all, not normal-ordered (a+_3 a_1 a+_3 stays so). Each
// component is a row of packed mode indices, a row of creation flags and an
// operator count; every row is wide enough for max_string_len operators,
// and the list widens itself, to exactly the length asked for, when a longer
// product arrives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/container/bit_matrix.hpp"
#include "core/container/cmpnt_words.hpp"
#include "core/container/map.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/mode.hpp"
#include "core/fermion/operator/ladder_op.hpp"
#include "core/utils/result.hpp"

namespace tolvane::fermion {

class GeneralCmpntList {
 public:
  // The run of words of one component at given widths: its packed modes,
  // its creation flags, then its operator count. The flags' `n_bit` is
  // max_string_len, so both widths follow from it.
  struct Widths {
    std::size_t n_word_modes = 0;
    std::size_t n_word_adj = 0;
  };
  // The widths of rows of `max_string_len` operators on the register;
  // SizeOverflow when a component's run of words would not fit a size.
  static Result<Widths, SizeOverflow> widths(std::uint64_t max_string_len, const Modes& modes);

  // An empty list of max_string_len 0.
  explicit GeneralCmpntList(Modes modes = Modes())
      : modes_(modes), table_(ModeTable::bits_per_mode(modes), 0), adj_(BitMatrix::zeros(0, 0)) {}
  // An empty list whose rows take max_string_len operators.
  static Result<GeneralCmpntList, SizeOverflow> make(std::uint64_t max_string_len, Modes modes);
  // An empty list with this list's register and max_string_len.
  GeneralCmpntList new_like() const;

  const Modes& modes() const noexcept { return modes_; }
  std::uint64_t n_mode() const noexcept { return modes_.len(); }
  std::uint64_t max_string_len() const noexcept { return max_string_len_; }
  const ModeTable& mode_table() const noexcept { return table_; }
  const BitMatrix& adj() const noexcept { return adj_; }

  // --- component-list operations
  std::size_t len() const noexcept { return lens_.size(); }
  // n components; new ones are empty products. When the storage cannot be
  // had, the list is left as it was.
  void resize(std::size_t n);
  // The last component moves into place i.
  void swap_remove(std::size_t i);
  // Packed modes, flags, then the operator count.
  CmpntWords cmpnt_words(std::size_t i) const {
    check(i < len(), "general component index past the list");
    return CmpntWords(table_.row(i), adj_.row(i), lens_[i]);
  }
  // "F3^ F1": the operators in stored order; the empty product is "".
  std::string cmpnt_to_string(std::size_t i) const;

  // --- single components
  std::uint64_t cmpnt_len(std::size_t i) const {
    check(i < len(), "general component index past the list");
    return lens_[i];
  }
  // Operator k of component i, k below its count.
  LadderOp op(std::size_t i, std::uint64_t k) const {
    check(k < cmpnt_len(i), "ladder operator index past the product");
    return LadderOp{table_.get(i, k), adj_.row_bit(i, static_cast<std::size_t>(k))};
  }
  // The modes and flags of component i, in stored order.
  LadderOps get(std::size_t i) const;

  // Appends the product. The lists must be equally long (the call aborts
  // otherwise); a mode at or past the register is refused, then the list
  // widens to the product's length, before anything is written.
  Status<LadderOpsError> push(std::span<const std::uint64_t> mode_inds, const std::vector<bool>& adj);
  Status<LadderOpsError> push(const LadderProduct& ops);
  // Appends the lhs operators followed by the rhs operators (each side's
  // lists equally long, else the call aborts).
  Status<LadderOpsError> push_from_lhs_rhs(std::span<const std::uint64_t> lhs_mode_inds,
                                           const std::vector<bool>& lhs_adj,
                                           std::span<const std::uint64_t> rhs_mode_inds,
                                           const std::vector<bool>& rhs_adj);
  // Component i (below the length, else the call aborts) becomes the
  // product; the same checks as push, and no trace of a longer former
  // product is left.
  Status<LadderOpsError> set(std::size_t i, std::span<const std::uint64_t> mode_inds,
                             const std::vector<bool>& adj);

  // Widens every row to take n operators when n exceeds max_string_len
  // (never narrows). Components keep their indices and operators; when the
  // rows gain words, so do the components, and a map kept for the list is
  // stale afterwards. Rows that gain no words allocate nothing.
  Status<SizeOverflow> ensure_max_len(std::uint64_t n);
  // A copy of the list whose rows take max(n, max_string_len) operators,
  // with capacity for `n_extra` more components: the components keep their
  // indices and operators, and pushing up to n_extra products of at most
  // that length moves no storage: each part is copied once, at its final
  // width and capacity. SizeOverflow, with nothing allocated, when the rows
  // or the component count would not fit a size.
  Result<GeneralCmpntList, SizeOverflow> widened(std::uint64_t n, std::size_t n_extra) const;

  // --- look-ups across lists of one register
  // The index in this list of a component equal to component i of `other`
  // (same operators in the same order, whatever either list's
  // max_string_len), found through this list's map.
  std::optional<std::size_t> mapped_lookup(const CmpntMap& map, const GeneralCmpntList& other,
                                           std::size_t i) const;
  // The first candidate under the key's hash whose words equal the key's.
  std::optional<std::size_t> find(const CmpntMap& map, const CmpntWords& key) const;

  friend bool operator==(const GeneralCmpntList&, const GeneralCmpntList&) = default;

 private:
  // Writes the operators from place `at` on into row i, whose places there
  // are clear and which is wide enough.
  void write_ops(std::size_t i, std::uint64_t at, std::span<const std::uint64_t> mode_inds,
                 const std::vector<bool>& adj);
  // Appends an empty row as wide as the current max_string_len.
  std::size_t push_row();

  Modes modes_;
  ModeTable table_;
  BitMatrix adj_;
  std::vector<std::uint64_t> lens_;
  std::uint64_t max_string_len_ = 0;
};

static_assert(CmpntArray<GeneralCmpntList>);

// Whether component i of `a` and component j of `b` hold the same operators
// (modes and creation flags) in the same order, whatever either list's
// max_string_len.
bool same_general_cmpnt(const GeneralCmpntList& a, std::size_t i, const GeneralCmpntList& b, std::size_t j);
// Equal registers, equal lengths and the same product at every index;
// max_string_len and the packed storage play no part.
bool same_general_cmpnts(const GeneralCmpntList& a, const GeneralCmpntList& b);

// The component hash of a general component, from its run of words.
inline std::uint64_t general_cmpnt_hash(const CmpntWords& words) noexcept { return cmpnt_hash(words); }

// Appends the product to a list whose `map` is in step with it, widening
// every row to the product's length: for a product longer than
// max_string_len. All or nothing: an error or memory running short at any
// step leaves the list, its max_string_len and the map as they were. The
// same checks as push come before anything is copied.
// A widening that gives the rows more words changes the words of every
// component, so the map is filed again: the widened list with the product,
// and its map, are made beside the old pair and take its place by moves
// that cannot fail, and at its peak the call holds the old and the new list
// and map together. One that gives them no more words changes no stored
// word: the product is pushed and filed as any other, and the list and map
// keep their storage.
Status<LadderOpsError> push_widening(GeneralCmpntList& list, CmpntMap& map, std::span<const std::uint64_t> mode_inds,
                                     const std::vector<bool>& adj);

// Component i of `other` read against a list of the given widths: its packed
// modes cut or zero-padded to `w.n_word_modes` words, its flags likewise to
// `w.n_word_adj` words, then its operator count. `buf` holds the words; the
// view points into it. For a component of a list of those very widths it is
// word for word that component's own view.
CmpntWords general_cmpnt_key(const GeneralCmpntList& other, std::size_t i, GeneralCmpntList::Widths w,
                             std::vector<std::uint64_t>& buf);

}  // namespace tolvane::fermion
