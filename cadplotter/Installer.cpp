#include "Installer.h"

#include "plat/CarefulWrite.h"
#include "plat/File.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/VersionInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <vector>

namespace cadplotter {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> VersionBlock(const fs::path& file)
{
    const std::wstring path = file.wstring();
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(path.c_str(), &handle);
    std::vector<std::uint8_t> block(size);
    if (!size || !plat::GetFileVersionInfoW(path.c_str(), handle, size, block.data()))
        block.clear();
    return block;
}

struct Version {
    std::uint16_t major { 0 };
    std::uint16_t minor { 0 };
    bool operator<(const Version& o) const { return major != o.major ? major < o.major : minor < o.minor; }
};

// The fixed file version of a registration library; 0.0 when it carries none.
Version FixedVersion(const fs::path& file)
{
    auto block = VersionBlock(file);
    void* data = nullptr;
    plat::UINT length = 0;
    if (block.empty() || !plat::VerQueryValueW(block.data(), L"\\", &data, &length)
        || length < sizeof(plat::VS_FIXEDFILEINFO))
        return {};
    plat::VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, data, sizeof fixed);
    return Version { static_cast<std::uint16_t>(fixed.dwFileVersionMS >> 16),
                     static_cast<std::uint16_t>(fixed.dwFileVersionMS & 0xFFFF) };
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}

bool Older(const BuildNumber& installed, const BuildNumber& shipped)
{
    if (installed.high == 0 && installed.low == 0)
        return true;
    return shipped.high != installed.high ? shipped.high > installed.high : shipped.low > installed.low;
}

// Copies `source` over `target` (plat::ReplaceFileCarefully): whatever lies there (a link
// included) is replaced, never written through, and the target holds either the old file or
// the whole new one. Mode 0644.
bool Replace(const fs::path& source, const fs::path& target)
{
    plat::File in = plat::CreateFileW(source, plat::GENERIC_READ, plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE,
        plat::OPEN_EXISTING, plat::FILE_ATTRIBUTE_NORMAL);
    if (!in.IsValid())
        return false;
    const plat::WriteOutcome outcome
        = plat::ReplaceFileCarefully(target, fs::perms(0644), [&](const plat::WriteChunk& write) {
              unsigned char buffer[65536];
              for (;;) {
                  plat::DWORD n = 0;
                  if (!in.Read(buffer, sizeof buffer, &n))
                      return false;
                  if (n == 0)
                      return true;
                  if (!write(buffer, n))
                      return false;
              }
          });
    return outcome == plat::WriteOutcome::Written;
}

void Copy(const fs::path& source, const fs::path& target, int failureBit, int& bits)
{
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        return; // gone since it was found: counted as a failure by the caller
    bits |= Replace(source, target) ? kCurrent : failureBit;
}

// A plug-in installed in the target folder: a regular file, not a link to one elsewhere.
bool IsInstalledFile(const fs::path& file)
{
    std::error_code error;
    return fs::symlink_status(file, error).type() == fs::file_type::regular;
}

