#include "gateway/UIManager.h"

#include <memory>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "driver/DriverModel.h"
#include "plat/WinUser.h"

std::int32_t UIManager::RunDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
    const std::wstring&, std::int32_t mode)
{
    UiLog::Write(3, L"UIManager", L"Running the Driver UI");
    std::int32_t result = 3;
    try {
        if (!printSettings || !printerConfig)
            throw MorvuiException("No print settings or printer configuration for the driver dialog");
        auto model = std::make_unique<DriverModel>(printSettings, printerConfig, mode);
        throw MorvuiException("The driver dialog cannot be built yet");
    } catch (const MorvuiException& error) {
        UiLog::WriteNarrow(1, L"UIManager (deep trace driver mode)", error.what());
        result = 3;
    }
    return result;
}

void UIManager::ShowWarningBox(const std::wstring& caption, const std::wstring& text, int)
{
    plat::MessageBoxW(nullptr, text.c_str(), caption.c_str(), plat::MB_ICONWARNING);
}
