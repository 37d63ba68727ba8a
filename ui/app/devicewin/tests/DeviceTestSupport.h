#pragma once
// A printer of a shipped model whose data model asks the back-channel stand-in, which answers
// from the fixture printers of printers/ (the host name is the fixture's name), with the texts
// the device windows show; a presenter over its print settings.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"
#include "model/DataModel.h"
#include "uimodel/Model.h"
#include "plat/Loader.h"
#include "plat/test/TempRoot.h"
#include "presenter/MorvuiPresenter.h"
#include "view/MorvuiDialog.h"
#include "roots/IPrintSettings.h"

namespace device_test {

// The UI folder of the process, with the texts of the device windows in every language.
ui_test::UiFolder& UiFolderWithTexts();

// The data-model library with the back-channel stand-in beside it, loaded once for the process.
plat::HMODULE DataModelLibrary();

// The text of a key as the tests wrote it.
std::wstring TextOf(const std::string& key);

// A printer whose device configuration was read from the stand-in for `host` when the
// configuration was made ("" leaves it without host name).
class DevicePrinter {
public:
    DevicePrinter(const std::wstring& model, const std::wstring& host);
    ~DevicePrinter();
    DevicePrinter(const DevicePrinter&) = delete;
    DevicePrinter& operator=(const DevicePrinter&) = delete;

    vexa::IPrinterConfig* Config() const { return m_config; }
    vexa::IPrintSettings* Settings() const { return m_settings; }
    std::vector<std::uint8_t> DevMode() const;

private:
    std::optional<plat::test::TempRoot> m_root;
    vexa::IDataModel* m_object { nullptr };
    vexa::IDataModel* m_settingsObject { nullptr };
    vexa::IPrinterConfig* m_config { nullptr };
    vexa::IPrintSettings* m_settings { nullptr };
    std::vector<std::uint8_t> m_defaults;
};

// A presenter that runs nothing itself; the windows write through it.
class WindowPresenter : public MorvuiPresenter {
public:
    WindowPresenter(Model* model, MorvuiDialog* dialog, int mode) : MorvuiPresenter(model, dialog, mode) { }
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
    void UpdateTile(const std::wstring& name, bool, bool) override { updated.push_back(name); }
    void OnSettingUpdated(const std::wstring& name) override { settingUpdates.push_back(name); }
    std::vector<std::wstring> updated, settingUpdates;
};

// Printer, model and presenter together.
struct DeviceSetup {
    DeviceSetup(const std::wstring& model, const std::wstring& host, int mode = 0);
    ~DeviceSetup();
    ui_test::UiFolder& folder;
    DevicePrinter printer;
    PrintSettingsModel model;
    MorvuiDialog dialog;
    WindowPresenter presenter;
};

// The toolkit's test frame with the skin's colours; the text manager goes with each test.
class DeviceTest : public qelan::test::ToolkitTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Runs `open` (which shows a modal window) and, once a window is active, `script` with it.
// The script must end the window.
void WithWindow(const std::function<void()>& open, std::function<void(plat::HWND)> script);

// Clicks the control of the id in the window's tree; a failure when there is none.
void Click(plat::HWND root, int id);

// Clicks the button whose text begins with the label (a radio's text is its narration).
void ClickLabelled(plat::HWND root, const std::wstring& label);

// The window as PNG compared with tests/golden/NAME.png (QEL_UPDATE_GOLDENS=1 writes it).
void ExpectGolden(plat::HWND window, const std::string& name);

} // namespace device_test
