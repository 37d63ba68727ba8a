#pragma once
// The page languages the kernel reads (QzLanguages.inc, a row each): their internal codes as
// names, and the rows with lookups by internal code, emulation number and host name. Adding a
// language is one row there, and the front-end that registers its automate at the new code.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace qz {

// Internal language codes.
enum LanguageCode : int32_t {
#define QZ_LANGUAGE(id, code, ...) k##id = code,
#include "kernel/include/QzLanguages.inc"
#undef QZ_LANGUAGE
    kNone = 12, // no language selected
};

// The block of the section context's language union a language takes.
enum class LanguageParams : uint8_t { kNone, kHp2, kHp, kCc, kCals, kTiff, kAscii, kText, kDwf };

struct Language {
    int32_t code;
    int32_t emulation;
    const char* name;
    int32_t rasterClass;
    bool textPage;
    bool seekable;
    LanguageParams params;
};

inline constexpr Language kLanguages[] = {
#define QZ_LANGUAGE(id, code, emulation, name, raster, text, seekable, params)                                        \
    { k##id, emulation, name, raster, text, seekable, LanguageParams::k##params },
#include "kernel/include/QzLanguages.inc"
#undef QZ_LANGUAGE
};

// Null for a code, number or name no row has.
constexpr const Language* languageByCode(int32_t code)
{
    for (const Language& l : kLanguages)
        if (l.code == code)
            return &l;
    return nullptr;
}

constexpr const Language* languageByEmulation(int32_t emulation)
{
    for (const Language& l : kLanguages)
        if (l.emulation == emulation)
            return &l;
    return nullptr;
}

constexpr const Language* languageByName(std::string_view name)
{
    for (const Language& l : kLanguages)
        if (name == l.name)
            return &l;
    return nullptr;
}

// The emulation number of an internal code; -1 for kNone. (Read in constant expressions: no
// member is read through a looked-up pointer, which GCC's UBSan checks keep from folding.)
constexpr int32_t emulationOf(int32_t code)
{
    for (const Language& l : kLanguages)
        if (l.code == code)
            return l.emulation;
    return -1;
}

// The host names in the rows' order, "cc, cals, ... jfif" + last + "dwf".
inline std::string languageNames(std::string_view last)
{
    std::string names;
    for (const Language& l : kLanguages) {
        if (!names.empty())
            names += &l == &kLanguages[std::size(kLanguages) - 1] ? last : std::string_view(", ");
        names += l.name;
    }
    return names;
}

namespace detail {
constexpr bool languageRowsAreDistinct()
{
    for (const Language& l : kLanguages) {
        // The automate registry holds codes 0..63; kNone stays free.
        if (l.code < 0 || l.code > 63 || l.code == kNone || l.emulation < 0)
            return false;
        if (languageByCode(l.code) != &l || languageByEmulation(l.emulation) != &l || languageByName(l.name) != &l)
            return false;
        if (l.rasterClass < 0 || l.rasterClass > 2)
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::languageRowsAreDistinct(),
    "every language row has its own code (0..63, not kNone), emulation number and name, and a class 0..2");

} // namespace qz
