#include "toolkit/windows/UserAuthenticationDialog.h"

#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/GdiPlus.h"
#include "plat/mfc/AfxGdi.h"

#include <memory>

namespace qelan {

namespace Gp = plat::Gdiplus;

namespace {

constexpr int kMaxName = 259;

// A borderless pop-up, 260 x 59 dialog units of the system font.
const plat::DialogTemplate& NameTemplate()
{
    static const plat::DialogTemplate t = [] {
        plat::DialogTemplate d;
        d.style = plat::WS_POPUP | plat::WS_VISIBLE | plat::DS_SETFONT | plat::DS_FIXEDSYS;
        d.exStyle = plat::WS_EX_APPWINDOW;
        d.cx = 260;
        d.cy = 59;
        d.Add(L"Static", L"Fully name", UserAuthenticationDialog::kLabel, 0, 22, 13, 80, 16);
        d.Add(L"Edit", L"", UserAuthenticationDialog::kEdit, plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | plat::WS_BORDER,
              105, 12, 115, 12);
        // Not see-through: the window system here passes clicks through transparent children.
        d.Add(L"Button", L"", UserAuthenticationDialog::kReset, plat::BS_OWNERDRAW | plat::WS_TABSTOP, 229, 12, 23, 14);
        d.Add(L"Button", L"OK", plat::IDOK, plat::WS_TABSTOP, 152, 38, 50, 14);
        d.Add(L"Button", L"Cancel", plat::IDCANCEL, plat::WS_TABSTOP, 206, 39, 50, 14);
        return d;
    }();
    return t;
}

plat::HBITMAP LoadResetImage(int block, plat::COLORREF background)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    if (!skin)
        return nullptr;
    std::unique_ptr<Gp::Bitmap> image { skin->GetImage(block, 0, 1, 2) };
    plat::HBITMAP bitmap = nullptr;
    if (image) {
        Gp::Color colour;
        colour.SetFromCOLORREF(background);
        image->GetHBITMAP(colour, &bitmap);
    }
    return bitmap;
}

} // namespace

