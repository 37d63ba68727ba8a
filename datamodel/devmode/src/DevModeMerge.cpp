/*
 * Merges one DEVMODE into another as raw bytes, reading and writing the four header words through
 * small memcpy helpers. MergeDevMode does the copying: out's own header tells it how much room
 * each part has, so a caller that wants another shape stores that header first and merges second.
 * CommonConvertDevMode does so for mode 2, XWBConvertDevModeOut when it has a reference. Nothing
 * is kept between calls except the last error, which the two converters set on the argument and
 * size failures they detect and leave alone on success.
 */
#include "devmode/DevModeMerge.h"

#include "devmode/DevMode.h"
#include "plat/Errors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kSpecVersionOffset = offsetof(plat::DEVMODEW, dmSpecVersion);
constexpr std::size_t kDriverVersionOffset = offsetof(plat::DEVMODEW, dmDriverVersion);
constexpr std::size_t kSizeOffset = offsetof(plat::DEVMODEW, dmSize);
constexpr std::size_t kDriverExtraOffset = offsetof(plat::DEVMODEW, dmDriverExtra);
// dmDriverExtra is the last header word, so a buffer of kHeaderSize bytes holds all four words
// that LoadHeader and StoreHeader touch.
static_assert(kDriverExtraOffset + sizeof(plat::WORD) == devmode::kHeaderSize);

// Goes through memcpy because a byte buffer need not be aligned for a WORD. The caller checks the
// bounds.
plat::WORD LoadWord(const std::uint8_t* data, std::size_t offset)
{
    plat::WORD value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

void StoreWord(std::uint8_t* data, std::size_t offset, plat::WORD value)
{
    std::memcpy(data + offset, &value, sizeof value);
}

// The member order matters: the converters fill this by position, as spec version, driver version,
// size, extra.
struct Header {
    plat::WORD specVersion { 0 };
    plat::WORD driverVersion { 0 };
    plat::WORD size { 0 };
    plat::WORD driverExtra { 0 };
};

Header LoadHeader(const std::uint8_t* data)
{
    return { LoadWord(data, kSpecVersionOffset), LoadWord(data, kDriverVersionOffset), LoadWord(data, kSizeOffset),
        LoadWord(data, kDriverExtraOffset) };
}

void StoreHeader(std::uint8_t* data, const Header& header)
{
    StoreWord(data, kSpecVersionOffset, header.specVersion);
    StoreWord(data, kDriverVersionOffset, header.driverVersion);
    StoreWord(data, kSizeOffset, header.size);
    StoreWord(data, kDriverExtraOffset, header.driverExtra);
}

bool IsPresent(DevModeBytes bytes) { return bytes.data() != nullptr; }

// Present, with a readable header, and declaring no more bytes than it has.
bool IsWellFormed(DevModeBytes bytes)
{
    // The length test must come before LoadHeader, which reads without checking.
    if (!IsPresent(bytes) || bytes.size() < devmode::kHeaderSize)
        return false;
    const Header header = LoadHeader(bytes.data());
    return std::size_t { header.size } + header.driverExtra <= bytes.size();
}

std::size_t DeclaredSize(const Header& header) { return std::size_t { header.size } + header.driverExtra; }

// A known size overrides the stated version, so 0 comes out only for another size whose version
// field is 0.
plat::WORD SpecVersionFor(plat::WORD size, plat::WORD specVersion)
{
    switch (size) {
    case 188: return 0x0320;
    case 212: return 0x0400;
    case 220: return 0x0401;
    default: return specVersion;
    }
}

} // namespace

plat::WORD DevModeSpecVersion(DevModeBytes devMode)
{
    // Needs the bytes up to the end of dmSize only, less than the full header.
    if (!IsPresent(devMode) || devMode.size() < kSizeOffset + sizeof(plat::WORD))
        return 0;
    return SpecVersionFor(LoadWord(devMode.data(), kSizeOffset), LoadWord(devMode.data(), kSpecVersionOffset));
}

int MergeDevMode(DevModeBytes in, MutableDevModeBytes out, int mergeMode)
{
    if (!IsWellFormed(in) || !IsWellFormed(out))
        return -1;
    const plat::WORD inVersion = DevModeSpecVersion(in);
    const plat::WORD outVersion = DevModeSpecVersion(out);
    // Both versions are settled before the first write, which is what keeps out unchanged on -1.
    if (inVersion == 0 || outVersion == 0)
        return -1;

    // Both headers are read before the copy, since the public part lands on out's header words;
    // outHeader then puts them back.
    const Header inHeader = LoadHeader(in.data());
    Header outHeader = LoadHeader(out.data());

    // Public part: the smaller of the two, then out's own sizes and driver version back.
    const std::size_t publicCount = std::min(inHeader.size, outHeader.size);
    // memmove, because in and out may be the same buffer.
    std::memmove(out.data(), in.data(), publicCount);
    outHeader.specVersion = outVersion;
    StoreHeader(out.data(), outHeader);

    // Private parts start at each DEVMODE's own dmSize.
    const std::uint8_t* inPrivate = in.data() + inHeader.size;
    std::uint8_t* outPrivate = out.data() + outHeader.size;
    const std::size_t n = std::min(inHeader.driverExtra, outHeader.driverExtra);
    constexpr std::size_t sizeField = devmode::kPrivateSizeFieldOffset;
    constexpr std::size_t sizeFieldEnd = sizeField + sizeof(plat::WORD);

    // The last condition also guards the two LoadWord calls in the other branch.
    if (inHeader.driverExtra != outHeader.driverExtra || mergeMode == 1 || n < sizeFieldEnd) {
        // Different private sizes, a full merge, or parts too short to hold a size field.
        std::memmove(outPrivate, inPrivate, n);
    } else {
        // The private size fields decide: an older, shorter part lands on out's fields
        // without disturbing those it lacks. Never more than the parts hold.
        const std::size_t inFields = LoadWord(inPrivate, sizeField);
        const std::size_t outFields = LoadWord(outPrivate, sizeField);
        // With parts of 3780: fields 1000 into 2404 copy 1000, 2404 into 1000 also copy 1000, and
        // 2404 into 0 copy all 3780.
        std::size_t count = inFields < outFields ? inFields : (outFields == 0 ? n : outFields);
        // The fields are mere data from the buffers: 60000 is cut to 3780 here.
        count = std::min(count, n);
        std::memmove(outPrivate, inPrivate, count);
        // Stored after the copy, which may have put in's value there.
        StoreWord(outPrivate, sizeField, devmode::kPrivateFieldsSize);
    }
    // Reports n even when fewer private bytes were copied: 1000 fields in parts of 3780 still give
    // 220 + 3780 = 4000.
    return static_cast<int>(publicCount + n);
}

