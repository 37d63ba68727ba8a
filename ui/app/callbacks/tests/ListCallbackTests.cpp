// The settings list of a discrete setting, the combo box, the check box and the radio group:
// what reaches the dialog, the window and the widgets.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "UiTestSupport.h"
#include "callbacks/DiscreteSettingChangeCallback.h"
#include "callbacks/MorvuiCheckBoxCallback.h"
#include "callbacks/MorvuiComboBoxCallback.h"
#include "callbacks/MorvuiRadioCallbackEx.h"
#include "windows/Narration.h"
#include "resources/ResourceManager.h"
#include "windows/DialogHost.h"
#include "windows/HandlingPresenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using callback_test::LabelledListWidget;
using callback_test::LogRecorder;
using callback_test::RecordingWidget;

// Records the setting changes and tile refreshes the list callback asks of the dialog; the cut
// method is shown on the cut-size tile, as in the main dialog.
class RecordingHost : public DialogHost {
public:
    // The overrides that return a fixed answer or have an empty body record nothing, so a call to
    // one of them goes unnoticed here; only UpdateTile and HandleSettingChange leave a trace.
    int GetMode() const override { return 0; }
    MorvuiTile* FindTile(const std::wstring&) const override { return nullptr; }
    // The cutMethod row of the table expects one tile refresh, under the name cutSize; mediaType
    // comes back unchanged, and its rows expect none.
    std::wstring ResolveTileAlias(const std::wstring& name) const override
    {
        return name == L"cutMethod" ? L"cutSize" : name;
    }
    void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) override
    {
        updates.push_back({ name, enabled, afterChange });
    }
    bool DisablePresetCard(const std::wstring&) override { return false; }
    void RefreshPresetTile(const std::wstring&) override { }
    void RefreshLayoutPreset() override { }
    void UpdatePrinterLink() override { }
    // Copies the texts and the anchor's left edge, so the record stays readable after the
    // callback's own data is gone. A null anchor becomes -1 and a null text "(null)", which keeps
    // a missing argument apart from edge 0 and from an empty text.
    void HandleSettingChange(const std::wstring& name, int value, Anchor anchor, int id1, const wchar_t* text1, int id2,
        const wchar_t* text2) override
    {
        changes.push_back({ name, value, anchor ? anchor->controlRect.left : -1, id1, text1 ? text1 : L"(null)", id2,
            text2 ? text2 : L"(null)" });
    }
    void ToggleBooleanSetting(const std::wstring&, Anchor) override { }
    void OpenComposedSettingWindow(const std::wstring&, const std::vector<std::wstring>&, Anchor) override { }
    void OpenDiscreteSettingWindow(int, const std::wstring&, Anchor) override { }
    bool IsFoldingActive() const override { return false; }
    bool IsFolderAssistantActive() const override { return false; }
    bool IsUsePrinterDefaultsOn() const override { return false; }
    int GetConnectOption2() const override { return 0; }
    void VerifyDependencies(const std::wstring&) override { }
    void SyncPresetOfSetting(const std::wstring&) override { }
    void HighlightTile(const std::wstring&) override { }

    // One HandleSettingChange call. The tests expect the chosen entry in id1 and text1, and in id2
    // and text2 the entry that was marked before, or 0 and an empty text when none was.
    struct Change {
        std::wstring name;
        int value;
        int anchorLeft;
        int id1;
        std::wstring text1;
        int id2;
        std::wstring text2;
    };
    struct Update {
        std::wstring name;
        bool enabled;
        bool afterChange;
    };
    std::vector<Change> changes;
    std::vector<Update> updates;
};

// The selected mark matters in the old list, where it tells the callback which entry was current;
// the chosen items are built without it.
qelan::Item Entry(int id, const wchar_t* text, bool selected = false)
{
    qelan::Item item(id, 0, text);
    item.selected = selected;
    return item;
}

// Plain values from which each run of the loop builds its own DiscreteChoice. With an override of
// -1 the rows expect the value itself; with value 3 and override 7 they expect 7.
struct ChoiceRow {
    qelan::Item item;
    int value;
    int overrideValue;
};

