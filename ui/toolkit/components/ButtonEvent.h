#pragma once
// The action event a button click reports: the parent's rectangle with its top 105 pixels
// lower (unscaled), the component's rectangle, the control window on the screen and the dialog.
#include "toolkit/components/Component.h"

#include "plat/WinUser.h"

namespace qelan {

inline ActionEvent ButtonClickEvent(Component& button, const RECT& componentRect, plat::HWND control)
{
    ActionEvent event;
    if (Component* parent = button.GetParent()) {
        event.parentArea = *parent->GetRect();
        event.parentArea.top += 105;
    }
    event.componentRect = componentRect;
    if (control)
        plat::GetWindowRect(control, &event.controlRect);
    event.dialog = button.GetDialog();
    return event;
}

} // namespace qelan
