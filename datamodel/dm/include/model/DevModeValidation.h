#pragma once
// Checking a caller's DEVMODE against the driver: the driver's default, laid over by the
// printer's own default DEVMODE and then by the caller's, each public field taken only when its
// value is valid, the page resolved to one the printer offers, the private part carried.
#include <cstdint>
#include <span>

#include "devmode/DevMode.h"
#include "plat/WinTypes.h"

namespace vexa {

// Page width and length, then the printable rectangle from the page's top-left corner; microns.
struct PrintableArea {
    std::int32_t width;
    std::int32_t length;
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
static_assert(sizeof(PrintableArea) == 24);

// Result bits besides the DM_ORIENTATION, DM_COLOR and DM_COLLATE field flags.
inline constexpr plat::DWORD kColorAdjustmentRepaired = 1u << 29;
// Every field refused: the answer for a missing printer, input or output of one pass.
inline constexpr plat::DWORD kAllFieldsRefused = 0x1AF3F;

// A caller's DEVMODE as the bytes it declares (dmSize + dmDriverExtra, at least its header).
std::span<const std::uint8_t> DeclaredDevMode(const plat::DEVMODEW* devMode);

// 1 when every member is within the system's limits; otherwise 0 after repairing the block.
int CheckColorAdjustment(plat::COLORADJUSTMENT* adjustment);

// One pass: `input` (its declared bytes) over `output` (2624 bytes of the driver's DEVMODE).
// Returns the mask of refused fields; 0 and `output` unchanged for an input without the
// driver's private part.
plat::DWORD ValidateDevModeInto(plat::HANDLE printer, std::span<const std::uint8_t> input, PlotDevMode* output,
    PrintableArea* area);

// `output` receives the printer's default DEVMODE, validated against the printer's own default
// DEVMODE and then against `input` (may be empty). 0 without a printer or output; the system's
// error code when the printer's information cannot be read.
plat::DWORD ValidatePlotDevMode(plat::HANDLE printer, std::span<const std::uint8_t> input, PlotDevMode* output,
    PrintableArea* area);

} // namespace vexa
