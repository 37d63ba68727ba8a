#pragma once
// What the tests of the stamp, support and switch-user windows share: the UI library's folder
// with their texts, a shipped printer with a model and a presenter that records what it is
// asked to write, a modal run with a script inside, and the goldens of this folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlFinder.h"
#include "DataModelFixture.h"
#include "ScriptedModal.h"
#include "UiTestSupport.h"
#include "uimodel/Model.h"
#include "plat/WinUser.h"
#include "presenter/MorvuiPresenter.h"

namespace stamp_test {

// The folder (made once per process) with the texts of these windows in every language.
ui_test::UiFolder& Folder();

using uitestkit::ClickControl;
using uitestkit::FindControl;
// Runs `show`; `script` runs once inside its modal loop with the active window.
using uitestkit::RunScripted;

// The picture equals tests/golden/NAME.png of this folder (QEL_UPDATE_GOLDENS=1 writes it).
void ExpectGolden(const std::string& png, const std::string& name);

// The print-settings model with its strategies open to replacement.
class OpenModel final : public PrintSettingsModel {
public:
    using PrintSettingsModel::PrintSettingsModel;
    using Model::File;
};

// A presenter that records the settings it is asked to write (then writes them) and the tiles
// it is asked to refresh.
class WritingPresenter final : public MorvuiPresenter {
public:
    WritingPresenter(Model* model, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, 0) { }
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
    void UpdateTile(const std::wstring& name, bool, bool) override { tiles.push_back(name); }
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int id1, const wchar_t* text1,
                             int id2, const wchar_t* text2) override;
    void HandleTextSettingChange(const std::wstring& name, const wchar_t* text, Anchor anchor) override;

    std::vector<std::wstring> written;
    std::vector<std::wstring> tiles; // refreshed
};

// A QW7000 with its print settings, model and presenter (the dialog is optional).
struct Printer {
    explicit Printer(bool withDialog = false);
    ~Printer();
    SettingStrategy* S(const wchar_t* name) const { return model->GetStrategy(name); }
    std::vector<std::uint8_t> DevMode() const { return printer.DevModeOf(settings); }

    ui_test::UiFolder& folder;
    ui_test::DataModelPrinter printer;
    vexa::IPrintSettings* settings;
    std::unique_ptr<OpenModel> model;
    std::unique_ptr<MorvuiDialog> dialog;
    std::unique_ptr<WritingPresenter> presenter;
};

} // namespace stamp_test
