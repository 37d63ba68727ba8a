/*
 * Builds the toolkit's secondary windows: a base that draws its own border, caption and caption
 * buttons, modal settings dialogs made of panes, and the drop-down pop-ups these dialogs open.
 * Mouse messages on the frame are matched against cached rectangles, change a button's state,
 * repaint the caption and, on release, call a virtual button handler. Buttons that end a dialog
 * first ask a caller's callback, and a non-zero answer keeps the dialog open. Panes and managers
 * are made in the constructors, before there is a window; OnInitDialog then gives them the window,
 * lays them out, fits and places the dialog and shows it. A closed pop-up is hidden at once but
 * destroyed later, through a posted message.
 */
#include "toolkit/windows/SettingsDialog.h"

#include "toolkit/windows/CustomPageSizesDialog.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/components/Panes.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/Navigation.h"

#include <algorithm>

namespace qelan {

namespace {

// These two hit codes stand for the third button (8) and the help button (9) of this frame.
// OnNcHitTestMsg returns them and the press, release and move handlers compare against them, so
// they have to stay in step.
constexpr LRESULT kHtMinButton = 8;
constexpr LRESULT kHtMaxButton = 9;
constexpr plat::UINT kNcMouseLeave = 0x02A2;
constexpr int kSettingsTemplate = 3009;
constexpr int kPopupListTemplate = 3006;
// The component id of a stacked dialog's content pane (its window's control id).
constexpr int kContentPaneId = 16;
// Posted by ClosePopup: the hidden pop-ups are destroyed once the message that closed them ends.

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

// The right and bottom edges are outside, so a rectangle of no width or height contains no point.
// The hit test relies on this to pass over hidden buttons.
bool Inside(const plat::RECT& r, plat::POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A rectangle without size still has a position, which UpdateAreas uses to place the neighbours of
// a hidden part.
plat::RECT Empty(int x, int y) { return plat::RECT { x, y, x, y }; }

} // namespace

// Secondary window.

BEGIN_MESSAGE_MAP(SecondaryWindow, Window)
ON_MESSAGE(plat::WM_NCHITTEST, OnNcHitTestMsg)
ON_MESSAGE(plat::WM_NCLBUTTONDOWN, OnNcButtonDownMsg)
ON_MESSAGE(plat::WM_NCLBUTTONUP, OnNcButtonUpMsg)
ON_MESSAGE(plat::WM_NCMOUSEMOVE, OnNcMouseMoveMsg)
ON_MESSAGE(kNcMouseLeave, OnNcMouseLeaveMsg)
END_MESSAGE_MAP()

SecondaryWindow::SecondaryWindow(int kind, int templateId, int headerIconId, const std::wstring& captionTitle,
                                 int windowIconId, const std::wstring& windowTitle, plat::mfc::CWnd* parent)
    : Window(templateId, windowIconId, windowTitle, parent)
    , m_kind(kind)
    , m_headerIconId(headerIconId)
    , m_captionTitle(captionTitle)
{
    for (int area = 0; area < 8; ++area)
        m_areas[area] = plat::RECT { 0, 0, 0, 0 };
    // Only kinds 0 and 1 get button images here. DrawCaptionButtons skips a button without an
    // image, so in another kind a visible button stays undrawn until SetCaptionButtonImage has
    // loaded one.
    if (kind == 0 || kind == 1) {
        LoadButtonImages(0, 166);
        Window::SetClosable(true);
        LoadButtonImages(1, 172);
    } else {
        Window::SetClosable(true);
    }
    // The kind fixes the measures from which UpdateAreas works out the rectangles. Where
    // ScaleY(24) gives 24, kind 0 has a border of 4 and a caption of 25, so its client area starts
    // 29 pixels below the window's top. With a caption height of 0, RedrawFrame draws neither
    // caption nor buttons.
    switch (kind) {
    case 0:
        m_borderWidth = 4, m_captionHeight = ScaleY(24) + 1, m_captionDrawState = 1;
        break;
    case 1:
        m_borderWidth = 2, m_captionHeight = ScaleY(24) + 1, m_captionDrawState = 6;
        break;
    case 5:
        m_borderWidth = 0, m_captionHeight = 0, m_captionDrawState = 6;
        break;
    case 6:
        m_borderWidth = ScaleX(1), m_captionHeight = ScaleX(1) + ScaleY(20), m_captionDrawState = 6;
        // Replaces the icon the caller passed, so m_hasHeaderIcon can only be worked out after
        // this switch.
        m_headerIconId = 3046;
        m_closeVisible = m_helpVisible = false;
        break;
    default:
        m_borderWidth = 1, m_captionHeight = 0, m_captionDrawState = 6;
        m_closeVisible = m_helpVisible = false;
        break;
    }
    m_hasHeaderIcon = m_headerIconId > 0;
    if (m_hasHeaderIcon)
        m_headerImage.reset(Skin()->GetImage(m_headerIconId, 0, 1, 2));
}

SecondaryWindow::~SecondaryWindow() = default;

// Runs a callback with an event that names the dialog and the widget. A missing callback gives 0,
// which EndUnlessVetoed reads as consent, so a button without a callback simply ends the dialog.
// The event lives on this stack frame and must not be kept by the callback after it returns.
int SecondaryWindow::Request(ItemsActionCallback* callback, IDialog* dialog, IStatefulWidget<ItemList>* source)
{
    if (!callback)
        return 0;
    ActionEvent event;
    event.dialog = dialog;
    event.source = source;
    return callback->Execute(source, &event);
}

// Any non-zero veto leaves the dialog open and is handed back to the caller. Otherwise the dialog
// ends with IDOK or IDCANCEL, which ShowModal turns into 0 or 1. The calls name CDialog
// explicitly, so overrides in derived classes are not entered again.
int SecondaryWindow::EndUnlessVetoed(int veto, bool ok)
{
    if (veto != 0)
        return veto;
    if (ok)
        CDialog::OnOK();
    else
        CDialog::OnCancel();
    return 0;
}

// Button index: 0 close, 1 help, 2 third; images: normal, disabled, pressed, hover.
void SecondaryWindow::LoadButtonImages(int button, int block)
{
    // The slots run opposite to the button index: close (0) is kept in slot 2, help (1) in slot 1
    // and the third button (2) in slot 0. DrawCaptionButtons names the same slots, so both places
    // must change together.
    int slot = button == 0 ? 2 : button == 1 ? 1 : 0;
    m_blocks[slot] = block;
    m_images[slot][0].reset(Skin()->GetImage(block, 0, 1, 2));
    m_images[slot][1].reset(Skin()->GetImage(block, 0, 0, 2));
    m_images[slot][2].reset(Skin()->GetImage(block, 0, 1, 3));
    m_images[slot][3].reset(Skin()->GetImage(block, 0, 1, 0));
}

plat::RECT SecondaryWindow::AreaRect(Area area)
{
    UpdateAreas();
    return m_areas[area];
}

// Works out the part rectangles in window coordinates and keeps them until the window's screen
// rectangle changes. Nothing else is compared, so code that changes a button's visibility has to
// clear m_frameRect, as SetCaptionButtonVisible does, or the old areas stay in use. m_frameRect
// itself remains in screen coordinates, because the hit test subtracts its corner from the mouse
// position.
void SecondaryWindow::UpdateAreas()
{
    plat::RECT w { 0, 0, 0, 0 };
    GetWindowRect(&w);
    if (plat::EqualRect(&w, &m_frameRect))
        return;
    m_frameRect = w;
    int W = w.right - w.left, H = w.bottom - w.top, B = m_borderWidth, C = m_captionHeight;
    auto X = ScaleX;
    auto Y = ScaleY;
    if (!m_hasHeaderIcon)
        m_areas[kHeaderIcon] = Empty(B, B + Y(4));
    else if (m_kind == 6)
        m_areas[kHeaderIcon] = plat::RECT { B, B + Y(1), B + X(16), B + Y(1) + Y(16) };
    else
        m_areas[kHeaderIcon] = plat::RECT { B + X(9), B + Y(4), B + X(9) + X(16), B + Y(4) + Y(16) };
    // The buttons are laid out from the right edge. In an unscaled window 400 wide with a border
    // of 4, close starts at 400 - 4 - 4 - 16 = 376 and ends at 392.
    int closeLeft = W - B - X(4) - X(16);
    m_areas[kClose] = m_closeVisible ? plat::RECT { closeLeft, B + Y(4), W - B - X(4), B + Y(4) + Y(16) }
                                     : Empty(closeLeft, B + Y(4));
    // Places a button 2 units left of its neighbour. With close at 376, help spans 358 to 374 and
    // the third button 340 to 356. A hidden button becomes empty but keeps its left edge, so the
    // buttons left of it do not move up and the title does not grow into the gap.
    auto leftOf = [&](const plat::RECT& right, bool visible) {
        int r = right.left - X(2);
        return visible ? plat::RECT { r - X(16), B + Y(4), r, B + Y(4) + Y(16) } : Empty(r - X(16), B + Y(4));
    };
    m_areas[kHelp] = leftOf(m_areas[kClose], m_helpVisible);
    m_areas[kThird] = leftOf(m_areas[kHelp], m_thirdVisible);
    // The title fills the space between the icon and the third button, so it depends on the areas
    // set above. Without an icon, the empty icon rectangle at the border still gives it a left
    // edge to start from.
    const plat::RECT& icon = m_areas[kHeaderIcon];
    if (m_kind == 6)
        m_areas[kTitle] = plat::RECT { icon.right + X(2), B, m_areas[kThird].left + X(2), B + C };
    else
        m_areas[kTitle] = plat::RECT { icon.right + X(9), B, m_areas[kThird].left, B + C };
    m_areas[kStrip] = plat::RECT { B, B, W - B, B + C };
    m_areas[kBand] = plat::RECT { 0, 0, W, B + C };
    m_areas[kClient] = plat::RECT { B, B + C, W - B, H - B };
}

// Draws the border straight into the window's device context, with the pattern of lines that
// belongs to the kind. RedrawFrame later copies only the caption strip, which lies inside the
// border, so these lines are not painted over.
void SecondaryWindow::DrawBorder(plat::HDC dc, int W, int H)
{
    auto line = [dc](unsigned element, int width, std::initializer_list<plat::POINT> points) {
        plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, width, Skin()->GetColor(element, 1, 2));
        plat::HGDIOBJ old = plat::SelectObject(dc, pen);
        auto it = points.begin();
        plat::MoveToEx(dc, it->x, it->y, nullptr);
        for (++it; it != points.end(); ++it)
            plat::LineTo(dc, it->x, it->y);
        // The former pen has to be selected again first, because GDI does not delete a pen that is
        // still selected into a device context.
        plat::SelectObject(dc, old);
        plat::DeleteObject(pen);
    };
    switch (m_kind) {
    case 1:
    case 2:
    case 3:
        line(25, 1, { { 0, H }, { 0, 0 }, { W, 0 } });
        line(26, 1, { { W - 1, 1 }, { W - 1, H } });
        line(26, 1, { { W - 1, H - 1 }, { 0, H - 1 } });
        line(27, 1, { { 1, 1 }, { W - 2, 1 }, { W - 2, H - 2 }, { 1, H - 2 }, { 1, 1 } });
        break;
    case 4: {
        line(97, 1, { { 0, 0 }, { W - 1, 0 }, { W - 1, H - 1 }, { 0, H - 1 }, { 0, 0 } });
        // Place leaves the anchor's width here: positive when the left edges are aligned, negative
        // when the right edges are. A second colour then covers the top border along the anchor.
        // With W = 200, an overlap of 60 draws from x = 1 to 59, and an overlap of -60 draws from
        // 198 back to 140.
        int o = m_anchorOverlap;
        if (o <= 0)
            line(98, 1, { { W - 2, 0 }, { W + std::min(o, W), 0 } });
        else
            line(98, 1, { { 1, 0 }, { std::min(o, W) - 1, 0 } });
        break;
    }
    case 6:
    case 7:
        line(101, 1, { { 0, 0 }, { W - 1, 0 }, { W - 1, H - 1 }, { 0, H - 1 }, { 0, 0 } });
        break;
    default: { // 0 and 5
        int B = m_borderWidth;
        if (B <= 0)
            break;
        // GDI centres a thick pen on its path, so the path is set in by half the border. With B =
        // 4 the lines run 2 pixels inside the window's edges and cover the outer 4 pixels. Kind 5
        // has no border and has already left the switch.
        int g = B / 2, h = B / 2;
        line(0, B, { { g - h, g }, { W + h - g, g } });
        line(0, B, { { W - g, g }, { W - g, H - g }, { g - h, H - g } });
        line(0, B, { { g, H - g }, { g, g - h - 1 } });
        break;
    }
    }
}

void SecondaryWindow::DrawCaption(Gp::Graphics* g)
{
    int s = m_captionDrawState;
    // Only windows that draw with state 6 have the alternate set, state 7. Kind 0 draws with state
    // 1 and ignores the flag.
    if (m_alternateColours && s == 6)
        s = 7;
    const plat::RECT& strip = m_areas[kStrip];
    Gp::SolidBrush fill { Gp::Color(Skin()->GetGdiplusColor(m_kind == 6 ? 0x80000037 : 0x80000009, s, 2)) };
    // The fill covers the whole strip, including the place of the buttons. A caller that redraws
    // kCaption therefore has to ask for kCaptionButtons as well, and the buttons must be drawn
    // afterwards.
    g->FillRectangle(&fill, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top);
    Gp::Pen pen(Gp::Color(Skin()->GetGdiplusColor(m_kind == 6 ? 0x80000037 : 14, s, 2)), 1.0f);
    g->DrawLine(&pen, strip.left, strip.bottom - 1, strip.right, strip.bottom - 1);
    if (!m_captionTitle.empty()) {
        unsigned element = m_kind == 6 ? 102 : 15;
        std::unique_ptr<Gp::Font> font(Skin()->GetFont(element, s, 2));
        Gp::SolidBrush text { Gp::Color(Skin()->GetGdiplusColor(element, s, 2)) };
        Gp::StringFormat format(Gp::StringFormatFlagsNoWrap);
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        // A title too long for the space in front of the buttons is cut on one line and ends in an
        // ellipsis instead of wrapping.
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        const plat::RECT& t = m_areas[kTitle];
        g->DrawString(m_captionTitle.c_str(), static_cast<plat::INT>(m_captionTitle.size()), font.get(),
                      Gp::RectF(static_cast<Gp::REAL>(t.left), static_cast<Gp::REAL>(t.top),
                                static_cast<Gp::REAL>(t.right - t.left), static_cast<Gp::REAL>(t.bottom - t.top)),
                      &format, &text);
    }
    if (m_hasHeaderIcon && m_headerImage) {
        const plat::RECT& icon = m_areas[kHeaderIcon];
        g->DrawImage(m_headerImage.get(), Gp::Rect(icon.left, icon.top, ScaleX(16), ScaleY(16)));
    }
}

void SecondaryWindow::DrawCaptionButtons(Gp::Graphics* g)
{
    struct Button {
        bool visible;
        int state;
        int slot;
        Area area;
    } buttons[] = { { m_closeVisible, m_closeState, 2, kClose },
                    { m_helpVisible, m_helpState, 1, kHelp },
                    { m_thirdVisible, m_thirdState, 0, kThird } };
    for (const Button& b : buttons) {
        if (!b.visible)
            continue;
        // Maps a button state to its image: 1 (disabled) to image 1, 3 (pressed) to image 2, 4
        // (hovered) to image 3, and the resting state 2 to image 0.
        int image = b.state == 1 ? 1 : b.state == 3 ? 2 : b.state == 4 ? 3 : 0;
        Gp::Bitmap* bitmap = m_images[b.slot][image].get();
        if (!bitmap)
            continue;
        const plat::RECT& r = m_areas[b.area];
        g->DrawImage(bitmap, Gp::Rect(r.left, r.top, ScaleX(16), ScaleY(16)));
    }
}

// Repaints the requested parts of the frame, a combination of kBorder, kCaption and
// kCaptionButtons. The caption goes through a bitmap that is kept between calls, so the fill and
// the buttons reach the screen in one copy and do not flicker.
void SecondaryWindow::RedrawFrame(int parts)
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd) || (!IsWindowVisible() && plat::IsIconic(m_hWnd)))
        return;
    plat::HDC dc = plat::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    // The drawing methods read m_areas and m_frameRect as they are, so both must be brought up to
    // date before any of them runs.
    UpdateAreas();
    int W = m_frameRect.right - m_frameRect.left, H = m_frameRect.bottom - m_frameRect.top;
    if (parts & kBorder)
        DrawBorder(dc, W, H);
    const plat::RECT& band = m_areas[kBand];
    const plat::RECT& strip = m_areas[kStrip];
    {
        // This object draws on dc, so the surrounding block ends its life before ReleaseDC gives
        // dc back.
        Gp::Graphics window(dc);
        int bandW = band.right - band.left, bandH = band.bottom - band.top;
        // Only a change of width discards the bitmap; its height comes from the border and caption
        // measures, which the constructor sets by kind.
        if (m_backBuffer && static_cast<int>(m_backBuffer->GetWidth()) != bandW)
            m_backBuffer.reset();
        if (!m_backBuffer && bandW > 0 && bandH > 0)
            m_backBuffer = std::make_unique<Gp::Bitmap>(bandW, bandH, Gp::PixelFormat32bppARGB);
        if (m_backBuffer && m_captionHeight > 0) {
            {
                // The inner block destroys this object, and so completes its drawing, before the
                // bitmap is copied to the window.
                Gp::Graphics buffer(static_cast<Gp::Image*>(m_backBuffer.get()));
                ApplyGraphicsQuality(&buffer);
                if (parts & kCaption)
                    DrawCaption(&buffer);
                if (parts & kCaptionButtons)
                    DrawCaptionButtons(&buffer);
            }
            int sw = strip.right - strip.left, sh = strip.bottom - strip.top;
            // The bitmap has the size of the whole band, with the strip at the same offset as in
            // the window. Copying just the strip leaves the border that was drawn directly
            // untouched.
            if (sw > 0 && sh > 0)
                window.DrawImage(m_backBuffer.get(), Gp::Rect(strip.left, strip.top, sw, sh), strip.left, strip.top,
                                 sw, sh, Gp::UnitPixel);
        } else if (m_captionHeight > 0) {
            // Without a bitmap, the same parts are drawn directly on the window in the same order.
            if (parts & kCaption)
                DrawCaption(&window);
            if (parts & kCaptionButtons)
                DrawCaptionButtons(&window);
        }
    }
    plat::ReleaseDC(m_hWnd, dc);
}

