#include "core/utils/abort.hpp"

namespace tolvane {

void abort_call(std::string message) { throw Abort(std::move(message)); }

}  // namespace tolvane
