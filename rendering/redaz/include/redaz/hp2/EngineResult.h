#pragma once
// The engine result word: every decoder step, command handler, escape state and drawing
// operation answers one; the bits are combined with OR.
#include <cstdint>

namespace rip::result {

inline constexpr std::uint32_t kGoOn = 0;
inline constexpr std::uint32_t kEndOfInput = 0x1;
inline constexpr std::uint32_t kCommandDone = 0x100;
inline constexpr std::uint32_t kIgnored = 0x400;
inline constexpr std::uint32_t kPolygonFull = 0x800;
inline constexpr std::uint32_t kTooMany = 0x10000;
inline constexpr std::uint32_t kBadCommand = 0x20000;
inline constexpr std::uint32_t kOutOfRange = 0x40000;
inline constexpr std::uint32_t kBufferFull = 0x200000; // ends the analysis
inline constexpr std::uint32_t kAutomatePending = 0x10000000;
inline constexpr std::uint32_t kAutomateDone = 0x20000000;
inline constexpr std::uint32_t kEndOfPage = 0x40000000;
inline constexpr std::uint32_t kErrorMask = 0xC70000;

inline constexpr bool IsError(std::uint32_t r) { return (r & kErrorMask) != 0; }

} // namespace rip::result
