/*
 * Gives the toolkit's static controls their behaviour: a shared base, a control that stacks skin
 * images around its centre, and a control that draws framed text in one of seven styles. The
 * windows are native statics, but what the user sees comes from Draw, which paints through GDI+.
 * Requests that may come from another thread are posted to the window, and the handlers then call
 * the direct methods. Semaphores carry a handshake in which ResetComposition clears the content
 * under the paint lock and Acknowledge returns one unit. The text itself lives in m_text under a
 * mutex, and the window's own text is only a copy of it.
 */
#include "toolkit/controls/StaticControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Handle.h"

#include <algorithm>

namespace qelan {

namespace {

constexpr plat::UINT kMsgTakeText = plat::WM_USER + 51;

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

} // namespace

BEGIN_MESSAGE_MAP(BaseStaticControl, plat::mfc::CStatic)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(kMsgEnable, OnEnableMsg)
ON_MESSAGE(kMsgShow, OnShowMsg)
ON_MESSAGE(kMsgAcknowledge, OnAcknowledgeMsg)
ON_MESSAGE(kMsgRedraw, OnRedrawMsg)
END_MESSAGE_MAP()

BaseStaticControl::BaseStaticControl(IDoubleBuffer* host, Component* owner)
    : Control(host, owner)
{
    // A single unit makes this a lock. A semaphore has no owning thread, so a thread that waits on
    // it twice without a release blocks itself.
    m_paintLock = plat::CreateSemaphoreW(1, 1, nullptr);
    // Starts full. Units taken from it are work not yet answered, so a full count means that
    // nothing is outstanding.
    m_pending = plat::CreateSemaphoreW(100000, 100000, nullptr);
    m_idle = plat::CreateSemaphoreW(1, 1, nullptr);
}

BaseStaticControl::~BaseStaticControl()
{
    // The window goes first, because its acknowledge handler still uses the semaphores closed
    // below.
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
    for (plat::HANDLE* h : { &m_paintLock, &m_pending, &m_idle })
        if (*h) {
            plat::CloseHandle(*h);
            *h = nullptr;
        }
}

bool BaseStaticControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    return CStatic::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::SS_CENTERIMAGE | plat::SS_OWNERDRAW, rect,
                           parent, id);
}

// States 0 and 4 count as disabled. Disabling from the initial state 5 gives 4, and enabling again
// gives 1, not 5. A call that does not change the look only records m_enabled, so enabling in
// state 5 neither reloads nor redraws.
void BaseStaticControl::SetEnabled(bool enable)
{
    m_enabled = enable;
    bool changed = false;
    bool disabledLook = m_drawState == 0 || m_drawState == 4;
    if (enable && disabledLook) {
        if (m_hWnd && plat::IsWindow(m_hWnd))
            EnableWindow(true);
        m_drawState = 1;
        changed = true;
    } else if (!enable && !disabledLook) {
        if (m_hWnd && plat::IsWindow(m_hWnd))
            EnableWindow(false);
        m_drawState = 4;
        changed = true;
    }
    if (changed) {
        // The draw state goes into the skin lookup, so images loaded for the old state have to be
        // fetched again.
        m_dirty = 1;
        Redraw();
    }
}
void BaseStaticControl::PostSetEnabled(bool enable)
{
    // Without a window the request is dropped, and m_enabled keeps its old value.
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgEnable, enable ? 1 : 0);
}

void BaseStaticControl::PostSetVisible(bool visible)
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgShow, visible ? 1 : 0);
}

void BaseStaticControl::PostRedraw()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgRedraw);
}

// The caller must not already hold m_paintLock, since the wait has no time limit. The lock is
// released before the acknowledgement, so whoever waits for the answer finds the content already
// cleared.
void BaseStaticControl::ResetComposition()
{
    plat::WaitForSingleObject(m_paintLock, plat::INFINITE);
    ClearComposition();
    plat::ReleaseSemaphore(m_paintLock, 1, nullptr);
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgAcknowledge);
    else
        Acknowledge(); // no window to answer: give the producer's unit back here
}

