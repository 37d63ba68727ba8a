// Resource packs. Layout (little-endian): "QRPK", version 1, block count, 0; then per block
// 32 bytes: flags (1 type is a name, 2 name is a name), language, type ordinal, name ordinal,
// type name offset and length, name offset and length (UTF-16LE units), data offset and size;
// offsets count from the start of the file. Everything is checked against the file's size.
#include "WindowSystem.h"

#include "plat/ProcessWide.h"
#include "plat/Resources.h"

#include <fstream>
#include <map>

namespace plat::win {

namespace {

constexpr std::uint32_t kMagic = 0x4B505251; // "QRPK"
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeader = 16;
constexpr std::size_t kEntry = 32;
constexpr std::uint32_t kMaxNameUnits = 256;

struct Entry {
    bool typeIsName { false };
    WORD typeId { 0 };
    std::wstring typeName;
    bool nameIsName { false };
    WORD nameId { 0 };
    std::wstring nameName;
    WORD language { 0 };
    std::uint32_t offset { 0 };
    std::uint32_t size { 0 };
};

struct Pack {
    std::vector<std::uint8_t> bytes;
    std::vector<Entry> entries;
};

std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
WORD U16(const std::uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

bool Fits(std::size_t total, std::uint64_t offset, std::uint64_t size) { return offset <= total && size <= total - offset; }

std::shared_ptr<Pack> ReadPack(const std::filesystem::path& path, LONG& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    auto pack = std::make_shared<Pack>();
    pack->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto& b = pack->bytes;
    error = ERROR_INVALID_DATA;
    if (b.size() < kHeader || U32(b.data()) != kMagic || U32(b.data() + 4) != kVersion)
        return nullptr;
    std::uint32_t count = U32(b.data() + 8);
    if (count > (b.size() - kHeader) / kEntry)
        return nullptr;
    auto text = [&](std::uint32_t offset, std::uint32_t units, std::wstring& out) {
        if (units == 0 || units > kMaxNameUnits || !Fits(b.size(), offset, std::uint64_t { units } * 2))
            return false;
        out = FromUtf16LeBytes(b.data() + offset, units * 2);
        return !out.empty();
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = b.data() + kHeader + i * kEntry;
        Entry e;
        WORD flags = U16(p);
        e.language = U16(p + 2);
        e.typeId = U16(p + 4);
        e.nameId = U16(p + 6);
        e.typeIsName = flags & 1;
        e.nameIsName = flags & 2;
        if ((e.typeIsName && !text(U32(p + 8), U32(p + 12), e.typeName))
            || (e.nameIsName && !text(U32(p + 16), U32(p + 20), e.nameName)))
            return nullptr;
        e.offset = U32(p + 24);
        e.size = U32(p + 28);
        if (!Fits(b.size(), e.offset, e.size))
            return nullptr;
        pack->entries.push_back(std::move(e));
    }
    error = ERROR_SUCCESS;
    return pack;
}

struct Packs {
    std::mutex mutex;
    std::map<HMODULE, std::shared_ptr<Pack>> byModule;
    std::map<HMODULE, bool> opened; // packs opened by path (their handles are ours)
};

Packs& All()
{
    static auto* p = plat::Kept(new Packs);
    return *p;
}

// The pack of a module: one opened by path, or the file beside a code module.
std::shared_ptr<Pack> PackOf(HMODULE module)
{
    std::lock_guard lock(All().mutex);
    if (auto it = All().byModule.find(module); it != All().byModule.end())
        return it->second;
    auto path = ModuleFilePath(module);
    if (!path)
        return nullptr;
    LONG error = 0;
    auto pack = ReadPack(path->string() + ".res", error);
    if (pack)
        All().byModule[module] = pack;
    return pack;
}

bool KeyMatches(bool isName, WORD id, const std::wstring& name, const wchar_t* key)
{
    if (!key)
        return false;
    if (IS_INTRESOURCE(key))
        return !isName && id == static_cast<WORD>(reinterpret_cast<std::uintptr_t>(key));
    return isName && EqualsNoCase(name, key);
}

} // namespace

} // namespace plat::win

namespace plat {

using namespace win;

HMODULE LoadResourcePack(const wchar_t* path) noexcept
{
    try {
        if (!path) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        LONG error = 0;
        auto pack = ReadPack(ToUtf8(path), error);
        if (!pack) {
            SetError(error);
            return nullptr;
        }
        // A handle of its own: the address of the pack, which no code module has.
        auto module = reinterpret_cast<HMODULE>(pack.get());
        std::lock_guard lock(All().mutex);
        All().byModule[module] = pack;
        All().opened[module] = true;
        return module;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL FreeResourcePack(HMODULE pack) noexcept
{
    std::lock_guard lock(All().mutex);
    if (!All().opened.erase(pack))
        return FALSE_;
    All().byModule.erase(pack);
    return TRUE_;
}

HRSRC FindResourceExW(HMODULE module, const wchar_t* type, const wchar_t* name, WORD language) noexcept
{
    try {
        auto pack = PackOf(module);
        if (!pack) {
            SetError(ERROR_NOT_FOUND);
            return nullptr;
        }
        const Entry* any = nullptr;
        for (const auto& e : pack->entries) {
            if (!KeyMatches(e.typeIsName, e.typeId, e.typeName, type) || !KeyMatches(e.nameIsName, e.nameId, e.nameName, name))
                continue;
            if (e.language == language)
                return reinterpret_cast<HRSRC>(const_cast<Entry*>(&e));
            if (!any)
                any = &e;
        }
        if (!any)
            SetError(ERROR_NOT_FOUND);
        return reinterpret_cast<HRSRC>(const_cast<Entry*>(any));
    } catch (...) {
        return nullptr;
    }
}

HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type) noexcept
{
    return FindResourceExW(module, type, name, LANG_NEUTRAL_DEFAULT);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) noexcept
{
    auto pack = PackOf(module);
    if (!pack || !resource)
        return nullptr;
    const auto* e = reinterpret_cast<const Entry*>(resource);
    // Only entries of this module's pack are answered.
    if (e < pack->entries.data() || e >= pack->entries.data() + pack->entries.size())
        return nullptr;
    return const_cast<std::uint8_t*>(pack->bytes.data() + e->offset);
}

const void* LockResource(HGLOBAL data) noexcept
{
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) noexcept
{
    auto pack = PackOf(module);
    if (!pack || !resource)
        return 0;
    const auto* e = reinterpret_cast<const Entry*>(resource);
    if (e < pack->entries.data() || e >= pack->entries.data() + pack->entries.size())
        return 0;
    return e->size;
}

void ResourcePackWriter::Add(const wchar_t* type, const wchar_t* name, std::vector<std::uint8_t> data, WORD language)
{
    Block b {};
    b.typeIsName = !IS_INTRESOURCE(type);
    b.typeId = b.typeIsName ? 0 : static_cast<WORD>(reinterpret_cast<std::uintptr_t>(type));
    if (b.typeIsName)
        b.typeName = ToUtf16(type);
    b.nameIsName = !IS_INTRESOURCE(name);
    b.nameId = b.nameIsName ? 0 : static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    if (b.nameIsName)
        b.nameName = ToUtf16(name);
    b.language = language;
    b.data = std::move(data);
    m_blocks.push_back(std::move(b));
}

bool ResourcePackWriter::Write(const std::filesystem::path& path) const
{
    std::vector<std::uint8_t> out(kHeader + m_blocks.size() * kEntry, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, WORD v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto append = [&](const std::u16string& s) {
        auto at = static_cast<std::uint32_t>(out.size());
        for (char16_t c : s) {
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return at;
    };
    put32(0, kMagic);
    put32(4, kVersion);
    put32(8, static_cast<std::uint32_t>(m_blocks.size()));
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block& b = m_blocks[i];
        std::size_t e = kHeader + i * kEntry;
        put16(e, static_cast<WORD>((b.typeIsName ? 1 : 0) | (b.nameIsName ? 2 : 0)));
        put16(e + 2, b.language);
        put16(e + 4, b.typeId);
        put16(e + 6, b.nameId);
        if (b.typeIsName) {
            put32(e + 8, append(b.typeName));
            put32(e + 12, static_cast<std::uint32_t>(b.typeName.size()));
        }
        if (b.nameIsName) {
            put32(e + 16, append(b.nameName));
            put32(e + 20, static_cast<std::uint32_t>(b.nameName.size()));
        }
        put32(e + 24, static_cast<std::uint32_t>(out.size()));
        put32(e + 28, static_cast<std::uint32_t>(b.data.size()));
        out.insert(out.end(), b.data.begin(), b.data.end());
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f.flush());
}

} // namespace plat