// Takes Escape and Enter before the dialog's standard key handling, which would turn them into
// Cancel and the default button. Escape asks to cancel only while the window is closable, but is
// swallowed either way; Enter never ends the dialog.
bool SecondaryWindow::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN) {
        if (message->wParam == static_cast<WPARAM>(plat::VK_ESCAPE)) {
            if (m_closable)
                OnCancelRequest();
            return true;
        }
        if (message->wParam == static_cast<WPARAM>(plat::VK_RETURN))
            return true;
    }
    return CDialog::PreTranslateMessage(message);
}

bool SecondaryWindow::OnInitDialog()
{
    if (m_kind == 6) {
        // The layered style has to be set before the attributes can take effect. An opacity of 242
        // out of 255 is about 95 percent, and pure white pixels (0xFFFFFF) become fully
        // transparent.
        ModifyStyleEx(0, plat::WS_EX_LAYERED);
        plat::SetLayeredWindowAttributes(m_hWnd, 0xFFFFFF, 242, plat::LWA_ALPHA | plat::LWA_COLORKEY);
    }
    bool result = Window::OnInitDialog();
    m_closeState = m_closable ? 2 : 1;
    return result;
}

// Answers which part of the frame lies under the mouse, using the cached areas instead of the
// system's idea of the caption. The default answer is kept for points in no area, such as the
// border.
LRESULT SecondaryWindow::OnNcHitTestMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_NCHITTEST, w, l);
    // The position is packed as two signed 16-bit numbers. Without the cast to short, a point on a
    // monitor left of or above the primary one, such as 0xFFF6 for -10, would be read as 65526.
    plat::POINT p { static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF) };
    UpdateAreas();
    if (!Inside(m_frameRect, p))
        return result;
    p.x -= m_frameRect.left;
    p.y -= m_frameRect.top;
    // The title is tested before the buttons, so it wins where kind 6 lets it reach a little way
    // into the third button's area.
    if (Inside(m_areas[kHeaderIcon], p) || Inside(m_areas[kTitle], p))
        return plat::HTCAPTION;
    // While closing is disabled, the button counts as caption, so pressing it starts moving the
    // window instead.
    if (Inside(m_areas[kClose], p))
        return m_closable ? plat::HTCLOSE : plat::HTCAPTION;
    if (Inside(m_areas[kHelp], p))
        return kHtMaxButton;
    if (Inside(m_areas[kThird], p))
        return kHtMinButton;
    if (Inside(m_areas[kClient], p))
        return plat::HTCLIENT;
    // The system may report its own close button at a place where this frame draws none; such a
    // point is treated as caption.
    return result == plat::HTCLOSE ? plat::HTCAPTION : result;
}

