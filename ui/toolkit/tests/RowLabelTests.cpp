// A settings row's label control: the state markers and stripe each row state shows, drawn as
// soon as the state changes, and the label width held to its maximum.
#include "ToolkitFixtures.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/windows/Tooltip.h"

#include "SampleDialog.h"

#include "plat/UiDriver.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitRowLabel : public ToolkitTest {};

TEST_F(ToolkitRowLabel, EachStateShowsItsMarkerAtOnce)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    const Gp::ARGB background = skin->GetGdiplusColor(0x8000000D, 1, 2);
    const Gp::ARGB stripe = skin->GetGdiplusColor(0x8000000D, 3, 2);
    ASSERT_NE(background, stripe);
    struct Row {
        int state;
        bool marker, striped;
    } rows[] = { { 0, false, false }, { 1, false, false }, { 2, true, false }, { 3, true, false },
                 { 4, true, true },   { 5, true, false },  { 6, false, false }, { 7, true, false } };
    for (const Row& r : rows) {
        BitmapHost host(300, 40);
        DialogControl label(&host, nullptr);
        label.SetRect(RECT { 0, 0, 300, 40 });
        label.SetState(r.state); // drawn and presented now, not at the next paint
        EXPECT_GE(host.presented, 1) << r.state;
        Gp::RectF marker = label.GetStateMarkerRect(RECT { 0, 0, 300, 40 });
        EXPECT_EQ(host.Painted(marker, r.striped ? stripe : background), r.marker) << "state " << r.state;
        EXPECT_EQ(host.At(250, 20) == stripe, r.striped) << "state " << r.state;
        EXPECT_EQ(host.At(250, 0), background) << "the stripe leaves the top line";
    }
}

TEST_F(ToolkitRowLabel, LongLabelsMeasureAtMostTheMaximum)
{
    BitmapHost host(300, 40);
    DialogControl label(&host, nullptr);
    label.SetLabelText(L"A label much longer than any label column should ever be allowed to grow", false);
    EXPECT_EQ(label.GetLabelWidth(), label.GetMaxLabelWidth());
    EXPECT_EQ(label.GetMaxLabelWidth(), 24 + 160);
    label.SetLabelText(L"Copies", false);
    int plain = label.GetLabelWidth();
    EXPECT_GT(plain, 1);
    label.SetLabelText(L"Copies", true);
    EXPECT_EQ(label.GetLabelWidth(), plain + 30) << "indented labels measure 30 wider";
    label.SetLabelText(L"", false);
    EXPECT_EQ(label.GetLabelWidth(), 0);
}

// The label's text colour follows the state at once: a disabled row (1) greys its label, every
// other state keeps the normal colour (the system-colour skin tells the two apart).
TEST_F(ToolkitRowLabel, LabelTextTakesTheStatesColour)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(2);
    const Gp::ARGB normal = skin->GetGdiplusColor(21, 1, 2), disabled = skin->GetGdiplusColor(21, 4, 2);
    ASSERT_NE(normal, disabled);
    struct Row {
        int state;
        Gp::ARGB colour;
    } rows[] = { { 0, normal }, { 1, disabled }, { 6, normal }, { 1, disabled }, { 5, normal } };
    BitmapHost host(300, 40);
    DialogControl label(&host, nullptr);
    label.SetRect(RECT { 0, 0, 300, 40 });
    label.SetLabelText(L"IIIIIIII HHHH", false);
    for (const Row& r : rows) {
        label.SetState(r.state);
        // The text is smoothed: its darkest pixel is the text colour.
        int darkest = 255;
        for (int y = 0; y < 40; ++y)
            for (int x = 41; x < 41 + label.GetLabelWidth() + 4; ++x)
                darkest = std::min(darkest, static_cast<int>((host.At(x, y) >> 16) & 0xFF));
        EXPECT_NEAR(darkest, static_cast<int>((r.colour >> 16) & 0xFF), 8) << "state " << r.state;
    }
}

} // namespace

namespace {

// A row kind that only records the states it is told.
class StateRow : public DialogComponent {
public:
    StateRow(IDoubleBuffer* buffer, int id) : DialogComponent(buffer, nullptr, id, nullptr) { }
    int GetPreferredValueWidth() override { return 0; }
    void OnStateChanged(int state) override { told.push_back(state); }
    std::vector<int> told;
};

// The label's data waits for the label control and reaches it at Create; state 6 disables the
// kind without touching the label's state.
TEST_F(ToolkitRowLabel, RowHandsItsLabelDataToTheControlAtCreateAndAfter)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    BitmapHost host(300, 40);
    StateRow row(&host, 7);
    EXPECT_EQ(row.GetControlId(), 7 * 256 + 2);
    row.SetLabel(L"Copies", true);
    row.SetState(3);
    row.SetIcon(3100);
    row.SetValueColumnWidth(140);
    struct Answers {
        int label, total, left, width;
    } before { row.GetLabelWidth(), row.GetTotalWidth(), row.GetValueColumnLeft(), row.GetValueColumnWidth() };
    EXPECT_EQ(
        std::vector<int>({ before.label, before.total, before.left, before.width }), std::vector<int>({ -1, -1, 0, 0 }))
        << "no label control yet";

    plat::HWND window = Plain(0, 0, 300, 40);
    row.Create(window, RECT { 0, 0, 300, 40 });
    DialogControl* label = row.LabelControl();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(plat::GetDlgCtrlID(label->m_hWnd), 7 * 256 + 1);
    EXPECT_EQ(label->GetLabelText(), L"Copies");
    EXPECT_EQ(label->GetState(), 3);
    EXPECT_GT(row.GetLabelWidth(), 30) << "measured, indented";
    row.SetValueColumnWidth(140);
    EXPECT_EQ(row.GetValueColumnWidth(), 140) << "the label control's value column";

