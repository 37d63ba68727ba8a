#pragma once
// What a section's data needs of the kernel's heap beyond the default, by the kernel's own
// estimates.
#include <cstdint>
#include <string>

namespace pdlhost {

// The work memory the kernel's JPEG reader asks for the first image of a JPEG section (the
// largest of its row layouts); 0 when the bytes hold no JPEG header.
int64_t jpegWorkMemory(const std::string& head);

} // namespace pdlhost
