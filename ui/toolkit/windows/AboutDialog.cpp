#include "toolkit/windows/AboutDialog.h"

#include "toolkit/controls/Control.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

namespace qelan {

namespace Gp = plat::Gdiplus;

namespace {

constexpr int kAboutTemplate = 3009;
constexpr unsigned kTextElement = 54;

bool IsDismissal(plat::UINT message)
{
    switch (message) {
    case plat::WM_KEYDOWN:
    case plat::WM_SYSKEYDOWN:
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_NCLBUTTONDOWN:
    case plat::WM_NCRBUTTONDOWN:
    case plat::WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

Gp::RectF RectF(int x, int y, int w, int h)
{
    return Gp::RectF(static_cast<Gp::REAL>(x), static_cast<Gp::REAL>(y), static_cast<Gp::REAL>(w),
                     static_cast<Gp::REAL>(h));
}

} // namespace

AboutDialog::AboutDialog(int imageId, const std::wstring& text, int windowIconId, const std::wstring& title,
                         ItemsActionCallback* okCallback, plat::mfc::CWnd* parent)
    : Window(kAboutTemplate, windowIconId, title, parent)
    , m_okCallback(okCallback)
    , m_text(text)
    , m_imageId(imageId)
{
    m_graphics = std::make_unique<CGraphicsManager>(nullptr);
    m_root = std::make_unique<Drawable>(m_graphics->GetDoubleBuffer());
}

AboutDialog::~AboutDialog()
{
    m_graphics.reset();
    m_root.reset();
}

bool AboutDialog::OnInitDialog()
{
    m_graphics->SetWindow(m_hWnd);
    plat::SetWindowPos(m_hWnd, nullptr, 0, 0, ScaleX(522), ScaleY(291),
                       plat::SWP_NOMOVE | plat::SWP_NOREDRAW | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    Window::OnInitDialog();
    CentreOnParent();
    Show(true);
    return true;
}

bool AboutDialog::PreTranslateMessage(plat::MSG* message)
{
    if (IsDismissal(message->message)) {
        OnOkRequest();
        return true;
    }
    return Window::PreTranslateMessage(message);
}

int AboutDialog::OnOkRequest()
{
    if (m_okCallback) {
        ActionEvent event;
        event.dialog = this;
        event.source = static_cast<IStatefulWidget<ItemList>*>(this);
        int veto = m_okCallback->Execute(static_cast<IStatefulWidget<ItemList>*>(this), &event);
        if (veto != 0)
            return veto;
    }
    CDialog::OnOK();
    return 0;
}

bool AboutDialog::ExchangeFramePainting(bool on)
{
    bool previous = m_paintsFrame;
    SetFramePainting(on);
    return previous;
}

int AboutDialog::ShowModal()
{
    plat::INT_PTR result = DoModal();
    return result == plat::IDOK ? 0 : result == plat::IDCANCEL ? 1 : 2;
}

void AboutDialog::OnClientResizing(const plat::RECT& client)
{
    if (m_root)
        m_root->SetRect(plat::RECT { 0, 0, client.right - client.left, client.bottom - client.top });
    if (m_graphics)
        m_graphics->ResizeBuffer(nullptr);
}

void AboutDialog::OnClientResized(const plat::RECT&)
{
    if (m_graphics)
        m_graphics->Present(nullptr);
}

void AboutDialog::RurorContent()
{
    Paint();
    m_graphics->Present(nullptr);
}

void AboutDialog::Paint()
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    if (!m_resourcesLoaded && skin) {
        m_backgroundImage.reset(skin->GetImage(m_imageId, 3, 1, 2));
        m_font.reset(skin->GetFont(kTextElement, 1, 2));
        m_textColour = skin->GetGdiplusColor(kTextElement, 1, 2);
        m_resourcesLoaded = true;
    }
    Gp::Graphics* g = m_graphics->GetDoubleBuffer()->GetGraphics(m_root.get());
    if (!g)
        return;
    const RECT& bounds = *m_root->GetRect();
    if (m_backgroundImage)
        g->DrawImage(m_backgroundImage.get(), Gp::Rect(bounds.left, bounds.top, bounds.right - bounds.left,
                                                       bounds.bottom - bounds.top));
    m_drawnLines = 0;
    if (!m_font)
        return;
    Gp::SolidBrush brush { Gp::Color(m_textColour) };
    Gp::StringFormat title;
    title.SetAlignment(Gp::StringAlignmentNear);
    title.SetLineAlignment(Gp::StringAlignmentCenter);
    title.SetFormatFlags(title.GetFormatFlags() | 0x1004);
    title.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    g->DrawString(m_title.c_str(), static_cast<int>(m_title.size()), m_font.get(),
                  RectF(ScaleX(79), ScaleY(263), ScaleX(350), ScaleY(15)), &title, &brush);

    // The body box's height scales with the horizontal factor.
    const int left = ScaleX(79), top = ScaleY(97), width = ScaleX(350), height = ScaleX(160), line = ScaleY(13);
    std::vector<TextRun> lines = WrapFormattedText(m_text, g, m_font.get(), width);
    int fit = line > 0 ? height / line : 0;
    Gp::StringFormat body;
    body.SetAlignment(Gp::StringAlignmentNear);
    for (const TextRun& run : lines) {
        if (m_drawnLines >= fit)
            break;
        g->DrawString(run.text.c_str(), static_cast<int>(run.text.size()), m_font.get(),
                      RectF(left, top + m_drawnLines * line, width, line), &body, &brush);
        ++m_drawnLines;
    }
}

} // namespace qelan
