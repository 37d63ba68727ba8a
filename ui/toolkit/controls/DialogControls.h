#pragma once
// Controls of stacked settings dialogs: the row label (DialogControl) with its info icon, the
// alert area and the group header; and the pane background.
#include "toolkit/controls/Control.h"

#include "plat/mfc/AfxControls.h"

#include <memory>
#include <string>

namespace qelan {

namespace Gp = plat::Gdiplus;

class PaneLayoutManager;

class Tooltip;

// The hover area over a row's info symbol; it paints nothing. Shows its text in a tooltip while
// the pointer rests on it (an empty text never shows one).
class InfoIconControl : public plat::mfc::CButton {
public:
    InfoIconControl(plat::mfc::CWnd* owner, const std::wstring& text);
    ~InfoIconControl() override;
    bool Create(const RECT& rect);
    void MoveTo(const RECT& rect);
    void SetInfoText(const std::wstring& text) { m_text = text; }
    const std::wstring& Text() const { return m_text; }
    void DrawItem(plat::DRAWITEMSTRUCT*) override { }
    // The tooltip shown while the pointer rests on the icon, or null.
    Tooltip* ShownTooltip() const { return m_tooltip.get(); }

private:
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l);
    plat::LRESULT OnMouseHoverMsg(plat::WPARAM w, plat::LPARAM l);
    plat::LRESULT OnMouseLeaveMsg(plat::WPARAM w, plat::LPARAM l);
    plat::mfc::CWnd* m_owner { nullptr };
    std::wstring m_text;
    std::unique_ptr<Tooltip> m_tooltip;
    bool m_showing { false };
    DECLARE_MESSAGE_MAP()
};

class DialogControl : public plat::mfc::CStatic, public Control {
public:
    DialogControl(IDoubleBuffer* host, Component* owner);
    ~DialogControl() override;