// Marks a caption button as pressed without acting yet; the action follows on release.
// m_pressedButton is 1 for the third button, 2 for help and 3 for close. Button presses are kept
// from the default handling, which would track the system's own buttons. Presses on other parts,
// such as the border, are swallowed, so no resizing starts from them.
LRESULT SecondaryWindow::OnNcButtonDownMsg(WPARAM w, LPARAM l)
{
    LRESULT hit = static_cast<LRESULT>(w);
    if (hit == plat::HTCAPTION) {
        // The default handling moves the window and returns only when the drag is over; the
        // caption is drawn again after that.
        LRESULT result = DefWindowProc(plat::WM_NCLBUTTONDOWN, w, l);
        RedrawFrame(kCaption | kCaptionButtons);
        return result;
    }
    if (hit == kHtMinButton)
        m_thirdState = 3, m_pressedButton = 1;
    else if (hit == kHtMaxButton)
        m_helpState = 3, m_pressedButton = 2;
    else if (hit == plat::HTCLOSE)
        m_closeState = m_closable ? 3 : 1, m_pressedButton = 3;
    else
        return 0;
    RedrawFrame(kCaption | kCaptionButtons);
    return 0;
}

// Returns the buttons to rest: 2 is normal, and close shows 1 (disabled) while the window is not
// closable. m_pressedButton is not touched; callers that also want to drop the press clear it
// themselves.
void SecondaryWindow::ResetButtonStates()
{
    m_closeState = m_closable ? 2 : 1;
    m_helpState = 2;
    m_thirdState = 2;
}

