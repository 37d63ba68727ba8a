/*
 * Unpacks a ZIP archive with minizip into a folder named after the archive. The constructor opens
 * the archive and derives that folder, ExtractAll walks the entries in order, and ExtractCurrent
 * writes the entry minizip stands on. An entry's name and type are checked before its own file or
 * folder is created. The first failing entry ends the run, and what was written before it stays on
 * disk.
 */
#include "Decompressor.h"

#include <filesystem>
#include <unzip.h>
#include <vector>

#include "plat/File.h"
#include "plat/FileTime.h"
#include "plat/Text.h"

namespace driverevents {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPath = 260;
constexpr unsigned long kDirectoryAttribute = 0x10;
constexpr int kHostUnix = 3;
// The file-type bits of a Unix mode, as a ZIP entry made on Unix keeps them in the high half of its
// external attributes.
constexpr unsigned long kModeTypeMask = 0170000;
constexpr unsigned long kModeSymbolicLink = 0120000;
constexpr unsigned long kModeDirectory = 0040000;

unzFile Archive(void* handle)
{
    return static_cast<unzFile>(handle);
}

// The high word is the DOS date and the low word the time, in local time, hence the conversion to
// UTC. Creation and write time are set, access time is left alone. A failure is silent and does
// not fail the extraction.
void SetEntryTimes(const std::wstring& path, unsigned long dosDateTime)
{
    plat::File file = plat::CreateFileW(path.c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
        plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL);
    if (!file.IsValid())
        return;
    plat::FILETIME local {}, utc {};
    if (!plat::DosDateTimeToFileTime(static_cast<plat::WORD>(dosDateTime >> 16),
            static_cast<plat::WORD>(dosDateTime & 0xFFFF), &local)
        || !plat::LocalFileTimeToFileTime(&local, &utc))
        return;
    plat::SetFileTime(file, &utc, nullptr, &utc);
}

} // namespace

