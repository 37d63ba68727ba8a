#pragma once
// The driver dialog, run modally on the caller's thread, and the warning box of the gateway.
#include <cstdint>
#include <string>

namespace vexa {
class IPrintSettings;
class IPrinterConfig;
} // namespace vexa

class UIManager {
public:
    virtual ~UIManager() = default;

    // 0 confirmed, 1 cancelled, 3 when the dialog could not be built or run (logged).
    static std::int32_t RunDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
        const std::wstring& caption, std::int32_t mode);
    static void ShowWarningBox(const std::wstring& caption, const std::wstring& text, int language);
};
