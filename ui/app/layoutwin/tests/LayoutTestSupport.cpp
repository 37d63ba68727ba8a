/*
 * Supplies the fixtures and simulated user input that the layout window tests share. Folder makes
 * the process's one set of UI texts, and a Printer builds a model, dialog and presenter on top of
 * it. RunWindow and RunOpening start a modal window and run a script inside its message loop,
 * because the call that opens the window does not return until it closes. Pick, Type and Click
 * serve such scripts: they send input and pump messages, so the window has reacted before the
 * script checks anything.
 */
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "SampleDialog.h"
#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/controls/ComboControls.h"
#include "toolkit/controls/EditControls.h"
#include "device/IUserConfig.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "toolkit/windows/SettingsDialog.h"

namespace layout_test {

namespace {

// Ends with a slash because ExpectPngGolden appends the bare picture name: scaling_window becomes
// golden/scaling_window.png.
const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/layoutwin/tests/golden/";

} // namespace

// The lambda runs on the first call only; later calls return the same folder.
ui_test::UiFolder& Folder()
{
    static ui_test::UiFolder& folder = []() -> ui_test::UiFolder& {
        ui_test::Texts texts = ui_test::WindowTexts();
        // Keys such as text.scaleMode.SCALE_CUSTOM end in a strategy's value name. The scaling
        // tests build the same key to find a mode's button, so the spellings must match.
        texts.insert(texts.end(),
            {
                { "text.general.mm", "mm" },
                { "text.general.inch", "in" },
                { "text.narration.XScale", "horizontal scale" },
                { "text.narration.YScale", "vertical scale" },
                { "text.narration.percentUnit", "per cent" },
                { "text.scaling", "Scaling" },
                { "text.scaling.keepaspect", "Keep the aspect ratio" },
                { "text.scaleMode.SCALE_CUSTOM", "Custom factors" },
                { "text.scaleMode.SCALE_TO_MEDIA_WIDTH", "Fit to the media width" },
                { "text.scaleMode.SCALE_TO_MEDIA_SIZE", "Fit to a page size" },
                { "text.scaleMode.SCALE_PRINTER_DEFAULT", "As the printer decides" },
                { "text.folding.title", "Folding" },
                { "text.folding.checkbox", "Fold the prints" },
                { "text.folding.definition", "How to fold" },
                { "text.folding.method", "Method" },
                { "text.folding.option", "Fold" },
                { "text.folding.usedefaultpackagesize", "The printer's package size" },
                { "text.folding.width", "Package width" },
                { "text.folding.length", "Package length" },
                { "text.folding.Binding", "Binding" },
                { "text.folding.BindingEdgeSize", "Binding edge" },
                { "text.folding.output", "Where the folds go" },
                { "text.folding.deposit", "Deposit" },
                { "text.folding.listHeader", "Fold program" },
                { "text.folding.list.noFold", "Flat" },
                { "text.finishingPreset.DEFAULTFOLDTEMPLATE", "The printer's fold program" },
                { "text.foldMethod.NOT_APPLICABLE", "none" },
                { "text.foldMethod.DIN", "DIN" },
                { "text.foldMethod.AFNOR", "AFNOR" },
                { "text.foldMethod.ERICSSON", "Ericsson" },
                { "text.foldMethod.PRINTER_DEFAULT", "the printer's" },
                { "text.foldOption.NOT_APPLICABLE", "none" },
                { "text.foldOption.FAN_FOLD", "fan fold" },
                { "text.foldOption.CROSS_FOLD", "cross fold" },
                { "text.binding.NONE", "none" },
                { "text.binding.BINDING_STRIP", "binding strip" },
                { "text.binding.REINFORCE_STRIP", "reinforcing strip" },
                { "text.binding.PUNCHING", "punching" },
                { "text.binding.PRINTER_DEFAULT", "the printer's" },
                { "text.foldDeposit.NOT_APPLICABLE", "none" },
                { "text.foldDeposit.STACKER", "stacker" },
                { "text.foldDeposit.BELT_1", "belt 1" },
                { "text.foldDeposit.BELT_1_BIS", "front belt" },
                { "text.foldDeposit.BELT_2", "belt 2" },
                { "text.foldDeposit.EITHER_BELT", "either belt" },
            });
        return ui_test::NewProgramFolder(texts);
    }();
    return folder;
}

// Members are initialised in the order the struct declares them, so the folder exists before the
// printer is made. The order in the body matters too: the dialog takes its language from the
// model, and the presenter needs both.
Printer::Printer(const wchar_t* name, int language, int units)
    : folder(Folder()), printer(name), config(printer.Config())
{
    vexa::IUserConfig* user = printer.Config()->GetUserConfig();
    user->SetLanguage(language);
    user->SetUnits(units);
    settings = printer.NewSettings();
    model = std::make_unique<DriverModel>(settings, &config, 0);
    dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false,
        nullptr, nullptr, model->GetLanguage());
    presenter = std::make_unique<TestPresenter>(model.get(), dialog.get());
}

// The presenter goes first because it was given raw pointers to the dialog and the model. Dropping
// the shared resource manager last lets the next Printer, perhaps in another language, start
// without this one's.
Printer::~Printer()
{
    presenter.reset();
    dialog.reset();
    model.reset();
    ResourceManager::DestroyInstance();
}

