// What the media status row paints: its corner icon only in skin colours, the icons of the
// items up to its maximum; and the illustration's pictures scaled by the horizontal factor
// around the centre.
#include "ToolkitFixtures.h"

#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/controls/StatusControls.h"
#include "toolkit/graphics/Dpi.h"

#include <vector>

namespace qelan {
namespace {

namespace Gp = plat::Gdiplus;

using test::BitmapHost;

// Both tests change settings that outlive the control under test, the skin's colour mode or the
// screen dpi, and their last line puts back 1 or 96.
class ToolkitStatusPicture : public test::ToolkitTest { };

TEST_F(ToolkitStatusPicture, MediaRowDrawsItsCornerIconOnlyInSkinColoursAndAtMostItsMaximum)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    ASSERT_NE(skin, nullptr);
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        skin->SetColorMode(mode);
        BitmapHost host(400, 220, BitmapHost::kRgb);
        MediaStatusControl media(&host, nullptr);
        media.SetRect(RECT { 0, 0, 300, 200 });
        media.SetIcon(3100); // 32 x 32, its top-right corner at (299, 0)
        std::vector<Item> items;
        for (int i = 0; i < 5; ++i)
            items.push_back(Item(0, 3100, L"Plain paper"));
        media.SetItems(items);
        media.Draw();
        // The mask drops the alpha byte, so the comparison with the host's pixels rests on red,
        // green and blue alone.
        const Gp::ARGB background = skin->GetGdiplusColor(0x80000026u, 1, 2) & 0xFFFFFF;
        // This pixel lies below every item row, the last of which would end at 146. It shows that
        // the control filled itself with the reference colour which the checks below compare
        // against.
        EXPECT_EQ(host.At(150, 195), background);
        EXPECT_EQ(host.Painted(300 - 1 - 32, 0, 32, 32, background), mode == 1) << "the corner icon";
        // Rows start at 10, 40, 70, 100 and 130. The fifth would still fit in the 200 high
        // control, so its absence comes from the maximum of four and not from clipping.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(host.Painted(27, 10 + 30 * k, 16, 16, background), k < 4) << "item " << k;
    }
    skin->SetColorMode(1);
}

TEST_F(ToolkitStatusPicture, IllustrationScalesItsPictureAroundTheCentre)
{
    // At 96 dpi the 16 pixel side stays 16, half 8; at 144 dpi it becomes 16 * 144 / 96 = 24, half
    // 12.
    struct Row {
        int dpi;
        int half; // half the drawn side: 16 scaled
    } rows[] = { { 96, 8 }, { 144, 12 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.dpi);
        test::UseScreenDpi(r.dpi);
        BitmapHost host(400, 220, BitmapHost::kRgb);
        IllustrationControl picture(&host, nullptr);
        picture.SetRect(RECT { 100, 50, 200, 150 }); // centre (150, 100)
        // The test never calls Draw: after the rectangle and the images are set, the pixels
        // checked below must already be in the host.
        picture.SetImages({ 3046 });                 // 16 x 16
        EXPECT_EQ(picture.GetContentWidth(), 16) << "content sizes are the image's own";
        EXPECT_EQ(picture.GetContentHeight(), 16);
        const Gp::ARGB background =
            CGraphicalResourceManager::GetInstance()->GetGdiplusColor(0x80000002u, 1, 2) & 0xFFFFFF;
        EXPECT_EQ(host.At(102, 52), background);
        // At 144 dpi the picture spans x 138 to 162. The inner probes are 139 and 160, the outer
        // strips 135 to 136 and 163 to 164, which leaves the edge pixels themselves untested.
        EXPECT_TRUE(host.Painted(150 - r.half + 1, 99, 1, 1, background)) << "just inside the left edge";
        EXPECT_TRUE(host.Painted(150 + r.half - 2, 99, 1, 1, background)) << "just inside the right edge";
        EXPECT_FALSE(host.Painted(150 - r.half - 3, 90, 2, 20, background)) << "left of the picture";
        EXPECT_FALSE(host.Painted(150 + r.half + 1, 90, 2, 20, background)) << "right of the picture";
    }
    test::UseScreenDpi(96);
}

} // namespace
} // namespace qelan
