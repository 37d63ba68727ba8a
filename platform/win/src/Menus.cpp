// Menus as data: items with ids, texts and states; pop-ups answered from the script.
#include "WindowSystem.h"

#include "plat/ProcessWide.h"
#include "plat/UiDriver.h"

#include <deque>
#include <map>

namespace plat::win {

namespace {

struct MenuItem {
    UINT flags { 0 };
    // For an MF_POPUP item this holds the submenu's HMENU instead of a command id; DestroyMenu
    // casts it back to take the submenu down too.
    UINT_PTR id { 0 };
    std::wstring text;
};

struct Menu {
    std::vector<MenuItem> items;
};

// One mutex guards all three containers. It is not recursive, so a function that needs another
// locking one (DestroyMenu, AppendMenuW, CreatePopupMenu) lets go of the lock first; the helpers
// named ...Locked expect their caller to hold it.
struct Menus {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    std::map<HWND, HMENU> systemMenus;
    std::deque<UINT> answers;
};

Menus& All()
{
    static auto* m = plat::Kept(new Menus);
    return *m;
}

HMENU Make()
{
    auto menu = std::make_unique<Menu>();
    // The handle is the Menu's heap address, which stays the same when the pointer moves into the
    // map. FindLocked looks a handle up without dereferencing it, so one that is not in the map
    // yields null.
    HMENU h = reinterpret_cast<HMENU>(menu.get());
    std::lock_guard lock(All().mutex);
    All().menus[h] = std::move(menu);
    return h;
}

Menu* FindLocked(HMENU h)
{
    auto it = All().menus.find(h);
    return it == All().menus.end() ? nullptr : it->second.get();
}

// Searches by index with MF_BYPOSITION, otherwise by command id, taking the first match.
// Separators and submenus are passed over in the id search because their id fields hold no
// command. The result points into the item vector, so it is good only while the lock is held.
MenuItem* ItemLocked(HMENU h, UINT item, UINT flags)
{
    Menu* m = FindLocked(h);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? &m->items[item] : nullptr;
    for (auto& i : m->items)
        if (!(i.flags & (MF_SEPARATOR | MF_POPUP)) && i.id == item)
            return &i;
    return nullptr;
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

} // namespace

// Whether the window's system menu lets SC_CLOSE through (DefProc.cpp).
bool SystemCloseEnabled(HWND window)
{
    std::lock_guard lock(All().mutex);
    auto it = All().systemMenus.find(window);
    if (it == All().systemMenus.end())
        return true;
    MenuItem* i = ItemLocked(it->second, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
    return !i || !(i->flags & (MF_GRAYED | MF_DISABLED));
}

void ForgetSystemMenu(HWND window)
{
    // The handle is carried out of the locked block because DestroyMenu takes the same mutex.
    HMENU h = nullptr;
    {
        std::lock_guard lock(All().mutex);
        auto it = All().systemMenus.find(window);
        if (it == All().systemMenus.end())
            return;
        h = it->second;
        All().systemMenus.erase(it);
    }
    DestroyMenu(h);
}

} // namespace plat::win

namespace plat {

using namespace win;

HMENU CreateMenu() noexcept
{
    try {
        return Make();
    } catch (...) {
        return nullptr;
    }
}

HMENU CreatePopupMenu() noexcept
{
    return CreateMenu();
}

BOOL DestroyMenu(HMENU menu) noexcept
{
    // Submenus are noted under the lock and destroyed after its release, since each recursive call
    // locks again. A submenu that is already gone just makes its own call return FALSE_.
    std::vector<HMENU> subs;
    {
        std::lock_guard lock(All().mutex);
        auto it = All().menus.find(menu);
        if (it == All().menus.end())
            return FALSE_;
        for (const auto& i : it->second->items)
            if (i.flags & MF_POPUP)
                subs.push_back(reinterpret_cast<HMENU>(i.id));
        All().menus.erase(it);
    }
    for (HMENU s : subs)
        DestroyMenu(s);
    return TRUE_;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const wchar_t* text) noexcept
{
    try {
        std::lock_guard lock(All().mutex);
        Menu* m = FindLocked(menu);
        if (!m)
            return FALSE_;
        m->items.push_back(MenuItem { flags, id, (text && !(flags & MF_SEPARATOR)) ? text : L"" });
        return TRUE_;
    } catch (...) {
        return FALSE_;
    }
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) noexcept
{
    std::lock_guard lock(All().mutex);
    MenuItem* i = ItemLocked(menu, item, flags);
    if (!i)
        return -1;
    // The old state comes back as flag bits: 0 means the item was enabled, -1 above means there is
    // no such item. Passing neither bit enables a greyed item and returns MF_GRAYED.
    BOOL previous = static_cast<BOOL>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) noexcept
{
    std::lock_guard lock(All().mutex);
    MenuItem* i = ItemLocked(menu, item, flags);
    return i ? (i->flags & (kStateBits | MF_POPUP | MF_SEPARATOR)) : static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU menu) noexcept
{
    std::lock_guard lock(All().mutex);
    Menu* m = FindLocked(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU GetSystemMenu(HWND window, BOOL revert) noexcept
{
    if (!IsWindow(window))
        return nullptr;
    if (revert)
        ForgetSystemMenu(window);
    {
        std::lock_guard lock(All().mutex);
        auto it = All().systemMenus.find(window);
        if (it != All().systemMenus.end())
            return revert ? nullptr : it->second;
    }
    // Built without the lock, which CreatePopupMenu and AppendMenuW each take for themselves.
    HMENU h = CreatePopupMenu();
    AppendMenuW(h, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(h, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(h, MF_STRING, SC_SIZE, L"&Size");
    AppendMenuW(h, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(h, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(h, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    std::lock_guard lock(All().mutex);
    All().systemMenus[window] = h;
    return revert ? nullptr : h;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND owner, const RECT*) noexcept
{
    if (GetMenuItemCount(menu) < 0)
        return FALSE_;
    // Sent before the lock is taken, so the owner can add or enable items in its handler; the
    // answer is then checked against the menu as the owner left it.
    if (owner && !(flags & TPM_NONOTIFY))
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    UINT chosen = 0;
    {
        std::lock_guard lock(All().mutex);
        // The oldest queued answer stands for the user's pick and is used up even when it names no
        // enabled item. An empty queue or an answer of 0 counts as a menu closed without a choice.
        if (!All().answers.empty()) {
            chosen = All().answers.front();
            All().answers.pop_front();
        }
        MenuItem* i = chosen ? ItemLocked(menu, chosen, MF_BYCOMMAND) : nullptr;
        if (!i || (i->flags & (MF_GRAYED | MF_DISABLED)))
            chosen = 0; // not there, or disabled: the menu closes without a choice
    }
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && owner)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(chosen), 0), 0);
    return chosen ? TRUE_ : FALSE_;
}

} // namespace plat

namespace plat::ui {

void QueueMenuAnswer(UINT id)
{
    std::lock_guard lock(win::All().mutex);
    win::All().answers.push_back(id);
}

} // namespace plat::ui
