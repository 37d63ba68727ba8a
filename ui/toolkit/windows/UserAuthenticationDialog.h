#pragma once
// The user-name prompt: a label, an edit with the name, a button that puts the default name back
// (shown once the edit holds another name), OK and Cancel, in a borderless topmost pop-up whose
// top edge marks the anchor's x.
#include "toolkit/graphics/BitmapEx.h"

#include "plat/mfc/AfxControls.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/Gdi.h"

#include <vector>

#include <string>

namespace qelan {

class UserAuthenticationDialog : public plat::mfc::CDialog {
public:
    // Control ids of the template.
    enum { kEdit = 3048, kReset = 3049, kLabel = 3050 };

    UserAuthenticationDialog(const std::wstring& labelText, const std::wstring& name, const std::wstring& defaultName,
                             const std::wstring& okText, const std::wstring& cancelText, plat::POINT anchor,
                             plat::POINT position);
    // "OK" and "Cancel"; the right edge 100 pixels left of the anchor's x.
    UserAuthenticationDialog(const std::wstring& labelText, const std::wstring& name, const std::wstring& defaultName,
                             plat::POINT anchor);
    ~UserAuthenticationDialog() override;

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetInitialName() const { return m_initialName; }
    bool IsResetShown() const { return m_resetShow != 0; }
    // The colours of the top edge, one per column (tests read the marks).
    std::vector<plat::COLORREF> TopEdgeColours() const;

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(plat::MSG* message) override;

protected:
    plat::HBRUSH OnCtlColor(plat::mfc::CDC* dc, plat::mfc::CWnd* control, plat::UINT kind) override;
    void OnPaint();
    void OnResetClicked();
    void OnEditChange();
    void OnEditFocus();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateResetButton();
    std::wstring EditText() const;

    std::wstring m_labelText;
    std::wstring m_name;
    std::wstring m_initialName;
    std::wstring m_defaultName;
    std::wstring m_okText, m_cancelText;
    plat::POINT m_anchor { 0, 0 };
    plat::POINT m_position { 0, 0 };
    int m_resetShow { 0 };
    plat::mfc::CBitmapButton m_resetButton;
    plat::mfc::CEdit m_edit;
    plat::HBRUSH m_backgroundBrush { nullptr };
    plat::COLORREF m_textColour { 0 };
    plat::COLORREF m_backgroundColour { plat::RGB(236, 236, 227) };
    plat::COLORREF m_edgeColour { plat::RGB(0, 43, 95) };
    plat::COLORREF m_markColour { plat::RGB(196, 196, 98) };
    plat::RECT m_windowRect { 0, 0, 0, 0 };
    int m_markColumn { 0 };
    CBitmapEx m_topEdge, m_sideEdge, m_bottomEdge;
    plat::HBITMAP m_resetImages[2] { nullptr, nullptr };
};

} // namespace qelan
