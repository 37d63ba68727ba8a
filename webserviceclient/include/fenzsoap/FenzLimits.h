#pragma once
// Bounds on a printer's answers, which are outside input. Set on every context that reads one.
#include <cstddef>

struct soap;

namespace fenzsoap {

// Largest real answer: the media catalogue. 300 media types with our fixture's entries are 0.3 MB;
// entries with every optional member about 1.5 MB; the bound leaves four times that.
inline constexpr std::size_t kRecvMaxLength = 6 * 1024 * 1024;
// The deepest real answer is 10 levels with the envelope; room for schema growth, not for abuse.
inline constexpr unsigned kMaxLevel = 32;

// Sets the bounds, and makes an answer end where its Content-Length says (a chunked answer keeps
// its own framing).
void ApplyLimits(struct soap* soap);

} // namespace fenzsoap
