#pragma once
// A DEVMODE with the driver's header, as the default DEVMODE writes it.
#include <cstddef>
#include <vector>

#include "devmode/DevMode.h"

namespace modeltest {

// The resolution that every model maps.
inline constexpr plat::SHORT kAutomaticResolution = 999;

// The header and the default-only fields; every setting field 0 but the resolution.
PlotDevMode HeaderOnlyDevMode(plat::SHORT resolutionInDpi = 0);

// The DEVMODE's bytes, cut or padded with zeros to `size`.
std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size = devmode::kTotalSize);

// `count` copies of the DEVMODE cut to random sizes below the whole (from `seed`); those long
// enough to pass on size alone have a byte of the private header spoilt.
std::vector<std::vector<std::byte>> ShortOrSpoiltCopies(const PlotDevMode& devmode, unsigned seed, int count);

} // namespace modeltest
