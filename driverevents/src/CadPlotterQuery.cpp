/*
 * Writes a tag and a plug-in name to the caller's buffer once the running program qualifies.
 * CadPlotterQuery accepts splwow64.exe at once; another program needs a Drv folder beside it that
 * holds an installed plug-in. The version texts of that plug-in, read by VersionText, are then
 * used to find its equal among the shipped files. Such a match can lead to a copy into Drv, but
 * the answer is written with or without one.
 */
#include "CadPlotterQuery.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/ModuleNaming.h"
#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/VersionInfo.h"

namespace driverevents {
namespace {

namespace fs = std::filesystem;

constexpr plat::WORD kAnswerTag = 0x5049;
constexpr char kPlugInName[] = "qelgdi7";

std::wstring Lower(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// The buffer must hold 10 bytes: 2 for the tag, then the 7 characters of the name and its
// terminating zero, which sizeof counts. The copies are bytewise, so the buffer needs no
// alignment.
void WriteAnswer(void* output)
{
    auto* bytes = static_cast<unsigned char*>(output);
    std::memcpy(bytes, &kAnswerTag, sizeof kAnswerTag);
    std::memcpy(bytes + sizeof kAnswerTag, kPlugInName, sizeof kPlugInName);
}

// Gives the first entry that fits, in whatever order the directory lists them. Both tests are
// case-sensitive and match anywhere in the text. A folder that cannot be read gives no result.
std::optional<fs::path> InstalledPlugIn(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = plat::FromUtf8(it->path().filename().string());
        const std::wstring extension = plat::FromUtf8(it->path().extension().string());
        if (name.find(L"qelgdi") != std::wstring::npos && extension.find(L".hdi") != std::wstring::npos)
            return it->path();
    }
    return std::nullopt;
}

std::optional<fs::path> ShippedPlugIn(const fs::path& folder, const std::wstring& fileVersion,
    const std::wstring& specialBuild)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::wstring stem = Lower(plat::FromUtf8(it->path().stem().string()));
        const std::wstring extension = Lower(plat::FromUtf8(it->path().extension().string()));
        // Unlike the test for the installed plug-in, this one ignores case and needs the texts at
        // the start: "QELKPX2GDI7.HDI" passes, "my-qelkpx2gdi.hdi" does not.
        if (stem.rfind(L"qelkpx2gdi", 0) != 0 || extension.rfind(L".hdi", 0) != 0)
            continue;
        const std::wstring path = plat::FromUtf8(it->path().string());
        if (VersionText(path, L"FileVersion") == fileVersion && VersionText(path, L"SpecialBuild") == specialBuild)
            return it->path();
    }
    return std::nullopt;
}

// A bare file name as the loader resolves it: beside the program.
fs::path BesideProgram(const fs::path& program, const fs::path& fileName)
{
    return program.parent_path() / fileName;
}

} // namespace

std::wstring VersionText(const std::wstring& path, const wchar_t* key)
{
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<unsigned char> block(size);
    if (!plat::GetFileVersionInfoW(path.c_str(), handle, size, block.data()))
        return {};
    void* pairs = nullptr;
    plat::UINT length = 0;
    if (!plat::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &pairs, &length))
        return {};
    // The translation block is a list of 16-bit pairs, language then code page, and length counts
    // its bytes. It is copied out because length is reused by the queries below.
    std::vector<plat::WORD> words(length / sizeof(plat::WORD));
    std::memcpy(words.data(), pairs, words.size() * sizeof(plat::WORD));
    std::wstring result;
    // The words 0x0409 and 0x04b0 with the key FileVersion ask for
    // \StringFileInfo\040904b0\FileVersion. Each hit replaces the one before, so the last pair
    // wins; a pair without the text ends the loop and keeps what was found. An odd word at the end
    // is ignored.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        wchar_t query[128];
        std::swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", words[i], words[i + 1], key);
        void* text = nullptr;
        if (!plat::VerQueryValueW(block.data(), query, &text, &length))
            break;
        result = static_cast<const wchar_t*>(text);
    }
    return result;
}

plat::DWORD CadPlotterQuery(void* output)
{
    if (!output)
        return 18;
    wchar_t program[260] {};
    // The error is cleared first so that the test below sees only what this call set. A path cut
    // to fit the buffer is reported through the last error, and no decision may rest on such a
    // path.
    plat::SetLastError(plat::ERROR_SUCCESS);
    plat::GetModuleFileNameW(nullptr, program, 260);
    if (plat::GetLastError() == plat::ERROR_INSUFFICIENT_BUFFER)
        return 0;
    const std::wstring programPath(program);
    if (programPath.find(L"splwow64.exe") != std::wstring::npos) {
        WriteAnswer(output);
        return 1;
    }
    const fs::path programFile(plat::ToUtf8(programPath));
    const fs::path drv = programFile.parent_path() / "Drv";
    std::error_code error;
    if (!fs::is_directory(drv, error))
        return 0;
    const auto installed = InstalledPlugIn(drv);
    if (!installed)
        return 0;
    wchar_t installer[260] {};
    if (!GetModulePath(module_id::SpoolerUi, module_id::GdiInstaller, installer, 260))
        return 0;
    const fs::path shippedFolder = fs::path(plat::ToUtf8(installer)).parent_path();
    const std::wstring installedPath = plat::FromUtf8(installed->string());
    const std::wstring fileVersion = VersionText(installedPath, L"FileVersion");
    const std::wstring specialBuild = VersionText(installedPath, L"SpecialBuild");
    // This is a literal mark in the version data. The empty text of an unreadable file is a
    // different value and does not stop the query here.
    if (fileVersion == L"Unavailable" || specialBuild == L"Unavailable")
        return 0;
    if (const auto shipped = ShippedPlugIn(shippedFolder, fileVersion, specialBuild)) {
        const std::wstring byName
            = VersionText(plat::FromUtf8(BesideProgram(programFile, shipped->filename()).string()), L"SpecialBuild");
        // The comparison is by UTF-16 code units in text order, not by number, so "9" ranks above
        // "10". When no such file lies beside the program, byName is empty and never greater, so
        // nothing is copied.
        const std::u16string left = plat::ToUtf16(byName), right = plat::ToUtf16(specialBuild);
        if (byName != L"Unavailable" && left > right)
            fs::copy_file(*shipped, drv / "qelgditestfile.tmp", fs::copy_options::none, error);
    }
    WriteAnswer(output);
    return 1;
}

} // namespace driverevents