int CommonConvertDevMode(DevModeBytes in, MutableDevModeBytes out, plat::LONG* bytesNeeded, plat::DWORD mode,
    const DriverVersionInfo& versionInfo)
{
    if (!bytesNeeded) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return kConvertFailed;
    }
    const bool outPresent = IsPresent(out) && out.size() >= devmode::kHeaderSize;

    switch (mode) {
    case CDM_CONVERT: {
        if (!outPresent) {
            plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
            return kConvertFailed;
        }
        const plat::LONG needed = static_cast<plat::LONG>(DeclaredSize(LoadHeader(out.data())));
        // *bytesNeeded is only the caller's word; MergeDevMode checks the declared size against
        // the real span. A failure leaves *bytesNeeded as it was.
        if (*bytesNeeded < needed || MergeDevMode(in, out, 0) <= 0) {
            plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
            return kConvertFailed;
        }
        *bytesNeeded = needed;
        return kConvertDone;
    }
    case CDM_CONVERT351: {
        const plat::LONG size = 188 + versionInfo.driverExtra351;
        // With the default versions 188 + 3780 = 3968 bytes, which both the caller's number and
        // the span itself must cover.
        if (*bytesNeeded < size || !outPresent || out.size() < static_cast<std::size_t>(size)) {
            *bytesNeeded = size;
            plat::SetLastError(plat::ERROR_INSUFFICIENT_BUFFER);
            return kConvertFailed;
        }
        // Must precede the merge, which takes out's sizes and driver version from this header.
        StoreHeader(out.data(), { 0x0320, versionInfo.driverVersion351, 188, versionInfo.driverExtra351 });
        if (MergeDevMode(in, out, 0) <= 0) {
            plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
            return kConvertFailed;
        }
        *bytesNeeded = size;
        return kConvertDone;
    }
    case CDM_DRIVER_DEFAULT: {
        const plat::LONG size = devmode::kPublicSize + versionInfo.driverExtra;
        if (*bytesNeeded < size || !outPresent || out.size() < static_cast<std::size_t>(size)) {
            *bytesNeeded = size;
            plat::SetLastError(plat::ERROR_INSUFFICIENT_BUFFER);
            return kConvertFailed;
        }
        *bytesNeeded = size;
        return kConvertNotHandled;
    }
    default:
        return kConvertNotHandled;
    }
}

plat::BOOL XWBConvertDevModeOut(DevModeBytes in, DevModeBytes reference, MutableDevModeBytes out, int mergeMode)
{
    // out need not be a valid DEVMODE yet, as its header is written below.
    if (!IsWellFormed(in) || !IsPresent(out)) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return plat::FALSE_;
    }
    const Header inHeader = LoadHeader(in.data());

    if (!IsPresent(reference)) {
        const std::size_t count = DeclaredSize(inHeader);
        if (out.size() < count) {
            plat::SetLastError(plat::ERROR_INSUFFICIENT_BUFFER);
            return plat::FALSE_;
        }
        std::memmove(out.data(), in.data(), count);
        return plat::TRUE_;
    }

    // Checked before StoreHeader, because MergeDevMode would refuse a version-less in only after
    // out had been changed.
    if (!IsWellFormed(reference) || DevModeSpecVersion(in) == 0) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return plat::FALSE_;
    }
    const Header refHeader = LoadHeader(reference.data());
    // The smaller public part and the smaller private part; in wins a tie.
    const Header& publicFrom = refHeader.size < inHeader.size ? refHeader : inHeader;
    // Chosen apart from the public part, so the header can mix both: in 220/3780 with a reference
    // of 220/100 gives 220/100 and the reference's driver version.
    const Header& privateFrom = refHeader.driverExtra < inHeader.driverExtra ? refHeader : inHeader;
    const Header outHeader { publicFrom.specVersion, privateFrom.driverVersion, publicFrom.size,
        privateFrom.driverExtra };
    // A size such as 200 with version 0 would make the merge fail after the header was stored.
    if (SpecVersionFor(outHeader.size, outHeader.specVersion) == 0) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return plat::FALSE_;
    }
    // The header is stored whole, so out must hold it even if the declared sizes add up to less.
    if (out.size() < std::max(devmode::kHeaderSize, DeclaredSize(outHeader))) {
        plat::SetLastError(plat::ERROR_INSUFFICIENT_BUFFER);
        return plat::FALSE_;
    }
    StoreHeader(out.data(), outHeader);
    return MergeDevMode(in, out, mergeMode) > 0 ? plat::TRUE_ : plat::FALSE_;
}
