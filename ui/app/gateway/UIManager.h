#pragma once
// The driver dialog, run modally on the caller's thread, and the warning box of the gateway.
#include <cstdint>
#include <string>

namespace vexa {
class IPrintSettings;
class IPrinterConfig;
} // namespace vexa

// While it lives, the driver script named by QEL_UI_SCRIPT (plat/UiDriver.h) runs on the calling
// thread once a window of that thread is active, so that tests and a host without a screen drive
// the windows of the library. Nothing without the variable.
class UiScriptRunner {
public:
    UiScriptRunner();
    ~UiScriptRunner();
    UiScriptRunner(const UiScriptRunner&) = delete;
    UiScriptRunner& operator=(const UiScriptRunner&) = delete;

private:
    std::uintptr_t m_timer { 0 };
};

class UIManager {
public:
    virtual ~UIManager() = default;

    // 0 confirmed, 1 cancelled, 3 when the dialog could not be built or run (logged).
    static std::int32_t RunDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
        const std::wstring& caption, std::int32_t mode);
    static void ShowWarningBox(const std::wstring& caption, const std::wstring& text, int language);
};
