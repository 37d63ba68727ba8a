// The ink details, print-area and quality windows on shipped printers, run headless: what they
// show, what OK writes (read back through the print settings' DEVMODE), and that Cancel writes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "DeviceTestSupport.h"
#include "ControlFinder.h"
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"

#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/controls/ComboControls.h"
#include "devicewin/InkDetailsPresenter.h"
#include "devicewin/PrintAreaWindow.h"
#include "devicewin/QualityWindowPresenter.h"
#include "device/PropertiesMapping.h"
#include "settings/IPrinterConfig.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"

namespace {

using namespace device_test;

// Runs the device windows on printers built from fixtures and checks them at three points: the
// lists built at construction, the live window, and the print settings afterwards. A test makes
// its DeviceSetup first, then the window over it, so the window is destroyed before the model it
// points to. WithWindow runs the modal window and hands it to a script, which ends it with OK
// (result 0) or Cancel (result 1). Where a presenter has Apply, that result goes to it, and the
// DEVMODE bytes taken beforehand tell whether anything was written.
class DeviceWindows : public DeviceTest { };

// ---- ink details ----

TEST_F(DeviceWindows, InkDetailsShowTheReportedInksAndFeeders)
{
    DeviceSetup setup(L"RCX700", L"attention");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    InkDetailsPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
    const qelan::InkLevels& inks = window.GetInks();
    // The five slots are independent in all three arrays. Slot 1 has level -1 yet no error flag,
    // and slot 2 keeps its level 40 although it is in error. Low is not a threshold on the level
    // either: slot 3 with 20 is low, slot 4 with 10 is not.
    EXPECT_EQ(inks.levels, (std::array<int, 5> { 80, -1, 40, 20, 10 }));
    EXPECT_EQ(inks.error, (std::array<bool, 5> { false, false, true, false, false }));
    EXPECT_EQ(inks.low, (std::array<bool, 5> { false, false, false, true, false }));

    struct Row {
        std::wstring title, detail, iconKey;
        bool available;
    };
    // Roll 1 is nearly used up and reported in its second state; a tray shows no length but
    // its orientation.
    const Row rows[] = {
        { L"Roll 1 - A0   <5 m", L"Plain 75", L"icon.mediaSource.ROLL_1S", true },
        { L"Roll 2 - A1   25 m", L"Bond", L"icon.mediaSource.ROLL_2", true },
        { L"Tray 1 - A4", L"Sheet paper landscape", L"icon.mediaSource.TRAY_1.LANDSCAPE", true },
    };
    // The size is asserted before the loop because i also indexes rows, so a longer list would
    // read past its end.
    const auto& entries = window.GetFeederEntries();
    ASSERT_EQ(entries.size(), std::size(rows));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(plat::ToUtf8(rows[i].title));
        EXPECT_EQ(entries[i].title, rows[i].title);
        EXPECT_EQ(entries[i].detail, rows[i].detail);
        // Entries carry a resource id, not a key, so the expected key goes through the same
        // resource manager before the comparison.
        EXPECT_EQ(entries[i].icon, resources->GetIconId(rows[i].iconKey.c_str()));
        EXPECT_EQ(entries[i].available, rows[i].available);
    }
    // Taken before the window runs, so that it can serve as the reference for a byte-for-byte
    // comparison after Cancel.
    const auto before = setup.printer.DevMode();
    int result = -1;
    WithWindow([&] { result = window.Run(); },
               [&](plat::HWND w) {
                   // The picture must be compared before the click, since Cancel ends the window.
                   ExpectGolden(w, "ink_details");
                   Click(w, plat::IDCANCEL);
               });
    // The starting value -1 is neither the OK result 0 nor the Cancel result 1, so this also
    // proves that Run returned and its result was stored.
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(window.Apply(result));
    EXPECT_EQ(setup.printer.DevMode(), before);
}

TEST_F(DeviceWindows, InkDetailsOfAnEmptyRoll)
{
    DeviceSetup setup(L"RCX700", L"ready");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    InkDetailsPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
    const auto& entries = window.GetFeederEntries();
    ASSERT_EQ(entries.size(), 1u);
    // A length of zero is written out as "0 m" and does not fall under the "<5 m" form of a nearly
    // used up roll. The two also differ below: this roll is unavailable and has the ".empty" icon,
    // while the "<5 m" roll of the other fixture is still available.
    EXPECT_EQ(entries[0].title, L"Roll 1 - A0   0 m");
    EXPECT_EQ(entries[0].icon, resources->GetIconId(L"icon.mediaSource.ROLL_1.empty"));
    EXPECT_FALSE(entries[0].available);
}

