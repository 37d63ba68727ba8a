#include "StampTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dialogwindows/DialogWindows.h"
#include "GoldenPicture.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"
#include "roots/IPrintSettings.h"
#include "view/MorvuiDialog.h"

namespace stamp_test {

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/stampwin/tests/golden/";

} // namespace

ui_test::UiFolder& Folder()
{
    static ui_test::UiFolder& folder = ui_test::NewProgramFolder({
        { "text.general.ok", "OK" },
        { "text.general.cancel", "Cancel" },
        { "text.general.close", "Close" },
        { "text.narration.checkboxControl", "check box" },
        { "text.narration.checkboxcontrolChecked", "checked" },
        { "text.narration.checkboxControlUnchecked", "not checked" },
        { "text.stamping", "Stamp" },
        { "text.stamping.stamp", "Print a stamp" },
        { "text.stamping.options", "Stamp options" },
        { "text.general.position", "Position" },
        { "text.stamp.outsideBorder", "Outside the page border" },
        { "text.general.content", "Text" },
        { "text.stamping.insertField", "Fields" },
        { "text.stamping.addField", "Insert field" },
        { "text.general.font", "Font" },
        { "text.general.fontSize", "Font size" },
        { "text.settings.stamping.greyLevel", "Grey level" },
        { "text.settings.stamping.black", "Black" },
        { "text.settings.stamping.grey", "Grey" },
        { "text.settings.stamping.darkgrey", "Dark grey" },
        { "text.settings.stamping.lightgrey", "Light grey" },
        { "text.menu.support", "Support" },
        { "text.general.support.website", "Our website answers most questions." },
        { "text.general.support.supportPages", "The support pages hold drivers, manuals and contacts." },
        { "text.general.support.link", "Support pages" },
        { "text.general.support.printerDriverSupportLink", "Printer driver" },
        { "text.general.support.printerSupportLink", "Printer" },
        { "text.menu.userAuthentication.SwitchUser", "Switch user" },
        { "text.menu.userAuthentication.FullyQualifiedName_alt", "User name" },
        { "text.menu.userAuthentication.reset", "Reset" },
    });
    return folder;
}

void ExpectGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

void WritingPresenter::HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int id1,
                                           const wchar_t* text1, int id2, const wchar_t* text2)
{
    written.push_back(name);
    MorvuiPresenter::HandleSettingChange(name, value, anchor, id1, text1, id2, text2);
}

void WritingPresenter::HandleTextSettingChange(const std::wstring& name, const wchar_t* text, Anchor anchor)
{
    written.push_back(name);
    MorvuiPresenter::HandleTextSettingChange(name, text, anchor);
}

Printer::Printer(bool withDialog)
    : folder(Folder()), printer(L"QW7000"), settings(printer.NewSettings()),
      model(std::make_unique<OpenModel>(printer.Config(), settings))
{
    if (withDialog)
        dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"", L"", 1, nullptr, nullptr, nullptr, false, false,
                                                nullptr, nullptr, model->GetLanguage());
    presenter = std::make_unique<WritingPresenter>(model.get(), dialog.get());
}

Printer::~Printer()
{
    presenter.reset();
    dialog.reset();
    model.reset();
    ResourceManager::DestroyInstance();
}

} // namespace stamp_test

namespace {

// The folder is made before any test makes a platform root of its own.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { stamp_test::Folder(); }
};

[[maybe_unused]] ::testing::Environment* const g_folder = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
