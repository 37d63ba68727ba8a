/*
 * Initialize stores the chosen kind, and Show relies on it, so Initialize has to run first.
 */
#include "windows/DynamicPresenter.h"

int DynamicPresenter::Initialize()
{
    m_kind = SelectKind();
    switch (m_kind) {
    case 0:
        return BuildWindow();
    case 1:
        return OpenSimpleList();
    default:
        return -1;
    }
}

int DynamicPresenter::Show()
{
    return m_kind == 0 ? ShowWindow() : Presenter::Show();
}
