// A settings row's label control: the state markers and stripe each row state shows, drawn as
// soon as the state changes, and the label width held to its maximum.
#include "ToolkitFixtures.h"

#include "toolkit/controls/DialogControls.h"

#include <algorithm>
#include <string>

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
