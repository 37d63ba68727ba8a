#pragma once
// Owner-drawn buttons: the shared base (draw state rule, pointer and keyboard handling, focus
// frame, revert timer), the push button, the radio button and the check box.
#include "toolkit/components/Widget.h"
#include "toolkit/controls/Control.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <memory>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

class BaseButtonControl : public plat::mfc::CButton, public Control {
public:
    BaseButtonControl(std::function<void()> click, IDoubleBuffer* host, Component* owner,
                      std::function<void(plat::POINT)> rightClick);
    ~BaseButtonControl() override;

    void DrawItem(plat::DRAWITEMSTRUCT*) override { }
    virtual bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id);
    virtual void OnClicked();
    virtual void OnDoubleClicked() { }
    virtual void DrawFocusFrame(Gp::Graphics* graphics);
    virtual RECT GetFocusRect();
    virtual int GetFocusInset() { return 1; }
    Gp::SizeF MeasureText(Gp::Font* font, const std::wstring& text);
    bool PreTranslateMessage(plat::MSG* message) override;

    void SetWidgetText(const std::wstring& text) override;
    void PostSetVisible(bool visible) override;
    void ApplyVisibility() override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool IsFocusable() override { return true; }
    plat::HWND ControlWindow() const override { return m_hWnd; }

    void SetDrawState(int state);
    // The look only: the window stays enabled or disabled as it is.
    void ShowDrawState(int state);
    int GetDrawState() const { return m_drawState; }
    virtual void SetEnabled(bool enabled);
    void PostSetEnabled(bool enabled);
    void PostRedraw();
    void SetStateFlag3(bool on) override;
    void SetStateFlag4(bool on) override;
    void StartRevertTimer(int state);

protected:
    int RuleState() const;
    // Told of the pointer arriving (true) or leaving before the button's own handling; tiles and
    // cards tell their container.
    virtual void OnPointerOver(bool) { }
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnRButtonDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonUpMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnRButtonUpMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTimerMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnGetDlgCode(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnFocusMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEnableMsg(plat::WPARAM w, plat::LPARAM);
    plat::LRESULT OnShowMsg(plat::WPARAM w, plat::LPARAM);
    plat::LRESULT OnRedrawMsg(plat::WPARAM, plat::LPARAM);
    void OnReflectedClick() { OnClicked(); }
    void OnReflectedDoubleClick() { OnDoubleClicked(); }
    void ButtonDown(plat::LPARAM lParam);
    void ButtonUp(plat::LPARAM lParam);

    int m_drawState { 5 };
    int m_savedDrawState { 5 };
    plat::UINT_PTR m_timerId { 0 };
    plat::POINT m_lastClick { 0, 0 };
    std::function<void()> m_click;
    std::function<void(plat::POINT)> m_rightClick;
    plat::mfc::CWnd* m_parentWindow { nullptr };
    plat::POINT m_lastMove { 0, 0 };
    DECLARE_MESSAGE_MAP()
};

class PushButtonControl : public BaseButtonControl {
public:
    PushButtonControl(IDoubleBuffer* host, Component* owner, const Item& item, std::function<void()> click);
    ~PushButtonControl() override;
    // Position is (top, left).
    virtual bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, int style);
    virtual int GetTextMargin() { return 0; }
    virtual int GetWidth();
    virtual int GetHeight();
    virtual void SetStyle(int) { }
    // The skin variant given at creation (1, 2, 6 or any other).
    int GetStyle() const { return m_style; }
    virtual void ConfigureStringFormat(Gp::StringFormat* format);
    virtual void AdjustTextRect(Gp::RectF*) { }
    // Drawn over the fill and the text, under the frame.
    virtual void DrawOverText(Gp::Graphics*) { }
    void SetItem(const Item& item);
    const Item& GetItem() const { return m_item; }
    int GetPreferredWidth(Gp::Graphics* graphics) override;
    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

protected:
    Item m_item;
    int m_style { 0 };
    unsigned m_backgroundElement { 0x80000006 };
    unsigned m_textElement { 11 };
    unsigned m_borderElement { 8 };
    Gp::ARGB m_background { 0xFF000000 }, m_textColor { 0xFF000000 }, m_border { 0xFF000000 };
    std::unique_ptr<Gp::Font> m_font;
};

// Text left-aligned after a margin of 6, with a right spacing of 20 (not scaled).
class LeftAlignButtonControl : public PushButtonControl {
public:
    using PushButtonControl::PushButtonControl;
    int GetTextMargin() override { return 6; }
    void ConfigureStringFormat(Gp::StringFormat* format) override;
    void AdjustTextRect(Gp::RectF* rect) override;
    int GetPreferredWidth(Gp::Graphics* graphics) override;
};

