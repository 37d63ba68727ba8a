// The stamp window on a shipped printer: what it shows for the stored values, how its controls
// follow each other, what Close writes back, and its picture.
#include <gtest/gtest.h>

#include <map>

#include "SampleDialog.h"
#include "StampTestSupport.h"
#include "ToolkitTestSupport.h"

#include "LtXmlLib20/Base.h"
#include "families/IJobSettings.h"
#include "settings/DiscreteSetting.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "stampwin/StampingWindowPresenter.h"

namespace {

using namespace stamp_test;
using namespace stamp_ids;

// The window id of a dialog row's control: the toolkit numbers it after the row's id.
constexpr int ControlOf(int rowId) { return rowId * 256 + 2; }

const int kFollowers[] = { 8802, 8803, 8804, 8805, 8806, 8807, 8808, 8818,
                           8809, 8810, 8811, 8812, 8813, 8814, 8815, 8816, 8817 };

class StampWindow : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        Fresh();
        anchor.controlRect = plat::RECT { 200, 100, 320, 140 };
    }
    void TearDown() override
    {
        p.reset();
        ToolkitTest::TearDown();
    }
    // A new printer with the stored defaults (the old one's texts go with it).
    void Fresh()
    {
        p.reset();
        p = std::make_unique<Printer>();
        resources = ResourceManager::GetInstance(p->model->GetLanguage());
    }
    void Store(const wchar_t* name, int value)
    {
        SettingStrategy* strategy = p->S(name);
        ASSERT_NE(strategy, nullptr) << plat::ToUtf8(name);
        strategy->SetValue(value);
        ASSERT_EQ(strategy->GetValue(), value) << plat::ToUtf8(name);
    }
    std::unique_ptr<StampingWindowPresenter> Open()
    {
        return std::make_unique<StampingWindowPresenter>(resources, p->model.get(), p->presenter.get(), &anchor);
    }
    static bool Enabled(StampingWindowPresenter& w, int id)
    {
        qelan::IWidget* control = w.Window().GetControl(id);
        EXPECT_NE(control, nullptr) << id;
        return control && control->IsEnabled();
    }
    // The picture a position button shows.
    std::uint16_t Picture(StampingWindowPresenter& w, int id)
    {
        auto* button = dynamic_cast<qelan::IPushButton*>(w.Window().GetControl(id));
        EXPECT_NE(button, nullptr) << id;
        return button ? button->GetValue().front().values.front() : 0;
    }
    std::uint16_t Icon(const wchar_t* key) { return resources->GetIconId(key); }
    // The draw state of a position button of a shown window; -1 without one.
    static int DrawState(StampingWindowPresenter& w, int id)
    {
        auto* button = dynamic_cast<qelan::PushButtonComponent*>(w.Window().GetControl(id));
        return button && button->GetControl() ? button->GetControl()->GetDrawState() : -1;
    }
    static qelan::ItemList Ticked() { return { qelan::Item(1, 0, L"") }; }

    std::unique_ptr<Printer> p;
    ResourceManager* resources { nullptr };
    qelan::ActionEvent anchor;
};

// Ticking the stamp box on screen enables every stamp control but the field button, whose turn
// comes with a field; clearing it disables them again.
TEST_F(StampWindow, TheStampBoxSwitchesTheOtherControls)
{
    Store(L"stampingStamp", 0);
    auto w = Open();
    for (int id : kFollowers)
        EXPECT_FALSE(Enabled(*w, id)) << id;
    EXPECT_TRUE(Enabled(*w, kStamp));
    EXPECT_TRUE(Enabled(*w, kOptions));

    std::vector<bool> afterTick, afterClear;
    std::string ticked;
    int result = RunScripted([&] { return w->Show(); }, [&](plat::HWND window) {
        EXPECT_TRUE(ClickControl(window, ControlOf(kStamp)));
        qelan::test::PumpModal();
        for (int id : kFollowers)
            afterTick.push_back(Enabled(*w, id));
        ticked = plat::ui::DumpTree(window);
        EXPECT_TRUE(ClickControl(window, ControlOf(kStamp)));
        qelan::test::PumpModal();
        for (int id : kFollowers)
            afterClear.push_back(Enabled(*w, id));
    });
    EXPECT_EQ(afterTick, std::vector<bool>(std::size(kFollowers), true));
    EXPECT_EQ(afterClear, std::vector<bool>(std::size(kFollowers), false));
    // The box's narration follows its state.
    EXPECT_NE(ticked.find("\"Print a stamp check box checked\""), std::string::npos) << ticked;
    EXPECT_EQ(w->GetStamping(), 0);
    EXPECT_FALSE(w->Close(result));
}

