// The contradiction check: its message from real strategies of a shipped printer, the folding
// entries it merges, and its run against a main dialog on the headless window system (OK keeps,
// Cancel restores), with the warning's picture.
#include <gtest/gtest.h>

#include <functional>

#include "DataModelFixture.h"
#include "HostFake.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"
#include "WindowTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/Strategies.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"
#include "windows/ContradictionCheck.h"

namespace {

using ui_test::DataModelPrinter;
using namespace windows_test;

using Printer = ShippedPrinter;

// Builds each message without opening a window, so no dialog is passed. A mark of 0 means the
// setting was overruled and belongs in the text; the rows with mark 1 show that such an entry is
// passed over.
TEST(ContradictionCheck, Messages)
{
    struct Row {
        const char* what;
        const wchar_t* changed; // null: the media preset was applied
        std::vector<std::pair<const wchar_t*, int>> affected;
        // The expected message; "{pair}" stands for the two overruled settings' texts in the
        // check's order.
        std::wstring message;
    };
    const Row rows[] = {
        { "one overruled", L"mediaType", { { L"mirror", 0 } }, L"no mirror becomes mirror." },
        { "marks other than 0 are not listed", L"mediaType", { { L"mirror", 0 }, { L"collate", 1 } },
          L"no mirror becomes mirror." },
        { "two overruled", L"mediaType", { { L"mirror", 0 }, { L"collate", 0 } }, L"{pair}" },
        { "three overruled", L"mediaType", { { L"mirror", 0 }, { L"collate", 0 }, { L"scaleMode", 0 } },
          L"Several settings change." },
        { "media type overrules folding", L"mediaType", { { L"folding", 0 } },
          L"This media cannot be folded.\nFolding becomes No folding." },
        { "delivery overrules the media size", L"outputDelivery", { { L"mediaSize", 0 } },
          L"This media cannot go to the top tray.\nany size becomes A0." },
        { "media source: media settings are not listed", L"mediaSource", { { L"mediaType", 0 }, { L"folding", 0 } },
          L"This media cannot be folded.\nFolding becomes No folding." },
        { "the changed setting itself is not listed", L"mirror", { { L"mirror", 0 } }, L"" },
        { "a preset's own settings are not listed", nullptr, { { L"mediaSize", 0 }, { L"mirror", 0 } },
          L"no mirror becomes mirror." },
        { "nothing overruled", L"mediaType", { { L"mirror", 1 } }, L"" },
    };
    // A new printer for each row, so that the previous values behind the old texts come from this
    // row's four SetValue calls alone. Mirror set to 1, for example, gives "no mirror becomes
    // mirror".
    for (const Row& row : rows) {
        Printer p(L"QW7000");
        p.S(L"mirror")->SetValue(1);
        p.S(L"collate")->SetValue(0);
        p.S(L"scaleMode")->SetValue(1);
        p.S(L"mediaSize")->SetValue(3);
        ContradictionCheck::Changes affected;
        for (const auto& [name, mark] : row.affected)
            affected[p.S(name)] = mark;
        SettingStrategy* changed = row.changed ? p.S(row.changed) : nullptr;
        // Exactly one of the two causes is set: a changed setting, or the preset when the row
        // names none.
        PresetModel* preset = row.changed ? nullptr : p.model.FindPredefinedPreset(L"mediaPreset");
        ASSERT_TRUE(changed || preset);
        ContradictionCheck check(changed, preset, &p.host, nullptr, &p.model, affected, p.model.GetLanguage());
        std::wstring expected = row.message;
        // The affected settings are keyed by strategy and not by name, so the row cannot fix which
        // of the two comes first. The order is read from the check itself: with mirror first the
        // text is "no mirror and collated become mirror and not collated."
        if (expected == L"{pair}") {
            std::vector<std::wstring> olds, news;
            for (const auto& [strategy, mark] : check.GetAffected()) {
                bool mirror = strategy->GetSettingName() == L"mirror";
                olds.push_back(mirror ? L"no mirror" : L"collated");
                news.push_back(mirror ? L"mirror" : L"not collated");
            }
            expected = olds[0] + L" and " + olds[1] + L" become " + news[0] + L" and " + news[1] + L".";
        }
        EXPECT_EQ(check.BuildMessage(), expected) << row.what;
    }
}

// Mirror is affected with mark 1, which would keep it out of the message, yet the check still
// concerns it. Collate is neither changed nor affected.
TEST(ContradictionCheck, ConcernsTheChangedAndTheAffectedSettings)
{
    Printer p(L"QW4000");
    ContradictionCheck check(
        p.S(L"mediaType"), nullptr, &p.host, nullptr, &p.model, { { p.S(L"mirror"), 1 } }, p.model.GetLanguage());
    EXPECT_TRUE(check.Concerns(L"mediaType"));
    EXPECT_TRUE(check.Concerns(L"mirror"));
    EXPECT_FALSE(check.Concerns(L"collate"));
    // Folding value 3 takes its text from a finishing preset's key; value 0 keeps its own key.
    EXPECT_EQ(ContradictionCheck::AliasKey(L"text.folding.3"), L"text.finishingPreset.FOLD_DELIVERED");
    EXPECT_EQ(ContradictionCheck::AliasKey(L"text.folding.0"), L"text.folding.0");
}

// Output delivery entries reported as folding: always when folding was changed, when the
// delivery left the folder, and after a preset that leaves folding on.
TEST(ContradictionCheck, DeliveryEntriesBecomeFolding)
{
    struct Row {
        const char* what;
        const wchar_t* changed;
        bool withFolding;
        // Counts in the preset rows: 1 turns the delivery entry into a folding entry, 0 leaves it
        // as it is.
        int foldingCurrent;
        // The delivery's value before the change. In the media type rows 3 is the folder, so the
        // entry becomes folding; with 1 it stays a delivery entry.
        int deliveryPrevious;
        std::vector<std::pair<const wchar_t*, int>> affected;
        std::vector<std::pair<std::wstring, int>> after;
    };
    const Row rows[] = {
        { "folding changed", L"folding", true, 0, 0, { { L"outputDelivery", 0 } }, { { L"folding", 0 } } },
        { "an existing folding entry keeps its mark", L"folding", true, 0, 0,
          { { L"outputDelivery", 0 }, { L"folding", 1 } }, { { L"folding", 1 } } },
        { "delivery left the folder", L"mediaType", true, 0, 3, { { L"outputDelivery", 0 } }, { { L"folding", 0 } } },
        { "delivery was not the folder", L"mediaType", true, 0, 1, { { L"outputDelivery", 0 } },
          { { L"outputDelivery", 0 } } },
        { "preset with folding on", nullptr, true, 1, 1, { { L"outputDelivery", 0 } }, { { L"folding", 0 } } },
        { "preset with folding off", nullptr, true, 0, 1, { { L"outputDelivery", 0 } },
          { { L"outputDelivery", 0 } } },
        { "no folding setting", nullptr, false, 1, 3, { { L"outputDelivery", 0 } }, { { L"outputDelivery", 0 } } },
    };
    for (const Row& row : rows) {
        // The printer is declared before the model because the model works on the printer's
        // configuration and must be destroyed first.
        DataModelPrinter printer(L"QW4000");
        StrategyModel model(printer.Config());
        using Values = std::vector<std::pair<int, std::wstring>>;
        // The model takes ownership of the strategy; the pointer returned is only borrowed, to set
        // the previous value directly instead of through SetValue.
        auto* delivery = model.Add(std::make_unique<ListStrategy>(L"outputDelivery", Values { { 0, L"TDT" } }));
        delivery->previous = row.deliveryPrevious;
        auto* media = model.Add(std::make_unique<ListStrategy>(L"mediaType", Values { { 0, L"ANY" } }));
        ListStrategy* folding = nullptr;
        // The last row leaves the strategy out although folding 1 and previous delivery 3 would
        // otherwise both ask for the merge: with no folding setting to move the entry to, it has
        // to stay on the delivery.
        if (row.withFolding) {
            folding = model.Add(std::make_unique<ListStrategy>(L"folding", Values { { 0, L"0" }, { 1, L"1" } }));
            folding->current = row.foldingCurrent;
        }
        ContradictionCheck::Changes affected;
        for (const auto& [name, mark] : row.affected)
            affected[model.GetStrategy(name)] = mark;
        SettingStrategy* changed = row.changed ? model.GetStrategy(row.changed) : nullptr;
        (void)media;
        // The preset is null in every row, so a null changed setting alone stands for "a preset
        // was applied". Merging needs neither host nor dialog.
        ContradictionCheck check(changed, nullptr, nullptr, nullptr, &model, affected, 17);
        check.MergeFoldingEntries();
        // Each expected list has one entry, so comparing vectors does not depend on the order in
        // which the check keeps its strategies.
        std::vector<std::pair<std::wstring, int>> after;
        for (const auto& [strategy, mark] : check.GetAffected())
            after.emplace_back(strategy->GetSettingName(), mark);
        EXPECT_EQ(after, row.after) << row.what;
    }
}

// The run against a main dialog: the warning is answered by a timer inside its modal loop.
class ContradictionRun : public qelan::test::ToolkitTest {
protected:
    // The toolkit and the text folder come first, then the printer, and last the dialog, which
    // takes its language from the printer's model. TearDown undoes this in reverse.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        UiFolderWithTexts();
        p = std::make_unique<Printer>(L"QW7000");
        dialog = std::make_unique<MorvuiDialog>(L"Preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false,
                                                nullptr, nullptr, p->model.GetLanguage());
    }
    void TearDown() override
    {
        dialog.reset();
        p.reset();
        ToolkitTest::TearDown();
    }
    // Runs the check; the warning (when one opens) is saved as a picture and answered with the
    // control of `answer`.
    void RunAnswering(ContradictionCheck& check, int answer)
    {
        // The timer callback is a plain function without a user pointer, so the answer, the
        // picture's path and the result pass through static members. They are set anew for each
        // run; otherwise a row without a warning would see the last row's result.
        s_answer = answer;
        s_png = (m_root.tmp() / "contradiction.png").string();
        s_answered = false;
        plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, &Answer);
        // Moves the clock by the timer's full 10 ms before the check starts, so the timer is
        // already due when the warning enters its modal loop. Run returns only once the warning is
        // closed, so nothing after it could give the answer.
        plat::ui::AdvanceClock(10);
        check.Run(qelan::ActionEvent {});
        // When no warning opened, the timer may still be pending and would fire into a later row.
        // After an answered warning the callback has already removed it.
        plat::KillTimer(nullptr, timer);
    }
    static void Answer(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
    {
        // A timer repeats until it is killed. Removing it before messages are pumped keeps this
        // callback from being entered again while it is still at work.
        plat::KillTimer(nullptr, id);
        qelan::test::PumpModal();
        plat::HWND top = plat::GetForegroundWindow();
        if (!top)
            return;
        // The picture has to be taken before the click, which ends the warning.
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(top, s_png));
        s_answered = ClickControlInTree(top, s_answer);
    }

    static inline int s_answer { 0 };
    static inline std::string s_png;
    static inline bool s_answered { false };
    std::unique_ptr<Printer> p;
    std::unique_ptr<MorvuiDialog> dialog;
};