LRESULT SecondaryWindow::OnNcButtonUpMsg(WPARAM w, LPARAM l)
{
    LRESULT hit = static_cast<LRESULT>(w);
    // Completes a click only if the same button was pressed before and still shows as pressed.
    // Pressing help and releasing on close, for instance, finds the close state not at 3, so close
    // merely becomes hovered and nothing runs.
    auto finish = [this](int& state, int pressed, void (SecondaryWindow::*action)()) {
        bool wasPressed = state == 3 && m_pressedButton == pressed;
        state = 4;
        if (wasPressed) {
            // The press is forgotten and the frame repainted before the action runs, because the
            // action may end this dialog or open another one.
            m_pressedButton = 0;
            RedrawFrame(kCaption | kCaptionButtons);
            (this->*action)();
        } else {
            RedrawFrame(kCaption | kCaptionButtons);
        }
    };
    if (hit == kHtMinButton) {
        finish(m_thirdState, 1, &SecondaryWindow::OnThirdButton);
    } else if (hit == kHtMaxButton) {
        finish(m_helpState, 2, &SecondaryWindow::OnHelpButton);
    } else if (hit == plat::HTCLOSE) {
        if (!m_closable) {
            m_closeState = 1;
            RedrawFrame(kCaption | kCaptionButtons);
        } else {
            finish(m_closeState, 3, &SecondaryWindow::OnCloseButton);
        }
    } else {
        // A release elsewhere cancels the press and goes to the default handling.
        ResetButtonStates();
        m_pressedButton = 0;
        RedrawFrame(kCaption | kCaptionButtons);
        return DefWindowProc(plat::WM_NCLBUTTONUP, w, l);
    }
    return 0;
}

// Shows the button under the mouse as pressed if it is the one being held, otherwise as hovered.
// Moving on to any other part of the frame resets the buttons and drops the press, so a later
// release on the button does not count as a click.
LRESULT SecondaryWindow::OnNcMouseMoveMsg(WPARAM w, LPARAM l)
{
    LRESULT hit = static_cast<LRESULT>(w);
    LRESULT result = 0;
    if (hit == plat::HTSYSMENU) {
        m_closeState = m_closable ? 2 : 1;
    } else if (hit == kHtMinButton) {
        m_thirdState = m_pressedButton == 1 ? 3 : 4;
    } else if (hit == kHtMaxButton) {
        m_helpState = m_pressedButton == 2 ? 3 : 4;
    } else if (hit == plat::HTCLOSE) {
        m_closeState = m_closable ? (m_pressedButton == 3 ? 3 : 4) : 1;
    } else {
        result = DefWindowProc(plat::WM_NCMOUSEMOVE, w, l);
        ResetButtonStates();
        m_pressedButton = 0;
    }
    RedrawFrame(kCaption | kCaptionButtons);
    return result;
}

LRESULT SecondaryWindow::OnNcMouseLeaveMsg(WPARAM, LPARAM)
{
    ResetButtonStates();
    RedrawFrame(kCaption | kCaptionButtons);
    return 0;
}

// Settings dialog.

BEGIN_MESSAGE_MAP(SettingsDialog, SecondaryWindow)
ON_MESSAGE(plat::WM_CLOSE, OnCloseMsg)
ON_MESSAGE(PopupShelf::kReleaseMessage, OnReleasePopupsMsg)
END_MESSAGE_MAP()

SettingsDialog::SettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
                               const std::wstring& windowTitle, const plat::RECT& placement,
                               const plat::RECT& anchor, plat::mfc::CWnd* parent, bool modalAllowed)
    : SecondaryWindow(kind, kSettingsTemplate, headerIconId, captionTitle, windowIconId, windowTitle, parent)
    , m_modalAllowed(modalAllowed)
    , m_placement(placement)
    , m_anchor(anchor)
{
    // The managers start without a window because the panes that derived constructors make, and
    // the buttons added before the dialog opens, already need the buffer and the navigation
    // manager.
    m_graphics = std::make_unique<CGraphicsManager>(nullptr);
    m_navigation = std::make_unique<CNavigationManager>(nullptr);
    m_root = std::make_unique<Drawable>(m_graphics->GetDoubleBuffer());
}

// The order matters. The pop-ups go first because they refer to this dialog as parent and owner,
// then the panes because they were given the buffer and the navigation manager, and only then
// those managers. The layout goes last, after the navigation manager that holds a plain pointer to
// it. The OK and Cancel buttons are not deleted here: they were handed to the button pane.
SettingsDialog::~SettingsDialog()
{
    m_popups.Discard();
    delete m_buttonPane;
    m_buttonPane = nullptr;
    delete m_contentPane;
    m_contentPane = nullptr;
    m_navigation.reset();
    m_graphics.reset();
    m_root.reset();
    m_layout.reset();
}

int SettingsDialog::Request(ItemsActionCallback* callback)
{
    return SecondaryWindow::Request(callback, this, static_cast<ISettingsDialog*>(this));
}

int SettingsDialog::OnOkRequest() { return EndUnlessVetoed(Request(m_okCallback), true); }

int SettingsDialog::OnCancelRequest() { return EndUnlessVetoed(Request(m_cancelCallback), false); }

// The caption's close button asks its own callback, not the one of the Cancel button, but ends the
// dialog with IDCANCEL just the same.
void SettingsDialog::OnCloseButton() { EndUnlessVetoed(Request(m_closeCallback), false); }

void SettingsDialog::OnHelpButton() { Request(m_helpCallback); }
void SettingsDialog::OnThirdButton() { Request(m_thirdCallback); }

void SettingsDialog::SetNavigationActive(bool active)
{
    if (m_navigation)
        m_navigation->SetKeyboardMode(active);
}

// Replaces the base's key handling: Escape takes the route of the caption's close button and F1
// that of the help button, while Enter is swallowed so that it does not press the default button.
bool SettingsDialog::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN) {
        if (message->wParam == static_cast<WPARAM>(plat::VK_RETURN))
            return true;
        if (message->wParam == static_cast<WPARAM>(plat::VK_ESCAPE)) {
            OnCloseButton();
            return true;
        }
        if (message->wParam == static_cast<WPARAM>(plat::VK_F1)) {
            OnHelpButton();
            return true;
        }
    }
    return CDialog::PreTranslateMessage(message);
}

// The root drawable and the buffer take the new size first; OnClientResized then lays out the
// panes and presents the buffer at that size.
void SettingsDialog::OnClientResizing(const plat::RECT& client)
{
    m_root->SetRect(plat::RECT { 0, 0, client.right - client.left, client.bottom - client.top });
    m_graphics->ResizeBuffer(nullptr);
}

void SettingsDialog::OnClientResized(const plat::RECT& client)
{
    // The layout object exists before OnInitDialog initializes it for the window, so a size that
    // arrives while it is not yet bound is not applied to it.
    if (m_layout && m_layout->IsBound())
        m_layout->ApplyContainerSize(client.right - client.left, client.bottom - client.top);
    m_graphics->Present(nullptr);
}

// Gives back the frame painting setting that ShowModal or OnInitDialog saved, then draws the
// content again.
void SettingsDialog::RefreshContent()
{
    SetFramePainting(m_savedFramePainting);
    m_dialogFlag = false;
    RurorContent();
}

void SettingsDialog::RurorContent()
{
    if (m_contentPane)
        m_contentPane->Draw();
    if (m_buttonPane)
        m_buttonPane->Draw();
    m_graphics->Present(nullptr);
}

