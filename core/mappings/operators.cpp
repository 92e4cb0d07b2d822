#include "core/mappings/operators.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>

#include "core/container/word_iters/lincomb.hpp"
#include "core/container/word_iters/term_sum.hpp"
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
  TOLVANE_TRY(check_ladder_modes(ops, n));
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
// rather than through a map, so the terms and their order are those of
// adding the strings one by one into a fresh combination. Returns the count
// of summed terms.
template <class V, class Coeff, class Eq>
std::size_t sum_short(std::size_t n_string, const Coeff& coeff, const Eq& eq, Summed<V>* summed) {
  ShortTerms terms(summed, kSmallExpansion,
                   [&](const Summed<V>& a, const Summed<V>& b) { return eq(a.r, b.r); });
  check(n_string <= terms.free_slots(), "a short expansion outgrew its array");
  for (std::size_t r = 0; r < n_string; ++r)
    if (const std::optional<V> c = coeff(r)) add_term_into(terms, Summed<V>{r, *c});
  return terms.len();
}

// The strings of an expansion on plain words on the stack, for registers of
// one word and products short enough for kSmallExpansion strings: the same
// products and phases as the working list would hold, without its row
// bookkeeping.
struct StackStrings {
  // A mapper string that multiplies the expansion: its two words.
  struct Factor {
    std::uint64_t x, z;
  };
  static Factor factor(const CmpntList& strings, std::size_t m) {
    return {strings.x_part().row(m)[0], strings.z_part().row(m)[0]};
  }

  void set(std::size_t r, Factor f, std::uint8_t phase) {
    x[r] = f.x;
    z[r] = f.z;
    p[r] = phase;
  }
  // String `dst` becomes string `src` times f (src may be dst); returns the
  // product's quarter turns. Forced inline, here and in ListStrings: it is
  // the whole work of a doubling step, and a call per string would cost the
  // wide expansions a twentieth more.
  [[gnu::always_inline]] std::uint8_t mul(std::size_t dst, std::size_t src, Factor f) {
    const std::uint64_t sx = x[src], sz = z[src];
    x[dst] = sx ^ f.x;
    z[dst] = sz ^ f.z;
    return qubit::pauli_product_phase_word(sx, sz, f.x, f.z);
  }
  std::uint8_t phase(std::size_t r) const { return p[r]; }
  void set_phase(std::size_t r, std::uint8_t phase) { p[r] = phase; }

  bool eq(std::size_t a, std::size_t b) const { return x[a] == x[b] && z[a] == z[b]; }
  // Writes string r as row j of `out`; returns its hash.
  std::uint64_t write(CmpntList& out, std::size_t j, std::size_t r) const {
    const std::uint64_t words[2] = {x[r], z[r]};
    const CmpntWordsMut row = out.cmpnt_words_mut(j);
    row.first[0] = words[0];
    row.second[0] = words[1];
    return cmpnt_hash(WordSpan(words));
  }

  std::uint64_t x[kSmallExpansion], z[kSmallExpansion];
  std::uint8_t p[kSmallExpansion];
};

// The strings of an expansion in the mapper's working list, sized by the
// caller: any width, any product length.
struct ListStrings {
  struct Factor {
    const CmpntList& strings;
    std::size_t m;
  };
  static Factor factor(const CmpntList& strings, std::size_t m) { return {strings, m}; }

  void set(std::size_t r, Factor f, std::uint8_t phase) {
    s.cmpnt_copy(r, f.strings, f.m);
    phases.set(r, phase);
  }
  [[gnu::always_inline]] std::uint8_t mul(std::size_t dst, std::size_t src, Factor f) {
    return s.cmpnt_mul_unchecked(dst, s, src, f.strings, f.m);
  }
  std::uint8_t phase(std::size_t r) const { return phases.get(r); }
  void set_phase(std::size_t r, std::uint8_t phase) { phases.set(r, phase); }

  bool eq(std::size_t a, std::size_t b) const { return s.cmpnt_eq(a, s, b); }
  std::uint64_t write(CmpntList& out, std::size_t j, std::size_t r) const {
    out.cmpnt_copy(j, s, r);
    return cmpnt_hash(s.cmpnt_words(r));
  }

  CmpntList& s;
  TwoBitVec& phases;
};