// One choice made in the list and what must follow from it. The previous entry is compared only
// when a value is applied, so its fields carry no weight in the refused rows.
struct ListRow {
    const char* what;
    const wchar_t* setting;
    std::vector<ChoiceRow> choices;
    qelan::ItemList oldList;
    qelan::Item chosen;
    // An optional keeps "nothing applied" apart from an applied 0, which the last row depends on.
    std::optional<int> applied; // the value handed on, none when nothing is applied
    int previousId;
    const wchar_t* previousText;
    bool aliasRefreshed;
    bool logged; // a warning beyond "Executing event"
};

std::vector<ListRow> ListRows()
{
    // An entry is recognised by id and text together: a marked 1 "Plain" followed by 1 "Plain
    // paper" counts as a change, while "Plain (changed)" finds no choice and is refused. In the
    // third row, "Film" is chosen while "Plain" is marked, so value 4 goes out with 1 "Plain" as
    // the previous entry.
    return {
        { "the marked entry again applies nothing", L"mediaType", { { Entry(1, L"Plain"), 3, -1 }, { Entry(2, L"Film"), 4, -1 } },
          { Entry(1, L"Plain", true), Entry(2, L"Film") }, Entry(1, L"Plain"), std::nullopt, 0, L"", false, false },
        { "an empty old list always applies", L"mediaType", { { Entry(1, L"Plain"), 3, -1 } }, {}, Entry(1, L"Plain"), 3,
          0, L"", false, false },
        { "another entry applies with the marked one as previous", L"mediaType",
          { { Entry(1, L"Plain"), 3, -1 }, { Entry(2, L"Film"), 4, -1 } }, { Entry(1, L"Plain", true), Entry(2, L"Film") },
          Entry(2, L"Film"), 4, 1, L"Plain", false, false },
        { "the same id with another text is a change", L"mediaType", { { Entry(1, L"Plain paper"), 3, -1 } },
          { Entry(1, L"Plain", true) }, Entry(1, L"Plain paper"), 3, 1, L"Plain", false, false },
        { "the later of two equal entries gives the value", L"mediaType",
          { { Entry(5, L"Film"), 3, -1 }, { Entry(5, L"Film"), 9, -1 } }, {}, Entry(5, L"Film"), 9, 0, L"", false, false },
        { "an override value is applied instead", L"mediaType", { { Entry(5, L"Film"), 3, 7 } }, {}, Entry(5, L"Film"), 7,
          0, L"", false, false },
        { "an alias refreshes the tile that shows the setting", L"cutMethod", { { Entry(1, L"Synchro"), 2, -1 } }, {},
          Entry(1, L"Synchro"), 2, 0, L"", true, false },
        { "a choice that matches no entry applies nothing and is logged", L"mediaType",
          { { Entry(1, L"Plain"), 3, -1 } }, { Entry(1, L"Plain", true) }, Entry(1, L"Plain (changed)"), std::nullopt,
          0, L"", false, true },
        { "no entry at all: nothing is applied, not 0", L"mediaType", {}, {}, Entry(0, L""), std::nullopt, 0, L"",
          false, true },
    };
}

