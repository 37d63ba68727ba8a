#pragma once
// The main dialog's own components: toggle tiles, the expand/collapse button, roll-over frames,
// preset cards, the template button and the information area, with their controls.
#include "toolkit/components/Component.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/layout/MainLayouts.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace qelan {

class IToggleTile : public IStatefulWidget<ItemList> {
public:
    virtual void SetItem(const Item& item, int state) = 0;
    virtual int GetState() = 0;
};

class IExpandCollapse : public IStatefulWidget<bool> {
public:
    virtual void SetStateText(bool collapsed, const std::wstring& text) = 0;
};

using ExpandCollapseCallback = ICallback<bool, ChangeEvent<bool>>;

class IPresetCard : public IStatefulWidget<ItemList> {
public:
    // Whether the card reserves and paints its picture area (ScaleY(98) high).
    virtual void SetPictureArea(int flag) = 0;
    // The item's text and pictures with `state` as the card's draw state (2 falls back to 5
    // after five seconds); a disabled card keeps its disabled look.
    virtual void SetItem(const Item& item, int state) = 0;
    // Whether the card offers its save button and Ctrl+S (any non-zero flag).
    virtual void SetRenameEnabled(int flag) = 0;
};

// The name typed into a preset card's name box (reasons: 1 typing, 3 Enter, 5 Escape); the
// source is the card. An answer of 0 closes the box and stops offering saving, 1 closes it and
// goes on offering, any other keeps it open.
using PresetNameCallback = ICallback<ItemList, ChangeEvent<std::wstring>>;

// The name a template button's rename box commits (reasons: 1 typing, 3 Enter, 5 Escape; focus
// loss ends renaming without asking); the source is the button. An answer of 0 ends renaming.
using TemplateNameCallback = ICallback<ItemList, ChangeEvent<std::wstring>>;

// Its value is one entry: id 0, value 0, the title; the entry is selected while the button names a
// custom combination of settings.
class ITemplateButton : public IStatefulWidget<ItemList> {
public:
    // The button's text.
    virtual void SetTitle(const std::wstring& title) = 0;
    // The text the rename box starts with (and Escape reports as the old value).
    virtual void SetRenameText(const std::wstring& text) = 0;
    // Whether the button offers its rename strip and key.
    virtual void SetRenameEnabled(int flag) = 0;
    // The button's look: 1 while its pop-up is open, 5 otherwise; it never disables the button.
    virtual void SetState(int state) = 0;
    // The button's draw state; 5 before it exists.
    virtual int GetState() = 0;
    virtual ~ITemplateButton() = default;
    // The title and whether it names a custom combination.
    virtual void SetTemplate(const std::wstring& value, bool flag) = 0;
    virtual void SetFlag(bool flag) = 0;
};

// The main dialog's information panel: an icon beside wrapped formatted text.
class IStyledInfoArea : public virtual IWidget { };

// A 144 x 53 tile: a header strip with the title, an icon at the left and the current value in
// up to two lines. With an information text of its owner, an information icon shows in the
// top-right corner while the pointer is over an enabled tile; a click on it opens the
// information window instead of the choice.
class TileButtonControl : public BaseButtonControl {
public:
    TileButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    bool CreateTile(const std::wstring& title, plat::POINT topLeft, plat::mfc::CWnd* parent, plat::UINT id,
                    const Item& item);
    void SetTitle(const std::wstring& title);
    // Shows the item with `state` as draw state; state 2 falls back to 5 after five seconds.
    void SetTileItem(const Item& item, int state);
    const std::wstring& Title() const { return m_title; }
    const std::wstring& ValueText() const { return m_value; }
    void Draw() override;
    void LoadSkin() override;
    void OnClicked() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    // The tile opens no tooltip of its owner.
    void ShowTooltip(plat::mfc::CWnd*, plat::POINT) override { }
    void HideTooltip() override { }
    // The information icon's square in client coordinates.
    RECT InfoIconArea() const;

protected:
    void OnPointerOver(bool over) override;

private:
    bool HasInfoText() const;
    void RebuildWindowText();

    std::wstring m_title;
    std::wstring m_value;
    std::uint16_t m_iconId { 0 };
    Gp::ARGB m_background { 0xFF000000 }, m_lightBorder { 0xFF000000 }, m_darkBorder { 0xFF000000 },
        m_strip { 0xFF000000 }, m_titleColor { 0xFF000000 }, m_valueColor { 0xFF000000 };
    std::unique_ptr<Gp::Bitmap> m_icon, m_infoIcon;
    std::unique_ptr<Gp::Font> m_titleFont, m_valueFont;
};

