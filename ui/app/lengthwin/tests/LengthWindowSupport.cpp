/*
 * Drives the length windows from inside their own modal loops, since a modal window blocks its
 * caller until it closes. RunFrame hands a script to the toolkit's modal runner for a frame the
 * test holds; RunOpening serves windows that other code creates, parking the script in
 * g_openedScript for a timer callback to run on the foreground window. Click, Type and Pick are
 * the input steps such scripts are made of. Printer joins settings, model and presenter, and
 * relies on Folder() having run first.
 */
#include "LengthWindowSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "SampleDialog.h"
#include "toolkit/components/Component.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "plat/Text.h"
#include "ToolkitTestSupport.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"
#include "roots/IPrintSettings.h"
#include "toolkit/windows/SettingsDialog.h"

namespace lengthwin_test {

namespace {

// Built from the source directory, so the goldens are found whatever the working directory of the
// test run is.
const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/lengthwin/tests/golden/";

// Makes the UI folder before the first test runs, also when a filter selects tests that build no
// Printer.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Folder(); }
};

// The variable exists for its initialiser, which registers the environment before main starts the
// tests. GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_folder = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

using uitestkit::FindComponentControl;

// The script waiting for the next window of RunOpening. It is global because a timer callback is a
// plain function and cannot capture; empty means that it has been taken.
std::function<void(plat::HWND)> g_openedScript;

void RunOpenedScript(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // A timer repeats until killed, and the script pumps messages, so without this the callback
    // could be entered again halfway through.
    plat::KillTimer(nullptr, id);
    // Taken out and cleared before it runs: a nested call then finds nothing to do, and RunOpening
    // can tell that the script was started. A moved-from std::function has no specified content,
    // hence the explicit reset.
    auto script = std::move(g_openedScript);
    g_openedScript = nullptr;
    if (!script)
        return;
    qelan::test::PumpModal();
    script(plat::GetForegroundWindow());
    qelan::test::PumpModal();
}

} // namespace

ui_test::UiFolder& Folder()
{
    // The static reference makes the folder on the first call; later calls return the same one, so
    // a text added here is seen by every test of the process.
    static ui_test::UiFolder& folder = ui_test::NewProgramFolder({
        { "text.general.ok", "OK" },
        { "text.general.cancel", "Cancel" },
        { "text.general.mm", "mm" },
        { "text.general.inch", "in" },
        { "text.narration.checkboxControl", "check box" },
        { "text.narration.checkboxcontrolChecked", "checked" },
        { "text.narration.checkboxControlUnchecked", "not checked" },
        { "text.narration.millimeterUnit", "millimetres" },
        { "text.narration.inchUnit", "inches" },
        { "text.narration.horizontalShift", "Horizontal shift" },
        { "text.narration.verticalShift", "Vertical shift" },
        { "text.qjtSetting.NOT_APPLICABLE", "Not applicable" },
        { "text.colorMode", "Colour" },
        { "text.colorMode.COLOR", "Colour" },
        { "text.colorMode.GRAYSCALE", "Grey scale" },
        { "text.colorMode.TRUE_BW_VECTORS", "Black and white" },
        { "text.colorManagement.advancedOptions", "Advanced colour options" },
        { "text.colorFeel", "Colour feel" },
        { "text.colorFeel.QEL_ENHANCED_COLOR", "Enhanced colour" },
        { "text.colorFeel.QEL_CAD", "CAD" },
        { "text.RGBprofile.SRGB", "sRGB" },
        { "text.RGBprofile.ADOBE_RGB", "Adobe RGB" },
        { "text.renderingIntent.PERCEPTUAL", "Perceptual" },
        { "text.renderingIntent.SATURATION", "Saturation" },
        { "text.RGBprofile", "RGB input profile" },
        { "text.renderingIntent", "Rendering intent" },
        { "text.cutSize", "Cut size" },
        { "text.cutSize.method", "Cut method" },
        { "text.cutSize.length", "Cut length" },
        { "text.cutMethod.STANDARD", "Standard" },
        { "text.cutMethod.SYNCHRO", "Synchro" },
        { "text.cutMethod.CUSTOM", "Custom" },
        { "text.cutMethod.CUT_METHOD_PRINTER_DEFAULT", "Printer default" },
        { "text.leadingStrip", "Leading strip" },
        { "text.trailingStrip", "Trailing strip" },
        { "text.useprinterdefault.leading", "Printer default leading strip" },
        { "text.useprinterdefault.trailing", "Printer default trailing strip" },
        { "text.positioning", "Positioning" },
        { "text.alignment", "Alignment" },
        { "text.shiftHorizontal", "Horizontal shift" },
        { "text.shiftVertical", "Vertical shift" },
        { "text.useprinterdefault.alignment", "Printer default alignment" },
        { "text.useprinterdefault.shift", "Printer default shift" },
        { "text.legendPosition.title", "Legend position" },
        { "text.legendPosition.info", "Where the legend of the drawing lies." },
        { "text.legendPosition.checkbox", "Legend" },
        { "text.legendPosition.positions", "Corner" },
    });
    return folder;
}

