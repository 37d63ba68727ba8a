/*
 * Paints the window's own caption, border, logo and close button over the non-client area and
 * answers the mouse there. ComputeParts divides the window into rectangles, GetPartRect caches
 * them, and both RedrawFrame and the hit test read them from there. The hit-test result comes back
 * as wParam of the non-client mouse messages, whose handlers change the button states and call
 * RedrawFrame. A press on the left or right border starts a timer, and each tick resizes the
 * window through StepDrag. Wheel and command messages are turned into calls to the scroll and
 * command virtuals.
 */
#include "toolkit/windows/MainWindow.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/layout/MainLayouts.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>

namespace qelan {

namespace {

constexpr plat::UINT kNcMouseLeave = 0x02A2;
constexpr plat::DWORD kTrackNonClient = 0x10;
// Tells the resize timer apart from others; OnTimerMsg hands any other id to the default
// procedure.
constexpr plat::UINT_PTR kDragTimer = 0x4D57;

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

// The right and bottom edges are outside, so of two adjoining parts only one claims a pixel: where
// kDrag ends at x = 575 and kClose starts at 575, the point 575 belongs to kClose.
bool Inside(const plat::RECT& r, plat::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool Empty(const plat::RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Empty rectangles are skipped because parts such as the filler shrink to zero width in a narrow
// window.
void Fill(Gp::Graphics* g, Gp::Brush* brush, const plat::RECT& r)
{
    if (!Empty(r))
        g->FillRectangle(brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

BEGIN_MESSAGE_MAP(MainWindow, Window)
ON_MESSAGE(plat::WM_CREATE, OnCreateMainMsg)
ON_MESSAGE(plat::WM_NCHITTEST, OnNcHitTestMsg)
ON_MESSAGE(plat::WM_NCLBUTTONDOWN, OnNcButtonDownMsg)
ON_MESSAGE(plat::WM_NCLBUTTONUP, OnNcButtonUpMsg)
ON_MESSAGE(plat::WM_NCMOUSEMOVE, OnNcMouseMoveMsg)
ON_MESSAGE(kNcMouseLeave, OnNcMouseLeaveMsg)
ON_MESSAGE(plat::WM_INITMENUPOPUP, OnInitMenuPopupMsg)
ON_MESSAGE(plat::WM_TIMER, OnTimerMsg)
ON_MESSAGE(plat::WM_MOUSEWHEEL, OnWheelMsg)
ON_MESSAGE(plat::WM_USER, OnCommandMsg)
END_MESSAGE_MAP()

MainWindow::MainWindow(int templateId, bool showLogo, const std::wstring& captionText, int iconId,
                       const std::wstring& title, plat::mfc::CWnd* parent)
    : Window(templateId, iconId, title, parent)
    , m_showLogo(showLogo)
    , m_captionText(captionText)
{
    m_borderWidth = ScaleX(4);
    m_captionHeight = ScaleY(35);
    for (int part : { 0, 1, 2, 3, 6, 7, 9, 10, 11, 12 })
        m_parts[part] = plat::RECT { 0, 0, 0, 0 };
    // Without the resource manager the images and fonts stay null; MeasureText then reports a zero
    // size and DrawButtons leaves out the missing pictures.
    CGraphicalResourceManager* skin = Skin();
    if (!skin)
        return;
    // Slot 0 is the picture for an active frame, slot 1 for an inactive one; DrawCaption picks by
    // that order.
    m_captionImages[0].reset(skin->GetImage(112, 0, 1, 2));
    m_captionImages[1].reset(skin->GetImage(112, 0, 0, 2));
    // DrawButtons relies on this order: 0 and 1 are the normal picture (active, inactive), 2 is
    // state 1, 3 is pressed, 4 and 5 are hovered (active, inactive).
    static constexpr int kLogo[6][2] = { { 1, 2 }, { 5, 2 }, { 4, 2 }, { 1, 3 }, { 1, 0 }, { 5, 0 } };
    for (int i = 0; i < 6; ++i)
        m_logoImages[i].reset(skin->GetImage(100, 0, kLogo[i][0], kLogo[i][1]));
    // Here the order is 0 and 1 normal, 2 and 3 not closable, 4 pressed, 5 and 6 hovered, with the
    // active picture first in each pair.
    static constexpr int kClose[7][2] = { { 1, 2 }, { 5, 2 }, { 0, 2 }, { 4, 2 }, { 1, 3 }, { 1, 0 }, { 5, 0 } };
    for (int i = 0; i < 7; ++i)
        m_closeImages[i].reset(skin->GetImage(106, 0, kClose[i][0], kClose[i][1]));
    m_titleFont.reset(skin->GetFont(2, 1, 2));
    m_subtitleFont.reset(skin->GetFont(3, 1, 2));
}

MainWindow::~MainWindow()
{
    // A timer can only be stopped through a window that still exists, hence the handle checks. The
    // id is kept after a drag ends, so this may also run for a timer that has already been
    // stopped.
    if (m_dragTimerId && m_hWnd && plat::IsWindow(m_hWnd))
        KillTimer(m_dragTimerId);
}

LRESULT MainWindow::OnCreateMainMsg(WPARAM w, LPARAM l) { return OnCreateMsg(w, l); }

void MainWindow::SetCaption(const std::wstring& text)
{
    m_captionText = text;
    // The cached parts are keyed by the window rectangle alone, so a new text would otherwise keep
    // the old title width. Clearing the key also covers a hidden window, where RedrawFrame returns
    // early: the next GetPartRect recomputes.
    m_layoutRect = plat::RECT { 0, 0, 0, 0 }; // the title part follows the text
    RedrawFrame(kCaption | kCaptionButtons);
}

// Returns the size in whole pixels, or 0 by 0 without a font, text or window. Adding 1 before the
// cast cuts off the fraction leaves room for the full text: 120.3 becomes 121.
plat::SIZE MainWindow::MeasureText(Gp::Font* font, const std::wstring& text)
{
    if (!font || text.empty() || !m_hWnd)
        return plat::SIZE { 0, 0 };
    plat::HDC dc = plat::GetWindowDC(m_hWnd);
    if (!dc)
        return plat::SIZE { 0, 0 };
    Gp::RectF box;
    {
        // The inner block destroys the Graphics object before the device context it draws on is
        // released.
        Gp::Graphics g(dc);
        g.MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), font, Gp::RectF(0, 0, 0, 0), nullptr, &box);
    }
    plat::ReleaseDC(m_hWnd, dc);
    return plat::SIZE { static_cast<plat::LONG>(box.Width + 1), static_cast<plat::LONG>(box.Height + 1) };
}

// The last carriage return separates title from subtitle, which stand side by side. The widths add
// up and the taller part sets the height: 120 by 20 and 60 by 16 give 180 by 20.
plat::SIZE MainWindow::MeasureCaption()
{
    std::size_t cut = m_captionText.rfind(L'\r');
    if (cut == std::wstring::npos)
        return MeasureText(m_titleFont.get(), m_captionText);
    plat::SIZE a = MeasureText(m_titleFont.get(), m_captionText.substr(0, cut));
    plat::SIZE b = MeasureText(m_subtitleFont.get(), m_captionText.substr(cut + 1));
    return plat::SIZE { a.cx + b.cx, std::max(a.cy, b.cy) };
}

// Works in window coordinates, with 0, 0 at the window's top left corner. Example at scale 1 with
// a logo, W = 600 and a caption 200 wide: avail is 600 - 8 - 17 - 4 - 55 = 516, the title spans 59
// to 259, rest is 316, rh is min(316, 301) = 301, the filler spans 259 to 274, the right area 274
// to 596 and the close button 575 to 592.
void MainWindow::ComputeParts(const plat::RECT& windowRect)
{
    const int W = windowRect.right - windowRect.left, H = windowRect.bottom - windowRect.top;
    const int b = m_borderWidth, c = m_captionHeight;
    const int lw = m_showLogo ? ScaleX(55) : 0, lh = m_showLogo ? ScaleY(35) : 0;
    const int cw = ScaleX(17), ch = ScaleY(17), ct = ScaleY(4), cr = ScaleX(4), ra = ScaleX(326);
    int avail = W - 2 * b - cw - cr - lw;
    int tw = 0, th = 0;
    // In a window too narrow for logo and close button the title keeps zero width, and DrawCaption
    // then skips the text.
    if (avail > 0) {
        plat::SIZE m = MeasureCaption();
        tw = std::min(avail, static_cast<int>(m.cx));
        th = std::min(static_cast<int>(m.cy), c);
    }
    int rest = avail - tw;
    // The right area is at most ra wide including the border and the close button; what the title
    // leaves beyond that goes to the filler.
    int rh = rest > 0 ? std::min(rest, ra - (b + cw + cr)) : 0;
    m_parts[kLogo] = plat::RECT { b, b, b + lw, b + lh };
    m_parts[kTitle] = plat::RECT { lw + b, b, lw + b + tw, b + th };
    int fillerLeft = m_parts[kTitle].right;
    m_parts[kFiller] = plat::RECT { fillerLeft, b, fillerLeft + std::max(0, rest - rh), b + c };
    m_parts[kRightArea] = plat::RECT { W - b - cw - cr - rh, b, W - b, b + c };
    m_parts[kClose] = plat::RECT { W - b - cw - cr, b + ct, W - b - cr, b + ct + ch };
    // Overlaps title, filler and most of the right area, so the whole stretch between logo and
    // close button moves the window.
    m_parts[kDrag] = plat::RECT { m_parts[kLogo].right, b, m_parts[kClose].left, b + c };
    m_parts[kCaptionPart] = plat::RECT { b, b, W - b, b + c };
    m_parts[kBand] = plat::RECT { 0, 0, W, b + c };
    m_parts[kClientPart] = plat::RECT { b, b + c, W - b, H - b };
    // Records which rectangle the parts belong to; GetPartRect compares against it.
    m_layoutRect = windowRect;
}

// Recomputes only when the window rectangle differs from the cached one, which a mere move also
// causes. An unknown part yields a 1 by 1 rectangle instead of an error.
plat::RECT MainWindow::GetPartRect(int part, const plat::RECT& windowRect)
{
    if (!plat::EqualRect(&windowRect, &m_layoutRect))
        ComputeParts(windowRect);
    auto it = m_parts.find(part);
    return it == m_parts.end() ? plat::RECT { 0, 0, 1, 1 } : it->second;
}

// Draws one line of text, or splits at the last carriage return and calls itself for each half:
// element 3 for the subtitle, element 2 for the title. The colour and font follow m_drawActive, so
// RedrawFrame must set that first.
void MainWindow::DrawCaptionText(Gp::Graphics* g, const Gp::RectF& rect, const std::wstring& text, unsigned element)
{
    g->SetTextRenderingHint(Gp::TextRenderingHintAntiAliasGridFit);
    g->SetSmoothingMode(Gp::SmoothingModeAntiAlias);
    int kind = m_drawActive ? 1 : 5;
    Gp::SolidBrush brush { Gp::Color(Skin()->GetGdiplusColor(element, kind, 2)) };
    std::unique_ptr<Gp::Font> font(Skin()->GetFont(element, kind, 2));
    std::size_t cut = text.rfind(L'\r');
    if (cut != std::wstring::npos) {
        std::wstring first = text.substr(0, cut), second = text.substr(cut + 1);
        Gp::REAL w2 = static_cast<Gp::REAL>(MeasureText(m_subtitleFont.get(), second).cx);
        Gp::REAL w1 = static_cast<Gp::REAL>(MeasureText(m_titleFont.get(), first).cx);
        Gp::RectF secondRect = rect, firstRect = rect;
        // The subtitle has priority and the title gives way. With w1 = 120 and w2 = 60, a width of
        // 200 puts the subtitle at offset 120; a width of 150 puts it at 90 and trims the title to
        // 90. If even the subtitle does not fit, it takes the whole box and the title gets none.
        if (rect.Width >= w2) {
            secondRect.X = rect.Width < w1 + w2 ? rect.X + rect.Width - w2 : rect.X + w1;
            secondRect.Width = w2;
            firstRect.Width = secondRect.X - rect.X;
        } else {
            firstRect.Width = 0;
        }
        DrawCaptionText(g, secondRect, second, 3);
        DrawCaptionText(g, firstRect, first, 2);
        return;
    }
    Gp::StringFormat format(Gp::StringFormatFlagsNoWrap | 0x1004);
    format.SetAlignment(Gp::StringAlignmentNear);
    // Far alignment puts text at the bottom of the box, so title and subtitle line up at the lower
    // edge despite different font heights.
    format.SetLineAlignment(Gp::StringAlignmentFar);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::RectF box = rect;
    if (element == 3) {
        int selector = Skin()->GetFontSelector();
        box.Y -= (selector == 10 || selector == 11 || selector == 18) ? 1.0f : 2.0f;
    }
    // GDI+ takes a zero width as no limit, so a title squeezed out by the subtitle must not be
    // drawn at all.
    if (box.Width > 0)
        g->DrawString(text.c_str(), static_cast<plat::INT>(text.size()), font.get(), box, &format, &brush);
    g->SetSmoothingMode(Gp::SmoothingModeHighSpeed);
    g->SetTextRenderingHint(Gp::TextRenderingHintAntiAliasGridFit);
}

// Reads m_parts directly, so the parts must have been brought up to date through GetPartRect
// beforehand. The background goes first, then the right area's picture or plain colour, then the
// text.
void MainWindow::DrawCaption(Gp::Graphics* g)
{
    Gp::SolidBrush brush { Gp::Color(Skin()->GetGdiplusColor(0x8000003Bu, m_drawActive ? 1 : 5, 2)) };
    Fill(g, &brush, m_parts[kBand]);
    const plat::RECT& right = m_parts[kRightArea];
    Gp::Bitmap* picture = m_captionImages[m_drawActive ? 0 : 1].get();
    // Colour mode 2 and a missing picture both get the plain fill. Otherwise the picture is drawn
    // unscaled from its left edge, so a narrower area shows just its left part.
    if (Skin()->GetColorMode() == 2 || !picture)
        Fill(g, &brush, right);
    else if (!Empty(right))
        g->DrawImage(picture, Gp::Rect(right.left, right.top, right.right - right.left, right.bottom - right.top), 0, 0,
                     right.right - right.left, right.bottom - right.top, Gp::UnitPixel);
    const plat::RECT& title = m_parts[kTitle];
    if (title.right > title.left) {
        // The title part is only as high as its text; the right area's height is borrowed so that
        // the fill covers the full caption height.
        plat::RECT band { title.left, title.top, title.right, title.top + (right.bottom - right.top) };
        Fill(g, &brush, band);
        plat::SIZE m = MeasureCaption();
        DrawCaptionText(g,
                        Gp::RectF(static_cast<Gp::REAL>(title.left), static_cast<Gp::REAL>(title.top + 6),
                                  static_cast<Gp::REAL>(title.right - title.left), static_cast<Gp::REAL>(m.cy)),
                        m_captionText, 2);
    }
    Fill(g, &brush, m_parts[kFiller]);
}

// Both buttons share the state numbers: 1 not available, 2 normal, 3 pressed, 4 hovered. With any
// other value no picture is drawn. Like DrawCaption, this needs current parts.
void MainWindow::DrawButtons(Gp::Graphics* g)
{
    if (m_showLogo) {
        Gp::Bitmap* logo = nullptr;
        switch (m_logoButtonState) {
        case 1: logo = m_logoImages[2].get(); break;
        case 2: logo = m_logoImages[m_drawActive ? 0 : 1].get(); break;
        case 3: logo = m_logoImages[3].get(); break;
        case 4: logo = m_logoImages[m_drawActive ? 4 : 5].get(); break;
        default: break;
        }
        const plat::RECT& r = m_parts[kLogo];
        if (logo && !Empty(r))
            g->DrawImage(logo, Gp::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), 0, 0,
                         static_cast<int>(logo->GetWidth()), static_cast<int>(logo->GetHeight()), Gp::UnitPixel);
    }
    Gp::Bitmap* close = nullptr;
    switch (m_closeButtonState) {
    case 1: close = m_closeImages[m_drawActive ? 2 : 3].get(); break;
    case 2: close = m_closeImages[m_drawActive ? 0 : 1].get(); break;
    case 3: close = m_closeImages[4].get(); break;
    case 4: close = m_closeImages[m_drawActive ? 5 : 6].get(); break;
    default: break;
    }
    const plat::RECT& r = m_parts[kClose];
    if (close)
        g->DrawImage(close, Gp::Rect(r.left, r.top, ScaleX(17), ScaleY(17)));
}

// Repaints the frame pieces named by the bits in `parts`. Caption and buttons are composed in a
// bitmap and copied in one go, which avoids flicker; a hidden or minimised window is left alone.
void MainWindow::RedrawFrame(int parts)
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd) || !IsWindowVisible() || plat::IsIconic(m_hWnd) || !m_paintsFrame)
        return;
    plat::HDC dc = plat::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    plat::RECT w { 0, 0, 0, 0 };
    GetWindowRect(&w);
    m_drawActive = m_active;
    if (!m_active) {
        m_drawActive = false;
        m_drawActive = PaintsFrameActive();
    }
    // These calls also refresh m_parts for the current window rectangle, which DrawCaption and
    // DrawButtons depend on.
    plat::RECT bandRect = GetPartRect(kBand, w);
    plat::RECT caption = GetPartRect(kCaptionPart, w);
    const int W = w.right - w.left, H = w.bottom - w.top, b = m_borderWidth;
    if ((parts & kBorder) && b > 0) {
        plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, b, Skin()->GetColor(0, m_drawActive ? 1 : 5, 2));
        plat::HGDIOBJ old = plat::SelectObject(dc, pen);
        // A wide pen is centred on its path, so the lines run half a border inside the edge: with
        // b = 4 and W = 600 the left one is at x = 2 and the right one at x = 598.
        int h = b / 2;
        plat::MoveToEx(dc, 0, h, nullptr);
        plat::LineTo(dc, W, h);
        plat::MoveToEx(dc, W - h, 0, nullptr);
        plat::LineTo(dc, W - h, H - h);
        plat::LineTo(dc, 0, H - h);
        plat::MoveToEx(dc, h, H, nullptr);
        plat::LineTo(dc, h, -1);
        // GDI does not delete a pen that is still selected, so the old one goes back first.
        plat::SelectObject(dc, old);
        plat::DeleteObject(pen);
    }
    {
        Gp::Graphics window(dc);
        int bw = bandRect.right - bandRect.left, bh = bandRect.bottom - bandRect.top;
        // Only the width is compared, since the band's height is always border plus caption
        // height.
        if (m_frameCache && static_cast<int>(m_frameCache->GetWidth()) != bw)
            m_frameCache.reset();
        if (!m_frameCache && bw > 0 && bh > 0)
            m_frameCache = std::make_unique<Gp::Bitmap>(bw, bh, Gp::PixelFormat32bppARGB);
        if (m_frameCache) {
            {
                Gp::Graphics cache(static_cast<Gp::Image*>(m_frameCache.get()));
                if (parts & kCaption)
                    DrawCaption(&cache);
                if (parts & kCaptionButtons)
                    DrawButtons(&cache);
            }
            // The bitmap uses window coordinates, so source and target offsets are equal. Only the
            // caption part is copied; the border painted above stays untouched.
            int cw = caption.right - caption.left, ch = caption.bottom - caption.top;
            if (cw > 0 && ch > 0)
                window.DrawImage(m_frameCache.get(), Gp::Rect(caption.left, caption.top, cw, ch), caption.left,
                                 caption.top, cw, ch, Gp::UnitPixel);
        } else {
            if (parts & kCaption)
                DrawCaption(&window);
            if (parts & kCaptionButtons)
                DrawButtons(&window);
        }
    }
    plat::ReleaseDC(m_hWnd, dc);
}

