/*
 * Draws off screen and copies the result to a window. DoubleBuffer owns a bitmap and the Graphics
 * that draws on it, made by the first GetGraphics or by Resize; CGraphicsManager owns the
 * DoubleBuffer and copies its bitmap to the window without scaling. CScrollGraphicsManager shows
 * the same kind of buffer as a fixed header, a scrolled middle and a footer. Drawing changes the
 * buffer alone; a Present, or a Scroll for the middle, makes it visible.
 */
#include "toolkit/graphics/DoubleBuffer.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/graphics/Metrics.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

// The Graphics draws on the bitmap, so it has to go first; Resize keeps the same order.
DoubleBuffer::~DoubleBuffer()
{
    m_graphics.reset();
    m_bitmap.reset();
}

void DoubleBuffer::Present(IDraw* root)
{
    if (m_manager)
        m_manager->Present(root ? root->GetRect() : nullptr);
}

void DoubleBuffer::SetDrawingEnabled(bool enabled) { qelan::SetDrawingEnabled(m_manager, enabled); }

// While held, GetGraphics hands out the Graphics of a 1 x 1 bitmap that is not presented, so
// drawing code can run on while the real buffer keeps its picture. The scratch pair is made on the
// first hold and reused.
void DoubleBuffer::HoldDrawing(bool hold)
{
    m_held = hold;
    if (hold && !m_scratch) {
        m_scratchBitmap = std::make_unique<Gp::Bitmap>(1, 1, Gp::PixelFormat32bppARGB);
        m_scratch.reset(CreateGraphics(m_scratchBitmap.get()));
    }
}

// Returns null when no buffer exists yet and the window is gone, there is no root, or the root's
// rectangle is empty. A later call tries again.
Gp::Graphics* DoubleBuffer::GetGraphics(IDraw* root)
{
    if (m_held)
        return m_scratch.get();
    if (m_graphics)
        return m_graphics.get();
    if (!plat::IsWindow(m_window) || !root)
        return nullptr;
    CreateBuffer(*root->GetRect());
    return m_graphics.get();
}

void DoubleBuffer::Resize(IDraw* root)
{
    RECT wanted { 0, 0, 0, 0 };
    if (root)
        wanted = *root->GetRect();
    else if (!plat::GetClientRect(m_window, &wanted))
        return;
    int width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
    // The same size keeps the buffer and its picture, whatever the position; another size drops
    // both, so the content must be drawn again.
    if (m_bitmap && static_cast<int>(m_bitmap->GetWidth()) == width && static_cast<int>(m_bitmap->GetHeight()) == height)
        return;
    m_graphics.reset();
    m_bitmap.reset();
    CreateBuffer(wanted);
}

// Callers come here without a Graphics. An empty rectangle returns false before anything is made;
// after Resize that leaves no buffer, and presenting then does nothing.
bool DoubleBuffer::CreateBuffer(const RECT& rect)
{
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    m_bitmap = std::make_unique<Gp::Bitmap>(width, height, Gp::PixelFormat32bppARGB);
    m_graphics.reset(CreateGraphics(m_bitmap.get()));
    Gp::SolidBrush brush(Gp::Color(CGraphicalResourceManager::GetInstance()->GetGdiplusColor(0x80000001, 1, 2)));
    return m_graphics->FillRectangle(&brush, rect.left, rect.top, width, height) == Gp::Ok;
}

void DoubleBuffer::SaveToPng(const std::wstring& path)
{
    if (!m_bitmap)
        return;
    plat::UINT count = 0, size = 0;
    if (plat::GdipGetImageEncodersSize(&count, &size) != Gp::Ok || count == 0)
        return;
    std::vector<Gp::ImageCodecInfo> encoders(count);
    if (plat::GdipGetImageEncoders(count, size, encoders.data()) != Gp::Ok)
        return;
    // GDI+ takes the file format from the encoder's CLSID, not from the extension in the path, so
    // the PNG encoder is looked up by MIME type.
    for (const Gp::ImageCodecInfo& encoder : encoders)
        if (encoder.MimeType && std::wcscmp(encoder.MimeType, L"image/png") == 0) {
            plat::GdipSaveImageToFile(m_bitmap.get(), path.c_str(), &encoder.Clsid, nullptr);
            return;
        }
}

CGraphicsManager::~CGraphicsManager() = default;

DoubleBuffer* CGraphicsManager::GetDoubleBuffer()
{
    if (!m_doubleBuffer)
        m_doubleBuffer = std::make_unique<DoubleBuffer>(this, m_window);
    return m_doubleBuffer.get();
}

void CGraphicsManager::ResizeBuffer(IDraw* root) { GetDoubleBuffer()->Resize(root); }

// The rectangle is in buffer pixels and lands at the same place in the window; null copies an area
// as large as the client area from the buffer's origin.
void CGraphicsManager::Present(const RECT* rect)
{
    if (!m_drawingEnabled || !plat::IsWindow(m_window) || !m_doubleBuffer || !m_doubleBuffer->Bitmap())
        return;
    plat::HDC dc = plat::GetDC(m_window);
    if (!dc) {
        plat::GetLastError();
        return;
    }
    RECT client { 0, 0, 0, 0 };
    plat::GetClientRect(m_window, &client);
    {
        // The inner block destroys this Graphics before ReleaseDC gives back the DC it draws on.
        Gp::Graphics graphics(dc);
        Gp::Bitmap* image = m_doubleBuffer->Bitmap();
        if (rect) {
            int w = rect->right - rect->left, h = rect->bottom - rect->top;
            if (w > 0 && h > 0)
                graphics.DrawImage(image, Gp::Rect(rect->left, rect->top, w, h), rect->left, rect->top, w, h,
                                   Gp::UnitPixel);
        } else {
            int w = client.right - client.left, h = client.bottom - client.top;
            graphics.DrawImage(image, Gp::Rect(client.left, client.top, w, h), 0, 0, w, h, Gp::UnitPixel);
        }
    }
    ++m_presents;
    plat::ReleaseDC(m_window, dc);
}