// Sizes and types the printer defines itself: a size name that is a text key is translated,
// other names are shown as they are.
TEST_F(DeviceWindows, InkDetailsOfThePrintersOwnMedia)
{
    DeviceSetup setup(L"RCX700", L"custom");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    InkDetailsPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
    const auto& entries = window.GetFeederEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, L"Roll 1 - A0   30 m");
    EXPECT_EQ(entries[0].detail, L"Plain paper (custom)");
    // The length is appended to a size name shown as it stands just as it is to a translated one,
    // so the inches of the name and the metres of the length can meet in one title.
    EXPECT_EQ(entries[1].title, L"Roll 2 - 36 in   0 m");
    EXPECT_EQ(entries[1].detail, L"Film (custom)");
}

// Lengths follow the user's units: whole feet (metres times 3.28, cut) in inches.
TEST_F(DeviceWindows, InkDetailsLengthsInFeet)
{
    DeviceSetup setup(L"RCX700", L"attention");
    // This changes the stored units but not what setup.model has already read, which is why the
    // window below gets a second model over the same configuration and settings.
    setup.model.SetInchUnits();
    // The units are read when a model is made.
    PrintSettingsModel model(setup.printer.Config(), setup.printer.Settings());
    // Stops here if the new model still reads metres, because the titles below would then fail for
    // a reason that has nothing to do with the conversion.
    ASSERT_FALSE(model.IsMetric());
    // The presenter must be built over the new model too; the one in setup still refers to the
    // metric model.
    WindowPresenter presenter(&model, &setup.dialog, 0);
    ResourceManager* resources = ResourceManager::GetInstance(model.GetLanguage());
    InkDetailsPresenter window(resources, &model, &presenter, qelan::ActionEvent {});
    const auto& entries = window.GetFeederEntries();
    ASSERT_EQ(entries.size(), 3u);
    // 5 m times 3.28 is 16.4, cut to 16, and the "<" is kept. For the second roll 25 m gives 82.
    // The tray has no length, so its title is the same in both units.
    EXPECT_EQ(entries[0].title, L"Roll 1 - A0   <16 ft");
    EXPECT_EQ(entries[1].title, L"Roll 2 - A1   82 ft");
    EXPECT_EQ(entries[2].title, L"Tray 1 - A4");
}

// ---- print area ----

// Radios are found by their narration, which begins with their own choice.
void ClickRadio(plat::HWND window, int id)
{
    // Maps a radio's id to the start of its text. The state at the end of that text changes with
    // each selection, so a match on the beginning finds the radio whether it is selected or not.
    // An id that is not in the map makes at() throw std::out_of_range, so a new radio needs its
    // entry here.
    const std::map<int, std::wstring> labels {
        { PrintAreaWindow::kMarginsOn, TextOf("text.narration.yesAppMarging") },
        { PrintAreaWindow::kMarginsOff, TextOf("text.narration.noAppMarging") },
        { PrintAreaWindow::kInkedArea, TextOf("text.narration.yesWhiteArea") },
        { PrintAreaWindow::kFullSize, TextOf("text.narration.noWhiteArea") },
        { PrintAreaWindow::kPreserveYes, TextOf("text.narration.yesPreserveBorder") },
        { PrintAreaWindow::kPreserveNo, TextOf("text.narration.noPreserveBorder") },
    };
    ClickLabelled(window, labels.at(id));
}

// One run of the print-area window: the values it opens with, the radios clicked in order before
// OK, and the pictures, states and choices expected afterwards.
struct PrintAreaCase {
    const char* what;
    // The order differs from the window's constructor, which takes the print area before the
    // margins. A preserve value of 0 means that the window has no preserve radios; the choice read
    // back is then -1.
    int margins, printArea, preserve;
    // Whether the print area may be edited. When false, clicks on its radios have no effect, while
    // the margins can still be changed.
    bool enabled;
    std::vector<int> clicks;
    std::wstring document, printout;
    // Compared for the preserve radios that exist, so the value has no effect in a case whose
    // preserve is 0.
    bool preserveEnabled;
    int chosenArea, chosenMargins, chosenPreserve;
};

// WithParamInterface adds the parameter without bringing in a second testing::Test base, which
// DeviceWindows already supplies.
class PrintAreaWindows : public DeviceWindows, public ::testing::WithParamInterface<PrintAreaCase> { };

