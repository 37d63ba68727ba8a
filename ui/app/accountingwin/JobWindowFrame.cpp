#include "accountingwin/JobWindowFrame.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "view/DialogActions.h"

namespace {

constexpr int kContentPane = 7;
constexpr unsigned kStackPosition = 101;
constexpr int kCaptionHelp = 1;
constexpr int kCaptionThird = 2;
constexpr int kCaptionClose = 3;

} // namespace

JobWindowFrame::JobWindowFrame(qelan::IDialog* parent, const std::wstring& title, int windowIcon, int applicationIcon,
    const qelan::Item& header, int firstId, qelan::ItemsActionCallback* help)
    : m_nextId(firstId)
{
    if (parent) {
        m_dialog = qelan::CreateStackedSettingsDialog(0, windowIcon, title, {}, {}, parent);
    } else {
        m_dialog
            = qelan::CreateTopLevelStackedSettingsDialog(0, windowIcon, title, applicationIcon, title, {}, {}, nullptr);
        m_topLevel = true;
        if (m_dialog)
            m_dialog->RequestForeground();
    }
    if (!m_dialog)
        return;
    m_cancelAction = std::make_unique<DriverCancelAction>();
    m_dialog->SetCaptionButtonVisible(kCaptionThird, false);
    m_dialog->SetCaptionButtonVisible(kCaptionClose, true);
    m_dialog->SetCaptionButtonCallback(kCaptionClose, m_cancelAction.get());
    m_dialog->SetCaptionButtonVisible(kCaptionHelp, true);
    m_dialog->SetCaptionButtonCallback(kCaptionHelp, help);
    qelan::IPane* pane = Content();
    m_headerArea = qelan::CreateInfoAreaDialogComponent(pane, kStackPosition, m_nextId, header, nullptr);
    if (m_headerArea)
        ++m_nextId;
    qelan::CreateMarginDialogComponent(pane, kStackPosition, m_nextId++, 0);
}

JobWindowFrame::~JobWindowFrame() { Destroy(); }

qelan::IPane* JobWindowFrame::Content() const { return m_dialog ? m_dialog->GetPane(kContentPane) : nullptr; }

void JobWindowFrame::SetHeader(const qelan::Item& header)
{
    if (m_headerArea)
        m_headerArea->SetValue({ header });
}

int JobWindowFrame::RunModal(
    qelan::ItemsActionCallback* ok, const std::wstring& okText, const std::wstring& cancelText, bool okEnabled)
{
    if (!m_dialog)
        return 3;
    m_dialog->SetButtonBarVisible(true);
    m_dialog->AddButton(0, ok, 94);
    m_dialog->AddButton(1, m_cancelAction.get(), 95);
    if (qelan::IPushButton* button = m_dialog->GetButton(0)) {
        button->SetItem(qelan::Item(0, 0, okText));
        button->SetEnabled(okEnabled);
    }
    if (qelan::IPushButton* button = m_dialog->GetButton(1))
        button->SetItem(qelan::Item(0, 0, cancelText));
    const int result = m_dialog->ShowModal();
    return result == 0 || result == 1 ? result : 3;
}

bool JobWindowFrame::Close(unsigned waitMilliseconds) { return m_dialog && m_dialog->CloseWithin(waitMilliseconds); }

void JobWindowFrame::Destroy()
{
    m_headerArea = nullptr;
    if (m_topLevel)
        qelan::DestroyTopLevelSettingsDialog(m_dialog);
    else
        qelan::DestroySettingsDialog(m_dialog);
    m_dialog = nullptr;
    m_topLevel = false;
}
