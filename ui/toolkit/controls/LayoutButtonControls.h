#pragma once
// Layout buttons: a large card with a preview image at its right, a wrapped description to the
// left of and above it, and overlay icons in up to four columns along the bottom. The dual card
// is split into halves that highlight apart and tell which one was clicked.
#include "toolkit/controls/ButtonControls.h"

#include <map>
#include <memory>

namespace qelan {

class LayoutButtonControl : public BaseButtonControl {
public:
    LayoutButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click,
                        std::function<void(plat::POINT)> rightClick);
    // Position is (top, left); the label becomes the window text.
    virtual bool Create(const std::wstring& label, int top, int left, plat::mfc::CWnd* parent, plat::UINT id);
    void SetLabel(const std::wstring& text);
    // Alignment 4 centres the lines, 5 puts them at the bottom, anything else at the top.
    void SetDescription(const std::wstring& text, int alignment);
    // Alignment 3 top, 5 bottom, anything else centred.
    void SetImage(int imageId, int alignment);
    // Overlay position -> image id; positions 3-6 are columns 0-3, any other the first.
    void SetOverlays(const std::map<int, int>& overlays);
    void SetIcons(const std::map<int, int>& icons) { SetOverlays(icons); }
    const std::map<int, int>& Overlays() const { return m_overlayIds; }
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;
    void Draw() override;

    // Geometry, in the coordinates of `r` (the control rectangle).
    // Where an image of w x h pixels at 96 dpi is drawn: at most ScaleX(130) wide and the
    // available height tall, 5 pixels in from the right.
    static RECT ImageBox(const RECT& r, int w, int h, int alignment);
    // The block of n lines of height `line` in `area` under the description alignment.
    static RECT PlaceLines(const RECT& area, int n, int line, int alignment);
    RECT OverlayRect(int position) const;
    // The description's lines as drawn: each with its box.
    struct PlacedLine {
        std::wstring text;
        RECT box;
    };
    std::vector<PlacedLine> PlaceDescription(Gp::Graphics* g, const RECT& imageArea);

protected:
    virtual void DrawContent(Gp::Graphics* g);
    RECT DrawImage(Gp::Graphics* g);

    std::wstring m_label;
    Gp::ARGB m_background { 0xFF000000 }, m_textColor { 0xFF000000 }, m_border { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
    std::wstring m_description;
    int m_descriptionAlignment { 4 };
    int m_imageId { 0 };
    std::unique_ptr<Gp::Bitmap> m_image;
    int m_imageAlignment { 4 };
    std::map<int, int> m_overlayIds;
    std::map<int, std::unique_ptr<Gp::Bitmap>> m_overlayImages;
};

class DualLayoutButtonControl : public LayoutButtonControl {
public:
    DualLayoutButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    // 2 left half, 3 right half (from x = W / 2 on), 1 elsewhere; client coordinates.
    int HitTest(plat::POINT p) const;
    // The half under the last mouse button event (a keyboard click takes the same point).
    int GetClickedPart() const { return HitTest(m_lastClick); }
    int GetHitArea() const { return GetClickedPart(); }
    int HotPart() const { return m_hotPart; }
    void LoadSkin() override;
    void Draw() override;
    // One half (or the whole) filled, and framed inside its rectangle.
    virtual void FillPart(Gp::Graphics* graphics, const RECT& rect, const Gp::Brush* brush);
    virtual void FramePart(Gp::Graphics* graphics, const RECT& rect, const Gp::Pen* pen);

protected:
    plat::LRESULT OnDualMouseMove(plat::WPARAM w, plat::LPARAM l);
    plat::LRESULT OnDualLeave(plat::WPARAM w, plat::LPARAM l);

private:
    Gp::ARGB m_normalBackground { 0xFF000000 }, m_normalBorder { 0xFF000000 };
    int m_previousHot { 0 };
    int m_hotPart { 0 };
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
