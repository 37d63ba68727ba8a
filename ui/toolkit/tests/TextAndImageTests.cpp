// The passive and text-link controls and the dynamic text row: image fitting, the separator's
// rule, link payloads, column fitting, and a dialog holding all of them, rendered and clicked.
#include "ToolkitFixtures.h"

#include "toolkit/components/DynamicText.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/controls/PassiveControls.h"
#include "toolkit/controls/StatusControls.h"
#include "toolkit/controls/TextLinkControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include "plat/GdiPlus.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxWnd.h"
#include "plat/Text.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

using namespace qelan;
using namespace qelan::test;

namespace {

// Adds a maker of picture files to the toolkit fixture, so that the image tests know the exact
// size of what they load. The files go to the fixture's temporary folder.
class ToolkitTextAndImage : public ToolkitTest {
protected:
    // Fills a w x h bitmap with one opaque colour, saves it under the given name and returns the
    // path as the wide string the image control takes. A repeated name replaces the earlier file,
    // as the size rows of ImageFitsItsArea do with i.png.
    std::wstring WritePng(const std::string& name, int w, int h)
    {
        std::string path = (m_root.tmp() / name).string();
        Gp::Bitmap bitmap(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap.SetPixel(x, y, Gp::Color(0xFF, 0x20, 0x60, 0xC0));
        plat::UINT count = 0, size = 0;
        Gp::GetImageEncodersSize(&count, &size);
        std::vector<Gp::ImageCodecInfo> encoders(count);
        Gp::GetImageEncoders(count, size, encoders.data());
        std::wstring wide(path.begin(), path.end());
        // EXPECT is needed here: a fatal ASSERT returns without a value and so does not compile in
        // a function that returns a string.
        EXPECT_EQ(bitmap.Save(wide.c_str(), &encoders.at(0).Clsid), Gp::Ok);
        return wide;
    }
};

TEST_F(ToolkitTextAndImage, ImageFitsItsArea)
{
    // The area is 300 x 240. A 400 x 300 picture shrinks by 0.75 to 300 x 225; a 100 x 400 one by
    // 240 / 400 = 0.6 to 60 x 240, centred at x = 15 + (300 - 60) / 2 = 135. The 50 x 50 one is
    // not enlarged and starts at 15 + 125 = 140. Centring is horizontal alone: y stays 10 in all
    // three rows.
    struct Row {
        int w, h;
        Gp::Rect placed; // control at (0, 0, 330, 250): area (15, 10, 315, 250)
    } rows[] = {
        { 400, 300, Gp::Rect(15, 10, 300, 225) },
        { 100, 400, Gp::Rect(135, 10, 60, 240) },
        { 50, 50, Gp::Rect(140, 10, 50, 50) },
    };
    for (const Row& r : rows) {
        // Loading and fitting need neither a buffer nor a parent nor a window, so both pointers
        // are null. The control of one row is gone before the next row writes its file over the
        // same name.
        ImageControl image(nullptr, nullptr, WritePng("i.png", r.w, r.h));
        image.SetRect(RECT { 0, 0, 330, 250 });
        Gp::Rect p = image.ImagePlacement();
        EXPECT_EQ(image.GetImageWidth(), r.w);
        EXPECT_EQ(std::tuple(p.X, p.Y, p.Width, p.Height),
                  std::tuple(r.placed.X, r.placed.Y, r.placed.Width, r.placed.Height))
            << r.w << "x" << r.h;
    }
    // A file that does not load has no size and places nothing.
    std::string junk = (m_root.tmp() / "junk.png").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the control opens the file.
    std::ofstream(junk) << "not a picture";
    ImageControl broken(nullptr, nullptr, std::wstring(junk.begin(), junk.end()));
    broken.SetRect(RECT { 0, 0, 330, 250 });
    EXPECT_EQ(broken.GetImageWidth(), 0);
    EXPECT_EQ(broken.ImagePlacement().Width, 0);
}

TEST_F(ToolkitTextAndImage, ImageFileReplacedFromAnotherThread)
{
    // The two pictures differ in width and in height, so either getter tells which one is loaded.
    std::wstring first = WritePng("first.png", 40, 30), second = WritePng("second.png", 80, 20);
    ImageControl image(nullptr, nullptr, first);
    // Before the window exists the reload message cannot arrive; the name is kept.
    image.SetFileName(second);
    EXPECT_EQ(image.GetImageWidth(), 40);
    ASSERT_TRUE(image.Create(0, 0, plat::mfc::CWnd::FromHandle(Plain(0, 0, 200, 200)), 7));
    // The same name was already given before the window existed. Giving it again must still load
    // the picture and not be passed over as a repeat.
    std::thread writer([&] { image.SetFileName(second); });
    // This thread waits in join and handles no messages meanwhile, so SetFileName must return
    // without waiting for the window to answer. A call that waited for the reload would hang here.
    writer.join();
    // The reload happens on the window's own thread while it pumps. Reading the size before this
    // line could still give the first picture's 40 x 30.
    plat::ui::PumpUntilIdle();
    EXPECT_EQ(image.GetImageWidth(), 80);
    EXPECT_EQ(image.GetImageHeight(), 20);
}

TEST_F(ToolkitTextAndImage, SeparatorRuleAndFocus)
{
    // Being disabled wins over both flags and gives 4. When enabled, either flag or both give 3,
    // and no flag gives 1.
    struct Row {
        bool enabled, flag3, flag4;
        int state;
    } rows[] = {
        { true, false, false, 1 }, { false, false, false, 4 }, { true, true, false, 3 },
        { false, true, false, 4 }, { false, false, true, 3 },  { true, true, true, 3 },
    };
    for (const Row& r : rows) {
        SeparatorControl line(nullptr, nullptr);
        // Create takes a rectangle and no parent window. The draw state and the refusal of focus
        // must hold without one.
        EXPECT_TRUE(line.Create(RECT { 0, 0, 100, 10 }));
        line.SetStateFlag3(r.flag3);
        line.SetStateFlag4(r.flag4);
        line.SetEnabled(r.enabled);
        EXPECT_EQ(line.GetDrawState(), r.state) << r.enabled << r.flag3 << r.flag4;
        EXPECT_FALSE(line.TakeFocus(nullptr, 0));
    }
}

TEST_F(ToolkitTextAndImage, PayloadClickGetsACopy)
{
    int plain = 0;
    LinkPayload seen;
    // Both callbacks are given. The click must go to the one that takes the payload, and the plain
    // counter must stay 0.
    ClickableTextControl link(nullptr, nullptr, L"link", LinkPayload { { 2, 3 } }, [&] { ++plain; },
                              [&](LinkPayload p) {
                                  // The argument is recorded first and then changed in an existing
                                  // and in a new entry. If the control passed on its own payload,
                                  // GetPayload below would show 9 at key 2 and an extra key 7.
                                  seen = p;
                                  p[2] = 9;
                                  p[7] = 7;
                              },
                              true, false, false);
    link.OnClicked();
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(seen, (LinkPayload { { 2, 3 } }));
    EXPECT_EQ(link.GetPayload(), (LinkPayload { { 2, 3 } }));

    // This constructor form does not fall back to the plain callback. The empty payload callback
    // is called as it is, and an empty std::function throws bad_function_call.
    ClickableTextControl noPayloadCallback(nullptr, nullptr, L"x", {}, [] {}, nullptr, true, false, false);
    EXPECT_THROW(noPayloadCallback.OnClicked(), std::bad_function_call);
    // The short constructor takes no payload, and its click runs the plain callback.
    ClickableTextControl simple(nullptr, nullptr, [&] { ++plain; }, true, false, false);
    simple.OnClicked();
    EXPECT_EQ(plain, 1);
}

TEST_F(ToolkitTextAndImage, DynamicTextColumnsAndRows)
{
    // FitColumns gets the wanted widths, the area and an indent of 20. With 220 there are 200 to
    // share: 50 keeps its width and 300 gets the remaining 150, while two columns of 200 get 100
    // each. The values are unsigned, so an area of 10 less the indent has no negative result to
    // work with; the widths must come back unchanged, as they do when the narrow column's 40
    // already exceeds the 30 available.
    struct Row {
        std::vector<unsigned> widths;
        unsigned area;
        std::vector<unsigned> fitted;
    } rows[] = {
        { { 300, 50 }, 220, { 150, 50 } },         // available 200: share 175, rest 150
        { { 100, 50 }, 220, { 100, 50 } },         // fits
        { { 300, 50 }, 10, { 300, 50 } },          // narrower than the indent: nothing shrinks
        { { 300, 250, 40 }, 50, { 300, 250, 40 } }, // narrow columns wider than the area
        { { 200, 200 }, 220, { 100, 100 } },
    };
    for (const Row& r : rows)
        EXPECT_EQ(DynamicTextDialogComponent::FitColumns(r.widths, r.area, 20), r.fitted) << r.area;

    // Without any cell the grid still counts one row and one column, so its height is never less
    // than one row plus 1.
    DynamicTextDialogComponent empty(nullptr, nullptr, 1, nullptr, {});
    EXPECT_EQ(empty.RowCount(), 1u);
    EXPECT_EQ(empty.ColumnCount(), 1u);
    EXPECT_EQ(empty.GetPreferredHeight(), ScaleY(16) + 1);
    DynamicTextElement a(L"a", false), b(L"b", false);
    // The counts come from the highest index, not from the number of cells. Rows 0 and 2 make
    // three rows, and the cell in column 1 makes two columns. The empty row 1 takes its full
    // height: 3 * 16 + 1 = 49 at 96 dpi.
    DynamicTextDialogComponent gappy(nullptr, nullptr, 1, nullptr, { { 0, { { 1, &a } } }, { 2, { { 0, &b } } } });
    EXPECT_EQ(gappy.RowCount(), 3u);
    EXPECT_EQ(gappy.ColumnCount(), 2u);
    EXPECT_EQ(gappy.GetPreferredHeight(), 3 * ScaleY(16) + 1);
}

TEST_F(ToolkitTextAndImage, DynamicTextCellsTakeIdsInOrderAndLayOutInColumns)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    StackedSettingsDialog dialog(0, 0, L"Support", 3100, L"Support", plat::RECT {}, plat::RECT {}, nullptr, true);
    ActionCallback mail;
    // Column 1 has no cell; the dead link has no callback.
    DynamicTextElement caption(L"Support:", false), wider(L"Opening hours, weekdays", false),
        link(L"Write to us", &mail, false), dead(L"Nowhere", nullptr, false);
    // Keys are the row and then the column. Each row skips column 1, which must take no window id
    // and no width in the checks below.
    DynamicTextElements cells { { 0, { { 0, &caption }, { 2, &link } } }, { 1, { { 0, &wider }, { 2, &dead } } } };
    auto* grid
        = static_cast<DynamicTextDialogComponent*>(CreateDynamicTextDialogComponent(dialog.GetPane(7), 101, 4, cells));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->GetValue().empty());
    // The cells are looked up while the dialog is running, after a first round of messages,
    // because the checks need their windows and a finished layout.
    RunModal(dialog, [&] {
        PumpModal();
        // Window ids count the cells in row and then column order from id x 256 + 2.
        struct IdRow {
            unsigned row, column;
            int id;
        } ids[] = { { 0, 0, 4 * 256 + 2 }, { 0, 2, 4 * 256 + 3 }, { 1, 0, 4 * 256 + 4 }, { 1, 2, 4 * 256 + 5 } };
        for (const IdRow& r : ids) {
            Control* cell = grid->CellControl(r.row, r.column);
            ASSERT_NE(cell, nullptr) << r.row << "," << r.column;
            EXPECT_EQ(plat::GetDlgCtrlID(cell->ControlWindow()), r.id) << r.row << "," << r.column;
        }
        // A gap has no control, although CellRect still answers for it with a rectangle of zero
        // width.
        EXPECT_EQ(grid->CellControl(0, 1), nullptr);

        // Columns as wide as their widest one-line text, after the indent; rows 16 high.
        const RECT area = *grid->GetRect();
        const int first
            = std::max(grid->CellControl(0, 0)->GetContentWidth(), grid->CellControl(1, 0)->GetContentWidth());
        const int third
            = std::max(grid->CellControl(0, 2)->GetContentWidth(), grid->CellControl(1, 2)->GetContentWidth());
        // If the columns did not fit they would be shrunk, and the exact boxes below would no
        // longer follow from the content widths.
        ASSERT_LT(ScaleX(20) + first + third, area.right - area.left) << "the row is wide enough for both";
        const int x0 = area.left + ScaleX(20), h = ScaleY(16);
        // Both cells of a column share its left edge and its width, whatever their own text
        // measures. Column 1 is empty, so columns 1 and 2 both start at x0 + first.
        struct CellRow {
            unsigned row, column;
            RECT box;
        } boxes[] = {
            { 0, 0, RECT { x0, area.top, x0 + first, area.top + h } },
            { 1, 0, RECT { x0, area.top + h, x0 + first, area.top + 2 * h } },
            { 0, 1, RECT { x0 + first, area.top, x0 + first, area.top + h } }, // no cells: no width
            { 1, 2, RECT { x0 + first, area.top + h, x0 + first + third, area.top + 2 * h } },
        };
        for (const CellRow& r : boxes) {
            ASSERT_NE(grid->CellRect(r.row, r.column), nullptr);
            EXPECT_EQ(*grid->CellRect(r.row, r.column), r.box) << r.row << "," << r.column;
        }
        EXPECT_EQ(grid->GetPreferredHeight(), 2 * h + 1);

        // The same rectangle again lays nothing out; a new one does.
        Control* captionCell = grid->CellControl(0, 0);
        // The cell is moved by hand as a marker. It keeps this odd rectangle when the grid gets
        // its old area again, which shows that the layout was skipped; the area 2 pixels lower
        // brings the cell back into its column.
        captionCell->SetRect(RECT { 0, 0, 5, 5 });
        grid->SetRect(area);
        EXPECT_EQ(*captionCell->GetRect(), (RECT { 0, 0, 5, 5 }));
        RECT lower = area;
        lower.top += 2;
        lower.bottom += 2;
        grid->SetRect(lower);
        EXPECT_EQ(*captionCell->GetRect(), (RECT { x0, lower.top, x0 + first, lower.top + h }));
        // Puts the grid back in its first place before the picture is compared, since the checks
        // above left it 2 pixels low.
        grid->SetRect(area);
        PumpModal();
        ExpectGoldens(dialog.m_hWnd, m_root.tmp().string(), "dynamic_text_96");

        // Links: the event carries only the dialog; a link without a callback does nothing.
        auto centre = [](Control* c) {
            plat::RECT r {};
            plat::GetWindowRect(c->ControlWindow(), &r);
            return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        };
        // The dead link is clicked first and the live one second. The single call counted below
        // must therefore be the live link's, and the dead one must neither fail nor reach the
        // other's callback.
        plat::ui::Click(centre(grid->CellControl(1, 2)));
        plat::ui::Click(centre(grid->CellControl(0, 2)));
        PumpModal();
        EXPECT_EQ(mail.calls, 1);
        EXPECT_EQ(mail.lastWidget, static_cast<IStatefulWidget<ItemList>*>(grid));
        EXPECT_EQ(mail.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(&dialog)));
        EXPECT_EQ(std::make_tuple(mail.lastEvent.parentArea, mail.lastEvent.componentRect, mail.lastEvent.controlRect),
            std::make_tuple(RECT { 0, 0, 0, 0 }, RECT { 0, 0, 0, 0 }, RECT { 0, 0, 0, 0 }));
        dialog.OnCancelRequest();
    });
}