// With the stamp off the content field is disabled, which for an edit box means read-only: Tab
// passes it by and typed text does not reach it; ticking the stamp box makes it a field that Tab
// reaches again.
TEST_F(StampWindow, TheContentFieldOfAStampThatIsOffIsReadOnlyAndOutOfTheTabOrder)
{
    Store(L"stampingStamp", 0);
    auto w = Open();
    std::vector<int> offOrder, onOrder;
    std::wstring before, typed;
    int result = RunScripted([&] { return w->Show(); },
        [&](plat::HWND window) {
            const plat::HWND content = uitestkit::FindControl(window, ControlOf(kContent));
            ASSERT_NE(content, nullptr);
            // Tab from the stamp box through the window.
            const auto walk = [&](std::vector<int>& order) {
                plat::SetFocus(uitestkit::FindControl(window, ControlOf(kStamp)));
                for (int i = 0; i < 12; ++i) {
                    plat::ui::PressKey(plat::VK_TAB);
                    qelan::test::PumpModal();
                    order.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
                }
            };
            EXPECT_TRUE(ClickControl(window, ControlOf(kContent)));
            qelan::test::PumpModal();
            before = w->Window().GetText(kContent);
            plat::ui::TypeText(L"x");
            qelan::test::PumpModal();
            typed = w->Window().GetText(kContent);
            walk(offOrder);
            EXPECT_TRUE(ClickControl(window, ControlOf(kStamp)));
            qelan::test::PumpModal();
            walk(onOrder);
        });
    EXPECT_EQ(typed, before);
    EXPECT_EQ(w->GetStampText(), before);
    EXPECT_EQ(std::count(offOrder.begin(), offOrder.end(), ControlOf(kContent)), 0)
        << ::testing::PrintToString(offOrder);
    EXPECT_GT(std::count(onOrder.begin(), onOrder.end(), ControlOf(kContent)), 0) << ::testing::PrintToString(onOrder);
    EXPECT_FALSE(w->Close(result));
}

// Each position with the stamp inside or outside the border: the chosen button shows its
// selected picture, the others their plain one (the centre button has one picture for both).
TEST_F(StampWindow, PositionPicturesFollowPositionAndBorder)
{
    struct Row {
        int position;
        bool outside;
        int selectedButton;
        const wchar_t* selectedPicture;
        const wchar_t* topLeftPicture; // button 8809 when it is not chosen
    };
    const Row rows[] = {
        { 1, false, 8809, L"icon.stamping.top-inside", nullptr },
        { 1, true, 8809, L"icon.stamping.top-outside", nullptr },
        { 0, false, 8810, L"icon.stamping.bottom-inside", L"icon.stamp32.tli" },
        { 0, true, 8810, L"icon.stamping.bottom-outside", L"icon.stamp32.tlo" },
        { 3, true, 8811, L"icon.stamping.top-right-outside", L"icon.stamp32.tlo" },
        { 2, true, 8812, L"icon.stamping.bottom-right-outside", L"icon.stamp32.tlo" },
        { 4, true, 8813, L"icon.stamping.center", L"icon.stamp32.tlo" },
        { 5, false, 8814, L"icon.stamping.center-top-inside", L"icon.stamp32.tli" },
        { 6, true, 8815, L"icon.stamping.center-bottom-outside", L"icon.stamp32.tlo" },
        { 7, true, 8816, L"icon.stamping.center-left-outside", L"icon.stamp32.tlo" },
        { 8, false, 8817, L"icon.stamping.center-right-inside", L"icon.stamp32.tli" },
    };
    Store(L"stampingStamp", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selectedButton);
        auto w = Open();
        w->OnItemChanged(kOutsideBorder, row.outside ? Ticked() : qelan::ItemList {});
        w->OnItemChanged(row.selectedButton, {});
        EXPECT_EQ(w->GetPosition(), row.position);
        EXPECT_EQ(w->GetLocation(), row.outside ? 1 : 0);
        EXPECT_EQ(Picture(*w, row.selectedButton), Icon(row.selectedPicture));
        if (row.topLeftPicture) {
            EXPECT_EQ(Picture(*w, 8809), Icon(row.topLeftPicture));
        }
        if (row.selectedButton == 8813)
            continue;
        EXPECT_EQ(Picture(*w, 8813), Icon(L"icon.stamp32.c")) << "one picture inside and outside";
        // Switching the border back and forth keeps the chosen button selected.
        w->OnItemChanged(kOutsideBorder, row.outside ? qelan::ItemList {} : Ticked());
        w->OnItemChanged(kOutsideBorder, row.outside ? Ticked() : qelan::ItemList {});
        EXPECT_EQ(Picture(*w, row.selectedButton), Icon(row.selectedPicture));
        w->Close(1);
    }
}

