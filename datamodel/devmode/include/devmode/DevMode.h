/*
 * Fixes the byte layout of the driver's settings block at compile time, so that code on both sides
 * of a copy agrees on each field's place. The public structure fills bytes 0 to 219, the private
 * fields run from 220 to 2623, and the full buffer is 4000 bytes long, so its last 1376 bytes have
 * no field here. The constants in devmode give the sizes and marks for filling or checking such a
 * buffer. The assertions tie the structures to them: moving, resizing or inserting a field stops
 * the build instead of shifting the data behind it. A number in a field's name is its offset from
 * the start of the whole block.
 */
#pragma once
// The driver's DEVMODE: the system's public DEVMODEW (220 bytes) followed by the
// driver's private part. Little-endian, no padding; every offset is checked below.
// Buffers are never cast to these types: copy bytes in and out (memcpy) instead.
#include "plat/WinTypes.h"

#include <bit>
#include <cstddef>

namespace plat {

// The system's public DEVMODE; the spooler layer declares it and keeps it as a blob.
struct DEVMODEW {
    // char16_t is two bytes on every platform in question, so 32 units take 64 bytes. wchar_t has
    // four bytes on Linux and would push all later fields out of place.
    char16_t dmDeviceName[32];
    plat::WORD dmSpecVersion;
    plat::WORD dmDriverVersion;
    // Counts the public part only; dmDriverExtra counts the bytes behind it. The length of a whole
    // block is the sum of the two, here 220 + 3780 = 4000.
    plat::WORD dmSize;
    plat::WORD dmDriverExtra;
    // Bit mask saying which of the public fields carry a value; a field whose DM_ bit is clear is
    // not to be relied on.
    plat::DWORD dmFields;
    plat::SHORT dmOrientation;
    plat::SHORT dmPaperSize;
    // Public paper lengths are in tenths of a millimetre, not in microns like the private ones. A
    // SHORT ends at 32767, about 3.28 m, so longer pages do not fit here.
    plat::SHORT dmPaperLength;
    plat::SHORT dmPaperWidth;
    plat::SHORT dmScale;
    plat::SHORT dmCopies;
    plat::SHORT dmDefaultSource;
    plat::SHORT dmPrintQuality;
    plat::SHORT dmColor;
    plat::SHORT dmDuplex;
    plat::SHORT dmYResolution;
    plat::SHORT dmTTOption;
    plat::SHORT dmCollate;
    // Starts at 102, which suits two-byte units, and ends at 166. The WORD after it brings the
    // offset to 168, a multiple of four, so the DWORDs follow without padding.
    char16_t dmFormName[32];
    plat::WORD dmLogPixels;
    plat::DWORD dmBitsPerPel;
    plat::DWORD dmPelsWidth;
    plat::DWORD dmPelsHeight;
    plat::DWORD dmNup; // dmDisplayFlags on displays
    plat::DWORD dmDisplayFrequency;
    plat::DWORD dmICMMethod;
    plat::DWORD dmICMIntent;
    plat::DWORD dmMediaType;
    plat::DWORD dmDitherType;
    plat::DWORD dmReserved1;
    plat::DWORD dmReserved2;
    plat::DWORD dmPanningWidth;
    // Ends at byte 220, where the driver's private part begins.
    plat::DWORD dmPanningHeight;
};

// Eight WORDs and four SHORTs, 24 bytes with two-byte alignment. It is embedded in PlotDevMode, so
// a change of its size would move every private field behind it.
struct COLORADJUSTMENT {
    plat::WORD caSize;
    plat::WORD caFlags;
    plat::WORD caIlluminantIndex;
    plat::WORD caRedGamma;
    plat::WORD caGreenGamma;
    plat::WORD caBlueGamma;
    plat::WORD caReferenceBlack;
    plat::WORD caReferenceWhite;
    plat::SHORT caContrast;
    plat::SHORT caBrightness;
    plat::SHORT caColorfulness;
    plat::SHORT caRedGreenTint;
};

// dmFields flags the driver uses.
inline constexpr plat::DWORD DM_ORIENTATION = 0x00000001;
// Each flag is one bit and they are combined with OR: size, length and width together give 0x2 |
// 0x4 | 0x8 = 0xE.
inline constexpr plat::DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr plat::DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr plat::DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr plat::DWORD DM_SCALE = 0x00000010;
inline constexpr plat::DWORD DM_COPIES = 0x00000100;
inline constexpr plat::DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr plat::DWORD DM_COLOR = 0x00000800;
inline constexpr plat::DWORD DM_COLLATE = 0x00008000;
// Belongs to dmFormName. The gaps between these values are bits of the public structure that are
// not named here, so a mask may contain others, which must be kept when it is rewritten.
inline constexpr plat::DWORD DM_FORMNAME = 0x00010000;

} // namespace plat