void BaseStaticControl::ApplyVisibility()
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return;
    ShowInZOrder(m_hWnd, m_visible);
}

plat::LRESULT BaseStaticControl::OnEnableMsg(plat::WPARAM w, plat::LPARAM)
{
    SetEnabled(w == 1);
    return 1;
}

plat::LRESULT BaseStaticControl::OnShowMsg(plat::WPARAM w, plat::LPARAM)
{
    // Set before ApplyVisibility, which reads m_visible to decide what to do with the window.
    m_visible = w == 1;
    ApplyVisibility();
    return 1;
}

// Returns one unit to m_pending and, if that was the last one owed, signals m_idle. A previous
// count of 99999 means the counter is now back at its full 100000; a previous count of 99998
// leaves one unit owed and m_idle untouched. With the counter already full the release fails and
// nothing else happens.
void BaseStaticControl::Acknowledge()
{
    plat::LONG previous = 0;
    if (plat::ReleaseSemaphore(m_pending, 1, &previous) && previous == 99999)
        plat::ReleaseSemaphore(m_idle, 1, nullptr);
}

plat::LRESULT BaseStaticControl::OnAcknowledgeMsg(plat::WPARAM, plat::LPARAM)
{
    Acknowledge();
    return 1;
}

plat::LRESULT BaseStaticControl::OnRedrawMsg(plat::WPARAM, plat::LPARAM)
{
    Redraw();
    return 1;
}

// Illustration.

IllustrationControl::IllustrationControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
}

IllustrationControl::~IllustrationControl() = default;

bool IllustrationControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id)
{
    // With top 20 and left 10 this gives left 10, top 20, right 110, bottom 120.
    RECT r { left, top, left + 100, top + 100 };
    bool created = BaseStaticControl::Create(r, parent, id);
    SetRect(r);
    return created;
}

void IllustrationControl::SetImages(const std::vector<std::uint16_t>& ids)
{
    if (&ids != &m_ids)
        m_ids = ids;
    // Marks the loaded bitmaps as stale, so that they are rebuilt from the new ids.
    m_dirty = 1;
    Redraw();
}

// The widest image in its own pixels, before the scaling that Draw applies; 0 if no image loaded.
// A dirty control loads first, so the answer fits the current ids even before a paint.
int IllustrationControl::GetContentWidth()
{
    if (m_dirty)
        LoadSkin();
    int w = 0;
    for (auto& image : m_images)
        if (image)
            w = std::max(w, static_cast<int>(image->GetWidth()));
    return w;
}

int IllustrationControl::GetContentHeight()
{
    if (m_dirty)
        LoadSkin();
    int h = 0;
    for (auto& image : m_images)
        if (image)
            h = std::max(h, static_cast<int>(image->GetHeight()));
    return h;
}

void IllustrationControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000002, 1, 2);
    m_images.clear();
    // An id without an image leaves a null entry, which the readers of m_images skip. The bitmaps
    // returned are owned by the list.
    for (std::uint16_t id : m_ids)
        m_images.emplace_back(Skin()->GetImage(id, 10, m_drawState, m_mouseState));
}

void IllustrationControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    int W = m_rect.right - m_rect.left, H = m_rect.bottom - m_rect.top;
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, m_rect.left, m_rect.top, W, H);
    // Later ids are painted over earlier ones, each centred by itself. In a width of 100, an image
    // 40 wide starts 30 from the left, and one 140 wide starts at -20 and overhangs both sides
    // equally.
    for (auto& image : m_images) {
        if (!image)
            continue;
        int w = ScaleX(static_cast<int>(image->GetWidth())), h = ScaleX(static_cast<int>(image->GetHeight()));
        g->DrawImage(image.get(), Gp::Rect(m_rect.left + (W - w) / 2, m_rect.top + (H - h) / 2, w, h));
    }
}

