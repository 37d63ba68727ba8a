#pragma once
// What the tests of these windows share: the UI folder with the texts the windows show, a
// shipped printer with its print-settings model and a presenter that records what the windows
// ask of it, running a window modally with a script, and the goldens of this folder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"
#include "uimodel/Model.h"
#include "presenter/MorvuiPresenter.h"
#include "windows/SettingWindowHelper.h"

namespace lengthwin_test {

// The process's UI folder (made once) with the EN_US texts of these windows.
ui_test::UiFolder& Folder();

// A presenter over a real model: value writes go through the base (and reach the model);
// the names written, the tiles updated, the live-update switches and the lists opened are
// recorded.
class RecordingPresenter : public MorvuiPresenter {
public:
    explicit RecordingPresenter(Model* model, int mode = 0) : MorvuiPresenter(model, nullptr, mode) {}
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override {}
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override {}
    void OnChangesApplied() override {}
    void UpdateTile(const std::wstring& name, bool, bool) override { tiles.push_back(name); }
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int id1 = 0,
                             const wchar_t* text1 = nullptr, int id2 = 0, const wchar_t* text2 = nullptr) override;
    void OnSettingUpdated(const std::wstring& name) override { updated.push_back(name); }
    void RefreshLayoutPreset() override { ++layoutPresetRefreshes; }

    // (name, live update while written).
    std::vector<std::pair<std::wstring, bool>> writes;
    std::vector<std::wstring> updated;
    std::vector<std::wstring> tiles;
    int layoutPresetRefreshes { 0 };
    std::vector<std::wstring> Written() const;
};

// A shipped printer, its print settings (from the default DEVMODE, in millimetres or inches)
// and the recording presenter.
struct Printer {
    explicit Printer(const wchar_t* name, bool metric = true, int mode = 0);
    ~Printer();
    SettingStrategy* S(const wchar_t* name) const { return model->GetStrategy(name); }
    // Sets a value the data model must keep.
    void Set(const wchar_t* name, int value);
    std::vector<std::uint8_t> DevMode() const { return printer.DevModeOf(settings); }

    ui_test::DataModelPrinter printer;
    vexa::IPrintSettings* settings { nullptr };
    std::unique_ptr<PrintSettingsModel> model;
    std::unique_ptr<RecordingPresenter> presenter;
};

// A root of its own, the skin in colour, and the tile the windows open at.
class WindowTest : public qelan::test::ToolkitTest {
protected:
    void SetUp() override;
    std::string Dir() const { return m_root.tmp().string(); }

    qelan::ActionEvent anchor { {}, {}, plat::RECT { 200, 200, 320, 240 }, nullptr, nullptr };
};

// A control's state by id; false (or -1) without such a control.
bool Visible(SettingWindowHelper& frame, int id);
bool Enabled(SettingWindowHelper& frame, int id);
// The draw state of a picture button of a shown window.
int DrawState(SettingWindowHelper& frame, int id);

// Runs the frame's window modally; `script` runs inside the loop with the window shown.
int RunFrame(SettingWindowHelper& frame, std::function<int()> show, std::function<void(plat::HWND)> script);
// Runs `open`, which shows a window modally; `script` runs once inside its loop with the
// foreground window.
void RunOpening(std::function<void()> open, std::function<void(plat::HWND)> script);
// Clicks the control of the id anywhere in the window's tree.
void Click(plat::HWND root, int id);
// Clicks into the edit box, selects its text and types `text`.
void Type(plat::HWND root, int id, const std::wstring& text);
// Picks the entry `steps` below (negative: above) the current one of a combo box.
void Pick(plat::HWND root, int id, int steps);
// The window's picture equals the golden NAME.png of this folder (written under
// QEL_UPDATE_GOLDENS=1).
void ExpectGolden(plat::HWND window, const std::string& dir, const std::string& name);

} // namespace lengthwin_test
