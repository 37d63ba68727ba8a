/*
 * Walks the tree of visible windows below a root and returns its layout faults as lines of UTF-8
 * text. LayoutFaults starts the walk, and CheckChildren recurses depth first, handing one vector
 * down through the calls so that findings gather in it. A child's text is measured against the
 * child's own width, and siblings are then compared pairwise in their parent's client coordinates.
 * Hidden children, empty ones and those wholly outside the parent's client area are skipped
 * together with everything below them.
 */
#include "plat/LayoutCheck.h"

#include <sstream>

#include "plat/Controls.h"
#include "plat/Gdi.h"
#include "plat/Text.h"

namespace plat::ui {

namespace {

constexpr DWORD kIconStyle = 0x40; // BS_ICON

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string Describe(HWND window, const RECT& r)
{
    std::ostringstream out;
    out << ToUtf8(ClassOf(window)) << ' ' << GetDlgCtrlID(window) << " (" << r.left << ',' << r.top << ',' << r.right
        << ',' << r.bottom << ')';
    return out.str();
}

// The window's rectangle in its parent's client coordinates.
RECT InParent(HWND window)
{
    RECT r {};
    GetWindowRect(window, &r);
    POINT topLeft { r.left, r.top }, bottomRight { r.right, r.bottom };
    if (HWND parent = GetParent(window)) {
        ScreenToClient(parent, &topLeft);
        ScreenToClient(parent, &bottomRight);
    }
    return RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y };
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// The strict comparisons let neighbours share an edge: spans 0 to 10 and 10 to 20 do not overlap,
// 0 to 11 and 10 to 20 do.
bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A one-line text of a static control or a push button, measured in the window's font.
void CheckText(HWND window, const RECT& r, std::vector<std::string>& faults)
{
    const std::wstring kind = ClassOf(window);
    if (kind != L"Static" && kind != L"Button")
        return;
    // Controls that draw themselves or show an image instead of their text (the text is then
    // the accessible name).
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    if (kind == L"Button" && ((style & BS_TYPEMASK) == BS_OWNERDRAW || (style & (BS_BITMAP | kIconStyle)) != 0))
        return;
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_OWNERDRAW)
        return;
    wchar_t text[512] {};
    const int length = GetWindowTextW(window, text, 512);
    const std::wstring shown(text, static_cast<std::size_t>(length > 0 ? length : 0));
    if (shown.empty() || shown.find(L'\n') != std::wstring::npos || shown.find(L'\r') != std::wstring::npos)
        return;
    // A text that already ends in an ellipsis is not measured; the three dots and the single
    // character count alike.
    if (shown.size() >= 3 && (shown.ends_with(L"...") || shown.ends_with(L"\u2026")))
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // A null answer means the control uses the system font, which a fresh device context already
    // has selected, so nothing is selected then and nothing has to be put back.
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SIZE size {};
    const bool measured = GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size) != 0;
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(window, dc);
    // A check box or radio button gives its box and a gap to the text.
    const DWORD type = style & BS_TYPEMASK;
    const bool boxed = kind == L"Button" && ((type >= 2 && type <= 6) || type == 9);
    const int box = boxed ? 16 : 0;
    // One pixel of excess is tolerated. In a control 100 wide a plain text may measure up to 101,
    // while a boxed one has 100 - 16 + 1 = 85, so 86 is reported.
    if (measured && size.cx > (r.right - r.left) - box + 1)
        faults.push_back(Describe(window, r) + " cuts \"" + ToUtf8(shown) + "\" (" + std::to_string(size.cx)
                         + " px wide)");
}

void CheckChildren(HWND parent, std::vector<std::string>& faults)
{
    std::vector<std::pair<HWND, RECT>> shown;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        const RECT r = InParent(c);
        RECT client {};
        GetClientRect(parent, &client);
        // A window parked outside its parent (a scrolled-out row) is not seen.
        if (Empty(r) || !Overlap(r, client))
            continue;
        shown.emplace_back(c, r);
        CheckText(c, r, faults);
        CheckChildren(c, faults);
    }
    // Starting j after i reports a pair once. A sibling lying wholly inside another is accepted,
    // as with a frame around its controls, and two equal rectangles contain each other and so pass
    // as well.
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const RECT& a = shown[i].second;
            const RECT& b = shown[j].second;
            if (Overlap(a, b) && !Contains(a, b) && !Contains(b, a))
                faults.push_back(Describe(shown[i].first, a) + " overlaps " + Describe(shown[j].first, b));
        }
}

} // namespace

std::vector<std::string> LayoutFaults(HWND root)
{
    std::vector<std::string> faults;
    // A null or already destroyed root gives an empty list, the same answer as a layout without
    // faults.
    if (root && IsWindow(root))
        CheckChildren(root, faults);
    return faults;
}

} // namespace plat::ui
