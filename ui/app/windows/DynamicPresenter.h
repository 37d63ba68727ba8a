#pragma once
// A window presenter that decides once, while it is built, between its full window (kind 0)
// and the opener's plain value list (kind 1). A derived constructor calls Initialize as its
// last step; a presenter that chose the list has shown it by then and its Show answers 2.
#include "windows/Presenter.h"

class DynamicPresenter : public virtual Presenter {
public:
    virtual int SelectKind() = 0;
    virtual int BuildWindow() { return -1; }
    virtual int OpenSimpleList() { return -1; }
    virtual int ShowWindow() { return 2; }
    // Selects the kind and builds the window or opens the list; -1 when nothing was built.
    virtual int Initialize();

    int Show() override;
    int GetKind() const { return m_kind; }

private:
    int m_kind { -1 };
};
