#include "toolkit/controls/TextLinkControls.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

Gp::RectF ToRectF(const Gp::Rect& r)
{
    return Gp::RectF(static_cast<Gp::REAL>(r.X), static_cast<Gp::REAL>(r.Y), static_cast<Gp::REAL>(r.Width),
                     static_cast<Gp::REAL>(r.Height));
}

Gp::RectF ToRectF(const RECT& r)
{
    return Gp::RectF(static_cast<Gp::REAL>(r.left), static_cast<Gp::REAL>(r.top),
                     static_cast<Gp::REAL>(r.right - r.left), static_cast<Gp::REAL>(r.bottom - r.top));
}

RECT Truncate(const Gp::RectF& b)
{
    int x = static_cast<int>(b.X), y = static_cast<int>(b.Y);
    return RECT { x, y, x + static_cast<int>(b.Width), y + static_cast<int>(b.Height) };
}

} // namespace

// Clickable text.

ClickableTextControl::ClickableTextControl(IDoubleBuffer* host, Component* owner, const std::wstring& text,
                                           const LinkPayload& payload, std::function<void()> click,
                                           std::function<void(LinkPayload)> payloadClick, bool centredVertically,
                                           bool centredHorizontally, bool iconIndent)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_text(text)
    , m_centredVertically(centredVertically)
    , m_centredHorizontally(centredHorizontally)
    , m_usesPayload(true)
    , m_payload(payload)
    , m_iconIndent(iconIndent)
    , m_payloadClick(std::move(payloadClick))
{
}

ClickableTextControl::ClickableTextControl(IDoubleBuffer* host, Component* owner, std::function<void()> click,
                                           bool centredVertically, bool centredHorizontally, bool iconIndent)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_centredVertically(centredVertically)
    , m_centredHorizontally(centredHorizontally)
    , m_iconIndent(iconIndent)
{
}

ClickableTextControl::~ClickableTextControl() = default;

bool ClickableTextControl::Create(plat::mfc::CWnd* parent, const RECT& rect, plat::UINT id)
{
    bool created = BaseButtonControl::Create(rect, parent, id);
    SetRect(rect);
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(m_text);
    return created;
}

void ClickableTextControl::SetText(const std::wstring& text)
{
    m_text = text;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(text);
    Redraw();
}

Gp::Rect ClickableTextControl::GetTextArea() const
{
    return Gp::Rect(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top - 1);
}

void ClickableTextControl::MakeFormat(Gp::StringFormat& format) const
{
    format.SetAlignment(m_centredHorizontally ? Gp::StringAlignmentCenter : Gp::StringAlignmentNear);
    format.SetLineAlignment(m_centredVertically ? Gp::StringAlignmentCenter : Gp::StringAlignmentFar);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

Gp::RectF ClickableTextControl::MeasureTextBox()
{
    if (m_dirty)
        LoadSkin();
    Gp::Graphics* g = Graphics();
    Gp::RectF box;
    if (!g || !m_font)
        return box;
    Gp::StringFormat format;
    MakeFormat(format);
    g->MeasureString(m_text.c_str(), static_cast<plat::INT>(m_text.size()), m_font.get(), ToRectF(GetTextArea()),
                     &format, &box);
    if (m_iconIndent)
        box.X += 20;
    return box;
}

int ClickableTextControl::GetContentWidth()
{
    if (m_dirty)
        LoadSkin();
    Gp::Graphics* g = Graphics();
    int indent = m_iconIndent ? 20 : 0;
    if (!g || !m_font)
        return 1 + indent;
    int h = MeasureLineHeight(g, m_font.get());
    Gp::StringFormat format(Gp::StringFormatFlagsNoWrap);
    Gp::RectF box;
    g->MeasureString(m_text.c_str(), static_cast<plat::INT>(m_text.size()), m_font.get(),
                     Gp::RectF(0, 0, 400.0f, static_cast<Gp::REAL>(h)), &format, &box);
    return static_cast<int>(box.Width) + 1 + indent;
}

RECT ClickableTextControl::GetFocusRect() { return Truncate(MeasureTextBox()); }

void ClickableTextControl::OnClicked()
{
    if (!m_usesPayload) {
        BaseButtonControl::OnClicked();
        return;
    }
    LinkPayload copy = m_payload;
    m_payloadClick(copy); // an empty callable throws std::bad_function_call
}

void ClickableTextControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000010, m_drawState, m_mouseState);
    m_textArea = Skin()->GetGdiplusColor(0x80000011, m_drawState, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(32, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(32, m_drawState, m_mouseState));
}

void ClickableTextControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    if (m_font) {
        Gp::StringFormat format;
        MakeFormat(format);
        Gp::RectF box = MeasureTextBox();
        int h = MeasureLineHeight(g, m_font.get());
        if (h > 0) {
            int n = GetTextArea().Height / h;
            Gp::REAL height = static_cast<Gp::REAL>(n * h);
            Gp::RectF area(box.X, box.Y + box.Height - height, box.Width, height);
            Gp::SolidBrush tint { Gp::Color(m_textArea) };
            g->FillRectangle(&tint, area);
            Gp::SolidBrush text { Gp::Color(m_textColor) };
            g->DrawString(m_text.c_str(), static_cast<plat::INT>(m_text.size()), m_font.get(), area, &format, &text);
        }
    }
    DrawFocusFrame(g);
}

void ClickableTextControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    PlaceWindow(Truncate(MeasureTextBox()));
}

// Info headers.

InfoHeaderControl::InfoHeaderControl()
    : m_bandColor(Skin()->GetGdiplusColor(0x80000016, 5, 2))
    , m_ruleColor(Skin()->GetGdiplusColor(45, 5, 2))
{
}

InfoHeaderControl::~InfoHeaderControl() = default;

int InfoHeaderControl::ScaleIndent() { return ScaleX(20) + ScaleX(20); }

void InfoHeaderControl::SetHeaderItem(const Item& item)
{
    if (&item != &m_item)
        m_item = item;
    if (auto* control = dynamic_cast<Control*>(this))
        control->Draw();
}

void InfoHeaderControl::DrawBand(Gp::Graphics* graphics, const RECT& rect)
{
    if (!graphics)
        return;
    Gp::SolidBrush fill { Gp::Color(m_bandColor) };
    graphics->FillRectangle(&fill, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    Gp::Pen pen(Gp::Color(m_ruleColor), 1.0f);
    graphics->DrawLine(&pen, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1);
}

void InfoHeaderControl::DrawIcon(Gp::Graphics* graphics, plat::POINT at)
{
    if (!graphics || m_item.values.empty() || m_item.values.front() == 0)
        return;
    std::unique_ptr<Gp::Bitmap> icon(Skin()->GetImage(m_item.values.front(), 2, 5, 2));
    if (icon)
        graphics->DrawImage(icon.get(), Gp::Rect(at.x, at.y, ScaleX(20), ScaleY(20)));
}

RECT InfoHeaderControl::TextRectFor(const RECT& rect)
{
    int x = rect.left + GetTextIndent();
    return RECT { x, rect.top, rect.right, rect.top + (m_band.bottom - m_band.top) };
}

void InfoHeaderControl::MakeHeaderFormat(Gp::StringFormat& format)
{
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

std::wstring InfoHeaderControl::HeaderText() const
{
    std::wstring text = m_item.text;
    auto tagAt = [&text](std::size_t at, const wchar_t* tag) {
        for (std::size_t i = 0; tag[i]; ++i)
            if (at + i >= text.size()
                || static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(text[at + i]))) != tag[i])
                return std::size_t { 0 };
        return std::wcslen(tag);
    };
    for (std::size_t at = text.find(L'<'); at != std::wstring::npos; at = text.find(L'<', at + 1)) {
        std::size_t length = tagAt(at, L"<BR/>");
        if (!length)
            length = tagAt(at, L"<BR>");
        if (length)
            text.replace(at, length, 1, L'\n');
    }
    return text;
}

