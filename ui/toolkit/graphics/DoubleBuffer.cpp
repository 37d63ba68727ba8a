#include "graphics/DoubleBuffer.h"

#include "graphics/GraphicalResourceManager.h"

#include <cwchar>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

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

Gp::Graphics* DoubleBuffer::GetGraphics(IDraw* root)
{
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
    if (m_bitmap && static_cast<int>(m_bitmap->GetWidth()) == width && static_cast<int>(m_bitmap->GetHeight()) == height)
        return;
    m_graphics.reset();
    m_bitmap.reset();
    CreateBuffer(wanted);
}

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
    manager->SetDrawingEnabledFlag(enabled);
    if (enabled)
        manager->Present(nullptr);
}

} // namespace qelan