void RecordingPresenter::HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int id1,
                                             const wchar_t* text1, int id2, const wchar_t* text2)
{
    // The live-update state is noted before the base class handles the write, so the record shows
    // the state the write was asked for in.
    writes.emplace_back(name, IsLiveUpdate());
    MorvuiPresenter::HandleSettingChange(name, value, anchor, id1, text1, id2, text2);
}

std::vector<std::wstring> RecordingPresenter::Written() const
{
    std::vector<std::wstring> names;
    for (const auto& write : writes)
        names.push_back(write.first);
    return names;
}

// The comma expression runs Folder() before the printer member is built, while the member still
// receives just the name.
Printer::Printer(const wchar_t* name, bool metric, int mode) : printer((Folder(), name))
{
    // Inches are set through a short-lived model on settings of its own, before the settings the
    // test works with are created.
    if (!metric) {
        PrintSettingsModel setup(printer.Config(), printer.NewSettings());
        setup.SetInchUnits();
    }
    settings = printer.NewSettings();
    model = std::make_unique<PrintSettingsModel>(printer.Config(), settings);
    presenter = std::make_unique<RecordingPresenter>(model.get(), mode);
}

Printer::~Printer()
{
    // The presenter holds a raw pointer to the model, so it goes first. The resource manager is
    // shared by the process; pointers from GetInstance must not be used once the Printer is gone.
    presenter.reset();
    model.reset();
    ResourceManager::DestroyInstance();
}

// Writes through the strategy and not the presenter, so preparing a case leaves the recorded
// writes empty. The value is read back because the data model may refuse it. A failed ASSERT
// leaves this function only; the calling test goes on.
void Printer::Set(const wchar_t* name, int value)
{
    SettingStrategy* strategy = S(name);
    ASSERT_NE(strategy, nullptr) << plat::ToUtf8(name);
    strategy->SetValue(value);
    ASSERT_EQ(strategy->GetValue(), value) << plat::ToUtf8(name) << " refused " << value;
}

void WindowTest::SetUp()
{
    ToolkitTest::SetUp();
    qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
}

// False means hidden or absent alike; a test that must tell the two apart also checks GetControl.
bool Visible(SettingWindowHelper& frame, int id)
{
    auto* component = dynamic_cast<qelan::Component*>(frame.GetControl(id));
    return component && component->IsVisible();
}

bool Enabled(SettingWindowHelper& frame, int id)
{
    qelan::IWidget* widget = frame.GetControl(id);
    return widget && widget->IsEnabled();
}

int DrawState(SettingWindowHelper& frame, int id)
{
    auto* button = dynamic_cast<qelan::PushButtonComponent*>(frame.GetControl(id));
    return button && button->GetControl() ? button->GetControl()->GetDrawState() : -1;
}

int RunFrame(SettingWindowHelper& frame, std::function<int()> show, std::function<void(plat::HWND)> script)
{
    auto* window = dynamic_cast<qelan::Window*>(frame.GetWindow());
    // Without a toolkit window there is no loop to hook into: show runs alone and the script is
    // not called.
    if (!window)
        return show();
    return qelan::test::RunModalWith(*window, show, [window, &script] {
        qelan::test::PumpModal();
        script(window->m_hWnd);
        qelan::test::PumpModal();
    });
}

void RunOpening(std::function<void()> open, std::function<void(plat::HWND)> script)
{
    g_openedScript = std::move(script);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, RunOpenedScript);
    // Moves the driver's clock by the timer's 10 ms, so the timer is already due when the loop
    // started by open() looks for messages.
    plat::ui::AdvanceClock(10);
    open();
    plat::KillTimer(nullptr, timer);
    // A script still parked here means no loop delivered the timer. It is dropped afterwards, so
    // that it cannot run in a later test's window.
    EXPECT_FALSE(g_openedScript) << "no window ran the script";
    g_openedScript = nullptr;
}

void Click(plat::HWND root, int id)
{
    plat::HWND control = FindComponentControl(root, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    uitestkit::ClickCentre(control);
    qelan::test::PumpModal();
}

void Type(plat::HWND root, int id, const std::wstring& text)
{
    Click(root, id);
    plat::ui::PressKey(plat::VK_END);
    // Twelve backspaces from the end empty the box before typing: "1189" is gone after four and
    // the rest do nothing. A text longer than twelve characters would keep its beginning.
    plat::ui::TypeText(std::wstring(12, L'\b') + text);
    qelan::test::PumpModal();
}

void Pick(plat::HWND root, int id, int steps)
{
    plat::HWND control = FindComponentControl(root, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    plat::SetFocus(control);
    // One arrow key for each step, relative to the current entry: -1 presses Up once, 0 presses
    // nothing.
    for (int i = 0; i < std::abs(steps); ++i)
        plat::ui::PressKey(steps > 0 ? plat::VK_DOWN : plat::VK_UP);
    qelan::test::PumpModal();
}

void ExpectGolden(plat::HWND window, const std::string& dir, const std::string& name)
{
    uitestkit::ExpectGolden(window, dir + "/" + name + ".png", kGoldens + name + ".png");
}

} // namespace lengthwin_test

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