std::wstring InfoHeaderControl::FittedHeaderText(Gp::Graphics* g, Gp::Font* font, const RECT& box) const
{
    std::wstring text = HeaderText();
    const Gp::REAL width = static_cast<Gp::REAL>(box.right - box.left);
    const Gp::REAL height = static_cast<Gp::REAL>(box.bottom - box.top);
    if (!g || !font || width <= 0 || height <= 0 || text.find(L'\n') == std::wstring::npos)
        return text;
    // Drawing ends the last line of a cut paragraph in an ellipsis, but a line break after the
    // last line that fits would drop the lines under it without one: such a text is cut here.
    Gp::StringFormat format;
    MakeHeaderFormat(format);
    auto fits = [&](const std::wstring& part) {
        Gp::RectF measured;
        g->MeasureString(
            part.c_str(), static_cast<plat::INT>(part.size()), font, Gp::RectF(0, 0, width, 0), &format, &measured);
        return measured.Height <= height;
    };
    if (fits(text))
        return text;
    // The paragraphs that fit whole end at `end`, before the first one that does not.
    std::size_t end = std::wstring::npos;
    for (std::size_t next = text.find(L'\n'); next != std::wstring::npos && fits(text.substr(0, next));
         next = text.find(L'\n', next + 1))
        end = next;
    if (end == std::wstring::npos) // the first paragraph itself is too long: it is cut with its ellipsis
        return text.substr(0, text.find(L'\n'));
    const std::size_t following = text.find(L'\n', end + 1);
    if (fits(text.substr(0, end) + L"\nLyph")) // the next paragraph starts in the band and is cut in it
        return text.substr(0, following);
    return text.substr(0, end) + L"\u2026";
}

void InfoHeaderControl::DrawHeader(Gp::Graphics* g, const RECT& rect, Gp::ARGB textColor, Gp::Font* font)
{
    // The band is drawn at the top of the window, as high as the header band; a window taller
    // than its band (an information row with its button inside) leaves the rest to the row.
    RECT band = rect;
    const int bandHeight = m_band.bottom - m_band.top;
    if (bandHeight > 0 && rect.top + bandHeight < rect.bottom)
        band.bottom = rect.top + bandHeight;
    DrawBand(g, band);
    DrawIcon(g, plat::POINT { rect.left + ScaleX(14), rect.top + ScaleY(10) });
    RECT t = TextRectFor(rect);
    if (t.bottom <= t.top || t.right <= t.left)
        return;
    Gp::StringFormat format;
    MakeHeaderFormat(format);
    Gp::SolidBrush brush { Gp::Color(textColor) };
    // Lines the band cannot hold are cut, the last one shown ending in an ellipsis.
    const std::wstring text = FittedHeaderText(g, font, t);
    g->DrawString(text.c_str(), static_cast<plat::INT>(text.size()), font, ToRectF(t), &format, &brush);
}

StaticInfoHeaderControl::StaticInfoHeaderControl(IDoubleBuffer* host, Component* owner, const Item& item)
    : BaseStaticControl(host, owner)
    , m_textColor(Skin()->GetGdiplusColor(43, 5, 2))
    , m_font(Skin()->GetFont(43, 5, 2))
{
    m_item = item;
}

StaticInfoHeaderControl::~StaticInfoHeaderControl() = default;

bool StaticInfoHeaderControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseStaticControl::Create(rect, parent, id);
    SetRect(rect);
    return created;
}

void StaticInfoHeaderControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    DrawHeader(g, m_rect, m_textColor, m_font.get());
}

ClickableInfoHeaderControl::ClickableInfoHeaderControl(IDoubleBuffer* host, Component* owner, const Item& item,
                                                       std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_textColor(Skin()->GetGdiplusColor(44, 5, 2))
    , m_font(Skin()->GetFont(44, 5, 2))
{
    m_item = item;
}

ClickableInfoHeaderControl::~ClickableInfoHeaderControl() = default;

bool ClickableInfoHeaderControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseButtonControl::Create(rect, parent, id);
    SetRect(rect);
    return created;
}

void ClickableInfoHeaderControl::LoadSkin()
{
    m_textColor = Skin()->GetGdiplusColor(44, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(44, m_drawState, m_mouseState));
}

void ClickableInfoHeaderControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    DrawHeader(g, m_rect, m_textColor, m_font.get());
    DrawFocusFrame(g);
}

void ClickableInfoHeaderControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    Gp::Graphics* g = Graphics();
    if (!g || !m_font) {
        PlaceWindow(rect);
        return;
    }
    Gp::StringFormat format;
    MakeHeaderFormat(format);
    Gp::RectF box;
    const RECT area = GetTextRect();
    const std::wstring text = FittedHeaderText(g, m_font.get(), area);
    g->MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), m_font.get(), ToRectF(area), &format, &box);
    PlaceWindow(Truncate(box));
}

} // namespace qelan
