#pragma once
// Bounds on what the printer and the registry hand to the accounting code.
#include <cstddef>

namespace vexa::accounting_limits {

// The largest accounting document accepted from the printer or the registry (bytes).
inline constexpr std::size_t MaxDocumentBytes = 1024 * 1024;
// The deepest chain of dependent fields; a field that would lie deeper is dropped.
inline constexpr int MaxFieldDepth = 64;

} // namespace vexa::accounting_limits
