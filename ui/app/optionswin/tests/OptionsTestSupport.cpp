#include "OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "SampleDialog.h"
#include "device/IUserConfig.h"
#include "uimodel/SettingStrategy.h"
#include "plat/Text.h"
#include "ToolkitTestSupport.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"

namespace options_test {

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/optionswin/tests/golden/";

using Texts = std::vector<std::pair<std::string, std::string>>;

// The window texts and the options windows' own.
const Texts& AllTexts()
{
    static const Texts texts = [] {
        Texts all = ui_test::WindowTexts();
        all.insert(all.end(),
            {
                { "text.general.advancedOptions", "Advanced options" },
                { "text.general.dataProcessing", "Data processing" },
                { "text.advancedOptions.fullRasterOff", "Vector data" },
                { "text.advancedOptions.fullRasterOn", "Full raster" },
                { "text.general.options.Troubleshooting", "Troubleshooting" },
                { "text.general.options.excludeEmptyFeeders", "Exclude empty feeders" },
                { "text.general.options.Extra180rotation", "Extra 180 degree rotation" },
                { "text.general.options.LineThickening", "Line thickening" },
                { "text.Qjt.enabled", "Generate job tickets" },
                { "text.advanced.trobleshooting.useprinterbehavior", "Use printer defaults" },
                { "text.general.options.AccPrio", "Prioritize accounting" },
                { "text.advanced.trobleshooting.ofa", "Folder assistant" },
                { "text.general.options.RequireUserAuthentication", "Require user authentication" },
                { "text.general.automaticRotationBehavior", "Automatic rotation" },
                { "text.automaticRotationBehavior.MEDIA_SAVING", "Media saving" },
                { "text.automaticRotationBehavior.PRODUCTIVE", "Productive" },
                { "text.stampBehavior.title", "Stamps" },
                { "text.stampBehavior.none", "No stamp" },
                { "text.stampBehavior.mandatory", "Mandatory stamp" },
                { "text.stampBehavior.optional", "Optional stamp" },
                { "text.general.title.warning", "Warning" },
                { "text.general.warning.noPreview", "There is no preview." },
                { "text.QjtImportantInformation.title", "Job tickets" },
                { "text.QjtImportantInformation.deactivatedMessage", "Job tickets are off." },
                { "text.QjtImportantInformation.activatedMessage", "Job tickets are on." },
                { "text.menu.regionalSettings", "Regional settings" },
                { "text.preferences.dialog.localization.message", "Takes effect at the next opening" },
                { "text.general.units", "Units" },
                { "text.general.mm", "Millimetres" },
                { "text.general.inch", "Inches" },
                { "text.general.language", "Language" },
                { "text.general.regional.PageSizeFiltering", "Page sizes offered" },
                { "text.general.regional.isoA", "ISO A" },
                { "text.general.regional.isoB", "ISO B" },
                { "text.general.regional.Ansi", "ANSI" },
                { "text.general.regional.Archi", "Architectural" },
                { "text.general.regional.JIS", "JIS" },
                { "text.general.regional.Japan", "Japanese" },
                { "text.general.regional.AdditionalAsianSizes", "Other Asian sizes" },
                { "text.general.regional.DIN", "DIN" },
                { "text.general.regional.Photo", "Photo" },
                { "text.general.regional.Other", "Other" },
                { "text.general.regional.Poster", "Poster" },
                { "text.general.pageSetup", "Page setup" },
                // Tiles the advanced options write to.
                { "text.mediaSize.ANY", "Any media" },
                { "text.mediaSize.ANY_LOADED", "Any loaded media" },
                { "text.rotation.RO_0", "No rotation" },
                { "text.rotation.RO_AUTO", "Automatic rotation" },
                { "text.rotation.RO_PRINTER_DEFAULT", "Printer's rotation" },
            });
        return all;
    }();
    return texts;
}

// The window of the control `id` in the tree: a dialog row's control has the window id
// id * 256 + 2, a footer button its own id.
plat::HWND FindControl(plat::HWND root, int id)
{
    return uitestkit::FindInTree(root, [id](plat::HWND c) {
        const int windowId = plat::GetDlgCtrlID(c);
        return windowId == id * 256 + 2 || (id < 256 && windowId == id);
    });
}

bool ClickIn(plat::HWND root, int id)
{
    plat::HWND control = FindControl(root, id);
    if (!control)
        return false;
    uitestkit::ClickCentre(control);
    return true;
}

std::string g_warningPng;
int g_warnings = 0;
// The window in front when the answer was armed: no warning came over it if it is still there.
plat::HWND g_armedOver = nullptr;

void AnswerWarning(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    qelan::test::PumpModal();
    plat::HWND top = plat::GetForegroundWindow();
    if (!top || top == g_armedOver)
        return;
    if (!g_warningPng.empty()) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(top, g_warningPng));
    }
    // The warning's one button has the id 1.
    if (ClickIn(top, 1))
        ++g_warnings;
}

} // namespace