void SetDrawingEnabled(CGraphicsManager* manager, bool enabled)
{
    if (!manager)
        return;
    // The flag goes first, since Present returns at once while it is off. What was drawn in the
    // meantime then appears in one copy.
    manager->SetDrawingEnabledFlag(enabled);
    if (enabled)
        manager->Present(nullptr);
}

} // namespace qelan

namespace qelan {

namespace {

// The output is written either way but is a real rectangle only on true. Edges that merely touch
// do not overlap: 0 to 10 and 10 to 20 give left 10 and right 10, so false.
bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = RECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom) };
    return out.left < out.right && out.top < out.bottom;
}

} // namespace

CScrollGraphicsManager::~CScrollGraphicsManager() = default;

DoubleBuffer* CScrollGraphicsManager::GetDoubleBuffer() { return CGraphicsManager::GetDoubleBuffer(); }

void CScrollGraphicsManager::ResizeBuffer(IDraw* root)
{
    // Paint reads the root's rectangle later, so the root must still exist then. A null root keeps
    // the previous one and sizes the buffer to the client area.
    if (root)
        m_root = root;
    GetDoubleBuffer()->Resize(root);
}

// Needs m_root, which Paint checks first. The values go in by position and must follow the order
// of Layout's members.
CScrollGraphicsManager::Layout CScrollGraphicsManager::CurrentLayout() const
{
    const RECT* r = m_root->GetRect();
    const Metrics& m = GetMetrics();
    return Layout { r->right - r->left, r->bottom - r->top, m.scrollHeaderHeight, m.scrollFooterHeight,
                    m.scrollHeight, m.scrollHeight >= 1 ? m.scrollBarReserve : 0, m_contentWidth, m_bottomReserve,
                    m_horizontal, m_vertical };
}

// Lists which buffer rectangle goes to which window position. With width 400, height 900, header
// 50, footer 60, scrollHeight 300, reserve 20, y0 100 and the other values 0, the header stays in
// place, rows 150 to 450 of the middle, 380 wide, go to y 50, and the footer moves from y 840 to
// 350. With scrollHeight 0 the middle is 790 rows high and the footer keeps its place.
std::vector<BufferCopy> CScrollGraphicsManager::Copies(const Layout& l, const RECT* rect, bool middleOnly)
{
    std::vector<BufferCopy> copies;
    int C = l.contentWidth >= 1 ? l.contentWidth : l.width;
    int V = l.scrollHeight >= 1 ? l.scrollHeight : l.height - l.footer - l.header;
    int middleW = C - l.reserve, middleH = V - l.bottomReserve;
    RECT header { 0, 0, l.width, l.header };
    RECT visible { l.x0, l.header + l.y0, l.x0 + middleW, l.header + l.y0 + middleH };
    RECT footer { 0, l.height - l.footer, l.width, l.height };
    int footerY = l.scrollHeight >= 1 ? l.scrollHeight + l.header : l.height - l.footer;
    RECT part;
    if (!middleOnly) {
        if (!rect)
            copies.push_back({ header, { 0, 0 } });
        else if (Intersect(*rect, header, part)) // only the band: the rest is not 1:1
            copies.push_back({ part, { part.left, part.top } });
    }
    // A given rectangle is cut to the part in view, then shifted by the scroll offsets: in the
    // example above rows 200 to 250 go to y 100, while rows 460 to 500 give no copy.
    if (middleW > 0 && middleH > 0) {
        if (!rect)
            copies.push_back({ visible, { 0, l.header } });
        else if (Intersect(*rect, visible, part))
            copies.push_back({ part, { part.left - l.x0, part.top - l.y0 } });
    }
    if (!middleOnly) {
        int shift = footerY - footer.top;
        if (!rect)
            copies.push_back({ footer, { 0, footerY } });
        else if (Intersect(*rect, footer, part))
            copies.push_back({ part, { part.left, part.top + shift } });
    }
    return copies;
}

void CScrollGraphicsManager::Paint(const RECT* rect, bool middleOnly)
{
    if (!m_drawingEnabled || !m_root || !plat::IsWindow(m_window) || !m_doubleBuffer || !m_doubleBuffer->Bitmap())
        return;
    plat::HDC dc = plat::GetDC(m_window);
    if (!dc)
        return;
    {
        Gp::Graphics graphics(dc);
        Gp::Bitmap* image = m_doubleBuffer->Bitmap();
        for (const BufferCopy& c : Copies(CurrentLayout(), rect, middleOnly)) {
            int w = c.source.right - c.source.left, h = c.source.bottom - c.source.top;
            graphics.DrawImage(image, Gp::Rect(c.target.x, c.target.y, w, h), c.source.left, c.source.top, w, h,
                               Gp::UnitPixel);
        }
    }
    ++m_presents;
    plat::ReleaseDC(m_window, dc);
}

void CScrollGraphicsManager::Present(const RECT* rect) { Paint(rect, false); }

// Moves the view by copying another part of the existing buffer; nothing is redrawn, and header
// and footer are left alone. While drawing is disabled the offset still changes and shows at the
// next successful Present. The sum is not clamped here.
void CScrollGraphicsManager::Scroll(int delta, bool vertical)
{
    (vertical ? m_vertical : m_horizontal) += delta;
    Paint(nullptr, true);
}

} // namespace qelan
