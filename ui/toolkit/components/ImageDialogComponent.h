#pragma once
// A settings row that shows one skin picture beside its label; its value is the image id.
#include "toolkit/components/DialogComponent.h"

#include <cstdint>

namespace qelan {

class ImageControl;

class IImageDialogComponent : public virtual IDialogComponent, public IStatefulWidget<std::uint16_t> {
};

class ImageDialogComponent : public DialogComponent, public IImageDialogComponent {
public:
    ImageDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                         std::uint16_t imageId);
    std::uint16_t GetValue() override { return m_imageId; }
    void SetValue(std::uint16_t imageId) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }
    ImageControl* Image() const { return m_image; }

private:
    ImageControl* m_image { nullptr };
    std::uint16_t m_imageId { 0 };
};

} // namespace qelan