LRESULT MainWindow::OnNcHitTestMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_NCHITTEST, w, l);
    // The casts to short keep the sign, as screen coordinates are negative on a monitor left of or
    // above the primary one: 0xFFF6 is -10, not 65526.
    plat::POINT p { static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF) };
    plat::RECT r { 0, 0, 0, 0 };
    GetWindowRect(&r);
    if (!Inside(r, p))
        return result;
    p.x -= r.left;
    p.y -= r.top;
    if (Inside(GetPartRect(kDrag, r), p))
        return plat::HTCAPTION;
    if (Inside(GetPartRect(kLogo, r), p))
        return plat::HTSYSMENU;
    // While closing is disabled the button's area acts as caption and drags the window.
    if (Inside(GetPartRect(kClose, r), p))
        return m_closable ? plat::HTCLOSE : plat::HTCAPTION;
    if (Inside(GetPartRect(kClientPart, r), p))
        return plat::HTCLIENT;
    // The default procedure's answer is kept for the borders. Its own idea of a close button may
    // lie elsewhere than kClose, so that answer is turned into caption.
    return result == plat::HTCLOSE ? plat::HTCAPTION : result;
}

// Also forgets the pressed button, unlike OnNcMouseLeaveMsg.
void MainWindow::ResetButtons()
{
    m_logoButtonState = 2;
    m_pressedButton = 0;
    m_closeButtonState = m_closable ? 2 : 1;
}

