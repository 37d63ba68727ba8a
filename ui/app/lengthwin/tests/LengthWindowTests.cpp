// The cut-size and positioning windows on shipped printers: what OK writes (and what an
// untouched length box leaves alone), Cancel, the controls that follow other controls, and
// their pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "LengthWindowSupport.h"

#include "lengthwin/CutSizePresenter.h"
#include "lengthwin/PositioningWindowPresenter.h"
#include "lengthwin/WindowFrame.h"
#include "plat/Resources.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "core/UiLog.h"
#include "resources/ResourceManager.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/Strategies.h"

namespace {

using namespace lengthwin_test;

bool Has(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Both runners build the window on the printer's own model and presenter, so a test can check the
// stored values and the recorded calls afterwards. A script gets two handles: the window's
// presenter, to ask for control states by id, and the native window, to send input to.
class LengthWindows : public WindowTest {
protected:
    // Opens the cut-size window, runs `script` in it and applies the result.
    bool RunCut(Printer& p, std::function<void(CutSizePresenter&, plat::HWND)> script, int* result = nullptr)
    {
        CutSizePresenter window(
            ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, true);
        // The modal result is kept apart from the answer of ApplyResult, because a test may need
        // to know how the window was closed as well as whether anything changed.
        int shown = RunFrame(window.Frame(), [&] { return window.Show(); },
                             [&](plat::HWND w) { script(window, w); });
        if (result)
            *result = shown;
        return window.ApplyResult(shown);
    }
    bool RunPositioning(Printer& p, std::function<void(PositioningWindowPresenter&, plat::HWND)> script)
    {
        PositioningWindowPresenter window(p.presenter.get(), ResourceManager::GetInstance(p.model->GetLanguage()),
                                          p.model.get(), &anchor);
        int shown = RunFrame(window.Frame(), [&] { return window.ShowModal(); },
                             [&](plat::HWND w) { script(window, w); });
        // Applied while the window object still exists, since ApplyResult is its member and the
        // object ends with this function.
        return window.ApplyResult(shown);
    }
};

// OK on a window whose length boxes were not edited leaves every stored length exactly as it
// was, also one the box shows rounded (whole millimetres, inches with two decimals).
TEST_F(LengthWindows, AnUntouchedLengthBoxWritesNothing)
{
    struct Row {
        const char* what;
        bool metric;
        const wchar_t* setting;
        int stored;
    };
    // Stored lengths are in microns, and these are chosen so that the text in the box cannot give
    // them back: 1234567 is 1234.567 mm, while a box reading 1235 would store 1235000; 3000 is
    // about 0.118 in, and even 0.12 in would store 3048.
    const Row rows[] = {
        { "cut length, mm", true, L"cutLength", 1234567 },
        { "cut length, in", false, L"cutLength", 1200000 },
        { "leading strip, mm", true, L"leadingStrip", 12345 },
        { "trailing strip, in", false, L"trailingStrip", 3000 },
        { "horizontal shift, mm", true, L"shiftHorizontal", 12345 },
        { "vertical shift, in", false, L"shiftVertical", -3000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Printer p(L"QW7000", row.metric);
        // Method 2 is CUSTOM, which enables the cut-length box. It is set for every row, though
        // just the cut-length rows depend on it.
        p.Set(L"cutMethod", 2);
        p.Set(row.setting, row.stored);
        // Taken after the two Set calls, so the comparison below covers what the window does and
        // not the preparation.
        const std::vector<std::uint8_t> before = p.DevMode();
        // The setting's name picks the window: names beginning with "shift" belong to the
        // positioning window, the others to the cut window.
        const bool shift = std::wstring(row.setting).starts_with(L"shift");
        bool changed = shift ? RunPositioning(p, [](auto&, plat::HWND w) { Click(w, plat::IDOK); })
                             : RunCut(p, [](auto&, plat::HWND w) { Click(w, plat::IDOK); });
        EXPECT_FALSE(changed);
        EXPECT_EQ(p.S(row.setting)->GetValue(), row.stored);
        // The value check alone would miss a write of the same value. The list is searched and not
        // required to be empty, because OK in the positioning window writes the alignment again
        // even when nothing was edited.
        EXPECT_FALSE(Has(p.presenter->Written(), row.setting));
        // Comparing the whole DEVMODE also catches a change to a setting that this row does not
        // name.
        EXPECT_TRUE(p.DevMode() == before);
    }
}

// Editing one strip writes that strip alone, with the tile refresh off, and tells the opener.
TEST_F(LengthWindows, AnEditedStripIsWrittenAlone)
{
    struct Row {
        bool metric;
        const wchar_t* typed;
        int written;
    };
    // The typed text is in the user's unit, the stored value in microns: 25 mm x 1000 = 25000, and
    // 0.5 in x 25400 = 12700.
    const Row rows[] = { { true, L"25", 25000 }, { false, L"0.5", 12700 } };
    for (const Row& row : rows) {
        Printer p(L"QW7000", row.metric);
        bool changed = RunCut(p, [&](auto&, plat::HWND w) {
            Type(w, CutSizePresenter::kTrailingStrip, row.typed);
            Click(w, plat::IDOK);
        });
        EXPECT_TRUE(changed);
        ASSERT_EQ(p.presenter->writes.size(), 1u);
        // The second half of the pair is the live-update state during the write: off here, and on
        // again once the window is done, as the next check shows.
        EXPECT_EQ(p.presenter->writes[0], std::make_pair(std::wstring(L"trailingStrip"), false));
        EXPECT_TRUE(p.presenter->IsLiveUpdate());
        EXPECT_EQ(p.S(L"trailingStrip")->GetValue(), row.written);
        // The opener hears of cutMethod, the setting its tile stands for, and not of the strip
        // that was edited.
        EXPECT_EQ(p.presenter->updated, std::vector<std::wstring> { L"cutMethod" });
        // A second model is built from the DEVMODE bytes, so the strip must have reached the data
        // that is passed on, not just the strategy in memory.
        PrintSettingsModel readBack(p.printer.Config(), p.printer.SettingsFrom(p.DevMode()));
        EXPECT_EQ(readBack.GetStrategy(L"trailingStrip")->GetValue(), row.written);
    }
}

// Both windows are edited before they are cancelled, so the test would fail if an edit were stored
// while the window is still open.
TEST_F(LengthWindows, CancelLeavesTheSettings)
{
    Printer p(L"QW7000");
    const std::vector<std::uint8_t> before = p.DevMode();
    // Starts at a value the window is not expected to return, so the 1 checked below must come
    // from the cancelled window.
    int result = -1;
    EXPECT_FALSE(RunCut(
        p,
        [](auto&, plat::HWND w) {
            Pick(w, CutSizePresenter::kCutMethod, 2);
            Type(w, CutSizePresenter::kLeadingStrip, L"40");
            Click(w, plat::IDCANCEL);
        },
        &result));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(RunPositioning(p, [](auto&, plat::HWND w) {
        Click(w, PositioningWindowPresenter::kFirstButton);
        Type(w, PositioningWindowPresenter::kVerticalShift, L"40");
        Click(w, plat::IDCANCEL);
    }));
    // Stricter than for OK: after Cancel even the positioning window's repeated write of the
    // alignment must not appear.
    EXPECT_TRUE(p.presenter->writes.empty());
    EXPECT_TRUE(p.DevMode() == before);
}

// The cut length is enabled only while CUSTOM is picked; OK writes the method, the data model
// keeps it, and the window's picture.
TEST_F(LengthWindows, TheCutLengthFollowsTheCustomMethod)
{
    Printer p(L"QW7000");
    // Pick moves relative to the current entry, so the steps below hold only from 0: +2 reaches
    // CUSTOM (2), -1 goes back to 1, and +1 returns to 2.
    ASSERT_EQ(p.S(L"cutMethod")->GetValue(), 0);
    bool changed = RunCut(p, [&](CutSizePresenter& window, plat::HWND w) {
        EXPECT_TRUE(Visible(window.Frame(), CutSizePresenter::kCutLength));
        EXPECT_FALSE(Enabled(window.Frame(), CutSizePresenter::kCutLength));
        // The picture is taken before the first pick, so the golden shows the length box disabled.
        ExpectGolden(w, Dir(), "cut_size");
        Pick(w, CutSizePresenter::kCutMethod, 2);
        EXPECT_TRUE(Enabled(window.Frame(), CutSizePresenter::kCutLength));
        Pick(w, CutSizePresenter::kCutMethod, -1);
        EXPECT_FALSE(Enabled(window.Frame(), CutSizePresenter::kCutLength));
        Pick(w, CutSizePresenter::kCutMethod, 1);
        // Typing has to follow the last pick, because the box accepts input only while CUSTOM is
        // selected.
        Type(w, CutSizePresenter::kCutLength, L"1000");
        Click(w, plat::IDOK);
    });
    EXPECT_TRUE(changed);
    // The order counts: the method is written before the length that depends on it. The strips
    // were not touched and must not be listed.
    EXPECT_EQ(p.presenter->Written(), (std::vector<std::wstring> { L"cutMethod", L"cutLength" }));
    EXPECT_EQ(p.S(L"cutMethod")->GetValue(), 2);
    EXPECT_EQ(p.S(L"cutLength")->GetValue(), 1000000);
}

// The boxes show lengths in the user's units: whole millimetres, or inches with one decimal.
// The cut window's inch texts use '.', the shifts the language's separator (',' for the
// printer's default language).
TEST_F(LengthWindows, LengthsShowInTheUsersUnits)
{
    struct Row {
        bool metric;
        const wchar_t* cutLength;
        const wchar_t* shift;
    };
    // The shift set below is -12700 microns: -12.7 mm shows as -13, and -12700 / 25400 as -0,5.
    // The cut length is the one the printer starts with; 1189 mm / 25.4 is about 46.81 in and
    // shows as 46.8.
    const Row rows[] = { { true, L"1189", L"-13" }, { false, L"46.8", L"-0,5" } };
    for (const Row& row : rows) {
        Printer p(L"QW7000", row.metric);
        p.Set(L"shiftVertical", -12700);
        // The window is built but not shown: the boxes already hold their texts after
        // construction, so no modal loop is needed to read them.
        CutSizePresenter cut(
            ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, true);
        EXPECT_EQ(cut.Frame().GetText(CutSizePresenter::kCutLength), row.cutLength);
        PositioningWindowPresenter positioning(p.presenter.get(), ResourceManager::GetInstance(p.model->GetLanguage()),
                                               p.model.get(), &anchor);
        EXPECT_EQ(positioning.Frame().GetText(PositioningWindowPresenter::kVerticalShift), row.shift);
        // The picture is taken just for the inch row; the millimetre look has its golden in the
        // custom-method test. This opens a second cut window on the same model, and Cancel leaves
        // the settings as they were.
        if (!row.metric)
            RunCut(p, [&](auto&, plat::HWND w) {
                ExpectGolden(w, Dir(), "cut_size_inch");
                Click(w, plat::IDCANCEL);
            });
    }
}

// A printer without custom cut still gets the window for its strips, without the length row.
TEST_F(LengthWindows, WithoutCustomCutTheLengthRowIsHidden)
{
    Printer p(L"QW4000");
    CutSizePresenter window(
        ResourceManager::GetInstance(p.model->GetLanguage()), p.model.get(), p.presenter.get(), &anchor, true);
    EXPECT_EQ(window.GetKind(), 0);
    EXPECT_FALSE(window.IsCustomCutAvailable());
    // The strip check after this one matters as much: it shows that the frame reports visible
    // controls before it is shown, so the false here is about the length row.
    EXPECT_FALSE(Visible(window.Frame(), CutSizePresenter::kCutLength));
    EXPECT_TRUE(Visible(window.Frame(), CutSizePresenter::kLeadingStrip));
    // The result is passed in by hand, as the window was never run. With nothing edited there is
    // no change to report.
    EXPECT_FALSE(window.ApplyResult(2));
}

// With the printer's defaults in use, a strip or alignment handed to the printer has its box
// checked and its controls disabled; unchecking enables them and OK writes the enabled flag.
TEST_F(LengthWindows, PrinterDefaultBoxesHandBackTheirControls)
{
    {
        // Each half has a Printer of its own in its own block, so the first is destroyed, and the
        // shared resource manager with it, before the second is made.
        Printer p(L"QW7000");
        p.Set(L"usePrinterDefaults", 1);
        // The box is the inverse of the flag: enabled 0 means the printer decides, so the leading
        // box is checked; enabled 1 leaves the trailing box unchecked.
        p.Set(L"leadingStripEnabled", 0);
        p.Set(L"trailingStripEnabled", 1);
        bool changed = RunCut(p, [&](CutSizePresenter& window, plat::HWND w) {
            EXPECT_TRUE(window.Frame().IsChecked(CutSizePresenter::kLeadingDefault));
            EXPECT_FALSE(window.Frame().IsChecked(CutSizePresenter::kTrailingDefault));
            EXPECT_FALSE(Enabled(window.Frame(), CutSizePresenter::kLeadingStrip));
            Click(w, CutSizePresenter::kLeadingDefault);
            EXPECT_TRUE(Enabled(window.Frame(), CutSizePresenter::kLeadingStrip));
            Click(w, plat::IDOK);
        });
        EXPECT_TRUE(changed);
        // One entry proves that the trailing flag, whose box was not clicked, is not written back
        // with its old value.
        EXPECT_EQ(p.presenter->Written(), std::vector<std::wstring> { L"leadingStripEnabled" });
        EXPECT_EQ(p.S(L"leadingStripEnabled")->GetValue(), 1);
    }
    {
        Printer p(L"QW7000");
        p.Set(L"usePrinterDefaults", 1);
        p.Set(L"alignmentEnabled", 0);
        bool changed = RunPositioning(p, [&](PositioningWindowPresenter& window, plat::HWND w) {
            EXPECT_TRUE(window.Frame().IsChecked(PositioningWindowPresenter::kAlignmentDefault));
            // One button stands in for the group here: offset 4 is the CENTER button.
            EXPECT_FALSE(Enabled(window.Frame(), PositioningWindowPresenter::kFirstButton + 4));
            Click(w, PositioningWindowPresenter::kAlignmentDefault);
            EXPECT_TRUE(Enabled(window.Frame(), PositioningWindowPresenter::kFirstButton + 4));
            Click(w, plat::IDOK);
        });
        EXPECT_TRUE(changed);
        EXPECT_EQ(p.S(L"alignmentEnabled")->GetValue(), 1);
    }
}

// The selected alignment shows draw state 1; a click moves it; OK writes the alignment and
// an edited shift.
TEST_F(LengthWindows, AlignmentButtonsAndAnEditedShift)
{
    Printer p(L"QW7000");
    // A button's id is kFirstButton plus its alignment value, so value 7 must mark the button at
    // offset 7.
    p.Set(L"alignment", 7);
    bool changed = RunPositioning(p, [&](PositioningWindowPresenter& window, plat::HWND w) {
        for (int n = 0; n < 9; ++n)
            EXPECT_EQ(DrawState(window.Frame(), PositioningWindowPresenter::kFirstButton + n), n == 7 ? 1 : 5) << n;
        ExpectGolden(w, Dir(), "positioning");
        Click(w, PositioningWindowPresenter::kFirstButton);
        // Both ends of the move are checked: the clicked button becomes selected (1) and the
        // earlier one falls back to the plain state (5), so two buttons cannot stay selected.
        EXPECT_EQ(DrawState(window.Frame(), PositioningWindowPresenter::kFirstButton), 1);
        EXPECT_EQ(DrawState(window.Frame(), PositioningWindowPresenter::kFirstButton + 7), 5);
        Type(w, PositioningWindowPresenter::kHorizontalShift, L"-20");
        Click(w, plat::IDOK);
    });
    EXPECT_TRUE(changed);
    // The alignment comes first, then the edited shift. The vertical shift was left alone and so
    // is missing from the list.
    EXPECT_EQ(p.presenter->Written(), (std::vector<std::wstring> { L"alignment", L"shiftHorizontal" }));
    EXPECT_EQ(p.S(L"alignment")->GetValue(), 0);
    EXPECT_EQ(p.S(L"shiftHorizontal")->GetValue(), -20000);
    EXPECT_EQ(p.presenter->updated, std::vector<std::wstring> { L"alignment" });
}

// Alignment position n shows the skin pack's image 8126 + 6n: the picture of its alignment
// value's key, with a fainter look for the disabled button; the pack also holds the table's
// frame, 8180.
TEST_F(LengthWindows, AlignmentButtonsShowTheirOwnImages)
{
    namespace Gp = plat::Gdiplus;
    // The test loads the pack itself, to compare what the buttons refer to with the images
    // themselves. It has to stay loaded until the last image and resource lookup below.
    plat::HMODULE pack = plat::LoadResourcePack(qelan::test::SkinPackPath().c_str());
    ASSERT_NE(pack, nullptr);
    // Wrapped at once, because the caller owns the bitmap; an id that yields no image gives a null
    // pointer, which the loop checks before reading pixels.
    auto image = [pack](int id) {
        return std::unique_ptr<Gp::Bitmap>(qelan::LoadPngResource(plat::MAKEINTRESOURCEW(id), pack));
    };
    // The pixels of an image, and their summed opacity.
    auto pixels = [](Gp::Bitmap& bitmap, long* opacity = nullptr) {
        std::vector<Gp::ARGB> out;
        for (unsigned y = 0; y < bitmap.GetHeight(); ++y)
            for (unsigned x = 0; x < bitmap.GetWidth(); ++x) {
                Gp::Color c;
                bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y), &c);
                out.push_back(c.GetValue());
                // Adds to the caller's sum without resetting it, so the variable must start at 0.
                if (opacity)
                    *opacity += c.GetA();
            }
        return out;
    };
    // In the order of the alignment values, row by row: index 0 is TOP_LEFT, 4 is CENTER, 8 is
    // BOTTOM_RIGHT. The index also selects the button and its image, so the order must not change.
    const wchar_t* const keys[] = { L"TOP_LEFT", L"TOP", L"TOP_RIGHT", L"LEFT", L"CENTER", L"RIGHT", L"BOTTOM_LEFT",
        L"BOTTOM", L"BOTTOM_RIGHT" };
    Printer p(L"QW7000");
    ResourceManager* resources = ResourceManager::GetInstance(p.model->GetLanguage());
    RunPositioning(p, [&](PositioningWindowPresenter& window, plat::HWND w) {
        for (int n = 0; n < 9; ++n) {
            SCOPED_TRACE(n);
            auto* button = dynamic_cast<qelan::PushButtonComponent*>(
                window.Frame().GetControl(PositioningWindowPresenter::kFirstButton + n));
            ASSERT_NE(button, nullptr);
            const std::vector<std::uint16_t> values = button->GetValue().front().values;
            // Position 4, for example, must refer to image 8126 + 24 = 8150.
            EXPECT_EQ(values, std::vector<std::uint16_t> { static_cast<std::uint16_t>(8126 + 6 * n) });
            // Each position has a block of six ids, with the disabled look at offset 3. Position 8
            // starts at 8174 and its block ends at 8179, directly before the frame's 8180.
            auto shown = image(8126 + 6 * n), disabled = image(8126 + 6 * n + 3);
            // The same picture looked up by its name. This ties each number to an alignment, so
            // two swapped images would be noticed although their ids are in sequence.
            auto key = image(resources->GetIconId((std::wstring(L"icon.alignment.") + keys[n]).c_str()));
            ASSERT_TRUE(shown && disabled && key);
            EXPECT_EQ(pixels(*shown), pixels(*key));
            long opaque = 0, faint = 0;
            pixels(*shown, &opaque);
            pixels(*disabled, &faint);
            // Whole-number form of "less than two thirds as opaque": with a sum of 900 for the
            // normal image, the disabled one must stay below 600.
            EXPECT_LT(faint * 3, opaque * 2);
        }
        Click(w, plat::IDCANCEL);
    });
    EXPECT_NE(plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(8180), 0), nullptr);
    plat::FreeResourcePack(pack);
}

