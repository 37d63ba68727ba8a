// The binders of the "Editable Settings" dialog over controls of their own: what a load puts
// into a control and what a store writes back into the Config tree.
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <cwchar>
#include <string>
#include <vector>

#include "dsui/ConfigTree.h"
#include "dsui/EditableControls.h"
#include "plat/Controls.h"
#include "plat/WinUser.h"

using dsui::ConfigTree;

namespace {

class Changes : public EditableDeviceSettings::ChangeListener {
public:
    void OnControlChanged(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// A parent window holding the test's controls.
class Binders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, plat::WC_STATIC, L"", plat::WS_POPUP, plat::RECT { 0, 0, 300, 200 }, nullptr, 0));
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    // A combo box with the given style, id 7.
    void MakeCombo(EditableDeviceSettings::ComboBox& combo, plat::DWORD style)
    {
        ASSERT_TRUE(
            combo.Create(plat::WS_CHILD | plat::WS_VISIBLE | style, plat::RECT { 0, 0, 200, 100 }, &m_parent, 7));
    }

    static std::vector<std::wstring> Entries(EditableDeviceSettings::ComboBox& combo)
    {
        std::vector<std::wstring> entries;
        const int count = static_cast<int>(combo.SendMessage(plat::CB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            wchar_t text[64] {};
            combo.SendMessage(plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(i), reinterpret_cast<plat::LPARAM>(text));
            entries.emplace_back(text);
        }
        return entries;
    }

    // A catalog of items (id, name) in this order.
    static ConfigTree Catalog(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> items)
    {
        ConfigTree catalog;
        for (const auto& [id, name] : items) {
            ConfigTree item;
            item.put(L"<xmlattr>.id", id);
            item.put(L"name", name);
            catalog.push_back({ L"item", item });
        }
        return catalog;
    }

    plat::mfc::CWnd m_parent;
    Changes m_changes;
};

// The entries in catalog order, after the empty entry where there is one; the later of two
// items of the value's id is chosen; an empty value chooses nothing, not even the empty entry,
// which, chosen later, stores the empty id.
TEST_F(Binders, ComboLoadsTheCatalogAndStoresTheChosenId)
{
    const struct {
        const wchar_t* value;
        bool withEmpty;
        std::vector<std::wstring> entries;
        int selected;
    } rows[] = {
        { L"B", false, { L"Beta", L"Alpha", L"Bravo" }, 2 },
        { L"A", true, { L"", L"Beta", L"Alpha", L"Bravo" }, 2 },
        { L"", true, { L"", L"Beta", L"Alpha", L"Bravo" }, -1 },
        { L"Z", false, { L"Beta", L"Alpha", L"Bravo" }, -1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.value, row.value + std::wcslen(row.value)) + (row.withEmpty ? " empty" : ""));
        EditableDeviceSettings::ComboBox combo(&m_changes);
        MakeCombo(combo, plat::CBS_DROPDOWNLIST);
        ConfigTree catalog = Catalog({ { L"B", L"Beta" }, { L"A", L"Alpha" }, { L"B", L"Bravo" } });
        ConfigTree value(row.value);
        EditableDeviceSettings::ComboBoxManager binder(catalog, value, combo, row.withEmpty);
        combo.SetManager(&binder);
        m_changes.ids.clear();
        binder.Load();
        EXPECT_EQ(Entries(combo), row.entries);
        EXPECT_EQ(combo.GetSelection(), row.selected);
        EXPECT_EQ(value.get_value<std::wstring>(), row.value) << "the load's store keeps the value";
        EXPECT_EQ(m_changes.ids, std::vector<int> { 7 });
        EXPECT_TRUE(combo.IsVisible());
        if (row.withEmpty) {
            combo.SetSelection(0);
            EXPECT_EQ(value.get_value<std::wstring>(), L"");
            EXPECT_FALSE(combo.HasNonEmptySelection());
        }
        combo.SetSelection(row.withEmpty ? 3 : 2);
        EXPECT_EQ(value.get_value<std::wstring>(), L"B");
        combo.DestroyWindow();
    }
}

// The check item's truth texts: each load writes the state back as "true" or "false".
TEST_F(Binders, CheckBoxLoadWritesTheStateBackAsTrueOrFalse)
{
    const struct {
        const wchar_t* stored;
        const wchar_t* after;
    } rows[] = { { L"1", L"true" }, { L"0", L"false" }, { L"true", L"true" }, { L"false", L"false" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.stored, row.stored + std::wcslen(row.stored)));
        EditableDeviceSettings::CheckBox box(&m_changes);
        ASSERT_TRUE(box.Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::BS_AUTOCHECKBOX,
            plat::RECT { 0, 0, 100, 20 }, &m_parent, 8));
        ConfigTree item;
        item.put(L"name", L"Folder");
        item.put(L"isChecked", row.stored);
        EditableDeviceSettings::CheckBoxManager binder(item, box);
        box.SetManager(&binder);
        binder.Load();
        EXPECT_EQ(item.get<std::wstring>(L"isChecked"), row.after);
        EXPECT_EQ(box.GetWindowText(), L"Folder");
        EXPECT_TRUE(box.IsVisible());
        box.DestroyWindow();
    }
    ConfigTree bad;
    bad.put(L"name", L"Folder");
    bad.put(L"isChecked", L"yes");
    EditableDeviceSettings::CheckBox box(&m_changes);
    EditableDeviceSettings::CheckBoxManager binder(bad, box);
    EXPECT_THROW(binder.Load(), boost::property_tree::ptree_bad_data);
}

} // namespace
