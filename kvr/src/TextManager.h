#pragma once
// The facade and the text manager of qelkpx2kvr.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kvr/IKVR.h"
#include "tsLib/Binding.h"

namespace kvr {

// The language code of a language index; any index outside the table gives "EN_US".
const wchar_t* GetLanguageCode(int languageIndex);

// Serves the texts of one language document, read once when the manager is made.
class XMLTextManager : public ITextManager {
public:
    explicit XMLTextManager(int languageIndex);
    ~XMLTextManager() override;
    XMLTextManager(const XMLTextManager&) = delete;
    XMLTextManager& operator=(const XMLTextManager&) = delete;

    const wchar_t* GetText(const wchar_t* id) override;
    int GetLanguage() override;

    // The folder of this library, "qelkpx2lang", the language code and ".xml"; empty when the
    // folder cannot be had.
    std::wstring BuildLanguageFilePath() const;

private:
    void Load(const std::wstring& path);
    std::optional<std::wstring> FindText(const std::wstring& id) const;

    std::int32_t m_language;
    LtXmlLib20::CSmartPtr<tsLib::CDOC> m_document;
    std::map<std::wstring, std::wstring> m_cache;
};

class KVR : public IKVR {
public:
    KVR() = default;
    ~KVR() override;
    KVR(const KVR&) = delete;
    KVR& operator=(const KVR&) = delete;

    ITextManager* CreateTextManager(int languageIndex) override;
    void SetModuleHandle(plat::HMODULE module) override;
    plat::HMODULE GetModuleHandle() override;
    void Release() override;

private:
    plat::HMODULE m_module { nullptr };
    std::unique_ptr<ITextManager> m_textManager;
};

} // namespace kvr