// A setting of the test's own: a value, and for a shift its bounds and special value.
class OwnShift final : public EnhancedNumericSettingStrategy {
public:
    OwnShift(const wchar_t* name, int value, int minimum, int maximum, int special)
        : EnhancedNumericSettingStrategy(name, StrategyTraits {})
        , value(value)
        , minimum(minimum)
        , maximum(maximum)
        , special(special)
    {
    }
    // Computed, previous and user value are one and the same field here, so restoring the previous
    // value has nothing to do.
    int GetComputedValue() override { return value; }
    int GetPreviousValue() override { return value; }
    void RestorePreviousValue() override { }
    int GetUserValue() override { return value; }
    // Stores the value as given. The bounds are only reported to the window and not enforced, so a
    // test must not count on clamping.
    void SetValue(int v) override { value = v; }
    std::wstring ValueToText(int v) override { return std::to_wstring(v); }
    int GetMaximum() override { return maximum; }
    int GetMinimum() override { return minimum; }
    int GetSpecialValue() override { return special; }
    int value, minimum, maximum, special;
};

// A model holding only the settings a case gives, over a shipped printer's configuration.
class OwnModel final : public Model {
public:
    explicit OwnModel(vexa::IPrinterConfig* config) : Model(config) { }
    // There is no dependency handler and there are no original settings, so code given this model
    // has to cope with null from both.
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
    // The model takes ownership. The strategy is then found under the name it was constructed
    // with.
    void Add(std::unique_ptr<SettingStrategy> strategy) { File(std::move(strategy)); }
};