// The provider can raise the limit but not lower it below the room for logo, borders and close
// button: at scale 1 with a logo, 55 + 8 + 17 + 4 = 84.
int MainWindow::MinimumDragWidth()
{
    const int b = m_borderWidth;
    int provided = 2 * b;
    if (m_minSizeProvider)
        provided = m_minSizeProvider->GetMinWidth();
    int lw = m_showLogo ? ScaleX(55) : 0;
    return std::max(provided, lw + 2 * b + ScaleX(17) + ScaleX(4));
}

LRESULT MainWindow::OnNcButtonDownMsg(WPARAM w, LPARAM l)
{
    LRESULT hit = static_cast<LRESULT>(w);
    if (hit == plat::HTCAPTION) {
        // The default procedure runs the whole move and returns once it is over, so the frame is
        // repainted afterwards.
        LRESULT result = DefWindowProc(plat::WM_NCLBUTTONDOWN, w, l);
        RedrawFrame(kAllParts);
        return result;
    }
    if (hit == plat::HTSYSMENU) {
        // Returning without the default procedure keeps the system from handling the press itself.
        // The menu opens on release, in OnNcButtonUpMsg; closing works the same way.
        m_logoButtonState = 3, m_pressedButton = 1;
        RedrawFrame(kCaptionButtons);
        return 0;
    }
    if (hit == plat::HTCLOSE) {
        m_closeButtonState = m_closable ? 3 : 1, m_pressedButton = 2;
        RedrawFrame(kCaptionButtons);
        return 0;
    }
    LRESULT result = DefWindowProc(plat::WM_NCLBUTTONDOWN, w, l);
    m_edgeDrag = kNoEdge;
    if (CanResize()) {
        plat::POINT p { static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF) };
        plat::RECT r { 0, 0, 0, 0 };
        GetWindowRect(&r);
        const int b = m_borderWidth;
        // Compared in screen coordinates. With a border of 4 and a window from 100 to 500, x from
        // 100 to 104 is the left edge and 495 to 501 the right one; if both match, the right edge
        // wins.
        if (p.x >= r.left && p.x <= r.left + b)
            m_edgeDrag = kLeftEdge;
        if (p.x >= r.right - b - 1 && p.x <= r.right + 1)
            m_edgeDrag = kRightEdge;
        if (m_edgeDrag != kNoEdge)
            m_dragTimerId = SetTimer(kDragTimer, 50);
    }
    return result;
}

