// The advanced options window on a shipped printer: the controls it shows and their enabled
// state, the switches that follow job tickets, full raster and printer defaults, what OK
// writes back and that Cancel writes nothing, and its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "OptionsTestSupport.h"

#include "callbacks/OptionsMenuWindows.h"
#include "callbacks/SubMenuCallbacks.h"
#include "driver/OptionsSubMenu.h"
#include "SampleDialog.h"
#include "ScriptedModal.h"
#include "toolkit/components/AnnotatedComponents.h"
#include "core/MorvuiException.h"
#include "device/IUserConfig.h"
#include "uimodel/SettingStrategy.h"
#include "optionswin/AdvancedOptionsPresenter.h"
#include "optionswin/OptionsWindows.h"
#include "view/MorvuiTile.h"
#include "presetui/PresetCard.h"
#include "presetui/TemplatePresenter.h"
#include "plat/Text.h"
#include "ToolkitTestSupport.h"
#include "plat/UiDriver.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"
#include "resources/ResourceManager.h"
#include "standin/PrintServer.h"

namespace {

using namespace options_test;
using namespace advanced_ids;

class AdvancedOptions : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Fresh();
    }
    // A new printer with known values where the window decides on them.
    void Fresh(const wchar_t* printer = L"QW7000")
    {
        p.reset();
        p = std::make_unique<DriverPrinter>(printer, 17);
        p->config.convention = 1;
        p->Set(L"ticketGeneration", 1);
        p->Set(L"usePrinterDefaults", 0);
        p->Set(L"fullRasterMode", 0);
        ResetWarnings();
    }
    void TearDown() override
    {
        p.reset();
        ToolkitTest::TearDown();
    }
    std::unique_ptr<AdvancedOptionsPresenter> Open()
    {
        return std::make_unique<AdvancedOptionsPresenter>(ResourceManager::GetInstance(p->model->GetLanguage()),
            p->model.get(), p->presenter.get(), qelan::ActionEvent {});
    }

    std::unique_ptr<DriverPrinter> p;
};

// A printer model code outside the restricted models (QW7000's): the printer-defaults box stays
// usable on a printer that takes the values which leave decisions to the printer.
constexpr int kUnrestrictedModel = 6;

enum class Shown { Absent, Enabled, Disabled };

Shown StateOf(SettingWindowHelper& frame, int id)
{
    qelan::IWidget* control = frame.GetControl(id);
    return !control ? Shown::Absent : control->IsEnabled() ? Shown::Enabled : Shown::Disabled;
}

