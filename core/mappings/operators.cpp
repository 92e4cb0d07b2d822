#include "core/mappings/operators.hpp"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "core/container/word_iters/lincomb.hpp"
#include "core/qubit/pauli/cmpnt_major/encoding.hpp"
#include "core/qubit/pauli/phase.hpp"

namespace tolvane::mappings {

using qubit::PauliMatrix;

std::vector<std::uint64_t> bk_update_set(std::uint64_t j, std::uint64_t n) {
  std::vector<std::uint64_t> out;
  // j < n, so neither j + 1 nor x + 1 below wraps.
  for (std::uint64_t x = j | (j + 1); x < n; x |= x + 1) out.push_back(x);
  return out;
}

std::vector<std::uint64_t> bk_parity_set(std::uint64_t j) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t d = j; d != 0; d &= d - 1) out.push_back(d - 1);
  return out;
}

std::vector<std::uint64_t> bk_flip_set(std::uint64_t j) {
  std::vector<std::uint64_t> out;
  if (j % 2 == 0) return out;
  const std::uint64_t stop = j & (j + 1);
  for (std::uint64_t b = j; b != stop; b &= b - 1) out.push_back(b - 1);
  return out;
}

std::vector<std::uint64_t> bk_remainder_set(std::uint64_t j) {
  std::vector<std::uint64_t> p = bk_parity_set(j);
  if (j % 2 == 0) return p;
  const std::vector<std::uint64_t> f = bk_flip_set(j);
  std::vector<std::uint64_t> out;
  for (const std::uint64_t x : p)
    if (std::find(f.begin(), f.end(), x) == f.end()) out.push_back(x);
  return out;
}

std::string ProductTooLong::message() const {
  return "A product of " + std::to_string(n_op) + " ladder operators cannot be mapped: at most " +
         std::to_string(kMaxMappedProductLen) + " are expanded.";
}

std::string ModeCountMismatch::debug() const {
  return "ModeCountMismatch { n_mode: " + std::to_string(n_mode) + ", n_qubit: " + std::to_string(n_qubit) +
         " }";
}

namespace {

// Writes mode j's two strings into row j of c and d, letters in the order
// that decides which one stays when an ordering repeats a position.
struct StringWriter {
  CmpntList& c;
  CmpntList& d;
  std::span<const std::uint64_t> q;
  std::size_t j;

  void both(std::uint64_t k, std::uint8_t code) const {
    c.set_pauli(j, q[k], code);
    d.set_pauli(j, q[k], code);
  }
  void c_only(std::uint64_t k, std::uint8_t code) const { c.set_pauli(j, q[k], code); }
  void d_only(std::uint64_t k, std::uint8_t code) const { d.set_pauli(j, q[k], code); }
};

void write_mode_strings(MapperKind kind, const StringWriter& w, std::size_t n) {
  const std::size_t j = w.j;
  switch (kind) {
    case MapperKind::JordanWigner:
      for (std::size_t k = 0; k < j; ++k) w.both(k, PauliMatrix::Z);
      break;
    case MapperKind::Parity:
      for (std::size_t k = j + 1; k < n; ++k) w.both(k, PauliMatrix::X);
      if (j > 0) w.c_only(j - 1, PauliMatrix::Z);
      break;
    case MapperKind::BravyiKitaev:
      for (const std::uint64_t u : bk_update_set(j, n)) w.both(u, PauliMatrix::X);
      for (const std::uint64_t p : bk_parity_set(j)) w.c_only(p, PauliMatrix::Z);
      for (const std::uint64_t r : bk_remainder_set(j)) w.d_only(r, PauliMatrix::Z);
      break;
    case MapperKind::Paraparticular:
      break;
  }
  w.c_only(j, PauliMatrix::X);
  w.d_only(j, PauliMatrix::Y);
}

}  // namespace

Result<FermionMapper, ModeOrderingError> FermionMapper::make(
    MapperKind kind, Qubits qubits, std::optional<std::span<const std::uint64_t>> mode_ordering) {
  const std::size_t n = qubits.len();
  std::vector<std::uint64_t> identity;
  std::span<const std::uint64_t> q;
  if (mode_ordering) {
    if (mode_ordering->size() < n)
      return err(ModeOrderingError{ModeOrderingError::Kind::TooShort, n, mode_ordering->size(), 0});
    q = mode_ordering->first(n);
    for (std::size_t k = 0; k < n; ++k)
      if (q[k] >= n) return err(ModeOrderingError{ModeOrderingError::Kind::OutOfRange, n, k, q[k]});
  } else {
    identity.resize(n);
    for (std::size_t k = 0; k < n; ++k) identity[k] = k;
    q = identity;
  }
  CmpntList c(qubits);
  CmpntList d(qubits);
  c.resize(n);
  d.resize(n);
  for (std::size_t j = 0; j < n; ++j) write_mode_strings(kind, StringWriter{c, d, q, j}, n);
  return FermionMapper(std::move(c), std::move(d), PhasedCmpntList(std::move(qubits)));
}

