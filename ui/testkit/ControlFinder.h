#pragma once
// Finding a control of a window tree by its id, and clicking it as a person does.
#include "plat/WinUser.h"

#include <functional>

namespace uitestkit {

// The first window below `root` that `accept` takes: each window's children are looked at
// before their own children.
plat::HWND FindInTree(plat::HWND root, const std::function<bool(plat::HWND)>& accept);
// The window of id `id` below `root`.
plat::HWND FindControl(plat::HWND root, int id);
// The control of the dialog component `id`: the window of that id, else the component's control
// part, whose id is the component's shifted by a byte, plus 2.
plat::HWND FindComponentControl(plat::HWND root, int id);

// A click in the middle of `window`.
void ClickCentre(plat::HWND window);
// Clicks the middle of the window of id `id` below `root`; false when there is none.
bool ClickControl(plat::HWND root, int id);

} // namespace uitestkit
