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

class Positions : public IntChangedCallback {
public:
    int Execute(IStatefulWidget<int>*, ChangeEvent<int>* event) override
    {
        seen.push_back(event->newValue);
        return 0;
    }
    std::vector<int> seen;
};

class ToolkitSlider : public ToolkitTest {};

TEST_F(ToolkitSlider, DraggedThumbReportsEveryPosition)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    Positions positions;
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Density", 3100, L"Density", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    ISliderDialogComponent* density = CreateSliderDialogComponent(dialog->GetPane(7), 101, 5, &positions);
    ASSERT_NE(density, nullptr);
    density->SetLabel(L"Density", false);
    density->SetParameters(0, 4, 1, 0);
    RunModal(*dialog, [&] {
        PumpModal();
        SliderControl* slider = dynamic_cast<SliderDialogComponent*>(density)->Slider();
        ASSERT_NE(slider, nullptr);
        plat::RECT r {};
        plat::GetWindowRect(slider->m_hWnd, &r);
        const int y = (r.top + r.bottom) / 2;
        plat::ui::MouseButton(plat::POINT { r.left + 1, y }, plat::ui::Button::Left, true);
        PumpModal();
        for (int x = r.left + 1; x < r.right; x += 2) {
            plat::ui::MouseMove(plat::POINT { x, y });
            PumpModal();
        }
        plat::ui::MouseButton(plat::POINT { r.right - 1, y }, plat::ui::Button::Left, false);
        PumpModal();
        EXPECT_EQ(density->GetValue(), 4);
        EXPECT_EQ(positions.seen, (std::vector<int> { 1, 2, 3, 4 })) << "each step of the drag";
        dialog->OnCancelRequest();
    });
}

} // namespace
