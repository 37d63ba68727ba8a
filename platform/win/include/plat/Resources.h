#pragma once
// Resources as data: packs of blocks keyed by (type, name), each an ordinal or a UTF-16 name
// compared without case, such as PNG images, icons, bitmaps and dialog templates. A code
// module's resources are the pack beside it (its file name with ".res" appended); a resource
// module is a pack opened by path, never loaded as code.
#include "plat/Loader.h"
#include "plat/WinUser.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plat {

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

inline const wchar_t* MAKEINTRESOURCEW(int id)
{
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(const wchar_t* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
inline const wchar_t* const RT_BITMAP = MAKEINTRESOURCEW(2);
inline const wchar_t* const RT_ICON = MAKEINTRESOURCEW(3);
inline const wchar_t* const RT_DIALOG = MAKEINTRESOURCEW(5);
inline const wchar_t* const RT_RCDATA = MAKEINTRESOURCEW(10);
inline const wchar_t* const RT_GROUP_ICON = MAKEINTRESOURCEW(14);
inline constexpr WORD LANG_NEUTRAL_DEFAULT = 0;

// Opens a pack as a module of its own (FreeResourcePack closes it). Null with
// ERROR_FILE_NOT_FOUND, or ERROR_INVALID_DATA for a file that is no well-formed pack.
HMODULE LoadResourcePack(const wchar_t* path) noexcept;
BOOL FreeResourcePack(HMODULE pack) noexcept;

// Lookup in `module`'s pack (null: the executable's). A language that is not there falls back
// to any. Null with ERROR_RESOURCE_NOT_FOUND-like ERROR_NOT_FOUND.
HRSRC FindResourceExW(HMODULE module, const wchar_t* type, const wchar_t* name, WORD language) noexcept;
HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type) noexcept;
HGLOBAL LoadResource(HMODULE module, HRSRC resource) noexcept;
const void* LockResource(HGLOBAL data) noexcept;
DWORD SizeofResource(HMODULE module, HRSRC resource) noexcept;

// Builds a pack file: blocks with their keys, written little-endian with UTF-16LE names.
class ResourcePackWriter {
public:
    // `type`/`name`: an ordinal (MAKEINTRESOURCEW) or a name.
    void Add(const wchar_t* type, const wchar_t* name, std::vector<std::uint8_t> data, WORD language = 0);
    bool Write(const std::filesystem::path& path) const;

private:
    struct Block {
        bool typeIsName;
        WORD typeId;
        std::u16string typeName;
        bool nameIsName;
        WORD nameId;
        std::u16string nameName;
        WORD language;
        std::vector<std::uint8_t> data;
    };
    std::vector<Block> m_blocks;
};

} // namespace plat
