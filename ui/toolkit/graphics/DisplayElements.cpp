/*
 * Maps a skin element id to a system colour index. BuildDisplayElementMap stores one factory per
 * id; SystemColorIndex looks the factory up, makes a short-lived element with the given draw and
 * mouse states, and asks its strategy for the index. The map holds no drawing state, so one map
 * serves any number of lookups.
 */
#include "toolkit/graphics/DisplayElements.h"

#include <initializer_list>
#include <utility>

namespace qelan {

// Draw state 1, or mouse state 0 or 3, selects the alternate colour; without an element the normal
// one is used.
bool WindowsDisplayElementStrategy::UseAlternate() const
{
    if (!m_element)
        return false;
    int m = m_element->GetMouseState();
    return m_element->GetDrawState() == 1 || m == 0 || m == 3;
}

// Disabled wins over the mouse: draw state 4 with mouse state 0 gives 17, although UseAlternate is
// true there. For plain text, draw state 2 gives 14 with mouse state 3 and 8 with mouse state 2.
int WindowsTextDisplayElementStrategy::GetColorIndex() const
{
    const int index = WindowsDisplayElementStrategy::GetColorIndex();
    if (m_element && (m_element->GetDrawState() == 0 || m_element->GetDrawState() == 4))
        return m_disabled;
    return index;
}

namespace {

struct Range {
    unsigned first;
    unsigned last;
};

// Both ends of a range are included, and first must not exceed last. The end test follows the
// insertion, so a range could end at the largest unsigned value without wrapping.
template <typename Element>
void Register(DisplayElementMap& map, std::initializer_list<Range> ranges)
{
    for (Range r : ranges)
        for (unsigned id = r.first;; ++id) {
            map[id] = std::make_unique<WindowsDisplayElementFactory<Element>>();
            if (id == r.last)
                break;
        }
}

} // namespace

// No id occurs in two ranges, so the order of the Register calls does not matter; with an overlap
// the later call would replace the factory. Id 20 has no entry.
std::unique_ptr<DisplayElementMap> BuildDisplayElementMap()
{
    auto map = std::make_unique<DisplayElementMap>();
    Register<WindowsTextDisplayElement>(*map,
        { { 2, 3 }, { 11, 13 }, { 18, 19 }, { 23, 23 }, { 28, 29 }, { 42, 44 }, { 47, 48 }, { 53, 55 }, { 57, 57 },
            { 59, 59 }, { 61, 61 }, { 63, 63 }, { 67, 67 }, { 71, 71 }, { 74, 74 }, { 76, 78 }, { 80, 81 }, { 83, 84 },
            { 88, 88 }, { 90, 90 }, { 102, 102 }, { 119, 120 } });
    Register<WindowsStaticTextDisplayElement>(*map, { { 15, 15 }, { 21, 22 }, { 31, 32 }, { 87, 87 } });
    Register<WindowsBorderDisplayElement>(*map,
        { { 5, 10 }, { 16, 17 }, { 24, 27 }, { 30, 30 }, { 33, 34 }, { 36, 36 }, { 39, 41 }, { 45, 46 }, { 49, 52 },
            { 65, 66 }, { 68, 70 }, { 72, 73 }, { 79, 79 }, { 82, 82 }, { 86, 86 }, { 89, 89 }, { 94, 101 },
            { 103, 104 }, { 121, 121 } });
    Register<WindowsBackgroundDisplayElement>(*map,
        { { 4, 4 }, { 35, 35 }, { 37, 38 }, { 75, 75 }, { 85, 85 }, { 91, 93 }, { 105, 117 },
            { 0x80000003, 0x80000008 }, { 0x8000000A, 0x8000000C }, { 0x8000000F, 0x8000000F },
            { 0x80000014, 0x80000015 }, { 0x80000017, 0x80000017 }, { 0x8000001A, 0x8000001A },
            { 0x80000020, 0x80000024 }, { 0x80000028, 0x80000028 }, { 0x8000002A, 0x8000002A },
            { 0x8000002C, 0x8000002E }, { 0x80000034, 0x80000035 }, { 0x80000039, 0x8000003A } });
    Register<WindowsStaticBackgroundDisplayElement>(*map,
        { { 14, 14 }, { 56, 56 }, { 58, 58 }, { 60, 60 }, { 62, 62 }, { 64, 64 }, { 0x80000001, 0x80000002 },
            { 0x80000009, 0x80000009 }, { 0x8000000D, 0x8000000E }, { 0x80000010, 0x80000013 },
            { 0x80000016, 0x80000016 }, { 0x80000018, 0x80000019 }, { 0x8000001B, 0x8000001F },
            { 0x80000025, 0x80000027 }, { 0x80000029, 0x80000029 }, { 0x8000002B, 0x8000002B },
            { 0x8000002F, 0x80000033 }, { 0x80000036, 0x80000038 }, { 0x8000003C, 0x8000003D } });
    Register<WindowsMainFrameBackgroundDisplayElement>(*map, { { 1, 1 }, { 0x8000003B, 0x8000003B } });
    Register<WindowsMainFrameBorderDisplayElement>(*map, { { 0, 0 } });
    Register<WindowsFocusBorderDisplayElement>(*map, { { 118, 118 } });
    return map;
}

int SystemColorIndex(const DisplayElementMap& map, unsigned element, int drawState, int mouseState)
{
    auto it = map.find(element);
    if (it == map.end())
        return 0;
    // None of the registered kinds yields 0, so 0 from this function means an id without an entry.
    // The temporary element lives until the end of the statement, long enough for its strategy to
    // read the states.
    return it->second->Create(drawState, mouseState)->GetSystemColorIndex();
}

} // namespace qelan
