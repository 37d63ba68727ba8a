#pragma once
// Copying a DEVMODE into one of possibly another size and version. Every DEVMODE is a
// byte buffer with its size; a DEVMODE whose declared dmSize + dmDriverExtra exceed the
// bytes given, or that is too short to hold its header, is refused, and no copy ever
// reads or writes outside the buffers given.
#include "plat/WinTypes.h"

#include <cstdint>
#include <span>

using DevModeBytes = std::span<const std::uint8_t>;
using MutableDevModeBytes = std::span<std::uint8_t>;

// Versions and private sizes the conversion answers with.
struct DriverVersionInfo {
    plat::WORD driverVersion { 0x0400 };
    plat::WORD driverExtra { 3780 };
    plat::WORD driverVersion351 { 0x0350 };
    plat::WORD driverExtra351 { 3780 };
};

// Conversion modes of CommonConvertDevMode.
inline constexpr plat::DWORD CDM_CONVERT = 1;
inline constexpr plat::DWORD CDM_CONVERT351 = 2;
inline constexpr plat::DWORD CDM_DRIVER_DEFAULT = 4;

// Results of CommonConvertDevMode.
inline constexpr int kConvertFailed = 0;
inline constexpr int kConvertDone = 1;
inline constexpr int kConvertNotHandled = 2;

// 0 for a missing DEVMODE (or one too short to hold dmSize); 0x0320 for dmSize 188,
// 0x0400 for 212, 0x0401 for 220, otherwise the DEVMODE's own dmSpecVersion.
plat::WORD DevModeSpecVersion(DevModeBytes devMode);

// Copies `in` into `out`, each part bounded by the smaller of the two; out keeps its
// sizes and driver version and takes its dmSpecVersion from its own size. Returns the
// public bytes copied plus the smaller private size, or -1 (out unchanged) for a refused
// or version-less DEVMODE. mergeMode 1 copies the whole private part even when both
// declare the same private size; otherwise the private size fields decide.
int MergeDevMode(DevModeBytes in, MutableDevModeBytes out, int mergeMode);

// The conversion core: 0 failed (last error set), 1 done, 2 left to the caller (mode 4
// with room for the default DEVMODE, or an unknown mode). *bytesNeeded is the size of
// out on entry and the size needed on return.
int CommonConvertDevMode(DevModeBytes in, MutableDevModeBytes out, plat::LONG* bytesNeeded, plat::DWORD mode,
    const DriverVersionInfo& versionInfo);

// Copies `in` into `out`. Without a reference (empty), verbatim: in.dmSize +
// in.dmDriverExtra bytes. With one, out takes the smaller public part and the smaller
// private part of the two, then receives the merge. Returns 1 or 0; on a refused
// argument nothing is written and the last error is ERROR_INVALID_PARAMETER, or
// ERROR_INSUFFICIENT_BUFFER when out is too small.
plat::BOOL XWBConvertDevModeOut(DevModeBytes in, DevModeBytes reference, MutableDevModeBytes out, int mergeMode);
