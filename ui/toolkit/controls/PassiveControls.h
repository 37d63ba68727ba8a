#pragma once
// Passive controls: the separator line (no window) and the image static (a skin PNG block or an
// image file that another thread may replace).
#include "toolkit/controls/StaticControls.h"

#include <memory>
#include <mutex>
#include <string>

namespace qelan {

class SeparatorControl : public Control {
public:
    SeparatorControl(IDoubleBuffer* host, Component* owner);
    bool Create(const RECT& rect);
    void SetEnabled(bool enable);
    void SetStateFlag3(bool on) override;
    void SetStateFlag4(bool on) override;
    int GetDrawState() const { return m_drawState; }
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    void LoadSkin() override;
    void Draw() override;

private:
    void Update();
    int m_drawState { 1 };
    Gp::ARGB m_background { 0xFF000000 }, m_line { 0xFF000000 };
};

// The picture is scaled to fit (area inset 15 left and right, 10 at the top) and centred
// horizontally at the area's top.
class ImageControl : public BaseStaticControl {
public:
    ImageControl(IDoubleBuffer* host, Component* owner, const std::wstring& fileName);
    ImageControl(IDoubleBuffer* host, Component* owner, int imageId);
    ~ImageControl() override;
    // Position is (top, left); the owner sets the size with SetRect.
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id);
    using BaseStaticControl::Create;
    // Any thread: the window's thread reloads the file.
    void SetFileName(const std::wstring& fileName);
    void SetImageId(int id);
    int GetImageWidth() const;
    int GetImageHeight() const;
    // Where Draw puts the picture (empty when there is none).
    Gp::Rect ImagePlacement() const;
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    plat::LRESULT OnReloadMsg(plat::WPARAM, plat::LPARAM);
    Gp::ARGB m_background { 0xFF000000 };
    std::mutex m_nameLock;
    std::wstring m_fileName;
    std::unique_ptr<Gp::Image> m_image;
    bool m_created { false };
    DECLARE_MESSAGE_MAP()
};

inline constexpr plat::UINT kMsgReloadImage = plat::WM_USER + 32;

} // namespace qelan
