/*
 * Copies text into a fixed UTF-16 page field, cutting it to PageTextUnits - 1 units plus a
 * terminating zero, without leaving half a surrogate pair.
 */
#include "dsui/DeviceSettingsPage.h"

#include <string>

#include "plat/Text.h"

namespace dsui {

void CopyPageText(std::wstring_view text, char16_t (&field)[PageTextUnits])
{
    std::u16string units = plat::ToUtf16(text);
    if (units.size() > PageTextUnits - 1) {
        units.resize(PageTextUnits - 1);
        if (units.back() >= 0xD800 && units.back() <= 0xDBFF)
            units.pop_back();
    }
    std::char_traits<char16_t>::copy(field, units.data(), units.size());
    field[units.size()] = 0;
}

} // namespace dsui
