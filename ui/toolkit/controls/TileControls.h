#pragma once
// The container tile's controls: the tile itself (frame, caption band with the title, focus
// frame; clicks handed to the tile component) and the static content (icon and up to two lines).
#include "toolkit/components/Widget.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/StaticControls.h"

#include <functional>
#include <memory>

namespace qelan {

// What a tile control tells its component of a click; points in the control's client coordinates.
class IContainerClickTarget {
public:
    virtual void OnContainerClick(plat::POINT point) = 0;
    virtual void OnContainerDoubleClick(plat::POINT point) = 0;

protected:
    ~IContainerClickTarget() = default;
};

class TileBackgroundControl : public BaseButtonControl {
public:
    TileBackgroundControl(IDoubleBuffer* host, Component* owner, const ItemList& items, std::function<void()> click);
    ~TileBackgroundControl() override;
    bool CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    void SetItems(const ItemList& items);
    ItemList GetItems() const { return m_items; }
    int GetCaptionHeight() const;

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;
    void OnClicked() override;
    void OnDoubleClicked() override;
    int GetFocusInset() override { return 1; }
    // The caption: the first item's text.
    std::wstring GetAccessibleName() const override;
    plat::POINT LastMousePoint() const { return m_lastClick; }

private:
    ItemList m_items;
    Gp::ARGB m_fill { 0 }, m_lightFrame { 0 }, m_darkFrame { 0 }, m_captionBand { 0 }, m_captionText { 0 };
    std::unique_ptr<Gp::Font> m_font;
};

class StaticContentControl : public BaseStaticControl {
public:
    StaticContentControl(IDoubleBuffer* host, Component* owner, const ItemList& items);
    ~StaticContentControl() override;
    bool CreateAt(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    void SetItems(const ItemList& items);
    bool HasIcon() const { return m_hasIcon; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;

private:
    ItemList m_items;
    Gp::ARGB m_background { 0xFF000000 }, m_text { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
    bool m_hasIcon { false };
    bool m_skinLoaded { false };
    std::unique_ptr<Gp::Bitmap> m_icon;
};

} // namespace qelan