TEST(DiscreteSettingChangeCallback, ChoicesAppliedAndRefused)
{
    LogRecorder log;
    for (const ListRow& row : ListRows()) {
        SCOPED_TRACE(row.what);
        // The recorder lives across all rows, so it is emptied here; otherwise the line count at
        // the end of the loop would include the rows before.
        log.Clear();
        // A new host for each row, so its lists hold this row's calls alone. It is declared before
        // the callback, which keeps a pointer to it, and so outlives it.
        RecordingHost presenter;
        DiscreteChoices choices;
        // The table's order is kept, because with two equal entries the later one decides: values
        // 3 and 9 for the same "Film" must give 9.
        for (const ChoiceRow& choice : row.choices)
            choices.push_back(std::make_unique<DiscreteChoice>(choice.item, choice.value, choice.overrideValue));
        qelan::ActionEvent anchor;
        // The change event carries no anchor, so a 77 seen by the host can only have come from the
        // one given to the constructor.
        anchor.controlRect.left = 77;
        DiscreteSettingChangeCallback callback(row.setting, &presenter, std::move(choices), nullptr, anchor);
        qelan::ChangeEvent<qelan::ItemList> event { row.oldList, { row.chosen } };
        // The result is 0 for applied and refused choices alike, so the difference shows only in
        // the host's records and in the log.
        EXPECT_EQ(callback.Execute(nullptr, &event), 0);
        if (row.applied) {
            // An assertion rather than an expectation, since the next line reads element 0; a
            // failure ends the whole test, not just this row.
            ASSERT_EQ(presenter.changes.size(), 1u);
            const auto& change = presenter.changes[0];
            EXPECT_EQ(change.name, row.setting);
            EXPECT_EQ(change.value, *row.applied);
            EXPECT_EQ(change.anchorLeft, 77) << "the anchor of the tile click that opened the list";
            EXPECT_EQ(change.id1, row.chosen.id);
            EXPECT_EQ(change.text1, row.chosen.text);
            EXPECT_EQ(change.id2, row.previousId);
            EXPECT_EQ(change.text2, row.previousText);
        } else {
            EXPECT_TRUE(presenter.changes.empty());
        }
        if (row.aliasRefreshed) {
            ASSERT_EQ(presenter.updates.size(), 1u);
            EXPECT_EQ(presenter.updates[0].name, L"cutSize");
            EXPECT_TRUE(presenter.updates[0].enabled);
            EXPECT_TRUE(presenter.updates[0].afterChange);
        } else {
            EXPECT_TRUE(presenter.updates.empty());
        }
        // "Executing event" accounts for one line in each row; a refused choice without a match
        // adds its warning and makes two.
        EXPECT_EQ(log.Messages(L"DiscreteSettingChangeCallback").size(), row.logged ? 2u : 1u);
    }
}

TEST(DiscreteSettingChangeCallback, ASecondExecuteTouchesNoReleasedEntry)
{
    LogRecorder log;
    RecordingHost presenter;
    // The callback is built from raw pointers here, and the test deletes none of them itself. The
    // null place checks that matching copes with a gap in the list.
    std::vector<DiscreteChoice*> choices { new DiscreteChoice(Entry(1, L"Plain"), 3), nullptr };
    DiscreteSettingChangeCallback callback(L"mediaType", &presenter, choices, nullptr, qelan::ActionEvent {});
    qelan::ChangeEvent<qelan::ItemList> event { {}, { Entry(1, L"Plain") } };
    callback.Execute(nullptr, &event);
    callback.Execute(nullptr, &event); // under AddressSanitizer: no use after free
    // The second run finds no entry left to match and hands nothing on, so the count stays at 1
    // although the same event came twice.
    EXPECT_EQ(presenter.changes.size(), 1u);
}

// Counts the notifications, so that a test can tell one call for each choice from none or several.
struct CountingListener : HandlingPresenter {
    void Handle() override { ++calls; }
    int calls { 0 };
};

TEST(MorvuiComboBoxCallback, RemembersTheLastMatchAndAlwaysTellsTheWindow)
{
    DiscreteChoice first(Entry(1, L"A4"), 10);
    // Equal to the first entry in id and text but a separate object with another value, so
    // comparing addresses shows which of the two was taken.
    DiscreteChoice same(Entry(1, L"A4"), 11);
    DiscreteChoice other(Entry(2, L"A3"), 12);
    CountingListener listener;
    // The entries are locals of the test: the callback may point to them but must not delete them,
    // and they are declared first so that they outlive it.
    ResolutionComboBoxCallback callback({ &first, &same, &other }, nullptr, &listener);
    RecordingWidget<qelan::ItemList> combo;
    EXPECT_EQ(callback.GetSelected(), nullptr);

    // Id 3 is in none of the entries, so nothing gets selected, yet the widget and the window are
    // still served.
    qelan::ChangeEvent<qelan::ItemList> unknown { {}, { Entry(3, L"A2") } };
    EXPECT_EQ(callback.Execute(&combo, &unknown), 0);
    EXPECT_EQ(callback.GetSelected(), nullptr);
    EXPECT_EQ(combo.value, unknown.newValue) << "the list goes back to the widget even without a match";
    EXPECT_EQ(listener.calls, 1);

    qelan::ChangeEvent<qelan::ItemList> a4 { {}, { Entry(1, L"A4") } };
    callback.Execute(&combo, &a4);
    // Both A4 entries match, and the later one replaces the earlier, so the address is that of the
    // entry with value 11, not 10.
    EXPECT_EQ(callback.GetSelected(), &same);
    callback.Execute(&combo, &unknown);
    EXPECT_EQ(callback.GetSelected(), &same) << "an unmatched choice keeps the previous entry";
    // One notification for each of the three runs, two of them without a match.
    EXPECT_EQ(listener.calls, 3);
}

