// The composed picture control: layers overlaid at the origin, a picture no wider than the
// control drawn uncut at its top-left corner, a wider one cut in its middle (two thirds from
// the left end, one third from the right end) and a taller one cut evenly at top and bottom.
#include "SampleDialog.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/controls/ComposedImageControl.h"
#include "toolkit/controls/TableControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qelan {
namespace {

namespace Gp = plat::Gdiplus;

constexpr Gp::ARGB kBackground = 0; // stands for the control's skin background in the tables

struct Layer {
    RECT rect;
    Gp::ARGB colour;
};

struct Pixel {
    int x, y;
    Gp::ARGB colour;
};

class ToolkitComposedPicture : public test::HostWindowTest<> {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = std::make_unique<CGraphicsManager>(host.m_hWnd);
        buffer = manager->GetDoubleBuffer();
        // As a window does, the back buffer takes the size of the whole client area first.
        root.SetRect(RECT { 0, 0, 400, 300 });
        manager->ResizeBuffer(&root);
    }
    void TearDown() override
    {
        manager.reset();
        HostWindowTest::TearDown();
    }
    static Gp::ARGB At(Gp::Bitmap* b, int x, int y)
    {
        Gp::Color c;
        b->GetPixel(x, y, &c);
        return c.GetValue() & 0xFFFFFF;
    }
    Drawable root { nullptr };
    std::unique_ptr<CGraphicsManager> manager;
    DoubleBuffer* buffer { nullptr };
};

TEST_F(ToolkitComposedPicture, PicturesAreOverlaidFittedAndCut)
{
    const Gp::ARGB blue = 0xFF2040A0, red = 0xFFC00000, green = 0xFF00A000, yellow = 0xFFE0E000, grey = 0xFF808080;
    struct Case {
        const char* name;
        std::vector<Layer> layers;
        RECT control;
        int overflow;
        std::vector<Pixel> pixels;
    } cases[] = {
        // 50 x 10 and 20 x 40 make a 50 x 40 picture, the second over the first at the origin;
        // a smaller picture is not centred.
        { "overlaid",
          { { { 0, 0, 49, 9 }, red }, { { 0, 0, 19, 39 }, blue } },
          { 0, 0, 200, 59 },
          0,
          { { 10, 5, blue }, { 30, 5, red }, { 10, 30, blue }, { 30, 30, kBackground }, { 60, 5, kBackground } } },
        // Exactly as wide as the control: drawn whole from its left edge.
        { "as wide",
          { { { 0, 0, 199, 29 }, blue }, { { 133, 0, 133, 29 }, green } },
          { 0, 0, 200, 59 },
          0,
          { { 0, 10, blue }, { 133, 10, green }, { 199, 10, blue }, { 100, 40, kBackground } } },
        // 300 x 80 in 200 x 60: columns 0-132 at 0-132, columns 234-299 at 134-199, rows 10-69
        // shown; the middle columns 133-233 are cut out; the break marker sits on x 133.
        { "cut",
          { { { 0, 0, 299, 79 }, blue },
            { { 132, 0, 132, 79 }, red },
            { { 133, 0, 233, 79 }, green },
            { { 234, 0, 234, 79 }, yellow },
            { { 0, 9, 20, 9 }, grey },      // row 9: above what is shown
            { { 0, 10, 20, 10 }, red } },  // row 10: the top row shown
          { 0, 0, 200, 59 },
          20,
          { { 132, 5, red },  { 133, 5, kBackground }, { 134, 5, yellow }, { 135, 5, blue }, { 199, 5, blue },
            { 132, 50, red }, { 134, 50, yellow },     { 10, 0, red },     { 10, 1, blue },  { 10, 59, blue } } },
    };
    const Gp::ARGB background =
        CGraphicalResourceManager::GetInstance()->GetGdiplusColor(0x8000000Fu, 1, 2) & 0xFFFFFF;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposedImageComponent picture(buffer, nullptr, 5, nullptr);
        for (const Layer& l : c.layers)
            picture.AddRectangle(l.rect, l.colour, l.colour, 0);
        picture.Create(host.m_hWnd, c.control);
        picture.SetRect(c.control);
        picture.Redraw();
        EXPECT_EQ(picture.GetVerticalOverflow(), c.overflow);
        EXPECT_EQ(picture.GetHorizontalOverflow(), 0);
        Gp::Bitmap* shown = buffer->Bitmap();
        ASSERT_NE(shown, nullptr);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(At(shown, p.x, p.y), p.colour == kBackground ? background : (p.colour & 0xFFFFFF))
                << p.x << "," << p.y;
        if (!c.overflow)
            continue;
        // No column of the cut-out middle shows anywhere, nor the rows cut off above.
        for (int x = 0; x < 200; ++x) {
            for (int y : { 2, 57 })
                EXPECT_NE(At(shown, x, y), green & 0xFFFFFF) << x << "," << y;
            EXPECT_NE(At(shown, x, 0), grey & 0xFFFFFF) << "row 9 is cut off at " << x;
        }
    }
}

