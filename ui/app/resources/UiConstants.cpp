#include "resources/UiConstants.h"

#include <cstddef>
#include <iterator>

namespace ui_const {

namespace {

// Each id of a tile or window once, and each name once, but that a name may have a second row
// without an id (the composed tile's "folding" beside the setting's).
constexpr bool SettingNamesAreUnique()
{
    for (std::size_t i = 0; i < std::size(kSettingNames); ++i) {
        const SettingName& a = kSettingNames[i];
        if (a.name.empty() || a.id < 0)
            return false;
        for (std::size_t j = i + 1; j < std::size(kSettingNames); ++j) {
            const SettingName& b = kSettingNames[j];
            if ((a.name == b.name && a.id != 0 && b.id != 0) || (a.id != 0 && a.id == b.id))
                return false;
        }
    }
    return true;
}
static_assert(SettingNamesAreUnique(), "a setting name or id repeats in SettingNames.inc");

} // namespace

std::wstring FoldingTextKey(const std::wstring& key)
{
    const auto it = kFoldingTexts.find(key);
    return it == kFoldingTexts.end() ? key : it->second;
}

} // namespace ui_const