LRESULT MainWindow::OnNcButtonUpMsg(WPARAM w, LPARAM l)
{
    if (m_edgeDrag != kNoEdge) {
        StepDrag(); // the last position counts
        KillTimer(m_dragTimerId);
        m_edgeDrag = kNoEdge;
    }
    LRESULT hit = static_cast<LRESULT>(w);
    if (hit == plat::HTSYSMENU) {
        // State 3 means the press began on the logo and the pointer is on it now. It is cleared
        // before the menu opens, because TrackPopupMenu does not return until the menu closes.
        if (m_logoButtonState == 3) {
            m_logoButtonState = 2, m_pressedButton = 0;
            RedrawFrame(kCaptionButtons);
            plat::POINT p { static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF) };
            // Messages are still handled while the menu is open and the window may be destroyed
            // meanwhile, so the handle is saved and tested before the chosen command is posted. A
            // dismissed menu gives 0.
            plat::HWND self = m_hWnd;
            plat::mfc::CMenu* menu = GetSystemMenu(false);
            int command = menu ? plat::TrackPopupMenu(menu->m_hMenu, plat::TPM_RETURNCMD | plat::TPM_RIGHTBUTTON, p.x,
                                                      p.y, 0, m_hWnd, nullptr)
                               : 0;
            if (command != 0 && plat::IsWindow(self))
                plat::PostMessageW(self, plat::WM_SYSCOMMAND, static_cast<WPARAM>(command), l);
        } else {
            m_logoButtonState = 4;
            RedrawFrame(kCaptionButtons);
        }
        return 0;
    }
    if (hit == plat::HTCLOSE) {
        if (!m_closable) {
            m_closeButtonState = 1;
            RedrawFrame(kCaptionButtons);
        } else if (m_closeButtonState == 3) {
            m_closeButtonState = 2, m_pressedButton = 0;
            RedrawFrame(kCaptionButtons);
            // Comes after the state change and repaint, as the request may close the window; no
            // member is used after it.
            OnCancelRequest();
        } else {
            m_closeButtonState = 4;
            RedrawFrame(kCaptionButtons);
        }
        return 0;
    }
    ResetButtons();
    RedrawFrame(kCaptionButtons);
    return DefWindowProc(plat::WM_NCLBUTTONUP, w, l);
}

