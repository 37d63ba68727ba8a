#pragma once
// A stack-pane row that shows the printer's inks and status entries (InkDetailsBackgroundControl)
// in its value column. Its data is fixed: new data means a new component.
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/InkDetailsControl.h"

namespace qelan {

class IInkDetailsComponent : public virtual IDialogComponent { };

class InkDetailsComponent : public DialogComponent, public IInkDetailsComponent {
public:
    InkDetailsComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                        const InkLevels& inks, std::vector<InkDetailsEntry> entries, bool symbolicBlack,
                        std::array<std::wstring, 4> names);
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetTotalWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }
    int GetControlId() override { return m_id * 256 + 2; }
    InkDetailsBackgroundControl* GetControl() const { return m_control; }

private:
    int UnbuiltWidth() const;

    InkDetailsBackgroundControl* m_control { nullptr };
    InkLevels m_inks;
    std::vector<InkDetailsEntry> m_entries;
    bool m_symbolicBlack { false };
    std::array<std::wstring, 4> m_names;
};

} // namespace qelan
