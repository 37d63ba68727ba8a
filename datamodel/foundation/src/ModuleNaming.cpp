/*
 * Maps module ids to file names and builds paths from them for sibling modules, job files,
 * thumbnails and help files. A sibling's path comes from the loader's path of the calling module,
 * cut after its last '/', with the target's name appended. Append measures before it writes, so a
 * text that does not fit leaves the buffer as it was.
 */
#include "foundation/ModuleNaming.h"

#include <climits>
#include <cwchar>
#include <string_view>

#include "plat/Loader.h"
#include "plat/Memory.h"
#include "plat/TempFolder.h"

namespace {

struct ModuleEntry {
    int id;
    const wchar_t* name;
};

// The common prefix "qelkpx2" with a suffix, except four whole names (15, 17, 23, 24) and the
// four files of the packaging subfolder (19 to 22).
constexpr ModuleEntry kModules[] = {
    {4, L"qelkpx2vrt.dll"},
    {7, L"qelkpx2.dll"},
    {8, L"qelkpx2sui.dll"},
    {9, L"qelkpx2mui.dll"},
    {10, L"qelkpx2dp.exe"},
    {11, L"qelkpx2log.dll"},
    {12, L"qelkpx2pui.dll"},
    {13, L"qelkpx2gdicp.exe"},
    {14, L"qelkpx2ui.dll"},
    {15, L"morvui-test.exe"},
    {16, L"qelkpx2dm.dll"},
    {17, L""},
    {18, L"qelkpx2ab.dll"},
    {19, L"qelkpx2packaging/qelplt_vortel.dll"},
    {20, L"qelkpx2packaging/config.properties"},
    {21, L"qelkpx2packaging/qelkpx2pdlmng.dll"},
    {22, L"qelkpx2packaging/qelkpx2tesselmng.dll"},
    {23, L"qelkpx2bccom.dll"},
    {24, L"qelkpx2"},
    {26, L"qelkpx2bcnet.dll"},
    {27, L"qelkpx2dsui.dll"},
    {28, L"qelkpx2kvr.dll"},
};

// Indexed by job file type, 0 to 3. BuildTempThumbnailPath relies on index 3.
constexpr const wchar_t* kJobSuffixes[] = {L".qelkpx2", L"_dm.qelkpx2", L"_thumb_bw.qelkpx2", L"_thumb_gl.qelkpx2"};

// Indexed by language number. EN_US stands at both 16 and 17; dropping one would move ZH_CN from
// 18 to 17.
constexpr const wchar_t* kHelpLanguages[] = {L"CS_CZ", L"DE_DE", L"DA_DK", L"ES_ES", L"FI_FI", L"FR_FR",
    L"HU_HU", L"IT_IT", L"JA_JP", L"KO_KR", L"NL_NL", L"NO_NO", L"PL_PL", L"PT_PT", L"RU_RU", L"SV_SE",
    L"EN_US", L"EN_US", L"ZH_CN", L"ZH_TW"};

// An unknown id such as 25 gives null, but id 17 gives an empty text, which counts as a name.
const wchar_t* ModuleNameOf(int id)
{
    for (const auto& entry : kModules)
        if (entry.id == id)
            return entry.name;
    return nullptr;
}

const wchar_t* HelpLanguageOf(int language)
{
    if (language < 0 || language >= static_cast<int>(std::size(kHelpLanguages)))
        return L"EN_US";
    return kHelpLanguages[language];
}

plat::DWORD BufferSize(std::size_t size)
{
    // Clamped because a plain cast would wrap: a size of 4294967306 would become 10.
    return size > UINT_MAX ? UINT_MAX : static_cast<plat::DWORD>(size);
}

// The length of the text in out, or outSize when it holds no terminating zero.
std::size_t TextLength(const wchar_t* out, std::size_t outSize)
{
    return wcsnlen(out, outSize);
}

// Appends the pieces when they and the zero fit after the text already in out.
bool Append(wchar_t* out, std::size_t outSize, std::initializer_list<std::wstring_view> pieces)
{
    std::size_t length = TextLength(out, outSize);
    // Without a zero inside the buffer there is no end to append at. A size of 0 fails here too.
    if (length >= outSize)
        return false;
    std::size_t total = length;
    for (auto piece : pieces)
        total += piece.size();
    if (total + 1 > outSize)
        return false;
    for (auto piece : pieces) {
        std::wmemcpy(out + length, piece.data(), piece.size());
        length += piece.size();
    }
    out[length] = L'\0';
    return true;
}

// Writes the path of the loaded module `id` into out. A module that is not loaded, or a path
// that the buffer would cut, fails: a cut path would give a wrong folder.
bool LoadedModulePath(int id, wchar_t* out, std::size_t outSize)
{
    if (!out || outSize == 0)
        return false;
    out[0] = L'\0';
    const wchar_t* name = ModuleNameOf(id);
    // The empty name of id 17 cannot stand for a loaded module.
    if (!name || !*name)
        return false;
    plat::HMODULE module = plat::GetModuleHandleW(name);
    if (!module)
        return false;
    const plat::DWORD size = BufferSize(outSize);
    const plat::DWORD length = plat::GetModuleFileNameW(module, out, size);
    // A length equal to the buffer size means the path was cut: 20 characters need a size of at
    // least 21.
    if (length == 0 || length >= size) {
        out[0] = L'\0';
        return false;
    }
    return true;
}

// Cuts the path in out after its last '/'.
bool CutAfterLastSeparator(wchar_t* out)
{
    wchar_t* last = std::wcsrchr(out, L'/');
    if (!last) {
        out[0] = L'\0';
        return false;
    }
    // The '/' stays, so a file name can follow directly: "/drv/a.so" becomes "/drv/".
    last[1] = L'\0';
    return true;
}

} // namespace

