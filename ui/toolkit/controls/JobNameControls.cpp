#include "toolkit/controls/JobNameControls.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

namespace qelan {

JobNameButtonControl::JobNameButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
{
}

JobNameButtonControl::~JobNameButtonControl() = default;

bool JobNameButtonControl::CreateAt(const std::wstring& name, plat::POINT position, plat::mfc::CWnd* parent,
                                    plat::UINT id)
{
    RECT r { position.x, position.y, position.x + ScaleX(220), position.y + ScaleY(16) };
    bool created = BaseButtonControl::Create(r, parent, id);
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(r);
    SetJobName(name);
    return created;
}

void JobNameButtonControl::SetJobName(const std::wstring& name)
{
    m_name = name;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(name);
}

void JobNameButtonControl::SetEditing(bool editing)
{
    m_editing = editing;
    Redraw();
}

void JobNameButtonControl::SetDrawState(int state)
{
    m_drawState = state;
    SetDirty(true);
    Redraw();
}

void JobNameButtonControl::LoadSkin()
{
    auto* skin = CGraphicalResourceManager::GetInstance();
    m_fill = skin->GetGdiplusColor(0x80000017u, m_drawState, m_mouseState);
    m_text = skin->GetGdiplusColor(47, m_drawState, m_mouseState);
    m_frame = skin->GetGdiplusColor(46, m_drawState, m_mouseState);
    m_font.reset(skin->GetFont(47, m_drawState, m_mouseState));
}

void JobNameButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    Gp::SolidBrush fill { Gp::Color(m_fill) };
    g->FillRectangle(&fill, x, y, w, h);
    if (!m_editing) {
        int d = y + static_cast<int>(h * 0.5);
        Gp::PointF arrow[] = { { Gp::REAL(x + 3), Gp::REAL(d - 1) }, { Gp::REAL(x + 9), Gp::REAL(d - 1) },
                               { Gp::REAL(x + 9), Gp::REAL(d - 4) }, { Gp::REAL(x + 13), Gp::REAL(d) },
                               { Gp::REAL(x + 9), Gp::REAL(d + 4) }, { Gp::REAL(x + 9), Gp::REAL(d + 2) },
                               { Gp::REAL(x + 3), Gp::REAL(d + 2) }, { Gp::REAL(x + 3), Gp::REAL(d - 1) } };
        Gp::SolidBrush text { Gp::Color(m_text) };
        g->FillPolygon(&text, arrow, 8);
        if (m_font) {
            Gp::StringFormat format(Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox);
            format.SetAlignment(Gp::StringAlignmentNear);
            format.SetLineAlignment(Gp::StringAlignmentCenter);
            format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
            format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
            // The name is the document's own text: each '&' doubled, so that it shows as itself
            // and never turns the next letter into an underlined key.
            std::wstring shown;
            for (wchar_t c : m_name) {
                shown += c;
                if (c == L'&')
                    shown += L'&';
            }
            g->DrawString(shown.c_str(), static_cast<plat::INT>(shown.size()), m_font.get(),
                Gp::RectF(Gp::REAL(x + 16), Gp::REAL(y), Gp::REAL(w - 6), Gp::REAL(h)), &format, &text);
        }
    }
    Gp::Pen frame { Gp::Color(m_frame), 1.0f };
    g->DrawRectangle(&frame, x, y, w - 1, h - 1);
    DrawFocusFrame(g);
}

JobNameEditControl::JobNameEditControl(IDoubleBuffer* host, Component* owner, EditCommit commit)
    : TemplateEditControl(host, owner, std::move(commit), false, false)
{
}

void JobNameEditControl::SetJobNameText(const std::wstring& text)
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return;
    SetWindowText(text);
    PostMessage(plat::WM_KEYDOWN, plat::VK_END);
}

} // namespace qelan
