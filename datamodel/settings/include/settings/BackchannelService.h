#pragma once
// One request to the back-channel library qelkpx2bccom: builds the request record, loads the
// library beside the data-model library for the duration of the request, calls
// BackchannelConnection and, when destroyed, has the library free what it placed in the result
// (RemoteDelete) and unloads it.
//
// Calling order: construct, set the fields, connect once, read result(), destroy.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bccom/BackchannelRecords.h"
#include "plat/Loader.h"
#include "settings/Exceptions.h"

namespace vexa {

class BackchannelService {
public:
    // The request with the module folder, the three library names and language code 17.
    BackchannelService();
    ~BackchannelService();
    BackchannelService(const BackchannelService&) = delete;
    BackchannelService& operator=(const BackchannelService&) = delete;

    // 0 command protocol, 1 controller RPC, 2 automatic choice, 3 web service, 4 HTTP only.
    void setProtocol(std::uint32_t protocol) { m_protocol = protocol; }
    void setPrinterName(const std::wstring& name) { m_printerName = name; }

    // The back-channel's result code (8 on success), unchanged. Without loading anything it
    // answers 6 for an empty host and for a host that does not fit the library's host field
    // (127 UTF-16 units) or holds a zero character. Throws vexa::ConstructionFailure when the
    // library or one of its entry points is missing, or when the data-model library's folder
    // does not fit the request's module-folder field; passes on a failure of the units reader,
    // in which case nothing has been loaded or sent.
    std::int32_t connect(const std::wstring& host);

    // The result record, filled by connect; null before the library was bound. Valid until
    // destruction.
    const BackchannelResult* result() const { return m_result; }
    const BackchannelRequest& request() const { return *m_request; }

    // Set by the caller before connect.
    std::uint32_t timeout { 0 };       // milliseconds
    std::uint32_t expectedModel { 0 }; // 0: any
    std::uint32_t dataFlags { 0 };
    bool consoleSource { false }; // the download is one of an accounting console; recorded, not sent
    std::uint32_t languageCode { 17 };
    bool anyModel { false };           // sends expected model 0
    void* printerHandle { nullptr };

    // Reads the printer's per-printer registry value "Units" (printer name, printer handle);
    // consulted only for language code 17, which goes out as 16 when it reads 0. It starts as
    // RegistryUnitsService::GetUnits, whose RegistryOperationFailure leaves connect before
    // anything is loaded or sent. Unset, the language code goes out unchanged.
    std::function<std::uint32_t(const std::wstring& printerName, void* printerHandle)> unitsReader;

private:
    void createRequest();
    void bindLibrary();
    std::uint32_t requestLanguage() const;
    void fillRequest(std::uint32_t language);
    void release() noexcept;

    std::unique_ptr<BackchannelRequest> m_request;
    BackchannelResult* m_result { nullptr };
    plat::HMODULE m_library { nullptr };
    BackchannelConnectionFunction m_connect { nullptr };
    RemoteDeleteFunction m_remoteDelete { nullptr };
    std::wstring m_printerName;
    std::uint32_t m_protocol { 0 };
    bool m_moduleFolderFits { false };
};

} // namespace vexa
