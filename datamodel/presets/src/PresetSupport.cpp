/*
 * Builds the log and debugger texts for family presets that fall back or cannot be read, and
 * registers the five preset families. installPresetFamilies() runs the five Install functions in a
 * fixed order under one lock, once while this file's statics are initialised and again on each
 * explicit call.
 */
#include "PresetSupport.h"

#include <mutex>

#include "foundation/LogClient.h"
#include "plat/DebugOutput.h"
#include "presets/FamilyPresetSetting.h"

namespace vexa {

namespace preset_support {

void InstallJob();
void InstallLayout();
void InstallFinishing();
void InstallImage();
void InstallMedia();

void LogFallback(const wchar_t* family, const wchar_t* what)
{
    const std::wstring text = std::wstring(family) + L"PresetSetting: " + what + L"; the preset falls back.";
    LogClient::Log(GetLogger(), L"DataModel", text.c_str(), 2);
}

void TraceRejectedRecord(const wchar_t* family)
{
    const std::wstring text
        = std::wstring(L"\r\ncatch(RegistryOperationFailure& - PresetConfig: create ") + family + L" presets\r\n)";
    plat::OutputDebugStringW(text.c_str());
}

void LogSkippedRecord(const wchar_t* family, const std::wstring& name)
{
    const std::wstring text = std::wstring(family) + L" custom preset cannot be read, skipped: ";
    LogClient::LogWithText(GetLogger(), L"DataModel", text.c_str(), name.c_str(), 2);
}

namespace {
// Registers at load as well; the explicit call covers an unlucky order of static initialisers.
const bool g_installed = (installPresetFamilies(), true);
} // namespace

} // namespace preset_support

void installPresetFamilies()
{
    // A local static exists from the first call on, even when that call comes from another file's
    // static initialiser.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // Nothing skips a repeated call, so each Install function must bear running more than once.
    preset_support::InstallJob();
    preset_support::InstallLayout();
    preset_support::InstallFinishing();
    preset_support::InstallImage();
    preset_support::InstallMedia();
}

} // namespace vexa