    row.told.clear();
    row.SetState(6);
    EXPECT_EQ(row.told, std::vector<int>({ 1 })) << "the kind disables its controls";
    EXPECT_EQ(row.GetStoredState(), 3);
    EXPECT_EQ(label->GetState(), 3) << "the red marker stays";
    row.SetLabel(L"Sets", false);
    EXPECT_EQ(label->GetLabelText(), L"Sets") << "shown at once after Create";
}

} // namespace

namespace {

// Heading rows: a header keeps the first of the items it is given and follows the row state; a
// group header takes no room while hidden and shows its title without the indent a label may ask for.
TEST_F(ToolkitRowLabel, HeaderAndGroupHeaderRows)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    HeaderDialogComponent header(nullptr, nullptr, 3, nullptr);
    header.SetItems({ Item(4, 0, L"Paper"), Item(5, 0, L"Finish"), Item(6, 0, L"Colour") });
    header.SetItems({});
    EXPECT_EQ(header.GetItem(), Item(4, 0, L"Paper")) << "the first of three; an empty list keeps it";
    struct Step {
        int state;
        bool enabled, flag3;
    } steps[] = { { 3, true, true }, { 0, true, false }, { 1, false, false }, { 6, false, false }, { 0, true, false } };
    for (const Step& s : steps) {
        header.SetState(s.state);
        EXPECT_EQ(header.IsEnabled(), s.enabled) << "state " << s.state;
        EXPECT_EQ(header.Flag3(), s.flag3) << "state " << s.state;
    }

    BitmapHost host(300, 40);
    plat::HWND window = Plain(0, 0, 300, 40);
    GroupHeaderDialogComponent indented(&host, nullptr, 8, nullptr), plain(&host, nullptr, 9, nullptr);
    indented.SetLabel(L"Contact", true);
    plain.SetLabel(L"Contact", false);
    indented.Create(window, RECT { 0, 0, 300, 40 });
    plain.Create(window, RECT { 0, 0, 300, 40 });
    ASSERT_TRUE(indented.LabelControl() && plain.LabelControl());
    EXPECT_GT(plain.LabelControl()->GetLabelWidth(), 0);
    EXPECT_EQ(indented.LabelControl()->GetLabelWidth(), plain.LabelControl()->GetLabelWidth()) << "no indent";
    EXPECT_EQ(indented.GetPreferredHeight(), ScaleY(20));
    indented.SetVisibleFlag(false);
    EXPECT_EQ(indented.GetPreferredHeight(), 0);
    indented.SetVisibleFlag(true);
    EXPECT_EQ(indented.GetPreferredHeight(), ScaleY(20));
}

} // namespace

namespace {

class ToolkitRowInfoIcon : public ToolkitTest { };

// The info text a row is given reaches the hover area over its marker, before and after the
// label control exists.
TEST_F(ToolkitRowInfoIcon, RowsInfoIconLiesOverItsMarkerAndShowsTheRowsText)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    BitmapHost host(400, 80);
    plat::HWND window = Plain(0, 0, 400, 80);
    StateRow row(&host, 4);
    row.SetInfoText(L"Uses less toner.");
    row.Create(window, RECT { 0, 0, 0, 0 });
    const RECT place { 10, 20, 310, 60 };
    row.SetRect(place);
    DialogControl* label = row.LabelControl();
    ASSERT_NE(label, nullptr);
    plat::HWND iconWindow = plat::GetDlgItem(label->m_hWnd, 999);
    ASSERT_NE(iconWindow, nullptr);
    auto* icon = dynamic_cast<InfoIconControl*>(plat::mfc::CWnd::FromHandlePermanent(iconWindow));
    ASSERT_NE(icon, nullptr);

    const Gp::RectF marker = label->GetStateMarkerRect(place);
    RECT onScreen {};
    plat::GetWindowRect(iconWindow, &onScreen);
    plat::POINT origin { 0, 0 };
    plat::ClientToScreen(label->m_hWnd, &origin);
    EXPECT_EQ(std::vector<long>({ onScreen.left - origin.x, onScreen.top - origin.y, onScreen.right - onScreen.left,
                  onScreen.bottom - onScreen.top }),
        std::vector<long>({ static_cast<long>(marker.X) - place.left, static_cast<long>(marker.Y) - place.top,
            static_cast<long>(marker.Width), static_cast<long>(marker.Height) }))
        << "the hover area lies over the marker, in the label's coordinates";

    auto hover = [&](plat::POINT p) {
        plat::ui::MouseMove(p);
        PumpModal();
        plat::ui::AdvanceClock(1);
        PumpModal();
    };
    const plat::POINT centre = CentreOf(iconWindow);
    hover(centre);
    ASSERT_NE(icon->ShownTooltip(), nullptr) << "the pointer reaches the hover area inside the label";
    EXPECT_EQ(icon->ShownTooltip()->Text(), L"Uses less toner.");
    hover(plat::POINT { centre.x + 150, centre.y + 15 });
    EXPECT_EQ(icon->ShownTooltip(), nullptr);

    row.SetInfoText(L"Uses no toner.");
    hover(centre);
    ASSERT_NE(icon->ShownTooltip(), nullptr);
    EXPECT_EQ(icon->ShownTooltip()->Text(), L"Uses no toner.") << "the row's new text, at the next hover";
    hover(plat::POINT { centre.x + 150, centre.y + 15 });
}

} // namespace
