/*
 * Turns an invariant failure into a thrown Abort; neither overload returns.
 */
#include "core/utils/abort.hpp"

namespace tolvane {

void abort_call(std::string message) { throw Abort(std::move(message)); }

void abort_call(const char* message) { throw Abort(message); }

}  // namespace tolvane
