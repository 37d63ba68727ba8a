#pragma once
// The job name shown on a flat button with a small arrow, and the field laid over it while the
// name is edited.
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/EditControls.h"

namespace qelan {

class JobNameButtonControl : public BaseButtonControl {
public:
    JobNameButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    ~JobNameButtonControl() override;
    // ScaleX(220) x ScaleY(16) at `position`.
    bool CreateAt(const std::wstring& name, plat::POINT position, plat::mfc::CWnd* parent, plat::UINT id);
    void SetJobName(const std::wstring& name);
    const std::wstring& JobName() const { return m_name; }
    void SetEditing(bool editing);
    bool IsEditing() const { return m_editing; }
    // The look only: a disabled look (0, 4) leaves the button enabled.
    void SetDrawState(int state);
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;

private:
    std::wstring m_name;
    bool m_editing { false };
    Gp::ARGB m_fill { 0 }, m_text { 0 }, m_frame { 0 };
    std::unique_ptr<Gp::Font> m_font;
};

// The single-line field of the job name: Escape is offered to the commit function first.
class JobNameEditControl : public TemplateEditControl {
public:
    JobNameEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit);
    // Sets the text with the caret after its last character.
    void SetJobNameText(const std::wstring& text);
    std::wstring GetWindowTextString() const { return GetText(); }
};

} // namespace qelan
