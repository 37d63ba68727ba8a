/*
 * Answers capability queries about the printer along two paths. DeviceCapabilities replies with
 * constants, with words from a DEVMODE header, or, through FromCaps, with what the data model
 * reports. SpoolerDeviceCapabilities stays away from the data model and filters a fixed paper
 * table by flags stored in the private part of the DEVMODE. Both obtain that DEVMODE through
 * DriverDevMode, which accepts it only after IsDriverDevMode has recognised it. List answers
 * return the entry count, and fill the buffer only when one is given, so a caller can ask for the
 * count first.
 */
#include "DeviceCapabilities.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CadPlotterQuery.h"
#include "DataModelHolder.h"
#include "device/IUserConfig.h"
#include "dmtables/DevModeValueMaps.h"
#include "model/Caps.h"
#include "settings/IPrinterConfig.h"
#include "units/FormatService.h"
#include "units/UnitStrategy.h"

namespace driverevents {
namespace {

// The private part starts right behind the public part, at byte 220, and a full one ends at 220 +
// 3780 = 4000. The offsets read in this code count from the start of the public part.
constexpr std::size_t kPublicSize = 220;
constexpr plat::WORD kDriverExtra = 3780;
// The value is 0x4D52564F, which lies in little-endian memory as the bytes O, V, R, M.
constexpr std::uint32_t kSignature = ('M' << 24) | ('R' << 16) | ('V' << 8) | 'O';

// Copies the bytes out because an offset into a DEVMODE need not be aligned for T. There is no
// range check here: the caller must already know that offset + sizeof(T) lies within the
// structure.
template <class T>
T ReadAt(const plat::DEVMODEW* devMode, std::size_t offset)
{
    T value {};
    std::memcpy(&value, reinterpret_cast<const plat::BYTE*>(devMode) + offset, sizeof value);
    return value;
}

plat::WORD HeaderWord(const plat::DEVMODEW* devMode, std::size_t offset)
{
    return ReadAt<plat::WORD>(devMode, offset);
}

// Positions in the Windows DEVMODEW: the device name takes 32 wide characters, 64 bytes, and the
// version and size words follow it.
constexpr std::size_t kSpecVersionAt = 64, kSizeAt = 68, kDriverExtraAt = 70;

// The printer's per-user default DEVMODE (level 9), as bytes.
std::vector<plat::BYTE> DefaultDevMode(plat::HANDLE printer)
{
    // The first call passes no buffer and is expected to fail; it is made for the size it leaves
    // in needed.
    plat::DWORD needed = 0;
    plat::GetPrinterW(printer, 9, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<plat::BYTE> buffer(needed);
    if (!plat::GetPrinterW(printer, 9, buffer.data(), needed, &needed))
        return {};
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_9W*>(buffer.data());
    if (!info->pDevMode)
        return {};
    const auto* start = reinterpret_cast<const plat::BYTE*>(info->pDevMode);
    const auto* end = buffer.data() + buffer.size();
    // The DEVMODE lies somewhere behind the info structure in the same buffer. The check keeps the
    // copy inside that buffer, since a pointer elsewhere would give a meaningless range.
    if (start < buffer.data() || start >= end)
        return {};
    // Copies up to the end of the buffer, so the result may be longer than the DEVMODE itself.
    // DriverDevMode compares it with the size the header declares.
    return std::vector<plat::BYTE>(start, end);
}

// The caller's DEVMODE or, without one, the printer's default; null when neither is the driver's.
const plat::DEVMODEW* DriverDevMode(plat::HANDLE printer, const plat::DEVMODEW* given, bool withFullExtra,
    std::vector<plat::BYTE>& storage)
{
    // The result may point into storage, so storage has to outlive it. A DEVMODE from the caller
    // comes without a byte count and is judged by its header alone; the printer's default can also
    // be checked against the bytes received.
    if (!given) {
        storage = DefaultDevMode(printer);
        // Must come before the header words are read, as they sit at bytes 68 and 70.
        if (storage.size() < kPublicSize)
            return nullptr;
        const auto* fromPrinter = reinterpret_cast<const plat::DEVMODEW*>(storage.data());
        const std::size_t declared = std::size_t(HeaderWord(fromPrinter, kSizeAt)) + HeaderWord(fromPrinter, kDriverExtraAt);
        // A header declaring 220 + 3780 needs 4000 bytes here; with fewer, later reads in the
        // private part would run past storage.
        if (declared > storage.size())
            return nullptr;
        given = fromPrinter;
    }
    return IsDriverDevMode(given, withFullExtra) ? given : nullptr;
}

// Sizes are in micrometres: 841 mm is 841000 and 34 in is 863600. The family is one of the values
// FamilyFlags::Enabled tests.
struct PaperEntry {
    const wchar_t* name;
    std::int32_t width;
    std::int32_t length;
    std::uint16_t family;
};

// Table order is the order in which the spooler receives the names.
constexpr PaperEntry kPapers[] = {
    {L"A0 841x1189 mm", 841000, 1189000, 1}, {L"A1 594x841 mm", 594000, 841000, 1},
    {L"A2 420x594 mm", 420000, 594000, 1}, {L"A3 297x420 mm", 297000, 420000, 1},
    {L"A4 210x297 mm", 210000, 297000, 1}, {L"B1-700 700x1000 mm", 700000, 1000000, 1},
    {L"B1 707x1000 mm", 707000, 1000000, 1}, {L"B2-700 500x700 mm", 500000, 700000, 1},
    {L"B2 500x707 mm", 500000, 707000, 1},
    {L"E 34x44 in", 863600, 1117600, 2}, {L"D 22x34 in", 558800, 863600, 2}, {L"C 17x22 in", 431800, 558800, 2},
    {L"B 11x17 in", 279400, 431800, 2}, {L"A 8.5x11 in", 215900, 279400, 2},
    {L"E+ 36x48 in", 914400, 1219200, 8}, {L"D+ 24x36 in", 609600, 914400, 8}, {L"C+ 18x24 in", 457200, 609600, 8},
    {L"B+ 12x18 in", 304800, 457200, 8}, {L"A+  9x12 in", 228600, 304800, 8},
    {L"42\"", 1066800, 1524000, 8}, {L"30\"", 762000, 1066800, 8},
    {L"21\"", 533400, 762000, 8}, {L"15\"", 381000, 533400, 8},
    {L"JIS B1 728x1030 mm", 728000, 1030000, 4}, {L"JIS B2 515x728 mm", 515000, 728000, 4},
    {L"JIS B3 364x515 mm", 364000, 515000, 4}, {L"JIS B4 257x364 mm", 257000, 364000, 4},
    {L"JIS B5 182x257 mm", 182000, 257000, 4},
    {L"880mm", 880000, 1230000, 64}, {L"800mm", 800000, 1189000, 64},
    {L"660mm", 660000, 841000, 64}, {L"440mm", 440000, 594000, 64},
};
static_assert(std::size(kPapers) == 32);

// The initial values apply when no driver DEVMODE is found: families 1, 2, 4 and 8 are on and 64
// is off, which leaves 28 of the 32 papers.
struct FamilyFlags {
    std::int32_t iso { 1 }, ansi { 1 }, architectural { 1 }, jis { 1 }, mmRolls { 0 }, more { 0 };
    bool Enabled(std::uint16_t family) const
    {
        switch (family) {
        case 1: return iso != 0;
        case 2: return ansi != 0;
        case 8: return architectural != 0;
        case 4: return jis != 0;
        case 64: return mmRolls != 0;
        case 128: return more != 0;
        default: return false;
        }
    }
};

// Cuts a long name to PaperNameSlot - 1 characters and fills the rest with zeros, so a slot is
// terminated whatever the length and keeps nothing of the buffer's former content.
void CopySlot(wchar_t* slot, const std::wstring& name)
{
    const std::size_t count = std::min<std::size_t>(name.size(), PaperNameSlot - 1);
    std::wmemcpy(slot, name.data(), count);
    std::wmemset(slot + count, L'\0', PaperNameSlot - count);
}

plat::DWORD Count(std::size_t n)
{
    return static_cast<plat::DWORD>(n);
}

constexpr plat::DWORD kError = static_cast<plat::DWORD>(GDI_ERROR);

// Puts x in the low word and y in the high word, each cut to 16 bits. PackPoints(0, 257) gives
// 0x01010000.
plat::DWORD PackPoints(int x, int y)
{
    return (static_cast<plat::DWORD>(static_cast<plat::WORD>(y)) << 16) | static_cast<plat::WORD>(x);
}

// Writes one 32-bit value per paper, in the order of GetPaperNumbers, so the entries match those
// of DC_PAPERS by index. The caller must have checked that the holder has capabilities.
plat::DWORD PaperUnitFamilies(plat::HANDLE printer, DataModelHolder& holder, void* output)
{
    const auto ids = holder.caps()->GetPaperNumbers();
    if (!output)
        return Count(ids.size());
    // Stays 0 when there is no user configuration or reading it fails, so the list can still be
    // answered.
    int units = 0;
    if (auto* user = holder.config() ? holder.config()->GetUserConfig() : nullptr) {
        try {
            units = user->GetUnits();
        } catch (const std::exception&) {
            units = 0;
        }
    }
    (void)printer;
    auto* out = static_cast<std::uint32_t*>(output);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The list holds DEVMODE numbers; the format table is keyed by format id.
        std::optional<int> family;
        if (const auto format = DevModeMediaSizeMap().FindReverse(ids[i])) {
            try {
                // An unknown format id leaves family empty, and the paper is then treated like one
                // without a mapping.
                family = FormatService::GetFormat(*format).GetGroup();
            } catch (const InvalidFormatID&) {
            }
        }
        // Group 5 gives 1, group 3 gives 2, and a group above 6 keeps 0. Without a group the
        // user's units decide: 0 gives 101, 1 gives 100, anything else 0.
        std::uint32_t value = 0;
        if (!family)
            value = units == 0 ? 101 : units == 1 ? 100 : 0;
        else if (*family <= 1 || (*family >= 4 && *family <= 6))
            value = 1;
        else if (*family == 2 || *family == 3)
            value = 2;
        out[i] = value;
    }
    return Count(ids.size());
}

plat::DWORD FromCaps(plat::HANDLE printer, plat::WORD capability, void* output)
{
    // The holder must live as long as caps is used. It is built outside the try block, so an
    // exception from its constructor passes the fallbacks below and is caught in the exported
    // function.
    DataModelHolder holder(printer, false, true);
    vexa::ICaps* caps = holder.caps();
    try {
        switch (capability) {
        case DC_PAPERS: {
            if (!caps)
                return 0;
            const auto& ids = caps->GetPaperNumbers();
            // The offset lifts the numbers above DMPAPER_USER (256), where Windows leaves room for
            // a driver's own sizes; number 3 becomes 261.
            if (output)
                for (std::size_t i = 0; i < ids.size(); ++i)
                    static_cast<plat::WORD*>(output)[i] = static_cast<plat::WORD>(258 + ids[i]);
            return Count(ids.size());
        }
        case DC_PAPERSIZE: {
            if (!caps)
                return 0;
            const auto& sizes = caps->GetPaperSizes(DelvoStrategy());
            // Each paper takes two LONGs, width then length, so the buffer needs twice the
            // returned count.
            if (output)
                for (std::size_t i = 0; i < sizes.size(); ++i) {
                    static_cast<plat::LONG*>(output)[2 * i] = static_cast<plat::LONG>(sizes[i].width);
                    static_cast<plat::LONG*>(output)[2 * i + 1] = static_cast<plat::LONG>(sizes[i].length);
                }
            return Count(sizes.size());
        }
        case DC_MINEXTENT: {
            int width = 0, length = 0;
            if (caps)
                caps->GetMinPaperSize(width, length);
            // A width of 0 means no answer, which includes the case without capabilities, where
            // both variables keep their initial 0.
            if (width == 0)
                return PackPoints(0, 257);
            return PackPoints(width, length == 0 ? 182 : length);
        }
        case DC_MAXEXTENT: {
            int width = 0, length = 0;
            if (caps)
                caps->GetMaxPaperSize(width, length);
            if (width == 0)
                return PackPoints(0, 914);
            // The height is held within a signed 16-bit coordinate: 40000 or 0 becomes 32767,
            // while 914 stays as it is.
            return PackPoints(width, length > 0 && length < 32768 ? length : 32767);
        }
        case DC_ENUMRESOLUTIONS: {
            if (!caps)
                return 0;
            const auto& resolutions = caps->GetResolutions();
            if (output)
                for (std::size_t i = 0; i < resolutions.size(); ++i) {
                    // The model has one number per resolution, reported for both the horizontal
                    // and the vertical direction.
                    static_cast<plat::LONG*>(output)[2 * i] = resolutions[i];
                    static_cast<plat::LONG*>(output)[2 * i + 1] = resolutions[i];
                }
            return Count(resolutions.size());
        }
        case DC_PAPERNAMES:
        case DC_MEDIAREADY: {
            if (!caps)
                return 0;
            const auto& names = caps->GetPaperNames();
            if (output)
                for (std::size_t i = 0; i < names.size(); ++i)
                    CopySlot(static_cast<wchar_t*>(output) + i * PaperNameSlot, names[i]);
            return Count(names.size());
        }
        case DC_COPIES:
            return caps ? caps->GetMaxCopies() : 1;
        case DC_COLORDEVICE:
            return caps && caps->HasColor() ? 1 : 0;
        case 0x5000:
            return caps ? PaperUnitFamilies(printer, holder, output) : 0;
        default:
            return kError;
        }
    } catch (const std::exception&) {
        // The settings document could not be loaded: the answers without capabilities.
        switch (capability) {
        // These match the answers given above when caps is null, so a caller sees the same
        // fallback either way.
        case DC_MINEXTENT:
            return PackPoints(0, 257);
        case DC_MAXEXTENT:
            return PackPoints(0, 914);
        case DC_COPIES:
            return 1;
        default: return 0;
        }
    }
}

} // namespace

bool IsDriverDevMode(const plat::DEVMODEW* devMode, bool withFullExtra)
{
    if (!devMode)
        return false;
    // The header words are read before anything is known about the structure, so at least its
    // first 72 bytes must be readable.
    const std::size_t size = HeaderWord(devMode, kSizeAt);
    const std::size_t extra = HeaderWord(devMode, kDriverExtraAt);
    if (size != kPublicSize)
        return false;
    if (withFullExtra && extra != kDriverExtra)
        return false;
    // The marks read here lie within the private part the header declares.
    if (size + extra < 310)
        return false;
    // The last mark is a WORD at 308 and ends at 310, hence a private part of at least 90 bytes.
    // Signature and both version marks must all match.
    return ReadAt<std::uint32_t>(devMode, 220) == kSignature && ReadAt<std::uint32_t>(devMode, 224) == 1
        && ReadAt<plat::WORD>(devMode, 308) == 2404;
}

plat::DWORD DeviceCapabilities(plat::HANDLE printer, plat::WORD capability, void* output, const plat::DEVMODEW* devMode)
{
    switch (capability) {
    case DC_FIELDS:
        return 0x1890F;
    // Known capabilities with nothing to report answer 0, whereas a code missing from this switch
    // gets kError.
    case DC_BINS:
    case DC_DUPLEX:
    case DC_BINNAMES:
    case DC_TRUETYPE:
    case DC_BINADJUST:
    case DC_PERSONALITY:
    case DC_PRINTRATE:
    case DC_PRINTRATEUNIT:
    case DC_PRINTERMEM:
    case DC_STAPLE:
    case DC_PRINTRATEPPM:
    case DC_NUP:
        return 0;
    case DC_SIZE:
    case DC_EXTRA:
    case DC_VERSION: {
        std::vector<plat::BYTE> storage;
        // A shorter private part is accepted here, since just header words are read and the answer
        // should describe the caller's own structure.
        const plat::DEVMODEW* own = DriverDevMode(printer, devMode, false, storage);
        const std::size_t at = capability == DC_SIZE ? kSizeAt
            : capability == DC_EXTRA                 ? kDriverExtraAt
                                                     : kSpecVersionAt;
        const plat::DWORD fallback = capability == DC_SIZE ? 220 : capability == DC_EXTRA ? kDriverExtra : 0x0401;
        return own ? HeaderWord(own, at) : fallback;
    }
    case DC_DRIVER:
        return 0x0214;
    case DC_FILEDEPENDENCIES: // no dependent files: an empty text, one zero character
        if (output)
            *static_cast<wchar_t*>(output) = L'\0';
        return 0;
    case DC_ORIENTATION:
        return 90;
    case DC_COLLATE:
        return 1;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
    case DC_ENUMRESOLUTIONS:
    case DC_PAPERNAMES:
    case DC_COPIES:
    case DC_MEDIAREADY:
    case DC_COLORDEVICE:
    case 0x5000:
        return FromCaps(printer, capability, output);
    case CadPlotterQueryCode:
        return CadPlotterQuery(output);
    default:
        return kError;
    }
}

plat::DWORD SpoolerDeviceCapabilities(plat::HANDLE printer, plat::WORD capability, void* output,
    plat::DWORD outputSize, const plat::DEVMODEW* devMode)
{
    if (capability != DC_PAPERNAMES && capability != DC_MEDIAREADY)
        return kError;
    FamilyFlags flags;
    std::vector<plat::BYTE> storage;
    // The full private part is demanded because the flags reach up to byte 2252, far beyond the
    // 310 bytes the basic check guarantees.
    if (const plat::DEVMODEW* own = DriverDevMode(printer, devMode, true, storage)) {
        flags.iso = ReadAt<std::int32_t>(own, 400);
        flags.ansi = ReadAt<std::int32_t>(own, 404);
        flags.architectural = ReadAt<std::int32_t>(own, 408);
        flags.jis = ReadAt<std::int32_t>(own, 412);
        flags.mmRolls = ReadAt<std::int32_t>(own, 1076);
        flags.more = ReadAt<std::int32_t>(own, 2248);
    }
    // Division rounds down, so room for two and a half slots counts as two.
    const std::size_t slots = outputSize / PaperNameSlot;
    // Without a buffer this counts all enabled papers; with one it stops at the slots that fit, so
    // the result is the number of names written.
    plat::DWORD kept = 0;
    for (const auto& paper : kPapers) {
        if (!flags.Enabled(paper.family))
            continue;
        if (output) {
            // Whole slots within the caller's size only.
            if (kept >= slots)
                break;
            CopySlot(static_cast<wchar_t*>(output) + kept * PaperNameSlot, paper.name);
        }
        ++kept;
    }
    return kept;
}

} // namespace driverevents
