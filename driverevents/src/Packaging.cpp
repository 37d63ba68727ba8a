/*
 * Keeps an unpacked packaging folder beside the driver library in step with driver installation
 * and removal. On initialization DriverEvent replaces the folder from its zip archive and then
 * runs the installer program, waiting a limited time for its exit. On deletion it removes the
 * folder unless a listed printer driver uses the same configuration file.
 */
#include "Packaging.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Decompressor.h"
#include "foundation/ModuleNaming.h"
#include "plat/DebugOutput.h"
#include "plat/Process.h"
#include "plat/Sync.h"
#include "plat/Text.h"

namespace driverevents {
namespace {

namespace fs = std::filesystem;

// Callers append file names directly, so the folder text is expected to end with a separator.
// Empty means it could not be found.
std::wstring LibraryFolder()
{
    wchar_t folder[260] {};
    if (!GetModuleFolder(module_id::SpoolerUi, folder, 260))
        return {};
    return folder;
}

unsigned InstallerTimeoutSeconds()
{
    if (const char* value = std::getenv("QEL_GDICP_TIMEOUT_SECONDS")) {
        char* end = nullptr;
        const unsigned long parsed = std::strtoul(value, &end, 10);
        // The whole text must be a number from 1 to 86400: "90" is taken, while "90s", "0" and
        // "86401" give the default. The upper limit also keeps the later conversion to
        // milliseconds within 32 bits.
        if (end != value && *end == '\0' && parsed > 0 && parsed <= 86400)
            return static_cast<unsigned>(parsed);
    }
    return DefaultInstallerTimeoutSeconds;
}

bool AnotherDriverSharesConfig(const wchar_t* configFile)
{
    plat::DWORD needed = 0, returned = 0;
    // Success without a buffer means there are no drivers to list.
    if (plat::EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &returned))
        return false;
    if (plat::GetLastError() != plat::ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return false;
    std::vector<plat::BYTE> buffer(needed);
    if (!plat::EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &returned) || returned == 0)
        return false;
    const auto* drivers = reinterpret_cast<const plat::DRIVER_INFO_2W*>(buffer.data());
    for (plat::DWORD i = 0; i < returned; ++i)
        if (drivers[i].pConfigFile && std::wstring_view(drivers[i].pConfigFile) == configFile)
            return true;
    return false;
}

} // namespace

void RemovePackaging()
{
    const std::wstring folder = LibraryFolder();
    // Without this check the relative name would be deleted from the current directory.
    if (folder.empty())
        return;
    std::error_code error;
    fs::remove_all(fs::path(plat::ToUtf8(folder + L"qelkpx2packaging")), error);
}

void DeployPackaging(bool withRemoval)
{
    const std::wstring folder = LibraryFolder();
    if (withRemoval) {
        RemovePackaging();
        plat::OutputDebugStringW(L"VIRELL:deploy3rdParties with upgrade");
    } else {
        plat::OutputDebugStringW(L"VIRELL:deploy3rdParties");
    }
    if (folder.empty())
        return;
    std::error_code error;
    // The link itself is examined, so even a dangling link counts as present and prevents
    // unpacking.
    if (!withRemoval && fs::exists(fs::symlink_status(fs::path(plat::ToUtf8(folder + L"qelkpx2packaging")), error)))
        return;
    const std::wstring archive = folder + L"qelkpx2packaging.zip";
    // The default target is the archive path without ".zip", the very folder that RemovePackaging
    // deletes.
    Decompressor decompressor(archive.c_str());
    decompressor.ExtractAll();
}

void RunInstaller()
{
    wchar_t installer[260] {};
    if (!GetModulePath(module_id::SpoolerUi, module_id::GdiInstaller, installer, 260))
        return;
    std::wstring workingFolder(installer);
    workingFolder.resize(workingFolder.rfind(L'/'));
    plat::PROCESS_INFORMATION process {};
    // No handle is inherited by the child (the platform never passes any).
    if (!plat::CreateProcessW(installer, {}, plat::CREATE_NO_WINDOW | plat::NORMAL_PRIORITY_CLASS,
            workingFolder.c_str(), &process))
        return;
    plat::WaitForInputIdle(process.hProcess, plat::INFINITE);
    // A hanging installer must not hold the spooler's thread forever; it is not killed either.
    plat::WaitForSingleObject(process.hProcess, InstallerTimeoutSeconds() * 1000u);
    // Closing the handles does not end the installer, which may still be running after a timeout.
    plat::CloseHandle(process.hThread);
    plat::CloseHandle(process.hProcess);
}

int DriverEvent(int event, const plat::DRIVER_INFO_3W* info)
{
    if (event == DRIVER_EVENT_INITIALIZE) {
        // The fresh files are put in place before the installer starts.
        DeployPackaging(true);
        RunInstaller();
    } else if (event == DRIVER_EVENT_DELETE && info) {
        if (!info->pConfigFile || !AnotherDriverSharesConfig(info->pConfigFile))
            RemovePackaging();
    }
    return 1;
}

} // namespace driverevents
