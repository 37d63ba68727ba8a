#pragma once
// What the options-window tests share: a UI folder with English and German texts of the
// windows, a printer of a shipped model with the driver dialog's model and presenter, clicks
// into a running window and the answer to a warning that opens meanwhile.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DataModelFixture.h"
#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "windows/SettingWindowHelper.h"

namespace options_test {

// The process's UI folder: the UI definition and the windows' texts, English in EN_US and
// German ("DE:" before the English text) in DE_DE.
ui_test::UiFolder& UiFolderWithTexts();

// The printer configuration of a shipped printer with the printer model code and the
// job-ticket user-name convention put in place.
class OptionsConfig : public windows_test::ConfigOverlay {
public:
    explicit OptionsConfig(vexa::IPrinterConfig* inner) : ConfigOverlay(inner), m_inner(inner) { }
    std::optional<unsigned> convention;
    unsigned GetQJTUserNameConvention() const override
    {
        return convention ? *convention : m_inner->GetQJTUserNameConvention();
    }
    const IntList& GetPageSizeEntries(int group) const override { return m_inner->GetPageSizeEntries(group); }

private:
    vexa::IPrinterConfig* m_inner;
};

// A printer of the model in the language, and the driver dialog's model and presenter over its
// default settings.
struct DriverPrinter {
    DriverPrinter(const wchar_t* name, int language);
    // Connected through the back-channel stand-in as the host, which answers from the fixture
    // printers of QEL_BCCOM_STANDIN_FIXTURES.
    DriverPrinter(const wchar_t* name, const wchar_t* host, int language);
    DriverPrinter(const ui_test::DataModelPrinter::Existing& existing, int language);
    ~DriverPrinter();
    // Rebuilds model and presenter from the printer's user configuration (a new opening).
    void Reopen();
    int Value(const wchar_t* name) const;
    void Set(const wchar_t* name, int value);
    vexa::IUserConfig& User() const { return *printer.Config()->GetUserConfig(); }
    std::vector<std::uint8_t> DevMode() const { return printer.DevModeOf(settings); }

    ui_test::DataModelPrinter printer;
    OptionsConfig config;
    vexa::IPrintSettings* settings;
    std::unique_ptr<DriverModel> model;
    std::unique_ptr<DriverPresenter> presenter;
};

// Runs the frame modally; `script` runs inside the loop with the window shown and ends it.
int RunWindow(SettingWindowHelper& frame, const std::function<void(plat::HWND)>& script);
// Clicks the control; a failure when the window has none.
void Click(plat::HWND window, int id);
bool IsEnabled(SettingWindowHelper& frame, int id);
// Answers the next warning that opens with its OK button; its picture goes to `png` when given.
// Counts the warnings answered; the window in front when it was armed is no warning. The timer's id, for StopAnswering
// when no warning came.
plat::UINT_PTR AnswerNextWarning(const std::string& png = "");
void StopAnswering(plat::UINT_PTR timer);
int WarningsAnswered();
void ResetWarnings();
// The picture equals tests/golden/NAME.png of this folder (QEL_UPDATE_GOLDENS=1 writes it).
void ExpectGolden(const std::string& png, const std::string& name);

} // namespace options_test