// Returns 0 after OK, 1 after Cancel and 2 for any other ending, including a window that could not
// be created. A dialog made with modalAllowed false, as the pop-ups are, returns 2 without
// opening.
int SettingsDialog::ShowModal()
{
    m_savedFramePainting = m_paintsFrame;
    if (!m_modalAllowed)
        return 2;
    plat::INT_PTR result = DoModal();
    return result == plat::IDOK ? 0 : result == plat::IDCANCEL ? 1 : 2;
}

void SettingsDialog::Close()
{
    // Meant for other threads: the frame flag is given back on the dialog's thread (WM_CLOSE).
    CloseFromAnyThread();
}

bool SettingsDialog::CloseWithin(unsigned milliseconds) { return CloseFromAnyThread(milliseconds); }

plat::LRESULT SettingsDialog::OnCloseMsg(WPARAM w, LPARAM l)
{
    if (m_restoresFrameOnClose)
        SetFramePainting(m_savedFramePainting);
    return DefWindowProc(plat::WM_CLOSE, w, l);
}

// The wish is also kept in a flag, so it can be set before the button or the window exists;
// OnInitDialog applies it again once the button pane has been created.
void SettingsDialog::SetOkEnabled(bool enabled)
{
    m_okEnabledFlag = enabled;
    if (m_okButton)
        m_okButton->SetEnabled(enabled);
    Window::SetOkEnabled(enabled);
}

void SettingsDialog::SetClosable(bool closable)
{
    m_closableFlag = closable;
    if (m_cancelButton)
        m_cancelButton->SetEnabled(closable);
    Window::SetClosable(closable);
}

// Creates the button pane the first time it is asked to show; false does not remove an existing
// pane. Call it before the dialog opens, as OnInitDialog creates and registers the pane's window,
// and before AddButton, which does nothing without a pane.
void SettingsDialog::SetButtonBarVisible(bool show)
{
    if (m_hasButtonPane || !show)
        return;
    m_hasButtonPane = true;
    m_buttonPane = new PaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), 21, nullptr, 6, this);
    if (m_kind == 6)
        if (auto* south = dynamic_cast<SouthPaneLayoutManager*>(m_buttonPane->GetLayoutManager()))
            south->ApplyDialogKind(6);
}

// Adds the OK (0) or Cancel (1) button. The button triggers the dialog's own action object, while
// the caller's callback is stored apart, for OnOkRequest or OnCancelRequest to consult. If the
// pane refuses the button, it is deleted here and the previous callback and pointer stay as they
// were.
void SettingsDialog::AddButton(int index, ItemsActionCallback* callback, int position)
{
    if (!m_buttonPane || (index != 0 && index != 1))
        return;
    Item item(0, 0, L"");
    item.values = { 0 };
    auto* button = new PushButtonComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(),
        index == 0 ? plat::IDOK : plat::IDCANCEL, m_buttonPane, item,
        index == 0 ? static_cast<ItemsActionCallback*>(&m_okAction) : &m_cancelAction);
    if (!m_buttonPane->AddComponent(button, position)) {
        delete button;
        return;
    }
    if (index == 0) {
        m_okCallback = callback;
        m_okButton = button;
    } else {
        m_cancelCallback = callback;
        m_cancelButton = button;
    }
}

// Button 1 is help and 2 the third button; any other number means close. The same numbering holds
// for SetCaptionButtonCallback.
void SettingsDialog::SetCaptionButtonVisible(int button, bool visible)
{
    (button == 1 ? m_helpVisible : button == 2 ? m_thirdVisible : m_closeVisible) = visible;
    m_frameRect = plat::RECT { 0, 0, 0, 0 }; // areas follow the buttons
    RedrawFrame(kAllParts);
}

void SettingsDialog::SetCaptionButtonImage(int button, int block)
{
    LoadButtonImages(button == 1 ? 1 : button == 2 ? 2 : 0, block);
}

void SettingsDialog::SetButtonCallback(int index, ItemsActionCallback* callback)
{
    if (index == 0)
        m_okCallback = callback;
    else if (index == 1)
        m_cancelCallback = callback;
}

void SettingsDialog::SetCaptionButtonCallback(int button, ItemsActionCallback* callback)
{
    if (button == 1)
        m_helpCallback = callback;
    else if (button == 2)
        m_thirdCallback = callback;
    else
        m_closeCallback = callback;
}

IPushButton* SettingsDialog::GetButton(int index)
{
    return index == 0 ? static_cast<IPushButton*>(m_okButton) : index == 1 ? static_cast<IPushButton*>(m_cancelButton)
                                                                           : nullptr;
}

// The panes are arranged before the window is fitted, so the window takes its size from their new
// arrangement.
void SettingsDialog::Relayout()
{
    if (!m_layout)
        return;
    m_layout->ArrangePanes();
    m_layout->FitWindow(m_hWnd);
}

// An open pop-up is closed first, so the dialog shows one at a time. Without a window there is
// nothing to attach a pop-up to, and the request is dropped.
void SettingsDialog::OpenDropDownList(const ActionEvent& request, ItemList items, ItemsChangedCallback* callback)
{
    CloseAnyPopup();
    if (m_hWnd)
        m_popups.OpenDropDown(this, this, request, std::move(items), callback);
}

void SettingsDialog::ClosePopup() { m_popups.Close(*this); }

plat::LRESULT SettingsDialog::OnReleasePopupsMsg(WPARAM, LPARAM)
{
    m_popups.Release();
    return 0;
}

bool SettingsDialog::OnInitDialog()
{
    // The managers were made before the window existed; they now get it. The content is made and
    // arranged without drawing; the first paint draws it once.
    m_graphics->SetWindow(m_hWnd);
    m_graphics->GetDoubleBuffer()->DeferDrawing(true);
    m_navigation->SetWindow(m_hWnd);
    SecondaryWindow::OnInitDialog();
    // A placeholder: the layout gives the panes their real places later in this method.
    RECT provisional { 5, 5, 15, 15 };
    if (m_contentPane)
        m_contentPane->CreateAt(m_hWnd, provisional);
    // Lets the derived class register its content pane; like the button pane below, it has to be
    // known to the layout before Initialize runs.
    PopulateContent();
    if (m_hasButtonPane && m_buttonPane) {
        if (m_layout)
            m_layout->RegisterPane(6, m_buttonPane);
        m_buttonPane->CreateAt(m_hWnd, provisional);
    }
    if (m_layout) {
        m_layout->Initialize(m_hWnd, m_root.get());
        m_navigation->SetNavigateLayout(m_layout.get());
    }
    if (m_contentPane)
        m_contentPane->ArrangeChildren();
    if (m_buttonPane) {
        // Called through the interface so that the overrides run, which also pass the remembered
        // states on to the buttons.
        static_cast<IWindow*>(this)->SetOkEnabled(m_okEnabledFlag);
        static_cast<IWindow*>(this)->SetClosable(m_closableFlag);
        m_buttonPane->ArrangeChildren();
    }
    // Drawing measures what some controls size by their text (the window's width follows them):
    // once before the window is fitted to its content, once before it shows.
    DoubleBuffer* buffer = m_graphics->GetDoubleBuffer();
    buffer->DeferDrawing(false);
    RurorContent();
    buffer->DeferDrawing(true);
    if (m_layout)
        m_layout->FitWindow(m_hWnd);
    // Placement needs the fitted size of the window, so it comes after FitWindow and before the
    // dialog is shown.
    Place();
    buffer->DeferDrawing(false);
    RurorContent();
    Show(true);
    m_savedFramePainting = m_paintsFrame;
    if (m_navigation)
        m_navigation->FocusInitial();
    // False tells the system that the focus has already been set, here by FocusInitial, and keeps
    // it from choosing a control itself.
    return false;
}