// The driver's whole DEVMODE, as far as its fields go. Fields marked "carried" are kept
// and copied but interpreted by no one here. Lengths in microns unless named otherwise;
// the scaling page's width and length are microns as well.
struct PlotDevMode {
    // Has to stay first: a block then begins with the public structure, and an offset within the
    // private part is the offset here minus 220.
    plat::DEVMODEW dmPublic;
    // To be compared with devmode::kSignature as a number. The bytes in memory read in the
    // opposite order, so a comparison with the text would fail.
    plat::DWORD signature; // 'MRVO'
    plat::DWORD version;
    plat::DWORD flags; // bit 0: filled or validated
    plat::DWORD ticketGeneration;
    plat::DWORD fullRasterMode;
    // 999 is a marker and not a resolution, so it has to be sorted out before any calculation with
    // dots per inch.
    plat::SHORT resolutionInDpi; // without the quality substitution; 999 automatic
    // Fills the two bytes after the SHORT, so that the next DWORD starts at 244 without hidden
    // padding. The other reserved fields likewise keep their bytes visible and copied.
    plat::WORD reserved242;
    plat::DWORD printerQuality; // the printer's ("motor") quality mode
    plat::DWORD printContent;
    plat::DWORD usePrinterDefaults;
    plat::DWORD mediaTypeId;
    plat::DWORD mediaSizeNumber;
    plat::DWORD mediaSource;
    plat::DWORD cutMethod;
    plat::DWORD cutLength;
    plat::DWORD alignment;
    // Signed, as are the vertical shift and the rotation after it, so negative values survive a
    // copy; reading them as DWORD would turn -1 into 4294967295.
    plat::LONG horizontalShift;
    plat::LONG verticalShift;
    plat::LONG rotation;
    plat::DWORD mirror;
    float xScalePercentage;
    float yScalePercentage;
    plat::DWORD scaleStrategy;
    // Counts the private fields only: 2624 - 220 = 2404. It is neither the size of this structure
    // nor dmDriverExtra, which is 3780.
    plat::WORD privateSize; // size of the private fields, 2404
    plat::WORD reserved310;
    plat::WORD constant312; // 5, carried
    plat::WORD constant314; // 2
    plat::DWORD applyMarginsInApplication;
    plat::DWORD constant320; // 1, carried
    plat::DWORD colorMode;
    plat::DWORD carried328;
    // Takes bytes 332 to 355. Its two-byte alignment needs no filler, and the DWORDs after it
    // start at 356, again a multiple of four.
    plat::COLORADJUSTMENT colorAdjustment;
    plat::DWORD carried356[5];
    plat::DWORD mediaDeposit;
    plat::DWORD carried380;
    plat::DWORD bindingEdge;
    plat::DWORD carried388;
    plat::DWORD foldPacketWidth;
    plat::DWORD foldPacketLength;
    plat::DWORD constants400[4]; // 1 each, carried
    plat::DWORD printAreaFullSize;
    plat::DWORD carried420;
    plat::LONG leadingEdge;
    plat::LONG trailingEdge;
    float constant432; // 0.0, carried
    // Carries bytes 436 to 695 through a copy. Using part of it for a new field means shortening
    // the array by exactly that many bytes.
    plat::BYTE reserved436[260];
    plat::DWORD constant696; // 22, carried
    plat::DWORD carried700;
    plat::DWORD constant704; // 1, carried
    plat::BYTE reserved708[4];
    plat::DWORD colorFeel;
    plat::DWORD rgbInputProfile;
    plat::DWORD renderingIntent;
    plat::BYTE reserved724[256];
    plat::DWORD stampSecondCopy;
    // One of the exceptions to microns: a width of 914400 microns is 9144 in this field, a factor
    // of 100.
    plat::DWORD maxPageWidthTenthMm;
    plat::DWORD extra180Rotation;
    plat::BYTE reserved992[4];
    // A second form name beside the public dmFormName, with the same room of 32 units, the
    // terminator included.
    char16_t formName[32];
    plat::LONG pageWidth;
    plat::LONG pageLength;
    plat::DWORD carried1068;
    plat::DWORD pageOrder;
    plat::DWORD constant1076; // 1, carried
    plat::DWORD carried1080;
    plat::DWORD destination;
    // 128 units are 256 bytes, from 1088 to 1344. The limit counts UTF-16 units, so a character
    // outside the basic plane uses two of them.
    char16_t dynamicMediaTypeName[128];
    plat::DWORD preserveBorder;
    plat::DWORD folderAssistant;
    plat::DWORD linesThickening;
    plat::DWORD softProofMode;
    plat::DWORD layoutPresetId;
    plat::DWORD imagePresetNumber;
    plat::DWORD finishingPresetId;
    plat::DWORD jobPresetId;
    plat::DWORD mediaPresetId;
    plat::DWORD stampFontName;
    plat::DWORD stampFontSize;
    plat::DWORD stampFontColor;
    plat::DWORD stampLocation;
    plat::DWORD stampPosition;
    plat::DWORD stampContent;
    // The largest field: 260 units or 520 bytes, from 1404 to 1924.
    char16_t stampText[260];
    plat::DWORD stamp;
    // 20 characters and the terminator, 42 bytes. It therefore ends at 1970, which is no multiple
    // of four, and the WORD after it restores the alignment.
    char16_t userName[21]; // at most 20 characters; the converter writes the Pivtray name
    plat::WORD reserved1970;
    plat::DWORD legendPosition;
    char16_t foldProgramName[128];
    plat::DWORD drawingMethod;
    plat::DWORD foldDirection;
    plat::DWORD foldDeposit;
    plat::DWORD binding;
    plat::DWORD constant2248; // 1, carried
    char16_t dynamicMediaSizeName[128];
    plat::LONG linesThickeningThreshold;
    plat::LONG bindingEdgeForPunch;
    plat::DWORD automaticRotationBehavior;
    plat::DWORD prioritizeAccounting;
    // These switches are kept about two thousand bytes away from the values they share a name
    // with, such as leadingEdge at 424, so code that fills one group is easily written without the
    // other.
    plat::DWORD leadingEdgeEnabled;
    plat::DWORD trailingEdgeEnabled;
    plat::DWORD shiftEnabled;
    plat::DWORD alignmentEnabled;
    plat::DWORD mirrorEnabled;
    plat::DWORD useDefaultPackageSize;
    char16_t scalingFormName[32];
    // Two SHORTs side by side fill 2612 to 2615, so the LONG behind them is aligned. Unlike
    // dmPaperLength, the scaling length and width are 32 bits wide.
    plat::SHORT scalingOrientation;
    plat::SHORT scalingPaperSize;
    plat::LONG scalingPaperLength;
    // The last field, ending at 2624. A field added after it changes the structure's size, so
    // kPrivateFieldsSize has to grow by the same amount, and with it the value of privateSize.
    plat::LONG scalingPaperWidth;
};

