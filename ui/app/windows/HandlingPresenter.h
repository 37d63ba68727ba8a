#pragma once
// A window presenter that hears every change of its window's controls (the generic combo-box
// and edit-box callbacks call it), so that it can enable, show or hide the controls that depend
// on them.

class HandlingPresenter {
public:
    virtual void Handle() = 0;
    virtual ~HandlingPresenter() = default;
};