// A component that only owns controls.
class Leafless : public Component {
public:
    Leafless()
        : Component(nullptr, nullptr, 1, nullptr, nullptr)
    {
    }
    // Creates no window: the header tabs under test get this as their parent and are measured,
    // focused and clicked through direct calls.
    void Create(plat::HWND, const RECT&) override { }
};

TEST_F(ToolkitTextAndImage, PushButtonFamilyWidthsAndBorders)
{
    BitmapHost host(400, 100);
    std::unique_ptr<Gp::Font> font(CGraphicalResourceManager::GetInstance()->GetFont(11, 5, 0));
    // Measures a text on one unbounded line as the buttons are expected to: the width plus 1, cut
    // to a whole number, so 40.3 gives 41.
    auto measured = [&](const std::wstring& text) {
        Gp::RectF box;
        host.GetGraphics(nullptr)->MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), font.get(),
                                                 Gp::RectF(0, 0, 0, 0), nullptr, &box);
        return static_cast<int>(box.Width + 1.0f);
    };
    const std::wstring shortText = L"OK", midText = L"Print all pages now",
                       longText = L"Print every page of the document in the best quality there is";
    // The real widths depend on the font. These checks make sure that the three texts fall below
    // 86, between 86 and 200, and above 200, so that each row below tests its own branch.
    ASSERT_LT(measured(shortText), 86);
    ASSERT_GT(measured(midText), 86);
    ASSERT_LT(measured(midText), 200);
    ASSERT_GT(measured(longText), 200);
    // The preferred width is the text's width held between 86 and 200. The left-aligned button
    // adds 6 before and 20 after it: the short text gives 6 + 86 + 20 = 112, the long one 226.
    struct Row {
        std::wstring text;
        int width;
    } rows[] = { { shortText, 86 }, { midText, measured(midText) }, { longText, 200 } };
    for (const Row& r : rows) {
        PushButtonControl plain(&host, nullptr, Item(0, 0, r.text), [] {});
        LeftAlignButtonControl left(&host, nullptr, Item(0, 0, r.text), [] {});
        EXPECT_EQ(plain.GetPreferredWidth(nullptr), r.width);
        EXPECT_EQ(left.GetPreferredWidth(nullptr), 6 + r.width + 20);
    }

    // An empty menu button measures 0 and keeps it.
    MenuButtonControl menu(nullptr, nullptr, Item(0, 0, L""), [] {});
    EXPECT_EQ(menu.GetWidth(), 0);
    menu.SetItem(Item(0, 0, L"Settings"));
    EXPECT_EQ(menu.GetWidth(), 0);

    BitmapButtonControl bitmap(&host, nullptr, Item(0, 3100, L""), [] {});
    // The minimum of 86 applies until an image is loaded. From then on the width is the image's
    // own, even though that is smaller.
    EXPECT_EQ(bitmap.GetWidth(), 86); // no image yet
    bitmap.SetStyle(4);               // loads the image
    EXPECT_EQ(bitmap.GetWidth(), 16);
    bitmap.SetStyle(10);
    EXPECT_GT(bitmap.GetHeight(), 0);
    bitmap.SetRect(RECT { 10, 20, 50, 40 });
    // The bits 1 and 2 ask for the top and the bottom line, returned in that order. Each RECT
    // holds a line's two end points and not an area: the right and bottom of the control lie
    // outside it, so the last column is 49 and the last row 39.
    bitmap.SetBorderSides(1 | 2);
    std::vector<RECT> lines = bitmap.BorderLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(SameRect(lines[0], RECT { 10, 20, 49, 20 }));
    EXPECT_TRUE(SameRect(lines[1], RECT { 10, 39, 49, 39 }));
}

