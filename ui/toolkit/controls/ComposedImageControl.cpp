#include "toolkit/controls/ComposedImageControl.h"

#include "toolkit/components/ImageItems.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Handle.h"

#include <algorithm>
#include <memory>

namespace qelan {

namespace Gp = plat::Gdiplus;

BEGIN_MESSAGE_MAP(ComposedImageControl, BaseStaticControl)
ON_MESSAGE(kMsgAddImageItem, OnAddItemMsg)
ON_MESSAGE(plat::WM_DESTROY, OnDestroyMsg)
END_MESSAGE_MAP()

ComposedImageControl::ComposedImageControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
}

ComposedImageControl::~ComposedImageControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool ComposedImageControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id)
{
    RECT r { left, top, left + ScaleX(100), top + ScaleX(100) };
    bool created = BaseStaticControl::Create(r, parent, id);
    SetRect(r);
    return created;
}

void ComposedImageControl::AddItem(ImageItem* item)
{
    if (!item)
        return;
    if (Gp::Bitmap* layer = item->GetBitmap())
        m_bitmaps.push_back(layer);
}

bool ComposedImageControl::PostAddItem(ImageItem* item)
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return false;
    ++m_inFlight;
    if (!PostMessage(kMsgAddImageItem, reinterpret_cast<plat::WPARAM>(item), 0)) {
        --m_inFlight;
        return false;
    }
    return true;
}

plat::LRESULT ComposedImageControl::OnAddItemMsg(plat::WPARAM w, plat::LPARAM)
{
    --m_inFlight;
    AddItem(reinterpret_cast<ImageItem*>(w));
    Acknowledge();
    return 1;
}

void ComposedImageControl::DropUndelivered()
{
    if (!m_hWnd)
        return;
    plat::MSG message {};
    while (plat::PeekMessageW(&message, m_hWnd, kMsgAddImageItem, kMsgAddImageItem, plat::PM_REMOVE)) {
        --m_inFlight;
        Acknowledge();
    }
}

plat::LRESULT ComposedImageControl::OnDestroyMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Items posted but never to be delivered give their slots back, so no poster waits for them.
    for (int n = m_inFlight.exchange(0); n > 0; --n)
        Acknowledge();
    return DefWindowProc(plat::WM_DESTROY, w, l);
}

void ComposedImageControl::LoadSkin()
{
    m_background = CGraphicalResourceManager::GetInstance()->GetGdiplusColor(0x8000000Fu, 1, 2);
}

void ComposedImageControl::Draw()
{
    m_horizontalOverflow = 0;
    m_verticalOverflow = 0;
    plat::WaitForSingleObject(m_paintLock, plat::INFINITE);
    if (TakeDirty())
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (g) {
        const RECT& r = m_rect;
        int cw = r.right - r.left, ch = r.bottom - r.top + 1;
        Gp::SolidBrush fill { Gp::Color(m_background) };
        g->FillRectangle(&fill, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
        int w = 0, h = 0;
        for (Gp::Bitmap* b : m_bitmaps) {
            w = std::max<int>(w, static_cast<int>(b->GetWidth()));
            h = std::max<int>(h, static_cast<int>(b->GetHeight()));
        }
        if (w > 0 && h > 0) {
            Gp::Bitmap picture(w, h, Gp::PixelFormat32bppARGB);
            Gp::Graphics* pg = CreateGraphics(&picture);
            for (Gp::Bitmap* b : m_bitmaps)
                pg->DrawImage(b, Gp::Rect(0, 0, static_cast<int>(b->GetWidth()), static_cast<int>(b->GetHeight())));
            DeleteGraphics(pg);
            int sy = 0, dh = h;
            if (h > ch) {
                sy = (h - ch) / 2;
                dh = ch;
                m_verticalOverflow = std::max(m_verticalOverflow, h - ch);
            }
            if (w <= cw) {
                g->DrawImage(&picture, Gp::Rect(r.left, r.top, w, dh), 0, sy, w, dh, Gp::UnitPixel);
            } else {
                int third = cw / 3, left = 2 * cw / 3;
                g->DrawImage(&picture, Gp::Rect(r.left, r.top, left, dh), 0, sy, left, dh, Gp::UnitPixel);
                g->DrawImage(&picture, Gp::Rect(r.right - third, r.top, third, dh), w - third, sy, third, dh, Gp::UnitPixel);
                std::unique_ptr<Gp::Bitmap> marker(CGraphicalResourceManager::GetInstance()->GetImage(193, 10, 1, 2));
                if (marker) {
                    int mw = ScaleX(static_cast<int>(marker->GetWidth())), mh = ScaleY(static_cast<int>(marker->GetHeight()));
                    g->DrawImage(marker.get(), Gp::Rect(r.left + left - mw / 2, (r.top + r.bottom - mh) / 2, mw, mh));
                }
            }
        }
    }
    plat::ReleaseSemaphore(m_paintLock, 1, nullptr);
}

void ComposedImageControl::Redraw()
{
    Draw();
    if (m_host)
        m_host->Present(nullptr);
}

void ComposedImageControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return;
    RECT r = ToParentCoordinates(rect);
    RECT client { 0, 0, 0, 0 };
    if (plat::HWND parent = plat::GetParent(m_hWnd))
        plat::GetClientRect(parent, &client);
    plat::SetWindowPos(m_hWnd, nullptr, r.left + client.left, r.top + client.top, r.right - r.left + 1,
                       r.bottom - r.top + 1, plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

} // namespace qelan