// Shared by the log callback, which is a plain function and cannot capture, and the test that
// reads the lines. The list lives as long as the process, so a test clears it before use.
std::vector<std::pair<std::wstring, int>>& LoggedLines()
{
    static std::vector<std::pair<std::wstring, int>> lines;
    return lines;
}

plat::ULONGLONG RecordLine(const wchar_t* source, const wchar_t* message, plat::INT level)
{
    // Source and message are joined as "source: message", the form the test searches for, and kept
    // together with the level.
    LoggedLines().emplace_back(std::wstring(source) + L": " + message, level);
    return 0;
}

// Without an alignment setting the window shows all nine buttons with CENTER selected and logs
// a warning; a fixed shift is disabled until its printer-default box is unchecked, a shift
// whose special value is -1 is hidden, and a missing one has no row.
TEST_F(LengthWindows, PositioningWithoutAlignmentAndWithFixedAndHiddenShifts)
{
    struct Row {
        const char* what;
        // Owned by the row until the case moves it into its model, which is why the rows are
        // neither const nor copied in the loop.
        std::unique_ptr<OwnShift> vertical; // null: no vertical shift setting
        bool verticalShown;
    };
    // The shift is invisible in both rows; they differ in whether its control exists at all.
    Row rows[2] = {
        { "hidden vertical shift", std::make_unique<OwnShift>(L"shiftVertical", 0, -5000, 5000, -1), false },
        { "no vertical shift", nullptr, false },
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui_test::DataModelPrinter printer((Folder(), L"QW7000"));
        OwnModel model(printer.Config());
        model.Add(std::make_unique<OwnShift>(L"usePrinterDefaults", 1, 0, 1, 0));
        // With the printer defaults in use, shiftEnabled 0 hands the shift to the printer, so its
        // box starts checked. OwnShift serves for these flags too, with the range 0 to 1.
        model.Add(std::make_unique<OwnShift>(L"shiftEnabled", 0, 0, 1, 0));
        // Equal bounds of 3000 leave the user no other value: this is the fixed shift.
        model.Add(std::make_unique<OwnShift>(L"shiftHorizontal", 3000, 3000, 3000, 0));
        // Has to be read before the move below, after which the row's pointer is null.
        const bool hasVertical = row.vertical != nullptr;
        if (row.vertical)
            model.Add(std::move(row.vertical));
        RecordingPresenter presenter(&model);
        UiLog log(&RecordLine);
        // The recording log goes in before the window is constructed, so that a warning given
        // during construction is caught too. The earlier log is put back before this local one
        // ends.
        UiLog* previous = UiLog::Replace(&log);
        LoggedLines().clear();
        bool changed = false;
        {
            // The block ends the window's life while the recording log is still in place.
            PositioningWindowPresenter window(
                &presenter, ResourceManager::GetInstance(model.GetLanguage()), &model, &anchor);
            int shown = RunFrame(
                window.Frame(), [&] { return window.ShowModal(); },
                [&](plat::HWND w) {
                    SettingWindowHelper& frame = window.Frame();
                    // Position 4 is CENTER, the fallback that has to look selected although the
                    // model holds no alignment.
                    for (int n = 0; n < 9; ++n)
                        EXPECT_EQ(DrawState(frame, PositioningWindowPresenter::kFirstButton + n), n == 4 ? 1 : 5) << n;
                    EXPECT_TRUE(frame.IsChecked(PositioningWindowPresenter::kShiftDefault));
                    EXPECT_FALSE(Enabled(frame, PositioningWindowPresenter::kHorizontalShift));
                    EXPECT_EQ(Visible(frame, PositioningWindowPresenter::kVerticalShift), row.verticalShown);
                    // Tells hidden from missing: a hidden shift still has its control, a missing
                    // one gives null.
                    EXPECT_EQ(frame.GetControl(PositioningWindowPresenter::kVerticalShift) != nullptr, hasVertical);
                    // Unchecked: the fixed box too is open to the user.
                    Click(w, PositioningWindowPresenter::kShiftDefault);
                    EXPECT_TRUE(Enabled(frame, PositioningWindowPresenter::kHorizontalShift));
                    EXPECT_EQ(Visible(frame, PositioningWindowPresenter::kVerticalShift), row.verticalShown);
                    Click(w, plat::IDOK);
                });
            EXPECT_EQ(window.GetSelectedAlignment(), PositioningWindowPresenter::kCenter);
            changed = window.ApplyResult(shown);
        }
        UiLog::Replace(previous);
        // Searches for the complete line and its level, so a changed wording fails the test as
        // well. Other lines may be logged before or after it.
        const auto warned = std::find(LoggedLines().begin(), LoggedLines().end(),
            std::pair<std::wstring, int> {
                L"PositioningWindowPresenter: <MORVUI> Could not retrieve initial alignment, "
                L"fall back to CENTER",
                1 });
        EXPECT_NE(warned, LoggedLines().end());
        EXPECT_TRUE(changed);
        // The change reported above includes the unchecked box, which turned the flag from 0 to 1.
        EXPECT_EQ(model.GetStrategy(L"shiftEnabled")->GetComputedValue(), 1);
    }
}