namespace {

// Modes first, then the length: the order in which a bad product is refused.
Status<MapProductError> check_product(const LadderProduct& ops, std::size_t n) {
  for (const LadderOp& o : ops)
    if (o.mode >= n) return err(ModeOutOfBounds{o.mode, n});
  if (ops.size() > kMaxMappedProductLen) return err(ProductTooLong{ops.size()});
  return {};
}

// The operator's phase on top of the d string: +i (1) for an annihilator,
// -i (3) for a creator.
std::uint8_t d_phase(const LadderOp& o) { return static_cast<std::uint8_t>(1 + 2 * o.is_creation); }

// A summed term of a short expansion: the first string r that holds it, and
// its coefficient so far.
template <class V>
struct Summed {
  std::size_t r;
  V c;
};

// Sums a short expansion with the add-term rules, comparing strings directly
// rather than through a map: a new string is appended, an equal one summed
// into, and a sum of exact zero replaced by the last term. So the terms and
// their order are those of adding the strings one by one into a fresh
// combination. Returns the count of summed terms.
template <class V, class Coeff, class Eq>
std::size_t sum_short(std::size_t n_string, const Coeff& coeff, const Eq& eq, Summed<V>* summed) {
  std::size_t n_summed = 0;
  for (std::size_t r = 0; r < n_string; ++r) {
    const std::optional<V> c = coeff(r);
    if (!c) continue;
    std::size_t j = 0;
    while (j < n_summed && !eq(summed[j].r, r)) ++j;
    if (j == n_summed) {
      summed[n_summed++] = Summed<V>{r, *c};
    } else {
      summed[j].c = summed[j].c + *c;
    }
    if (is_zero(summed[j].c)) summed[j] = summed[--n_summed];
  }
  return n_summed;
}

}  // namespace

Status<MapProductError> FermionMapper::map_ladder_product(const LadderProduct& ops) {
  TOLVANE_TRY(check_product(ops, n_mode()));

  CmpntList& s = scratch_.cmpnts;
  TwoBitVec& phases = scratch_.phases;
  if (ops.empty()) {
    s.resize(1);
    s.cmpnt_clear(0);
    phases.resize(1);
    phases.set(0, 0);
    return {};
  }
  // Sized once; each doubling writes string half + r as string r times d
  // (reading string r before anything overwrites it), then string r times c.
  const std::size_t n_string = std::size_t{1} << ops.size();
  s.resize(n_string);
  phases.resize(n_string);
  s.cmpnt_copy(0, c_, ops[0].mode);
  s.cmpnt_copy(1, d_, ops[0].mode);
  phases.set(0, 0);
  phases.set(1, d_phase(ops[0]));
  for (std::size_t t = 1; t < ops.size(); ++t) {
    const std::size_t m = ops[t].mode;
    const std::size_t half = std::size_t{1} << t;
    const std::uint8_t dp = d_phase(ops[t]);
    for (std::size_t r = 0; r < half; ++r) {
      const std::uint8_t p = phases.get(r);
      const std::uint8_t kd = s.cmpnt_mul_unchecked(half + r, s, r, d_, m);
      phases.set(half + r, static_cast<std::uint8_t>((p + kd + dp) & 3));
      const std::uint8_t kc = s.cmpnt_mul_unchecked(r, s, r, c_, m);
      phases.set(r, static_cast<std::uint8_t>((p + kc) & 3));
    }
  }
  return {};
}

