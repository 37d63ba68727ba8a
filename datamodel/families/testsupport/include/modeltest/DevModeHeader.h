#pragma once
// A DEVMODE with the driver's header, as the default DEVMODE writes it.
#include <cstddef>
#include <random>
#include <vector>

#include "devmode/DevMode.h"

namespace modeltest {

// The resolution that every model maps.
inline constexpr plat::SHORT kAutomaticResolution = 999;

// The header and the default-only fields; every setting field 0 but the resolution.
PlotDevMode HeaderOnlyDevMode(plat::SHORT resolutionInDpi = 0);

// The DEVMODE's bytes, cut or padded with zeros to `size`.
std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size = devmode::kTotalSize);

// A header-only DEVMODE whose private fields after the ticket-generation flag are spoilt: a third
// of their bytes drawn from `random`, mostly below `smallValues`, now and then any byte. The
// private size field stays right, so the families read it.
PlotDevMode FuzzedDevMode(std::mt19937& random, unsigned smallValues);

// `count` copies of the DEVMODE cut to random sizes below the whole (from `seed`); those long
// enough to pass on size alone have a byte of the private header spoilt.
std::vector<std::vector<std::byte>> ShortOrSpoiltCopies(const PlotDevMode& devmode, unsigned seed, int count);

} // namespace modeltest
