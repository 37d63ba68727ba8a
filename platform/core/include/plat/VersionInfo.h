#pragma once
// Version marks of our own files, read as the version API reads a version resource.
//
// A file carries its marks as one block of text anywhere in its bytes (in a shared library or
// program: a constant placed by QEL_VERSION_MARKS):
//   "QELVERSIONMARKS\n" then lines "Translation=<lang><codepage>" (8 hex digits, one or more)
//   and "<lang><codepage>/<Key>=<text>", ending with "END\n".
// Only the first block counts; a file of more than 64 MiB is not searched.
#include "plat/WinTypes.h"

namespace plat {

// Size of the block for GetFileVersionInfoW; 0 with ERROR_RESOURCE_TYPE_NOT_FOUND (1813) when the
// file has no marks, or the file's error.
DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle);
BOOL GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD size, void* data);
// "\VarFileInfo\Translation": pairs of 16-bit language and code page; "\StringFileInfo\llllcccc\Key":
// the zero-terminated wide text. The result points into `block`.
BOOL VerQueryValueW(const void* block, const wchar_t* subBlock, void** buffer, UINT* length);

} // namespace plat

// Places the marks in the module: QEL_VERSION_MARKS("040904b0", "2.21.0.7", "Build 7").
#define QEL_VERSION_MARKS(translation, fileVersion, specialBuild)                                          \
    extern "C" __attribute__((used, visibility("hidden"))) const char qel_version_marks[] =               \
        "QELVERSIONMARKS\nTranslation=" translation "\n" translation "/FileVersion=" fileVersion "\n"      \
        translation "/SpecialBuild=" specialBuild "\nEND\n";