// An alignment setting that allows only TOP_LEFT, CENTER and BOTTOM_RIGHT: three buttons on the
// diagonal, the others' cells empty; the current one drawn selected, a click moves it, OK writes
// it.
TEST_F(LengthWindows, PositioningButtonsOfTheAllowedAlignmentsOnly)
{
    using Alignment = dm::CEnumerations::ALIGNMENT_ENUM;
    // The alignment setting of the case: three allowed values, BOTTOM_RIGHT chosen.
    class Setting final : public vexa::IDiscreteSetting<Alignment> {
    public:
        Alignment getComputedValue() const override { return value; }
        Alignment getPreviousValue() const override { return value; }
        Alignment getValue() const override { return value; }
        void setValue(Alignment v) override { value = v; }
        void setComputedValue(Alignment v) override { value = v; }
        // The default, CENTER, differs from the chosen value 8, so a window that marked the
        // default as selected would fail.
        Alignment getDefaultValue() const override { return Alignment(4); }
        void resetToDefault() override { value = Alignment(4); }
        void restorePrevious() override { }
        const std::vector<Alignment>& getAllowedValues() const override { return allowed; }
        Alignment value { Alignment(8) };
        // This list decides which buttons exist: 0, 4 and 8 are the diagonal of the three-by-three
        // table.
        std::vector<Alignment> allowed { Alignment(0), Alignment(4), Alignment(8) };
    } setting;
    ui_test::DataModelPrinter printer((Folder(), L"QW7000"));
    OwnModel model(printer.Config());
    // The strategy gets a pointer to the setting and the model owns the strategy. The setting is
    // declared before the model, so it is destroyed after it.
    model.Add(std::make_unique<AlignmentStrategy>(
        L"alignment", StrategyTraits {}, &setting, AlignmentStrategy::Options { L"ALIGNMENT_ENUM" }));
    RecordingPresenter presenter(&model);
    PositioningWindowPresenter window(&presenter, ResourceManager::GetInstance(model.GetLanguage()), &model, &anchor);
    const int shown = RunFrame(
        window.Frame(), [&] { return window.ShowModal(); },
        [&](plat::HWND w) {
            SettingWindowHelper& frame = window.Frame();
            for (int n = 0; n < 9; ++n) {
                const int id = PositioningWindowPresenter::kFirstButton + n;
                const bool present = n == 0 || n == 4 || n == 8;
                EXPECT_EQ(frame.GetControl(id) != nullptr, present) << n;
                if (present) {
                    EXPECT_EQ(DrawState(frame, id), n == 8 ? 1 : 5) << n;
                }
            }
            Click(w, PositioningWindowPresenter::kFirstButton);
            EXPECT_EQ(DrawState(frame, PositioningWindowPresenter::kFirstButton), 1);
            EXPECT_EQ(DrawState(frame, PositioningWindowPresenter::kFirstButton + 8), 5);
            Click(w, plat::IDOK);
        });
    EXPECT_TRUE(window.ApplyResult(shown));
    // Read from the setting itself, not through the strategy, to show that OK reached the
    // underlying data.
    EXPECT_EQ(int(setting.getValue()), 0);
}