BEGIN_MESSAGE_MAP(UserAuthenticationDialog, plat::mfc::CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(UserAuthenticationDialog::kReset, OnResetClicked)
ON_EN_CHANGE(UserAuthenticationDialog::kEdit, OnEditChange)
ON_CONTROL(plat::EN_SETFOCUS, UserAuthenticationDialog::kEdit, OnEditFocus)
END_MESSAGE_MAP()

UserAuthenticationDialog::UserAuthenticationDialog(const std::wstring& labelText, const std::wstring& name,
                                                   const std::wstring& defaultName, const std::wstring& okText,
                                                   const std::wstring& cancelText, plat::POINT anchor,
                                                   plat::POINT position)
    : m_labelText(labelText)
    , m_name(name)
    , m_initialName(name)
    , m_defaultName(defaultName)
    , m_okText(okText)
    , m_cancelText(cancelText)
    , m_anchor(anchor)
    , m_position(position)
{
    InitModalIndirect(&NameTemplate(), nullptr); // the owner is the active window
    m_backgroundBrush = plat::CreateSolidBrush(m_backgroundColour);
}

UserAuthenticationDialog::UserAuthenticationDialog(const std::wstring& labelText, const std::wstring& name,
                                                   const std::wstring& defaultName, plat::POINT anchor)
    : UserAuthenticationDialog(labelText, name, defaultName, L"OK", L"Cancel", anchor,
                               plat::POINT { anchor.x - 100, anchor.y })
{
}

UserAuthenticationDialog::~UserAuthenticationDialog()
{
    if (plat::GetCapture() && plat::GetCapture() == m_hWnd)
        plat::ReleaseCapture();
    if (m_backgroundBrush)
        plat::DeleteObject(m_backgroundBrush);
    for (plat::HBITMAP b : m_resetImages)
        if (b)
            plat::DeleteObject(b);
}

bool UserAuthenticationDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_edit.SubclassDlgItem(kEdit, this);
    m_resetButton.SubclassDlgItem(kReset, this);
    plat::SetDlgItemTextW(m_hWnd, kEdit, m_name.c_str());
    plat::SetDlgItemTextW(m_hWnd, kLabel, m_labelText.c_str());
    plat::SetDlgItemTextW(m_hWnd, plat::IDOK, m_okText.c_str());
    plat::SetDlgItemTextW(m_hWnd, plat::IDCANCEL, m_cancelText.c_str());

    plat::RECT window {};
    plat::GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    int x = window.left, y = window.top;
    if (m_position.x != 0 || m_position.y != 0)
        x = m_position.x - width, y = m_position.y; // the top-right corner at the position
    plat::SetWindowPos(m_hWnd, plat::HWND_TOPMOST, x, y, width, height, plat::SWP_SHOWWINDOW);

    UpdateResetButton();
    m_windowRect = plat::RECT { 0, 0, width, height };
    // The anchor's x inside the window splits the top edge into edge and mark colours.
    m_markColumn = m_anchor.x - m_position.x + width;
    // A new bitmap is not cleared: the pixels the edges leave out (the corners, the anchor's
    // column) get the background colour.
    m_topEdge.Create(width, 1);
    m_bottomEdge.Create(width, 1);
    for (int c = 0; c < width; ++c) {
        bool unmarked = c == 0 || c == m_markColumn;
        m_topEdge.SetPixel(c, 0, unmarked ? m_backgroundColour : c < m_markColumn ? m_edgeColour : m_markColour);
        m_bottomEdge.SetPixel(c, 0, c == 0 ? m_backgroundColour : m_edgeColour);
    }
    m_sideEdge.Create(1, height);
    for (int r = 0; r < height; ++r)
        m_sideEdge.SetPixel(0, r, r == 0 ? m_backgroundColour : m_edgeColour);

    m_resetImages[0] = LoadResetImage(3052, m_backgroundColour);
    m_resetImages[1] = LoadResetImage(3053, m_backgroundColour);
    m_resetButton.SetBitmaps(m_resetImages[0], m_resetImages[1]);
    if (m_resetImages[0]) {
        plat::BITMAP bm {};
        plat::GetObjectW(m_resetImages[0], sizeof bm, &bm);
        plat::SetWindowPos(m_resetButton.m_hWnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                           plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    }
    return true;
}

std::vector<plat::COLORREF> UserAuthenticationDialog::TopEdgeColours() const
{
    std::vector<plat::COLORREF> out;
    const int width = m_topEdge.InfoHeader().biWidth;
    const std::uint8_t* bits = m_topEdge.Bits();
    for (int c = 0; bits && c < width; ++c)
        out.push_back(plat::RGB(bits[c * 4 + 2], bits[c * 4 + 1], bits[c * 4]));
    return out;
}

std::wstring UserAuthenticationDialog::EditText() const
{
    wchar_t buffer[kMaxName + 1] {};
    plat::GetDlgItemTextW(m_hWnd, kEdit, buffer, kMaxName + 1);
    return buffer;
}

void UserAuthenticationDialog::UpdateResetButton()
{
    if (m_resetShow != plat::SW_SHOWNORMAL) {
        std::wstring text = EditText();
        if (!text.empty() && text != m_defaultName)
            m_resetShow = plat::SW_SHOWNORMAL;
    }
    if (plat::HWND button = plat::GetDlgItem(m_hWnd, kReset))
        plat::ShowWindow(button, m_resetShow);
}

void UserAuthenticationDialog::OnResetClicked()
{
    m_name = m_defaultName;
    plat::SetDlgItemTextW(m_hWnd, kEdit, m_name.c_str());
    m_resetShow = plat::SW_HIDE;
    if (plat::HWND button = plat::GetDlgItem(m_hWnd, kReset))
        plat::ShowWindow(button, plat::SW_HIDE);
}

void UserAuthenticationDialog::OnEditChange() { UpdateResetButton(); }

void UserAuthenticationDialog::OnEditFocus()
{
    m_edit.SendMessage(plat::EM_SETSEL, static_cast<plat::WPARAM>(-1), -1);
    m_edit.SendMessage(plat::EM_SCROLLCARET);
}

void UserAuthenticationDialog::OnOK()
{
    std::wstring text = EditText();
    if (!text.empty())
        m_name = text;
    CDialog::OnOK();
}

bool UserAuthenticationDialog::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN) {
        if (message->wParam == static_cast<plat::WPARAM>(plat::VK_RETURN)) {
            OnOK();
            return true;
        }
        if (message->wParam == static_cast<plat::WPARAM>(plat::VK_ESCAPE))
            m_name = m_initialName;
    }
    return CDialog::PreTranslateMessage(message);
}

plat::HBRUSH UserAuthenticationDialog::OnCtlColor(plat::mfc::CDC* dc, plat::mfc::CWnd*, plat::UINT kind)
{
    if (kind != 4 && kind != 6) // the dialog and its statics
        return nullptr;
    plat::SetTextColor(dc->m_hDC, m_textColour);
    plat::SetBkColor(dc->m_hDC, m_backgroundColour);
    return m_backgroundBrush;
}

void UserAuthenticationDialog::OnPaint()
{
    plat::mfc::CPaintDC dc(this);
    plat::RECT client {};
    plat::GetClientRect(m_hWnd, &client);
    m_topEdge.Draw(dc.m_hDC, 0, 0);
    m_sideEdge.Draw(dc.m_hDC, 0, 0);
    m_sideEdge.Draw(dc.m_hDC, client.right - 1, 0);
    m_bottomEdge.Draw(dc.m_hDC, 0, client.bottom - 1);
}

} // namespace qelan
