#include "families/JobDevMode.h"

#include <cstring>

#include "families/FamilyExceptions.h"
#include "plat/Text.h"

namespace vexa {

PlotDevMode readDevMode(std::span<const std::byte> bytes)
{
    if (!isReadableDevMode(bytes))
        throw InvalidDevMode();
    PlotDevMode devmode;
    std::memcpy(&devmode, bytes.data(), sizeof devmode);
    return devmode;
}

void writeDevMode(const PlotDevMode& devmode, std::span<std::byte> bytes)
{
    if (bytes.size() < sizeof devmode)
        throw InvalidDevMode();
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
}

void writeTextField(char16_t* field, std::size_t capacity, std::wstring_view text)
{
    if (capacity == 0)
        return;
    std::u16string units = plat::ToUtf16(text);
    std::size_t length = std::min(units.size(), capacity - 1);
    // Cutting between the two halves of a pair would leave half a character.
    if (length < units.size() && length > 0 && units[length - 1] >= 0xD800 && units[length - 1] <= 0xDBFF)
        --length;
    std::memcpy(field, units.data(), length * sizeof(char16_t));
    std::memset(field + length, 0, (capacity - length) * sizeof(char16_t));
}

std::wstring readTextField(const char16_t* field, std::size_t capacity)
{
    return plat::ReadUtf16Field(field, capacity);
}

} // namespace vexa