// The image kind picks the bitmap button's colour set; the lookups follow the mouse, so the combo
// arrow under the pointer shows the combo box's hover frame.
TEST_F(ToolkitTextAndImage, BitmapButtonImageKindPicksItsColourSet)
{
    // Gives the test read access to the two colours the button holds after LoadSkin. It inherits
    // the constructors and changes no behaviour.
    struct Probe : BitmapButtonControl {
        using BitmapButtonControl::BitmapButtonControl;
        Gp::ARGB Background() const { return m_background; }
        Gp::ARGB Border() const { return m_border; }
    };
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    // The two checks guard the test itself. If the skin gave the same colour for both lookups, a
    // button using the wrong number or ignoring the mouse would still pass.
    ASSERT_NE(skin->GetGdiplusColor(0x8000003D, 5, 2), skin->GetGdiplusColor(0x80000039, 5, 2))
        << "the combo face differs from the plain one";
    ASSERT_NE(skin->GetGdiplusColor(121, 5, 0), skin->GetGdiplusColor(121, 5, 2))
        << "the combo frame lights up under the pointer";
    BitmapHost host(100, 40);
    // Each row holds the skin numbers expected for a kind's face and frame. Kinds 5 and 10 share
    // theirs, and kind 8 uses one number for both, so its frame does not stand out.
    struct Row {
        int kind;
        unsigned background, border;
    } rows[] = { { 9, 0x8000003D, 121 }, // tile combo arrow
        { 8, 0x8000001F, 0x8000001F }, // warning dismiss button
        { 4, 0x8000003A, 104 }, // toolbar image button
        { 5, 0x80000039, 103 }, // table button
        { 10, 0x80000039, 103 } };
    for (const Row& r : rows) {
        // Mouse state 0 is the pointer over the button and 2 is the pointer away.
        for (int mouse : { 2, 0 }) {
            Probe button(&host, nullptr, Item(0, 0, L""), [] {});
            button.SetImageKind(r.kind);
            button.SetMouseState(mouse);
            // The kind and the mouse state are set before the skin is loaded, and the colours are
            // read after it. The expected colour is looked up with the button's own draw state, so
            // the test does not fix that number.
            button.LoadSkin();
            const int state = button.GetDrawState();
            EXPECT_EQ(button.GetImageKind(), r.kind);
            EXPECT_EQ(button.Background(), skin->GetGdiplusColor(r.background, state, mouse))
                << r.kind << " mouse " << mouse;
            EXPECT_EQ(button.Border(), skin->GetGdiplusColor(r.border, state, mouse)) << r.kind << " mouse " << mouse;
        }
    }
    // A kind given after the colour style takes the colours with it.
    Probe button(&host, nullptr, Item(0, 0, L""), [] {});
    button.SetStyle(4);
    // The style came first, yet the frame must be number 121, which belongs to kind 9 in the table
    // above.
    button.SetImageKind(9);
    button.LoadSkin();
    EXPECT_EQ(
        button.Border(), CGraphicalResourceManager::GetInstance()->GetGdiplusColor(121, button.GetDrawState(), 2));
}

