#include "toolkit/controls/LayoutButtonControls.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr int kMargin = 5;
constexpr int kOverlayGap = 12;
constexpr int kOverlayBottom = 9;
constexpr unsigned kBackgroundElement = 0x8000000F;
constexpr unsigned kTextElement = 29;
constexpr unsigned kBorderElement = 30;

int OverlaySize() { return 24 + ScaleX(12) - 12; }

bool IsSeparatorAt(const std::wstring& s, std::size_t& length)
{
    for (const wchar_t* tag : { L"<br>", L"<BR>", L"<BR/>", L"</BR>" }) {
        std::wstring t(tag);
        if (s.compare(0, t.size(), t) == 0) {
            length = t.size();
            return true;
        }
    }
    if (!s.empty() && (s[0] == L' ' || s[0] == L'\n')) {
        length = 1;
        return true;
    }
    return false;
}

} // namespace

LayoutButtonControl::LayoutButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click,
                                         std::function<void(plat::POINT)> rightClick)
    : BaseButtonControl(std::move(click), host, owner, std::move(rightClick))
{
}

bool LayoutButtonControl::Create(const std::wstring& label, int top, int left, plat::mfc::CWnd* parent, plat::UINT id)
{
    RECT r { left, top, left + ScaleX(86), top + ScaleX(24) };
    bool created = BaseButtonControl::Create(r, parent, id);
    SetRect(r);
    SetLabel(label);
    return created;
}

void LayoutButtonControl::SetLabel(const std::wstring& text)
{
    m_label = text;
    if (m_hWnd)
        SetWindowText(text.c_str());
}

void LayoutButtonControl::SetDescription(const std::wstring& text, int alignment)
{
    m_description = text;
    m_descriptionAlignment = alignment;
    if (m_hWnd)
        SetWindowText(text.c_str());
    Redraw();
}

void LayoutButtonControl::SetImage(int imageId, int alignment)
{
    m_imageId = imageId;
    m_imageAlignment = alignment;
    LoadSkin();
    Redraw();
}

void LayoutButtonControl::SetOverlays(const std::map<int, int>& overlays)
{
    m_overlayIds = overlays;
    LoadSkin();
    Redraw();
}

void LayoutButtonControl::LoadSkin()
{
    CGraphicalResourceManager* skin = Skin();
    if (!skin)
        return;
    m_background = skin->GetGdiplusColor(kBackgroundElement, m_drawState, m_mouseState);
    m_textColor = skin->GetGdiplusColor(kTextElement, m_drawState, m_mouseState);
    m_border = skin->GetGdiplusColor(kBorderElement, m_drawState, m_mouseState);
    m_font.reset(skin->GetFont(kTextElement, m_drawState, m_mouseState));
    m_image.reset(m_imageId ? skin->GetImage(m_imageId, 10, m_drawState, m_mouseState) : nullptr);
    m_overlayImages.clear();
    for (const auto& [position, id] : m_overlayIds)
        if (id)
            m_overlayImages[position].reset(skin->GetImage(id, 10, m_drawState, m_mouseState));
}

void LayoutButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    DrawContent(g);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawRectangle(&pen, m_rect.left, m_rect.top, m_rect.right - m_rect.left - 1, m_rect.bottom - m_rect.top - 1);
    DrawFocusFrame(g);
}

RECT LayoutButtonControl::ImageBox(const RECT& r, int width, int height, int alignment)
{
    int w = ScaleX(width), h = ScaleY(height);
    if (w > ScaleX(130)) {
        h = h * ScaleX(130) / w;
        w = ScaleX(130);
    }
    int available = r.bottom - 2 * kMargin - r.top;
    if (available < h && h > 0) {
        w = available * w / h;
        h = available;
    }
    int right = r.right - kMargin, left = right - w;
    int top = alignment == 3 ? r.top + kMargin : alignment == 5 ? r.bottom - kMargin - h : (r.bottom + r.top - h) / 2;
    return RECT { left, top, right, top + h };
}