// A button shows as pressed only if the press began on it: holding the logo and moving onto the
// close button shows the latter as hovered. Anywhere else ResetButtons drops the press, so a later
// release triggers nothing.
LRESULT MainWindow::OnNcMouseMoveMsg(WPARAM w, LPARAM l)
{
    LRESULT hit = static_cast<LRESULT>(w);
    LRESULT result = 0;
    if (hit == plat::HTSYSMENU) {
        m_closeButtonState = m_closable ? 2 : 1;
        m_logoButtonState = m_pressedButton == 1 ? 3 : 4;
    } else if (hit == plat::HTCLOSE) {
        m_logoButtonState = 2;
        m_closeButtonState = !m_closable ? 1 : (m_pressedButton == 2 ? 3 : 4);
    } else {
        result = DefWindowProc(plat::WM_NCMOUSEMOVE, w, l);
        ResetButtons();
    }
    RedrawFrame(kCaptionButtons);
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_LEAVE | kTrackNonClient;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 0;
    plat::TrackMouseEvent(&track);
    return result;
}

// m_pressedButton is kept, so returning straight to the held button shows it pressed again.
LRESULT MainWindow::OnNcMouseLeaveMsg(WPARAM, LPARAM)
{
    m_logoButtonState = 2;
    m_closeButtonState = m_closable ? 2 : 1;
    RedrawFrame(kCaptionButtons);
    return 0;
}

