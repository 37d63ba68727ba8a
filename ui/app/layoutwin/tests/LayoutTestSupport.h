#pragma once
// What the folding and scaling window tests share: the UI folder with their texts, a shipped
// printer with the driver dialog's model, a headless main dialog and a presenter, and the user's
// hands on a running setting window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"
#include "driver/DriverModel.h"
#include "presenter/MorvuiPresenter.h"
#include "view/MorvuiDialog.h"
#include "windows/SettingWindowHelper.h"

namespace layout_test {

// The process's UI folder with the texts of these windows in every language.
ui_test::UiFolder& Folder();

// Records the setting changes it carries out.
class TestPresenter final : public MorvuiPresenter {
public:
    struct Change {
        std::wstring name;
        int value;
        int newId;
        std::wstring newText;
        int oldId;
        std::wstring oldText;
        bool operator==(const Change&) const = default;
    };
    TestPresenter(Model* model, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, 0) {}
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int newId, const wchar_t* newText,
        int oldId, const wchar_t* oldText) override
    {
        changes.push_back({ name, value, newId, newText ? newText : L"", oldId, oldText ? oldText : L"" });
        MorvuiPresenter::HandleSettingChange(name, value, anchor, newId, newText, oldId, oldText);
    }
    std::vector<Change> changes;
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override {}
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override {}
    void OnChangesApplied() override {}
};

// A printer of a shipped model; language and units are the user's before the model reads them.
struct Printer {
    explicit Printer(const wchar_t* name, int language = 17, int units = 0);
    ~Printer();
    SettingStrategy* S(const wchar_t* name) const { return model->GetStrategy(name); }
    std::vector<std::uint8_t> DevMode() const { return printer.DevModeOf(settings); }

    ui_test::UiFolder& folder;
    ui_test::DataModelPrinter printer;
    windows_test::ConfigOverlay config;
    vexa::IPrintSettings* settings;
    std::unique_ptr<DriverModel> model;
    std::unique_ptr<MorvuiDialog> dialog;
    std::unique_ptr<TestPresenter> presenter;
};

// Runs the frame's window through `show` with `script` inside its modal loop; `show`'s answer.
int RunWindow(SettingWindowHelper& frame, std::function<int()> show, std::function<void(plat::HWND)> script);
// Runs `run` (which opens a modal window of its own) with `script` inside the modal loop; the
// window is then the foreground window. `run`'s answer.
int RunOpening(std::function<int()> run, std::function<void(plat::HWND)> script);
// Picks the entry of that id in a combo box as the user does (keys); false when it cannot.
bool Pick(SettingWindowHelper& frame, int comboId, int itemId);
// Types the text into an edit box in place of its text, then leaves the box.
void Type(SettingWindowHelper& frame, int editId, const std::wstring& text, int leaveTo);
// Clicks a footer button (IDOK, IDCANCEL) or the own control of a row (check box, radio button).
void Click(plat::HWND window, int id);
// The picture equals the golden NAME.png of this folder (QEL_UPDATE_GOLDENS=1 writes it).
void ExpectPngGolden(const std::string& png, const std::string& name);

} // namespace layout_test
