#include "core/fermion/operator/general/cmpnt_list.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "core/container/two_bit_vec.hpp"
#include "core/container/word_iters/set.hpp"

namespace tolvane::fermion {

namespace {

void check_same_length(std::size_t n_mode, std::size_t n_adj, const char* message) {
  check(n_mode == n_adj, message);
}

// rows x words, refused when it wraps.
Status<SizeOverflow> check_table_size(std::size_t n_row, std::size_t n_word) {
  std::size_t total = 0;
  if (__builtin_mul_overflow(n_row, n_word, &total))
    return err(SizeOverflow{"A table of " + std::to_string(n_row) + " rows of " + std::to_string(n_word) +
                            " words"});
  return {};
}

}  // namespace

Result<GeneralCmpntList::Widths, SizeOverflow> GeneralCmpntList::widths(std::uint64_t max_string_len,
                                                                        const Modes& modes) {
  Widths w;
  w.n_word_modes = ModeTable::words_for(max_string_len, ModeTable::bits_per_mode(modes));
  w.n_word_adj = words_for_bits(static_cast<std::size_t>(max_string_len));
  std::size_t run = 0;
  if (__builtin_add_overflow(w.n_word_modes, w.n_word_adj, &run) || run == SIZE_MAX)
    return err(SizeOverflow{"The row width of a product of " + std::to_string(max_string_len) +
                            " ladder operators"});
  return w;
}

Result<GeneralCmpntList, SizeOverflow> GeneralCmpntList::make(std::uint64_t max_string_len, Modes modes) {
  GeneralCmpntList l(modes);
  TOLVANE_TRY(l.ensure_max_len(max_string_len));
  return l;
}

GeneralCmpntList GeneralCmpntList::new_like() const {
  GeneralCmpntList l(modes_);
  l.table_.set_n_elem(max_string_len_);
  l.adj_.resize_bits(static_cast<std::size_t>(max_string_len_));
  l.max_string_len_ = max_string_len_;
  return l;
}

void GeneralCmpntList::resize(std::size_t n) {
  const std::size_t old = len();
  table_.resize(n);
  try {
    adj_.resize(n);
    lens_.resize(n, 0);
  } catch (...) {
    // Shrinking back allocates nothing: storage that cannot be had leaves
    // the three parts of one length, as they were.
    table_.resize(old);
    adj_.resize(old);
    throw;
  }
}

void GeneralCmpntList::swap_remove(std::size_t i) {
  check(i < len(), "general component index past the list");
  table_.swap_remove(i);
  adj_.swap_remove(i);
  lens_[i] = lens_.back();
  lens_.pop_back();
}

std::string GeneralCmpntList::cmpnt_to_string(std::size_t i) const {
  std::string out;
  const std::uint64_t n = cmpnt_len(i);
  for (std::uint64_t k = 0; k < n; ++k) {
    const LadderOp o = op(i, k);
    if (k != 0) out.push_back(' ');
    out.push_back('F');
    out += std::to_string(o.mode);
    if (o.is_creation) out.push_back('^');
  }
  return out;
}

LadderOps GeneralCmpntList::get(std::size_t i) const {
  const std::uint64_t n = cmpnt_len(i);
  LadderOps out;
  out.mode_inds.reserve(n);
  out.adj.reserve(n);
  for (std::uint64_t k = 0; k < n; ++k) {
    const LadderOp o = op(i, k);
    out.mode_inds.push_back(o.mode);
    out.adj.push_back(o.is_creation);
  }
  return out;
}

Status<SizeOverflow> GeneralCmpntList::ensure_max_len(std::uint64_t n) {
  if (n <= max_string_len_) return {};
  TOLVANE_TRY_ASSIGN(const Widths w, widths(n, modes_));
  TOLVANE_TRY(check_table_size(len(), w.n_word_modes));
  TOLVANE_TRY(check_table_size(len(), w.n_word_adj));
  // An element's place depends on its position alone, so the wider rows are
  // the old ones with zero words appended. Flags that gain words are widened
  // in a copy first: an allocation that fails leaves the list as it was.
  // Flags that gain none only change their count, which allocates nothing.
  if (w.n_word_adj == adj_.n_word()) {
    table_.set_n_elem(n);
    adj_.resize_bits(static_cast<std::size_t>(n));
  } else {
    BitMatrix wider = adj_;
    wider.resize_bits(static_cast<std::size_t>(n));
    table_.set_n_elem(n);
    adj_ = std::move(wider);
  }
  max_string_len_ = n;
  return {};
}

Result<GeneralCmpntList, SizeOverflow> GeneralCmpntList::widened(std::uint64_t n, std::size_t n_extra) const {
  const std::uint64_t width = std::max(n, max_string_len_);
  TOLVANE_TRY_ASSIGN(const Widths w, widths(width, modes_));
  std::size_t capacity = 0;
  if (__builtin_add_overflow(len(), n_extra, &capacity))
    return err(SizeOverflow{"A list of " + std::to_string(len()) + " + " + std::to_string(n_extra) +
                            " components"});
  TOLVANE_TRY(check_table_size(capacity, w.n_word_modes));
  TOLVANE_TRY(check_table_size(capacity, w.n_word_adj));
  GeneralCmpntList out(modes_);
  out.table_ = table_.widened_copy(width, capacity);
  out.adj_ = adj_.widened_copy(static_cast<std::size_t>(width), capacity);
  out.lens_.reserve(capacity);
  out.lens_.assign(lens_.begin(), lens_.end());
  out.max_string_len_ = width;
  return out;
}

std::size_t GeneralCmpntList::push_row() {
  const std::size_t i = len();
  check(i < SIZE_MAX, "general list already holds the largest component count");
  resize(i + 1);
  return i;
}

void GeneralCmpntList::write_ops(std::size_t i, std::uint64_t at, std::span<const std::uint64_t> mode_inds,
                                 const std::vector<bool>& adj) {
  const auto flags = adj_.row_mut(i);
  for (std::size_t k = 0; k < mode_inds.size(); ++k) {
    const std::uint64_t place = at + k;
    table_.put(i, place, mode_inds[k]);
    check(place / 64 < flags.size(), "creation flag past the row");
    // Or-ed in without a branch: creators and annihilators alternate as the
    // products have them, which no predictor follows.
    flags[place / 64] |= std::uint64_t{adj[k]} << (place % 64);
  }
}

Status<LadderOpsError> GeneralCmpntList::push(std::span<const std::uint64_t> mode_inds,
                                              const std::vector<bool>& adj) {
  check_same_length(mode_inds.size(), adj.size(), "modes and adj must have the same length");
  TOLVANE_TRY(check_ladder_modes(mode_inds, n_mode()));
  TOLVANE_TRY(ensure_max_len(mode_inds.size()));
  const std::size_t i = push_row();
  write_ops(i, 0, mode_inds, adj);
  lens_[i] = mode_inds.size();
  return {};
}

Status<LadderOpsError> GeneralCmpntList::push(const LadderProduct& ops) {
  LadderOps split;
  split.mode_inds.reserve(ops.size());
  split.adj.reserve(ops.size());
  for (const LadderOp& o : ops) {
    split.mode_inds.push_back(o.mode);
    split.adj.push_back(o.is_creation);
  }
  return push(split.mode_inds, split.adj);
}

Status<LadderOpsError> GeneralCmpntList::push_from_lhs_rhs(std::span<const std::uint64_t> lhs_mode_inds,
                                                           const std::vector<bool>& lhs_adj,
                                                           std::span<const std::uint64_t> rhs_mode_inds,
                                                           const std::vector<bool>& rhs_adj) {
  check_same_length(lhs_mode_inds.size(), lhs_adj.size(), "lhs modes and adj must have the same length");
  check_same_length(rhs_mode_inds.size(), rhs_adj.size(), "rhs modes and adj must have the same length");
  TOLVANE_TRY(check_ladder_modes(lhs_mode_inds, n_mode()));
  TOLVANE_TRY(check_ladder_modes(rhs_mode_inds, n_mode()));
  std::size_t total = 0;
  if (__builtin_add_overflow(lhs_mode_inds.size(), rhs_mode_inds.size(), &total))
    return err(SizeOverflow{"The operator count " + std::to_string(lhs_mode_inds.size()) + " + " +
                            std::to_string(rhs_mode_inds.size())});
  TOLVANE_TRY(ensure_max_len(total));
  const std::size_t i = push_row();
  write_ops(i, 0, lhs_mode_inds, lhs_adj);
  write_ops(i, lhs_mode_inds.size(), rhs_mode_inds, rhs_adj);
  lens_[i] = total;
  return {};
}

Status<LadderOpsError> GeneralCmpntList::set(std::size_t i, std::span<const std::uint64_t> mode_inds,
                                             const std::vector<bool>& adj) {
  check_same_length(mode_inds.size(), adj.size(), "modes and adj must have the same length");
  check(i < len(), "general component index must be below the list's length");
  TOLVANE_TRY(check_ladder_modes(mode_inds, n_mode()));
  TOLVANE_TRY(ensure_max_len(mode_inds.size()));
  table_.clear_row(i);
  adj_.cmpnt_clear(i);
  write_ops(i, 0, mode_inds, adj);
  lens_[i] = mode_inds.size();
  return {};
}

namespace {

// The widening of push_widening that gives the rows no more words, so that
// no stored word and no entry of the map changes. The product's hash is read
// from a list of its own first: one the map already holds could need memory
// to be filed once the list had changed, and is left to the copying
// widening (false). Capacity for the row and its entry comes next, so that
// nothing can fail once the list changes. The row's is grown by the list's
// own resize and kept when the row is taken back (shrinking allocates
// nothing): it grows geometrically, as a push grows it, so that a run of
// widenings moves the list a few times, not once each.
bool push_keeping_words(GeneralCmpntList& list, CmpntMap& map, std::span<const std::uint64_t> mode_inds,
                        const std::vector<bool>& adj) {
  GeneralCmpntList alone = GeneralCmpntList::make(mode_inds.size(), list.modes()).value();
  check(alone.push(mode_inds, adj).ok(), "a product checked against its register was refused");
  const std::uint64_t hash = general_cmpnt_hash(alone.cmpnt_words(0));
  if (map.lookup(hash).kind != MapLookup::Kind::Absent) return false;
  const std::size_t i = list.len();
  list.resize(i + 1);
  list.resize(i);
  map.reserve(map.count() + 1);
  check(list.push(mode_inds, adj).ok(), "a product checked against its register was refused");
  check(map.insert(hash, i), "component map refused a new component: map not in step with its list");
  return true;
}

}  // namespace

Status<LadderOpsError> push_widening(GeneralCmpntList& list, CmpntMap& map, std::span<const std::uint64_t> mode_inds,
                                     const std::vector<bool>& adj) {
  check_same_length(mode_inds.size(), adj.size(), "modes and adj must have the same length");
  TOLVANE_TRY(check_ladder_modes(mode_inds, list.n_mode()));
  const std::uint64_t n = std::max<std::uint64_t>(mode_inds.size(), list.max_string_len());
  TOLVANE_TRY_ASSIGN(const GeneralCmpntList::Widths w, GeneralCmpntList::widths(n, list.modes()));
  if (w.n_word_modes == list.mode_table().n_word() && w.n_word_adj == list.adj().n_word() &&
      push_keeping_words(list, map, mode_inds, adj))
    return {};
  TOLVANE_TRY_ASSIGN(GeneralCmpntList wider, list.widened(mode_inds.size(), 1));
  TOLVANE_TRY(wider.push(mode_inds, adj));  // into the capacity reserved: nothing moves
  CmpntMap fresh;
  refresh_map(fresh, wider);
  static_assert(std::is_nothrow_move_assignable_v<GeneralCmpntList> &&
                std::is_nothrow_move_assignable_v<CmpntMap>);
  list = std::move(wider);
  map = std::move(fresh);
  return {};
}

bool same_general_cmpnt(const GeneralCmpntList& a, std::size_t i, const GeneralCmpntList& b, std::size_t j) {
  // Rows of one width and one packing hold equal products exactly when their
  // words are equal: every word past a product's operators is zero.
  if (a.max_string_len() == b.max_string_len() &&
      a.mode_table().n_bit_per_mode() == b.mode_table().n_bit_per_mode())
    return CmpntWords::eq(a.cmpnt_words(i), b.cmpnt_words(j));
  const std::uint64_t n = a.cmpnt_len(i);
  if (n != b.cmpnt_len(j)) return false;
  for (std::uint64_t k = 0; k < n; ++k)
    if (a.op(i, k) != b.op(j, k)) return false;
  return true;
}

bool same_general_cmpnts(const GeneralCmpntList& a, const GeneralCmpntList& b) {
  if (!(a.modes() == b.modes()) || a.len() != b.len()) return false;
  for (std::size_t i = 0; i < a.len(); ++i)
    if (!same_general_cmpnt(a, i, b, i)) return false;
  return true;
}

CmpntWords general_cmpnt_key(const GeneralCmpntList& other, std::size_t i, GeneralCmpntList::Widths w,
                             std::vector<std::uint64_t>& buf) {
  const CmpntWords src = other.cmpnt_words(i);
  buf.assign(w.n_word_modes + w.n_word_adj, 0);
  // Words past a component's operators are zero, so cutting drops only
  // zeros when the component fits the widths.
  std::copy_n(src.first().begin(), std::min(src.first().size(), w.n_word_modes), buf.begin());
  std::copy_n(src.second().begin(), std::min(src.second().size(), w.n_word_adj),
              buf.begin() + static_cast<std::ptrdiff_t>(w.n_word_modes));
  const WordSpan all(buf);
  return CmpntWords(all.first(w.n_word_modes), all.subspan(w.n_word_modes), src.tail());
}

std::optional<std::size_t> GeneralCmpntList::find(const CmpntMap& map, const CmpntWords& key) const {
  const MapLookup r = map.lookup(general_cmpnt_hash(key));
  if (r.is_single()) {
    if (CmpntWords::eq(cmpnt_words(r.index), key)) return r.index;
  } else if (r.is_multi()) {
    for (const std::size_t j : r.indices)
      if (CmpntWords::eq(cmpnt_words(j), key)) return j;
  }
  return std::nullopt;
}

std::optional<std::size_t> GeneralCmpntList::mapped_lookup(const CmpntMap& map, const GeneralCmpntList& other,
                                                           std::size_t i) const {
  if (other.cmpnt_len(i) > max_string_len_) return std::nullopt;
  std::vector<std::uint64_t> buf;
  const Widths w{table_.n_word(), adj_.n_word()};
  return find(map, general_cmpnt_key(other, i, w, buf));
}

}  // namespace tolvane::fermion
