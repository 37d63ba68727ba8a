/*
 * Lays out and paints read-only rows or columns of status items, each with a picture and formatted
 * text. The base class keeps the items, fonts and colours, while each kind supplies PlaceRuns,
 * which turns an item's text into boxes, and DrawRuns paints exactly those boxes. Draw therefore
 * fills the background, then takes the items up to the limit of Shown and paints picture and runs
 * for each. Fonts must be loaded before placing, as PlaceRuns returns nothing without them.
 */
#include "toolkit/controls/StatusControls.h"

#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

// An item without values counts as picture 0.
int FirstValue(const Item& item) { return item.values.empty() ? 0 : item.values.front(); }

} // namespace

StatusControlBase::StatusControlBase(IDoubleBuffer* host, Component* owner)
    : DialogControl(host, owner)
{
}

StatusControlBase::~StatusControlBase() = default;

void StatusControlBase::SetItems(std::vector<Item> items)
{
    m_items = std::move(items);
    Redraw();
}

void StatusControlBase::SetMaxItems(int count)
{
    m_maxItems = count;
    Redraw();
}

std::size_t StatusControlBase::Shown() const
{
    // A negative limit becomes 0 before the cast, which would otherwise turn it into a huge
    // number. Six items with a limit of 4 give 4.
    return std::min(m_items.size(), static_cast<std::size_t>(std::max(0, m_maxItems)));
}

void StatusControlBase::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000026, 1, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(76, m_drawState, m_mouseState);
    m_regular.reset(Skin()->GetFont(76, m_drawState, m_mouseState));
    m_bold.reset(Skin()->GetFont(77, m_drawState, m_mouseState));
}

// Used for measuring and for drawing, so a run needs no more room on screen than was measured for
// it.
void StatusControlBase::MakeFormat(Gp::StringFormat& format)
{
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    format.SetFormatFlags(format.GetFormatFlags() | Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox);
}

int StatusControlBase::MeasureRun(const TextRun& run)
{
    Gp::Graphics* g = Graphics();
    Gp::Font* font = (run.flags & TextRun::kBold) ? m_bold.get() : m_regular.get();
    if (!g || !font)
        return 0;
    Gp::StringFormat format;
    MakeFormat(format);
    Gp::RectF box;
    // A layout rectangle of zero size sets no limit, so this is the full width of the run on one
    // line.
    g->MeasureString(run.text.c_str(), static_cast<plat::INT>(run.text.size()), font, Gp::RectF(0, 0, 0, 0), &format,
                     &box);
    return static_cast<int>(box.Width + 1.0f);
}

void StatusControlBase::DrawRuns(Gp::Graphics* g, std::size_t k)
{
    Gp::StringFormat format;
    MakeFormat(format);
    Gp::SolidBrush brush { Gp::Color(m_textColor) };
    for (const PlacedRun& p : PlaceRuns(k)) {
        Gp::Font* font = (p.run.flags & TextRun::kBold) ? m_bold.get() : m_regular.get();
        Gp::RectF box(static_cast<Gp::REAL>(p.box.X), static_cast<Gp::REAL>(p.box.Y),
                      static_cast<Gp::REAL>(p.box.Width), static_cast<Gp::REAL>(p.box.Height));
        g->DrawString(p.run.text.c_str(), static_cast<plat::INT>(p.run.text.size()), font, box, &format, &brush);
    }
}

// Copies the top left w by h pixels of the image without scaling; a larger image is cut off, not
// shrunk. The bitmap is loaded for this one call and freed at its end.
void StatusControlBase::DrawImagePart(Gp::Graphics* g, int id, int x, int y, int w, int h)
{
    std::unique_ptr<Gp::Bitmap> image(Skin()->GetImage(id, 2, 1, 2));
    if (image)
        g->DrawImage(image.get(), Gp::Rect(x, y, w, h), 0, 0, w, h, Gp::UnitPixel);
}

// Media status.

MediaStatusControl::MediaStatusControl(IDoubleBuffer* host, Component* owner)
    : StatusControlBase(host, owner)
{
    // Loaded here so that the fonts are there for placing and measuring before the first paint.
    LoadSkin();
}