// Static text.

namespace {

struct TextStyle {
    unsigned font, text, background, border;
    bool centre, wraps;
};

// Maps a style to its skin elements and text layout. Style 6 names the same element for background
// and border, so its frame blends into the fill. Style 0 takes the default branch, which differs
// from style 3 only in the text colour.
TextStyle StyleOf(int style)
{
    switch (style) {
    case 1:
        return { 57, 57, 0x8000001C, 58, true, false };
    case 2:
        return { 55, 55, 0x8000001B, 56, false, true };
    case 3:
        return { 55, 31, 0x8000001B, 56, false, false };
    case 4:
        return { 63, 63, 0x8000001F, 64, true, false };
    case 5:
        return { 61, 61, 0x8000001E, 62, false, true };
    case 6:
        return { 61, 61, 0x8000001E, 0x8000001E, false, true };
    default:
        return { 55, 55, 0x8000001B, 56, false, false };
    }
}

} // namespace

BEGIN_MESSAGE_MAP(StaticTextControl, BaseStaticControl)
ON_MESSAGE(kMsgTakeText, OnTakeText)
END_MESSAGE_MAP()

StaticTextControl::StaticTextControl(IDoubleBuffer* host, Component* owner, const std::wstring& text, int style,
                                     bool indentFlag)
    : BaseStaticControl(host, owner)
    , m_style(style >= 1 && style <= 6 ? style : 0)
    , m_text(text)
    , m_indent(indentFlag ? 20 : 0)
    , m_indentFlag(indentFlag)
{
    // Fonts and colours are fetched once, with fixed states, so disabling the control or moving
    // the mouse over it does not change them.
    TextStyle s = StyleOf(m_style);
    m_background = Skin()->GetGdiplusColor(s.background, 5, 2);
    m_textColor = Skin()->GetGdiplusColor(s.text, 5, 2);
    m_border = Skin()->GetGdiplusColor(s.border, 5, 2);
    m_font.reset(Skin()->GetFont(s.font, 5, 2));
}

StaticTextControl::~StaticTextControl() = default;

bool StaticTextControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseStaticControl::Create(rect, parent, id);
    // A text set before the control had its window is given to the window now, so that what
    // reads the window's text (a script awaiting it) sees what the control draws.
    if (created && m_hWnd)
        SetWindowText(GetText());
    SetRect(rect);
    return created;
}

// Returns a copy, so that a caller can measure or draw it while another thread replaces m_text.
std::wstring StaticTextControl::GetText()
{
    std::lock_guard lock(m_textLock);
    return m_text;
}

void StaticTextControl::SetText(const std::wstring& text)
{
    {
        // The lock ends with this block. Drawing takes it again through GetText, and std::mutex
        // must not be locked twice by one thread.
        std::lock_guard lock(m_textLock);
        if (text == m_text)
            return;
        m_text = text;
    }
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        SetWindowText(text);
        Redraw();
    }
}

// Stores the text at once but leaves the window to its own thread. The message carries no text:
// after two quick calls with A and then B, both messages read B.
void StaticTextControl::PostSetText(const std::wstring& text)
{
    {
        std::lock_guard lock(m_textLock);
        if (text == m_text)
            return;
        m_text = text;
    }
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        PostMessage(kMsgTakeText);
        PostMessage(kMsgRedraw);
    }
}

plat::LRESULT StaticTextControl::OnTakeText(plat::WPARAM, plat::LPARAM)
{
    SetWindowText(GetText());
    return 1;
}

void StaticTextControl::ClearComposition()
{
    {
        std::lock_guard lock(m_textLock);
        m_text.clear();
    }
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(L"");
}