class ToggleTileComponent : public Component, public IToggleTile {
public:
    ToggleTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                        std::wstring caption, const Item& item, ItemsActionCallback* callback);
    ItemList GetValue() override { return { m_item }; }
    void SetValue(ItemList items) override;
    void SetItem(const Item& item, int state) override;
    int GetState() override;
    void SetEnabledAsync(bool enabled);
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetControlId() override { return m_id * 256 + 4; }
    TileButtonControl* GetControl() const { return m_control; }

protected:
    void OnEnabledChanged() override;
    void OnClicked();

private:
    TileButtonControl* m_control { nullptr };
    std::wstring m_caption;
    Item m_item;
    ItemsActionCallback* m_callback { nullptr };
    bool m_itemChanged { false };
};

// "Show more..." / "Show less..." with an arrow; marks the span of the hot column.
class ExpandCollapseButtonControl : public PushButtonControl {
public:
    ExpandCollapseButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    // The window at `topLeft` (x left, y top), as wide as the current text, the gap and the arrow.
    // The parent is not recorded: a press posts nothing to it.
    bool Create(const std::wstring& expandedText, const std::wstring& collapsedText, plat::POINT topLeft,
        plat::mfc::CWnd* parent, plat::UINT id);
    using PushButtonControl::Create;
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    void ShowText(const std::wstring& text);
    void SetHighlight(bool on, int left, int right);
    // The current text's width in the control's font plus 1; 0 without a font or a text.
    int MeasureTextWidth();
    // The width the component gives the button: arrow, gap and text.
    int GetRequiredWidth();
    int GetPreferredWidth(Gp::Graphics* graphics) override;
    void Draw() override;

private:
    bool m_expanded { false };
    std::wstring m_expandedText, m_collapsedText;
    bool m_highlight { false };
    int m_highlightLeft { 0 }, m_highlightRight { 0 };
};

class ExpandCollapseButtonComponent : public Component, public IExpandCollapse, public IHighlightTarget {
public:
    ExpandCollapseButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                  ExpandCollapseCallback* action);
    bool GetValue() override { return m_expanded; }
    void SetValue(bool expanded) override;
    void SetStateText(bool collapsed, const std::wstring& text) override;
    void SetHighlight(int column, const RECT& area) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetControlId() override { return m_id * 256 + 2; }
    bool IsTabGroupEnd() override { return true; }
    ExpandCollapseButtonControl* GetControl() const { return m_control; }
    void OnClicked();

private:
    ExpandCollapseCallback* m_action { nullptr };
    ExpandCollapseButtonControl* m_control { nullptr };
    bool m_expanded { false };
    std::wstring m_collapsedText { L"Show more..." };
    std::wstring m_expandedText { L"Show less..." };
};

// A filled, bevelled frame behind a group of the pane's elements, lit while the pointer is over
// the group. Its window lies at the bottom of the Z order and reports hover and leave of the gaps
// between the elements to the pane; switching off is drawn 100 ms later, so that moving from one
// element to the next does not make it flicker.
class RollOverControl : public plat::mfc::CStatic, public Control {
public:
    static constexpr plat::UINT_PTR kSwitchOffTimer = 1;
    static constexpr plat::UINT kSwitchOffMs = 100;

    RollOverControl(IDoubleBuffer* host, Component* owner);
    ~RollOverControl() override;
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, int id);
    void SetHot(bool hot);
    bool IsHot() const { return m_mouseState == 0; }
    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override;
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnTimerMsg(plat::WPARAM w, plat::LPARAM l);
    DECLARE_MESSAGE_MAP()

private:
    // The pane draws again (the frame lies under its elements), then the frame is shown.
    void DrawWithPane();

    Gp::ARGB m_fill { 0xFF000000 }, m_light { 0xFF000000 }, m_dark { 0xFF000000 };
    plat::POINT m_lastMove { 0, 0 };
};

class RollOverComponent : public Component, public IHotFrame {
public:
    RollOverComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int position);
    void SetHot(bool hot) override;
    void Redraw();
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }
    int Position() const { return m_position; }
    RollOverControl* GetControl() const { return m_control; }

private:
    RollOverControl* m_control { nullptr };
    int m_position { 0 };
};

