#include "trux/PrinterRegistryStore.h"
#include <cstdio>
#include <memory>
#include "plat/Registry.h"
#include "plat/Text.h"
#include "trux/TruxXml.h"

namespace CComm {
namespace {

std::unique_ptr<PrinterRegistryStore> g_store;

std::wstring ReadString(const std::wstring& keyPath, const std::wstring& name, const std::wstring& fallback)
{
    plat::RegKey key;
    if (key.Open(plat::HKEY_CURRENT_USER, keyPath, plat::KEY_READ) != plat::ERROR_SUCCESS)
        return fallback;
    std::vector<plat::BYTE> data;
    plat::DWORD type = 0;
    if (key.QueryValue(name, &type, data) != plat::ERROR_SUCCESS)
        return fallback;
    // Taken as text up to its first terminator, whatever the value's type.
    return plat::FromUtf16LeBytes(data.data(), data.size());
}

} // namespace

PrinterRegistryStore& PrinterRegistryStore::instance()
{
    if (!g_store)
        g_store.reset(new PrinterRegistryStore);
    return *g_store;
}

void PrinterRegistryStore::release()
{
    g_store.reset();
}

PrinterRegistryStore::PrinterRegistryStore()
    : m_languages { L"EN", L"FR", L"DE", L"IT", L"ES", L"PT", L"NL", L"DA", L"NO", L"SV", L"FI", L"PL",
                    L"CS", L"RU", L"TR", L"AR", L"UK", L"SC", L"TC", L"KO", L"TH", L"ID", L"JP" }
{
}

bool PrinterRegistryStore::createKeys(const std::wstring& keyPath)
{
    {
        std::lock_guard lock(m_createdMutex);
        if (m_created.count(keyPath)) {
            plat::RegKey existing;
            if (existing.Open(plat::HKEY_CURRENT_USER, keyPath, plat::KEY_READ) == plat::ERROR_SUCCESS)
                return true;
            m_created.erase(keyPath);
        }
    }
    plat::RegKey key;
    if (key.Create(plat::HKEY_CURRENT_USER, keyPath, plat::KEY_ALL_ACCESS) != plat::ERROR_SUCCESS)
        return false;
    for (const auto& code : m_languages) {
        plat::RegKey sub;
        if (sub.Create(key.get(), code, plat::KEY_ALL_ACCESS) != plat::ERROR_SUCCESS)
            return false;
    }
    std::lock_guard lock(m_createdMutex);
    m_created.insert(keyPath);
    return true;
}

std::wstring PrinterRegistryStore::readValue(const std::wstring& keyPath, const std::wstring& name,
                                             const std::wstring& fallback)
{
    return ReadString(keyPath, name, fallback);
}

std::wstring PrinterRegistryStore::readLanguageValue(const std::wstring& keyPath, const std::wstring& language,
                                                     const std::wstring& name, const std::wstring& fallback)
{
    if (language.empty())
        return fallback;
    return ReadString(keyPath + L"\\" + language, name, fallback);
}

void PrinterRegistryStore::writeValue(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text)
{
    if (!createKeys(keyPath)) {
        std::printf("%s\n", plat::ToUtf8(L"Could not save settings " + name + L" - " + text + L" for printer ID: " + keyPath).c_str());
        return;
    }
    plat::RegKey key;
    if (key.Open(plat::HKEY_CURRENT_USER, keyPath, plat::KEY_WRITE) != plat::ERROR_SUCCESS)
        return;
    key.SetString(name, text);
}

void PrinterRegistryStore::writeLanguageValue(const std::wstring& keyPath, const std::wstring& language,
                                              const std::wstring& name, const std::wstring& text)
{
    if (!createKeys(keyPath)) {
        std::printf("%s\n", plat::ToUtf8(L"Could not save settings " + name + L" - " + text + L" for printer ID: " + keyPath).c_str());
        return;
    }
    if (language.empty())
        return;
    plat::RegKey key;
    if (key.Open(plat::HKEY_CURRENT_USER, keyPath + L"\\" + language, plat::KEY_WRITE) != plat::ERROR_SUCCESS)
        return;
    key.SetString(name, text);
}

std::wstring PrinterRegistryStore::qualityMapText(const QualityMap& map)
{
    std::wstring text;
    bool first = true;
    for (const auto& [purpose, pairs] : map) {
        if (!first)
            text += L"|";
        first = false;
        if (pairs.empty())
            continue;
        text += purpose;
        for (const auto& [key, value] : pairs)
            text += L":" + key + L"-" + value;
    }
    return text;
}

void PrinterRegistryStore::writeQualityMap(const std::wstring& keyPath, const std::wstring& stem, const QualityMap& map)
{
    const std::wstring text = qualityMapText(map);
    if (!text.empty())
        writeValue(keyPath, stem + L"-Quality", text);
}

QualityMap PrinterRegistryStore::readQualityMap(const std::wstring& keyPath, const std::wstring& stem,
                                                const QualityMap& fallback)
{
    const std::wstring text = readValue(keyPath, stem + L"-Quality", L"");
    if (text.empty())
        return fallback;
    std::map<std::wstring, std::wstring> photo;
    std::map<std::wstring, std::wstring> cad;
    for (const auto& entry : splitList(text, L"|")) {
        const auto pieces = splitList(entry, L":");
        if (pieces.empty())
            continue;
        const std::wstring& purpose = pieces.front();
        if (purpose != L"cad" && purpose != L"photo")
            continue;
        auto& target = purpose == L"cad" ? cad : photo;
        for (auto it = std::next(pieces.begin()); it != pieces.end(); ++it) {
            const auto pair = splitList(*it, L"-");
            // A part without "-" is a key without a value: it yields nothing.
            if (pair.size() < 2)
                continue;
            target.emplace(pair.front(), *std::next(pair.begin()));
        }
    }
    QualityMap result;
    if (!cad.empty())
        result[L"cad"] = cad;
    if (!photo.empty())
        result[L"photo"] = photo;
    return result;
}

} // namespace CComm