// The alert band's height follows its wrapped lines (at least the icon's 45 + 24), and its lines
// are centred: three lines in a band 100 high begin 10 + (100 - 48 - 10) / 2 - 8 = 23 below the top.
TEST_F(ToolkitTextAndImage, AlertAreaHeightAndFirstLine)
{
    // The expected heights and offsets below are plain pixel numbers, so they hold at the unscaled
    // dpi alone.
    ResetScreenDpi();
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    BitmapHost host(400, 140);
    // Five lines need 5 * 16 + 10 = 90. One line would need 26, so the icon's minimum of 45 + 24 =
    // 69 applies. An empty text has a height of its own, 80, which is more than a single line
    // gets.
    struct Row {
        const wchar_t* text;
        int height;
    } rows[] = { { L"", 80 }, { L"Check the margins.", 69 }, { L"a<BR>b<BR>c<BR>d<BR>e", 90 } };
    for (const Row& r : rows) {
        AlertAreaDialogControl alert(&host, nullptr);
        alert.LoadSkin();
        alert.SetLabelText(r.text, false);
        EXPECT_EQ(alert.GetPreferredHeight(), r.height) << std::wstring(r.text).size();
    }
    // Its preferred width is the text on one line, 30 more when indented; nothing without text.
    auto widthOf = [&](const wchar_t* text, bool indented) {
        AlertAreaDialogControl alert(&host, nullptr);
        alert.LoadSkin();
        alert.SetLabelText(text, indented);
        return alert.GetPreferredWidth();
    };
    const int shortText = widthOf(L"Check", false);
    EXPECT_EQ(widthOf(L"", false), 0);
    EXPECT_EQ(widthOf(L"", true), 30);
    EXPECT_GT(shortText, 10);
    EXPECT_GT(widthOf(L"Check the margins.", false), shortText);
    EXPECT_EQ(widthOf(L"Check", true), shortText + 30);
    AlertAreaDialogControl alert(&host, nullptr);
    alert.SetLabelText(L"First<BR>Second<BR>Third", false);
    // The band starts at 20 and not at 0, so a line placed from the host's top instead of the
    // band's would be found in the wrong strip.
    alert.SetRect(RECT { 0, 20, 400, 120 });
    alert.Draw();
    // The reference colour is taken just inside the band's top, right of the icon and above the
    // first line.
    const Gp::ARGB background = host.At(300, 21);
    // The strips start at x = 45 to leave the icon out. With the band at 20, the first line covers
    // y 43 to 58 and the third 75 to 90; the strips from 20 to 42 and from 91 to 119 must stay
    // empty.
    EXPECT_FALSE(host.Painted(45, 20, 300, 23, background)) << "nothing above the first line";
    EXPECT_TRUE(host.Painted(45, 20 + 23, 300, 16, background)) << "the first line";
    EXPECT_TRUE(host.Painted(45, 20 + 23 + 32, 300, 16, background)) << "the third line";
    EXPECT_FALSE(host.Painted(45, 20 + 23 + 48, 300, 100 - 23 - 48, background)) << "nothing below it";
}

