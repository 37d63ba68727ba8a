#include "view/MorvuiWarningDialog.h"

MorvuiWarningDialog::MorvuiWarningDialog(const wchar_t* caption, const wchar_t* text, int)
    : m_caption(caption)
    , m_text(text)
{
}

MorvuiWarningDialog::~MorvuiWarningDialog() = default;

void MorvuiWarningDialog::Show() { }