// Only '/' separates parts here, so the caller must convert backslashes first. Whole parts are
// compared: "a/../b" is refused, "a..b/c" passes. A trailing slash, as in "docs/", merely yields
// an empty last part.
bool IsSafeEntryName(const std::wstring& name)
{
    if (name.empty() || name.front() == L'/' || name.find(L':') != std::wstring::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find(L'/', start);
        if (end == std::wstring::npos)
            end = name.size();
        const std::wstring part = name.substr(start, end - start);
        if (part == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

bool CreateFolderWithParents(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    const fs::path native(plat::ToUtf8(path));
    // The status is that of the path itself, not of a link's target, so a link to a folder gives
    // false.
    if (fs::exists(fs::symlink_status(native, error)))
        return fs::is_directory(fs::symlink_status(native, error));
    const auto slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        return true;
    // Parents come first: for "/a/b/c" with only "/a" present, the calls create "/a/b" and then
    // "/a/b/c". A slash at position 0 stops the recursion, since the empty path before it would be
    // refused.
    if (slash > 0 && !CreateFolderWithParents(path.substr(0, slash)))
        return false;
    return fs::create_directory(native, error) && !error;
}

Decompressor::Decompressor(const wchar_t* archivePath)
{
    if (!archivePath || !*archivePath)
        return;
    wchar_t full[kMaxPath] {};
    const plat::DWORD length = plat::GetFullPathNameW(archivePath, kMaxPath, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a large value is a
    // failure too.
    if (length == 0 || length >= kMaxPath)
        return;
    m_archive = unzOpen64(plat::ToUtf8(full).c_str());
    if (!m_archive)
        return;
    std::wstring target(full);
    const auto slash = target.rfind(L'/');
    const auto dot = target.rfind(L'.');
    // A dot counts only after the last slash: "/x/pack.zip" gives "/x/pack", while "/x.d/pack"
    // stays whole. In the latter case the target is the archive file itself and ExtractAll returns
    // false.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        target.resize(dot);
    m_target = target;
}

Decompressor::~Decompressor()
{
    if (m_archive) {
        unzCloseCurrentFile(Archive(m_archive));
        unzClose(Archive(m_archive));
    }
}

bool Decompressor::ExtractAll()
{
    if (!m_archive)
        return false;
    if (!CreateFolderWithParents(m_target))
        return false;
    unz_global_info64 info {};
    if (unzGetGlobalInfo64(Archive(m_archive), &info) != UNZ_OK || info.number_entry == 0)
        return false;
    if (unzGoToFirstFile(Archive(m_archive)) != UNZ_OK)
        return false;
    for (;;) {
        if (!ExtractCurrent(m_target))
            return false;
        const int next = unzGoToNextFile(Archive(m_archive));
        if (next == UNZ_END_OF_LIST_OF_FILE)
            return true;
        if (next != UNZ_OK)
            return false;
    }
}

bool Decompressor::ExtractCurrent(const std::wstring& folder)
{
    if (!CreateFolderWithParents(folder))
        return false;
    unz_file_info64 info {};
    char rawName[kMaxPath + 1] {};
    if (unzGetCurrentFileInfo64(Archive(m_archive), &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // size_filename is the full length even when rawName received less, so a longer name is
    // refused, not shortened. A name of exactly 260 bytes still has its terminating zero.
    if (info.size_filename > kMaxPath)
        return false;
    std::wstring name = plat::FromUtf8(rawName);
    for (auto& c : name)
        if (c == L'\\')
            c = L'/';
    if (!IsSafeEntryName(name))
        return false;
    // The high byte of version names the host system, and only for Unix are the upper 16 bits read
    // as a mode. With attributes 0xA1FF0000 the mode is octal 120777, its type bits are 0120000,
    // and the entry is refused as a link.
    const bool fromUnix = (info.version >> 8) == kHostUnix;
    const unsigned long mode = info.external_fa >> 16;
    if (fromUnix && (mode & kModeTypeMask) == kModeSymbolicLink)
        return false;
    const bool isFolder
        = (info.external_fa & kDirectoryAttribute) != 0 || (fromUnix && (mode & kModeTypeMask) == kModeDirectory);
    std::wstring path = folder + L"/" + name;
    // Folder entries end in a slash, which would leave an empty last part when the parents are
    // created. The size limit keeps the separator after the target folder.
    while (path.size() > folder.size() + 1 && path.back() == L'/')
        path.pop_back();
    if (path.size() >= kMaxPath)
        return false;
    if (isFolder)
        return CreateFolderWithParents(path);

    const auto slash = path.rfind(L'/');
    // An archive may list a file without an entry for its folder.
    if (!CreateFolderWithParents(path.substr(0, slash)))
        return false;
    // A link already at the path is never written through.
    std::error_code error;
    if (fs::is_symlink(fs::path(plat::ToUtf8(path)), error))
        return false;
    plat::File file = plat::CreateFileW(path.c_str(), plat::GENERIC_WRITE, 0, plat::CREATE_ALWAYS,
        plat::FILE_ATTRIBUTE_NORMAL | plat::FILE_FLAG_NO_SYMLINK);
    if (!file.IsValid())
        return false;
    if (unzOpenCurrentFile(Archive(m_archive)) != UNZ_OK)
        return false;
    std::vector<char> buffer(4096);
    for (;;) {
        const int got = unzReadCurrentFile(Archive(m_archive), buffer.data(), 2048);
        if (got < 0) {
            unzCloseCurrentFile(Archive(m_archive));
            return false;
        }
        if (got == 0)
            break;
        plat::DWORD written = 0;
        if (!file.Write(buffer.data(), static_cast<plat::DWORD>(got), &written) || written != plat::DWORD(got)) {
            unzCloseCurrentFile(Archive(m_archive));
            return false;
        }
    }
    // The file must be closed before SetEntryTimes opens it again without sharing, and a later
    // write would replace the time set there.
    file.Close();
    // After a full read, minizip reports a checksum mismatch on this close, so the result decides
    // whether the content was intact. The written file remains either way.
    if (unzCloseCurrentFile(Archive(m_archive)) != UNZ_OK)
        return false;
    SetEntryTimes(path, info.dosDate);
    return true;
}

} // namespace driverevents