TEST_F(ToolkitTextAndImage, StatusRowsPlaceTheirRuns)
{
    BitmapHost host(400, 100);
    ConsumableStatusControl consumable(&host, nullptr);
    consumable.LoadSkin();
    consumable.SetRect(RECT { 0, 0, 432, 80 });
    consumable.SetItems({ Item(0, 3100, L"Black<BR>low"), Item(0, 0, L"WWWWWWWWWWWWWWWW tail") });
    auto runs = consumable.PlaceRuns(0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(std::tuple(runs[0].box.X, runs[0].box.Y), std::tuple(22 + 30, 12));
    EXPECT_EQ(std::tuple(runs[1].box.X, runs[1].box.Y), std::tuple(22 + 30, 12 + 18));
    // One run wider than a line is cut at 60; nothing follows it on that line.
    runs = consumable.PlaceRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].box.X, 122 + 30);
    EXPECT_EQ(runs[0].box.Width, 60);

    MediaStatusControl media(&host, nullptr);
    media.SetRect(RECT { 0, 0, 400, 160 });
    std::vector<Item> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(Item(0, 3100, L"Plain paper"));
    items.push_back(Item(0, 3100, L"<B>Roll 2:</B> photo paper<BR>glossy, wider than the rest"));
    media.SetItems(items);
    // Index 4 is the fifth item, which the row does not show, but its runs can still be placed.
    // Its line lies at 10 + 30 * 4 + 3 = 133.
    runs = media.PlaceRuns(4);
    ASSERT_EQ(runs.size(), 3u); // bold, regular and the broken line, all on one line
    EXPECT_EQ(runs[0].run.flags & TextRun::kBold, TextRun::kBold);
    // In this control a line break does not start a new line, unlike in the consumable row above:
    // all runs share one y, and each begins where the one before it ends.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].box.Y, 10 + 30 * 4 + 3);
        if (i > 0) {
            EXPECT_EQ(runs[i].box.X, runs[i - 1].box.X + runs[i - 1].box.Width);
        }
    }
    int allFive = media.GetTotalWidth();
    media.SetItems(std::vector<Item>(items.begin(), items.begin() + 4));
    EXPECT_GT(allFive, media.GetTotalWidth()); // the fifth, not shown, still counts
}