TEST_F(StampWindow, AStoredPositionOutsideTheListMarksNoButton)
{
    Store(L"stampingStamp", 1);
    // The settings refuse such a value; a position setting that holds one stands in.
    using Position = dm::CEnumerations::STAMP_POSITION_ENUM;
    struct OutsidePosition final : vexa::IDiscreteSetting<Position> {
        Position getComputedValue() const override { return static_cast<Position>(9); }
        Position getPreviousValue() const override { return getComputedValue(); }
        Position getValue() const override { return getComputedValue(); }
        void setValue(Position) override { }
        void setComputedValue(Position) override { }
        Position getDefaultValue() const override { return getComputedValue(); }
        void resetToDefault() override { }
        void restorePrevious() override { }
        const std::vector<Position>& getAllowedValues() const override { return none; }
        std::vector<Position> none;
    } stored;
    p->model->File(std::make_unique<StampPositionStrategy>(
        L"stampingPosition", StrategyTraits {}, &stored, StampPositionStrategy::Options { L"STAMP_POSITION_ENUM" }));
    auto w = Open();
    EXPECT_EQ(w->GetPosition(), 9);
    int centreState = -1;
    std::map<int, int> states;
    RunScripted([&] { return w->Show(); },
        [&](plat::HWND window) {
            for (int id = 8809; id <= 8817; ++id)
                states[id] = DrawState(*w, id);
            EXPECT_TRUE(ClickControl(window, plat::IDCANCEL));
        });
    centreState = states[kCentreButton];
    // The centre button has the pressed look, with its unselected picture; no other is marked.
    EXPECT_EQ(centreState, 1);
    EXPECT_EQ(Picture(*w, kCentreButton), Icon(L"icon.stamp32.c"));
    for (int id = 8809; id <= 8817; ++id) {
        if (id == kCentreButton)
            continue;
        EXPECT_NE(states[id], 1) << id << ": not pressed";
    }
    // Each shows its inside picture, none the selected one.
    const std::pair<int, const wchar_t*> inside[] = { { 8809, L"icon.stamp32.tli" }, { 8810, L"icon.stamp32.bli" },
        { 8811, L"icon.stamp32.tri" }, { 8812, L"icon.stamp32.br" }, { 8814, L"icon.stamp32.ct" },
        { 8815, L"icon.stamp32.cb" }, { 8816, L"icon.stamp32.cl" }, { 8817, L"icon.stamp32.cr" } };
    for (const auto& [id, key] : inside)
        EXPECT_EQ(Picture(*w, id), Icon(key)) << id;
    EXPECT_EQ(StampingWindowPresenter::ButtonOfPosition(9), kCentreButton);
    EXPECT_EQ(StampingWindowPresenter::ButtonOfPosition(-1), kCentreButton);
    w.reset();
    Fresh(); // the model goes before the setting it reads
}

// The grey levels' texts; a value beyond the enumeration has no text of its own: its enumeration
// text is the settings binding's invalid-value error.
TEST_F(StampWindow, GreyLevelTexts)
{
    auto w = Open();
    const std::pair<int, const wchar_t*> rows[]
        = { { 0, L"Black" }, { 1, L"Grey" }, { 2, L"Dark grey" }, { 3, L"Light grey" } };
    for (const auto& [value, text] : rows)
        EXPECT_EQ(w->GetGreyLevelText(value), text) << value;
    try {
        w->GetGreyLevelText(4);
        ADD_FAILURE() << "no error";
    } catch (const LtXmlLib20::CLtInvalidValueException& error) {
        EXPECT_STREQ(error.what(), "Unknown enumeration value for dm::CEnumerations::STAMP_FONT_COLOR_ENUM [4]");
    }
}

