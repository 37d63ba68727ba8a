#pragma once
// Widget state, values, list items, events and the presenter's callbacks.
#include "plat/Gdi.h"
#include "plat/mfc/AfxWnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelan {

using plat::RECT;

class IDialog;

class IWidget {
public:
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetText(const std::wstring& text) = 0;

protected:
    virtual ~IWidget() = default;
};

class Widget : public virtual IWidget {
public:
    void SetEnabled(bool enabled) override
    {
        m_enabled = enabled;
        OnEnabledChanged();
    }
    bool IsEnabled() override { return m_enabled; }
    void SetName(const std::wstring& name) override { m_name = name; }
    void SetVisible(bool visible) override
    {
        if (visible == m_visible)
            return;
        m_visible = visible;
        OnVisibilityChanged();
    }
    void SetText(const std::wstring& text) override
    {
        m_text = text;
        OnTextChanged();
    }

protected:
    virtual void OnVisibilityChanged() { }
    virtual void OnEnabledChanged() { }
    virtual void OnTextChanged() { }

    bool m_enabled { true };
    std::wstring m_name;
    bool m_visible { true };
    std::wstring m_text;
};

template<typename T>
class IStatefulWidget : public virtual IWidget {
public:
    virtual T GetValue() = 0;
    virtual void SetValue(T value) = 0;
};

struct Item {
    Item() = default;
    Item(int id, std::uint16_t value, std::wstring text, bool selected = false, bool action = false, bool enabled = true)
        : id(id)
        , values { value }
        , text(std::move(text))
        , selected(selected)
        , action(action)
        , enabled(enabled)
    {
    }
    // The default entry: id 0, value 0, empty text.
    static Item Default(int id = 0) { return Item(id, 0, L""); }

    // Selected and shown do not count.
    bool operator==(const Item& o) const
    {
        return id == o.id && values == o.values && text == o.text && action == o.action && enabled == o.enabled;
    }

    int id { 0 };
    std::vector<std::uint16_t> values { 0 };
    std::wstring text;
    bool selected { false };
    bool action { false };
    bool enabled { true };
    bool shown { true };
};

// One row of a multi-column list or table.
struct MultipleItem {
    std::vector<std::wstring> texts; // one per column
    int image { 0 };                 // PNG block shown in the last column, 0 for none
    std::wstring extra;
    bool operator==(const MultipleItem& o) const { return texts == o.texts && image == o.image && extra == o.extra; }
};

template<typename T>
struct ChangeEvent {
    T oldValue;
    T newValue;
    int reason { 0 };
    void* first { nullptr };
    void* second { nullptr };
};

struct ActionEvent {
    RECT parentArea { 0, 0, 0, 0 };
    RECT componentRect { 0, 0, 0, 0 };
    RECT controlRect { 0, 0, 0, 0 };
    IDialog* dialog { nullptr };
    IWidget* source { nullptr };
};

// A command target of the class library: no window and no message map entries of its own, so a
// presenter's callback costs no more than its own fields.
template <typename V, typename E>
class ICallback : public plat::mfc::CCmdTarget {
public:
    ~ICallback() override = default;
    // 0 accepts; what a non-zero answer refuses is the firing kind's rule.
    virtual int Execute(IStatefulWidget<V>* source, E* event) = 0;
};

using ItemList = std::vector<Item>;
using ItemsChangedCallback = ICallback<ItemList, ChangeEvent<ItemList>>;
using ItemsActionCallback = ICallback<ItemList, ActionEvent>;
using IntChangedCallback = ICallback<int, ChangeEvent<int>>;

} // namespace qelan