TEST_F(ToolkitTextAndImage, PaneHeaderTabs)
{
    BitmapHost host(400, 100);
    Leafless pane;
    short selected = -1;
    // The tabs are made with new and handed to the pane, which is why the test does not delete
    // them.
    auto* first = new PaneHeaderTabControl(&host, &pane, [&](short i) { selected = i; }, 3, L"");
    // An empty title gives the minimum width of 56; the title of the second tab below has to
    // exceed it.
    EXPECT_EQ(first->GetPreferredWidth(), 56);
    first->SetRect(RECT { 0, 0, 120, 18 });
    // The title's width is taken before the icon is set. The icon then costs the title 13 pixels,
    // the tab's height of 18 less 5.
    float plain = first->TitleBox().Width;
    first->SetIcon(3100);
    EXPECT_FLOAT_EQ(plain - first->TitleBox().Width, 18 - 5);
    first->OnClicked();
    // The tab reports the index it was constructed with, 3, and not its position in the pane,
    // which is first.
    EXPECT_EQ(selected, 3);
    EXPECT_FALSE(first->TakeFocus(nullptr, kTab)); // the only header of its pane
    auto* second = new PaneHeaderTabControl(&host, &pane, nullptr, 4, L"Media");
    EXPECT_GT(second->GetPreferredWidth(), 56);
    // The same call was refused above. The pane now holds a second header, so the focus has
    // somewhere to go, although neither tab has a window.
    EXPECT_TRUE(first->TakeFocus(nullptr, kTab));
    EXPECT_THROW(second->OnClicked(), std::bad_function_call);
}

TEST_F(ToolkitTextAndImage, CustomPageSizesPaneHasASecondColumn)
{
    // A new bitmap starts fully transparent, so a pixel that is still 0 was never drawn on. The
    // checks on the background strip rely on this.
    Gp::Bitmap bitmap(400, 100);
    Gp::Graphics g(&bitmap);
    CustomPageSizesPaneControl pane(nullptr, nullptr, nullptr);
    pane.SetRect(RECT { 0, 0, 400, 100 });
    pane.LoadSkin();
    pane.DrawHeader(&g);
    pane.DrawExtra(&g);
    // Returns the pixel with its alpha, so an untouched pixel differs from an opaque black one.
    auto at = [&](int x, int y) {
        Gp::Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    };
    Gp::ARGB line = CGraphicalResourceManager::GetInstance()->GetGdiplusColor(51, 5, 2);
    // The pane is 400 wide, so the second column's line stands at 400 / 2 - 1 = 199. The neighbour
    // at 198 shows that the line does not reach further left.
    EXPECT_EQ(at(199, 60), line); // the column line below the band
    EXPECT_NE(at(198, 60), line);
    EXPECT_EQ(at(100, 23), 0u);   // the background strip starts at the column
    EXPECT_NE(at(300, 23), 0u);
}