// Positions the fitted window by kind: centred on the owner, or beside, above, below or around the
// anchor. The size is not changed. Without a parent, P stays all zero, so the tests against the
// parent's edges see an edge at 0.
void SettingsDialog::Place()
{
    plat::RECT self { 0, 0, 0, 0 };
    GetWindowRect(&self);
    int w = self.right - self.left, h = self.bottom - self.top;
    plat::RECT A = m_anchor, R = m_anchor, P { 0, 0, 0, 0 };
    plat::HWND parent = m_parent ? m_parent->m_hWnd : nullptr;
    if (parent)
        plat::GetWindowRect(parent, &P);
    // Without an anchor position, kind 6 opens at the mouse. The reference gets the window's own
    // size, so for a cursor at x = 300 and a width of 200 its centre is 400; the window then
    // starts at 400, or at 300 if it would pass the parent's right edge.
    if (m_kind == 6 && A.left == 0 && A.top == 0) {
        plat::POINT cursor;
        if (plat::GetCursorPos(&cursor))
            R = plat::RECT { cursor.x, cursor.y, cursor.x + w, cursor.y + h };
    }
    int x = self.left, y = self.top;
    switch (m_kind) {
    case 0:
        // Centred on the owner as the system centres a window (kept inside the work area);
        // without an owner it stays where it was created.
        if (parent)
            CentreOnParent();
        return;
    // Opens to the right of the anchor with one pixel of overlap and changes to the left side if
    // it would pass the parent's right edge. For an anchor from 400 to 600, a width of 250 and a
    // parent ending at 800, 600 + 250 is too far, so x becomes 400 - 250 + 1 = 151. The lower
    // edges are aligned.
    case 2:
        x = A.right - 1;
        if (P.right < A.right + w)
            x = A.left - w + 1;
        y = m_unboundedPlacement ? A.bottom - h : std::max(0, std::min(P.bottom, A.bottom) - h);
        break;
    case 3:
        x = A.left, y = A.top - h;
        break;
    // Drops down from the anchor, aligned left, or right if it would leave the primary screen. On
    // a screen 1920 wide, an anchor from 1800 to 1900 and a width of 300 give x = 1600 and an
    // overlap of -100. DrawBorder uses the sign and size of the overlap to mark the stretch of
    // border that touches the anchor.
    case 4:
        if (A.left + w > plat::GetSystemMetrics(plat::SM_CXSCREEN)) {
            x = A.right - w;
            m_anchorOverlap = A.left - A.right;
        } else {
            x = A.left;
            m_anchorOverlap = A.right - A.left;
        }
        y = A.bottom - 1;
        break;
    case 7:
        x = A.right - w, y = A.bottom;
        break;
    default: { // 1, 5, 6
        int cx = (R.left + R.right) / 2;
        x = P.right < cx + w ? cx - w / 2 : cx;
        int cy = (R.top + R.bottom) / 2;
        // Starts at the reference's centre if that fits, else centres on it, else ends there. For
        // a parent ending at 600, a centre at 500 and a height of 300, 800 is too low, and so is
        // 350 + 300 = 650, so y becomes 200.
        if (P.bottom < cy + h) {
            y = cy - h / 2;
            if (P.bottom < y + h)
                y = cy - h;
        } else {
            y = cy;
        }
        if (!m_unboundedPlacement)
            y = std::max(0, y);
        break;
    }
    }
    // Only the position is applied: the zero size is ignored because of SWP_NOSIZE, and the redraw
    // is left to OnInitDialog, which draws the content right afterwards.
    SetWindowPos(nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOREDRAW | plat::SWP_NOZORDER);
}

// Stacked settings dialog.

StackedSettingsDialog::StackedSettingsDialog(int kind, int headerIconId, const std::wstring& captionTitle,
                                             int windowIconId, const std::wstring& windowTitle,
                                             const plat::RECT& placement, const plat::RECT& anchor,
                                             plat::mfc::CWnd* parent, bool modalAllowed)
    : SettingsDialog(kind, headerIconId, captionTitle, windowIconId, windowTitle, placement, anchor, parent,
                     modalAllowed)
{
    m_contentPane
        = new StackPaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), kContentPaneId, nullptr, 7, this);
    m_layout = std::make_unique<SettingsDialogLayoutManager>(kind);
    // The dialog becomes at least as wide as its anchor, so a drop-down list is not narrower than
    // the control it belongs to. An empty anchor sets a minimum of 0.
    m_layout->SetMinimumWidth(anchor.right - anchor.left);
}

// Returns the former setting so that the caller can restore it after a temporary change.
bool StackedSettingsDialog::ExchangeFramePainting(bool on)
{
    bool previous = m_paintsFrame;
    SetFramePainting(on);
    return previous;
}

IPane* StackedSettingsDialog::GetPane(int position)
{
    if (position == 6)
        return m_buttonPane;
    if (position == 7)
        return m_contentPane;
    return nullptr;
}

void StackedSettingsDialog::PopulateContent()
{
    if (m_layout)
        m_layout->RegisterPane(7, m_contentPane);
}

// Pop-ups.

namespace {
// An item without values gives 0, which the window's constructor takes as having no header icon.
// The header must supply an item, as it is read without a test.
int HeaderIcon(const IDialogHeaderProperties& header)
{
    const Item* item = header.GetItem();
    return item->values.empty() ? 0 : item->values.front();
}
} // namespace

DropDownPopup::DropDownPopup(plat::mfc::CWnd* parent, IDialog* owner, const plat::RECT& anchor)
    : StackedSettingsDialog(7, 0, L"", 0, L"", plat::RECT {}, anchor, parent, false), m_parent(parent), m_owner(owner)
{
}

DropDownPopup::DropDownPopup(plat::mfc::CWnd* parent, IDialog* owner, int kind, const IDialogHeaderProperties& header,
    const plat::RECT& placement, const plat::RECT& anchor)
    : StackedSettingsDialog(kind, HeaderIcon(header), header.GetItem()->text, HeaderIcon(header),
        header.GetItem()->text, placement, anchor, parent, false)
    , m_parent(parent)
    , m_owner(owner)
{
    // The header's first callback is tied to the help button and is set only if there is one;
    // number 3 below selects the close button.
    if (header.GetFirstCallback())
        SetCaptionButtonCallback(1, header.GetFirstCallback());
    SetCaptionButtonCallback(3, header.GetCloseCallback());
}

bool DropDownPopup::CreateWindow()
{
    // The thin-bordered list window: its one list box is the one the list takes over.
    plat::DialogTemplate popup;
    return LoadTemplate(kPopupListTemplate, popup) && CreateIndirect(&popup, m_parent);
}

bool DropDownPopup::Open(ItemList items, ItemsChangedCallback* callback)
{
    // The list is put into the content pane before the window is created, because OnInitDialog
    // creates and arranges what the pane already holds.
    m_list = CreateDropDownListComponent(m_contentPane, 101, 100, std::move(items), callback);
    return m_list && CreateWindow();
}

bool DropDownPopup::OpenList(const Item* info, ItemList items, ItemsChangedCallback* selection,
                             ItemDeleteCallback* deleteCallback)
{
    // The information text is optional and is left out for null. If one is given but cannot be
    // made, opening fails before a list or a window exists.
    if (info) {
        m_info = CreateAlertAreaDialogComponent(m_contentPane, 101, 80, *info);
        if (!m_info)
            return false;
    }
    m_list = CreateListBoxComponent(m_contentPane, 101, 100, m_kind, selection, deleteCallback, std::move(items));
    return m_list && CreateWindow();
}

