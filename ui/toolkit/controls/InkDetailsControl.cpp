#include "toolkit/controls/InkDetailsControl.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr Gp::ARGB kFrame = 0xFF001025, kSeparator = 0xFFA3B7C0, kErrorName = 0xFFFF4C4C, kGrey = 0xFF969696,
                   kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

struct InkColour {
    Gp::ARGB bar, light;
};
constexpr InkColour kBlackInk { 0xFF000000, 0xFFC8C8C8 }, kCyan { 0xFF00A2F3, 0xFFB9DFF3 },
    kMagenta { 0xFFED008D, 0xFFFEBEFE }, kYellow { 0xFFFFF203, 0xFFFFFFBF };

Gp::RectF RectF(int x, int y, int w, int h)
{
    return Gp::RectF(static_cast<Gp::REAL>(x), static_cast<Gp::REAL>(y), static_cast<Gp::REAL>(w),
                     static_cast<Gp::REAL>(h));
}

void Fill(Gp::Graphics* g, Gp::ARGB colour, int x, int y, int w, int h)
{
    Gp::SolidBrush brush { Gp::Color(colour) };
    g->FillRectangle(&brush, Gp::Rect(x, y, w, h));
}

void Centred(Gp::Graphics* g, const std::wstring& text, Gp::Font* font, Gp::ARGB colour, const Gp::RectF& box)
{
    if (!font)
        return;
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentCenter);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    Gp::SolidBrush brush { Gp::Color(colour) };
    g->DrawString(text.c_str(), static_cast<int>(text.size()), font, box, &format, &brush);
}

} // namespace

InkDetailsBackgroundControl::InkDetailsBackgroundControl(IDoubleBuffer* host, Component* owner, const InkLevels& inks,
                                                         std::vector<InkDetailsEntry> entries, bool symbolicBlack,
                                                         std::array<std::wstring, 4> names)
    : BaseStaticControl(host, owner)
    , m_inks(inks)
    , m_entries(std::move(entries))
    , m_names(std::move(names))
    , m_symbolicBlack(symbolicBlack)
    , m_textColumn(ScaleX(100))
{
    m_background = Skin()->GetGdiplusColor(0x8000001Bu, 5, 2) | 0xFF000000u;
    m_font.reset(Skin()->GetFont(55, 5, 2));
    if (m_font) {
        plat::LOGFONTW face {};
        m_font->GetLogFontW(nullptr, &face);
        m_entryFont = std::make_unique<Gp::Font>(face.lfFaceName, m_font->GetSize() + 1, m_font->GetStyle(),
                                                 m_font->GetUnit());
    }
}

InkDetailsBackgroundControl::~InkDetailsBackgroundControl() = default;

bool InkDetailsBackgroundControl::CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseStaticControl::Create(rect, parent, id);
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

int InkDetailsBackgroundControl::MeasureTextWidth() const
{
    const int w = ScaleX(40), s = ScaleX(12) + 12;
    int extra = m_lastBar > 3 ? ScaleX(10) + ScaleX(90) : 0;
    int bars = 100 + extra + m_lastBar * 2 * w;
    int entries = 100 + 15 + 2 * (m_textColumn + 2 * 12 + s);
    return bars > entries ? bars : entries;
}

int InkDetailsBackgroundControl::GetContentHeight() const
{
    int rows = static_cast<int>((m_entries.size() + 1) / 2);
    return (ScaleY(5) + ScaleY(40)) * rows + ScaleY(165);
}

void InkDetailsBackgroundControl::LoadSkin()
{
    m_images.clear();
    for (const InkDetailsEntry& entry : m_entries)
        if (entry.icon != 0 && !m_images.count(entry.icon))
            m_images[entry.icon].reset(Skin()->GetImage(entry.icon, 10, m_drawState, m_mouseState));
}

int InkDetailsBackgroundControl::MeasureWidth(Gp::Graphics* g, const std::wstring& text) const
{
    if (text.empty() || !m_entryFont)
        return 0;
    Gp::RectF box;
    g->MeasureString(text.c_str(), static_cast<int>(text.size()), m_entryFont.get(), Gp::PointF(0, 0), &box);
    return static_cast<int>(box.Width + 1);
}