// The space kept free around the text. The vertical parts matter to GetPreferredHeight, which adds
// them to the measured text.
StaticTextControl::Insets StaticTextControl::TextInsets() const
{
    switch (m_style) {
    case 4:
        return { ScaleX(8), ScaleX(16) + 2 * ScaleX(4), 0, 0 };
    case 5:
        return { ScaleX(8), 3, 4, 4 };
    case 6:
        return { ScaleX(8), ScaleX(4), 0, 4 };
    default:
        return { m_indent, ScaleX(7), 0, 0 };
    }
}

void StaticTextControl::MakeFormat(Gp::StringFormat& format) const
{
    TextStyle s = StyleOf(m_style);
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    format.SetLineAlignment(s.centre ? Gp::StringAlignmentCenter : Gp::StringAlignmentNear);
    format.SetFormatFlags(s.wraps ? 0 : Gp::StringFormatFlagsNoWrap);
}

void StaticTextControl::Draw()
{
    if (!m_visible)
        return;
    Gp::Graphics* g = Graphics();
    if (!g)
        return;
    bool whole = m_style >= 4;
    RECT bg = m_rect, border = m_rect;
    // Styles 0 to 3 leave the indent and a right margin unpainted. If ScaleX(7) is 7, a control
    // from 0 to 200 with indent 20 fills 20 to 193, and the frame's right line falls on 192, the
    // last filled column.
    if (!whole) {
        bg.left += m_indent;
        bg.right -= ScaleX(7);
        border.left += m_indent;
        border.right -= ScaleX(7) + 1;
        border.bottom -= 1;
    }
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, bg.left, bg.top, bg.right - bg.left, bg.bottom - bg.top);
    Insets in = TextInsets();
    Gp::RectF box(static_cast<Gp::REAL>(m_rect.left + in.left), static_cast<Gp::REAL>(m_rect.top + in.top),
                  static_cast<Gp::REAL>(m_rect.right - in.right - m_rect.left - in.left),
                  static_cast<Gp::REAL>(m_rect.bottom - in.bottom - m_rect.top - in.top));
    Gp::StringFormat format;
    MakeFormat(format);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    std::wstring t = GetText();
    g->DrawString(t.c_str(), static_cast<plat::INT>(t.size()), m_font.get(), box, &format, &text);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawRectangle(&pen, border.left, border.top, border.right - border.left, border.bottom - border.top);
}

int StaticTextControl::GetContentWidth()
{
    Gp::Graphics* g = Graphics();
    if (!g)
        return m_indent + ScaleX(7) + 1;
    int h = MeasureLineHeight(g, m_font.get());
    Gp::StringFormat format(Gp::StringFormatFlagsNoWrap);
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    Gp::RectF box;
    std::wstring t = GetText();
    g->MeasureString(t.c_str(), static_cast<plat::INT>(t.size()), m_font.get(),
                     Gp::RectF(0, 0, static_cast<Gp::REAL>(ScaleX(400)), static_cast<Gp::REAL>(h)), &format, &box);
    // The cast drops the fraction and the final 1 makes up for it. With indent 20, a measured 57.6
    // and a margin of 7, the result is 85.
    return m_indent + static_cast<int>(box.Width) + ScaleX(7) + 1;
}

int StaticTextControl::GetPreferredHeight(int width)
{
    Gp::Graphics* g = Graphics();
    Insets in = TextInsets();
    if (!g)
        return in.top + in.bottom + 1;
    Gp::StringFormat format;
    MakeFormat(format);
    Gp::RectF box;
    std::wstring t = GetText();
    g->MeasureString(t.c_str(), static_cast<plat::INT>(t.size()), m_font.get(),
                     Gp::RectF(0, 0, static_cast<Gp::REAL>(width - in.left - in.right), 400.0f), &format, &box);
    // Both ends are truncated before subtracting, and 1 is added for the lost fraction. In style 5
    // a text measured from 0 to 26.6 gives 4 + 4 + 26 + 1 = 35.
    return in.top + in.bottom + (static_cast<int>(box.Y + box.Height) - static_cast<int>(box.Y)) + 1;
}

} // namespace qelan