bool DropDownPopup::OnInitDialog()
{
    // The base sets the initial focus through the navigation manager; moving it to the list's own
    // window therefore has to follow, so that the keyboard goes straight to the list.
    StackedSettingsDialog::OnInitDialog();
    if (auto* drop = dynamic_cast<ListBoxComponent*>(m_list); drop && drop->List() && drop->List()->m_hWnd)
        plat::SetFocus(drop->List()->m_hWnd);
    return false;
}

// Does not end the window through CDialog as the base does: a pop-up is not modal and is held by
// its owner, so the owner is asked to close it. The plain drop-down, kind 7, asks no callback.
void DropDownPopup::OnCloseButton()
{
    // A header's close callback may keep the pop-up open (non-zero); otherwise it goes.
    if (m_kind == 7 || Request(m_closeCallback) == 0)
        m_owner->CloseAnyPopup();
}

// Pop-ups of a dialog.

PopupShelf::PopupShelf() = default;

PopupShelf::~PopupShelf() { Discard(); }

// Opens a list next to the control that sent the request. It returns false without a callback,
// since a selection would have nowhere to go, or if the list or window cannot be made; the
// half-built pop-up is then destroyed on return.
bool PopupShelf::OpenDropDown(
    plat::mfc::CWnd* parent, IDialog* owner, const ActionEvent& request, ItemList items, ItemsChangedCallback* callback)
{
    if (!callback)
        return false;
    auto popup = std::make_unique<DropDownPopup>(parent, owner, request.controlRect);
    if (!popup->Open(std::move(items), callback))
        return false;
    Show(std::move(popup));
    return true;
}

// Assigning destroys a pop-up still held here on the spot, so the dialogs call Close first, which
// puts the old one aside instead.
void PopupShelf::Show(std::unique_ptr<DropDownPopup> popup) { m_current = std::move(popup); }

// The pop-up may be closing from one of its own handlers, so deleting it here would destroy the
// object whose method is still running. It is hidden, moved to m_closed, and deleted when the
// owner handles the posted message. A second call finds m_current empty and returns false. If the
// owner has no window, the pop-up waits for Discard.
bool PopupShelf::Close(plat::mfc::CWnd& owner)
{
    if (!m_current)
        return false;
    if (m_current->m_hWnd)
        m_current->ShowWindow(plat::SW_HIDE);
    m_closed.push_back(std::move(m_current));
    if (owner.m_hWnd)
        owner.PostMessage(kReleaseMessage);
    return true;
}

void PopupShelf::Release()
{
    // The windows are destroyed while their objects still exist; a window that has already gone is
    // skipped.
    for (auto& popup : m_closed)
        if (popup->m_hWnd && plat::IsWindow(popup->m_hWnd))
            popup->DestroyWindow();
    m_closed.clear();
}

// Deletes open and closed pop-ups at once, without waiting for a message. The dialogs' destructors
// call it first, when no posted message can be relied on any more.
void PopupShelf::Discard()
{
    m_closed.clear();
    m_current.reset();
}

// Dual-pane settings dialog.

BEGIN_MESSAGE_MAP(DualPaneSettingsDialog, SecondaryWindow)
ON_MESSAGE(PopupShelf::kReleaseMessage, OnReleasePopupsMsg)
END_MESSAGE_MAP()

DualPaneSettingsDialog::DualPaneSettingsDialog(int headerIconId, const std::wstring& title, const std::wstring& okText,
    const std::wstring& cancelText, ItemsActionCallback* okCallback, ItemsActionCallback* cancelCallback,
    plat::mfc::CWnd* parent)
    : SecondaryWindow(0, kSettingsTemplate, headerIconId, title, headerIconId, title, parent)
    , m_okText(okText)
    , m_cancelText(cancelText)
    , m_okCallback(okCallback)
    , m_cancelCallback(cancelCallback)
    , m_dualLayout(std::make_unique<DualPaneSettingsDialogLayoutManager>())
{
    m_graphics = std::make_unique<CGraphicsManager>(nullptr);
    m_navigation = std::make_unique<CNavigationManager>(nullptr);
    m_root = std::make_unique<Drawable>(m_graphics->GetDoubleBuffer());
    auto* dialog = static_cast<IDualPaneSettingsDialog*>(this);
    // Positions 8, 9 and 6 mean the left, right and button pane, the same numbers as in GetPane
    // and in the registrations of OnInitDialog. The constructor makes all three, which is why
    // later methods use them without testing for null.
    m_leftPane = new StackPaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), 7900, nullptr, 8, dialog);
    m_rightPane = new StackPaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), 8900, nullptr, 9, dialog);
    m_buttonPane = new PaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), 9000, nullptr, 6, dialog);
    m_okButton = AddButton(plat::IDOK, 94, okText, &m_okAction, nullptr);
    m_cancelButton = AddButton(plat::IDCANCEL, 95, cancelText, nullptr, &m_cancelAction);
}

DualPaneSettingsDialog::~DualPaneSettingsDialog()
{
    m_popups.Discard();
    delete m_leftPane;
    m_leftPane = nullptr;
    delete m_rightPane;
    m_rightPane = nullptr;
    delete m_buttonPane;
    m_buttonPane = nullptr;
    m_navigation.reset();
    m_graphics.reset();
    m_root.reset();
}

// Pass either ok or cancel; cancel is used only if ok is null. The text is set after the pane has
// accepted the button. A refused button is deleted and null returned, so users of m_okButton and
// m_cancelButton test them first.
PushButtonComponent* DualPaneSettingsDialog::AddButton(
    int controlId, int position, const std::wstring& text, DialogOkCallback* ok, DialogCancelCallback* cancel)
{
    Item item(0, 0, L"");
    item.values = { 0 };
    auto* button = new PushButtonComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), controlId, m_buttonPane,
        item, ok ? static_cast<ItemsActionCallback*>(ok) : cancel);
    if (!m_buttonPane->AddComponent(button, position)) {
        delete button;
        return nullptr;
    }
    button->SetItem(Item(0, 0, text));
    return button;
}

int DualPaneSettingsDialog::Request(ItemsActionCallback* callback)
{
    return SecondaryWindow::Request(
        callback, static_cast<IDualPaneSettingsDialog*>(this), static_cast<IStatefulWidget<ItemList>*>(this));
}

int DualPaneSettingsDialog::OnOkRequest() { return EndUnlessVetoed(Request(m_okCallback), true); }

int DualPaneSettingsDialog::OnCancelRequest() { return EndUnlessVetoed(Request(m_cancelCallback), false); }

// Runs the action object that the Cancel button also has, so the caption's close button behaves
// like Cancel.
void DualPaneSettingsDialog::OnCloseButton() { m_cancelAction.Execute(nullptr, nullptr); }
void DualPaneSettingsDialog::OnHelpButton() { Request(m_helpCallback); }
void DualPaneSettingsDialog::OnThirdButton() { Request(m_thirdCallback); }

void DualPaneSettingsDialog::SetNavigationActive(bool active)
{
    if (m_navigation)
        m_navigation->SetKeyboardMode(active);
}

void DualPaneSettingsDialog::OnClientResizing(const plat::RECT& client)
{
    m_root->SetRect(plat::RECT { 0, 0, client.right - client.left, client.bottom - client.top });
    m_graphics->ResizeBuffer(nullptr);
}