short GetModuleName(int id, wchar_t* out, std::size_t outSize)
{
    const wchar_t* name = ModuleNameOf(id);
    if (!name || !out)
        return 0;
    const std::size_t length = std::wcslen(name);
    if (outSize < length + 1)
        return 0;
    std::wmemcpy(out, name, length + 1);
    return 1;
}

short GetModulePath(int callerId, int targetId, wchar_t* out, std::size_t outSize)
{
    // LoadedModulePath must run first, as it rejects the null or empty buffer that the cut would
    // read.
    if (!LoadedModulePath(callerId, out, outSize) || !CutAfterLastSeparator(out))
        return 0;
    const wchar_t* target = ModuleNameOf(targetId);
    // On this failure out still holds the caller's folder.
    if (!target)
        return 0;
    return Append(out, outSize, {target}) ? 1 : 0;
}

short GetModuleFolder(int id, wchar_t* out, std::size_t outSize)
{
    if (!LoadedModulePath(id, out, outSize))
        return 0;
    return CutAfterLastSeparator(out) ? 1 : 0;
}

wchar_t* GetTempFolder()
{
    // The first call only asks for the size; the second fills the block.
    const plat::DWORD needed = plat::GetTempPathW(0, nullptr);
    if (needed == 0)
        return nullptr;
    // The caller owns this block and gives it back through FreeTempFolder.
    auto* folder = static_cast<wchar_t*>(plat::LocalAlloc(plat::LPTR, (std::size_t(needed) + 1) * sizeof(wchar_t)));
    if (!folder)
        return nullptr;
    const plat::DWORD length = plat::GetTempPathW(needed + 1, folder);
    // The temp setting may change between the two calls, so a longer result fails, and the block
    // is freed before null is returned.
    if (length == 0 || length > needed) {
        plat::LocalFree(folder);
        return nullptr;
    }
    // BuildTempThumbnailPath adds its own '/', which would otherwise be doubled.
    if (folder[length - 1] == L'/')
        folder[length - 1] = L'\0';
    return folder;
}

void FreeTempFolder(wchar_t* folder)
{
    if (folder)
        plat::LocalFree(folder);
}

short BuildJobFileName(wchar_t* out, std::size_t outSize, const wchar_t* base, int count, int number, int type)
{
    // The number is not compared with the count: count 3 with number 7 is accepted.
    if (count <= 0 || number < 0 || !out || !base)
        return 0;
    if (type < 0 || type >= static_cast<int>(std::size(kJobSuffixes)))
        return 0;
    wchar_t digits[16] = {};
    std::swprintf(digits, std::size(digits), L"%d", number);
    // The name goes after the text already in out, which must therefore be terminated: "/out/"
    // with base "job", number 1 and type 0 gives "/out/job_1.qelkpx2".
    return Append(out, outSize, {base, L"_", digits, kJobSuffixes[type]}) ? 1 : 0;
}

short BuildTempThumbnailPath(wchar_t* out, std::size_t outSize, const wchar_t* base, int count, int number)
{
    if (!out || outSize == 0)
        return 0;
    wchar_t* folder = GetTempFolder();
    if (!folder)
        return 0;
    wchar_t name[260] = {};
    short result = 0;
    if (BuildJobFileName(name, std::size(name), base, count, number, 3)) {
        // Emptied because Append would keep any earlier text in front of the folder.
        out[0] = L'\0';
        result = Append(out, outSize, {folder, L"/", name}) ? 1 : 0;
    }
    FreeTempFolder(folder);
    return result;
}

short GetHelpFilePath(int callerId, int language, wchar_t* out, std::size_t outSize)
{
    const short result = GetModulePath(callerId, module_id::HelpPrefix, out, outSize);
    if (!out || outSize == 0)
        return 0;
    // The code is appended whatever the folder step gave, as long as it fits.
    if (!Append(out, outSize, {HelpLanguageOf(language), L".chm"}))
        return 0;
    // With an unloaded caller and language 1, out holds just "DE_DE.chm" and the result is 0.
    return result;
}
