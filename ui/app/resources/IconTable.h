#pragma once
// The icon table: icon key to the first id of the key's PNG block. The rows come from the table
// file data/ui/qelkpx2uiicons.table, generated into code at build time.
#include <cstdint>
#include <span>

namespace ui_icons {

struct IconRow {
    const wchar_t* key { nullptr };
    std::uint16_t id { 0 };
    // Bit n set: the block holds an image at offset n. 0: a block without image.
    std::uint8_t offsets { 0 };
};

// Every row, in the table file's order.
std::span<const IconRow> IconRows();

// The id of a key that is not in the table: the toolkit's own block 200 to 205.
inline constexpr std::uint16_t kUnknownIconId = 200;

} // namespace ui_icons
