#include "core/container/coeffs/unity.hpp"

#include "core/utils/text.hpp"

namespace tolvane {

std::string UnityVec::fmt() const {
  // Three bytes per element; a length no string can hold aborts instead of throwing length_error.
  check(n_ <= (std::string().max_size() - 2) / 3, "UnityVec too long to print");
  return "[" + join_n(n_, ", ", [](std::string& out, std::size_t) { out += '1'; }) + "]";
}

}  // namespace tolvane