// A card: a title band, an image area (shown while the table is collapsed) with the preset's
// pictures on a radial gradient, and a bottom band with two lines of description. While saving
// is available a save button sits in the bottom-right corner (drawn while the pointer is over the
// card or pressed on it): a click on it, or Ctrl+S, asks for a name instead of clicking the card.
class PresetCardControl : public BaseButtonControl {
public:
    PresetCardControl(IDoubleBuffer* host, Component* owner, std::function<void()> click,
                      std::function<void()> save = {});
    // A card of 144 x 69 (scaled) with its top-left corner at `position` (x left, y top): the
    // title, and the item's text and pictures.
    bool Create(
        const std::wstring& title, plat::POINT position, plat::mfc::CWnd* parent, plat::UINT id, const Item& item);
    using BaseButtonControl::Create;
    // Title and description (the item's text); the pictures are the item's image ids, or
    // `imageId` when the item names none.
    void SetCard(const std::wstring& title, const Item& item, int imageId);
    void SetTitle(const std::wstring& title);
    // The item's text and pictures with `state` as draw state; state 2 falls back to 5 after five
    // seconds. In a disabled look (0, 4) only the item changes.
    void SetItem(const Item& item, int state);
    void SetImageAreaVisible(bool visible);
    // The picture area (ScaleY(98) high) on or off.
    void SetPictureArea(bool on) { SetImageAreaVisible(on); }
    bool IsImageAreaVisible() const { return m_imageVisible; }
    void SetSaveAvailable(bool available);
    bool IsSaveAvailable() const { return m_saveAvailable; }
    // While the name box covers the bottom band, clicks there are not card clicks.
    void SetIgnoreBottomClicks(bool ignore);
    void SetEnabled(bool enabled) override;
    void SetStateFlag3(bool on) override;
    void SetStateFlag4(bool on) override;
    void Draw() override;
    void LoadSkin() override;
    void OnClicked() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    bool PreTranslateMessage(plat::MSG* message) override;
    // Height of the bottom band the name box covers.
    static int BottomBand();
    // The description's layout box as last drawn (its width shrinks for the save button).
    const Gp::RectF& DescriptionBox() const { return m_descriptionBox; }
    const std::wstring& Description() const { return m_description; }

protected:
    void OnPointerOver(bool over) override;

private:
    bool OffersSave() const { return m_saveAvailable && m_save; }
    void CardRule();
    void RebuildWindowText();
    std::wstring m_title;
    std::wstring m_description;
    std::vector<std::uint16_t> m_imageIds { 0 };
    bool m_imageVisible { true };
    Gp::ARGB m_background { 0 }, m_bottomBand { 0xFF000000 }, m_lightEdge { 0xFF000000 }, m_darkEdge { 0xFF000000 },
        m_titleColor { 0xFF000000 }, m_descriptionColor { 0xFF000000 }, m_imageCentre { 0xFF000000 },
        m_separatorStart { 0xFF000000 }, m_separatorEnd { 0xFF000000 }, m_imageRule { 0xFF000000 },
        m_saveLight { 0xFF000000 }, m_saveDark { 0xFF000000 };
    std::vector<std::unique_ptr<Gp::Bitmap>> m_pictures;
    std::unique_ptr<Gp::Font> m_titleFont, m_descriptionFont;
    std::unique_ptr<Gp::Bitmap> m_saveIcon;
    Gp::RectF m_descriptionBox;
    bool m_saveAvailable { false };
    bool m_ignoreBottomClicks { false };
    std::function<void()> m_save;
};

class TemplateEditControl;

// The card's save button opens a name box over its bottom band (made hidden with the card); the
// typed name goes to the name callback, and without one only a focus loss or a click closes it.
class PresetCardComponent : public Component, public IPresetCard, public IImageAreaHolder {
public:
    PresetCardComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
        std::wstring title, int pictureArea, const Item& item, ItemsActionCallback* callback,
        PresetNameCallback* name = nullptr);
    ItemList GetValue() override { return { m_item }; }
    void SetValue(ItemList items) override;
    void SetItem(const Item& item, int state) override;
    void SetRenameEnabled(int flag) override;
    void SetPictureArea(int flag) override;
    void SetImageAreaVisible(bool visible) override { SetPictureArea(visible ? 1 : 0); }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    void ApplyVisibility() override;
    void OnControlRedrawn() override;
    // The card takes the widget's enabled state, with its disabled look.
    void OnEnabledChanged() override;
    // The card is id * 256 + 1, its name box id * 256 + 2.
    int GetControlId() override { return m_id * 256 + 1; }
    PresetCardControl* GetControl() const { return m_control; }
    bool HasPictureArea() const { return m_imageVisible; }
    TemplateEditControl* NameBox() const { return m_nameBox; }
    void OnSaveStarted();
    bool OnNameCommitted(const std::wstring& text, int reason);

