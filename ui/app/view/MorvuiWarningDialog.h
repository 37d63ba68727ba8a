#pragma once
// A warning in the toolkit's look: title, message and one OK button labelled from the text
// manager. Built on the caller's stack, shown once, destroyed.
#include "toolkit/components/Widget.h"
#include "plat/Loader.h"

namespace kvr {
class IKVR;
class ITextManager;
} // namespace kvr

class MorvuiWarningDialog {
public:
    MorvuiWarningDialog(const wchar_t* caption, const wchar_t* text, int language);
    ~MorvuiWarningDialog();
    MorvuiWarningDialog(const MorvuiWarningDialog&) = delete;
    MorvuiWarningDialog& operator=(const MorvuiWarningDialog&) = delete;

    // Modal; returns when the user has closed the box.
    void Show();

    class MorvuiWarningDialogCallback : public qelan::ItemsActionCallback {
    public:
        int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override { return 0; }
    };

    bool HasTextManager() const { return m_textTable != nullptr; }

private:
    kvr::IKVR* m_library { nullptr };
    kvr::ITextManager* m_textTable { nullptr };
    const wchar_t* m_caption { L"" };
    const wchar_t* m_text { L"" };
};