void InkDetailsBackgroundControl::DrawBar(Gp::Graphics* g, const Bar& bar, int x, int y)
{
    const int w = ScaleX(40), h = ScaleY(100);
    Fill(g, kWhite, x, y, w, h);
    int level = bar.level;
    if (bar.symbolic) {
        Fill(g, bar.light, x, y, w, h);
        level = bar.error ? 0 : bar.low ? 6 : 80;
        Fill(g, bar.colour, x, y + h - ScaleY(level), w, ScaleY(level));
    } else {
        if (bar.low || bar.error)
            Fill(g, bar.light, x, y, w, h);
        if (!bar.error)
            Fill(g, bar.colour, x, y + h - ScaleY(level), w, ScaleY(level));
    }
    Gp::Pen frame(Gp::Color(kFrame), 2.0f);
    frame.SetLineCap(Gp::LineCapSquare, Gp::LineCapSquare, Gp::DashCapFlat);
    g->DrawLine(&frame, x, y, x, y + h);
    g->DrawLine(&frame, x, y + h, x + w, y + h);
    g->DrawLine(&frame, x + w, y + h, x + w, y);
    if (!bar.symbolic && !bar.error)
        Centred(g, std::to_wstring(level) + L"%", m_font.get(), kBlack,
                RectF(x, y + h - ScaleY(20) - ScaleY(level), w, ScaleY(20)));
    Centred(g, *bar.name, m_font.get(), bar.error ? kErrorName : kBlack,
            RectF(x - ScaleX(10), y + h, w + 2 * ScaleX(10), ScaleY(20)));
}

void InkDetailsBackgroundControl::DrawEntry(Gp::Graphics* g, const InkDetailsEntry& entry, int x, int y)
{
    const int s = ScaleX(12) + 12;
    int title = MeasureWidth(g, entry.title), detail = MeasureWidth(g, entry.detail);
    m_textColumn = std::max({ m_textColumn, title, detail });
    auto image = m_images.find(entry.icon);
    if (image != m_images.end() && image->second)
        g->DrawImage(image->second.get(), Gp::Rect(x, y, s, s));
    if (!m_entryFont)
        return;
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentNear);
    Gp::SolidBrush titleBrush { Gp::Color(entry.available ? kBlack : kGrey) }, grey { Gp::Color(kGrey) };
    g->DrawString(entry.title.c_str(), static_cast<int>(entry.title.size()), m_entryFont.get(),
                  RectF(x + s + 12, y, m_textColumn, ScaleX(40)), &format, &titleBrush);
    g->DrawString(entry.detail.c_str(), static_cast<int>(entry.detail.size()), m_entryFont.get(),
                  RectF(x + s + 12, y + ScaleY(15), m_textColumn, ScaleX(40)), &format, &grey);
}

void InkDetailsBackgroundControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    Fill(g, m_background, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    // Bars, line and entries lie at fixed positions of the window's client area.
    const int w = ScaleX(40), top = ScaleY(25);
    const int x0 = 100 + (m_lastBar > 3 ? ScaleX(10) : 0);
    m_lastBar = -1;
    const auto& v = m_inks.levels;
    const auto& low = m_inks.low;
    const auto& error = m_inks.error;
    auto bar = [&](const InkColour& c, int name, int k, bool symbolic) {
        DrawBar(g, Bar { c.bar, c.light, &m_names[static_cast<std::size_t>(name)], v[k], low[k], error[k], symbolic },
                x0 + (m_lastBar + 1) * 2 * w, top);
        ++m_lastBar;
    };
    const bool twoBlacks = v[0] != -1 && v[1] != -1;
    if (twoBlacks)
        bar(kBlackInk, 0, 1, false);
    if (v[2] != -1)
        bar(kCyan, 1, 2, false);
    if (v[4] != -1)
        bar(kYellow, 3, 4, false);
    if (v[0] != -1 && v[1] == -1)
        bar(kBlackInk, 0, 0, m_symbolicBlack);
    if (v[3] != -1)
        bar(kMagenta, 2, 3, false);
    if (twoBlacks)
        bar(kBlackInk, 0, 0, false);

    const int lineY = 2 * ScaleY(25) + ScaleY(100) + ScaleX(10);
    Gp::Pen separator(Gp::Color(kSeparator), 1.0f);
    g->DrawLine(&separator, x0 - 15, lineY, 2 * (x0 + 3 * w) + (m_lastBar > 3 ? w : 0), lineY);

    const int rows = static_cast<int>((m_entries.size() + 1) / 2);
    const int listTop = ScaleY(25) + ScaleY(100) + ScaleY(40) + ScaleY(5), s = ScaleX(12) + 12;
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        int index = static_cast<int>(k);
        bool second = index >= rows;
        int row = second ? index - rows : index;
        int x = second ? x0 + m_textColumn + 2 * 12 + s : x0;
        DrawEntry(g, m_entries[k], x, listTop + row * ScaleX(40));
    }
}

} // namespace qelan
