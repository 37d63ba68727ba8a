// Radio buttons and check boxes: the tooltip of a radio's row while the pointer rests on it, and
// the image each checked state shows.
#include "ToolkitFixtures.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/windows/Tooltip.h"

#include "SampleDialog.h"

#include "plat/GdiPlus.h"
#include "plat/Resources.h"
#include "plat/Text.h"
#include "plat/mfc/AfxWnd.h"

#include <memory>

using namespace qelan;
using namespace qelan::test;
namespace Gp = plat::Gdiplus;

namespace {

class ToolkitOptionButtons : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    }
};

// Resting on a radio opens its row's tooltip; leaving it closes the tooltip. The radio's own look
// does not change with the pointer.
TEST_F(ToolkitOptionButtons, RadioOpensAndClosesItsRowsTooltip)
{
    SampleDialog sample;
    auto* fast = dynamic_cast<RadioButtonDialogComponent*>(sample.radioFast);
    ASSERT_NE(fast, nullptr);
    fast->SetName(L"Prints faster");
    RunModal(*sample.dialog, [&] {
        PumpModal();
        RadioButtonControl* radio = fast->GetControl();
        ASSERT_NE(radio, nullptr);
        const int state = radio->GetDrawState();
        RestAt(CentreOf(radio->m_hWnd));
        EXPECT_EQ(radio->GetMouseState(), 0);
        EXPECT_EQ(radio->GetDrawState(), state);
        ASSERT_NE(fast->OpenTooltip(), nullptr);
        EXPECT_EQ(fast->OpenTooltip()->Text(), L"Prints faster");
        plat::RECT r {};
        plat::GetWindowRect(sample.dialog->m_hWnd, &r);
        RestAt(plat::POINT { r.right + 40, r.bottom + 40 });
        EXPECT_EQ(radio->GetMouseState(), 2);
        EXPECT_EQ(fast->OpenTooltip(), nullptr);
        sample.dialog->OnCancelRequest();
    });
}

// The image a control shows for its checked flag and draw state, and where: the variant of the
// block (checked 0, unchecked 3, checked disabled 2, unchecked disabled 5) at x = left, or
// left + 10 for a radio without a label, centred vertically.
TEST_F(ToolkitOptionButtons, CheckedStateChoosesTheImage)
{
    WindowCanvas canvas(Plain(0, 0, 120, 20), 120, 20);
    ASSERT_NE(canvas.Graphics(), nullptr);
    DoubleBuffer* buffer = canvas.buffer;
    struct Row {
        const char* what;
        bool radio, checked, labelled;
        int drawState;
        int offset; // of the block's image that must show
        int x;
    } rows[] = {
        { "checked radio, state 5", true, true, true, 5, 0, 0 },
        { "checked radio, state 0", true, true, true, 0, 2, 0 },
        { "unchecked radio, state 2", true, false, true, 2, 3, 0 },
        { "radio without label", true, true, false, 1, 0, 10 },
        { "checked box, state 5", false, true, true, 5, 3, 0 },
        { "unchecked box, state 1", false, false, true, 1, 0, 0 },
        { "checked box, state 4", false, true, true, 4, 2, 0 },
        { "unchecked box, state 3", false, false, true, 3, 3, 0 },
        { "box without label", false, false, false, 5, 3, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int block = r.radio ? 200 : 178;
        std::unique_ptr<Gp::Bitmap> want, other;
        auto load = [&](int offset) {
            return std::unique_ptr<Gp::Bitmap>(
                LoadPngResource(plat::MAKEINTRESOURCEW(block + offset), OwnResourceModule()));
        };
        want = load(r.offset);
        other = load(r.offset == 0 ? 3 : 0);
        ASSERT_NE(want, nullptr);
        ASSERT_NE(other, nullptr);
        canvas.Graphics()->Clear(Gp::Color(0xFFFFFFFFu));
        std::unique_ptr<OptionButtonControl> control;
        if (r.radio)
            control = std::make_unique<RadioButtonControl>(buffer, nullptr, [] {});
        else
            control = std::make_unique<CheckBoxControl>(buffer, nullptr, [] {});
        control->SetRect(RECT { 0, 0, 120, 20 });
        if (r.labelled)
            control->SetLabel(L"Label");
        control->SetChecked(r.checked);
        control->SetDrawState(r.drawState);
        control->Draw();
        // Image, gap and label: the width the owning component gives the control.
        EXPECT_EQ(control->GetRequiredWidth(), control->MeasureTextWidth() + 10 + ScaleX(13));
        EXPECT_EQ(control->MeasureTextWidth() > 0, r.labelled);
        const std::string png = (m_root.tmp() / "option.png").string();
        buffer->SaveToPng(plat::FromUtf8(png));
        std::unique_ptr<Gp::Bitmap> shown(Gp::Bitmap::FromFile(plat::FromUtf8(png).c_str()));
        ASSERT_NE(shown, nullptr);
        int compared = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                Gp::Color a, b, got;
                want->GetPixel(x, y, &a);
                other->GetPixel(x, y, &b);
                if ((a.GetValue() >> 24) != 0xFF || a.GetValue() == b.GetValue())
                    continue;
                shown->GetPixel(r.x + x, 3 + y, &got);
                EXPECT_EQ(got.GetValue(), a.GetValue()) << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 0) << "the two variants must differ somewhere";
    }
}

