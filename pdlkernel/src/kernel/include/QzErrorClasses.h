#pragma once
// The kernel's error classes (QzErrorClasses.inc, a row each): their bits as names, the rows, and
// the masks of each kind. The kernel sets the bits; the host reads the kinds and the words.
#include <cstdint>

namespace qz {

enum ErrorClass : uint32_t {
#define QZ_ERROR_CLASS(name, bit, kind, words) kError##name = bit,
#include "kernel/include/QzErrorClasses.inc"
#undef QZ_ERROR_CLASS
};

enum class ErrorKind : uint8_t { Command, Warning, Spoiling };

struct ErrorClassRow {
    uint32_t bit;
    ErrorKind kind;
    const char* words;
};

inline constexpr ErrorClassRow kErrorClasses[] = {
#define QZ_ERROR_CLASS(name, bit, kind, words) { bit, ErrorKind::kind, words },
#include "kernel/include/QzErrorClasses.inc"
#undef QZ_ERROR_CLASS
};

constexpr uint32_t errorClassesOf(ErrorKind kind)
{
    uint32_t mask = 0;
    for (const ErrorClassRow& row : kErrorClasses)
        if (row.kind == kind)
            mask |= row.bit;
    return mask;
}

// The classes of commands stepped over, of losses told as warnings, of spoiled sections.
inline constexpr uint32_t kCommandErrorClasses = errorClassesOf(ErrorKind::Command);
inline constexpr uint32_t kWarningErrorClasses = errorClassesOf(ErrorKind::Warning);

} // namespace qz