RECT LayoutButtonControl::DrawImage(Gp::Graphics* g)
{
    if (!m_image)
        return RECT { 0, 0, 0, 0 };
    RECT box = ImageBox(m_rect, static_cast<int>(m_image->GetWidth()), static_cast<int>(m_image->GetHeight()),
                        m_imageAlignment);
    g->DrawImage(m_image.get(), Gp::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top));
    return RECT { box.left - kMargin, box.top, box.right, box.bottom };
}

RECT LayoutButtonControl::PlaceLines(const RECT& area, int n, int line, int alignment)
{
    if (line <= 0 || (alignment != 4 && alignment != 5))
        return area;
    unsigned height = static_cast<unsigned>(area.bottom - area.top);
    int k = static_cast<int>(std::min(static_cast<unsigned>(std::max(n, 0)), height / static_cast<unsigned>(line)));
    RECT placed = area;
    if (alignment == 4) {
        placed.top = (area.top + area.bottom - k * line) / 2;
        placed.bottom = placed.top + k * line;
    } else {
        placed.top = area.bottom - k * line - 1;
    }
    return placed;
}

std::vector<LayoutButtonControl::PlacedLine> LayoutButtonControl::PlaceDescription(Gp::Graphics* g,
                                                                                   const RECT& imageArea)
{
    std::vector<PlacedLine> placed;
    if (m_description.empty() || !g || !m_font)
        return placed;
    const RECT& r = m_rect;
    const int L = ScaleY(16);
    RECT a { r.left + kMargin, r.top + kMargin, r.right - kMargin, r.bottom - kMargin - ScaleY(38) };
    int maximum = std::max(0, static_cast<int>(a.bottom - a.top) / L);
    // The description without its bold tags (the lines are drawn in one font), so that the
    // characters of a drawn line are the ones taken off the front of the rest.
    std::wstring plain;
    for (const TextRun& run : ParseFormattedText(m_description)) {
        if ((run.flags & TextRun::kNewLine) && !plain.empty())
            plain += L"<BR>";
        for (wchar_t c : run.text) {
            if (c == L'<' || c == L'>')
                plain += L'\\';
            plain += c;
        }
    }
    std::vector<TextRun> lines = WrapFormattedText(plain, g, m_font.get(), a.right - a.left);
    RECT block = PlaceLines(a, static_cast<int>(lines.size()), L, m_descriptionAlignment);
    std::wstring remaining = plain;
    int y = block.top, drawn = 0;
    std::size_t next = 0;
    // Lines above the image take the full width.
    while (drawn < maximum && next < lines.size() && imageArea.top > y + L) {
        placed.push_back({ lines[next].text, RECT { block.left, y, block.right, y + L } });
        y += L;
        remaining.erase(0, std::min(remaining.size(), lines[next].text.size()));
        std::size_t length = 0;
        while (IsSeparatorAt(remaining, length))
            remaining.erase(0, length);
        ++drawn;
        ++next;
    }
    // The rest beside it, narrowed by the image's width.
    int right = block.right - (imageArea.right - imageArea.left);
    std::vector<TextRun> beside = WrapFormattedText(remaining, g, m_font.get(), right - block.left);
    RECT second = PlaceLines(RECT { block.left, drawn ? y : a.top, right, block.bottom },
                             static_cast<int>(beside.size()), L, m_descriptionAlignment);
    for (std::size_t k = 0; k < beside.size() && drawn < maximum; ++k, ++drawn) {
        int top = second.top + static_cast<int>(k) * L;
        placed.push_back({ beside[k].text, RECT { second.left, top, second.right, top + L } });
    }
    return placed;
}

RECT LayoutButtonControl::OverlayRect(int position) const
{
    int column = position >= 3 && position <= 6 ? position - 3 : 0;
    int s = OverlaySize();
    int left = m_rect.left + kMargin + column * (s + kOverlayGap);
    int bottom = m_rect.bottom - kOverlayBottom;
    return RECT { left, bottom - s, left + s, bottom };
}

