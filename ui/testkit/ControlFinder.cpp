#include "ControlFinder.h"

#include "plat/UiDriver.h"
#include "plat/WinUser.h"

#include <vector>

namespace uitestkit {

plat::HWND FindInTree(plat::HWND root, const std::function<bool(plat::HWND)>& accept)
{
    std::vector<plat::HWND> todo { root };
    while (!todo.empty()) {
        plat::HWND h = todo.back();
        todo.pop_back();
        for (plat::HWND c = plat::GetWindow(h, plat::GW_CHILD); c; c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
            if (accept(c))
                return c;
            todo.push_back(c);
        }
    }
    return nullptr;
}

plat::HWND FindControl(plat::HWND root, int id)
{
    return FindInTree(root, [id](plat::HWND c) { return plat::GetDlgCtrlID(c) == id; });
}

plat::HWND FindComponentControl(plat::HWND root, int id)
{
    if (plat::HWND found = FindControl(root, id))
        return found;
    return FindControl(root, (id << 8) + 2);
}

void ClickCentre(plat::HWND window)
{
    plat::RECT r;
    plat::GetWindowRect(window, &r);
    plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
}

bool ClickControl(plat::HWND root, int id)
{
    plat::HWND control = FindControl(root, id);
    if (!control)
        return false;
    ClickCentre(control);
    return true;
}

} // namespace uitestkit