// The composed tiles open these windows; a change refreshes the tile, an untouched OK does not.
TEST_F(LengthWindows, TheComposedTilesOpenTheWindows)
{
    struct Row {
        const wchar_t* printer;
        const wchar_t* tile;
        const wchar_t* setting;
        std::function<void(plat::HWND)> change; // null: none
        bool refreshed;
        std::size_t writes; // the positioning window writes its alignment again
    };
    // Makes a script that types 7 into the given box. The id is captured by value, because the
    // parameter is gone by the time the script runs.
    const auto type = [](int id) { return [id](plat::HWND w) { Type(w, id, L"7"); }; };
    // An untouched OK in the positioning window still writes the alignment once, so an edited
    // shift makes two writes there. Its tile is refreshed only in the edited case, which shows
    // that the refresh follows a change and not a write.
    const Row rows[] = {
        { L"QW7000", L"cutSize", L"cutMethod", type(CutSizePresenter::kLeadingStrip), true, 1 },
        { L"QW7000", L"cutSize", L"cutMethod", nullptr, false, 0 },
        { L"QW7000", L"positioning", L"alignment", type(PositioningWindowPresenter::kVerticalShift), true, 2 },
        { L"QW7000", L"positioning", L"alignment", nullptr, false, 1 },
        { L"RCX700", L"colorMode", L"colorMode", [](plat::HWND w) { Pick(w, 8000, 1); }, true, 1 },
        { L"RCX700", L"colorMode", L"colorMode", nullptr, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.tile) + (row.change ? " changed" : " untouched"));
        Printer p(row.printer);
        // The presenter creates the window itself, so the test has no frame to hand to RunFrame
        // and reaches the window through RunOpening instead.
        RunOpening([&] { p.presenter->OpenComposedSettingWindow(row.tile, { row.setting }, &anchor); },
                   [&](plat::HWND w) {
                       if (row.change)
                           row.change(w);
                       // Also needed for the untouched rows: it ends the modal loop, without which
                       // the opening call would not return.
                       Click(w, plat::IDOK);
                   });
        EXPECT_EQ(Has(p.presenter->tiles, row.tile), row.refreshed);
        EXPECT_EQ(p.presenter->writes.size(), row.writes);
    }
}