void DualPaneSettingsDialog::OnClientResized(const plat::RECT& client)
{
    if (m_dualLayout && m_dualLayout->IsBound())
        m_dualLayout->ApplyContainerSize(client.right - client.left, client.bottom - client.top);
    m_graphics->Present(nullptr);
}

void DualPaneSettingsDialog::RefreshContent()
{
    m_dialogFlag = false;
    RurorContent();
}

void DualPaneSettingsDialog::RurorContent()
{
    m_leftPane->Draw();
    m_rightPane->Draw();
    m_buttonPane->Draw();
    m_graphics->Present(nullptr);
}

// The results match SettingsDialog's: 0 for OK, 1 for Cancel, 2 for anything else.
int DualPaneSettingsDialog::ShowModal()
{
    plat::INT_PTR result = DoModal();
    return result == plat::IDOK ? 0 : result == plat::IDCANCEL ? 1 : 2;
}

void DualPaneSettingsDialog::Close() { CloseFromAnyThread(); }

void DualPaneSettingsDialog::SetOkEnabled(bool enabled)
{
    Window::SetOkEnabled(enabled);
    if (m_okButton)
        m_okButton->SetEnabled(enabled);
}

void DualPaneSettingsDialog::SetClosable(bool closable)
{
    Window::SetClosable(closable);
    if (m_cancelButton)
        m_cancelButton->SetEnabled(closable);
}

IPane* DualPaneSettingsDialog::GetPane(int position)
{
    switch (position) {
    case 6:
        return m_buttonPane;
    case 8:
        return m_leftPane;
    case 9:
        return m_rightPane;
    default:
        return nullptr;
    }
}

// Unlike in SettingsDialog, only 0 and 3 select the close button here; other unknown numbers are
// ignored.
void DualPaneSettingsDialog::SetCaptionButtonCallback(int button, ItemsActionCallback* callback)
{
    if (button == 1)
        m_helpCallback = callback;
    else if (button == 2)
        m_thirdCallback = callback;
    else if (button == 0 || button == 3)
        m_closeCallback = callback;
}

void DualPaneSettingsDialog::OpenDropDownList(
    const ActionEvent& request, ItemList items, ItemsChangedCallback* callback)
{
    ClosePopup();
    if (m_hWnd)
        m_popups.OpenDropDown(this, this, request, std::move(items), callback);
}

void DualPaneSettingsDialog::ClosePopup() { m_popups.Close(*this); }

plat::LRESULT DualPaneSettingsDialog::OnReleasePopupsMsg(WPARAM, LPARAM)
{
    m_popups.Release();
    return 0;
}

bool DualPaneSettingsDialog::OnInitDialog()
{
    m_graphics->SetWindow(m_hWnd);
    m_navigation->SetWindow(m_hWnd);
    SecondaryWindow::OnInitDialog();
    RECT provisional { 5, 5, 15, 15 };
    m_leftPane->CreateAt(m_hWnd, provisional);
    // All three panes have to be registered before Initialize binds the layout to the window.
    m_dualLayout->RegisterPane(8, m_leftPane);
    m_rightPane->CreateAt(m_hWnd, provisional);
    m_dualLayout->RegisterPane(9, m_rightPane);
    m_dualLayout->RegisterPane(6, m_buttonPane);
    m_buttonPane->CreateAt(m_hWnd, RECT { 2, 29, 498, 296 });
    m_dualLayout->Initialize(m_hWnd, m_root.get());
    m_navigation->SetNavigateLayout(m_dualLayout.get());
    m_leftPane->ArrangeChildren();
    m_rightPane->ArrangeChildren();
    // The states may have been set before the window existed; going through the overrides applies
    // them to the buttons as well.
    static_cast<IWindow*>(this)->SetOkEnabled(m_okEnabled);
    static_cast<IWindow*>(this)->SetClosable(m_closable);
    m_buttonPane->ArrangeChildren();
    // Centring needs the final size, and showing comes last so that the user does not see the
    // window change size or jump.
    m_dualLayout->FitWindow(m_hWnd);
    CentreOnParent();
    Show(true);
    m_navigation->FocusInitial();
    return false;
}

// Three-button settings dialog.

SettingsDialog3b::SettingsDialog3b(int kind, int headerIconId, const std::wstring& captionTitle, int windowIconId,
    const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor, plat::mfc::CWnd* parent,
    bool modalAllowed)
    : SettingsDialog(
        kind, headerIconId, captionTitle, windowIconId, windowTitle, placement, anchor, parent, modalAllowed)
    , m_restoreAction(std::make_unique<DialogRestoreCallback>(this))
{
    // Lets Place keep a negative y instead of raising it to 0, as on a monitor above the primary
    // one. In kind 2, an anchor ending at 200 and a height of 300 then give y = -100.
    m_unboundedPlacement = true;
}

SettingsDialog3b::~SettingsDialog3b() = default;

// Adds the third button, index 2, and leaves the others to the base. As there, a button pane must
// exist, and the callback is stored only if the pane accepts the button.
void SettingsDialog3b::AddButton(int index, ItemsActionCallback* callback, int position)
{
    if (index != 2) {
        SettingsDialog::AddButton(index, callback, position);
        return;
    }
    if (!m_buttonPane)
        return;
    Item item(0, 0, L"");
    auto* button = new PushButtonComponent(
        m_graphics->GetDoubleBuffer(), m_navigation.get(), 4, m_buttonPane, item, m_restoreAction.get());
    if (!m_buttonPane->AddComponent(button, position)) {
        delete button;
        return;
    }
    m_restoreCallback = callback;
    m_restoreButton = button;
}

void SettingsDialog3b::SetButtonCallback(int index, ItemsActionCallback* callback)
{
    if (index == 2)
        m_restoreCallback = callback;
    else
        SettingsDialog::SetButtonCallback(index, callback);
}

IPushButton* SettingsDialog3b::GetButton(int index)
{
    return index == 2 ? m_restoreButton : SettingsDialog::GetButton(index);
}

// Ends with IDOK like the OK button, so ShowModal returns 0 for both. A caller can tell them apart
// only by which callback was run.
int SettingsDialog3b::OnAlternateOkRequest() { return EndUnlessVetoed(Request(m_restoreCallback), true); }

StackedSettingsDialog3b::StackedSettingsDialog3b(int kind, int headerIconId, const std::wstring& captionTitle,
    int windowIconId, const std::wstring& windowTitle, const plat::RECT& placement, const plat::RECT& anchor,
    plat::mfc::CWnd* parent, bool modalAllowed)
    : SettingsDialog3b(
        kind, headerIconId, captionTitle, windowIconId, windowTitle, placement, anchor, parent, modalAllowed)
{
    // Sets up the same pane and layout as StackedSettingsDialog. This class derives from the
    // three-button dialog instead and shares none of that code, so a change to one usually belongs
    // in the other too.
    m_contentPane
        = new StackPaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(), kContentPaneId, nullptr, 7, this);
    m_layout = std::make_unique<SettingsDialogLayoutManager>(kind);
    m_layout->SetMinimumWidth(anchor.right - anchor.left);
}

bool StackedSettingsDialog3b::ExchangeFramePainting(bool on)
{
    bool previous = m_paintsFrame;
    SetFramePainting(on);
    return previous;
}

IPane* StackedSettingsDialog3b::GetPane(int position)
{
    if (position == 6)
        return m_buttonPane;
    if (position == 7)
        return m_contentPane;
    return nullptr;
}

void StackedSettingsDialog3b::PopulateContent()
{
    // OnInitDialog calls this before the layout is initialized, so the pane is known when the
    // layout is bound.
    if (m_layout)
        m_layout->RegisterPane(7, m_contentPane);
}

} // namespace qelan
