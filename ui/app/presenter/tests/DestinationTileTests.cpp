// The destination tile's actions on a shipped printer: the check boxes write the destination of
// the chosen item and refresh its tile, the first one renews its narration; the name combo box
// remembers every confirmed name and, for a new one, writes it, renews its items, the destination
// tile as the printer's destination mode asks, and the Pivtray link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostFake.h"

#include "callbacks/DestinationCallbacks.h"
#include "plat/Text.h"
#include "resources/ResourceManager.h"
#include "uimodel/Strategies.h"
#include "windows/Narration.h"

namespace {

using windows_test::RecordingHost;
using windows_test::ShippedPrinter;

// Records every tile refresh with its flags, and the Pivtray link rebuilds.
class DestinationHost final : public RecordingHost {
public:
    struct Refresh {
        std::wstring name;
        bool enabled, afterChange;
        bool operator==(const Refresh&) const = default;
    };
    explicit DestinationHost(Model* model) : RecordingHost(model, 0) { }
    void UpdateTile(const std::wstring& name, bool enabled, bool afterChange) override
    {
        refreshes.push_back({ name, enabled, afterChange });
    }
    void UpdatePrinterLink() override { ++links; }

    std::vector<Refresh> refreshes;
    int links { 0 };
};

// A list widget that keeps what it is given.
class ListWidget final : public qelan::IStatefulWidget<qelan::ItemList>, public qelan::Widget {
public:
    qelan::ItemList GetValue() override { return value; }
    void SetValue(qelan::ItemList items) override
    {
        value = std::move(items);
        ++sets;
    }
    const std::wstring& Text() const { return m_text; }

    qelan::ItemList value;
    int sets { 0 };
};

class DestinationTile : public ::testing::Test {
protected:
    DestinationTile() : host(&p.model) { }

