#include "toolkit/components/ImageDialogComponent.h"

#include "toolkit/controls/PassiveControls.h"
#include "toolkit/graphics/Dpi.h"

#include <new>

namespace qelan {

ImageDialogComponent::ImageDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                           Component* parent, std::uint16_t imageId)
    : DialogComponent(buffer, navigation, id, parent)
    , m_imageId(imageId)
{
}

void ImageDialogComponent::SetValue(std::uint16_t imageId)
{
    m_imageId = imageId;
    if (m_image)
        m_image->SetImageId(imageId); // also the same id: the picture is loaded again
}

void ImageDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_image)
        return;
    m_image = new (std::nothrow) ImageControl(m_buffer, this, static_cast<int>(m_imageId));
    if (m_image)
        m_image->Create(area.top, area.left, plat::mfc::CWnd::FromHandle(parentWindow),
                        static_cast<plat::UINT>(GetControlId()));
}

void ImageDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_image)
        m_image->SetRect(rect);
}

int ImageDialogComponent::GetPreferredValueWidth() { return ScaleX(m_image ? m_image->GetImageWidth() : 0); }

int ImageDialogComponent::GetPreferredHeight() { return ScaleY(m_image ? m_image->GetImageHeight() : 0); }

} // namespace qelan
