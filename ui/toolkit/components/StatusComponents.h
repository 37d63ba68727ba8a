#pragma once
// Printer status rows of a stacked settings dialog: media status (one entry per
// line) and consumable status (entries side by side). Each entry is an icon id
// (its first value) and a formatted text; the item reported as the value is the
// default entry and never changes.
#include "toolkit/components/DialogComponent.h"

namespace qelan {

class StatusControlBase;

class IMediaStatusDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetLineCount(int count) = 0;
};

class IConsumableStatusDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetLineCount(int count) = 0;
};

// The entries, the line count (never below 4) and the control, which is also
// the label control and stays until the component goes (DestroyControls keeps
// it).
class StatusDialogComponent : public DialogComponent {
public:
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override { return 0; }
    void DestroyControls() override { }
    void OnStateChanged(int) override { }
    StatusControlBase* GetControl() const { return m_status; }
    const ItemList& Entries() const { return m_entries; }
    int LineCount() const { return m_lineCount; }

protected:
    // `linesToControl`: the control shows as many entries as the line count says.
    StatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                          bool linesToControl);
    virtual StatusControlBase* MakeControl() = 0;
    ItemList Value() const { return { m_item }; }
    void StoreEntries(ItemList entries);
    void StoreLineCount(int count);

private:
    Item m_item;
    StatusControlBase* m_status { nullptr };
    ItemList m_entries;
    int m_lineCount { 4 };
    bool m_linesToControl;
};

class MediaStatusDialogComponent : public StatusDialogComponent, public IMediaStatusDialogComponent {
public:
    MediaStatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    ItemList GetValue() override { return Value(); }
    void SetValue(ItemList entries) override { StoreEntries(std::move(entries)); }
    void SetLineCount(int count) override { StoreLineCount(count); }
    // Lines 30 pixels apart from 10 below the top, at 96 dpi.
    int GetPreferredHeight() override { return LineCount() * 30 + 10; }

protected:
    StatusControlBase* MakeControl() override;
};

// The control keeps its own count of four entries; the line count is only
// stored.
class ConsumableStatusDialogComponent : public StatusDialogComponent, public IConsumableStatusDialogComponent {
public:
    ConsumableStatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent);
    ItemList GetValue() override { return Value(); }
    void SetValue(ItemList entries) override { StoreEntries(std::move(entries)); }
    void SetLineCount(int count) override { StoreLineCount(count); }
    int GetPreferredHeight() override { return 50; }

protected:
    StatusControlBase* MakeControl() override;
};

} // namespace qelan
