#pragma once
// Reading a caller's DEVMODE and writing text fields of the driver's private part.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "devmode/DevMode.h"
#include "devmode/DevModeCheck.h"

namespace vexa {

// The driver's fields of a readable DEVMODE; throws InvalidDevMode otherwise.
PlotDevMode readDevMode(std::span<const std::byte> bytes);
void writeDevMode(const PlotDevMode& devmode, std::span<std::byte> bytes);

// Writes text into a fixed UTF-16 field of `capacity` units, cut to capacity - 1 units (never
// inside a surrogate pair) and zero-filled to the end.
template <std::size_t N>
void writeTextField(char16_t (&field)[N], std::wstring_view text);
void writeTextField(char16_t* field, std::size_t capacity, std::wstring_view text);

template <std::size_t N>
std::wstring readTextField(const char16_t (&field)[N]);

template <std::size_t N>
void writeTextField(char16_t (&field)[N], std::wstring_view text)
{
    writeTextField(field, N, text);
}

std::wstring readTextField(const char16_t* field, std::size_t capacity);

template <std::size_t N>
std::wstring readTextField(const char16_t (&field)[N])
{
    return readTextField(field, N);
}

// A flag of the private part: true only when it holds 1.
inline bool isFlagSet(plat::DWORD flag) { return flag == 1; }
inline plat::DWORD toFlag(bool value) { return value ? 1 : 0; }

} // namespace vexa