    virtual bool Create(const std::wstring& text, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    virtual void SetState(int state);
    virtual void SetIcon(int imageId) { m_iconId = imageId; }
    virtual void SetLabelText(const std::wstring& text, bool indented);
    virtual int GetLabelWidth();
    virtual void SetLabelColumnWidth(int w) { m_labelColumnWidth = w; }
    virtual void SetValueColumnWidth(int w) { m_valueColumnWidth = w; }
    virtual int GetValueColumnLeft();
    virtual int GetValueColumnWidth() { return m_valueColumnWidth; }
    virtual int GetTotalWidth();
    virtual int GetLabelColumnExtent();
    virtual int GetValueColumnExtent();
    virtual int GetIconHeight();
    virtual int GetIconWidth();
    virtual int GetIconTop() { return m_iconLowered ? 8 : 3; }
    virtual int GetIconLeft();
    virtual int GetIconAreaWidth();
    virtual int GetTextLeftPad();
    virtual int GetTextTopPad() { return 4; }
    virtual int GetTextBottomPad() { return 4; }
    virtual int GetMaxLabelWidth();
    virtual Gp::RectF GetStateMarkerRect(const RECT& row);
    virtual void SetupLabelFormat(Gp::StringFormat* format);
    virtual int GetLabelHeight();

    void SetInfoText(const std::wstring& text);
    void SetIconLowered(bool on) { m_iconLowered = on; }
    void SetVerticalCentering(bool on) { m_verticalCentering = on; }
    void SetType(int type) { m_type = type; }
    int GetState() const { return m_state; }
    const std::wstring& GetLabelText() const { return m_label; }

    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override;
    void SetWidgetText(const std::wstring& text) override;
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    plat::HWND ControlWindow() const override { return m_hWnd; }
    std::wstring GetAccessibleName() const override { return m_label; }

protected:
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    Gp::Graphics* MeasuringGraphics() { return Graphics(); }

    std::wstring m_label;
    bool m_indented { false };
    int m_colorKind { 5 };
    int m_state { 0 };
    int m_type { 0 };
    int m_iconId { 0 };
    Gp::ARGB m_background { 0xFF000000 }, m_alternate { 0xFF000000 }, m_textColor { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
    int m_labelColumnWidth { 30 };
    int m_valueColumnWidth { 50 };
    std::unique_ptr<InfoIconControl> m_infoIcon;
    std::wstring m_infoText;
    RECT m_infoRect { 0, 0, 10, 10 };
    bool m_iconLowered { false };
    bool m_verticalCentering { false };
    int m_drawState { 5 };
    DECLARE_MESSAGE_MAP()
};

class AlertAreaDialogControl : public DialogControl {
public:
    AlertAreaDialogControl(IDoubleBuffer* host, Component* owner);
    int GetIconHeight() override;
    int GetIconWidth() override;
    int GetIconTop() override;
    int GetIconLeft() override;
    int GetTextLeftPad() override { return 25; }
    int GetPreferredHeight();
    int GetRequiredHeight() { return GetPreferredHeight(); }
    // The measured text on one line, 30 wider when indented; 0 without font or text.
    using DialogControl::GetPreferredWidth;
    int GetPreferredWidth();
    void Draw() override;
    void LoadSkin() override;
};

class GroupHeaderControl : public DialogControl {
public:
    GroupHeaderControl(IDoubleBuffer* host, Component* owner);
    int GetTotalWidth() override;
    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    Gp::ARGB m_rule { 0 };
};

class PaneControl : public plat::mfc::CStatic, public Control {
public:
    PaneControl(IDoubleBuffer* host, Component* pane, PaneLayoutManager* layout);
    ~PaneControl() override;
    bool Create(int layoutKind, plat::POINT origin, plat::mfc::CWnd* parent, int id, int dialogStyle);
    void SetTitle(const std::wstring& title) { m_title = title; }
    virtual void DrawHeader(Gp::Graphics* graphics);
    virtual void DrawExtra(Gp::Graphics*) { }
    void DrawItem(plat::DRAWITEMSTRUCT*) { }
    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override;
    void SetWidgetText(const std::wstring& text) override;
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    plat::HWND ControlWindow() const override { return m_hWnd; }
    // A hidden pane hides its window too: a click at its place reaches the pane shown there (the
    // selected tab page, not the page before it).
    void ApplyVisibility() override;
    PaneLayoutManager* Layout() const { return m_layout.get(); }
    int BorderFlags() const { return m_borderFlags; }
    void SetBorderFlags(int flags) { m_borderFlags = flags; }
    bool HasHeader() const { return m_header; }

protected:
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnPressed(plat::WPARAM, plat::LPARAM);
    // The header band with its background strip from `stripLeft` and its tick line at `lineX`.
    void DrawHeaderBand(Gp::Graphics* g, int stripLeft, int lineX);
    // The pane is no see-through static: the controls inside it take the mouse. Its header tabs
    // are its siblings and lie on its header band, below it: the point goes through to them.
    plat::LRESULT OnHitTest(plat::WPARAM, plat::LPARAM point);

    Gp::ARGB m_background { 0xFF000000 }, m_headerFill { 0xFF000000 }, m_headerLine { 0xFF000000 };
    int m_layoutKind { 1 };
    int m_borderFlags { 0 };
    int m_dialogStyle { 0 };
    Gp::ARGB m_border { 0xFF000000 };
    std::wstring m_title;
    std::wstring m_windowText;
    std::unique_ptr<PaneLayoutManager> m_layout;
    plat::mfc::CWnd* m_parentWindow { nullptr };
    int m_colorKind { 5 };
    bool m_header { false };
    DECLARE_MESSAGE_MAP()
};

// The pane control of the custom page sizes window: a second column from ScaleX(200).
class CustomPageSizesPaneControl : public PaneControl {
public:
    using PaneControl::PaneControl;
    void DrawHeader(Gp::Graphics* graphics) override;
    void DrawExtra(Gp::Graphics* graphics) override;
};

} // namespace qelan