// A row that shows the windowless separator, an image, both info headers and a text link.
class ShowcaseRow : public DialogComponent {
public:
    ShowcaseRow(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, std::wstring image)
        : DialogComponent(buffer, navigation, id, parent)
        , m_imageFile(std::move(image))
    {
    }
    int GetPreferredValueWidth() override { return ScaleX(350); }
    // Equals the lowest edge used in SetRect, t + 340. A control added further down needs a larger
    // value here.
    int GetPreferredHeight() override { return 340; }
    void OnStateChanged(int) override { }
    // Builds one control of each kind with this row as its parent. The places given here are
    // provisional; SetRect lays the controls out. Window ids run from id * 256 + 2 to + 12, for
    // row 3 from 770 to 780. The separator has no window and takes no id. A new control needs the
    // next free number.
    void Create(plat::HWND parentWindow, const RECT& area) override
    {
        DialogComponent::Create(parentWindow, area);
        // The separator is the first control made, so its pointer stands for all of them. A second
        // call must not create them again.
        if (separator)
            return;
        auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
        separator = new SeparatorControl(m_buffer, this);
        separator->Create(area);
        image = new ImageControl(m_buffer, this, m_imageFile);
        image->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 2));
        staticHeader = new StaticInfoHeaderControl(m_buffer, this, Item(0, 3100, L"Printer status"));
        staticHeader->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 3));
        clickHeader = new ClickableInfoHeaderControl(m_buffer, this, Item(0, 0, L"Open the queue"), [this] { ++headerClicks; });
        clickHeader->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 4));
        link = new ClickableTextControl(m_buffer, this, [this] { ++linkClicks; }, true, false, true);
        link->Create(parent, area, static_cast<plat::UINT>(m_id * 256 + 5));
        link->SetText(L"Show details");
        leftButton = new LeftAlignButtonControl(m_buffer, this, Item(0, 0, L"Left text"), [] {});
        leftButton->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 6), 0);
        menuButton = new MenuButtonControl(m_buffer, this, Item(0, 0, L"Menu entry"), [] {});
        menuButton->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 7));
        bitmapButton = new BitmapButtonControl(m_buffer, this, Item(0, 3100, L""), [] {});
        bitmapButton->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 8), 0);
        bitmapButton->SetBorderSides(1 | 2);
        media = new MediaStatusControl(m_buffer, this);
        media->Create(L"", area, parent, static_cast<plat::UINT>(m_id * 256 + 9));
        media->SetIcon(3100);
        media->SetItems({ Item(0, 3100, L"<B>Roll 1:</B> plain paper"), Item(0, 3100, L"Roll 2: photo<BR>gloss") });
        consumable = new ConsumableStatusControl(m_buffer, this);
        consumable->Create(L"", area, parent, static_cast<plat::UINT>(m_id * 256 + 10));
        consumable->SetItems({ Item(0, 3100, L"<B>Black</B><BR>20 %"), Item(0, 3100, L"Cyan<BR>80 %") });
        tabA = new PaneHeaderTabControl(m_buffer, this, [](short) {}, 0, L"Paper");
        tabA->Create(plat::POINT { area.left, area.top }, parent, static_cast<plat::UINT>(m_id * 256 + 11));
        tabA->SetSelectedLook(true);
        tabB = new PaneHeaderTabControl(m_buffer, this, [](short) {}, 1, L"Layout");
        tabB->Create(plat::POINT { area.left, area.top }, parent, static_cast<plat::UINT>(m_id * 256 + 12));
        tabB->SetIcon(3100);
    }
    // Lays the controls out at fixed offsets from the row's top left, with the image in a column
    // of its own from l + 360. The base class gets the rectangle first.
    void SetRect(const RECT& rect) override
    {
        DialogComponent::SetRect(rect);
        // A rectangle may arrive before Create has run, when every pointer used below is still
        // null.
        if (!separator)
            return;
        int l = rect.left, t = rect.top, r = rect.right;
        staticHeader->SetHeaderBand(RECT { 0, 0, 0, 40 });
        staticHeader->SetRect(RECT { l, t, r, t + 40 });
        clickHeader->SetHeaderBand(RECT { 0, 0, 0, 40 });
        clickHeader->SetRect(RECT { l, t + 40, r, t + 80 });
        separator->SetRect(RECT { l, t + 80, r, t + 90 });
        link->SetRect(RECT { l, t + 90, l + 300, t + 112 });
        image->SetRect(RECT { l + 360, t + 90, r, t + 280 });
        leftButton->SetRect(RECT { l + 10, t + 120, l + 130, t + 144 });
        menuButton->SetRect(RECT { l + 10, t + 150, l + 130, t + 166 });
        bitmapButton->SetRect(RECT { l + 150, t + 120, l + 190, t + 160 });
        media->SetRect(RECT { l, t + 200, l + 300, t + 280 });
        consumable->SetRect(RECT { l, t + 280, r, t + 340 });
        // The tabs are as wide as their titles need, with one free pixel between them. A first tab
        // 56 wide would cover l + 200 to l + 256, and the second would start at l + 257.
        tabA->SetRect(RECT { l + 200, t + 120, l + 200 + tabA->GetPreferredWidth(), t + 138 });
        tabB->SetRect(RECT { l + 201 + tabA->GetPreferredWidth(), t + 120,
                             l + 201 + tabA->GetPreferredWidth() + tabB->GetPreferredWidth(), t + 138 });
    }

    // These pointers are null until Create. They are public so that the test can find the windows
    // to click; the row does not delete them itself.
    SeparatorControl* separator { nullptr };
    ImageControl* image { nullptr };
    StaticInfoHeaderControl* staticHeader { nullptr };
    ClickableInfoHeaderControl* clickHeader { nullptr };
    ClickableTextControl* link { nullptr };
    PushButtonControl* leftButton { nullptr };
    MenuButtonControl* menuButton { nullptr };
    BitmapButtonControl* bitmapButton { nullptr };
    MediaStatusControl* media { nullptr };
    ConsumableStatusControl* consumable { nullptr };
    PaneHeaderTabControl* tabA { nullptr };
    PaneHeaderTabControl* tabB { nullptr };
    // Counted by the callbacks given in Create, which capture this row, so the row must outlive
    // its controls' clicks.
    int headerClicks { 0 }, linkClicks { 0 };