void LayoutButtonControl::DrawContent(Gp::Graphics* g)
{
    RECT imageArea { 0, 0, 0, 0 };
    if (m_imageId)
        imageArea = DrawImage(g);
    if (!m_description.empty()) {
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentNear);
        Gp::SolidBrush brush { Gp::Color(m_textColor) };
        for (const PlacedLine& line : PlaceDescription(g, imageArea)) {
            Gp::RectF box(static_cast<float>(line.box.left), static_cast<float>(line.box.top),
                          static_cast<float>(line.box.right - line.box.left),
                          static_cast<float>(line.box.bottom - line.box.top));
            g->DrawString(line.text.c_str(), static_cast<plat::INT>(line.text.size()), m_font.get(), box, &format,
                          &brush);
        }
    }
    for (const auto& [position, image] : m_overlayImages)
        if (image) {
            RECT o = OverlayRect(position);
            g->DrawImage(image.get(), Gp::Rect(o.left, o.top, o.right - o.left, o.bottom - o.top));
        }
}

// ---------------------------------------------------------------- dual layout button

BEGIN_MESSAGE_MAP(DualLayoutButtonControl, BaseButtonControl)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnDualMouseMove)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnDualLeave)
END_MESSAGE_MAP()

DualLayoutButtonControl::DualLayoutButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : LayoutButtonControl(host, owner, std::move(click), nullptr)
{
}

int DualLayoutButtonControl::HitTest(plat::POINT p) const
{
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (p.y < 0 || p.y >= h || p.x < 0 || p.x >= w)
        return 1;
    return p.x < w / 2 ? 2 : 3;
}

plat::LRESULT DualLayoutButtonControl::OnDualMouseMove(plat::WPARAM w, plat::LPARAM l)
{
    plat::POINT taken = m_mouseState == 3 ? m_lastClick : PointOf(l);
    plat::LRESULT result = OnMouseMoveMsg(w, l);
    m_hotPart = HitTest(taken);
    if (m_hotPart != m_previousHot) {
        m_dirty = 1;
        Redraw();
    }
    m_previousHot = m_hotPart;
    return result;
}

plat::LRESULT DualLayoutButtonControl::OnDualLeave(plat::WPARAM w, plat::LPARAM l)
{
    m_previousHot = m_hotPart;
    m_hotPart = 1;
    return OnLeaveMsg(w, l);
}

void DualLayoutButtonControl::LoadSkin()
{
    LayoutButtonControl::LoadSkin();
    if (CGraphicalResourceManager* skin = Skin()) {
        m_normalBackground = skin->GetGdiplusColor(kBackgroundElement, m_drawState, 2);
        m_normalBorder = skin->GetGdiplusColor(kBorderElement, m_drawState, 2);
    }
}

void DualLayoutButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    int w = m_rect.right - m_rect.left;
    RECT left { m_rect.left, m_rect.top, m_rect.left + w / 2, m_rect.bottom };
    RECT right { m_rect.left + w / 2, m_rect.top, m_rect.right, m_rect.bottom };
    bool split = m_hotPart == 2 || m_hotPart == 3;
    auto fill = [&](const RECT& r, Gp::ARGB colour) {
        Gp::SolidBrush brush { Gp::Color(colour) };
        FillPart(g, r, &brush);
    };
    if (!split) {
        fill(m_rect, m_background);
    } else {
        fill(left, m_hotPart == 2 ? m_background : m_normalBackground);
        fill(right, m_hotPart == 3 ? m_background : m_normalBackground);
    }
    DrawContent(g);
    auto frame = [&](const RECT& r, Gp::ARGB colour) {
        Gp::Pen pen(Gp::Color(colour), 1.0f);
        FramePart(g, r, &pen);
    };
    if (!split) {
        frame(m_rect, m_border);
    } else {
        frame(left, m_hotPart == 2 ? m_border : m_normalBorder);
        frame(right, m_hotPart == 3 ? m_border : m_normalBorder);
    }
    DrawFocusFrame(g);
}

void DualLayoutButtonControl::FillPart(Gp::Graphics* graphics, const RECT& rect, const Gp::Brush* brush)
{
    if (graphics && brush)
        graphics->FillRectangle(brush, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void DualLayoutButtonControl::FramePart(Gp::Graphics* graphics, const RECT& rect, const Gp::Pen* pen)
{
    if (graphics && pen)
        graphics->DrawRectangle(pen, rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
}

} // namespace qelan