// Expands a product of at least one operator into 2^k strings held as
// `Strings` (StackStrings or ListStrings), sized for them: string r is the
// product, left to right, of d for operator s when bit s of r is 1 and c
// otherwise, with its phase. Each doubling writes string half + r as string r
// times d (reading string r before anything overwrites it), then string r
// times c.
template <class Strings>
void expand_ladder_product(Strings& strings, const CmpntList& c, const CmpntList& d,
                           const LadderProduct& ops) {
  strings.set(0, Strings::factor(c, ops[0].mode), 0);
  strings.set(1, Strings::factor(d, ops[0].mode), d_phase(ops[0]));
  for (std::size_t t = 1; t < ops.size(); ++t) {
    const auto ct = Strings::factor(c, ops[t].mode);
    const auto dt = Strings::factor(d, ops[t].mode);
    const std::uint8_t dp = d_phase(ops[t]);
    const std::size_t half = std::size_t{1} << t;
    for (std::size_t r = 0; r < half; ++r) {
      const std::uint8_t p = strings.phase(r);
      const std::uint8_t kd = strings.mul(half + r, r, dt);
      strings.set_phase(half + r, static_cast<std::uint8_t>((p + kd + dp) & 3));
      const std::uint8_t kc = strings.mul(r, r, ct);
      strings.set_phase(r, static_cast<std::uint8_t>((p + kc) & 3));
    }
  }
}

// A short expansion summed by comparing strings, then written into `out`
// in one go, without growing the output term by term. coeff_of(phase) is a
// string's coefficient, none for a string left out. Forced inline: as a
// call of its own it left the resizing of the rows out of line, which cost a
// mapped Hamiltonian about 2% more.
template <class V, class Strings, class CoeffOf, class CV>
[[gnu::always_inline]] inline void write_short_sum(const Strings& strings, std::size_t n_string,
                                                   const CoeffOf& coeff_of, OwnedPauliLincomb<CV>& out) {
  union SummedSlots {
    SummedSlots() {}
    Summed<V> at[kSmallExpansion];
  } slots;
  // Left unset: only the entries a sum writes are read, and setting all 64
  // cost the short products as much as their expansion.
  Summed<V>* const summed = slots.at;
  const std::size_t n_summed = sum_short<V>(
      n_string, [&](std::size_t r) { return coeff_of(strings.phase(r)); },
      [&](std::size_t a, std::size_t b) { return strings.eq(a, b); }, summed);
  out.cmpnts.resize(n_summed);
  out.coeffs.resize(n_summed);
  out.map.reserve(n_summed);
  for (std::size_t j = 0; j < n_summed; ++j) {
    const std::uint64_t hash = strings.write(out.cmpnts, j, summed[j].r);
    out.coeffs.set(j, summed[j].c);
    check(out.map.insert(hash, j), "mapped strings repeat after summing");
  }
}

}  // namespace

Status<MapProductError> FermionMapper::map_ladder_product(const LadderProduct& ops) {
  TOLVANE_TRY(check_product(ops, n_mode()));
  expand_into_scratch(ops);
  return {};
}

void FermionMapper::expand_into_scratch(const LadderProduct& ops) {
  CmpntList& s = scratch_.cmpnts;
  TwoBitVec& phases = scratch_.phases;
  if (ops.empty()) {
    s.resize(1);
    s.cmpnt_clear(0);
    phases.resize(1);
    phases.set(0, 0);
    return;
  }
  const std::size_t n_string = std::size_t{1} << ops.size();
  s.resize(n_string);
  phases.resize(n_string);
  ListStrings strings{s, phases};
  expand_ladder_product(strings, c_, d_, ops);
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

  // Registers of one word with a short product: the expansion runs on the
  // stack, equal strings are found by comparing their two words, and only
  // the strings that survive are hashed.
  if (c_.n_word() == 1 && !ops.empty() && n_string <= kSmallExpansion) {
    StackStrings strings;
    expand_ladder_product(strings, c_, d_, ops);
    write_short_sum<value_type>(strings, n_string, coeff_of, out);
    return out;
  }

  expand_into_scratch(ops);
  const ListStrings strings{scratch_.cmpnts, scratch_.phases};
  if (n_string > kSmallExpansion) {
    const auto lc = out.view();
    for (std::size_t r = 0; r < n_string; ++r)
      if (const auto c = coeff_of(strings.phase(r))) lc.add_term(scratch_.cmpnts.cmpnt_words(r), *c);
    return out;
  }
  // A short expansion on wider rows.
  write_short_sum<value_type>(strings, n_string, coeff_of, out);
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
