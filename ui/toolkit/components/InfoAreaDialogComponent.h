#pragma once
// A settings-window row that shows an information header (an icon and a text from one item),
// a link when it has a header callback, with an action button under it when it has a button
// callback. It has no label control: the header takes the whole row.
#include "toolkit/components/DialogComponent.h"

namespace qelan {

class InfoHeaderControl;
class LeftAlignButtonControl;

class IInfoAreaDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItem(const Item& item) = 0;
};

class InfoAreaDialogComponent : public DialogComponent, public IInfoAreaDialogComponent {
public:
    // `buttonItems` must not be empty when `buttonCallback` is given: its first entry is the
    // button's content.
    InfoAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                            const Item& header, ItemList buttonItems, ItemsActionCallback* buttonCallback,
                            ItemsActionCallback* headerCallback);
    InfoAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                            const Item& header, ItemsActionCallback* headerCallback);

    ItemList GetValue() override { return { m_header }; }
    void SetValue(ItemList items) override;
    void SetItem(const Item& item) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int state) override;
    // Keyboard navigation enters a clickable area only; inside, the focus walks the header and
    // the button as in any component.
    bool IsFocusable() override { return m_headerCallback != nullptr; }
    // A click on the clickable header: the header callback runs.
    void OnHeaderClicked() { Fire(m_headerCallback); }

    InfoHeaderControl* GetHeader() const { return m_headerControl; }
    LeftAlignButtonControl* GetButton() const { return m_button; }

protected:
    void OnEnabledChanged() override;

private:
    void Fire(ItemsActionCallback* callback);

    InfoHeaderControl* m_headerControl { nullptr };
    Control* m_headerAsControl { nullptr };
    LeftAlignButtonControl* m_button { nullptr };
    Item m_header;
    ItemList m_buttonItems;
    ItemsActionCallback* m_buttonCallback { nullptr };
    ItemsActionCallback* m_headerCallback { nullptr };
};

} // namespace qelan