// A frame whose window is not a SettingsDialog fails the test and gives -1 without calling show.
// EXPECT_NE is used with an explicit return because ASSERT_NE cannot leave a function that returns
// a value.
int RunWindow(SettingWindowHelper& frame, std::function<int()> show, std::function<void(plat::HWND)> script)
{
    auto* window = dynamic_cast<qelan::SettingsDialog*>(frame.GetWindow());
    EXPECT_NE(window, nullptr);
    if (!window)
        return -1;
    return qelan::test::RunModalWith(*window, std::move(show), [window, &script] {
        // Handles messages still waiting from the opening before the script touches the window;
        // the pump after the script does the same for the script's own input.
        qelan::test::PumpModal();
        script(window->m_hWnd);
        qelan::test::PumpModal();
    });
}

namespace {

// A timer callback has no parameter for user data, so the script travels through this global. Only
// one RunOpening can therefore be waiting at a time.
std::function<void(plat::HWND)> g_openingScript;

void OpeningTick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // Killed before anything is pumped, otherwise the pumping below could deliver the same timer
    // again while the script runs.
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_openingScript);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    g_openingScript = nullptr;
    qelan::test::PumpModal();
    plat::HWND window = plat::GetForegroundWindow();
    if (script && window)
        script(window);
    qelan::test::PumpModal();
}

} // namespace

// The caller has no frame to hand over here, so a thread timer finds the window: the modal loop
// that run starts dispatches OpeningTick, which takes the foreground window. If there is none, the
// script is skipped without a failure, so callers should check something the script sets.
int RunOpening(std::function<int()> run, std::function<void(plat::HWND)> script)
{
    g_openingScript = std::move(script);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, OpeningTick);
    // Advances the clock by the timer's whole 10 ms interval, so the timer is due by the time run
    // starts pumping.
    plat::ui::AdvanceClock(10);
    const int result = run();
    // If run returned without pumping messages, the timer is still pending; killing it and
    // clearing the script keeps them out of the next test.
    plat::KillTimer(nullptr, timer);
    g_openingScript = nullptr;
    return result;
}

// Entries passed on the way are selected too, so a setting written on selection goes through
// intermediate values. With ids 5, 3, 8 in the list, 5 selected and 8 wanted, the first loop stops
// at the top and the second passes 3.
bool Pick(SettingWindowHelper& frame, int comboId, int itemId)
{
    auto* row = dynamic_cast<qelan::ComboRowComponent*>(frame.GetControl(comboId));
    if (!row || !row->Combo())
        return false;
    plat::SetFocus(row->Combo()->m_hWnd);
    // Up to the first entry, then down to the one wanted; every step is a choice the window hears.
    for (int i = 0; i < 100 && row->StoredSelection().id != itemId; ++i) {
        const int before = row->StoredSelection().id;
        plat::ui::PressKey(plat::VK_UP);
        qelan::test::PumpModal();
        // An unchanged selection after the key means the top is reached.
        if (row->StoredSelection().id == before)
            break;
    }
    // There is no such stop going down: an id that is not in the list uses up all 100 steps and
    // then gives false.
    for (int i = 0; i < 100 && row->StoredSelection().id != itemId; ++i) {
        plat::ui::PressKey(plat::VK_DOWN);
        qelan::test::PumpModal();
    }
    return row->StoredSelection().id == itemId;
}

// A failed ASSERT here leaves only this function; the calling script goes on.
void Type(SettingWindowHelper& frame, int editId, const std::wstring& text, int leaveTo)
{
    auto* edit = dynamic_cast<qelan::EditBoxDialogComponent*>(frame.GetControl(editId));
    ASSERT_NE(edit, nullptr) << editId;
    ASSERT_NE(edit->Edit(), nullptr) << editId;
    plat::SetFocus(edit->Edit()->m_hWnd);
    plat::ui::PressKey(plat::VK_END);
    // With the caret at the end, 24 backspaces clear a text of up to 24 characters; for 100.0 the
    // last 19 find nothing to erase.
    plat::ui::TypeText(std::wstring(24, L'\b') + text);
    qelan::test::PumpModal();
    // leaveTo may name a combo row or an edit box; for any other control the focus stays where it
    // is.
    auto* other = dynamic_cast<qelan::ComboRowComponent*>(frame.GetControl(leaveTo));
    if (other && other->Combo())
        plat::SetFocus(other->Combo()->m_hWnd);
    else if (auto* box = dynamic_cast<qelan::EditBoxDialogComponent*>(frame.GetControl(leaveTo)); box && box->Edit())
        plat::SetFocus(box->Edit()->m_hWnd);
    qelan::test::PumpModal();
}

// Accepts both forms of id, so IDOK (1) matches a control with id 1 or 258, and row 8103 matches
// 8103 or 2074370.
void Click(plat::HWND window, int id)
{
    // A row's own control has the id of the row shifted by 8 bits, plus 2.
    plat::HWND control = uitestkit::FindInTree(window, [id](plat::HWND c) {
        const int own = plat::GetDlgCtrlID(c);
        return own == id || own == id * 256 + 2;
    });
    if (!control) {
        ADD_FAILURE() << "no control " << id;
        return;
    }
    uitestkit::ClickCentre(control);
    qelan::test::PumpModal();
}

void ExpectPngGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

} // namespace layout_test

namespace {

// The UI folder is made before any test makes a platform root of its own.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { layout_test::Folder(); }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_folder = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
