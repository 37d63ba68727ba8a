#pragma once
// Whether bytes from outside hold one of this driver's DEVMODEs.
#include <cstddef>
#include <span>

namespace vexa {

// A DEVMODE that the families may read: at least the driver's 2624 bytes, the public size 220,
// the announced size within the bytes given and covering the private fields, the private
// signature "MRVO" and private version 1.
bool isReadableDevMode(std::span<const std::byte> bytes);

} // namespace vexa