// A field picked in the list enables the insert button; each press appends the field; typing
// afterwards is what stays.
TEST_F(StampWindow, FieldsAreAppendedAndTypingWins)
{
    Store(L"stampingStamp", 1);
    auto w = Open();
    EXPECT_FALSE(Enabled(*w, kAddField)) << "disabled until a field is picked, stamp on or not";
    std::wstring shown;
    int result = RunScripted([&] { return w->Show(); }, [&](plat::HWND window) {
        EXPECT_TRUE(ClickControl(window, ControlOf(kContent)));
        qelan::test::PumpModal();
        plat::ui::TypeText(L"Draft ");
        qelan::test::PumpModal();

        w->OnItemChanged(kFieldList, { qelan::Item(0, 0, L"%Date%") });
        EXPECT_TRUE(Enabled(*w, kAddField));
        EXPECT_TRUE(ClickControl(window, ControlOf(kAddField)));
        qelan::test::PumpModal();
        EXPECT_TRUE(ClickControl(window, ControlOf(kAddField)));
        qelan::test::PumpModal();
        shown = w->Window().GetText(kContent);
        EXPECT_EQ(w->GetStampText(), L"Draft %Date%%Date%");
        EXPECT_TRUE(ClickControl(window, ControlOf(kContent)));
        qelan::test::PumpModal();
        plat::ui::PressKey(plat::VK_END);
        plat::ui::TypeText(L"!");
        qelan::test::PumpModal();
        EXPECT_TRUE(ClickControl(window, plat::IDOK));
    });
    EXPECT_EQ(shown, L"Draft %Date%%Date%");
    EXPECT_EQ(w->GetStampText(), L"Draft %Date%%Date%!");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(w->Close(result));
    EXPECT_EQ(dynamic_cast<StampTextStrategy*>(p->S(L"stampingText"))->GetValue(), L"Draft %Date%%Date%!");
}

// A list row picked in the table hands its field name over; an empty selection hands nothing.
TEST_F(StampWindow, TheFieldListHandsTheFirstColumnOver)
{
    Store(L"stampingStamp", 1);
    auto w = Open();
    StampListCallback list(w.get());
    qelan::ChangeEvent<qelan::RowList> none {};
    list.Execute(nullptr, &none);
    EXPECT_FALSE(Enabled(*w, kAddField));
    qelan::ChangeEvent<qelan::RowList> picked { {}, { qelan::MultipleItem { { L"%User%" }, 0, L"" } } };
    list.Execute(nullptr, &picked);
    EXPECT_TRUE(Enabled(*w, kAddField));
    w->OnItemChanged(kAddField, {});
    EXPECT_EQ(w->GetStampText(), L"%User%");
}

// What Close writes: nothing after Cancel; the seven settings after OK (true only when a control
// changed), read back from the print settings' DEVMODE.
TEST_F(StampWindow, CloseWritesOnlyAConfirmedWindow)
{
    struct Row {
        const char* what;
        int result;
        bool touch;
        bool answer;
        bool devModeChanges;
    };
    const Row rows[] = {
        { "cancelled after changes", 1, true, false, false },
        { "no window shown", 2, true, false, false },
        { "confirmed untouched", 0, false, false, false },
        { "confirmed after changes", 0, true, true, true },
    };
    // The printer offers one font or more: the last one it offers.
    const int font = dynamic_cast<DiscreteSettingStrategy*>(p->S(L"stampingFontName"))->GetAllowedValues().back();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        const std::vector<std::uint8_t> before = p->DevMode();
        auto w = Open();
        if (row.touch) {
            w->OnItemChanged(kStamp, Ticked());
            w->OnItemChanged(kOutsideBorder, Ticked());
            w->OnItemChanged(8817, {});
            w->OnItemChanged(kContent, { qelan::Item(0, 0, L"Copy %User%") });
            w->OnItemChanged(kFont, { qelan::Item(font, 0, L"") });
            w->OnItemChanged(kFontSize, { qelan::Item(8, 0, L"18") });
            w->OnItemChanged(kGreyLevel, { qelan::Item(3, 0, L"Light grey") });
        }
        EXPECT_EQ(w->Close(row.result), row.answer);
        const size_t expectedWrites = row.result == 0 ? 7u : 0u;
        EXPECT_EQ(p->presenter->written.size(), expectedWrites);
        EXPECT_EQ(p->DevMode() != before, row.devModeChanges);
        if (!row.devModeChanges)
            continue;
        const struct {
            const wchar_t* name;
            int value;
        } expected[] = { { L"stampingStamp", 1 }, { L"stampingLocation", 1 }, { L"stampingPosition", 8 },
                         { L"stampingFontName", font }, { L"stampingFontSize", 8 }, { L"stampingFontColor", 3 } };
        for (const auto& e : expected)
            EXPECT_EQ(p->S(e.name)->GetValue(), e.value) << plat::ToUtf8(e.name);
        EXPECT_EQ(dynamic_cast<StampTextStrategy*>(p->S(L"stampingText"))->GetValue(), L"Copy %User%");
    }
}