TEST_P(PrintAreaWindows, PicturesAndStatesFollowTheRadios)
{
    // The reference stays valid for the whole test, because the framework owns the parameter.
    const PrintAreaCase& c = GetParam();
    ResourceManager::GetInstance(17);
    // Each list pairs a setting's value with its label and is followed by the value chosen at the
    // start. The preserve values are 1 and 2, which leaves 0 free for "no such choice".
    PrintAreaWindow window(L"Print area", { { 0, L"Full page" }, { 1, L"Inked area" } }, c.printArea,
                           { { 0, L"No" }, { 1, L"Yes" } }, c.margins, { { 1, L"Yes, keep it" }, { 2, L"No" } },
                           c.preserve, 5, qelan::ActionEvent {}, 17, c.enabled);
    int result = -1;
    WithWindow([&] { result = window.Run(); },
               [&](plat::HWND w) {
                   // The order matters, as each click acts on the state left by the one before.
                   for (int id : c.clicks)
                       ClickRadio(w, id);
                   Click(w, plat::IDOK);
               });
    EXPECT_EQ(result, 0);
    // The pictures and choices are read after the window has closed; the PrintAreaWindow object
    // keeps its last state beyond Run.
    EXPECT_EQ(window.GetDocumentPictureKey(), c.document);
    EXPECT_EQ(window.GetPrintoutPictureKey(), c.printout);
    // GetRadio returns null for the preserve radios of a window opened without that choice, so the
    // check is skipped there rather than failing.
    for (int id : { PrintAreaWindow::kPreserveYes, PrintAreaWindow::kPreserveNo })
        if (auto* radio = window.GetRadio(id)) {
            EXPECT_EQ(radio->IsEnabled(), c.preserveEnabled) << id;
        }
    EXPECT_EQ(window.GetPrintArea(), c.chosenArea);
    EXPECT_EQ(window.GetMargins(), c.chosenMargins);
    EXPECT_EQ(window.GetPreserveContent(), c.chosenPreserve);
}