TEST_F(AdvancedOptions, ControlsShownAndEnabledFollowThePrinterAndTheSettings)
{
    constexpr Shown A = Shown::Absent, E = Shown::Enabled, D = Shown::Disabled;
    struct Row {
        const char* what;
        std::map<const wchar_t*, int> settings;
        std::optional<int> printerModel;
        unsigned convention;
        std::map<int, Shown> expected;
    };
    const Row rows[] = {
        { "tickets on", {}, {}, 1,
            { { kTicketGeneration, E }, { kExcludeEmptyFeeders, E }, { kExtra180, E }, { kLineThickening, E },
                { kUsePrinterDefaults, E }, { kPrioritizeAccount, E }, { kRequireUserAuthentication, E },
                { kFullRasterOff, E }, { kFullRasterOn, E } } },
        { "tickets off", { { L"ticketGeneration", 0 } }, {}, 1,
            { { kTicketGeneration, E }, { kExcludeEmptyFeeders, D }, { kExtra180, D },
                { kRequireUserAuthentication, D }, { kUsePrinterDefaults, D }, { kLineThickening, E },
                { kPrioritizeAccount, E } } },
        { "printer defaults", { { L"usePrinterDefaults", 1 } }, {}, 1,
            { { kExcludeEmptyFeeders, D }, { kExtra180, E }, { kUsePrinterDefaults, E } } },
        { "full raster", { { L"fullRasterMode", 1 } }, {}, 1, { { kLineThickening, D }, { kFullRasterOn, E } } },
        { "restricted model", {}, 48, 1,
            { { kTicketGeneration, A }, { kUsePrinterDefaults, D }, { kFullRasterOff, D }, { kFullRasterOn, D },
                { kExtra180, D }, { kPrioritizeAccount, D }, { kExcludeEmptyFeeders, D }, { kLineThickening, E },
                { kRequireUserAuthentication, E } } },
        { "no user names in tickets", {}, {}, 0, { { kRequireUserAuthentication, A }, { kTicketGeneration, E } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        for (const auto& [name, value] : row.settings)
            p->Set(name, value);
        p->config.printerModel = row.printerModel;
        p->config.convention = row.convention;
        auto window = Open();
        for (const auto& [id, state] : row.expected)
            EXPECT_EQ(StateOf(window->Window(), id), state) << id;
        // The rotation radios follow tickets and printer defaults whenever the group is there.
        if (window->Window().GetControl(kMediaSaving)) {
            const bool free = p->Value(L"ticketGeneration") != 0 && p->Value(L"usePrinterDefaults") == 0;
            EXPECT_EQ(IsEnabled(window->Window(), kMediaSaving), free);
            EXPECT_EQ(IsEnabled(window->Window(), kProductive), free);
        }
        window->Apply(1);
    }
}

// The folder-assistant box is there when the printer has a folder assistant, and usable only
// when folding offers a choice; the stamp behaviour group is there when the printer has two
// stamps or more, usable by a user who may write the printer's shared data.
TEST_F(AdvancedOptions, FolderAssistantAndStampGroupFollowThePrinter)
{
    constexpr Shown A = Shown::Absent, E = Shown::Enabled, D = Shown::Disabled;
    struct Row {
        const wchar_t* printer;
        Shown folderAssistant;
    };
    // QW7000: a folder assistant (off) and a single fold choice; TC76: no folder assistant; the
    // test printer: a folder assistant and folding with a choice.
    for (const Row& row : { Row { L"QW7000", D }, Row { L"TC76", A }, Row { L"TestPrinter", E } }) {
        SCOPED_TRACE(plat::ToUtf8(row.printer));
        Fresh(row.printer);
        p->config.printerModel = kUnrestrictedModel;
        auto* stamps = dynamic_cast<DiscreteSettingStrategy*>(p->model->GetStrategy(L"stampingStamp"));
        ASSERT_NE(stamps, nullptr);
        ASSERT_GE(stamps->GetAllowedValues().size(), 2u);
        auto window = Open();
        EXPECT_EQ(StateOf(window->Window(), kFolderAssistant), row.folderAssistant);
        const Shown stampState = p->User().CanWriteSharedData() ? E : D;
        for (int id : { kStampNone, kStampMandatory, kStampOptional })
            EXPECT_EQ(StateOf(window->Window(), id), stampState) << id;
        window->Apply(1);
    }
}

// The automatic rotation group is there only when the printer offers two behaviours or more.
TEST_F(AdvancedOptions, TheRotationGroupNeedsTwoBehaviours)
{
    std::ifstream in(ui_test::DataModelPrinter::DocumentOf(L"TestPrinter"));
    std::stringstream read;
    read << in.rdbuf();
    std::string document = read.str();
    const std::string productive = "        <supportedValue>PRODUCTIVE</supportedValue>\n";
    const std::size_t at = document.find(productive);
    ASSERT_NE(at, std::string::npos);
    document.erase(at, productive.size());
    const std::filesystem::path one = m_root.tmp() / "OneRotationBehaviour.xml";
    std::ofstream(one) << document;
    for (const std::wstring& printer : { std::wstring(L"TestPrinter"), one.wstring() }) {
        SCOPED_TRACE(plat::ToUtf8(printer));
        p.reset();
        p = std::make_unique<DriverPrinter>(printer.c_str(), 17);
        p->config.printerModel = kUnrestrictedModel;
        auto window = Open();
        const bool offered = printer == L"TestPrinter";
        for (int id : { kMediaSaving, kProductive })
            EXPECT_EQ(window->Window().GetControl(id) != nullptr, offered) << id;
        window->Apply(1);
    }
}

// The user-authentication box is offered for a printer of this machine and held off for the
// same model shared by a print server (the stand-in on 127.0.0.5), which the data model takes
// for a remote printer.
TEST_F(AdvancedOptions, UserAuthenticationIsHeldOffForAPrinterOfAPrintServer)
{
    constexpr Shown E = Shown::Enabled, D = Shown::Disabled;
    EXPECT_EQ(StateOf(Open()->Window(), kRequireUserAuthentication), E);
    p.reset();

    const std::filesystem::path serverRoot
        = std::filesystem::temp_directory_path() / ("qel-options-server-" + std::to_string(::getpid()));
    standin::PrintServer server(serverRoot);
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    testing_support::ScopedEnv port("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str());
    p = std::make_unique<DriverPrinter>(ui_test::DataModelPrinter::Existing { L"\\\\127.0.0.5\\Plotter" }, 17);
    p->config.convention = 1;
    p->Set(L"ticketGeneration", 1);
    ASSERT_TRUE(p->User().IsRemotePrinter());
    auto window = Open();
    EXPECT_EQ(StateOf(window->Window(), kRequireUserAuthentication), D);
    EXPECT_EQ(StateOf(window->Window(), kTicketGeneration), E);
    window->Apply(1);
    window.reset();
    p.reset();
}

TEST_F(AdvancedOptions, ClicksSwitchTheControlsThatDependOnThem)
{
    auto window = Open();
    SettingWindowHelper& w = window->Window();
    const std::vector<std::uint8_t> before = p->DevMode();
    const int result = RunWindow(w, [&](plat::HWND h) {
        Click(h, kFullRasterOn);
        EXPECT_FALSE(IsEnabled(w, kLineThickening)) << "full raster has no line thickening";
        Click(h, kFullRasterOff);
        EXPECT_TRUE(IsEnabled(w, kLineThickening));

        Click(h, kTicketGeneration); // off
        for (int id : { kExcludeEmptyFeeders, kExtra180, kRequireUserAuthentication, kUsePrinterDefaults })
            EXPECT_FALSE(IsEnabled(w, id)) << id;
        Click(h, kTicketGeneration); // on again
        for (int id : { kExcludeEmptyFeeders, kExtra180, kRequireUserAuthentication, kUsePrinterDefaults })
            EXPECT_TRUE(IsEnabled(w, id)) << id;

        AnswerNextWarning();
        Click(h, kUsePrinterDefaults); // on: the no-preview warning, then feeders are the printer's
        EXPECT_EQ(WarningsAnswered(), 1);
        EXPECT_FALSE(IsEnabled(w, kExcludeEmptyFeeders));
        Click(h, kTicketGeneration);
        Click(h, kTicketGeneration);
        EXPECT_FALSE(IsEnabled(w, kExcludeEmptyFeeders)) << "printer defaults still checked";
        EXPECT_TRUE(IsEnabled(w, kExtra180));
        Click(h, kUsePrinterDefaults); // off: no warning
        EXPECT_TRUE(IsEnabled(w, kExcludeEmptyFeeders));
        Click(h, plat::IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(WarningsAnswered(), 1);
    window->Apply(result);
    EXPECT_EQ(p->DevMode(), before) << "Cancel writes nothing";
}

TEST_F(AdvancedOptions, OkWritesTheWindowsValuesBackAndCancelNothing)
{
    struct Row {
        const char* what;
        const wchar_t* printer; // TC76 takes the values that leave a decision to the printer
        std::map<const wchar_t*, int> before;
        std::vector<int> clicks;
        int close;
        std::map<const wchar_t*, int> after; // settings read back
        int warnings; // no-preview warnings and job-ticket notices
    };
    const Row rows[] = {
        { "cancel", L"QW7000", { { L"softProofMode", 1 } },
            { kFullRasterOn, kPrioritizeAccount, kExtra180, kTicketGeneration }, plat::IDCANCEL, {}, 0 },
        // With neither printer defaults nor the folder assistant on, every OK sets "always".
        { "untouched", L"QW7000", { { L"softProofMode", 1 } }, {}, plat::IDOK, { { L"softProofMode", 0 } }, 0 },
        { "untouched, preview off", L"QW7000", { { L"softProofMode", 2 } }, {}, plat::IDOK, { { L"softProofMode", 0 } },
            0 },
        { "switches", L"QW7000", { { L"softProofMode", 1 } }, { kLineThickening, kPrioritizeAccount, kExtra180 },
            plat::IDOK,
            { { L"fullRasterMode", 0 }, { L"piroritizeAccount", 1 }, { L"extra180rotation", 1 },
                { L"lineThickening", 1 }, { L"softProofMode", 0 } },
            0 },
        { "full raster", L"QW7000", {}, { kFullRasterOn }, plat::IDOK, { { L"fullRasterMode", 1 } }, 0 },
        { "printer defaults on", L"TC76", { { L"rotation", 4 } }, { kUsePrinterDefaults }, plat::IDOK,
            { { L"usePrinterDefaults", 1 }, { L"softProofMode", 2 }, { L"rotation", 9 } }, 1 },
        { "printer defaults off", L"TC76", { { L"usePrinterDefaults", 1 }, { L"softProofMode", 2 } },
            { kUsePrinterDefaults }, plat::IDOK, { { L"usePrinterDefaults", 0 }, { L"softProofMode", 0 } }, 0 },
        { "tickets off", L"QW7000", {}, { kTicketGeneration }, plat::IDOK, { { L"ticketGeneration", 0 } }, 1 },
        { "tickets off and on again", L"QW7000", {}, { kTicketGeneration, kTicketGeneration }, plat::IDOK,
            { { L"ticketGeneration", 1 } }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh(row.printer);
        p->config.printerModel = kUnrestrictedModel;
        for (const auto& [name, value] : row.before)
            p->Set(name, value);
        p->Set(L"extra180rotation", 0);
        p->Set(L"lineThickening", 0);
        p->Set(L"piroritizeAccount", 0);
        p->Reopen(); // the dialog as it opens on these settings
        const std::vector<std::uint8_t> devmode = p->DevMode();
        const bool excludeEmpty = p->User().GetExcludeEmptyFeeders();
        auto window = Open();
        const int result = RunWindow(window->Window(), [&](plat::HWND h) {
            for (int id : row.clicks) {
                // Only checking the box warns (the rows click it once).
                const bool warns = id == kUsePrinterDefaults && p->Value(L"usePrinterDefaults") == 0;
                const plat::UINT_PTR answering = warns ? AnswerNextWarning() : 0;
                Click(h, id);
                StopAnswering(answering);
            }
            Click(h, row.close);
        });
        const plat::UINT_PTR answering = AnswerNextWarning();
        window->Apply(result);
        StopAnswering(answering);
        EXPECT_EQ(WarningsAnswered(), row.warnings);
        if (row.after.count(L"softProofMode")) {
            // The dialog's preview button is usable exactly when there is a preview.
            qelan::IWidget* preview = p->presenter->GetDriverDialog().GetSoftProofButton();
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->IsEnabled(), p->Value(L"usePrinterDefaults") == 0);
            // ... and shows the mode the settings hold.
            auto* button = dynamic_cast<qelan::AnnotatedComposedImageComponent*>(preview);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetAnnotation(),
                p->presenter->FormatSoftProofText(p->Value(L"softProofMode"), preview->IsEnabled()));
        }
        if (row.close == plat::IDCANCEL) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(p->DevMode(), devmode);
            EXPECT_EQ(p->User().GetExcludeEmptyFeeders(), excludeEmpty);
        }
        for (const auto& [name, value] : row.after)
            EXPECT_EQ(p->Value(name), value) << plat::ToUtf8(name);
    }
}

TEST_F(AdvancedOptions, StoredSwitchesOfTheUserReachTheUserConfiguration)
{
    const bool exclude = p->User().GetExcludeEmptyFeeders();
    const bool authentication = p->User().GetRequireUserAuthentication();
    auto window = Open();
    const int result = RunWindow(window->Window(), [&](plat::HWND h) {
        Click(h, kExcludeEmptyFeeders);
        Click(h, kRequireUserAuthentication);
        Click(h, plat::IDOK);
    });
    window->Apply(result);
    EXPECT_EQ(p->User().GetExcludeEmptyFeeders(), !exclude);
    EXPECT_EQ(p->User().GetRequireUserAuthentication(), !authentication);
}

// The test printer with BACK_OUTPUT beside its built-in folder, so that folding can be switched
// off; the document is written into `folder`.
std::wstring FolderAndBackOutput(const std::filesystem::path& folder)
{
    std::ifstream in(ui_test::DataModelPrinter::DocumentOf(L"TestPrinter"));
    std::stringstream read;
    read << in.rdbuf();
    std::string document = read.str();
    const std::string deposit = "<supportedValue>FOLDER</supportedValue>\n";
    const std::size_t at = document.find(deposit);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        document.insert(at + deposit.size(), "        <supportedValue>BACK_OUTPUT</supportedValue>\n");
    const std::filesystem::path path = folder / "FolderAndBackOutput.xml";
    std::ofstream(path) << document;
    return path.wstring();
}

// What the preset cards show (text and pictures), by preset name.
std::map<std::wstring, std::wstring> CardTexts(DriverPresenter& presenter)
{
    std::map<std::wstring, std::wstring> texts;
    for (const wchar_t* name : { L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset", L"jobPreset" })
        if (PresetCard* card = presenter.FindPresetCard(name); card && card->GetComponent()) {
            const qelan::ItemList shown = card->GetComponent()->GetValue();
            std::wstring text;
            if (!shown.empty()) {
                text = shown.front().text;
                for (std::uint16_t picture : shown.front().values)
                    text += L" #" + std::to_wstring(picture);
            }
            texts[name] = text;
        }
    return texts;
}

// The cards as the presenter's refresh of every preset card leaves them.
std::map<std::wstring, std::wstring> RefreshedCardTexts(DriverPresenter& presenter)
{
    presenter.RefreshFinishingPreset();
    presenter.RefreshLayoutPreset();
    presenter.RefreshImagePreset();
    return CardTexts(presenter);
}

// The id of the folding's printer-default fold program, offered while the printer's defaults
// are used; 0 when there is none.
int PrinterDefaultFoldProgram(DiscreteSettingStrategy& folding)
{
    for (const DynamicValue& value : folding.GetDynamicValues())
        if (value.name == L"95a162ff-4aef-4655-8ae6-4b749851cc5d")
            return value.id;
    return 0;
}

// Switching the printer's defaults on hands the decisions to the printer: automatic rotation
// becomes the printer's, "any loaded" media (offered once the back channel reports loaded media)
// becomes any media, folding is switched off; what else the window holds is written as it was.
TEST_F(AdvancedOptions, SwitchingPrinterDefaultsOnLeavesTheDecisionsToThePrinter)
{
    const std::filesystem::path fixtures = m_root.tmp() / "fixtures";
    std::filesystem::create_directories(fixtures);
    std::ofstream(fixtures / "loaded.printer")
        << "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\nfeeder=1,1,1,1,0,1,plain\n";
    testing_support::ScopedEnv standin("QEL_BCCOM_STANDIN_FIXTURES", fixtures.string().c_str());
    const std::wstring folderAndBack = FolderAndBackOutput(m_root.tmp());
    struct Row {
        const char* what;
        std::wstring printer;
        const wchar_t* host;
        std::map<std::wstring, int> before, after;
    };
    const Row rows[] = {
        { "connected", L"TestPrinter", L"loaded", { { L"rotation", 4 }, { L"mediaSize", 1 } },
            { { L"rotation", 9 }, { L"mediaSize", 0 } } },
        { "folding", folderAndBack, nullptr, { { L"folding", 1 }, { L"rotation", 0 } },
            { { L"folding", 0 }, { L"rotation", 0 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        p.reset();
        p = row.host ? std::make_unique<DriverPrinter>(row.printer.c_str(), row.host, 17)
                     : std::make_unique<DriverPrinter>(row.printer.c_str(), 17);
        p->config.printerModel = kUnrestrictedModel;
        p->config.convention = 1;
        p->Set(L"ticketGeneration", 1);
        p->Set(L"usePrinterDefaults", 0);
        for (const auto& [name, value] : row.before)
            p->Set(name.c_str(), value);
        p->Reopen();
        std::map<std::wstring, std::wstring> opened;
        for (const auto& [name, value] : row.after)
            if (MorvuiTile* tile = p->presenter->FindTile(name))
                opened[name] = tile->GetText();
        EXPECT_FALSE(opened.empty());
        auto window = Open();
        const int result = RunWindow(window->Window(), [&](plat::HWND h) {
            const plat::UINT_PTR answering = AnswerNextWarning();
            Click(h, kUsePrinterDefaults);
            StopAnswering(answering);
            Click(h, plat::IDOK);
        });
        ASSERT_EQ(result, 0);
        window->Apply(result);
        EXPECT_EQ(p->Value(L"usePrinterDefaults"), 1);
        for (const auto& [name, value] : row.after)
            EXPECT_EQ(p->Value(name.c_str()), value) << plat::ToUtf8(name);
        // The tiles and cards show what was written, as a new opening of the dialog shows it.
        const std::map<std::wstring, std::wstring> cards = CardTexts(*p->presenter);
        const std::map<std::wstring, std::wstring> shownCards = RefreshedCardTexts(*p->presenter);
        std::map<std::wstring, std::wstring> shown;
        for (const auto& [name, value] : row.after)
            if (MorvuiTile* tile = p->presenter->FindTile(name))
                shown[name] = tile->GetText();
        p->Reopen();
        for (const auto& [name, text] : shown) {
            EXPECT_EQ(p->presenter->FindTile(name)->GetText(), text) << plat::ToUtf8(name);
            if (row.before.count(name) && row.before.at(name) != row.after.at(name)) {
                EXPECT_NE(opened[name], text) << plat::ToUtf8(name);
            }
        }
        EXPECT_EQ(cards, shownCards) << "the cards show what was written";
    }
}

// Switching the printer's defaults off takes back every value that left a decision to the
// printer: each goes to its setting's default (strips on), the printer-default fold program
// switches folding off, alignment and shift are switched on.
TEST_F(AdvancedOptions, SwitchingPrinterDefaultsOffResetsWhatThePrinterWasToDecide)
{
    // The values that stand for "the printer decides".
    const std::map<const wchar_t*, int> printerDecides {
        { L"rotation", 9 },
        { L"scaleMode", 3 },
        { L"printQuality", 34 },
        { L"colorFeel", 8 },
        { L"cutMethod", 3 },
        { L"leadingStripEnabled", 0 },
        { L"trailingStripEnabled", 0 },
        { L"printContent", 8 },
        { L"foldMethod", 4 },
        { L"binding", 4 },
    };
    p.reset();
    p = std::make_unique<DriverPrinter>(FolderAndBackOutput(m_root.tmp()).c_str(), 17);
    p->config.printerModel = kUnrestrictedModel;
    p->config.convention = 1;
    p->Set(L"ticketGeneration", 1);
    p->Set(L"usePrinterDefaults", 1);
    for (const auto& [name, value] : printerDecides) {
        ASSERT_NE(p->model->GetStrategy(name), nullptr) << plat::ToUtf8(name);
        p->Set(name, value);
    }
    // Folding by the printer's default program.
    auto* folding = dynamic_cast<DiscreteSettingStrategy*>(p->model->GetStrategy(L"folding"));
    ASSERT_NE(folding, nullptr);
    const int program = PrinterDefaultFoldProgram(*folding);
    ASSERT_NE(program, 0);
    folding->SetDynamicValue(DynamicValue { program, L"95a162ff-4aef-4655-8ae6-4b749851cc5d" });
    ASSERT_EQ(folding->GetComputedValue(), 1);
    ASSERT_EQ(folding->GetComputedDynamicValue().name, L"95a162ff-4aef-4655-8ae6-4b749851cc5d");
    p->Reopen();
    auto window = Open();
    const int result = RunWindow(window->Window(), [&](plat::HWND h) {
        Click(h, kUsePrinterDefaults);
        Click(h, plat::IDOK);
    });
    window->Apply(result);
    const std::map<std::wstring, std::wstring> cards = CardTexts(*p->presenter);
    EXPECT_EQ(cards, RefreshedCardTexts(*p->presenter)) << "the cards show what was written";
    EXPECT_EQ(p->Value(L"usePrinterDefaults"), 0);
    for (const auto& [name, value] : printerDecides) {
        SettingStrategy* s = p->model->GetStrategy(name);
        const bool strip = std::wstring(name).find(L"StripEnabled") != std::wstring::npos;
        EXPECT_EQ(s->GetComputedValue(), strip ? 1 : s->GetDefaultValue()) << plat::ToUtf8(name);
        EXPECT_NE(s->GetComputedValue(), value) << plat::ToUtf8(name);
    }
    EXPECT_EQ(p->Value(L"folding"), 0) << "the printer's fold program is gone with its defaults";
    EXPECT_EQ(p->Value(L"alignmentEnabled"), 1);
    EXPECT_EQ(p->Value(L"shiftEnabled"), 1);
}

// The folder-assistant box of a printer whose folding offers a choice: checking it warns that
// there will be no preview, unchecking it does not; OK writes the assistant on (1) and the
// preview off, and the preview tile is held off.
TEST_F(AdvancedOptions, TheFolderAssistantWarnsOfNoPreviewAndTurnsThePreviewOff)
{
    p.reset();
    p = std::make_unique<DriverPrinter>(L"TestPrinter", 17);
    p->config.printerModel = kUnrestrictedModel;
    p->config.convention = 1;
    p->Set(L"ticketGeneration", 1);
    p->Set(L"usePrinterDefaults", 0);
    p->Set(L"folderAssistantSetting", 2);
    p->Set(L"softProofMode", 1);
    p->Reopen();
    ResetWarnings();
    auto window = Open();
    ASSERT_EQ(StateOf(window->Window(), kFolderAssistant), Shown::Enabled);
    int afterCheck = -1, afterUncheck = -1;
    const int result = RunWindow(window->Window(), [&](plat::HWND h) {
        plat::UINT_PTR answering = AnswerNextWarning();
        Click(h, kFolderAssistant); // checked: the warning
        StopAnswering(answering);
        afterCheck = WarningsAnswered();
        answering = AnswerNextWarning();
        Click(h, kFolderAssistant); // unchecked: none
        StopAnswering(answering);
        afterUncheck = WarningsAnswered();
        answering = AnswerNextWarning();
        Click(h, kFolderAssistant); // checked again
        StopAnswering(answering);
        Click(h, plat::IDOK);
    });
    EXPECT_EQ(afterCheck, 1);
    EXPECT_EQ(afterUncheck, 1);
    EXPECT_EQ(WarningsAnswered(), 2);
    window->Apply(result);
    EXPECT_EQ(p->Value(L"folderAssistantSetting"), 1);
    EXPECT_EQ(p->Value(L"softProofMode"), 2);
    qelan::IWidget* preview = p->presenter->GetDriverDialog().GetSoftProofButton();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->IsEnabled()) << "no preview while the folder assistant decides";
}

// OK leaves the dialog naming no template (the settings may no longer be the template's);
// Cancel leaves the name shown.
TEST_F(AdvancedOptions, OkDropsTheTemplateNameCancelKeepsIt)
{
    TemplatePresenter* templates = p->presenter->GetTemplatePresenter();
    ASSERT_NE(templates, nullptr);
    qelan::ITemplateButton* button = p->presenter->GetDriverDialog().GetTemplateButton();
    ASSERT_NE(button, nullptr);
    auto title = [button] {
        const qelan::ItemList items = button->GetValue();
        return items.empty() ? std::wstring() : items.front().text;
    };
    bool custom = false;
    const std::wstring named = templates->Caption(L"Site plans", custom);
    const std::wstring unnamed = templates->Caption(L"", custom);
    ASSERT_NE(named, unnamed);
    for (const int close : { plat::IDCANCEL, plat::IDOK }) {
        SCOPED_TRACE(close);
        templates->SetTemplateName(L"Site plans");
        ASSERT_EQ(title(), named);
        auto window = Open();
        const int result = RunWindow(window->Window(), [&](plat::HWND h) { Click(h, close); });
        window->Apply(result);
        EXPECT_EQ(title(), close == plat::IDOK ? unnamed : named);
    }
}

TEST_F(AdvancedOptions, Picture)
{
    auto window = Open();
    const std::string png = (m_root.tmp() / "advanced.png").string();
    const std::string warning = (m_root.tmp() / "nopreview.png").string();
    RunWindow(window->Window(), [&](plat::HWND h) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(h, png));
        AnswerNextWarning(warning);
        Click(h, kUsePrinterDefaults);
        Click(h, plat::IDCANCEL);
    });
    window->Apply(1);
    ExpectGolden(png, "advanced_options");
    ExpectGolden(warning, "no_preview_warning");
}

// The options menu's entry opens the window; OK there writes its values back.
TEST_F(AdvancedOptions, TheOptionsMenuEntryOpensTheWindow)
{
    p->Set(L"extra180rotation", 0);
    p->Reopen();
    qelan::ActionEvent anchor;
    p->presenter->OpenOptionsMenu(&anchor);
    OptionsSubMenu* menu = p->presenter->GetOptionsSubMenu();
    ASSERT_NE(menu, nullptr);
    std::string dump;
    qelan::ChangeEvent<qelan::ItemList> chosen { {}, { qelan::Item(kOptionsMenuAdvancedOptions, 0, L"") } };
    uitestkit::RunScripted([&] { return menu->GetCallback()->Execute(nullptr, &chosen); },
        [&](plat::HWND h) {
            qelan::test::PumpModal();
            ASSERT_NE(h, nullptr);
            dump = plat::ui::DumpTree(h);
            Click(h, kExtra180);
            Click(h, plat::IDOK);
        });
    EXPECT_NE(dump.find("Advanced options"), std::string::npos) << dump;
    EXPECT_EQ(p->Value(L"extra180rotation"), 1);
}

// The options menu reaches the two windows through the entries their folder registers.
TEST(OptionsWindows, RegisterTheRegionalSettingsAndAdvancedOptionsEntriesOnce)
{
    OptionsMenuWindows table;
    RegisterOptionsWindows(table);
    EXPECT_NE(table.Find(kOptionsMenuRegionalSettings), nullptr);
    EXPECT_NE(table.Find(kOptionsMenuAdvancedOptions), nullptr);
    EXPECT_EQ(table.Find(kOptionsMenuTemplate), nullptr);
    EXPECT_EQ(table.Find(kOptionsMenuCustomPageSize), nullptr);
    EXPECT_THROW(RegisterOptionsWindows(table), MorvuiException);
}

} // namespace
