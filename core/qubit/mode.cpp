#include "core/qubit/mode.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace tolvane::qubit {

namespace {

constexpr std::uint64_t kMaxLabel = std::numeric_limits<std::uint64_t>::max();

bool range_fits(std::uint64_t offset, std::size_t n) noexcept {
  return n == 0 || n - 1 <= kMaxLabel - offset;
}

// Position of the first label that repeats an earlier one, walking in list
// order, or labels.size() when all differ. Sorting keeps the cost at
// n log n whatever labels a caller passes.
std::size_t first_repeat(const std::vector<std::uint64_t>& labels) {
  std::vector<std::pair<std::uint64_t, std::size_t>> sorted;
  sorted.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) sorted.emplace_back(labels[i], i);
  std::sort(sorted.begin(), sorted.end());
  std::size_t first = labels.size();
  // Within a run of equal labels the second entry is the first repeat of that label.
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (sorted[k].first == sorted[k - 1].first && (k < 2 || sorted[k - 2].first != sorted[k].first))
      first = std::min(first, sorted[k].second);
  }
  return first;
}

}  // namespace

[[gnu::noinline]] Qubits::Qubits(const Qubits& other) = default;
[[gnu::noinline]] Qubits::Qubits(Qubits&& other) noexcept = default;
[[gnu::noinline]] Qubits& Qubits::operator=(const Qubits& other) = default;
[[gnu::noinline]] Qubits& Qubits::operator=(Qubits&& other) noexcept = default;
Qubits::~Qubits() = default;

Qubits::Qubits(Range r) : v_(r) {
  check(range_fits(r.offset, r.n), "qubit range passes the largest 64-bit label");
}

Result<Qubits, LabelOverflow> Qubits::from_offset(std::uint64_t offset, std::size_t n) {
  if (!range_fits(offset, n)) return err(LabelOverflow{offset, n});
  if (offset == 0) return Qubits(Count{n});
  return Qubits(Range{offset, n});
}

Result<Qubits, QubitsError> Qubits::from_inds(std::vector<std::uint64_t> labels) {
  const std::size_t m = labels.size();
  if (m == 0) return Qubits(Count{0});
  const std::uint64_t d = labels[0];
  // A run d, d+1, ..., d+m-1 cannot repeat a label; it may end at the
  // largest label, as a range from that offset may.
  bool contiguous = range_fits(d, m);
  for (std::size_t i = 1; contiguous && i < m; ++i) contiguous = labels[i] == d + i;
  if (contiguous) {
    if (d == 0) return Qubits(Count{m});
    return Qubits(Range{d, m});
  }
  const std::size_t rep = first_repeat(labels);
  if (rep != m) return err(QubitsError::DuplicateMode{labels[rep]});
  return Qubits(Inds{std::move(labels)});
}

Qubits Qubits::from_hilbert_space_dim(std::uint64_t dim) noexcept {
  if (dim == 0) return Qubits(Count{0});
  return Qubits(Count{static_cast<std::size_t>(std::bit_width(dim - 1))});
}

std::size_t Qubits::len() const noexcept {
  switch (v_.index()) {
    case 0:
      return std::get<Count>(v_).n;
    case 1:
      return std::get<Range>(v_).n;
    default:
      return std::get<Inds>(v_).labels.size();
  }
}

Result<std::uint64_t, OutOfBounds> Qubits::get(std::size_t i) const {
  if (i >= len()) return err(OutOfBounds{i, len(), IndexKind::Mode});
  return label(i);
}

std::uint64_t Qubits::label(std::size_t i) const {
  check(i < len(), "qubit position past the register");
  switch (v_.index()) {
    case 0:
      return i;
    case 1:
      return std::get<Range>(v_).offset + i;
    default:
      return std::get<Inds>(v_).labels[i];
  }
}

bool Qubits::max_label(std::uint64_t& out) const noexcept {
  const std::size_t n = len();
  if (n == 0) return false;
  switch (v_.index()) {
    case 0:
      out = n - 1;
      break;
    case 1:
      out = std::get<Range>(v_).offset + (n - 1);
      break;
    default: {
      const auto& l = std::get<Inds>(v_).labels;
      out = *std::max_element(l.begin(), l.end());
    }
  }
  return true;
}

std::vector<std::uint64_t> Qubits::collect_range(std::size_t a, std::size_t b) const {
  std::vector<std::uint64_t> out;
  if (b <= a) return out;
  check(b <= len(), "label range past the register");
  out.reserve(b - a);
  for (std::size_t i = a; i < b; ++i) out.push_back(label(i));
  return out;
}

}  // namespace tolvane::qubit
