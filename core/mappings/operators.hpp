#pragma once

// Fermion-to-qubit mappings. Each encoding of n modes on n qubits is given by
// two Pauli strings per mode, c_j and d_j, with a_j = (c_j + i d_j) / 2 and
// a+_j = (c_j - i d_j) / 2. A product of k ladder operators expands into 2^k
// phased strings (one choice of c or d per operator), summed with the scale
// 1 / 2^k into a Pauli linear combination; a basis state maps to the XOR of
// the X parts of the c strings of its occupied modes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/container/index_error.hpp"
#include "core/fermion/errors.hpp"
#include "core/fermion/operator/ladder_op.hpp"
#include "core/fermion/state/cmpnt_list.hpp"
#include "core/mappings/errors.hpp"
#include "core/qubit/mode.hpp"
#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/qubit/pauli/cmpnt_major/lincomb.hpp"
#include "core/qubit/state/cmpnt_list.hpp"
#include "core/utils/result.hpp"

namespace tolvane::mappings {

using fermion::FermionStateList;
using fermion::LadderOp;
using fermion::LadderProduct;
using fermion::ModeOutOfBounds;
using qubit::CmpntList;
using qubit::OwnedPauliLincomb;
using qubit::PhasedCmpntList;
using qubit::Qubits;
using qubit::QubitStateList;

// --- Bravyi-Kitaev index sets on n modes (a Fenwick tree over the modes)

// U(j): the modes whose qubits also hold the occupation of mode j; ascending.
std::vector<std::uint64_t> bk_update_set(std::uint64_t j, std::uint64_t n);
// P(j): the modes whose qubits hold the parity of modes 0 to j - 1;
// descending, empty for j = 0.
std::vector<std::uint64_t> bk_parity_set(std::uint64_t j);
// F(j) for odd j (empty for even j): the modes whose qubits hold the parity
// of the modes below j that mode j's own qubit also counts.
std::vector<std::uint64_t> bk_flip_set(std::uint64_t j);
// R(j): P(j) without F(j), in P's order (P(j) itself for even j).
std::vector<std::uint64_t> bk_remainder_set(std::uint64_t j);

// --- the mapper

// The most operators one product may have: 2^31 strings, each scaled by the
// exact 1 / 2^31.
inline constexpr std::size_t kMaxMappedProductLen = 31;

enum class MapperKind : std::uint8_t { JordanWigner, Parity, BravyiKitaev, Paraparticular };

// Expansions of up to this many strings are summed by direct comparison.
inline constexpr std::size_t kSmallExpansion = 64;

class FermionMapper {
 public:
  // The mapper of the kind on the register, mode j's letters written at
  // position q(j): entry j of `mode_ordering` when given (only the first n
  // entries are read; repeats are accepted, a later letter at a position
  // replacing an earlier one), else j.
  static Result<FermionMapper, ModeOrderingError> make(
      MapperKind kind, Qubits qubits, std::optional<std::span<const std::uint64_t>> mode_ordering);

  const Qubits& qubits() const noexcept { return c_.qubits(); }
  // The number of modes served: the qubit count.
  std::size_t n_mode() const noexcept { return c_.len(); }
  // Row j is c_j, respectively d_j.
  const CmpntList& c() const noexcept { return c_; }
  const CmpntList& d() const noexcept { return d_; }
  // The strings and phases of the last product expanded in the working
  // list: by map_ladder_product, and by the apply forms except for products
  // of one to six operators on one word, which expand on the stack and leave
  // it as it was.
  const PhasedCmpntList& scratch() const noexcept { return scratch_; }

  // Expands the product into the working list: string r is the product, left
  // to right, of d for operator s when bit s of r is 1 and c otherwise, with
  // its phase. A mode at or past n, then a product of more than
  // kMaxMappedProductLen operators, is refused before the list is touched.
  Status<MapProductError> map_ladder_product(const LadderProduct& ops);

  // The product as a Pauli linear combination: every string with i^phase / 2^k
  // (the parts of i^phase scaled one by one, so -1 and -i keep the negative
  // zero of their other part), equal strings summed, exact zeros removed.
  Result<OwnedPauliLincomb<ComplexVec>, MapProductError> apply_complex(const LadderProduct& ops);
  // Its real part: strings of phase 0 with 1 / 2^k, of phase 2 with -1 / 2^k,
  // the imaginary ones left out.
  Result<OwnedPauliLincomb<RealVec>, MapProductError> apply_real(const LadderProduct& ops);

  // Basis state `index` of the list as one qubit basis state on a copy of the
  // register.
  Result<QubitStateList, MapStateError> apply_state(const FermionStateList& states, std::size_t index) const;

 private:
  // map_ladder_product on a product already checked.
  void expand_into_scratch(const LadderProduct& ops);
  FermionMapper(CmpntList c, CmpntList d, PhasedCmpntList scratch)
      : c_(std::move(c)), d_(std::move(d)), scratch_(std::move(scratch)) {}

  template <class CV>
  Result<OwnedPauliLincomb<CV>, MapProductError> apply(const LadderProduct& ops);

  CmpntList c_;
  CmpntList d_;
  PhasedCmpntList scratch_;
};

}  // namespace tolvane::mappings
