/*
 * Asks for a printer host name, reconnects the printer configuration with it and warns when the
 * printer status reports an error. Run takes the text from the dialog only after OK, replaces the
 * binding, then connects or switches to the XML configuration, and last reads the status. Binding
 * and error code stay in the object for the caller. Dialog templates come from this library's own
 * resources and are kept once parsed, so the plain pointers handed out stay valid between calls.
 */
#include "dsui/HostNameConnection.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "jub/ErrorCodes.h"
#include "jub/ErrorDescription.h"
#include "kvr/IKVR.h"
#include "plat/Controls.h"
#include "plat/Icons.h"
#include "plat/Resources.h"
#include "plat/WinUser.h"
#include "plat/mfc/AfxControls.h"

namespace dsui {

namespace {

// Win32's MB_TASKMODAL: a box without an owner window still blocks the other top-level windows of
// its thread.
constexpr plat::UINT MbTaskModal = 0x2000;

// The system's wait cursor for the life of the object, the previous one back after.
class WaitCursor {
public:
    // SetCursor returns the cursor it replaces, which is what the destructor puts back. A system
    // cursor loaded with a null instance is shared and needs no destroying.
    WaitCursor()
        : m_previous(plat::SetCursor(plat::LoadCursorW(nullptr, plat::IDC_WAIT)))
    {
    }
    ~WaitCursor() { plat::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    plat::HCURSOR m_previous;
};

std::wstring Text(kvr::ITextManager& texts, const wchar_t* key)
{
    const wchar_t* text = texts.GetText(key);
    // A std::wstring must not be built from null, so a missing text becomes an empty one.
    return text ? text : L"";
}

} // namespace

plat::HINSTANCE LibraryModule()
{
    // The function's own address lies inside this library, so the lookup gives this module and not
    // the host program's.
    return plat::ModuleFromAddress(reinterpret_cast<const void*>(&LibraryModule));
}

const plat::DialogTemplate* LibraryDialogTemplate(int id)
{
    // Parsed once per process and template; the pack is read-only.
    static std::mutex lock;
    static std::map<int, std::unique_ptr<plat::DialogTemplate>> parsed;
    std::lock_guard guard(lock);
    // A new id gets an empty slot. Failures below leave it null, so the next call tries again; the
    // pointer's target does not move when the map grows.
    auto& slot = parsed[id];
    if (!slot) {
        auto* self = static_cast<plat::HMODULE>(LibraryModule());
        plat::HRSRC found = plat::FindResourceExW(self, plat::RT_DIALOG, plat::MAKEINTRESOURCEW(id), 0);
        if (!found)
            return nullptr;
        const void* data = plat::LockResource(plat::LoadResource(self, found));
        auto dialog = std::make_unique<plat::DialogTemplate>();
        if (!data || !plat::ParseDialogTemplate(data, plat::SizeofResource(self, found), *dialog))
            return nullptr;
        // Stored only after parsing succeeded, so a half-read template is never handed out.
        slot = std::move(dialog);
    }
    return slot.get();
}

void CentreOnOpener(plat::HWND dialog)
{
    plat::RECT work {}, opener {}, self {};
    plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0);
    plat::HWND active = plat::GetActiveWindow();
    // With no active window, the dialog itself active, a hidden one or a failed query, the work
    // area serves as the opener.
    if (!active || active == dialog || !plat::IsWindowVisible(active) || !plat::GetWindowRect(active, &opener))
        opener = work;
    plat::GetWindowRect(dialog, &self);
    const int w = self.right - self.left, h = self.bottom - self.top;
    // An opener from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int x = opener.left + ((opener.right - opener.left) - w) / 2;
    int y = opener.top + ((opener.bottom - opener.top) - h) / 2;
    // The lower bound is applied last: a dialog 1200 wide in a work area from 0 to 1000 gets
    // min(x, -200), then 0, so its left edge stays visible.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    plat::SetWindowPos(dialog, nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

CConnectDialog::CConnectDialog(std::wstring caption, std::wstring prompt, std::wstring hint, std::wstring label,
    std::wstring hostName, plat::mfc::CWnd* parent)
    : m_caption(std::move(caption))
    , m_prompt(std::move(prompt))
    , m_hint(std::move(hint))
    , m_label(std::move(label))
    , m_hostName(std::move(hostName))
{
    InitModalIndirect(LibraryDialogTemplate(1001), parent);
}

bool CConnectDialog::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (plat::HICON icon = plat::LoadIconW(nullptr, plat::IDI_ASTERISK))
        GetDlgItem(1002)->SendMessage(plat::STM_SETICON, reinterpret_cast<plat::WPARAM>(icon));
    SetWindowText(m_caption);
    GetDlgItem(1003)->SetWindowText(m_prompt);
    GetDlgItem(1004)->SetWindowText(m_hint);
    GetDlgItem(1005)->SetWindowText(m_label);
    plat::mfc::CWnd* edit = GetDlgItem(1000);
    edit->SetWindowText(m_hostName);
    edit->SetFocus();
    if (!m_hostName.empty()) {
        const auto end = static_cast<plat::WPARAM>(m_hostName.size());
        // Equal start and end select nothing and put the caret behind the text: eight characters
        // give 8 and 8.
        edit->SendMessage(plat::EM_SETSEL, end, static_cast<plat::LPARAM>(end));
        edit->SendMessage(plat::EM_SCROLLCARET);
    }
    CentreOnOpener(m_hWnd);
    return true;
}

void CConnectDialog::OnOK()
{
    // Read while the edit window exists; after a cancel the member still holds the constructor's
    // text.
    m_hostName = GetDlgItem(1000)->GetWindowText();
    CDialogEx::OnOK();
}

HostNameConnection::HostNameConnection(plat::HANDLE printer, std::wstring hostName, kvr::ITextManager& texts)
    : m_printer(printer)
    , m_texts(texts)
    , m_hostName(std::move(hostName))
{
}

void HostNameConnection::Run()
{
    std::wstring entered;
    {
        plat::mfc::CResourceScope resources(LibraryModule());
        CConnectDialog dialog(Text(m_texts, L"text.deviceSettings.connect"),
            Text(m_texts, L"text.general.error.incorrectHostnameOrIP"),
            Text(m_texts, L"text.deviceSettings.leaveFieldEmptyToDisablePrinterInfo"),
            Text(m_texts, L"text.deviceSettings.printerHostname"), m_hostName);
        // 1 is IDOK. Any other result leaves binding, host name and error code as they were.
        if (dialog.DoModal() != 1)
            return;
        entered = dialog.hostName();
    }
    // Releases the old binding first; the assignment below alone would build the new one while the
    // old was still alive.
    m_binding.reset();
    m_hostName = entered;
    vexa::PrinterConfig* config = nullptr;
    {
        // The data model works with the wait cursor shown and no messages pumped.
        WaitCursor wait;
        m_binding = std::make_unique<DataModelBinding>(m_printer, true, false);
        config = m_binding->printerConfig();
        // The binding stays set here though it has no configuration, so callers must test
        // printerConfig() as well as binding().
        if (!config)
            return;
        if (m_hostName.empty())
            config->UseXmlDeviceConfig();
        else
            config->connect(m_hostName.c_str());
    }
    if (m_hostName.empty()) {
        m_errorCode = 0;
        return;
    }
    m_errorCode = jub::errorFromPrinterStatus(*config->GetPrinterStatus());
    if (m_errorCode != 0) {
        std::wstring model;
        // The model name only fills a placeholder, so failing to get it must not suppress the
        // warning.
        try {
            model = config->GetPrinterModelName();
        } catch (const std::exception&) {
        }
        ShowErrorWarning(m_errorCode, m_texts.GetLanguage(), m_hostName, model);
    }
}

void ShowErrorWarning(
    int errorCode, int language, const std::wstring& first, const std::wstring& second, plat::HWND owner)
{
    TextManagerBinding texts(language);
    // Without a text manager for the language there is nothing to translate with, and no box
    // appears.
    if (!texts.textManager())
        return;
    const jub::ErrorDescription description(errorCode, texts.textManager(), { first, second });
    plat::MessageBoxW(owner, jub::formatWin32ErrorDescription(description).c_str(), description.getTitle().c_str(),
        plat::MB_OK | plat::MB_ICONWARNING | MbTaskModal);
}

} // namespace dsui
