#pragma once
// What a person sees of a window's layout, checked over its tree of windows: visible sibling
// windows that overlap without one containing the other, and the text of a static control or a
// button wider than its window (a text may end in "..." where it is cut on purpose).
#include <string>
#include <vector>

#include "plat/WinUser.h"

namespace plat::ui {

// One line per fault ("ScrollBar 21 (566,0,592,297) overlaps Static 20 (0,0,592,297)").
std::vector<std::string> LayoutFaults(HWND root);

} // namespace plat::ui
