#pragma once
// The protocol handlers' common base and BackchannelInterface, through which the connection
// thread creates, opens, asks and interrupts one handler.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include "bccom/BackchannelRecords.h"

namespace plat::net {
class CancelToken;
}

namespace bccom {

// Handler type codes.
inline constexpr std::int32_t kTypeVrt = 0x80001;
inline constexpr std::int32_t kTypeZarn = 0x80002;
inline constexpr std::int32_t kTypeHttp = 0x80003;
inline constexpr std::int32_t kTypeFenz = 0x80004;
inline constexpr std::int32_t kTypeTrux = 0x80005;

class BackChannelOperations {
public:
    BackChannelOperations(const std::wstring& host, const std::wstring& module) : m_host(host), m_module(module) { }
    virtual ~BackChannelOperations() = default;

    virtual std::int32_t OpenConnection() = 0;
    virtual std::int32_t CloseConnection() { return 8; }
    virtual std::int32_t Interrupt() = 0;
    virtual std::int32_t GetAdvancedAccountingAvailable(std::int32_t*) { return 8; }
    virtual std::int32_t GetFeedersConfiguration(std::int32_t*) { return 8; }
    virtual std::int32_t GetFinishingConfiguration(std::int32_t*) { return 8; }
    virtual std::int32_t GetPrinterStatus(std::int32_t*) { return 8; }
    virtual std::int32_t GetPrintSystemConfiguration(std::int32_t*) { return 8; }
    virtual std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t*) { return 8; }
    virtual std::int32_t GetMediaCatalog(BackchannelMedia***) { return 8; }
    // Several blocks of the result in one call.
    virtual std::int32_t GetAllConfiguration(BackchannelResult*) { return 8; }
    virtual std::int32_t GetDefaultStampingConfiguration(std::int32_t*) { return 8; }
    // Why the last operation failed, BACKCHANNEL_FAILURE_*; 0 when the handler cannot tell.
    virtual std::int32_t ExchangeFailure() const { return 0; }

    void SetExpectedModel(std::int32_t model) { m_expectedModel = model; }
    void SetLanguageCode(std::int32_t code) { m_languageCode = code; }
    void SetPrinterName(const std::wstring& name) { m_printerName = name; }
    std::int32_t GetPrinterModel() const { return m_printerModel; }
    // The call's token: a handler's sockets wait on it, so the watchdog can end a wait.
    void SetCancelToken(const plat::net::CancelToken* cancel) { m_cancel = cancel; }
    // The call's count of running media-catalog retrievals (the command protocol raises it
    // while it retrieves the catalog).
    void SetCatalogRetrievalCounter(std::atomic<int>* counter) { m_catalogRetrievals = counter; }
    // The call's deadline (steady-clock milliseconds), for handlers whose waits take time-outs.
    void SetDeadline(std::int64_t steadyMs) { m_deadlineMs = steadyMs; }

protected:
    std::wstring m_host;
    std::wstring m_module;
    std::wstring m_controllerVersion;
    std::int32_t m_languageCode { 17 };
    std::int32_t m_printerModel { 0 };
    std::int32_t m_expectedModel { 0 };
    std::wstring m_printerName;
    std::int32_t m_openAttempted { 0 };
    std::int32_t m_openFinished { 0 };
    std::int32_t m_connected { 0 };
    std::int32_t m_opened { 0 };
    std::atomic<std::int32_t> m_interrupted { 0 };
    std::int32_t m_handlerFlag { 0 };
    const plat::net::CancelToken* m_cancel { nullptr };
    std::atomic<int>* m_catalogRetrievals { nullptr };
    std::int64_t m_deadlineMs { 0 };
};

// Creates the handler of a type code. The library's factory makes handlers that answer 2 to
// every open until the protocols are built; tests put their own in.
using HandlerFactory = std::unique_ptr<BackChannelOperations> (*)(std::int32_t type, const std::wstring& host,
                                                                  const std::wstring& module);
void SetHandlerFactory(HandlerFactory factory); // null: the library's own
std::unique_ptr<BackChannelOperations> CreateHandler(std::int32_t type, const std::wstring& host,
                                                     const std::wstring& module);

class BackchannelInterface {
public:
    BackchannelInterface(const std::wstring& host, std::int32_t type, const std::wstring& module);
    ~BackchannelInterface() = default;

    std::int32_t OpenConnection(BackchannelRequest* request);
    std::int32_t CloseConnection() { return m_handler ? m_handler->CloseConnection() : 6; }
    std::int32_t Interrupt() { return m_handler ? m_handler->Interrupt() : 6; }
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* v) { return m_handler ? m_handler->GetAdvancedAccountingAvailable(v) : 6; }
    std::int32_t GetFeedersConfiguration(std::int32_t* b) { return m_handler ? m_handler->GetFeedersConfiguration(b) : 6; }
    std::int32_t GetFinishingConfiguration(std::int32_t* b) { return m_handler ? m_handler->GetFinishingConfiguration(b) : 6; }
    std::int32_t GetPrinterStatus(std::int32_t* b) { return m_handler ? m_handler->GetPrinterStatus(b) : 6; }
    std::int32_t GetPrintSystemConfiguration(std::int32_t* b) { return m_handler ? m_handler->GetPrintSystemConfiguration(b) : 6; }
    std::int32_t GetDefaultJobSettingsConfiguration(std::int32_t* b) { return m_handler ? m_handler->GetDefaultJobSettingsConfiguration(b) : 6; }
    std::int32_t GetMediaCatalog(BackchannelMedia*** b) { return m_handler ? m_handler->GetMediaCatalog(b) : 6; }
    std::int32_t GetDefaultStampingConfiguration(std::int32_t* v) { return m_handler ? m_handler->GetDefaultStampingConfiguration(v) : 6; }

    BackChannelOperations* Handler() { return m_handler.get(); }

private:
    std::unique_ptr<BackChannelOperations> m_handler;
};

} // namespace bccom
