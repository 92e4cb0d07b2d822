#pragma once

// Which of its two paths an operation with a fast path takes. Both give the
// same bits; `Auto` picks by size and input, and the test-only module forces
// each of the others so that tests can compare them.

namespace tolvane {

enum class PathChoice { Auto, Plain, Fast };

}  // namespace tolvane