// Ctrl+S on a template button is its own key: it saves while saving is offered and is taken
// (never reaching the button's other key handling) while it is not.
TEST_F(ToolkitOptionButtons, TemplateButtonTakesCtrlS)
{
    plat::HWND window = Plain(0, 0, 200, 40);
    int saves = 0;
    TemplateButtonControl button(nullptr, nullptr, Item(0, 0, L"Mine"), [] {}, [&] { ++saves; });
    ASSERT_TRUE(button.BaseButtonControl::Create(RECT { 0, 0, 86, 24 }, plat::mfc::CWnd::FromHandle(window), 4));
    plat::MSG key {};
    key.hwnd = button.m_hWnd;
    key.message = plat::WM_KEYDOWN;
    key.wParam = 'S';
    plat::ui::Key(plat::VK_CONTROL, true);
    EXPECT_TRUE(button.PreTranslateMessage(&key)) << "not offered: taken all the same";
    EXPECT_EQ(saves, 0);
    button.SetRenameEnabled(true);
    EXPECT_TRUE(button.PreTranslateMessage(&key));
    EXPECT_EQ(saves, 1);
    button.SetActionOffered(false);
    EXPECT_TRUE(button.PreTranslateMessage(&key));
    EXPECT_EQ(saves, 1) << "no longer offered";
    button.SetActionOffered(true);
    EXPECT_TRUE(button.PreTranslateMessage(&key));
    EXPECT_EQ(saves, 2);
    plat::ui::Key(plat::VK_CONTROL, false);
    EXPECT_EQ(button.GetFocusInset(), 2);
    // The entry's look changes without disabling the button.
    button.SetEntryDrawState(4);
    EXPECT_EQ(button.GetDrawState(), 4);
    EXPECT_TRUE(plat::IsWindowEnabled(button.m_hWnd));
    // A blank button offers nothing: Ctrl+S is still taken, and saves nothing.
    button.SetBlank(true);
    EXPECT_TRUE(button.IsBlank());
    plat::ui::Key(plat::VK_CONTROL, true);
    EXPECT_TRUE(button.PreTranslateMessage(&key));
    plat::ui::Key(plat::VK_CONTROL, false);
    EXPECT_EQ(saves, 2);
}

// The name sits inside the text margin on both sides, on one line, not fitted to its black box;
// a click decides by the point of the last mouse button event, so Enter after a press on the strip
// saves and Enter after a press elsewhere applies (here nothing reflects the mouse's own click).
TEST_F(ToolkitOptionButtons, TemplateButtonTextBoxAndTheLastClickPoint)
{
    plat::HWND window = Plain(0, 0, 200, 40);
    int saves = 0, clicks = 0;
    TemplateButtonControl button(
        nullptr, nullptr, Item(0, 0, L"Mine"), [&] { ++clicks; }, [&] { ++saves; });
    ASSERT_TRUE(button.BaseButtonControl::Create(RECT { 0, 0, 86, 24 }, plat::mfc::CWnd::FromHandle(window), 4));
    Gp::RectF box(0, 0, 86, 24);
    button.AdjustTextRect(&box);
    EXPECT_EQ(std::make_tuple(box.X, box.Width), std::make_tuple(3.0f, 80.0f));
    Gp::StringFormat format;
    button.ConfigureStringFormat(&format);
    EXPECT_EQ(format.GetFormatFlags() & (Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox),
        Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox);
    EXPECT_EQ(format.GetAlignment(), Gp::StringAlignmentNear);

    button.SetActionOffered(true);
    plat::MSG enter {};
    enter.hwnd = button.m_hWnd;
    enter.message = plat::WM_KEYDOWN;
    enter.wParam = plat::VK_RETURN;
    const struct {
        int x;
        int saves, clicks;
    } rows[] = { { 86 - 23, 1, 0 }, { 10, 0, 1 }, { 85, 1, 0 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        saves = clicks = 0;
        plat::RECT r {};
        plat::GetWindowRect(button.m_hWnd, &r);
        plat::ui::Click(plat::POINT { r.left + row.x, r.top + 12 });
        PumpModal();
        EXPECT_TRUE(button.PreTranslateMessage(&enter));
        EXPECT_EQ(std::make_tuple(saves, clicks), std::make_tuple(row.saves, row.clicks));
    }
}

// A blank template button paints its fill and frame but not its name.
TEST_F(ToolkitOptionButtons, BlankTemplateButtonShowsNoName)
{
    WindowCanvas canvas(Plain(0, 0, 120, 30), 120, 30);
    ASSERT_NE(canvas.Graphics(), nullptr);
    auto inked = [&](TemplateButtonControl& b) {
        canvas.Graphics()->Clear(Gp::Color(0xFFFFFFFFu));
        b.Draw();
        const std::string png = (m_root.tmp() / "template.png").string();
        canvas.buffer->SaveToPng(plat::FromUtf8(png));
        std::unique_ptr<Gp::Bitmap> shown(Gp::Bitmap::FromFile(plat::FromUtf8(png).c_str()));
        Gp::Color fill, c;
        shown->GetPixel(3, 12, &fill);
        int count = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 90; ++x) {
                shown->GetPixel(x, y, &c);
                count += c.GetValue() != fill.GetValue() ? 1 : 0;
            }
        return count;
    };
    TemplateButtonControl button(
        canvas.buffer, nullptr, Item(0, 0, L"WWWWWWWW"), [] {}, [] {});
    button.SetRect(RECT { 0, 0, 100, 24 });
    EXPECT_GT(inked(button), 20) << "the name is drawn";
    button.SetBlank(true);
    EXPECT_EQ(inked(button), 0);
}

} // namespace
