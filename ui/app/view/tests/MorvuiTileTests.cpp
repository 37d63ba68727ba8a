// The tile handle over small stand-in components: what each request becomes for each kind.
#include "view/MorvuiTile.h"

#include "toolkit/components/ContainerTile.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/TileValueComponents.h"

#include <gtest/gtest.h>

namespace {

using qelan::Item;
using qelan::ItemList;

template<class Interface>
class Fake : public qelan::Widget, public Interface {
public:
    ItemList GetValue() override { return items; }
    void SetValue(ItemList value) override { items = std::move(value); }
    const std::wstring& Text() const { return m_text; }
    ItemList items;
};

class FakeToggle : public Fake<qelan::IToggleTile> {
public:
    void SetItem(const Item& item, int style) override
    {
        items = { item };
        styles.push_back(style);
    }
    int GetState() override { return styles.empty() ? 0 : styles.back(); }
    std::vector<int> styles;
};

using FakeContainer = Fake<qelan::IContainerTile>;
using FakeStatic = Fake<qelan::IStaticContent>;
using FakeCheck = Fake<qelan::ICheckBox>;

class CountedAction : public qelan::ItemsActionCallback {
public:
    explicit CountedAction(int& deleted) : m_deleted(deleted) {}
    ~CountedAction() override { ++m_deleted; }
    int Execute(qelan::IStatefulWidget<ItemList>*, qelan::ActionEvent*) override { return 0; }

private:
    int& m_deleted;
};

class CountedChange : public qelan::ItemsChangedCallback {
public:
    explicit CountedChange(int& deleted) : m_deleted(deleted) {}
    ~CountedChange() override { ++m_deleted; }
    int Execute(qelan::IStatefulWidget<ItemList>*, qelan::ChangeEvent<ItemList>*) override { return 0; }

private:
    int& m_deleted;
};

TEST(MorvuiTile, ToggleValueStylesByState)
{
    const struct {
        int state;
        int style;
    } rows[] = { { 0, 4 }, { 1, 2 }, { 2, 5 }, { 7, 5 }, { -1, 5 } };
    for (const auto& row : rows) {
        FakeToggle toggle;
        MorvuiTile tile(&toggle, MorvuiTile::kDiscrete);
        tile.SetToggleValue(L"Glossy", 5120, row.state);
        ASSERT_EQ(toggle.styles, std::vector<int> { row.style }) << row.state;
        const Item& shown = toggle.items.at(0);
        EXPECT_EQ(shown.id, 1);
        EXPECT_EQ(shown.values, std::vector<std::uint16_t> { 5120 });
        EXPECT_EQ(shown.text, L"Glossy");
        EXPECT_FALSE(shown.selected);
        EXPECT_FALSE(shown.action);
        EXPECT_TRUE(shown.enabled && shown.shown);
        EXPECT_EQ(tile.GetText(), L"Glossy");
    }
}

TEST(MorvuiTile, EnablingByKind)
{
    FakeToggle toggle;
    MorvuiTile discrete(&toggle, MorvuiTile::kComposedToggle);
    discrete.SetEnabled(false);
    EXPECT_FALSE(toggle.IsEnabled());
    EXPECT_FALSE(discrete.IsEnabled());
    discrete.SetEnabled(true, true); // a stand-in is no toolkit component: the widget state serves
    EXPECT_TRUE(discrete.IsEnabled());

    // A container without widgets is enabled as a whole; with widgets, they are.
    FakeContainer container;
    FakeStatic line;
    MorvuiTile whole(&container, &line);
    whole.SetEnabled(false);
    EXPECT_FALSE(container.IsEnabled());

    FakeContainer other;
    FakeCheck first, second;
    MorvuiTile parts(&other, &line);
    parts.AddWidget(&first);
    parts.AddWidget(nullptr);
    parts.AddWidget(&second);
    ASSERT_EQ(parts.GetWidgets().size(), 2u);
    parts.SetEnabled(false);
    EXPECT_TRUE(other.IsEnabled());
    EXPECT_FALSE(first.IsEnabled());
    EXPECT_FALSE(second.IsEnabled());
    parts.SetEnableLock(true);
    parts.SetWidgetsEnabled(true);
    EXPECT_FALSE(first.IsEnabled()) << "locked widgets are never enabled";
    parts.SetToggleValue(L"", 0, 1);
    EXPECT_FALSE(second.IsEnabled());
    parts.SetEnableLock(false);
    parts.SetToggleValue(L"", 0, 2);
    EXPECT_TRUE(first.IsEnabled() && second.IsEnabled());
    parts.SetToggleValue(L"", 0, 0);
    EXPECT_FALSE(first.IsEnabled() || second.IsEnabled());
    EXPECT_TRUE(parts.IsEnabled()) << "a container reads as enabled";
}

TEST(MorvuiTile, ContainerValueAndCheckBoxes)
{
    FakeContainer container;
    container.items = { Item(0, 0, L"Destination") };
    FakeStatic line;
    MorvuiTile tile(&container, &line);
    tile.SetContainerValue(L"Inbox", 3100);
    EXPECT_EQ(container.Text(), L"Destination Inbox");
    ASSERT_EQ(line.items.size(), 1u);
    EXPECT_EQ(line.items[0].text, L"Inbox");
    EXPECT_EQ(line.items[0].values, std::vector<std::uint16_t> { 3100 });

    FakeContainer bare;
    bare.SetText(L"kept");
    MorvuiTile empty(&bare, &line);
    empty.SetContainerValue(L"", 0);
    EXPECT_EQ(bare.Text(), L"kept") << "an empty result leaves the text";
    EXPECT_EQ(line.items.at(0).text, L"") << "the value line is replaced all the same";

    // Check-box lists reach the check boxes at their places only.
    FakeStatic notACheckBox;
    MorvuiTile one(&container, &line);
    one.AddWidget(&notACheckBox);
    one.SetFirstCheckBoxItems({ Item(0, 0, L"x") });
    one.SetSecondCheckBoxItems({ Item(0, 0, L"x") });
    one.SetSecondCheckBoxEnabled(false);
    EXPECT_TRUE(notACheckBox.items.empty());
    EXPECT_TRUE(notACheckBox.IsEnabled());

    FakeCheck first, second;
    MorvuiTile two(&container, &line);
    two.AddWidget(&first);
    two.AddWidget(&second);
    two.SetFirstCheckBoxItems({ Item(0, 0, L"Direct", true) });
    two.SetSecondCheckBoxItems({ Item(3, 0, L"Password") });
    two.SetSecondCheckBoxEnabled(false);
    EXPECT_EQ(first.items.at(0).text, L"Direct");
    EXPECT_EQ(second.items.at(0).id, 3);
    EXPECT_FALSE(second.IsEnabled());
    EXPECT_TRUE(first.IsEnabled());
}

TEST(MorvuiTile, MarkFirstItemAndNullComponents)
{
    FakeToggle toggle;
    MorvuiTile tile(&toggle, MorvuiTile::kDiscrete);
    tile.MarkFirstItem();
    EXPECT_TRUE(toggle.styles.empty()) << "no item to mark";
    toggle.items = { Item(1, 0, L"A"), Item(2, 0, L"B") };
    tile.MarkFirstItem();
    EXPECT_EQ(toggle.styles, std::vector<int> { 3 });
    EXPECT_EQ(toggle.items.at(0).text, L"A");

    MorvuiTile none(static_cast<qelan::IToggleTile*>(nullptr), MorvuiTile::kDiscrete);
    EXPECT_EQ(none.GetText(), L"");
    EXPECT_TRUE(none.IsEnabled());
    none.SetEnabled(false);
    none.SetToggleValue(L"x", 0, 1);
    none.MarkFirstItem();
    MorvuiTile numeric(static_cast<qelan::ISpinnerTile*>(nullptr));
    EXPECT_TRUE(numeric.IsNumericTile());
    numeric.SetSpinnerValue(3, 1);
    numeric.SetEnabled(false);
    EXPECT_EQ(numeric.GetText(), L"");
}

TEST(MorvuiTile, OwnsItsCallbacks)
{
    int deleted = 0;
    {
        MorvuiTile tile(static_cast<qelan::IToggleTile*>(nullptr), MorvuiTile::kDiscrete);
        tile.SetDiscreteCallback(new CountedAction(deleted));
        tile.SetBooleanCallback(new CountedAction(deleted));
        tile.SetComposedCallback(new CountedAction(deleted));
        tile.SetDestinationCheckBoxCallback(new CountedChange(deleted));
        tile.SetSecondDestinationCheckBoxCallback(new CountedChange(deleted));
        tile.SetDestinationComboBoxCallback(new CountedChange(deleted));
        tile.SetDiscreteCallback(new CountedAction(deleted));
        EXPECT_EQ(deleted, 1) << "a replaced callback goes at once";
    }
    EXPECT_EQ(deleted, 7);
    { MorvuiTile nothing(static_cast<qelan::ISpinnerTile*>(nullptr)); }
}

} // namespace