// A list with more rows than it can show keeps the scroll bar's width free of columns, and the
// bar is in the dialog's picture at the list's right edge; one whose rows fit uses the whole
// width and shows rows where the bar would be.
TEST_F(ToolkitComposedPicture, ListShowsItsScrollBarOnlyWhenTheRowsDoNotFit)
{
    class Rows : public RowsChangedCallback {
    public:
        int Execute(IStatefulWidget<RowList>*, ChangeEvent<RowList>*) override { return 0; }
    } changed;
    CGraphicalResourceManager::GetInstance()->SetColorMode(1);
    for (int count : { 3, 12 }) {
        SCOPED_TRACE(count);
        StackedSettingsDialog dialog(0, 0, L"Jobs", 3100, L"Jobs", plat::RECT {}, plat::RECT {}, nullptr, true);
        RowList rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(MultipleItem { { L"Job " + std::to_wstring(i + 1), std::to_wstring(i + 2) + L" pages" }, 0, L"" });
        auto* table = dynamic_cast<MultiColumnListComponent*>(CreateMultiColumnListComponent(
            dialog.GetPane(7), 101, 4, MultipleItem { { L"Name", L"Pages" }, 0, L"" }, 2, rows, &changed, 0));
        ASSERT_NE(table, nullptr);
        const bool scrolls = count == 12;
        const int bar = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
        std::string png = (m_root.tmp() / ("list_" + std::to_string(count) + ".png")).string();
        test::RunModal(dialog, [&] {
            test::PumpModal();
            MultiColumnListControl* list = table->List();
            ASSERT_NE(list, nullptr);
            plat::RECT self {}, shown {};
            plat::GetWindowRect(dialog.m_hWnd, &self);
            plat::GetWindowRect(list->m_hWnd, &shown);
            // No percentages given: equal shares of the width left beside the bar.
            const int free = (shown.right - shown.left) - (scrolls ? bar : 0);
            EXPECT_EQ(list->Widths(), std::vector<int>(2, free / 2)) << "bar " << bar;
            ASSERT_TRUE(plat::ui::SaveWindowPng(dialog.m_hWnd, png));
            // The bar's column differs from the rows' column left of it when the rows do not fit;
            // both are a row's background when they do.
            const int y = (shown.top + shown.bottom) / 2 - self.top + 6;
            const int inBar = shown.right - bar / 2 - self.left, inRow = shown.right - bar - 6 - self.left;
            EXPECT_EQ(test::PixelOf(png, inBar, y) != test::PixelOf(png, inRow, y), scrolls)
                << test::PixelOf(png, inBar, y) << " " << test::PixelOf(png, inRow, y);
            dialog.OnCancelRequest();
        });
        if (const char* keep = std::getenv("QEL_KEEP_LIST_PNG"))
            plat::test::RunShell("cp '" + png + "' '" + std::string(keep) + "_" + std::to_string(count) + ".png'");
    }
}

} // namespace
} // namespace qelan
