#pragma once
// The clickable header tab of a pane: the pane's title or one tab page's title, an optional
// icon at its right end; a click selects its tab.
#include "toolkit/controls/ButtonControls.h"

#include <functional>
#include <memory>
#include <string>

namespace qelan {

class PaneHeaderTabControl : public BaseButtonControl {
public:
    PaneHeaderTabControl(IDoubleBuffer* host, Component* pane, std::function<void(short)> select, short tabIndex,
                         const std::wstring& title);
    ~PaneHeaderTabControl() override;
    // Position is (x, y); 56 wide, ScaleY(18) high until the layout sizes it.
    bool Create(plat::POINT origin, plat::mfc::CWnd* parent, plat::UINT id);
    using BaseButtonControl::Create;
    void SetSelectedLook(bool selected);
    void SetIcon(short imageId);
    void ClearIcon();
    bool IconShown() const { return m_iconShown; }
    short TabIndex() const { return m_tabIndex; }
    const std::wstring& Title() const { return m_title; }
    int GetPreferredWidth(Gp::Graphics* graphics = nullptr) override;
    // The title's layout box (the icon's square is left free on the right).
    Gp::RectF TitleBox() const;
    bool TakeFocus(INavigate* from, int direction) override;
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    std::function<void(short)> m_select;
    std::wstring m_title;
    short m_tabIndex { 0 };
    Gp::ARGB m_fill { 0xFF000000 }, m_text { 0xFF000000 }, m_topLine { 0xFF000000 }, m_rightLine { 0xFF000000 },
        m_bottomLine { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
    bool m_iconShown { false };
    short m_iconId { 0 };
    std::unique_ptr<Gp::Bitmap> m_icon;
};

// The header tabs among a pane's controls.
int CountHeaderTabs(const Component& pane);

} // namespace qelan