private:
    void OnClicked();
    void HideNameBox();
    void EndNaming(bool offerSaving);
    RECT NameBoxRect(const RECT& card) const;
    PresetCardControl* m_control { nullptr };
    TemplateEditControl* m_nameBox { nullptr };
    std::wstring m_title;
    bool m_imageVisible { true }; // the card's picture area
    Item m_item;
    ItemsActionCallback* m_callback { nullptr };
    PresetNameCallback* m_name { nullptr };
    plat::HWND m_parentWindow { nullptr };
    int m_state { 5 };
    bool m_renameEnabled { false };
};

// A left-aligned button with a drop-down arrow; its click carries itself as the source. Asked
// to rename, it gives its place to a rename box whose text goes to the name callback.
class TemplateButtonComponent : public Component, public ITemplateButton {
public:
    // The rename callback is asked about every typed name; without one a commit ends renaming.
    TemplateButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
        ItemsActionCallback* callback, TemplateNameCallback* rename);
    ItemList GetValue() override;
    void SetValue(ItemList items) override;
    void SetTitle(const std::wstring& title) override;
    void SetState(int state) override;
    int GetState() override { return m_button ? m_button->GetDrawState() : 5; }
    void SetTemplate(const std::wstring& value, bool flag) override;
    void SetFlag(bool flag) override { m_custom = flag; }
    // From another thread: waits until Create has run, then posts the change to the button.
    void SetEnabledAsync(bool enabled);
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredWidth(plat::Gdiplus::Graphics* graphics) override;
    void SetRenameText(const std::wstring& text) override { m_renameText = text; }
    void SetRenameEnabled(int flag) override;
    void ApplyVisibility() override;
    void OnControlRedrawn() override;
    void OnEnabledChanged() override;
    TemplateButtonControl* GetControl() const { return m_button; }
    TemplateEditControl* RenameBox() const { return m_renameBox; }
    void OnRenameStarted();
    bool OnRenameCommitted(const std::wstring& text, int reason);

private:
    void OnClicked();
    void EndRenaming();
    TemplateButtonControl* m_button { nullptr };
    TemplateEditControl* m_renameBox { nullptr };
    ItemsActionCallback* m_callback { nullptr };
    TemplateNameCallback* m_rename { nullptr };
    std::wstring m_title;
    std::wstring m_renameText;
    plat::HWND m_parentWindow { nullptr };
    int m_renameEnabled { 0 };
    bool m_custom { false };
    // Set once Create has run; SetEnabledAsync waits for it so that its post reaches a window.
    std::mutex m_createdLock;
    std::condition_variable m_createdSignal;
    bool m_created { false };
};

// The colours and font of an information area (style 1: the warning background), and its
// painting: an icon (the item's first value) beside wrapped formatted text.
struct InfoAreaLook {
    void Load(int style);
    void Paint(Gp::Graphics* g, const RECT& rect, const Item& item) const;
    std::unique_ptr<Gp::Font> font;
    Gp::ARGB background { 0 }, text { 0xFF000000 }, border { 0 };
};

// An information area without window.
class InfoAreaControl : public Control {
public:
    InfoAreaControl(IDoubleBuffer* host, Component* owner, int style);
    void SetItem(const Item& item);
    void Draw() override;
    void LoadSkin() override;
    bool TakeFocus(INavigate*, int) override { return false; }
    bool IsFocusable() override { return false; }

private:
    Item m_item;
    int m_style { 0 };
    InfoAreaLook m_look;
};

// The same area as a button: a click (or Space with the focus) calls `click`.
class ClickableInfoAreaControl : public BaseButtonControl {
public:
    ClickableInfoAreaControl(IDoubleBuffer* host, Component* owner, int style, std::function<void()> click);
    void SetItem(const Item& item);
    void Draw() override;
    void LoadSkin() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    Item m_item;
    int m_style { 0 };
    InfoAreaLook m_look;
};

// With a click callback the area is clickable and takes the keyboard focus; the callback gets
// no source widget.
class StyledInfoAreaComponent : public Component, public IStyledInfoArea {
public:
    StyledInfoAreaComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
        const Item& item, int style, ItemsActionCallback* click = nullptr);
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool IsFocusable() override { return m_button != nullptr; }
    ClickableInfoAreaControl* GetButton() const { return m_button; }

private:
    void OnClicked();
    InfoAreaControl* m_control { nullptr };
    ClickableInfoAreaControl* m_button { nullptr };
    Item m_item;
    int m_style { 0 };
    ItemsActionCallback* m_click { nullptr };
};

} // namespace qelan
