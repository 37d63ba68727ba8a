#pragma once
// The per-user cache of paper-type data: text values under a key of HKEY_CURRENT_USER, with
// one sub-key per language code, and a text form for quality maps
// ("cad:a-1:b-2|photo:c-3"). No operation reports an error.
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "trux/TruxRecords.h"

namespace CComm {

class PrinterRegistryStore {
public:
    static PrinterRegistryStore& instance();
    static void release();

    bool createKeys(const std::wstring& keyPath);
    std::wstring readValue(const std::wstring& keyPath, const std::wstring& name, const std::wstring& fallback);
    std::wstring readLanguageValue(const std::wstring& keyPath, const std::wstring& language, const std::wstring& name,
                                   const std::wstring& fallback);
    void writeValue(const std::wstring& keyPath, const std::wstring& name, const std::wstring& text);
    void writeLanguageValue(const std::wstring& keyPath, const std::wstring& language, const std::wstring& name,
                            const std::wstring& text);
    QualityMap readQualityMap(const std::wstring& keyPath, const std::wstring& stem, const QualityMap& fallback);
    void writeQualityMap(const std::wstring& keyPath, const std::wstring& stem, const QualityMap& map);

    static std::wstring qualityMapText(const QualityMap& map);

private:
    PrinterRegistryStore();
    std::vector<std::wstring> m_languages;
    // Key paths whose language keys this store made: each write checks only that the key is
    // still there instead of making every language key again.
    std::mutex m_createdMutex;
    std::set<std::wstring> m_created;
};

} // namespace CComm
