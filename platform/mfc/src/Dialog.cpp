// Dialog objects: creation from templates with the object attached before the first message,
// the modal loop with PreTranslateMessage, data exchange, the file dialog.
#include "plat/ProcessWide.h"
#include "plat/Loader.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/mfc/AfxVSListBox.h"

#include <mutex>

namespace plat::mfc {

// Runs dialogs from creation to result. DoModal and the Create calls pick a template and pass it
// to CreateFrom, which ties the new window to the object through a create hook. WM_INITDIALOG then
// copies the fields into the controls through UpdateData, and OnOK copies them back before it lets
// the dialog close. Messages of the modal loop pass through WalkPreTranslate before normal
// dispatch, which is how the dialog keys reach PreTranslateMessage. The file dialog shows no
// window here: it records each request and takes its answer from ui::TakeFileDialogAnswer.
bool WalkPreTranslate(MSG* message); // Wnd.cpp

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

std::mutex g_templatesMutex;
std::map<UINT, std::unique_ptr<DialogTemplate>>& Templates()
{
    static auto* m = plat::Kept(new std::map<UINT, std::unique_ptr<DialogTemplate>>);
    return *m;
}

} // namespace

struct DialogHookAccess {
    static void Hook(HWND window, void* context) { static_cast<CWnd*>(context)->SubclassWindow(window); }
};

// The lock covers the search, not the use of the result. The template sits behind a unique_ptr, so
// its address survives other changes to the map for as long as its own entry stays.
const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard lock(g_templatesMutex);
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second.get();
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_templateId(templateId)
    , m_parent(parent)
{
}

namespace {
// Kept per thread: a module set on one thread leaves the others on the executable's own.
thread_local HINSTANCE t_resources = nullptr;
}

HINSTANCE AfxGetResourceHandle() { return t_resources ? t_resources : GetModuleHandleW(nullptr); }
void AfxSetResourceHandle(HINSTANCE module) { t_resources = module; }

// Keeps the pointer without copying, so the template must outlive DoModal, which prefers it over
// the template id.
bool CDialog::InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent)
{
    m_template = dialogTemplate;
    m_parent = parent;
    return dialogTemplate != nullptr;
}

bool CDialog::CreateFrom(const DialogTemplate& t, CWnd* parent, bool)
{
    RegisterEditableListClass(); // templates may hold editable list boxes
    HWND owner = parent ? parent->m_hWnd : nullptr;
    // A popup is owned by a top-level window, so a control given as parent is replaced by its
    // root. A WS_CHILD template keeps the exact parent.
    if (owner && !(t.style & WS_CHILD))
        owner = GetAncestor(owner, GA_ROOT);
    ui::SetCreateHook(&DialogHookAccess::Hook, this);
    HWND h = CreateDialogFromTemplate(AfxGetResourceHandle(), t, owner, nullptr, 0);
    ui::SetCreateHook(nullptr, nullptr);
    // The second test proves that the hook attached this object; a window without it would run no
    // handler of the class.
    return h && h == m_hWnd;
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* t = m_template ? m_template : FindDialogTemplate(m_templateId);
    if (!t)
        return -1;
    HWND owner = m_parent ? GetAncestor(m_parent->m_hWnd, GA_ROOT) : GetActiveWindow();
    // Reset before creation, because an EndDialog called while the dialog is being set up stores
    // its result here.
    m_nModalResult = -1;
    if (!CreateFrom(*t, m_parent, true))
        return -1;
    // Copied because m_hWnd becomes null when WM_NCDESTROY detaches the object, while the clean-up
    // below still needs the handle.
    HWND self = m_hWnd;
    // The platform's modal loop, with PreTranslateMessage (the dialog keys among it) first.
    INT_PTR result = RunModalLoop(self, owner, [](MSG* m, void*) { return WalkPreTranslate(m); }, nullptr);
    if (result != -1)
        m_nModalResult = result; // also an EndDialog not made through this object
    m_modalEnded = false;
    // Destroying the window also detaches the object, which leaves it free for another DoModal.
    if (IsWindow(self))
        ::plat::DestroyWindow(self);
    return m_nModalResult;
}

bool CDialog::Create(UINT templateId, CWnd* parent)
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    m_parent = parent;
    return t && CreateFrom(*t, parent, false);
}