namespace devmode {

// Written as a number and not as sizeof, so that the format is fixed independently of the
// structure; an assertion below compares the two.
inline constexpr plat::WORD kPublicSize = 220;
inline constexpr plat::WORD kSpecVersion = 0x0401;
inline constexpr plat::WORD kDriverVersion = 0x0400;
// Larger than the 2404 bytes of the private fields: 3780 - 2404 = 1376 bytes follow them. Allocate
// a block by this size, not by sizeof(PlotDevMode).
inline constexpr plat::WORD kDriverExtra = 3780;
// The private fields end here; readers taking a DEVMODE by value copy this much.
inline constexpr plat::WORD kPrivateFieldsSize = 2404;
// The length for copying into or out of a PlotDevMode. Copying kTotalSize into one would write
// 1376 bytes past its end.
inline constexpr std::size_t kCopySize = kPublicSize + kPrivateFieldsSize; // 2624
inline constexpr std::size_t kTotalSize = kPublicSize + kDriverExtra;      // 4000
// 'MRVO', first character in the most significant byte: bytes O, V, R, M in memory.
inline constexpr plat::DWORD kSignature = 0x4D52564F;
// Value for the version field of the private part, separate from the public dmDriverVersion.
inline constexpr plat::DWORD kPrivateVersion = 1;
// The public header up to and including dmDriverExtra: what it takes to read a DEVMODE's sizes.
inline constexpr std::size_t kHeaderSize = 72;
// Offset of the private size field from the start of the private part.
inline constexpr std::size_t kPrivateSizeFieldOffset = 308 - kPublicSize;

} // namespace devmode

