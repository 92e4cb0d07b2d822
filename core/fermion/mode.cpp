#include "core/fermion/mode.hpp"

namespace tolvane::fermion {

const char* modes_kind_name(ModesKind kind) noexcept {
  switch (kind) {
    case ModesKind::Count:
      return "Count";
    case ModesKind::SpinMajorPairs:
      return "SpinMajorPairs";
    case ModesKind::SpinMinorPairs:
      return "SpinMinorPairs";
  }
  // A byte cast into the enum can hold anything; the text is diagnostic only.
  return "Unknown";
}

std::string Modes::debug() const {
  return std::string("Modes(") + modes_kind_name(kind_) + "(" + std::to_string(n_) + "))";
}

}  // namespace tolvane::fermion
