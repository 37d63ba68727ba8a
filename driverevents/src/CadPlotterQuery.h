#pragma once
// The CAD plotter-driver query (private capability 0x5048): names the plug-in after checking the
// calling CAD program's Drv folder against the plug-ins shipped beside this library.
#include <string>

#include "plat/WinTypes.h"

namespace driverevents {

inline constexpr plat::WORD CadPlotterQueryCode = 0x5048;

// "FileVersion" or "SpecialBuild" of a file's version marks; empty when unreadable.
std::wstring VersionText(const std::wstring& path, const wchar_t* key);

// 18 for a null output, 1 with the answer written, 0 without.
plat::DWORD CadPlotterQuery(void* output);

} // namespace driverevents
