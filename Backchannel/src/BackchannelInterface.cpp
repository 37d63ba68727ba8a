#include <algorithm>
#include <atomic>
#include "FenzBackChannelHandler.h"
#include "bccom/BackChannelOperations.h"
#include "bccom/LoggingManager.h"
#include "bccom/TRUXBackchannelHandler.h"
#include "bccom/Tables.h"
#include "bccom/VRTBackchannelHandler.h"
#include "bccom/ZARNBackchannelHandler.h"
#include "plat/Text.h"

namespace bccom {
namespace {

// Stands for a protocol handler that is not built yet: the printer is not served by it.
class UnservedHandler final : public BackChannelOperations {
public:
    using BackChannelOperations::BackChannelOperations;
    std::int32_t OpenConnection() override { return 2; }
    std::int32_t Interrupt() override
    {
        m_interrupted = 1;
        return 1;
    }
};

std::unique_ptr<BackChannelOperations> LibraryFactory(std::int32_t type, const std::wstring& host,
                                                      const std::wstring& module)
{
    if (type == kTypeTrux)
        return std::make_unique<TRUXBackchannel>(host, module);
    if (type == kTypeVrt)
        return MakeVrtHandler(host, module);
    if (type == kTypeFenz)
        return CreateFenzHandler(host, module);
    if (type == kTypeZarn)
        return CreateZarnHandler(host, module);
    return std::make_unique<UnservedHandler>(host, module);
}

std::atomic<HandlerFactory> g_factory { nullptr };

} // namespace

void SetHandlerFactory(HandlerFactory factory)
{
    g_factory.store(factory);
}

std::unique_ptr<BackChannelOperations> CreateHandler(std::int32_t type, const std::wstring& host,
                                                     const std::wstring& module)
{
    const HandlerFactory factory = g_factory.load();
    return (factory ? factory : LibraryFactory)(type, host, module);
}

BackchannelInterface::BackchannelInterface(const std::wstring& host, std::int32_t type, const std::wstring& module)
{
    std::wstring target = host;
    if (type == kTypeZarn) {
        const auto percent = target.find(L'%');
        if (percent != std::wstring::npos && percent > 0)
            target.erase(percent);
    }
    const std::int32_t created = type == kTypeVrt || type == kTypeZarn || type == kTypeTrux ? type : kTypeFenz;
    try {
        m_handler = CreateHandler(created, target, module);
    } catch (...) {
        m_handler.reset();
    }
}

std::int32_t BackchannelInterface::OpenConnection(BackchannelRequest* request)
{
    if (!m_handler || !request)
        return 6;
    m_handler->SetExpectedModel(static_cast<std::int32_t>(request->expectedModel));
    m_handler->SetLanguageCode(static_cast<std::int32_t>(request->languageCode));
    const auto name = BackchannelStringView(request->printerName);
    m_handler->SetPrinterName(name ? plat::FromUtf16(*name) : std::wstring());
    std::int32_t result = m_handler->OpenConnection();
    const std::int32_t model = m_handler->GetPrinterModel();
    const std::int32_t expected = static_cast<std::int32_t>(request->expectedModel);
    if (model != 0) {
        if (expected != 0 && expected != model)
            result = 4;
        if (IsSupportedModel(model))
            return result;
        BC_LOG(2, "BackchannelInterface::OpenConnection") << L"---> Printer Model is not supported by the Morvo";
        return 7;
    }
    if (expected == 0 || result == 10 || result == 15)
        return result;
    BC_LOG(2, "BackchannelInterface::OpenConnection") << L"!!!---> OpenConnection:: change return value to BC_PRINTER_OFFLINE";
    return 1;
}

} // namespace bccom
