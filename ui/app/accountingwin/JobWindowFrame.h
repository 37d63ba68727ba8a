#pragma once
// The frame the accounting and print-password windows share: a stacked settings window (a
// child of its parent, or a top-level window brought to the front), the help and close caption
// buttons, an information header with a margin below, OK and cancel buttons, and its destruction in the
// form it was created.
#include <memory>
#include <string>

#include "toolkit/components/Widget.h"

namespace qelan {
class IInfoAreaDialogComponent;
class IDialog;
class IPane;
class ISettingsDialog;
} // namespace qelan

class JobWindowFrame {
public:
    // `help` stays the caller's; `header` is shown in the band. Ids start at `firstId`.
    JobWindowFrame(qelan::IDialog* parent, const std::wstring& title, int windowIcon, int applicationIcon,
        const qelan::Item& header, int firstId, qelan::ItemsActionCallback* help);
    ~JobWindowFrame();
    JobWindowFrame(const JobWindowFrame&) = delete;
    JobWindowFrame& operator=(const JobWindowFrame&) = delete;

    qelan::ISettingsDialog* Dialog() const { return m_dialog; }
    // The content pane; null without window.
    qelan::IPane* Content() const;
    // The id the next row takes; Advance once the row exists.
    int NextId() const { return m_nextId; }
    void Advance() { ++m_nextId; }
    void SetHeader(const qelan::Item& header);
    // 0 OK, 1 cancel, 3 any other end or no window.
    int RunModal(qelan::ItemsActionCallback* ok, const std::wstring& okText, const std::wstring& cancelText,
        bool okEnabled = true);
    // From another thread: false when the window did not come up within the time.
    bool Close(unsigned waitMilliseconds);
    void Destroy();

private:
    qelan::ISettingsDialog* m_dialog { nullptr };
    bool m_topLevel { false };
    std::unique_ptr<qelan::ItemsActionCallback> m_cancelAction;
    qelan::IInfoAreaDialogComponent* m_headerArea { nullptr };
    int m_nextId { 0 };
};
