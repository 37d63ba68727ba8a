// The slider row in a settings dialog: a thumb dragged with the mouse reports every position it
// passes, not only the last one.
#include "ToolkitTestSupport.h"

#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include <memory>
#include <vector>

using namespace qelan;
using namespace qelan::test;

namespace {

// Records the new value of each change event in order of arrival. Both tests compare this list, so
// a missing, repeated or extra report shows up.
class Positions : public IntChangedCallback {
public:
    int Execute(IStatefulWidget<int>*, ChangeEvent<int>* event) override
    {
        seen.push_back(event->newValue);
        // The answer goes back to the slider row; 0 accepts the change, and the second test sets 1
        // to refuse it.
        return answer;
    }
    std::vector<int> seen;
    int answer { 0 };
};

// Adds nothing to the shared fixture but gives these tests a suite name of their own.
class ToolkitSlider : public ToolkitTest {};

TEST_F(ToolkitSlider, DraggedThumbReportsEveryPosition)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    // Declared before the dialog, so it is destroyed after it. The row keeps a pointer to this
    // object for its callbacks.
    Positions positions;
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Density", 3100, L"Density", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    ISliderDialogComponent* density = CreateSliderDialogComponent(dialog->GetPane(7), 101, 5, &positions);
    ASSERT_NE(density, nullptr);
    density->SetLabel(L"Density", false);
    // The arguments are minimum, maximum, tick distance and value: five positions from 0 to 4,
    // with the thumb at the left end.
    density->SetParameters(0, 4, 1, 0);
    RunModal(*dialog, [&] {
        PumpModal();
        // The interface has no access to the control, hence the cast to the component class. It is
        // asked inside the modal run, once the control exists.
        SliderControl* slider = dynamic_cast<SliderDialogComponent*>(density)->Slider();
        ASSERT_NE(slider, nullptr);
        plat::RECT r {};
        plat::GetWindowRect(slider->m_hWnd, &r);
        const int y = (r.top + r.bottom) / 2;
        // With value 0 the thumb stands at the left end, so a press one pixel in takes hold of it.
        plat::ui::MouseButton(plat::POINT { r.left + 1, y }, plat::ui::Button::Left, true);
        PumpModal();
        // Small steps with a pump after each let the slider handle every move by itself; one jump
        // to the right end could pass over the values between.
        for (int x = r.left + 1; x < r.right; x += 2) {
            plat::ui::MouseMove(plat::POINT { x, y });
            PumpModal();
        }
        plat::ui::MouseButton(plat::POINT { r.right - 1, y }, plat::ui::Button::Left, false);
        PumpModal();
        EXPECT_EQ(density->GetValue(), 4);
        // Many moves land on the same position, yet each value may appear once only. The starting
        // value 0 must not be reported either.
        EXPECT_EQ(positions.seen, (std::vector<int> { 1, 2, 3, 4 })) << "each step of the drag";
        dialog->OnCancelRequest();
    });
}

// The track bar shows the row's range, tick distance and value: the defaults, parameters given
// before the window exists, and parameters given after; a refusing callback does not move the
// value back.
TEST_F(ToolkitSlider, ParametersReachTheTrackBarBeforeAndAfterCreate)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    Positions refusing;
    refusing.answer = 1;
    auto dialog = std::make_unique<StackedSettingsDialog>(
        0, 0, L"Density", 3100, L"Density", plat::RECT {}, plat::RECT {}, nullptr, true);
    // Two rows share the refusing callback: this one keeps its defaults until the window exists,
    // the next gets its parameters before.
    ISliderDialogComponent* fresh = CreateSliderDialogComponent(dialog->GetPane(7), 101, 5, &refusing);
    ISliderDialogComponent* early = CreateSliderDialogComponent(dialog->GetPane(7), 101, 6, &refusing);
    ASSERT_TRUE(fresh && early);
    early->SetParameters(0, 100, 10, 50);
    // Asks the track bar itself by message, so the result can differ from the value stored in the
    // row.
    auto shown = [](ISliderDialogComponent* row) {
        SliderControl* slider = dynamic_cast<SliderDialogComponent*>(row)->Slider();
        return std::vector<long> { static_cast<long>(slider->SendMessage(plat::TBM_GETRANGEMIN)),
            static_cast<long>(slider->SendMessage(plat::TBM_GETRANGEMAX)),
            static_cast<long>(slider->SendMessage(plat::TBM_GETPOS)) };
    };
    RunModal(*dialog, [&] {
        PumpModal();
        EXPECT_EQ(fresh->GetValue(), 0);
        EXPECT_EQ(shown(fresh), (std::vector<long> { 0, 10, 0 })) << "the defaults";
        EXPECT_EQ(shown(early), (std::vector<long> { 0, 100, 50 })) << "given before Create";
        fresh->SetParameters(-5, 5, 1, 2);
        EXPECT_EQ(shown(fresh), (std::vector<long> { -5, 5, 2 })) << "given after Create, at once";
        fresh->SetValue(15); // stored without a range test; the bar stops at its end
        EXPECT_EQ(fresh->GetValue(), 15);
        EXPECT_EQ(shown(fresh)[2], 5);

        SliderControl* slider = dynamic_cast<SliderDialogComponent*>(early)->Slider();
        plat::SetFocus(slider->m_hWnd);
        plat::ui::PressKey(plat::VK_RIGHT);
        PumpModal();
        // Exactly one report, from the key press: the SetParameters and SetValue calls above, on
        // either row, must not have reached the shared callback.
        ASSERT_EQ(refusing.seen.size(), 1u);
        EXPECT_EQ(early->GetValue(), refusing.seen[0]) << "a refusal does not move the value back";
        // Only proves that the key moved the thumb; the size of the step is left open.
        EXPECT_NE(early->GetValue(), 50);
        dialog->OnCancelRequest();
    });
}

} // namespace
