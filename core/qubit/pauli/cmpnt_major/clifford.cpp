#include "core/qubit/pauli/cmpnt_major/clifford.hpp"

#include <algorithm>
#include <iterator>

#include "core/qubit/pauli/cmpnt_major/cmpnt_list.hpp"
#include "core/utils/text.hpp"

namespace tolvane::qubit {

// ---------------------------------------------------------------------------
// Clifford gates

std::string CliffordGateOp::fmt() const {
  switch (kind) {
    case CliffordGate::H:
      return "H(" + std::to_string(a) + ")";
    case CliffordGate::S:
      return "S(" + std::to_string(a) + ")";
    case CliffordGate::CX:
      return "CX(" + std::to_string(a) + ", " + std::to_string(b) + ")";
  }
  abort_call("unknown Clifford gate kind");
}

std::string fmt_clifford_gates(const CliffordGateList& gates) {
  return join(gates, ", ", [](std::string& out, const CliffordGateOp& g) { out += g.fmt(); });
}

Status<OutOfBounds> check_clifford_gates(const CliffordGateList& gates, std::size_t n_qubit) {
  for (const CliffordGateOp& g : gates) {
    // A kind outside the enum must stop the call here, before any string changes.
    if (g.kind != CliffordGate::H && g.kind != CliffordGate::S && g.kind != CliffordGate::CX)
      abort_call("unknown Clifford gate kind " + std::to_string(static_cast<std::size_t>(g.kind)));
    if (g.a >= n_qubit) return err(OutOfBounds{g.a, n_qubit, IndexKind::Mode});
    if (g.kind == CliffordGate::CX && g.b >= n_qubit) return err(OutOfBounds{g.b, n_qubit, IndexKind::Mode});
  }
  return {};
}

// ---------------------------------------------------------------------------
// Clifford conjugation

namespace {

// The gates act on bit columns of a string's two rows, a few word operations
// per gate. Returns 1 when the gate flips the string's sign. Positions are
// below the register's qubit count (checked with the gate list).
template <CliffordGate K>
inline std::uint64_t conj_gate(std::uint64_t* x, std::uint64_t* z, const CliffordGateOp& g) {
  const std::size_t wa = g.a / 64, ba = g.a % 64;
  const std::uint64_t xa = (x[wa] >> ba) & 1, za = (z[wa] >> ba) & 1;
  if constexpr (K == CliffordGate::H) {
    // X and Z exchange; Y becomes -Y.
    const std::uint64_t d = (xa ^ za) << ba;
    x[wa] ^= d;
    z[wa] ^= d;
    return xa & za;
  } else if constexpr (K == CliffordGate::S) {
    // X becomes Y, Y becomes -X.
    z[wa] ^= xa << ba;
    return xa & za;
  } else {
    if (g.a == g.b) {
      // Control and target are one position: of the pair rule (XX -> XI,
      // YY -> -XZ, ZZ -> IZ) the control's half is written first where it
      // changes and a changed target's half overwrites it, so Y becomes -Z
      // and X and Z become I.
      const std::uint64_t mask = std::uint64_t{1} << ba;
      x[wa] &= ~mask;
      z[wa] = (z[wa] & ~mask) | ((xa & za) << ba);
      return xa & za;
    }
    const std::size_t wb = g.b / 64, bb = g.b % 64;
    const std::uint64_t xb = (x[wb] >> bb) & 1, zb = (z[wb] >> bb) & 1;
    // The target's X gains the control's, the control's Z the target's; XZ
    // and YY pick up a sign (they become -YY and -XZ).
    x[wb] ^= xa << bb;
    z[wa] ^= zb << ba;
    return xa & zb & (xb ^ za ^ 1);
  }
}

// Calls f with the gate's kernel; the kind is known inside it, so a loop
// over strings in f runs without a branch on the kind.
template <class F>
decltype(auto) with_gate_kernel(const CliffordGateOp& g, F&& f) {
  switch (g.kind) {
    case CliffordGate::H:
      return f([&](std::uint64_t* x, std::uint64_t* z) { return conj_gate<CliffordGate::H>(x, z, g); });
    case CliffordGate::S:
      return f([&](std::uint64_t* x, std::uint64_t* z) { return conj_gate<CliffordGate::S>(x, z, g); });
    case CliffordGate::CX:
      return f([&](std::uint64_t* x, std::uint64_t* z) { return conj_gate<CliffordGate::CX>(x, z, g); });
  }
  abort_call("unknown Clifford gate kind");
}

// Strings conjugated a block at a time, gate by gate within the block: the
// block's rows stay in cache across the gates, and the strings of one gate's
// pass do not wait on one another. 256 strings of 130 qubits are 12 KiB of
// X and Z words, which L1 keeps across all 390 gates of
// BM_ConjCliffordList/130: in callgrind's model of this machine's caches
// (L1d 48 KiB) a call misses L1 7,524 times at 128 and at 256, each line
// once, and 10,136 times at 512, with 137.6, 137.3 and 137.3 million
// instructions. The time is flat across the three (fastest of 40
// interleaved runs at 128, 256, 512: 8.86, 8.72, 9.00 ms at 130 qubits,
// 2.80, 2.88, 2.77 ms at 40), so 256 stays, the largest block whose rows
// L1 keeps at 130 qubits.
constexpr std::size_t kConjBlock = 256;

}  // namespace

bool CmpntList::conj_checked(std::size_t i, const CliffordGateList& gates) {
  std::uint64_t* const x = xrow_mut(i);
  std::uint64_t* const z = zrow_mut(i);
  std::uint64_t sign = 0;
  for (const CliffordGateOp& g : gates) sign ^= with_gate_kernel(g, [&](auto kernel) { return kernel(x, z); });
  return sign != 0;
}

Result<bool, OutOfBounds> CmpntList::conj_clifford(std::size_t i, const CliffordGateList& gates) {
  check(i < len(), "Pauli string index past the list");
  TOLVANE_TRY(check_clifford_gates(gates, n_qubit()));
  return conj_checked(i, gates);
}

Result<SignVec, OutOfBounds> CmpntList::conj_clifford_list(const CliffordGateList& gates) {
  TOLVANE_TRY(check_clifford_gates(gates, n_qubit()));
  const std::size_t n = len();
  BitVec signs = BitVec::zeros(n);
  // A gate needs a qubit, so with any gate the rows hold words.
  if (n == 0 || gates.empty()) return SignVec(std::move(signs));
  const std::size_t nw = n_word();
  std::uint64_t* const xs = xrow_mut(0);
  std::uint64_t* const zs = zrow_mut(0);
  std::uint64_t flips[kConjBlock / 64];
  for (std::size_t lo = 0; lo < n; lo += kConjBlock) {
    const std::size_t hi = std::min(n, lo + kConjBlock);
    std::fill(std::begin(flips), std::end(flips), 0);
    for (const CliffordGateOp& g : gates) {
      with_gate_kernel(g, [&](auto kernel) {
        for (std::size_t w = 0; lo + 64 * w < hi; ++w) {
          // Gathered in a register: a chain through memory would hold up every string.
          std::uint64_t acc = 0;
          const std::size_t first = lo + 64 * w, last = std::min(hi, first + 64);
          for (std::size_t i = first; i < last; ++i) acc |= kernel(xs + i * nw, zs + i * nw) << (i - first);
          flips[w] ^= acc;
        }
      });
    }
    for (std::size_t i = lo; i < hi; ++i)
      if ((flips[(i - lo) / 64] >> ((i - lo) % 64)) & 1) signs.set(i, true);
  }
  return SignVec(std::move(signs));
}

}  // namespace tolvane::qubit