private:
    std::wstring m_imageFile;
};

TEST_F(ToolkitTextAndImage, DialogRendersAndLinksTakeClicks)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    std::wstring picture = WritePng("picture.png", 400, 300);
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Support", 3100, L"Support", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    IPane* content = dialog->GetPane(7);
    // The rows take the ids 1, 2 and 3. Window ids are built as id * 256 plus a small number, so
    // distinct row ids keep the controls' ids apart.
    CreateGroupHeaderDialogComponent(content, 101, 1)->SetLabel(L"Contact", false);
    ActionCallback webCallback, mailCallback;
    DynamicTextElement caption(L"For help:", false), web(L"Web site", &webCallback, false),
        mail(L"Write to support", &mailCallback, true), blank(L" ", false);
    DynamicTextElements cells { { 0, { { 0, &caption } } }, { 1, { { 0, &web }, { 1, &mail } } }, { 2, { { 0, &blank } } } };
    auto* grid = static_cast<DynamicTextDialogComponent*>(CreateDynamicTextDialogComponent(content, 101, 2, cells));
    ASSERT_NE(grid, nullptr);
    // The row needs the double buffer and the navigation manager of the pane it joins, and the
    // pane's interface is cast to its concrete type to reach them.
    auto* stack = dynamic_cast<StackPaneComponent*>(content);
    auto* showcase = new ShowcaseRow(stack->GetDoubleBuffer(), stack->GetNavigationManager(), 3, stack, picture);
    ASSERT_TRUE(stack->AddComponent(showcase, 101));
    dialog->SetButtonBarVisible(true);
    ActionCallback ok;
    dialog->AddButton(0, &ok, 94);
    dialog->GetButton(0)->SetItem(Item(0, 0, L"OK"));

    std::string png = (m_root.tmp() / "support.png").string();
    // Filled while the dialog is open and compared after it has closed, when the window can no
    // longer be measured.
    plat::RECT webWindow {}, webCell {};
    int result = RunModal(*dialog, [&] {
        PumpModal();
        plat::HWND webLink = grid->CellControl(1, 0)->ControlWindow();
        ASSERT_NE(webLink, nullptr);
        plat::GetWindowRect(webLink, &webWindow);
        webCell = *grid->CellRect(1, 0);
        // The window is the text's box: a click beside the text inside the cell misses.
        plat::ui::Click(plat::POINT { webWindow.right + 3, (webWindow.top + webWindow.bottom) / 2 });
        // This click hits the text itself. Together with the one beside it, the callback must have
        // run once in all.
        plat::ui::Click(plat::POINT { (webWindow.left + webWindow.right) / 2, (webWindow.top + webWindow.bottom) / 2 });
        plat::RECT r;
        plat::GetWindowRect(grid->CellControl(1, 1)->ControlWindow(), &r);
        plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
        plat::GetWindowRect(showcase->clickHeader->ControlWindow(), &r);
        plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
        plat::GetWindowRect(showcase->link->ControlWindow(), &r);
        plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
        // The clicks are handled before the picture is taken, and the picture is taken before the
        // dialog is cancelled, because it needs the window.
        PumpModal();
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(dialog->m_hWnd, png));
        dialog->OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(webCallback.calls, 1);
    EXPECT_EQ(webCallback.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(dialog.get())));
    EXPECT_EQ(mailCallback.calls, 1);
    // The row's counters are read after the dialog has closed; the dialog object itself lives
    // until the end of the test.
    EXPECT_EQ(showcase->headerClicks, 1);
    EXPECT_EQ(showcase->linkClicks, 1);
    // The link's window may be as wide as its cell but no wider, hence the + 1 with a strict
    // comparison.
    EXPECT_LT(webWindow.right - webWindow.left, webCell.right - webCell.left + 1);
    // The saved file is checked by its exit status alone, with all normal output dropped. The
    // machine running the test needs the pngcheck command.
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0);
}

} // namespace
