#include "TextManager.h"

#include <cwchar>
#include <filesystem>
#include <iterator>
#include <new>
#include <system_error>

#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

namespace kvr {

namespace {

constexpr const wchar_t* kLanguageCodes[] = {L"CS_CZ", L"DE_DE", L"DA_DK", L"ES_ES", L"FI_FI", L"FR_FR", L"HU_HU",
    L"IT_IT", L"JA_JP", L"KO_KR", L"NL_NL", L"NO_NO", L"PL_PL", L"PT_PT", L"RU_RU", L"SV_SE", L"EN_US", L"EN_US",
    L"ZH_CN", L"ZH_TW"};

// Room for the folder of the library: any folder a path on this system can name.
constexpr std::size_t kFolderCapacity = 4096;

// A language document larger than this is not read.
constexpr std::uintmax_t kMaxDocumentBytes = 32u * 1024u * 1024u;

// Only a regular file of bounded size is handed to the parser: a folder, a device or a pipe
// planted under the document's name would block or exhaust the reader.
bool IsReadableDocument(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path file(plat::ToUtf8(path));
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return !error && size <= kMaxDocumentBytes;
}

} // namespace

const wchar_t* GetLanguageCode(int languageIndex)
{
    const unsigned index = static_cast<unsigned>(languageIndex);
    return index < std::size(kLanguageCodes) ? kLanguageCodes[index] : L"EN_US";
}

// ---- XMLTextManager ----

XMLTextManager::XMLTextManager(int languageIndex)
    : m_language(languageIndex), m_document(tsLib::CDOC::CreateInstance(L"DOC"))
{
    Load(BuildLanguageFilePath());
}

XMLTextManager::~XMLTextManager() = default;

std::wstring XMLTextManager::BuildLanguageFilePath() const
{
    std::wstring path;
    std::wstring folder(kFolderCapacity, L'\0');
    if (!GetModuleFolder(module_id::TextManager, folder.data(), folder.size()))
        return path;
    folder.resize(std::wcslen(folder.c_str()));
    path = folder + L"qelkpx2lang" + GetLanguageCode(m_language) + L".xml";
    return path;
}

// The binding runtime's errors are dropped: a document that cannot be opened, is not well-formed
// or does not fit the format leaves the manager with an empty document. A document is read whole
// or not at all, so a fault late in a file does not leave the texts before it.
void XMLTextManager::Load(const std::wstring& path)
{
    if (path.empty() || !IsReadableDocument(path))
        return;
    try {
        m_document->FromXmlFile(path, LtXmlLib20::CSerializationContext::GetDefaultContext());
    } catch (const LtXmlLib20::CLtException&) {
        m_document = tsLib::CDOC::CreateInstance(L"DOC");
    }
}

std::optional<std::wstring> XMLTextManager::FindText(const std::wstring& id) const
{
    const LtXmlLib20::CSmartPtr<tsLib::CDOC_GroupCol> items = m_document->GetDOC_Group();
    for (const LtXmlLib20::CSmartPtr<tsLib::CDOC_Group> item : *items.Ptr()) {
        // FILE and NTE items, and a PTXT inside an NTE, take no part; a PTXT without an ID is passed over.
        const LtXmlLib20::CSmartPtr<tsLib::CPTXTType> text = item->GetPTXT();
        if (text.Ptr() && text->IsValidID() && text->GetID() == id)
            return text->GetPrimitiveValue();
    }
    return std::nullopt;
}

const wchar_t* XMLTextManager::GetText(const wchar_t* id)
{
    if (!id)
        return nullptr;
    try {
        std::wstring key(id);
        const auto cached = m_cache.find(key);
        if (cached != m_cache.end())
            return cached->second.c_str();
        std::optional<std::wstring> text = FindText(key);
        if (!text)
            return nullptr;
        return m_cache.emplace(std::move(key), std::move(*text)).first->second.c_str();
    } catch (const std::exception&) {
        return nullptr;
    }
}

int XMLTextManager::GetLanguage()
{
    return m_language;
}

// ---- KVR ----

KVR::~KVR()
{
    m_textManager.reset();
    m_module = nullptr;
}

ITextManager* KVR::CreateTextManager(int languageIndex)
{
    m_textManager.reset();
    m_textManager = std::make_unique<XMLTextManager>(languageIndex);
    return m_textManager.get();
}

void KVR::SetModuleHandle(plat::HMODULE module)
{
    m_module = module;
}

plat::HMODULE KVR::GetModuleHandle()
{
    return m_module;
}

void KVR::Release()
{
    delete this;
}

} // namespace kvr

extern "C" kvr::IKVR* GetClass()
{
    return new (std::nothrow) kvr::KVR();
}