// The rows share one printer and one dialog, so each row first resets what the previous one left
// behind.
TEST_F(ContradictionRun, OkKeepsCancelRestoresNothingOverruledAsksNothing)
{
    struct Row {
        const char* what;
        int mark;
        int answer; // control id; 0: no warning expected
        int mirrorAfter;
        // UpdateTile calls after the warning (or without one): affected, then changed.
        std::vector<std::wstring> lastUpdates;
    };
    const Row rows[] = {
        { "nothing overruled", 1, 0, 1, { L"mirror", L"mediaType" } },
        { "OK", 0, plat::IDOK, 1, { L"mirror" } },
        // The restore runs the media type's verifier (the legend) before the tiles are updated.
        { "Cancel", 0, plat::IDCANCEL, 0, { L"legendPosition", L"mirror", L"mediaType" } },
    };
    for (const Row& row : rows) {
        p->host.updates.clear();
        p->host.windowApplied = 0;
        // Two writes make 0 the previous and 1 the current value, whatever the last row left: OK
        // ends with 1, Cancel with 0. Cancel can then be seen to bring back 0.
        p->S(L"mirror")->SetValue(0);
        p->S(L"mirror")->SetValue(1);
        ContradictionCheck check(p->S(L"mediaType"), nullptr, &p->host, dialog.get(), &p->model,
            { { p->S(L"mirror"), row.mark } }, p->model.GetLanguage());
        // A row that expects no warning still passes OK as the answer. A warning opened by mistake
        // is then closed and fails the check on s_answered instead of holding the test in its
        // modal loop.
        RunAnswering(check, row.answer == 0 ? plat::IDOK : row.answer);
        EXPECT_EQ(s_answered, row.answer != 0) << row.what;
        EXPECT_EQ(p->S(L"mirror")->GetValue(), row.mirrorAfter) << row.what;
        std::vector<std::wstring> names = p->host.UpdatedNames();
        // With Cancel the host sees mirror, legendPosition, mirror, mediaType; the first is
        // dropped and the other three are compared. Without a warning nothing is dropped.
        std::size_t before = row.answer == 0 ? 0 : 1; // the overruled tile shown before the warning
        // Stops the test before the erase below could run past the end of a list that is too
        // short.
        ASSERT_GE(names.size(), before) << row.what;
        names.erase(names.begin(), names.begin() + static_cast<long>(before));
        EXPECT_EQ(names, row.lastUpdates) << row.what;
        // Only a cancel wrote values back behind the window (the soft proof redraws its page).
        EXPECT_EQ(p->host.windowApplied, row.answer == plat::IDCANCEL ? 1 : 0) << row.what;
        // Both warning rows write the same picture file, so the comparison belongs inside the
        // loop, before the Cancel row replaces it.
        if (row.answer == plat::IDOK)
            ExpectPngGolden(s_png, "contradiction_warning");
    }
}

} // namespace