std::wstring Lower(std::wstring text)
{
    for (auto& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

struct Product {
    std::wstring name;
    std::wstring folder;
    std::wstring target;
};

// The values of HKLM "Software\<path>"; nullopt when the key cannot be opened or enumerated,
// has no values, or holds a text longer than the limit.
std::optional<Product> ReadProduct(const std::wstring& path)
{
    plat::HKEY raw = nullptr;
    if (plat::RegOpenKeyExW(plat::HKEY_LOCAL_MACHINE, (L"Software\\" + path).c_str(), 0, plat::KEY_READ, &raw)
        != plat::ERROR_SUCCESS)
        return std::nullopt;
    Product product;
    bool any = false;
    for (plat::DWORD index = 0;; ++index) {
        wchar_t name[16384];
        plat::DWORD nameSize = 16384, type = 0, dataSize = 0;
        plat::LONG status = plat::RegEnumValueW(raw, index, name, &nameSize, nullptr, &type, nullptr, &dataSize);
        if (status == plat::ERROR_NO_MORE_ITEMS)
            break;
        std::vector<plat::BYTE> data(dataSize + 2);
        nameSize = 16384;
        if (status == plat::ERROR_SUCCESS)
            status = plat::RegEnumValueW(raw, index, name, &nameSize, nullptr, &type, data.data(), &dataSize);
        if (status != plat::ERROR_SUCCESS) {
            plat::RegCloseKey(raw);
            return std::nullopt;
        }
        any = true;
        if (type != plat::REG_SZ && type != plat::REG_EXPAND_SZ)
            continue;
        std::wstring text = plat::FromUtf16LeBytes(data.data(), dataSize);
        text.resize(std::wcslen(text.c_str()));
        if (text.empty())
            continue;
        if (text.size() > kMaxText) {
            plat::RegCloseKey(raw);
            return std::nullopt;
        }
        const std::wstring valueName = Lower(std::wstring(name, nameSize));
        if (valueName == L"productname") {
            product.name = text;
        } else if (valueName == L"acadlocation" || valueName == L"location") {
            product.folder = text;
            product.target = text + L"/drv";
        }
    }
    plat::RegCloseKey(raw);
    if (!any)
        return std::nullopt;
    return product;
}

int RunRegistry(const fs::path& source)
{
    plat::HKEY raw = nullptr;
    if (plat::RegOpenKeyExW(plat::HKEY_LOCAL_MACHINE, L"Software\\Autodesk\\Hardcopy", 0, plat::KEY_READ, &raw)
        != plat::ERROR_SUCCESS)
        return 0;
    std::vector<Product> products;
    for (plat::DWORD index = 0;; ++index) {
        wchar_t name[16384];
        plat::DWORD nameSize = 16384;
        const plat::LONG status = plat::RegEnumValueW(raw, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (status == plat::ERROR_NO_MORE_ITEMS)
            break;
        if (status != plat::ERROR_SUCCESS) {
            plat::RegCloseKey(raw);
            return 0;
        }
        if (auto product = ReadProduct(std::wstring(name, nameSize)))
            products.push_back(*product);
    }
    plat::RegCloseKey(raw);
    if (products.empty())
        return 0;
    bool all = true;
    for (const Product& p : products) {
        if (p.name.empty())
            continue;
        int bits = 0;
        all = Install(fs::path(p.folder), fs::path(p.target), source, bits) && all;
    }
    return all ? 16 : 0;
}

} // namespace

BuildNumber ReadBuildNumber(const fs::path& file)
{
    auto block = VersionBlock(file);
    void* data = nullptr;
    plat::UINT length = 0;
    if (block.empty() || !plat::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length))
        return {};
    std::vector<plat::WORD> pairs(length / sizeof(plat::WORD));
    std::memcpy(pairs.data(), data, pairs.size() * sizeof(plat::WORD));
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        wchar_t query[64];
        std::swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\SpecialBuild", pairs[i], pairs[i + 1]);
        void* text = nullptr;
        if (!plat::VerQueryValueW(block.data(), query, &text, &length))
            continue;
        std::uint32_t fields[4] {};
        const wchar_t* p = static_cast<const wchar_t*>(text);
        for (int f = 0; f < 4 && *p; ++f) {
            while (*p >= L'0' && *p <= L'9')
                fields[f] = fields[f] * 10 + static_cast<std::uint32_t>(*p++ - L'0');
            while (*p && *p != L'.')
                ++p;
            if (*p == L'.')
                ++p;
        }
        return BuildNumber { fields[0] * 65536u + fields[1], fields[2] * 65536u + fields[3] };
    }
    return {};
}

bool Install(const fs::path& product, const fs::path& target, const fs::path& source, int& bits)
{
    std::error_code error;
    std::optional<Version> newest;
    for (fs::directory_iterator it(product, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!StartsWithNoCase(name, "hcreg") || !it->is_regular_file(error))
            continue;
        const Version v = FixedVersion(it->path());
        if (!newest || *newest < v)
            newest = v;
    }
    if (!newest)
        return false;
    if (newest->major > 8 || (newest->major == 8 && newest->minor >= 2))
        bits |= kHeidi82OrNewer;
    const fs::path shipped = source / ("qelkpx2gdi" + std::to_string(newest->major) + std::to_string(newest->minor) + ".hdi");
    const fs::path installed = target / ("qelgdi" + std::to_string(newest->major) + ".hdi");
    const bool haveSource = fs::is_regular_file(shipped, error);
    const bool haveTarget = IsInstalledFile(installed);
    if (!haveSource) {
        if (!haveTarget)
            return false;
        bits |= kCurrent;
        return true;
    }
    if (!haveTarget) {
        Copy(shipped, installed, kCopyMissingFailed, bits);
        return fs::is_regular_file(shipped, error);
    }
    if (Older(ReadBuildNumber(installed), ReadBuildNumber(shipped))) {
        Copy(shipped, installed, kCopyOlderFailed, bits);
        return fs::is_regular_file(shipped, error);
    }
    bits |= kCurrent;
    return true;
}

int Run(const std::string& commandLine, const fs::path& source)
{
    const auto switchAt = commandLine.find("/p");
    if (switchAt == std::string::npos)
        return RunRegistry(source);
    const auto open = commandLine.find('"', switchAt);
    const auto close = open == std::string::npos ? open : commandLine.find('"', open + 1);
    if (close == std::string::npos)
        return 0;
    const std::wstring folder = plat::FromUtf8(commandLine.substr(open + 1, close - open - 1));
    if (folder.size() + 4 > kMaxText)
        return 0;
    std::error_code error;
    const fs::path product(folder);
    if (fs::exists(product / "hcreg6.dll", error) && !fs::exists(product / "hcreg7.dll", error))
        return 1;
    int bits = 0;
    return Install(product, product / "drv", source, bits) ? bits : 0;
}

} // namespace cadplotter