// Fields are copied as raw bytes with no swapping, so on a big-endian machine each number would be
// read reversed; such a build is refused here.
static_assert(std::endian::native == std::endian::little, "the DEVMODE layout is little-endian");

// The size check finds padding or growth at the end, which the offset checks cannot see; they in
// turn find fields that changed places while the size stayed the same.
static_assert(sizeof(plat::DEVMODEW) == 220);
static_assert(offsetof(plat::DEVMODEW, dmDeviceName) == 0);
static_assert(offsetof(plat::DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(plat::DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(plat::DEVMODEW, dmSize) == 68);
static_assert(offsetof(plat::DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(plat::DEVMODEW, dmFields) == 72);
static_assert(offsetof(plat::DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(plat::DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(plat::DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(plat::DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(plat::DEVMODEW, dmScale) == 84);
static_assert(offsetof(plat::DEVMODEW, dmCopies) == 86);
static_assert(offsetof(plat::DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(plat::DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(plat::DEVMODEW, dmColor) == 92);
static_assert(offsetof(plat::DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(plat::DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(plat::DEVMODEW, dmCollate) == 100);
// 102 directly after the SHORT at 100 shows that the name is packed to two bytes and not moved up
// to a multiple of four.
static_assert(offsetof(plat::DEVMODEW, dmFormName) == 102);
static_assert(offsetof(plat::DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(plat::DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(plat::DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(plat::DEVMODEW, dmPanningHeight) == 216);

static_assert(sizeof(plat::COLORADJUSTMENT) == 24);
static_assert(offsetof(plat::COLORADJUSTMENT, caRedGamma) == 6);
static_assert(offsetof(plat::COLORADJUSTMENT, caReferenceWhite) == 14);
static_assert(offsetof(plat::COLORADJUSTMENT, caRedGreenTint) == 22);

// Ties the structure to the constants: 220 + 2404 = 2624. It fails when a field is added without
// raising kPrivateFieldsSize, or the reverse.
static_assert(sizeof(PlotDevMode) == devmode::kCopySize);
// offsetof needs a standard-layout type, so PlotDevMode must stay a plain structure without
// virtual functions or mixed access, which also keeps it fit for memcpy.
static_assert(offsetof(PlotDevMode, signature) == 220);
static_assert(offsetof(PlotDevMode, version) == 224);
static_assert(offsetof(PlotDevMode, flags) == 228);
static_assert(offsetof(PlotDevMode, ticketGeneration) == 232);
static_assert(offsetof(PlotDevMode, fullRasterMode) == 236);
static_assert(offsetof(PlotDevMode, resolutionInDpi) == 240);
static_assert(offsetof(PlotDevMode, reserved242) == 242);
static_assert(offsetof(PlotDevMode, printerQuality) == 244);
static_assert(offsetof(PlotDevMode, printContent) == 248);
static_assert(offsetof(PlotDevMode, usePrinterDefaults) == 252);
static_assert(offsetof(PlotDevMode, mediaTypeId) == 256);
static_assert(offsetof(PlotDevMode, mediaSizeNumber) == 260);
static_assert(offsetof(PlotDevMode, mediaSource) == 264);
static_assert(offsetof(PlotDevMode, cutMethod) == 268);
static_assert(offsetof(PlotDevMode, cutLength) == 272);
static_assert(offsetof(PlotDevMode, alignment) == 276);
static_assert(offsetof(PlotDevMode, horizontalShift) == 280);
static_assert(offsetof(PlotDevMode, verticalShift) == 284);
static_assert(offsetof(PlotDevMode, rotation) == 288);
static_assert(offsetof(PlotDevMode, mirror) == 292);
static_assert(offsetof(PlotDevMode, xScalePercentage) == 296);
static_assert(offsetof(PlotDevMode, yScalePercentage) == 300);
static_assert(offsetof(PlotDevMode, scaleStrategy) == 304);
static_assert(offsetof(PlotDevMode, privateSize) == 308);
static_assert(offsetof(PlotDevMode, reserved310) == 310);
static_assert(offsetof(PlotDevMode, constant312) == 312);
static_assert(offsetof(PlotDevMode, constant314) == 314);
static_assert(offsetof(PlotDevMode, applyMarginsInApplication) == 316);
static_assert(offsetof(PlotDevMode, constant320) == 320);
static_assert(offsetof(PlotDevMode, colorMode) == 324);
static_assert(offsetof(PlotDevMode, carried328) == 328);
static_assert(offsetof(PlotDevMode, colorAdjustment) == 332);
// 332 + 24 = 356: this also confirms the size of the embedded colour structure.
static_assert(offsetof(PlotDevMode, carried356) == 356);
static_assert(offsetof(PlotDevMode, mediaDeposit) == 376);
static_assert(offsetof(PlotDevMode, carried380) == 380);
static_assert(offsetof(PlotDevMode, bindingEdge) == 384);
static_assert(offsetof(PlotDevMode, carried388) == 388);
static_assert(offsetof(PlotDevMode, foldPacketWidth) == 392);
static_assert(offsetof(PlotDevMode, foldPacketLength) == 396);
static_assert(offsetof(PlotDevMode, constants400) == 400);
static_assert(offsetof(PlotDevMode, printAreaFullSize) == 416);
static_assert(offsetof(PlotDevMode, carried420) == 420);
static_assert(offsetof(PlotDevMode, leadingEdge) == 424);
static_assert(offsetof(PlotDevMode, trailingEdge) == 428);
static_assert(offsetof(PlotDevMode, constant432) == 432);
static_assert(offsetof(PlotDevMode, reserved436) == 436);
static_assert(offsetof(PlotDevMode, constant696) == 696);
static_assert(offsetof(PlotDevMode, carried700) == 700);
static_assert(offsetof(PlotDevMode, constant704) == 704);
static_assert(offsetof(PlotDevMode, reserved708) == 708);
static_assert(offsetof(PlotDevMode, colorFeel) == 712);
static_assert(offsetof(PlotDevMode, rgbInputProfile) == 716);
static_assert(offsetof(PlotDevMode, renderingIntent) == 720);
static_assert(offsetof(PlotDevMode, reserved724) == 724);
static_assert(offsetof(PlotDevMode, stampSecondCopy) == 980);
static_assert(offsetof(PlotDevMode, maxPageWidthTenthMm) == 984);
static_assert(offsetof(PlotDevMode, extra180Rotation) == 988);
static_assert(offsetof(PlotDevMode, reserved992) == 992);
static_assert(offsetof(PlotDevMode, formName) == 996);
static_assert(offsetof(PlotDevMode, pageWidth) == 1060);
static_assert(offsetof(PlotDevMode, pageLength) == 1064);
static_assert(offsetof(PlotDevMode, carried1068) == 1068);
static_assert(offsetof(PlotDevMode, pageOrder) == 1072);
static_assert(offsetof(PlotDevMode, constant1076) == 1076);
static_assert(offsetof(PlotDevMode, carried1080) == 1080);
static_assert(offsetof(PlotDevMode, destination) == 1084);
static_assert(offsetof(PlotDevMode, dynamicMediaTypeName) == 1088);
static_assert(offsetof(PlotDevMode, preserveBorder) == 1344);
static_assert(offsetof(PlotDevMode, folderAssistant) == 1348);
static_assert(offsetof(PlotDevMode, linesThickening) == 1352);
static_assert(offsetof(PlotDevMode, softProofMode) == 1356);
static_assert(offsetof(PlotDevMode, layoutPresetId) == 1360);
static_assert(offsetof(PlotDevMode, imagePresetNumber) == 1364);
static_assert(offsetof(PlotDevMode, finishingPresetId) == 1368);
static_assert(offsetof(PlotDevMode, jobPresetId) == 1372);
static_assert(offsetof(PlotDevMode, mediaPresetId) == 1376);
static_assert(offsetof(PlotDevMode, stampFontName) == 1380);
static_assert(offsetof(PlotDevMode, stampFontSize) == 1384);
static_assert(offsetof(PlotDevMode, stampFontColor) == 1388);
static_assert(offsetof(PlotDevMode, stampLocation) == 1392);
static_assert(offsetof(PlotDevMode, stampPosition) == 1396);
static_assert(offsetof(PlotDevMode, stampContent) == 1400);
static_assert(offsetof(PlotDevMode, stampText) == 1404);
// 1404 + 260 * 2 = 1924. The offset after each text array proves the two-byte unit and the array
// length at once.
static_assert(offsetof(PlotDevMode, stamp) == 1924);
static_assert(offsetof(PlotDevMode, userName) == 1928);
// 1928 + 21 * 2 = 1970, the one place where a text of odd length needs a filler before the next
// DWORD.
static_assert(offsetof(PlotDevMode, reserved1970) == 1970);
static_assert(offsetof(PlotDevMode, legendPosition) == 1972);
static_assert(offsetof(PlotDevMode, foldProgramName) == 1976);
static_assert(offsetof(PlotDevMode, drawingMethod) == 2232);
static_assert(offsetof(PlotDevMode, foldDirection) == 2236);
static_assert(offsetof(PlotDevMode, foldDeposit) == 2240);
static_assert(offsetof(PlotDevMode, binding) == 2244);
static_assert(offsetof(PlotDevMode, constant2248) == 2248);
static_assert(offsetof(PlotDevMode, dynamicMediaSizeName) == 2252);
static_assert(offsetof(PlotDevMode, linesThickeningThreshold) == 2508);
static_assert(offsetof(PlotDevMode, bindingEdgeForPunch) == 2512);
static_assert(offsetof(PlotDevMode, automaticRotationBehavior) == 2516);
static_assert(offsetof(PlotDevMode, prioritizeAccounting) == 2520);
static_assert(offsetof(PlotDevMode, leadingEdgeEnabled) == 2524);
static_assert(offsetof(PlotDevMode, trailingEdgeEnabled) == 2528);
static_assert(offsetof(PlotDevMode, shiftEnabled) == 2532);
static_assert(offsetof(PlotDevMode, alignmentEnabled) == 2536);
static_assert(offsetof(PlotDevMode, mirrorEnabled) == 2540);
static_assert(offsetof(PlotDevMode, useDefaultPackageSize) == 2544);
static_assert(offsetof(PlotDevMode, scalingFormName) == 2548);
static_assert(offsetof(PlotDevMode, scalingOrientation) == 2612);
static_assert(offsetof(PlotDevMode, scalingPaperSize) == 2614);
static_assert(offsetof(PlotDevMode, scalingPaperLength) == 2616);
static_assert(offsetof(PlotDevMode, scalingPaperWidth) == 2620);
// 308 - 220 = 88. The constant is for code that holds only a pointer to the private part, and this
// keeps it in step with the field's real place.
static_assert(offsetof(PlotDevMode, privateSize) - devmode::kPublicSize == devmode::kPrivateSizeFieldOffset);
