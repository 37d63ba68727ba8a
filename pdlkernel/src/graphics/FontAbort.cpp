/*
 * Holds one atomic status word for the whole process; set replaces the earlier value instead of
 * adding bits to it.
 */
#include "graphics/FontAbort.h"

#include <atomic>

namespace fontabort {
namespace {
std::atomic<uint32_t> g_flag { 0 };
}

uint32_t flag() { return g_flag.load(std::memory_order_relaxed); }
void set(uint32_t value) { g_flag.store(value, std::memory_order_relaxed); }
void clearAtSectionStart() { g_flag.store(0, std::memory_order_relaxed); }

} // namespace fontabort
