#include "toolkit/controls/PassiveControls.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

} // namespace

// Separator.

SeparatorControl::SeparatorControl(IDoubleBuffer* host, Component* owner)
    : Control(host, owner)
{
}

bool SeparatorControl::Create(const RECT& rect)
{
    SetRect(rect);
    return true;
}

void SeparatorControl::Update()
{
    m_drawState = m_stateFlag4 ? 3 : !m_enabled ? 4 : m_stateFlag3 ? 3 : 1;
    m_dirty = 1;
    Redraw();
}

void SeparatorControl::SetEnabled(bool enable)
{
    if (enable == m_enabled)
        return;
    m_enabled = enable;
    Update();
}

void SeparatorControl::SetStateFlag3(bool on)
{
    if (on == m_stateFlag3)
        return;
    m_stateFlag3 = on;
    Update();
}

void SeparatorControl::SetStateFlag4(bool on)
{
    if (on == m_stateFlag4)
        return;
    m_stateFlag4 = on;
    Update();
}

void SeparatorControl::LoadSkin()
{
    // The colours do not follow the draw state.
    m_background = Skin()->GetGdiplusColor(0x8000000D, 1, 2);
    m_line = Skin()->GetGdiplusColor(38, 1, 2);
}

void SeparatorControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    Gp::Pen pen(Gp::Color(m_line), 1.0f);
    int y = (r.top + r.bottom) / 2;
    g->DrawLine(&pen, r.left + ScaleX(4), y, r.right - ScaleX(8), y);
}

// Image.

BEGIN_MESSAGE_MAP(ImageControl, BaseStaticControl)
ON_MESSAGE(kMsgReloadImage, OnReloadMsg)
END_MESSAGE_MAP()

ImageControl::ImageControl(IDoubleBuffer* host, Component* owner, const std::wstring& fileName)
    : BaseStaticControl(host, owner)
    , m_fileName(fileName)
    , m_image(Gp::Image::FromFile(fileName.c_str()))
{
}

ImageControl::ImageControl(IDoubleBuffer* host, Component* owner, int imageId)
    : BaseStaticControl(host, owner)
    , m_image(Skin()->GetImage(imageId, 2, 1, 2))
{
}

ImageControl::~ImageControl() = default;

bool ImageControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id)
{
    RECT r { left, top, left + 100, top + 100 };
    m_created = BaseStaticControl::Create(r, parent, id);
    SetRect(r);
    return m_created;
}

void ImageControl::SetFileName(const std::wstring& fileName)
{
    {
        std::lock_guard lock(m_nameLock);
        m_fileName = fileName;
    }
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgReloadImage);
}

plat::LRESULT ImageControl::OnReloadMsg(plat::WPARAM, plat::LPARAM)
{
    if (m_created) {
        std::wstring name;
        {
            std::lock_guard lock(m_nameLock);
            name = m_fileName;
        }
        m_image.reset(Gp::Image::FromFile(name.c_str()));
    }
    Redraw();
    return 1;
}

void ImageControl::SetImageId(int id)
{
    m_image.reset(Skin()->GetImage(id, 2, 1, 2));
    Redraw();
}

int ImageControl::GetImageWidth() const { return m_image ? static_cast<int>(m_image->GetWidth()) : 0; }
int ImageControl::GetImageHeight() const { return m_image ? static_cast<int>(m_image->GetHeight()) : 0; }

void ImageControl::LoadSkin() { m_background = Skin()->GetGdiplusColor(0x80000002, 1, 2); }

Gp::Rect ImageControl::ImagePlacement() const
{
    RECT a { m_rect.left + 15, m_rect.top + 10, m_rect.right - 15, m_rect.bottom };
    int aw = a.right - a.left, ah = a.bottom - a.top;
    int w = ScaleX(GetImageWidth()), h = ScaleY(GetImageHeight());
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0)
        return Gp::Rect(0, 0, 0, 0);
    if (w >= aw) {
        h = static_cast<int>(static_cast<long long>(h) * aw / w);
        w = aw;
    }
    if (h >= ah)
        w = static_cast<int>(static_cast<long long>(w) * ah / h);
    return Gp::Rect((a.left + a.right - w) / 2, a.top, w, std::min(h, ah));
}

void ImageControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, m_rect.left + 15, m_rect.top + 10, m_rect.right - m_rect.left - 30,
                     m_rect.bottom - m_rect.top - 10);
    Gp::Rect place = ImagePlacement();
    if (place.Width > 0 && place.Height > 0)
        g->DrawImage(m_image.get(), place);
}

} // namespace qelan