// Sets the items each time the menu opens, so Close follows the current m_closable; maximise,
// minimise and restore are always greyed.
LRESULT MainWindow::OnInitMenuPopupMsg(WPARAM w, LPARAM l)
{
    if (plat::mfc::CMenu* menu = GetSystemMenu(false)) {
        menu->EnableMenuItem(static_cast<plat::UINT>(plat::SC_CLOSE),
                             plat::MF_BYCOMMAND | (m_closable ? plat::MF_ENABLED : plat::MF_GRAYED));
        for (WPARAM command : { plat::SC_MAXIMIZE, plat::SC_MINIMIZE, plat::SC_RESTORE })
            menu->EnableMenuItem(static_cast<plat::UINT>(command), plat::MF_BYCOMMAND | plat::MF_GRAYED);
    }
    return DefWindowProc(plat::WM_INITMENUPOPUP, w, l);
}

// Moves the dragged edge to the cursor but not past the minimum width. With a window from 100 to
// 500 and a minimum of 200, a left edge dragged to 350 stops at 300. The second test in each
// condition lets a window already below the minimum still grow.
void MainWindow::StepDrag()
{
    plat::POINT cursor { 0, 0 };
    plat::GetCursorPos(&cursor);
    plat::RECT r { 0, 0, 0, 0 };
    GetWindowRect(&r);
    const int m = MinimumDragWidth(), width = r.right - r.left, height = r.bottom - r.top;
    bool moved = false;
    if (m_edgeDrag == kLeftEdge) {
        int left = r.left;
        if (cursor.x < r.right - m || cursor.x < r.left)
            left = cursor.x;
        else if (width > m)
            left = r.right - m;
        if (left != r.left) {
            SetWindowPos(nullptr, left, r.top, r.right - left, height, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
            moved = true;
        }
    } else if (m_edgeDrag == kRightEdge) {
        int newWidth = width;
        if (cursor.x > r.right || cursor.x > r.left + m)
            newWidth = cursor.x - r.left + 1;
        else if (width > m)
            newWidth = m;
        if (newWidth != width) {
            SetWindowPos(nullptr, r.left, r.top, newWidth, height, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
            moved = true;
        }
    }
    if (moved)
        RedrawFrame(kAllParts);
}

LRESULT MainWindow::OnTimerMsg(WPARAM w, LPARAM l)
{
    // A tick still queued after the drag ended is swallowed here.
    if (w != kDragTimer || m_edgeDrag == kNoEdge)
        return w == kDragTimer ? 0 : DefWindowProc(plat::WM_TIMER, w, l);
    StepDrag();
    // GetAsyncKeyState reports physical buttons, so with swapped buttons the right one is checked.
    // Polling ends the drag even when the release message never reaches this window.
    int button = plat::GetSystemMetrics(plat::SM_SWAPBUTTON) ? plat::VK_RBUTTON : plat::VK_LBUTTON;
    if (!(plat::GetAsyncKeyState(button) & 0x8000)) {
        KillTimer(m_dragTimerId);
        m_edgeDrag = kNoEdge;
    }
    return 0;
}

LRESULT MainWindow::OnWheelMsg(WPARAM w, LPARAM)
{
    bool shift = (w & plat::MK_SHIFT) != 0;
    plat::UINT lines = 0;
    if (!plat::SystemParametersInfoW(shift ? plat::SPI_GETWHEELSCROLLCHARS : plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 1;
    // Only the sign of the wheel delta counts. With 3 lines at scale 1 the amount is 75: a
    // positive delta gives -75, a negative one 75.
    short delta = static_cast<short>((w >> 16) & 0xFFFF);
    int amount = static_cast<int>(lines) * ScaleX(25);
    if (delta >= 0)
        amount = -amount;
    return shift ? ScrollHorizontal(amount) : ScrollVertical(amount);
}

LRESULT MainWindow::OnCommandMsg(WPARAM w, LPARAM)
{
    if (w != 0)
        ExecuteCommand(std::string(reinterpret_cast<const char*>(w)));
    return 0;
}

} // namespace qelan