ui_test::UiFolder& UiFolderWithTexts()
{
    static ui_test::UiFolder& folder = []() -> ui_test::UiFolder& {
        ui_test::UiFolder& made = ui_test::NewProgramFolder(AllTexts());
        Texts german;
        for (const auto& [key, text] : AllTexts())
            german.emplace_back(key, "DE:" + text);
        made.WriteLanguage("DE_DE", german);
        return made;
    }();
    return folder;
}

DriverPrinter::DriverPrinter(const wchar_t* name, int language)
    : printer((UiFolderWithTexts(), name)), config(printer.Config()), settings(printer.NewSettings())
{
    User().SetLanguage(language);
    Reopen();
}

DriverPrinter::DriverPrinter(const wchar_t* name, const wchar_t* host, int language)
    : printer((UiFolderWithTexts(), name), host), config(printer.Config()), settings(printer.NewSettings())
{
    User().SetLanguage(language);
    Reopen();
}

DriverPrinter::DriverPrinter(const ui_test::DataModelPrinter::Existing& existing, int language)
    : printer((UiFolderWithTexts(), existing)), config(printer.Config()), settings(printer.NewSettings())
{
    User().SetLanguage(language);
    Reopen();
}

DriverPrinter::~DriverPrinter()
{
    presenter.reset();
    model.reset();
    ResourceManager::DestroyInstance();
}

void DriverPrinter::Reopen()
{
    presenter.reset();
    model.reset();
    ResourceManager::DestroyInstance();
    model = std::make_unique<DriverModel>(settings, &config, 0);
    presenter = std::make_unique<DriverPresenter>(model.get(), L"Printing preferences");
}

int DriverPrinter::Value(const wchar_t* name) const
{
    SettingStrategy* strategy = model->GetStrategy(name);
    EXPECT_NE(strategy, nullptr) << plat::ToUtf8(name);
    return strategy ? strategy->GetComputedValue() : -1;
}

void DriverPrinter::Set(const wchar_t* name, int value)
{
    model->UpdateSettingValue(name, value);
    ASSERT_EQ(Value(name), value) << plat::ToUtf8(name) << " refused " << value;
}

int RunWindow(SettingWindowHelper& frame, const std::function<void(plat::HWND)>& script)
{
    auto* window = dynamic_cast<qelan::Window*>(frame.GetWindow());
    EXPECT_NE(window, nullptr);
    if (!window)
        return -1;
    return qelan::test::RunModalWith(
        *window, [&frame] { return frame.ShowModal(); },
        [window, &script] {
            qelan::test::PumpModal();
            script(window->m_hWnd);
            qelan::test::PumpModal();
        });
}

void Click(plat::HWND window, int id)
{
    EXPECT_TRUE(ClickIn(window, id)) << "no control " << id;
    qelan::test::PumpModal();
}

bool IsEnabled(SettingWindowHelper& frame, int id)
{
    qelan::IWidget* control = frame.GetControl(id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control && control->IsEnabled();
}

plat::UINT_PTR AnswerNextWarning(const std::string& png)
{
    g_warningPng = png;
    g_armedOver = plat::GetForegroundWindow();
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, &AnswerWarning);
    plat::ui::AdvanceClock(10);
    return timer;
}

void StopAnswering(plat::UINT_PTR timer) { plat::KillTimer(nullptr, timer); }

int WarningsAnswered() { return g_warnings; }

void ResetWarnings() { g_warnings = 0; }

void ExpectGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

} // namespace options_test

namespace {

// The UI folder is made before any test makes a platform root of its own, so that it does not
// lie inside (and go with) a test's temporary folder.
class UiFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { options_test::UiFolderWithTexts(); }
};

[[maybe_unused]] ::testing::Environment* const g_uiFolder
    = ::testing::AddGlobalTestEnvironment(new UiFolderEnvironment);

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
