#pragma once
// The system's colour-management module, mscms.so (loaded as "mscms.dll"): profiles opened from
// files, transforms from a logical colour space or through profiles, and translation of 8-bit
// bitmaps, all over plat::colour. Its seven operations are exported with C linkage under the
// names below; a caller looks them up by name and calls them through the function types here.
//
// Handles are the module's own: an unknown or already released handle is refused (FALSE or no
// handle), never followed. Nothing is logged.
#include "plat/WinTypes.h"

namespace plat {

using HPROFILE = void*;
using HTRANSFORM = void*;
using BMFORMAT = DWORD;
// A fixed-point value with 2 integer and 30 fraction bits.
using FXPT2DOT30 = LONG;

struct CIEXYZ {
    FXPT2DOT30 ciexyzX, ciexyzY, ciexyzZ;
};
struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
};

inline constexpr DWORD kColourPathMax = 260;

// A logical colour space. With a file name the profile of that file is the space; without one
// the module makes no transform (calibrated spaces from end points are not served). The name ends
// at its terminating zero, or fills the field.
struct LOGCOLORSPACEA {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed, lcsGammaGreen, lcsGammaBlue;
    char lcsFilename[kColourPathMax];
};
static_assert(sizeof(LOGCOLORSPACEA) == 328);

inline constexpr DWORD LCS_SIGNATURE = 0x50534F43; // "PSOC"
inline constexpr LONG LCS_CALIBRATED_RGB = 0;
inline constexpr LONG LCS_GM_BUSINESS = 1; // saturation
inline constexpr LONG LCS_GM_GRAPHICS = 2; // relative colorimetric
inline constexpr LONG LCS_GM_IMAGES = 4; // perceptual
inline constexpr LONG LCS_GM_ABS_COLORIMETRIC = 8; // absolute colorimetric

// A profile to open: type PROFILE_FILENAME with the path and its terminating zero as data.
struct PROFILE {
    DWORD dwType;
    void* pProfileData;
    DWORD cbDataSize;
};
inline constexpr DWORD PROFILE_FILENAME = 1;
inline constexpr DWORD PROFILE_READ = 1;

// Transform flags: the precision of the precalculated tables.
inline constexpr DWORD PROOF_MODE = 1;
inline constexpr DWORD NORMAL_MODE = 2;
inline constexpr DWORD BEST_MODE = 3;

// Intents of a multi-profile transform, numbered as ICC numbers them.
inline constexpr DWORD INTENT_PERCEPTUAL = 0;
inline constexpr DWORD INTENT_RELATIVE_COLORIMETRIC = 1;
inline constexpr DWORD INTENT_SATURATION = 2;
inline constexpr DWORD INTENT_ABSOLUTE_COLORIMETRIC = 3;

// Bitmap formats, 8 bits per component. A format names its components from the high byte of the
// pixel read as a little-endian number, so memory holds them the other way round: BM_BGRTRIPLETS
// is R, G, B in memory, BM_KYMCQUADS C, M, Y, K, BM_LabTRIPLETS L, a, b. XYZ bitmaps are refused.
inline constexpr BMFORMAT BM_BGRTRIPLETS = 0x0004;
inline constexpr BMFORMAT BM_XYZTRIPLETS = 0x0201;
inline constexpr BMFORMAT BM_LabTRIPLETS = 0x0203;
inline constexpr BMFORMAT BM_KYMCQUADS = 0x0305;

// Called between lines of a translation; FALSE stops it. The module makes no such calls.
using PBMCALLBACKFN = BOOL (*)(ULONG line, ULONG lines, LPARAM data);

// The seven operations, in the order a caller binds them.
// A profile opened for reading; null when the file is missing or unreadable, or for any type,
// access or creation other than a file name, PROFILE_READ and OPEN_EXISTING.
using OpenColorProfileAFunction = HPROFILE (*)(PROFILE* profile, DWORD access, DWORD share, DWORD creation);
// TRUE with *valid set when the handle is an open profile (valid: it serves as a source, a
// destination or a device link); FALSE for an unknown handle or no result pointer.
using IsColorProfileValidFunction = BOOL (*)(HPROFILE profile, BOOL* valid);
using CloseColorProfileFunction = BOOL (*)(HPROFILE profile);
// lines × pixelsPerLine pixels from source to destination, strides in bytes (0: the line's own
// length); TRUE when translated.
using TranslateBitmapBitsFunction = BOOL (*)(HTRANSFORM transform, void* source, BMFORMAT sourceFormat,
    DWORD pixelsPerLine, DWORD lines, DWORD sourceStride, void* destination, BMFORMAT destinationFormat,
    DWORD destinationStride, PBMCALLBACKFN callback, LPARAM callbackData);
// From the colour space's profile to `destination` (no target profile: proofing is not served);
// the intent is the colour space's LCS_GM_ value, flags PROOF_MODE, NORMAL_MODE or BEST_MODE.
using CreateColorTransformAFunction
    = HTRANSFORM (*)(LOGCOLORSPACEA* colourSpace, HPROFILE destination, HPROFILE target, DWORD flags);
using DeleteColorTransformFunction = BOOL (*)(HTRANSFORM transform);
// Through one device-link profile with the first INTENT_ value (others are taken as perceptual);
// module index 0 is the only module.
using CreateMultiProfileTransformFunction = HTRANSFORM (*)(
    HPROFILE* profiles, DWORD profileCount, DWORD* intents, DWORD intentCount, DWORD flags, DWORD module);

} // namespace plat