bool CDialog::CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent)
{
    m_parent = parent;
    return dialogTemplate && CreateFrom(*dialogTemplate, parent, false);
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_modalEnded = true;
    ::plat::EndDialog(m_hWnd, result);
}

bool CDialog::UpdateData(bool save)
{
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.m_failed;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog() ? TRUE_ : FALSE_;
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A field that fails its check keeps the dialog open.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::PreTranslateMessage(MSG* message)
{
    return IsDialogMessageW(m_hWnd, message) != 0;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::DefWindowProc(message, wParam, lParam);
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
ON_MESSAGE(WM_CTLCOLORDLG, OnDialogColor)
END_MESSAGE_MAP()

LRESULT CDialogEx::OnDialogColor(WPARAM wParam, LPARAM lParam)
{
    // Returning the brush as the message result makes the system paint the dialog background with
    // it; without one the default colour applies.
    if (m_background.m_hObject)
        return reinterpret_cast<LRESULT>(m_background.m_hObject);
    return DefWindowProc(WM_CTLCOLORDLG, wParam, lParam);
}

HWND CDataExchange::PrepareCtrl(int id)
{
    return ::plat::GetDlgItem(m_pDlgWnd->m_hWnd, id);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs again with each UpdateData; the test keeps an attached control from being
    // subclassed twice.
    if (!control.m_hWnd)
        control.SubclassWindow(dx->PrepareCtrl(id));
}

void DDX_Text(CDataExchange* dx, int id, std::wstring& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        value = CWnd::FromHandle(h)->GetWindowText();
    else
        SetWindowTextW(h, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!h)
        return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowTextW(h, std::to_wstring(value).c_str());
        return;
    }
    std::wstring text = CWnd::FromHandle(h)->GetWindowText();
    try {
        std::size_t used = 0;
        int v = std::stoi(text, &used);
        // stoi stops at the first character that is no digit, so the count must cover the whole
        // text: "12abc" gives 12 with used 2 of 5 and is refused. Empty text and numbers beyond
        // int throw and end at the same message.
        if (used == text.size()) {
            value = v;
            return;
        }
    } catch (...) {
    }
    // The value stays; the person is told and taken to the field.
    MessageBoxW(dx->m_pDlgWnd->m_hWnd, L"Enter a whole number.", nullptr, MB_OK | MB_ICONWARNING);
    SetFocus(h);
    // Makes UpdateData return false, but does not stop the exchange: fields after this one are
    // still read.
    dx->m_failed = true;
}

namespace {

std::mutex g_fileDialogsMutex;
std::vector<ShownFileDialog>& FileDialogs()
{
    static auto* shown = plat::Kept(new std::vector<ShownFileDialog>);
    return *shown;
}

} // namespace

std::vector<ShownFileDialog> ShownFileDialogs()
{
    std::lock_guard lock(g_fileDialogsMutex);
    return FileDialogs();
}

void ClearShownFileDialogs()
{
    std::lock_guard lock(g_fileDialogsMutex);
    FileDialogs().clear();
}

CFileDialog::CFileDialog(bool open, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
    const wchar_t* filter, CWnd* parent)
    : m_open(open)
    , m_defaultExtension(defaultExtension ? defaultExtension : L"")
    , m_fileName(fileName ? fileName : L"")
    , m_flags(flags)
    , m_filter(filter ? filter : L"")
    , m_path(m_fileName)
{
    m_parent = parent;
}

INT_PTR CFileDialog::DoModal()
{
    {
        std::lock_guard lock(g_fileDialogsMutex);
        // Recorded before the answer is known, so a cancelled dialog is listed too.
        FileDialogs().push_back({ m_open, m_defaultExtension, m_fileName, m_flags, m_filter });
    }
    std::wstring path;
    if (!ui::TakeFileDialogAnswer(path))
        return IDCANCEL;
    auto slash = path.find_last_of(L'/');
    auto dot = path.find_last_of(L'.');
    // A dot counts as an extension only after the last slash. With "txt" as default, "/a.b/plan"
    // has its dot at 2 and its slash at 4 and becomes "/a.b/plan.txt", while "/a/plan.old" stays.
    if (!m_defaultExtension.empty() && (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)))
        path += L"." + m_defaultExtension;
    m_path = path;
    return IDOK;
}

} // namespace plat::mfc