// The template button's face: a click in its right-hand rename strip, or Ctrl+S while it has
// the focus, asks for a new name (while renaming is offered and not already under way); any
// other click is an ordinary click. The strip, with its save icon (block 3039), shows while the
// button is the selected entry (draw state 1) or under the pointer.
class TemplateButtonControl : public LeftAlignButtonControl {
public:
    TemplateButtonControl(IDoubleBuffer* host, Component* owner, const Item& item, std::function<void()> click,
                          std::function<void()> rename);
    ~TemplateButtonControl() override;
    void SetRenameEnabled(bool enabled);
    // The rename action is offered (strip and Ctrl+S).
    void SetActionOffered(bool offered) { SetRenameEnabled(offered); }
    // The entry's look (1 the selected entry); unlike SetDrawState it never disables the button.
    void SetEntryDrawState(int state) { ShowDrawState(state); }
    // A blank button shows only its fill, frame and focus rectangle and offers no action.
    void SetBlank(bool blank);
    bool IsBlank() const { return m_blank; }
    void Draw() override;
    void SetEditing(bool editing);
    bool IsEditing() const { return m_editing; }
    void OnClicked() override;
    bool PreTranslateMessage(plat::MSG* message) override;
    void AdjustTextRect(Gp::RectF* rect) override;
    void ConfigureStringFormat(Gp::StringFormat* format) override;
    void DrawOverText(Gp::Graphics* graphics) override;
    void LoadSkin() override;
    int GetFocusInset() override { return 2; }
    bool ShowsStrip() const;

private:
    bool OffersRename() const { return m_renameEnabled && !m_editing && !m_blank && m_rename; }
    std::function<void()> m_rename;
    bool m_renameEnabled { false };
    bool m_editing { false };
    bool m_blank { false };
    Gp::ARGB m_stripColor { 0xFF000000 };
    std::unique_ptr<Gp::Bitmap> m_icon; // loaded once, kept across skin changes
};

// Own colours and text placement; its width is measured once and kept.
class MenuButtonControl : public PushButtonControl {
public:
    using PushButtonControl::PushButtonControl;
    // Position is (top, left); the window text is not set.
    virtual bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id);
    using PushButtonControl::Create;
    int GetWidth() override;
    void ConfigureStringFormat(Gp::StringFormat* format) override;
    void AdjustTextRect(Gp::RectF* rect) override;
    void LoadSkin() override;

private:
    int m_cachedWidth { -1 };
};

// The item's first image stretched over the button; border sides 1 top, 2 bottom, 4 left,
// 8 right; the colour set follows the style.
class BitmapButtonControl : public PushButtonControl {
public:
    using PushButtonControl::PushButtonControl;
    ~BitmapButtonControl() override;
    void SetStyle(int style) override;
    void SetBorderSides(int sides) { m_sides = sides; }
    int GetWidth() override;
    int GetHeight() override;
    void LoadSkin() override;
    void Draw() override;
    // Draw as lines: (x1, y1, x2, y2) per border side set.
    std::vector<RECT> BorderLines() const;
    // The kind of image block the face loads.
    void SetImageKind(int kind);
    int GetImageKind() const { return m_imageKind; }

private:
    int m_imageKind { 10 };
    int m_bitmapStyle { 10 };
    std::unique_ptr<Gp::Bitmap> m_image;
    int m_sides { 15 };
};

// The radio button and the check box share their fields; they differ in click, hover and
// drawing.
class OptionButtonControl : public BaseButtonControl {
public:
    OptionButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    ~OptionButtonControl() override;
    virtual bool Create(const std::wstring& label, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) = 0;
    void SetLabel(const std::wstring& label);
    const std::wstring& GetLabel() const { return m_label; }
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    int MeasureTextWidth();
    // The width the owning component gives the control.
    int GetRequiredWidth();
    RECT GetFocusRect() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

protected:
    std::wstring m_label;
    Gp::ARGB m_background { 0 }, m_textColor { 0 };
    std::unique_ptr<Gp::Font> m_font;
    bool m_checked { false };
};

class RadioButtonControl : public OptionButtonControl {
public:
    RadioButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    bool Create(const std::wstring& label, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void Draw() override;

protected:
    plat::LRESULT OnRadioMouseMove(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnRadioHover(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnRadioLeave(plat::WPARAM, plat::LPARAM);
    void OnRadioClicked();
    DECLARE_MESSAGE_MAP()
};

class CheckBoxControl : public OptionButtonControl {
public:
    CheckBoxControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    bool Create(const std::wstring& label, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void Draw() override;

protected:
    void OnCheckClicked();
    DECLARE_MESSAGE_MAP()
};

// Check-box states as item lists: entry 0 checked, 1 unchecked, 2 a third state.
int GetCheckBoxState(const ItemList& items);
bool IsCheckBoxUnchecked(const ItemList& items);
Item GetSelectedCheckBoxItem(const ItemList& items);
std::wstring GetSelectedCheckBoxText(const ItemList& items);
ItemList SelectCheckBoxState(const ItemList& items, int state);
inline bool ToggleCheckValue(bool value) { return !value; }

} // namespace qelan