// Texts of the narration keys in two languages; FR_FR has none of them.
void WriteNarrationTexts()
{
    auto& folder = callback_test::SharedUiFolder();
    // The two texts for the "on" state have keys with a small c in "control", unlike their
    // neighbours. Both spellings are present, so reading the capital one would put WRONG into the
    // narration.
    folder.WriteLanguage("EN_US", { { "text.narration.checkboxControl", "check box" },
                                    { "text.narration.checkboxcontrolChecked", "checked" },
                                    { "text.narration.checkboxControlUnchecked", "not checked" },
                                    { "text.narration.radioControl", "radio button" },
                                    { "text.narration.radiocontrolSelected", "selected" },
                                    { "text.narration.radioControlUnselected", "not selected" },
                                    // the other letter case of the keys must not be read
                                    { "text.narration.checkboxControlChecked", "WRONG" },
                                    { "text.narration.radioControlSelected", "WRONG" } });
    // One unrelated text gives the language a document of its own, in which the narration keys are
    // then not found.
    folder.WriteLanguage("FR_FR", { { "text.general.units", "Unites" } });
}

// Releases the shared resource manager at the end of the scope, also when an assertion leaves the
// test early. Declared first in a test, it runs last, after the callbacks that hold the manager's
// pointer are gone.
struct Destroy {
    ~Destroy() { ResourceManager::DestroyInstance(); }
};

TEST(Narration, LabelControlAndStateInTheLanguage)
{
    Destroy destroy;
    WriteNarrationTexts();
    ResourceManager* rm = ResourceManager::GetInstance(17);
    ASSERT_TRUE(rm->IsBound());
    struct Row {
        bool radio;
        bool on;
        const wchar_t* label;
        const wchar_t* narration;
    };
    // The narration is label, blank, control, blank, state. An empty label keeps its blank, so the
    // last row begins with one.
    const Row rows[] = {
        { false, true, L"Duplex", L"Duplex check box checked" },
        { false, false, L"Duplex", L"Duplex check box not checked" },
        { true, true, L"Portrait", L"Portrait radio button selected" },
        { true, false, L"Portrait", L"Portrait radio button not selected" },
        { false, true, L"", L" check box checked" },
    };
    for (const Row& row : rows) {
        // The old text must be gone afterwards: the builders replace the string and do not append
        // to it.
        std::wstring narration = L"old";
        if (row.radio)
            BuildRadioNarration(rm, narration, row.on, row.label);
        else
            BuildCheckBoxNarration(rm, narration, row.on, row.label);
        EXPECT_EQ(narration, row.narration);
    }
    std::wstring narration;
    BuildCheckBoxNarration(ResourceManager::GetInstance(5), narration, true, L"Duplex");
    // Control and state are both empty here, so "Duplex" is followed by just the two separating
    // blanks.
    EXPECT_EQ(narration, L"Duplex  ") << "missing keys leave their blanks";
    BuildRadioNarration(ResourceManager::GetInstance(5), narration, false, L"A");
    EXPECT_EQ(narration, L"A  ");
}