TEST(LengthTexts, InchRowTexts)
{
    struct Row {
        int microns;
        const wchar_t* minimum;
        const wchar_t* maximum;
    };
    // A minimum is rounded up and a maximum down to one decimal, so the text shown never lies
    // outside the range: 26670 / 25400 = 1.05 gives 1.1 and 1.0, and 18000000 / 25400 = 708.66
    // gives 708.7 and 708.6. Exact tenths stay as they are.
    const Row rows[] = {
        { 26670, L"1.1", L"1.0" },
        { 25400, L"1.0", L"1.0" },
        { 0, L"0.0", L"0.0" },
        { 18000000, L"708.7", L"708.6" },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(lengthwin::InchMinimumText(row.microns), row.minimum) << row.microns;
        EXPECT_EQ(lengthwin::InchMaximumText(row.microns), row.maximum) << row.microns;
    }
    struct Clamp {
        int microns;
        const wchar_t* text;
    };
    // Range [1.1 ... 2.0] in.
    const Clamp clamps[] = {
        { 38100, L"1.5" }, { 25400, L"1.1" }, { 22860, L"" }, { 53340, L"2.0" }, { 55880, L"" },
    };
    // The range is 26670 to 50800 microns. 38100 is 1.5 in and stays; 25400 is 1.0 and is raised
    // to 1.1; 53340 is 2.1 and is lowered to 2.0. At 22860 (0.9) and 55880 (2.2), two tenths from
    // the nearest limit text, the result is empty, so a caller has to expect an empty text.
    for (const Clamp& clamp : clamps)
        EXPECT_EQ(lengthwin::InchClampedText(clamp.microns, 26670, 50800), clamp.text) << clamp.microns;
}

} // namespace
