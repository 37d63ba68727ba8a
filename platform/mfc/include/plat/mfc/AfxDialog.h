#pragma once
// Dialogs from templates: modal and modeless, data exchange, the file dialog.
#include "plat/mfc/AfxWnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::mfc {

// Dialog templates by resource id, as the resources of a module hold them.
const DialogTemplate* FindDialogTemplate(UINT id);

// The module whose resources the dialogs of this thread draw on (icons named by their
// templates); by default the executable. CResourceScope switches it for a scope.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
class CResourceScope {
public:
    explicit CResourceScope(HINSTANCE module)
        : m_previous(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(module);
    }
    ~CResourceScope() { AfxSetResourceHandle(m_previous); }
    CResourceScope(const CResourceScope&) = delete;
    CResourceScope& operator=(const CResourceScope&) = delete;

private:
    HINSTANCE m_previous;
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool save)
        : m_pDlgWnd(dialog)
        , m_bSaveAndValidate(save)
    {
    }
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_failed { false };
    HWND PrepareCtrl(int id);
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::wstring& value);
// A number: a field that holds none fails the exchange (and says so).
void DDX_Text(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    CDialog(UINT templateId, CWnd* parent = nullptr);
    bool InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    bool Create(UINT templateId, CWnd* parent = nullptr);
    bool CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);
    bool UpdateData(bool save = true);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}
    bool PreTranslateMessage(MSG* message) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    UINT m_templateId { 0 };
    const DialogTemplate* m_template { nullptr };
    CWnd* m_parent { nullptr };
    INT_PTR m_nModalResult { -1 };
    bool m_modalEnded { false };
    DECLARE_MESSAGE_MAP()

private:
    bool CreateFrom(const DialogTemplate& t, CWnd* parent, bool modal);
};

class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;

protected:
    LRESULT OnDialogColor(WPARAM wParam, LPARAM lParam);
    CBrush m_background;
    DECLARE_MESSAGE_MAP()
};

// Open and save dialogs answered from the driver's script (plat/UiDriver.h).
// The file dialog keeps the flags (OFN_* bits) and the filter ("Name|*.ext|...||") it was
// given; the answer comes from the script (plat/UiDriver.h). Every dialog shown is recorded.
class CFileDialog : public CDialog {
public:
    CFileDialog(bool open, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
                DWORD flags = 0, const wchar_t* filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    std::wstring GetPathName() const { return m_path; }
    bool IsOpen() const { return m_open; }
    DWORD GetFlags() const { return m_flags; }
    const std::wstring& GetFilter() const { return m_filter; }

private:
    bool m_open;
    std::wstring m_defaultExtension;
    std::wstring m_fileName;
    DWORD m_flags;
    std::wstring m_filter;
    std::wstring m_path;
};

// The file dialogs shown so far (DoModal), in order, as they were asked for.
struct ShownFileDialog {
    bool open { false };
    std::wstring defaultExtension;
    std::wstring fileName;
    DWORD flags { 0 };
    std::wstring filter;
};
std::vector<ShownFileDialog> ShownFileDialogs();
void ClearShownFileDialogs();

} // namespace plat::mfc
