#pragma once
// Version marks of our own files, read as the version API reads a version resource.
//
// The marks are one block of text:
//   "QELVERSIONMARKS\n" then lines "Translation=<lang><codepage>" (8 hex digits, one or more),
//   optionally "Fixed=a.b.c.d" (the fixed file version, four 16-bit numbers) and
//   "<lang><codepage>/<Key>=<text>", ending with "END\n".
// An ELF file carries it as the description of an ELF note (section ".note.qel.version", note
// name "Qel", type 1; QEL_VERSION_NOTE places one, `readelf -n` shows it); any other file
// carries it anywhere in its bytes (QEL_VERSION_MARKS places a plain constant). The note wins;
// otherwise the first block counts. A file of more than 64 MiB is not searched.
#include "plat/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace plat {

// Size of the block for GetFileVersionInfoW; 0 with ERROR_RESOURCE_TYPE_NOT_FOUND (1813) when the
// file has no marks, or the file's error.
DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle);
BOOL GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD size, void* data);
// "\VarFileInfo\Translation": pairs of 16-bit language and code page; "\StringFileInfo\llllcccc\Key":
// the zero-terminated wide text. The result points into `block`.
// "\\": the fixed version (VS_FIXEDFILEINFO), when the marks have a "Fixed=" line.
BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** buffer, UINT* length);

struct VS_FIXEDFILEINFO {
    DWORD dwSignature { 0xFEEF04BD };
    DWORD dwStrucVersion { 0x00010000 };
    DWORD dwFileVersionMS { 0 };
    DWORD dwFileVersionLS { 0 };
    DWORD dwProductVersionMS { 0 };
    DWORD dwProductVersionLS { 0 };
    DWORD dwFileFlagsMask { 0 };
    DWORD dwFileFlags { 0 };
    DWORD dwFileOS { 0 };
    DWORD dwFileType { 0 };
    DWORD dwFileSubtype { 0 };
    DWORD dwFileDateMS { 0 };
    DWORD dwFileDateLS { 0 };
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr std::uint32_t kVersionNoteType = 1;

// An ELF note whose description is the marks' text, zero-padded to a multiple of 4 bytes.
template <std::size_t N> struct VersionNote {
    std::uint32_t nameSize { 4 };
    std::uint32_t descSize { N };
    std::uint32_t type { kVersionNoteType };
    char name[4] { 'Q', 'e', 'l', 0 };
    char desc[N] {};
};
template <std::size_t N, std::size_t M> constexpr VersionNote<N> MakeVersionNote(const char (&text)[M])
{
    static_assert(N >= M && N % 4 == 0);
    VersionNote<N> note;
    for (std::size_t i = 0; i < M; ++i)
        note.desc[i] = text[i];
    return note;
}

} // namespace plat

// Clang's AddressSanitizer would pad the note with a redzone and align it to 32 bytes, which is no
// note any more; GCC's leaves globals of a named section alone.
#if defined(__clang__)
#define QEL_VERSION_NOTE_UNINSTRUMENTED __attribute__((no_sanitize("address")))
#else
#define QEL_VERSION_NOTE_UNINSTRUMENTED
#endif

// Places the marks as an ELF note of the module:
// QEL_VERSION_NOTE("040904b0", "10.2.49.0", "10.2.49.0.100", "14.02.13.1").
#define QEL_VERSION_NOTE(translation, fixed, productVersion, specialBuild)                                             \
    namespace {                                                                                                        \
    constexpr char qel_version_note_text[]                                                                             \
        = "QELVERSIONMARKS\nTranslation=" translation "\nFixed=" fixed "\n" translation "/FileVersion=" fixed          \
          "\n" translation "/ProductVersion=" productVersion "\n" translation "/SpecialBuild=" specialBuild "\nEND\n"; \
    }                                                                                                                  \
    extern "C" QEL_VERSION_NOTE_UNINSTRUMENTED                                                                         \
        __attribute__((used, section(".note.qel.version"), aligned(4), visibility("hidden")))                          \
        const ::plat::VersionNote<(sizeof(qel_version_note_text) + 3) / 4 * 4>                                         \
            qel_version_note                                                                                           \
        = ::plat::MakeVersionNote<(sizeof(qel_version_note_text) + 3) / 4 * 4>(qel_version_note_text);

// Places the marks in the module: QEL_VERSION_MARKS("040904b0", "2.21.0.7", "Build 7").
#define QEL_VERSION_MARKS(translation, fileVersion, specialBuild)                                          \
    extern "C" __attribute__((used, visibility("hidden"))) const char qel_version_marks[] =               \
        "QELVERSIONMARKS\nTranslation=" translation "\n" translation "/FileVersion=" fileVersion "\n"      \
        translation "/SpecialBuild=" specialBuild "\nEND\n";