template <class CV>
Result<OwnedPauliLincomb<CV>, MapProductError> FermionMapper::apply(const LadderProduct& ops) {
  using value_type = typename CV::value_type;
  TOLVANE_TRY(check_product(ops, n_mode()));
  // At most 2^31 strings: the count is exact as a 32-bit number, and so is
  // its reciprocal as a double.
  const std::size_t n_string = std::size_t{1} << ops.size();
  const double scale = 1.0 / static_cast<double>(static_cast<std::uint32_t>(n_string));
  // The coefficient of a string of phase p, none for a string the real form
  // leaves out.
  const auto coeff_of = [scale](std::uint8_t p) -> std::optional<value_type> {
    if constexpr (std::is_same_v<CV, ComplexVec>) {
      return qubit::phase_times(p, scale);
    } else {
      if (p % 2 == 1) return std::nullopt;
      return p == 0 ? scale : -scale;
    }
  };
  OwnedPauliLincomb<CV> out{CmpntList(qubits())};
  // Left unset: only the entries a sum writes are read, and setting all 64
  // cost the short products as much as their expansion.
  union SummedSlots {
    SummedSlots() {}
    Summed<value_type> at[kSmallExpansion];
  } slots;
  Summed<value_type>* const summed = slots.at;

  // Registers of one word with a short product: the expansion runs on plain
  // words on the stack (the same products and phases as the working list
  // would hold), equal strings are found by comparing their two words, and
  // only the strings that survive are hashed.
  if (c_.n_word() == 1 && !ops.empty() && n_string <= kSmallExpansion) {
    std::uint64_t xs[kSmallExpansion], zs[kSmallExpansion];
    std::uint8_t ps[kSmallExpansion];
    const auto word = [](const BitMatrix& part, std::size_t row) { return part.row(row)[0]; };
    xs[0] = word(c_.x_part(), ops[0].mode);
    zs[0] = word(c_.z_part(), ops[0].mode);
    ps[0] = 0;
    xs[1] = word(d_.x_part(), ops[0].mode);
    zs[1] = word(d_.z_part(), ops[0].mode);
    ps[1] = d_phase(ops[0]);
    for (std::size_t t = 1; t < ops.size(); ++t) {
      const std::size_t m = ops[t].mode;
      const std::uint64_t cx = word(c_.x_part(), m), cz = word(c_.z_part(), m);
      const std::uint64_t dx = word(d_.x_part(), m), dz = word(d_.z_part(), m);
      const std::uint8_t dp = d_phase(ops[t]);
      const std::size_t half = std::size_t{1} << t;
      for (std::size_t r = 0; r < half; ++r) {
        const std::uint64_t x = xs[r], z = zs[r];
        const std::uint8_t p = ps[r];
        xs[half + r] = x ^ dx;
        zs[half + r] = z ^ dz;
        const std::uint8_t kd = qubit::pauli_product_phase_word(x, z, dx, dz);
        ps[half + r] = static_cast<std::uint8_t>((p + kd + dp) & 3);
        xs[r] = x ^ cx;
        zs[r] = z ^ cz;
        ps[r] = static_cast<std::uint8_t>((p + qubit::pauli_product_phase_word(x, z, cx, cz)) & 3);
      }
    }
    const std::size_t n_summed = sum_short<value_type>(
        n_string, [&](std::size_t r) { return coeff_of(ps[r]); },
        [&](std::size_t a, std::size_t b) { return xs[a] == xs[b] && zs[a] == zs[b]; }, summed);
    out.cmpnts.resize(n_summed);
    out.coeffs.resize(n_summed);
    out.map.reserve(n_summed);
    for (std::size_t j = 0; j < n_summed; ++j) {
      const std::uint64_t words[2] = {xs[summed[j].r], zs[summed[j].r]};
      const CmpntWordsMut row = out.cmpnts.cmpnt_words_mut(j);
      row.first[0] = words[0];
      row.second[0] = words[1];
      out.coeffs.set(j, summed[j].c);
      check(out.map.insert(cmpnt_hash(WordSpan(words)), j), "mapped strings repeat after summing");
    }
    return out;
  }

  TOLVANE_TRY(map_ladder_product(ops));
  const CmpntList& s = scratch_.cmpnts;
  const auto coeff = [&](std::size_t r) { return coeff_of(scratch_.phases.get(r)); };
  if (n_string > kSmallExpansion) {
    const auto lc = out.view();
    for (std::size_t r = 0; r < n_string; ++r)
      if (const auto c = coeff(r)) lc.add_term(s.cmpnt_words(r), *c);
    return out;
  }
  // A short expansion on wider rows: summed by comparing strings, then
  // written in one go, without growing the output term by term.
  const std::size_t n_summed = sum_short<value_type>(
      n_string, coeff, [&](std::size_t a, std::size_t b) { return s.cmpnt_eq(a, s, b); }, summed);
  out.cmpnts.resize(n_summed);
  out.coeffs.resize(n_summed);
  out.map.reserve(n_summed);
  for (std::size_t j = 0; j < n_summed; ++j) {
    out.cmpnts.cmpnt_copy(j, s, summed[j].r);
    out.coeffs.set(j, summed[j].c);
    check(out.map.insert(cmpnt_hash(s.cmpnt_words(summed[j].r)), j), "mapped strings repeat after summing");
  }
  return out;
}

Result<OwnedPauliLincomb<ComplexVec>, MapProductError> FermionMapper::apply_complex(
    const LadderProduct& ops) {
  return apply<ComplexVec>(ops);
}

Result<OwnedPauliLincomb<RealVec>, MapProductError> FermionMapper::apply_real(const LadderProduct& ops) {
  return apply<RealVec>(ops);
}

Result<QubitStateList, MapStateError> FermionMapper::apply_state(const FermionStateList& states,
                                                                 std::size_t index) const {
  const std::size_t n = n_mode();
  if (states.n_mode() != n) return err(ModeCountMismatch{states.n_mode(), n});
  if (index >= states.len()) return err(OutOfBounds{index, states.len(), IndexKind::Element});
  QubitStateList out = QubitStateList::zero_state(qubits());
  const auto occ = states.row(index);
  const auto row = out.row_mut(0);
  for (std::size_t w = 0; w < occ.size(); ++w)
    for (std::uint64_t word = occ[w]; word != 0; word &= word - 1) {
      const auto x = c_.x_part().row(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
      for (std::size_t v = 0; v < row.size(); ++v) row[v] ^= x[v];
    }
  return out;
}

}  // namespace tolvane::mappings
