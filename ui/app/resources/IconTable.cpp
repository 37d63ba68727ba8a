/*
 * Exposes the generated icon rows as a span over a constant array with static lifetime.
 */
#include "resources/IconTable.h"

#include <iterator>

namespace ui_icons {

namespace {

constexpr IconRow kRows[] = {
#include "IconTable.inc"
};

} // namespace

std::span<const IconRow> IconRows()
{
    return { std::begin(kRows), std::end(kRows) };
}

} // namespace ui_icons
