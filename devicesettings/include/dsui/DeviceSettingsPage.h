#pragma once
// The caller's page record of the device-settings exports and its item rows:
// fixed layouts, UTF-16 text fields.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plat/WinTypes.h"

namespace dsui {

inline constexpr std::size_t PageTextUnits = 260;

struct DeviceSettingsItem {
    std::uint32_t callerTag; // the caller's; never touched
    char16_t elementId[PageTextUnits]; // set by the caller
    char16_t elementText[PageTextUnits]; // written by the exports
    std::uint32_t elementEnabled; // 1 or 0, written by the exports
};

struct DeviceSettingsPage {
    plat::HANDLE printerHandle;
    char16_t hostName[PageTextUnits];
    std::int32_t languageIndex;
    std::uint8_t callerPart[604]; // the caller's; never touched
    DeviceSettingsItem* itemRows;
    std::uint32_t itemCount;
};

static_assert(sizeof(plat::HANDLE) == 8);
static_assert(offsetof(DeviceSettingsItem, elementId) == 4);
static_assert(offsetof(DeviceSettingsItem, elementText) == 524);
static_assert(offsetof(DeviceSettingsItem, elementEnabled) == 1044);
static_assert(sizeof(DeviceSettingsItem) == 1048);
static_assert(offsetof(DeviceSettingsPage, hostName) == 8);
static_assert(offsetof(DeviceSettingsPage, languageIndex) == 528);
static_assert(offsetof(DeviceSettingsPage, callerPart) == 532);
static_assert(offsetof(DeviceSettingsPage, itemRows) == 1136);
static_assert(offsetof(DeviceSettingsPage, itemCount) == 1144);
// The record may be longer; the exports touch nothing past byte 1147.
static_assert(offsetof(DeviceSettingsPage, itemCount) + sizeof(std::uint32_t) == 1148);

// Writes text into a field of 260 units: at most 259 units and a zero, cut
// before a surrogate pair that would not fit whole.
void CopyPageText(std::wstring_view text, char16_t (&field)[PageTextUnits]);

} // namespace dsui

extern "C" {
QEL_EXPORT void GetDeviceSettingsTitle(plat::HANDLE printerHandle, wchar_t* buffer, int bufferLength);
QEL_EXPORT void OnInitDlg(dsui::DeviceSettingsPage** page);
QEL_EXPORT void OnConnectDlg(dsui::DeviceSettingsPage** page);
QEL_EXPORT void OnConfigureDlg(dsui::DeviceSettingsPage** page);
}