    std::vector<int> Destinations() const
    {
        auto* destination = dynamic_cast<DiscreteSettingStrategy*>(p.S(L"docBoxDestination"));
        EXPECT_NE(destination, nullptr);
        return destination ? destination->GetAllowedValues() : std::vector<int> {};
    }
    // The remembered names, as the Pivtray name's allowed texts follow them (the store's class
    // lives in the data-model library).
    std::vector<std::wstring> Remembered() const
    {
        auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(p.S(L"pivtrayName"));
        EXPECT_NE(pivtray, nullptr);
        return pivtray ? pivtray->GetAllowedTexts() : std::vector<std::wstring> {};
    }
    bool IsRemembered(const std::wstring& name) const
    {
        const std::vector<std::wstring> names = Remembered();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    ShippedPrinter p { L"QW7000" };
    DestinationHost host;
};

// Each check box writes the chosen item's destination (the selected item, else the first) and
// refreshes the destination tile, also when that destination is already set; only the first one
// renews its narration: the label, then the chosen item checked when it is the list's first.
TEST_F(DestinationTile, CheckBoxesWriteTheChosenDestination)
{
    const std::vector<int> allowed = Destinations();
    ASSERT_GE(allowed.size(), 2u);
    const int first = allowed.front();
    const int last = allowed.back();
    ResourceManager* texts = ResourceManager::GetInstance(p.model.GetLanguage());
    struct Row {
        int kind;
        qelan::ItemList items;
        int before, written;
        bool narrated, checked;
        std::wstring chosenText;
    };
    const Row rows[] = {
        { 0, { qelan::Item(first, 0, L"Inbox"), qelan::Item(last, 0, L"Direct", true) }, first, last, true, false,
            L"Direct" },
        { 0, { qelan::Item(first, 0, L"Inbox", true), qelan::Item(last, 0, L"Direct") }, last, first, true, true,
            L"Inbox" },
        { 0, { qelan::Item(last, 0, L"Direct"), qelan::Item(first, 0, L"Inbox") }, first, last, true, true, L"Direct" },
        { 0, { qelan::Item(last, 0, L"Again", true) }, last, last, true, true, L"Again" },
        { 1, { qelan::Item(first, 0, L"Inbox"), qelan::Item(last, 0, L"Direct", true) }, first, last, false, false,
            L"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + ", chosen " + plat::ToUtf8(row.chosenText));
        p.Set(L"docBoxDestination", row.before);
        host.refreshes.clear();
        DestinationCheckboxCallback box(&p.model, &host, L"Destination: ", texts, row.kind);
        ListWidget widget;
        widget.SetText(L"untouched");
        qelan::ChangeEvent<qelan::ItemList> event;
        event.newValue = row.items;
        EXPECT_EQ(box.Execute(&widget, &event), 0);
        EXPECT_EQ(p.S(L"docBoxDestination")->GetValue(), row.written);
        EXPECT_EQ(host.refreshes, (std::vector<DestinationHost::Refresh> { { L"docBoxDestination", true, true } }));
        if (!row.narrated) {
            EXPECT_EQ(widget.Text(), L"untouched");
            continue;
        }
        std::wstring narration;
        BuildCheckBoxNarration(texts, narration, row.checked, row.chosenText);
        std::wstring other;
        BuildCheckBoxNarration(texts, other, !row.checked, row.chosenText);
        ASSERT_NE(narration, other);
        EXPECT_EQ(widget.Text(), L"Destination: " + narration);
    }
}

// A confirmed name is always remembered. A new one is written, the combo box gets the remembered
// names with it selected, the destination tile is refreshed in destination mode 2 only, and the
// Pivtray link is rebuilt; the name the box already showed writes and renews nothing.
TEST_F(DestinationTile, ConfirmedNamesAreRememberedAndNewOnesShown)
{
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(p.S(L"pivtrayName"));
    ASSERT_NE(pivtray, nullptr);
    const std::wstring initial = pivtray->GetText();
    struct Row {
        int destinationMode;
        std::wstring before, confirmed;
        bool isNew;
    };
    const Row rows[] = {
        { 2, initial, L"Plans", true },
        { 0, L"Plans", L"Sections", true },
        { 1, L"Sections", L"Details", true },
        { 3, L"Details", L"Elevations", true },
        { 2, L"Again", L"Again", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.destinationMode) + ", " + plat::ToUtf8(row.confirmed));
        ASSERT_FALSE(IsRemembered(row.confirmed));
        const std::wstring written = pivtray->GetText();
        host.refreshes.clear();
        host.links = 0;
        DestinationComboboxCallback combo(&p.model, &host, row.destinationMode);
        ListWidget widget;
        qelan::ChangeEvent<qelan::ItemList> event;
        event.reason = 0;
        event.oldValue = { qelan::Item(0, 0, row.before, true) };
        event.newValue = { qelan::Item(0, 0, row.confirmed, true) };
        EXPECT_EQ(combo.Execute(&widget, &event), 0);
        EXPECT_TRUE(IsRemembered(row.confirmed));
        if (!row.isNew) {
            EXPECT_EQ(pivtray->GetText(), written);
            EXPECT_EQ(widget.sets, 0);
            EXPECT_TRUE(host.refreshes.empty());
            EXPECT_EQ(host.links, 0);
            continue;
        }
        EXPECT_EQ(pivtray->GetText(), row.confirmed);
        ASSERT_EQ(widget.sets, 1);
        const std::vector<std::wstring> names = Remembered();
        ASSERT_EQ(widget.value.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(widget.value[i].id, static_cast<int>(i));
            EXPECT_EQ(widget.value[i].text, names[i]);
            EXPECT_EQ(widget.value[i].selected, names[i] == row.confirmed) << plat::ToUtf8(names[i]);
        }
        EXPECT_EQ(host.refreshes,
            row.destinationMode == 2 ? (std::vector<DestinationHost::Refresh> { { L"docBoxDestination", true, true } })
                                     : std::vector<DestinationHost::Refresh> {});
        EXPECT_EQ(host.links, 1);
    }
}

} // namespace