// A stamp outside the page cannot go with the inked area: confirming sets the full size, and
// only then.
TEST_F(StampWindow, AStampOutsideThePageTakesTheFullPrintArea)
{
    struct Row {
        int stamp, location, result;
        int printArea; // after Close
    };
    const Row rows[] = {
        { 1, 1, 0, 0 },
        { 0, 1, 0, 1 },
        { 1, 0, 0, 1 },
        { 1, 1, 1, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stamp << row.location << row.result);
        Fresh();
        Store(L"printArea", 1);
        auto w = Open();
        w->OnItemChanged(kStamp, row.stamp ? Ticked() : qelan::ItemList {});
        w->OnItemChanged(kOutsideBorder, row.location ? Ticked() : qelan::ItemList {});
        w->Close(row.result);
        EXPECT_EQ(p->S(L"printArea")->GetValue(), row.printArea);
    }
}

// When the window cannot read the stamp settings it shows nothing, and a confirmed close
// leaves every stamp setting as stored (no zeros written over them).
TEST_F(StampWindow, AWindowWithoutItsSettingsWritesNothingBack)
{
    Store(L"stampingStamp", 1);
    Store(L"stampingPosition", 3);
    Store(L"stampingFontSize", 6);
    // A text strategy of another class under the stamp text's name.
    vexa::IJobSettings* job = p->settings->GetJobSettings();
    p->model->File(std::make_unique<FullyQualifiedGivenUserNameStrategy>(L"stampingText", StrategyTraits {},
                                                                         job->getFullyQualifiedGivenName()));
    const std::vector<std::uint8_t> before = p->DevMode();
    ui_test::LogRecorder log;
    auto w = Open();
    EXPECT_EQ(log.Messages(L"StampingWindowPresenter"),
              std::vector<std::wstring> { L"Could not retrieve stamping settings, UI creation cancelled." });
    for (const ui_test::LogLine& line : log.Lines()) {
        if (line.source == L"StampingWindowPresenter") {
            EXPECT_EQ(line.level, 1) << "a failure logged and absorbed";
        }
    }
    EXPECT_FALSE(w->IsBuilt());
    EXPECT_EQ(w->Window().GetControl(kStamp), nullptr);
    EXPECT_FALSE(w->Close(0));
    EXPECT_TRUE(p->presenter->written.empty());
    EXPECT_EQ(p->DevMode(), before);
    EXPECT_EQ(p->S(L"stampingStamp")->GetValue(), 1);
}

// The window opened from the stamp tile: stored values shown, a position button clicked, OK;
// the tile is refreshed. Opened again and cancelled, the tile is left alone.
TEST_F(StampWindow, OpenedFromItsTileShowsTheStoredValuesAndTakesAClick)
{
    Store(L"stampingStamp", 1);
    Store(L"stampingPosition", 3);
    Store(L"stampingFontSize", 2);
    Store(L"stampingFontColor", 1);
    const std::vector<std::wstring> members = p->model->GetTileSettingNames(L"stamping");
    ASSERT_FALSE(members.empty());
    auto openFromTile = [&] {
        p->presenter->OpenComposedSettingWindow(L"stamping", members, &anchor);
        return 0;
    };
    std::string png = (m_root.tmp() / "stamp.png").string();
    RunScripted(openFromTile, [&](plat::HWND window) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
        EXPECT_TRUE(ClickControl(window, 8815));
        qelan::test::PumpModal();
        EXPECT_TRUE(ClickControl(window, plat::IDOK));
    });
    EXPECT_EQ(p->S(L"stampingPosition")->GetValue(), 6);
    EXPECT_EQ(std::count(p->presenter->tiles.begin(), p->presenter->tiles.end(), L"stamping"), 1);
    ExpectGolden(png, "stamp_window");

    p->presenter->tiles.clear();
    const std::vector<std::uint8_t> before = p->DevMode();
    RunScripted(openFromTile, [&](plat::HWND window) {
        EXPECT_TRUE(ClickControl(window, 8809));
        qelan::test::PumpModal();
        EXPECT_TRUE(ClickControl(window, plat::IDCANCEL));
    });
    EXPECT_EQ(p->DevMode(), before);
    EXPECT_EQ(std::count(p->presenter->tiles.begin(), p->presenter->tiles.end(), L"stamping"), 0);
}

TEST_F(StampWindow, FontAndGreyLevelTexts)
{
    EXPECT_EQ(StampingWindowPresenter::GetFontName(0), L"Arial");
    EXPECT_EQ(StampingWindowPresenter::GetFontName(7), L"Hangul Round Gothic Medium");
    EXPECT_EQ(StampingWindowPresenter::GetFontName(8), std::wstring(1, L'\0'));
    auto w = Open();
    EXPECT_EQ(w->GetGreyLevelText(2), L"Dark grey");
}

} // namespace
