#include "settings/BackchannelService.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "foundation/ModuleNaming.h"
#include "plat/Text.h"
#include "registry/RegistryUnitsService.h"
#include "settings/Exceptions.h"
#include "settings/SettingLog.h"

namespace vexa {

namespace {

constexpr std::size_t kPathBuffer = 300;
constexpr std::size_t kHostField = 128;

void Fail()
{
    setting_log::Plain(L"DataModel", L"Backchannel service: Construction Failure", 2);
    throw ConstructionFailure();
}

template <std::size_t N>
void CopyName(const wchar_t* name, char16_t (&field)[N])
{
    // Fixed names, all far shorter than the field.
    plat::CopyToUtf16Field(name, field, N);
}

} // namespace

BackchannelService::BackchannelService()
{
    unitsReader = [](const std::wstring& printerName, void* printer) {
        return static_cast<std::uint32_t>(RegistryUnitsService(printerName.c_str(), printer).GetUnits());
    };
    createRequest();
}

BackchannelService::~BackchannelService()
{
    release();
}

void BackchannelService::createRequest()
{
    m_request = std::make_unique<BackchannelRequest>();
    std::memset(m_request.get(), 0, sizeof(BackchannelRequest));

    // A folder that does not fit the field is refused by connect, never cut.
    wchar_t folder[kPathBuffer] = {};
    m_moduleFolderFits = GetModuleFolder(module_id::DataModel, folder, std::size(folder)) == 1
        && plat::CopyToUtf16Field(folder, m_request->moduleDir, std::size(m_request->moduleDir));

    CopyName(L"qelkpx2vrt.dll", m_request->vrtDllName);
    CopyName(L"qelkpx2bcnet.dll", m_request->pingDllName);
    CopyName(L"qelkpx2fenzbc.dll", m_request->fenzDllName);
    m_request->languageCode = 17;
}

std::int32_t BackchannelService::connect(const std::wstring& host)
{
    if (host.empty())
        return BACKCHANNEL_BAD_ARGUMENTS;
    char16_t hostField[kHostField] = {};
    if (host.find(L'\0') != std::wstring::npos || !plat::CopyToUtf16Field(host, hostField, kHostField)) {
        setting_log::Plain(L"DataModel", L"Backchannel service: host name refused", 2);
        return BACKCHANNEL_BAD_ARGUMENTS;
    }

    // The language first: a failed read of the registry loads nothing.
    const std::uint32_t language = requestLanguage();
    bindLibrary();
    fillRequest(language);
    return m_connect(hostField, m_request.get(), m_result);
}

void BackchannelService::bindLibrary()
{
    if (m_result) {
        // A second request on the same object: the library frees the first answer first.
        m_remoteDelete(m_result);
        SetBackchannelResultDefaults(m_result);
        return;
    }
    if (!m_moduleFolderFits)
        Fail();

    wchar_t path[kPathBuffer] = {};
    if (GetModulePath(module_id::DataModel, module_id::BackChannel, path, std::size(path)) != 1)
        Fail();
    m_library = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_library)
        Fail();

    auto* result = new BackchannelResult;
    std::memset(result, 0, sizeof(BackchannelResult));
    SetBackchannelResultDefaults(result);
    m_connect = reinterpret_cast<BackchannelConnectionFunction>(
        plat::GetProcAddress(m_library, "BackchannelConnection"));
    m_remoteDelete = reinterpret_cast<RemoteDeleteFunction>(plat::GetProcAddress(m_library, "RemoteDelete"));
    if (!m_connect || !m_remoteDelete) {
        // Nothing of the library is in the record yet: it is freed without RemoteDelete.
        delete result;
        m_connect = nullptr;
        m_remoteDelete = nullptr;
        Fail();
    }
    m_result = result;
}

std::uint32_t BackchannelService::requestLanguage() const
{
    if (languageCode == 17 && unitsReader && unitsReader(m_printerName, printerHandle) == 0)
        return 16;
    return languageCode;
}

void BackchannelService::fillRequest(std::uint32_t language)
{

    BackchannelRequest& request = *m_request;
    request.timeoutMs = timeout;
    request.expectedModel = anyModel ? 0 : expectedModel;
    request.useTrux = m_protocol == 0 ? 1 : 0;
    request.useZarn = 0;
    request.useVrt = m_protocol == 1 ? 1 : 0;
    request.httpOnly = m_protocol == 4 ? 1 : 0;
    request.useFenz = m_protocol == 3 ? 1 : 0;
    request.dataFlags = dataFlags;
    request.languageCode = language;

    if (!AssignBackchannelString(request.printerName, plat::ToUtf16(m_printerName)))
        throw std::bad_alloc();
}

void BackchannelService::release() noexcept
{
    if (m_request) {
        ClearBackchannelString(m_request->printerName);
        m_request.reset();
    }
    if (m_result) {
        if (m_remoteDelete)
            m_remoteDelete(m_result);
        delete m_result;
        m_result = nullptr;
    }
    if (m_library)
        plat::FreeLibrary(m_library);
    m_library = nullptr;
    m_connect = nullptr;
    m_remoteDelete = nullptr;
}

} // namespace vexa