std::vector<StatusControlBase::PlacedRun> MediaStatusControl::PlaceRuns(std::size_t k)
{
    std::vector<PlacedRun> placed;
    if (!m_regular || !m_bold || k >= m_items.size())
        return placed;
    const RECT& r = m_rect;
    int y = r.top + 10 + 30 * static_cast<int>(k);
    // What remains for text after the left margin, the icon and the gaps, 61 pixels in sum. In a
    // control 200 wide that is 139: runs of 100 and 60 get boxes of 100 and 39, and later runs get
    // none.
    int available = std::max(0, static_cast<int>(r.right - r.left) - (9 + 9 + 16 + 27));
    int s = 0;
    for (const TextRun& run : ParseFormattedText(m_items[k].text)) { // line breaks stay on the line
        int w = std::min(MeasureRun(run), available);
        if (w > 0)
            placed.push_back({ run, Gp::Rect(r.left + 27 + 16 + 9 + s, y + 3, w, 11) });
        s += w;
        available -= w;
    }
    return placed;
}

// The width at which the longest item fits uncut, built from the same 61 pixels that PlaceRuns
// subtracts. It looks at the whole item list, not only at the number shown. A longest text of 120
// gives 181, and a corner icon 240 wide raises that to 240.
int MediaStatusControl::GetTotalWidth()
{
    if (m_dirty)
        LoadSkin();
    int widest = 0;
    if (m_regular && m_bold)
        for (const Item& item : m_items) {
            int sum = 0;
            for (const TextRun& run : ParseFormattedText(item.text))
                sum += MeasureRun(run);
            widest = std::max(widest, sum);
        }
    int width = widest + 9 + 9 + 16 + 27;
    if (m_iconId != 0) {
        std::unique_ptr<Gp::Bitmap> icon(Skin()->GetImage(m_iconId, 2, 1, 2));
        if (icon && static_cast<int>(icon->GetWidth()) >= width)
            width = static_cast<int>(icon->GetWidth());
    }
    return width;
}

void MediaStatusControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    // Painted before the rows, so text that reaches into the corner stays on top of the icon.
    if (m_iconId != 0 && Skin()->GetColorMode() != 2) {
        std::unique_ptr<Gp::Bitmap> icon(Skin()->GetImage(m_iconId, 2, 1, 2));
        if (icon)
            g->DrawImage(icon.get(), static_cast<plat::INT>(r.right - static_cast<int>(icon->GetWidth()) - 1),
                         static_cast<plat::INT>(r.top));
    }
    if (!m_regular || !m_bold)
        return;
    for (std::size_t k = 0; k < Shown(); ++k) {
        DrawImagePart(g, FirstValue(m_items[k]), r.left + 27, r.top + 10 + 30 * static_cast<int>(k), 16, 16);
        DrawRuns(g, k);
    }
}

// Consumable status.

ConsumableStatusControl::ConsumableStatusControl(IDoubleBuffer* host, Component* owner)
    : StatusControlBase(host, owner)
{
}

std::vector<StatusControlBase::PlacedRun> ConsumableStatusControl::PlaceRuns(std::size_t k)
{
    std::vector<PlacedRun> placed;
    if (!m_regular || !m_bold || k >= m_items.size())
        return placed;
    // Columns start 100 apart: item 2 begins at left + 222. Of those 100 pixels the picture takes
    // 20, the gap 10 and the text up to 60.
    int x = m_rect.left + 22 + 100 * static_cast<int>(k);
    int v = 0, s = 0, available = 60;
    for (const TextRun& run : ParseFormattedText(m_items[k].text)) {
        // The flag sits on the run that begins the new line, so the position is reset before this
        // run is placed. The new line is 18 lower and has the full 60 pixels again.
        if (run.flags & TextRun::kNewLine) {
            v += 18;
            s = 0;
            available = 60;
        }
        int w = std::min(MeasureRun(run), available);
        if (w > 0)
            placed.push_back({ run, Gp::Rect(x + 20 + 10 + s, m_rect.top + 9 + v + 3, w, 11) });
        s += w;
        available -= w;
    }
    return placed;
}

void ConsumableStatusControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    if (!m_regular || !m_bold)
        return;
    for (std::size_t k = 0; k < Shown(); ++k) {
        int picture = FirstValue(m_items[k]);
        // Without a picture the text keeps its place, so the columns stay aligned.
        if (picture != 0)
            DrawImagePart(g, picture, r.left + 22 + 100 * static_cast<int>(k), r.top + 9, 20, 30);
        DrawRuns(g, k);
    }
}

} // namespace qelan