// With margins on and the full page, preserve is disabled and the printout key ends in "na", but
// the choice itself is kept: the fourth case opens with 0, 0, 2, clicks margins on and still reads
// back 2. In the last case the click on full size leaves the area at 1, the margins go from 0 to
// 1, and preserve stays disabled although margins and inked area would otherwise enable it.
INSTANTIATE_TEST_SUITE_P(Cases, PrintAreaWindows,
    ::testing::Values(
        PrintAreaCase { "no preserve choice", 1, 0, 0, true, {}, L"icon.printarea.margins.yes",
                        L"icon.printarea.printareanomarginsyes", true, 0, 1, -1 },
        PrintAreaCase { "margins and full size disable preserve", 1, 0, 1, true, {}, L"icon.printarea.margins.yes",
                        L"icon.printarea.marginyesprintareanopreserveborderna", false, 0, 1, 1 },
        PrintAreaCase { "inked area enables preserve again", 1, 0, 1, true, { PrintAreaWindow::kInkedArea },
                        L"icon.printarea.margins.yes", L"icon.printarea.marginyesprintareayespreserveborderyes", true,
                        1, 1, 1 },
        PrintAreaCase { "margins on with preserve no", 0, 0, 2, true, { PrintAreaWindow::kMarginsOn },
                        L"icon.printarea.margins.yes", L"icon.printarea.marginyesprintareanopreserveborderna", false,
                        0, 1, 2 },
        PrintAreaCase { "print area not editable", 0, 1, 1, false,
                        { PrintAreaWindow::kFullSize, PrintAreaWindow::kMarginsOn },
                        L"icon.printarea.margins.yes", L"icon.printarea.marginyesprintareayespreserveborderyes", false,
                        1, 1, 1 }),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so the readable description is
        // converted: "no preserve choice" becomes no_preserve_choice. Descriptions must therefore
        // still differ after this replacement, since names within a suite have to be unique.
        std::string name = info.param.what;
        // Taken by reference so that the replacement changes the name. The cast to unsigned char
        // below is needed because isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(DeviceWindows, PrintAreaWithoutPreserveChoice)
{
    ResourceManager::GetInstance(17);
    // The preserve list is filled, but the chosen value after it is 0. That value, not an empty
    // list, is what leaves the radios out.
    PrintAreaWindow window(L"Print area", { { 0, L"Full page" }, { 1, L"Inked area" } }, 0,
                           { { 0, L"No" }, { 1, L"Yes" } }, 0, { { 1, L"Yes" }, { 2, L"No" } }, 0, 5,
                           qelan::ActionEvent {}, 17, true);
    WithWindow([&] { window.Run(); },
               [&](plat::HWND w) {
                   ExpectGolden(w, "print_area");
                   ClickRadio(w, PrintAreaWindow::kInkedArea);
                   Click(w, plat::IDCANCEL);
               });
    // The window itself follows the radios even when it is cancelled, so its getters must not be
    // taken as confirmed choices. Callers have to look at the result of Run before they store
    // anything.
    EXPECT_EQ(window.GetPrintArea(), 1);
    // Without a preserve choice the key is built in another form: the print area comes first, then
    // the margins, and there is no preserve part.
    EXPECT_EQ(window.GetPrintoutPictureKey(), L"icon.printarea.printareayesmarginsno");
    EXPECT_EQ(window.GetRadio(PrintAreaWindow::kPreserveYes), nullptr);
}

// Each pane opens with a plain information row (no link, no button): the information icon and
// the pane's explanation.
TEST_F(DeviceWindows, PrintAreaPanesOpenWithTheirInformationRow)
{
    ResourceManager* texts = ResourceManager::GetInstance(17);
    // The window is never run in this test; its panes and their rows exist as soon as it is
    // constructed.
    PrintAreaWindow window(L"Print area", { { 0, L"Full page" }, { 1, L"Inked area" } }, 0,
        { { 0, L"No" }, { 1, L"Yes" } }, 0, { { 1, L"Yes" }, { 2, L"No" } }, 0, 5, qelan::ActionEvent {}, 17, true);
    const struct {
        int pane, id;
        // The margins text is filled in with the width passed to the constructor, the 5 after the
        // preserve value, and the unit. The print-area text is two separate parts joined by a line
        // break.
        std::wstring text;
    } cases[] = {
        { 8, PrintAreaWindow::kMarginsInfo,
            ResourceManager::FormatText(TextOf("text.general.margins.info"), { L"5", TextOf("text.general.mm") }) },
        { 9, PrintAreaWindow::kPrintAreaInfo,
            TextOf("text.general.printarea.info.part1") + L"\n" + TextOf("text.general.printarea.info.part3") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        auto* pane = dynamic_cast<qelan::Component*>(window.GetDialog()->GetPane(c.pane));
        ASSERT_NE(pane, nullptr);
        // Must come before front(), which is undefined on an empty list.
        ASSERT_FALSE(pane->Children().empty());
        qelan::Component* first = pane->Children().front();
        EXPECT_EQ(first->GetId(), c.id);
        auto* info = dynamic_cast<qelan::IInfoAreaDialogComponent*>(first);
        ASSERT_NE(info, nullptr) << "the pane's explanation is an information row";
        // An alert row would be a different kind of component, so its interface must be absent
        // from the plain row.
        EXPECT_EQ(dynamic_cast<qelan::IAlertAreaDialogComponent*>(first), nullptr);
        const qelan::ItemList shown = info->GetValue();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        // The values of the item hold exactly one resource id, that of the information icon; a
        // second picture would fail here as well.
        EXPECT_EQ(shown[0].values, (std::vector<std::uint16_t> { texts->GetIconId(L"icon.general.infoHeaderIcon") }));
    }
}

// The accessible text of the radio button whose text begins with `narration`; empty without one.
std::wstring RadioNarration(plat::HWND root, const std::wstring& narration)
{
    // Stays empty when no button matches, so a comparison with a full narration then fails instead
    // of passing by accident.
    std::wstring result;
    uitestkit::FindInTree(root, [&](plat::HWND c) {
        // The text has to fit into 256 characters including the terminator. A longer narration
        // would be cut and no longer equal the full text the tests compare it with.
        wchar_t text[256] = {}, kind[64] = {};
        plat::GetWindowTextW(c, text, 256);
        plat::GetClassNameW(c, kind, 64);
        // rfind with position 0 can match only at the very beginning, which makes it a prefix
        // test. The window class is checked too, so that a label with the same wording is not
        // taken for the radio.
        if (std::wstring(kind) != L"Button" || std::wstring(text).rfind(narration, 0) != 0)
            return false;
        result = text;
        return true;
    });
    return result;
}

// Each radio names its own choice and whether it is selected; a click moves "selected" to the
// clicked radio of its group only.
TEST_F(DeviceWindows, PrintAreaRadiosAnnounceTheirChoice)
{
    ResourceManager::GetInstance(17);
    // Opens with the inked area (1), margins off (0) and preserve "No" (2), so each group has a
    // selected radio before the first click.
    PrintAreaWindow window(L"Print area", { { 0, L"Full page" }, { 1, L"Inked area" } }, 1,
        { { 0, L"No" }, { 1, L"Yes" } }, 0, { { 1, L"Yes" }, { 2, L"No" } }, 2, 5, qelan::ActionEvent {}, 17, true);
    // A full narration is the choice, the word for a radio control and the state, separated by
    // spaces. Only the state differs between on and off.
    const std::wstring control = L" " + TextOf("text.narration.radioControl") + L" ";
    const std::wstring on = control + TextOf("text.narration.radiocontrolSelected");
    const std::wstring off = control + TextOf("text.narration.radioControlUnselected");
    const std::wstring yesMargins = TextOf("text.narration.yesAppMarging"),
                       noMargins = TextOf("text.narration.noAppMarging");
    const std::wstring inked = TextOf("text.narration.yesWhiteArea"), full = TextOf("text.narration.noWhiteArea");
    WithWindow([&] { window.Run(); },
        [&](plat::HWND w) {
            // Compared in full rather than by prefix, because the state stands at the end.
            EXPECT_EQ(RadioNarration(w, yesMargins), yesMargins + off);
            EXPECT_EQ(RadioNarration(w, noMargins), noMargins + on);
            EXPECT_EQ(RadioNarration(w, inked), inked + on);
            // Both radios of the group are checked after the click: the clicked one has to
            // announce its selection and the other has to give it up.
            ClickRadio(w, PrintAreaWindow::kMarginsOn);
            EXPECT_EQ(RadioNarration(w, yesMargins), yesMargins + on);
            EXPECT_EQ(RadioNarration(w, noMargins), noMargins + off);
            EXPECT_EQ(RadioNarration(w, inked), inked + on); // the other group keeps its own
            EXPECT_EQ(RadioNarration(w, full), full + off);
            ClickRadio(w, PrintAreaWindow::kFullSize);
            EXPECT_EQ(RadioNarration(w, inked), inked + off);
            EXPECT_EQ(RadioNarration(w, full), full + on);
            Click(w, plat::IDCANCEL);
        });
}

// Through the presenter: OK writes the choice into the print settings, Cancel nothing.
TEST_F(DeviceWindows, PrintAreaChoiceReadBackAndCancel)
{
    DeviceSetup setup(L"RCX700", L"");
    const auto before = setup.printer.DevMode();
    // Here the presenter builds and runs the window itself, so the test sees no result and judges
    // by the print settings alone.
    WithWindow([&] { setup.presenter.OpenPrintAreaWindow(nullptr); },
               [](plat::HWND w) {
                   ClickRadio(w, PrintAreaWindow::kInkedArea);
                   Click(w, plat::IDCANCEL);
               });
    EXPECT_EQ(setup.printer.DevMode(), before);
    // The second run picks the opposite of the current value, so that OK has something to change:
    // with 0 the inked area is clicked and 1 is expected, with 1 full size and 0. A fixed choice
    // could match what is already stored, and the DEVMODE would then stay equal.
    const int area = setup.model.GetStrategy(L"printArea")->GetComputedValue();
    WithWindow([&] { setup.presenter.OpenPrintAreaWindow(nullptr); },
               [&](plat::HWND w) {
                   ClickRadio(w, area == 0 ? PrintAreaWindow::kInkedArea : PrintAreaWindow::kFullSize);
                   Click(w, plat::IDOK);
               });
    EXPECT_EQ(setup.model.GetStrategy(L"printArea")->GetComputedValue(), area == 0 ? 1 : 0);
    EXPECT_NE(setup.printer.DevMode(), before);
}

// ---- quality ----

TEST_F(DeviceWindows, QualityWindowWritesOnlyWhatWasPicked)
{
    DeviceSetup setup(L"QW7000", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    const auto before = setup.printer.DevMode();
    {
        QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
        // Its print content offers only NOT_APPLICABLE: no content box.
        EXPECT_EQ(window.Window().GetControl(QualityWindowPresenter::kContentId), nullptr);
        EXPECT_NE(window.Window().GetControl(QualityWindowPresenter::kQualityId), nullptr);
        int result = -1;
        WithWindow([&] { result = window.Show(); },
                   [](plat::HWND w) {
                       ExpectGolden(w, "quality");
                       Click(w, plat::IDOK);
                   });
        EXPECT_EQ(result, 0);
        // Apply returns whether it wrote something, not whether OK was pressed, so result 0
        // without a pick still gives false.
        EXPECT_FALSE(window.Apply(result)) << "OK without a pick";
        EXPECT_EQ(setup.printer.DevMode(), before);
    }
}

// On a printer whose resolutions follow the medium, content and quality, a picked quality brings
// the default resolution of the new combination with it; Cancel writes neither.
TEST_F(DeviceWindows, PickedQualityBringsItsResolution)
{
    DeviceSetup setup(L"TC76", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    const auto before = setup.printer.DevMode();
    SettingStrategy* quality = setup.model.GetStrategy(L"printQuality");
    SettingStrategy* resolution = setup.model.GetStrategy(L"resolution");
    ASSERT_NE(quality, nullptr);
    ASSERT_NE(resolution, nullptr);
    const int current = quality->GetComputedValue();
    // Cancel (1) runs before OK (0) on purpose. It leaves the settings as they were, so before and
    // current still hold in the second pass; the other way round, OK would have made both
    // outdated.
    for (int confirm : { 1, 0 }) {
        SCOPED_TRACE(confirm);
        QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
        if (!window.IsResolutionUndecided())
            GTEST_SKIP() << "the shipped document decides the resolution";
        const DiscreteChoices& entries = window.QualityEntries();
        // Two entries are needed so that the current one has a neighbour to move to.
        ASSERT_GE(entries.size(), 2u);
        std::size_t at = 0;
        while (at < entries.size() && entries[at]->value != current)
            ++at;
        ASSERT_LT(at, entries.size());
        // Moves one entry down, or up when the current one is last. With three entries, position 0
        // goes down to 1 and position 2 goes up to 1. The key pressed in the script must go the
        // same way, or picked would not be the value chosen.
        const bool down = at + 1 < entries.size();
        const int picked = entries[down ? at + 1 : at - 1]->value;
        int result = -1;
        int shownResolution = -1;
        WithWindow([&] { result = window.Show(); },
                   [&](plat::HWND w) {
                       auto* row = dynamic_cast<qelan::ComboRowComponent*>(
                           window.Window().GetControl(QualityWindowPresenter::kQualityId));
                       ASSERT_NE(row, nullptr);
                       // The key press goes to the focused control, so the combo box needs the
                       // focus first.
                       plat::SetFocus(row->Combo()->m_hWnd);
                       plat::ui::PressKey(down ? plat::VK_DOWN : plat::VK_UP);
                       // The change has to be processed before the resolution is read; otherwise
                       // the box could still show the list of the previous quality.
                       plat::ui::PumpUntilIdle();
                       const qelan::Item shown = window.Window().GetSelectedItem(QualityWindowPresenter::kResolutionId);
                       // ResolutionEntries is read inside the script, after the pick, because the
                       // pick brings a new list. The shown item is traced back to its resolution
                       // value here.
                       for (const auto& entry : window.ResolutionEntries())
                           if (*entry->item == shown)
                               shownResolution = entry->value;
                       Click(w, confirm == 0 ? plat::IDOK : plat::IDCANCEL);
                   });
        EXPECT_EQ(result, confirm);
        EXPECT_EQ(window.Apply(result), confirm == 0);
        if (confirm != 0) {
            EXPECT_EQ(setup.printer.DevMode(), before);
            continue;
        }
        EXPECT_EQ(quality->GetComputedValue(), picked);
        EXPECT_NE(shownResolution, -1) << "the new list selects its default";
        EXPECT_EQ(resolution->GetComputedValue(), shownResolution);
    }
}

// The list built at construction on a printer whose resolutions follow the medium, content and
// quality. With the medium ANY the list and its selection come from the print quality alone
// (the current resolution is not asked): its entries are the mapping's resolutions in order, ids
// 0, 1, 2 ... with the resolution texts, the quality's default selected, and an untouched OK hands
// that one over, also when the stored resolution is one the list lacks.
TEST_F(DeviceWindows, TheConstructionsResolutionListSelectsWhatOkWrites)
{
    DeviceSetup setup(L"TC76", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    vexa::IPrinterConfig* config = setup.model.GetSettings();
    ASSERT_NE(config, nullptr);
    vexa::IPropertiesMapping* mapping = config->GetPropertiesMapping();
    ASSERT_NE(mapping, nullptr);
    auto* quality = dynamic_cast<DiscreteSettingStrategy*>(setup.model.GetStrategy(L"printQuality"));
    SettingStrategy* resolution = setup.model.GetStrategy(L"resolution");
    ASSERT_TRUE(quality && resolution);
    ASSERT_EQ(setup.model.GetStrategy(L"mediaType")->GetComputedValue(), 0) << "the medium ANY";
    // Becomes true once a stored resolution differed from the expected one. Without such a quality
    // the checks would also pass for a window that merely shows what is stored, so the test fails
    // at the end in that case.
    bool corrected = false;
    for (int q : quality->GetAllowedValues()) {
        // A setting may refuse a value, so it is read back and the quality is skipped unless it
        // was taken.
        setup.model.UpdateSettingValue(L"printQuality", q);
        if (quality->GetComputedValue() != q)
            continue;
        const auto list = mapping->getResolutionsForQuality(q);
        const int expected = mapping->findResolutionForQuality(q);
        if (list.empty() || expected == QualityWindowPresenter::kDefaultResolution)
            continue;
        SCOPED_TRACE(testing::Message() << "print quality " << q);
        // A stored resolution the list lacks, where the settings keep one.
        for (int r : { 0, 2, 4 })
            if (std::find(list.begin(), list.end(), r) == list.end()) {
                resolution->SetValue(r);
                if (resolution->GetComputedValue() == r)
                    break;
            }
        // Read back instead of assumed, because the settings may have refused each value tried
        // above.
        const int stored = resolution->GetComputedValue();
        corrected = corrected || stored != expected;

        // Made after the quality and the resolution are set, since the list under test is the one
        // built at construction.
        QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
        ASSERT_TRUE(window.HasResolutionRules());
        ASSERT_TRUE(window.IsResolutionUndecided());
        const DiscreteChoices& entries = window.ResolutionEntries();
        ASSERT_EQ(entries.size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(entries[i]->value, list[i]) << i;
            EXPECT_EQ(entries[i]->item->id, static_cast<int>(i)) << "ids are positions";
            EXPECT_EQ(entries[i]->item->text,
                TextOf("text.resolution." + plat::ToUtf8(EnumerationText(L"RES_ENUM", list[i]))));
            EXPECT_EQ(entries[i]->item->selected, list[i] == expected) << i;
        }
        int result = -1;
        int shownValue = -1;
        WithWindow([&] { result = window.Show(); },
            [&](plat::HWND w) {
                // The item is matched by its id, which is its position in the list. The check for
                // a text keeps an empty item from passing as an entry.
                const qelan::Item shown = window.Window().GetSelectedItem(QualityWindowPresenter::kResolutionId);
                for (const auto& entry : window.ResolutionEntries())
                    if (entry->item->id == shown.id && !shown.text.empty())
                        shownValue = entry->value;
                Click(w, plat::IDOK);
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(shownValue, expected) << "the box shows the entry OK hands over";
        // True although nothing was picked: here the selected default itself is handed over,
        // unlike on the printer without resolution rules.
        EXPECT_TRUE(window.Apply(result));
        EXPECT_EQ(resolution->GetComputedValue(), expected) << "stored before: " << stored;
    }
    EXPECT_TRUE(corrected) << "no quality whose default differs from the stored resolution";
}

// A medium without a printer-reported type: the check says so at level 2 and keeps the media
// type; new entries clear the resolution callback's selection.
TEST_F(DeviceWindows, QualityWindowDynamicMediumCheckAndNewEntries)
{
    DeviceSetup setup(L"TC76", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
    auto* media = dynamic_cast<MediaTypeStrategy*>(setup.model.GetStrategy(L"mediaType"));
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(media->GetComputedDynamicValue().name.empty());
    ui_test::LogRecorder log;
    // The value 1 differs from the medium's current 0, so any overwriting by the failed check
    // would show.
    int type = 1;
    EXPECT_FALSE(window.CheckDynamicMediaType(*media, type));
    EXPECT_EQ(type, 1);
    std::vector<std::pair<std::wstring, int>> lines;
    for (const ui_test::LogLine& line : log.Lines())
        if (line.source == L"QualityWindowPresenter")
            lines.emplace_back(line.message, line.level);
    EXPECT_EQ(lines, (std::vector<std::pair<std::wstring, int>> { { L"Invalid current dynamic media type", 2 } }));

    // The callback is given the addresses of these choices, so they are declared before it and
    // outlive it.
    DiscreteChoice first(qelan::Item(0, 0, L"300"), 2), second(qelan::Item(1, 0, L"600"), 4);
    ResolutionComboBoxCallback callback({ &first }, resources, nullptr);
    callback.SetSelected(&first);
    // The selected choice is part of the new entries as well and is still dropped: a selection is
    // not carried over and has to be made again after SetEntries.
    callback.SetEntries({ &first, &second });
    EXPECT_EQ(callback.GetSelected(), nullptr);
}

// A printer whose resolutions do not follow the medium never rebuilds the resolution list.
TEST_F(DeviceWindows, QualityWindowWithoutResolutionRulesKeepsItsList)
{
    DeviceSetup setup(L"QW7000", L"");
    QualityWindowPresenter window(
        ResourceManager::GetInstance(setup.model.GetLanguage()), &setup.model, &setup.presenter, qelan::ActionEvent {});
    EXPECT_FALSE(window.HasResolutionRules());
    // Addresses are compared, not values, so a list rebuilt with equal entries would be noticed
    // too.
    std::vector<const DiscreteChoice*> before;
    for (const auto& entry : window.ResolutionEntries())
        before.push_back(entry.get());
    ui_test::LogRecorder log;
    window.RefreshResolutionList(QualityWindowPresenter::kDefaultResolution);
    std::vector<const DiscreteChoice*> after;
    for (const auto& entry : window.ResolutionEntries())
        after.push_back(entry.get());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(log.Messages(L"QualityWindowPresenter").empty());
}

// Without job tickets a setting that needs them cannot be edited: its box offers the one
// not-applicable entry, disabled, and OK writes nothing.
TEST_F(DeviceWindows, QualityWindowOfSettingsThatCannotBeEdited)
{
    DeviceSetup setup(L"QW7000", L"");
    if (!setup.model.GetStrategy(L"ticketGeneration"))
        GTEST_SKIP() << "no ticket generation on this model";
    setup.model.UpdateSettingValue(L"ticketGeneration", 0);
    SettingStrategy* quality = setup.model.GetStrategy(L"printQuality");
    ASSERT_NE(quality, nullptr);
    // Asked after ticket generation was switched off, since that is what decides whether the
    // quality can be edited.
    if (setup.model.IsSettingApplicable(quality))
        GTEST_SKIP() << "the quality does not need job tickets";
    // Has to be built after the change above, because the entries and the disabled state are
    // checked without running the window first.
    QualityWindowPresenter window(ResourceManager::GetInstance(setup.model.GetLanguage()), &setup.model,
                                  &setup.presenter, qelan::ActionEvent {});
    ASSERT_EQ(window.QualityEntries().size(), 1u);
    EXPECT_EQ(window.QualityEntries()[0]->item->text, TextOf("text.qjtSetting.NOT_APPLICABLE"));
    qelan::IWidget* box = window.Window().GetControl(QualityWindowPresenter::kQualityId);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsEnabled());
    const int before = quality->GetComputedValue();
    int result = -1;
    WithWindow([&] { result = window.Show(); }, [](plat::HWND w) { Click(w, plat::IDOK); });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(window.Apply(result));
    EXPECT_EQ(quality->GetComputedValue(), before);
}

// Opened from the soft-proof window, the resolution cannot be changed.
TEST_F(DeviceWindows, QualityWindowOfTheSoftProofKeepsTheResolution)
{
    // The third argument is the mode, which the other tests leave at 0. It is what makes the
    // resolution box read-only here; the box is still present.
    DeviceSetup setup(L"QW7000", L"", 1);
    QualityWindowPresenter window(ResourceManager::GetInstance(setup.model.GetLanguage()), &setup.model,
                                  &setup.presenter, qelan::ActionEvent {});
    qelan::IWidget* resolution = window.Window().GetControl(QualityWindowPresenter::kResolutionId);
    ASSERT_NE(resolution, nullptr);
    EXPECT_FALSE(resolution->IsEnabled());
}

// A printer whose resolutions follow the medium: the priority label, the quality box, and a
// resolution list from the printer's properties mapping.
TEST_F(DeviceWindows, QualityWindowOfAResolutionRuledPrinter)
{
    DeviceSetup setup(L"TC76", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
    EXPECT_TRUE(window.HasResolutionRules());
    if (!window.IsResolutionUndecided())
        GTEST_SKIP() << "the shipped document decides the resolution";
    EXPECT_NE(window.Window().GetControl(QualityWindowPresenter::kQualityId), nullptr);
    // Unlike the QW7000, this printer has a content box.
    EXPECT_NE(window.Window().GetControl(QualityWindowPresenter::kContentId), nullptr);
    EXPECT_FALSE(window.ResolutionEntries().empty());
}

// A combination of media type and print quality the printer has no resolution for: the
// warning as it stands, once, and the resolution list as it was.
TEST_F(DeviceWindows, AQualityWithoutResolutionsKeepsTheListAndWarnsOnce)
{
    DeviceSetup setup(L"TC76", L"");
    ResourceManager* resources = ResourceManager::GetInstance(setup.model.GetLanguage());
    auto* media = dynamic_cast<DiscreteSettingStrategy*>(setup.model.GetStrategy(L"mediaType"));
    auto* quality = dynamic_cast<DiscreteSettingStrategy*>(setup.model.GetStrategy(L"printQuality"));
    ASSERT_TRUE(media && quality);
    // Both lists are copied before the loops, so that the changes to the settings inside cannot
    // alter what is being iterated.
    const std::vector<int> types = media->GetAllowedValues();
    const std::vector<int> qualities = quality->GetAllowedValues();
    for (int type : types) {
        for (int q : qualities) {
            // Both settings are written in each pass, the medium first, and the window is made
            // afterwards so that it starts from this combination.
            setup.model.UpdateSettingValue(L"mediaType", type);
            setup.model.UpdateSettingValue(L"printQuality", q);
            QualityWindowPresenter window(resources, &setup.model, &setup.presenter, qelan::ActionEvent {});
            if (!window.HasResolutionRules() || !window.IsResolutionUndecided())
                GTEST_SKIP() << "the shipped document decides the resolution";
            std::vector<int> before;
            for (const auto& entry : window.ResolutionEntries())
                before.push_back(entry->value);
            ui_test::LogRecorder log;
            window.RefreshResolutionList(5);
            std::vector<std::wstring> warnings;
            // Lines are collected by their beginning but compared in full below, so a warning with
            // extra text or a second one makes the comparison fail.
            for (const std::wstring& line : log.Messages(L"QualityWindowPresenter"))
                if (line.rfind(L"Attempting to set invalid resolution", 0) == 0)
                    warnings.push_back(line);
            // No warning means that this combination has resolutions, so the search goes on. The
            // first combination that does warn is checked and ends the test.
            if (warnings.empty())
                continue;
            SCOPED_TRACE(testing::Message() << "media type " << type << ", print quality " << q);
            EXPECT_EQ(warnings, std::vector<std::wstring> { L"Attempting to set invalid resolution" });
            std::vector<int> after;
            for (const auto& entry : window.ResolutionEntries())
                after.push_back(entry->value);
            EXPECT_EQ(after, before);
            return;
        }
    }
    GTEST_SKIP() << "every combination of the printer has a resolution";
}

} // namespace
