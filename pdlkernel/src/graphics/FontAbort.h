#pragma once
// The process-wide status the font engine's memory callbacks set when the host refuses memory
// (4); every text operation ORs it into its result. The graphics layer of a section clears it when
// it is made (VurnLight's constructor), so one refusal does not fail every later text job of a
// long-lived host.
#include <cstdint>

namespace fontabort {

constexpr uint32_t kMemoryRefused = 4;

uint32_t flag();
void set(uint32_t value);
// Called when a section's graphics layer is made.
void clearAtSectionStart();

} // namespace fontabort