TEST(MorvuiCheckBoxCallback, StateFlagAndNarration)
{
    Destroy destroy;
    WriteNarrationTexts();
    ResourceManager* rm = ResourceManager::GetInstance(17);
    LogRecorder log;
    struct Row {
        bool labelled;
        qelan::ItemList oldList;
        qelan::ItemList newList;
        bool ticked;
        const wchar_t* narration;
    };
    // The tick follows the new list: any item means ticked, none means not ticked. When the box is
    // cleared, the item's name comes from the old list, as in the second row. With both lists
    // empty the name drops out together with its blank, while a widget without a label still
    // leaves a leading one.
    const Row rows[] = {
        { true, {}, { Entry(1, L"Duplex") }, true, L"Print Duplex check box checked" },
        { true, { Entry(1, L"Duplex") }, {}, false, L"Print Duplex check box not checked" },
        { true, {}, {}, false, L"Print check box not checked" },
        { false, {}, { Entry(1, L"Duplex") }, true, L" Duplex check box checked" },
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected state, so the check passes only if the callback
        // really writes the flag.
        bool flag = !row.ticked;
        MorvuiCheckBoxCallback callback(&flag, rm);
        LabelledListWidget labelled(L"Print");
        RecordingWidget<qelan::ItemList> plain;
        // The cast gives both branches of the conditional the interface pointer as their common
        // type.
        qelan::IStatefulWidget<qelan::ItemList>* box = row.labelled ? static_cast<qelan::IStatefulWidget<qelan::ItemList>*>(&labelled) : &plain;
        qelan::ChangeEvent<qelan::ItemList> event { row.oldList, row.newList };
        EXPECT_EQ(callback.Execute(box, &event), 0);
        EXPECT_EQ(flag, row.ticked);
        EXPECT_EQ(row.labelled ? labelled.Text() : plain.Text(), row.narration);
    }
    // The recorder is not cleared between the rows, so one line for each run adds up to the number
    // of rows.
    EXPECT_EQ(log.Messages(L"MorvuiCheckBoxCallback").size(), std::size(rows));
}

TEST(MorvuiRadioCallbackEx, ClickSelectsOneButtonNarratesAllAndWritesTheValue)
{
    Destroy destroy;
    WriteNarrationTexts();
    ResourceManager* rm = ResourceManager::GetInstance(17);
    DiscreteChoice a(Entry(1, L"Left"), 10), b(Entry(2, L"Centre"), 20), c(Entry(3, L"Right"), 30);
    std::vector<DiscreteChoice*> entries { &a, &b, &c };
    // No entry has the value -1, so a target that was never written would show.
    int target = -1;
    // The callback receives the addresses of the target and of the entry list, so both must live
    // as long as it does.
    MorvuiRadioCallbackEx callback(&target, &entries, rm);
    LabelledListWidget left(L"Alignment"), centre(L"Alignment"), right(L"Alignment");
    // Buttons and entries belong together by position: the first button is narrated with the first
    // entry's text. The list has to be filled before the first event.
    callback.Radios() = { &left, &centre, &right };

    // The item equals the second entry, so 20 is written, the second button receives the item, and
    // the other two are given an empty list.
    qelan::ChangeEvent<qelan::ItemList> click { {}, { Entry(2, L"Centre") } };
    EXPECT_EQ(callback.Execute(&centre, &click), 0);
    EXPECT_EQ(target, 20);
    EXPECT_TRUE(left.value.empty());
    EXPECT_EQ(centre.value, click.newValue);
    EXPECT_TRUE(right.value.empty());
    EXPECT_EQ(left.Text(), L"Alignment Left radio button not selected");
    EXPECT_EQ(centre.Text(), L"Alignment Centre radio button selected");
    EXPECT_EQ(right.Text(), L"Alignment Right radio button not selected");

    // An item that matches no entry still moves the buttons, but not the value.
    qelan::ChangeEvent<qelan::ItemList> changed { {}, { Entry(3, L"Right (new)") } };
    // Id 3 fits the last entry but the text does not, so there is no match and the target keeps
    // 20.
    callback.Execute(&right, &changed);
    EXPECT_EQ(target, 20);
    EXPECT_EQ(right.value, changed.newValue);
    EXPECT_TRUE(centre.value.empty());

    // An event without items changes nothing.
    int sets = left.setCount + centre.setCount + right.setCount;
    qelan::ChangeEvent<qelan::ItemList> none;
    callback.Execute(&left, &none);
    // The sum also catches a button that was set again to the value it already had, which
    // comparing values would miss.
    EXPECT_EQ(left.setCount + centre.setCount + right.setCount, sets);
    EXPECT_EQ(target, 20);

    // More buttons than entries is the window's mistake.
    LabelledListWidget extra(L"Alignment");
    callback.Radios().push_back(&extra);
    // With four buttons and three entries, the fourth button has no entry at its position; the
    // access must throw rather than read past the end.
    EXPECT_THROW(callback.Execute(&left, &click), std::out_of_range);
}

} // namespace
