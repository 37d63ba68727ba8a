// Radio and check box rows of a settings window: their values before and after the controls
// exist, and clicks with the callback's answer.
#include "ToolkitTestSupport.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include "plat/UiDriver.h"

#include <memory>
#include <string>

using namespace qelan;
using namespace qelan::test;

namespace {

Item Entry(int id, const wchar_t* text, bool selected)
{
    return Item(id, static_cast<std::uint16_t>(id), text, selected);
}

class ToolkitChoiceRows : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Choices", 3100, L"Choices", plat::RECT {},
                                                         plat::RECT {}, nullptr, true);
    }
    void TearDown() override
    {
        dialog.reset();
        ToolkitTest::TearDown();
    }
    static void ClickOn(Control* control)
    {
        plat::RECT r;
        plat::GetWindowRect(control->ControlWindow(), &r);
        plat::ui::Click(plat::POINT { r.left + 5, (r.top + r.bottom) / 2 });
        PumpModal();
    }
    IPane* Content() { return dialog->GetPane(7); }

    std::unique_ptr<StackedSettingsDialog> dialog;
    ItemsCallback callback;
};

TEST_F(ToolkitChoiceRows, RadioRowValuesAndClicks)
{
    auto* given = CreateRadioButtonDialogComponent(Content(), 101, 1, &callback);
    given->SetItems({ Entry(10, L"Fast", false) });
    given->SetValue({ Entry(77, L"Other", true) }); // not the row's item: still checked
    auto* empty = CreateRadioButtonDialogComponent(Content(), 101, 2, &callback);
    auto* cleared = CreateRadioButtonDialogComponent(Content(), 101, 3, &callback);
    cleared->SetItems({ Entry(11, L"Best", true) });
    EXPECT_EQ(cleared->GetValue().at(0).id, 11) << "before Create: the selected item";
    cleared->SetValue({});
    EXPECT_TRUE(cleared->GetValue().empty());
    RunModal(*dialog, [&] {
        PumpModal();
        auto* fast = dynamic_cast<RadioButtonDialogComponent*>(given)->GetControl();
        ASSERT_NE(fast, nullptr);
        EXPECT_TRUE(fast->IsChecked());
        ASSERT_EQ(given->GetValue().size(), 1u);
        EXPECT_EQ(given->GetValue()[0].id, 10) << "with the control: the row's own item";
        EXPECT_FALSE(dynamic_cast<RadioButtonDialogComponent*>(cleared)->GetControl()->IsChecked());

        // A click on the checked button asks again; a refusal leaves it unchecked.
        callback.answer = 1;
        ClickOn(fast);
        ASSERT_EQ(callback.calls.size(), 1u);
        EXPECT_EQ(callback.calls[0].oldValue.at(0).id, 77);
        EXPECT_EQ(callback.calls[0].newValue.at(0).id, 10);
        EXPECT_FALSE(fast->IsChecked());

        // A row without items checks and reports an empty new value; its value stays empty.
        callback.answer = 0;
        auto* none = dynamic_cast<RadioButtonDialogComponent*>(empty)->GetControl();
        ClickOn(none);
        ASSERT_EQ(callback.calls.size(), 2u);
        EXPECT_TRUE(callback.calls[1].newValue.empty());
        EXPECT_TRUE(none->IsChecked());
        EXPECT_TRUE(empty->GetValue().empty());
        dialog->OnCancelRequest();
    });
}

TEST_F(ToolkitChoiceRows, CheckBoxRowsFollowTheLastSelectedEntry)
{
    auto* unchecked = CreateCheckBoxDialogComponent(Content(), 101, 1, &callback);
    unchecked->SetItems({ Entry(0, L"Mirror", false), Entry(1, L"Mirror", true) });
    auto* bare = CreateCheckBoxDialogComponent(Content(), 101, 2, &callback);
    auto* both = CreateCheckBoxDialogComponent(Content(), 101, 3, &callback);
    both->SetItems({ Entry(0, L"First", true), Entry(1, L"Second", true) });
    auto* pictured = CreateCheckBoxWithIllustrationDialogComponent(Content(), 101, 4, &callback);
    pictured->SetItems({ Entry(0, L"Rotate", false), Entry(1, L"Rotate", true) });
    EXPECT_TRUE(unchecked->GetValue().empty());
    EXPECT_EQ(pictured->GetValue().size(), 2u) << "the illustrated row's value is its list, checked or not";
    RunModal(*dialog, [&] {
        PumpModal();
        EXPECT_FALSE(dynamic_cast<CheckBoxDialogComponent*>(unchecked)->GetControl()->IsChecked());
        CheckBoxControl* bareBox = dynamic_cast<CheckBoxDialogComponent*>(bare)->GetControl();
        EXPECT_TRUE(bareBox->IsChecked()) << "an empty list counts as checked";
        CheckBoxControl* bothBox = dynamic_cast<CheckBoxDialogComponent*>(both)->GetControl();
        EXPECT_FALSE(bothBox->IsChecked()) << "the last selected entry decides";
        EXPECT_EQ(bothBox->GetLabel(), L"First") << "the caption comes from the first selected entry";

        // The first accepted click unchecks the bare box and fills it with three entries.
        ClickOn(bareBox);
        ASSERT_EQ(callback.calls.size(), 1u);
        EXPECT_TRUE(callback.calls[0].oldValue.empty()) << "an empty list has no entry to report";
        EXPECT_TRUE(callback.calls[0].newValue.empty());
        EXPECT_FALSE(bareBox->IsChecked());
        EXPECT_TRUE(bare->GetValue().empty());
        bare->SetValue({ Entry(5, L"any", false) }); // any non-empty value checks entry 0
        EXPECT_TRUE(bareBox->IsChecked());
        ItemList filled = bare->GetValue();
        ASSERT_EQ(filled.size(), 3u);
        EXPECT_TRUE(filled[0].selected);
        EXPECT_FALSE(filled[1].selected);

        auto* row = dynamic_cast<CheckBoxWithIllustrationDialogComponent*>(pictured);
        EXPECT_GE(row->GetPreferredHeight(), ScaleX(8) + 5 + ScaleY(98));
        // The check box ends where the picture's window begins: reaching under it, a caption that
        // fills the box would be cut mid-letter and clicks on the picture would toggle the box.
        ASSERT_NE(row->GetControl(), nullptr);
        ASSERT_NE(row->Illustration(), nullptr);
        EXPECT_EQ(row->GetControl()->GetRect()->right, row->Illustration()->GetRect()->left);
        EXPECT_EQ(row->Illustration()->GetRect()->left, row->GetRect()->right - 2 * ScaleX(8) - ScaleX(142) - 5);
        dialog->OnCancelRequest();
    });
}

} // namespace
