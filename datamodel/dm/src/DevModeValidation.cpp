#include "model/DevModeValidation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/XmlManagerLock.h"
#include "devmode/DevModeMerge.h"
#include "families/JobDevMode.h"
#include "model/DefaultDevMode.h"
#include "device/PageSize.h"
#include "plat/DebugOutput.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "registry/RegistryBackChannelService.h"
#include "registry/RegistryOperationFailure.h"
#include "settings/Exceptions.h"
#include "units/PaperSizeAlgorithm.h"
#include "Truncate.h"

namespace vexa {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Work buffer: the driver's whole DEVMODE.
constexpr std::size_t kWorkSize = devmode::kTotalSize;
// The private parts compare on this many bytes (one less than the private fields).
constexpr std::size_t kPrivateCompareSize = devmode::kPrivateFieldsSize - 1;

// Private fields carried from a valid input, as byte ranges [begin, end) of the DEVMODE: all
// but the signature, version and flags, the page's form-name copy and its micron sizes, the
// scaling page, the field at 314 and the reserved ranges. Text fields are copied apart.
struct Range {
    std::size_t begin;
    std::size_t end;
};
constexpr Range kCarriedRanges[] = {
    { 232, 242 },   // ticket generation, full raster mode, resolution
    { 244, 310 },   // printer quality ... scale strategy, private size
    { 312, 314 },   // constant 5
    { 316, 436 },   // apply margins ... constant 0.0, colour adjustment among them
    { 696, 708 },   // constants 22, 1 and their neighbour
    { 712, 724 },   // colour feel, RGB input profile, rendering intent
    { 980, 992 },   // second stamp flag, maximum page width, extra rotation
    { 1068, 1088 }, // page order, destination and their neighbours
    { 1344, 1404 }, // preserve border ... stamp content
    { 1924, 1928 }, // stamp
    { 1972, 1976 }, // legend position
    { 2232, 2252 }, // fold values, constant 1
    { 2508, 2548 }, // lines-thickening threshold ... use default package size
};

static_assert(offsetof(PlotDevMode, dynamicMediaTypeName) == 1088);
static_assert(offsetof(PlotDevMode, stampText) == 1404);
static_assert(offsetof(PlotDevMode, userName) == 1928);
static_assert(offsetof(PlotDevMode, foldProgramName) == 1976);
static_assert(offsetof(PlotDevMode, dynamicMediaSizeName) == 2252);

using dm_detail::Truncate;

template <std::size_t N>
void CopyText(char16_t (&to)[N], const char16_t (&from)[N])
{
    writeTextField(to, readTextField(from));
}

void CarryPrivateFields(const PlotDevMode& work, PlotDevMode& output)
{
    const auto* from = reinterpret_cast<const std::uint8_t*>(&work);
    auto* to = reinterpret_cast<std::uint8_t*>(&output);
    output.flags = (output.flags & ~3u) | (work.flags & 3u);
    output.dmPublic.dmPrintQuality = work.dmPublic.dmPrintQuality;
    output.dmPublic.dmYResolution = work.dmPublic.dmYResolution;
    for (const Range& range : kCarriedRanges)
        std::memcpy(to + range.begin, from + range.begin, range.end - range.begin);
    CopyText(output.dynamicMediaTypeName, work.dynamicMediaTypeName);
    CopyText(output.stampText, work.stampText);
    CopyText(output.userName, work.userName);
    CopyText(output.foldProgramName, work.foldProgramName);
    CopyText(output.dynamicMediaSizeName, work.dynamicMediaSizeName);
}

// The page's orientation from its paper number's bits, the work DEVMODE's value or its sizes.
// False when the work DEVMODE's value had to be refused.
bool ResolveOrientation(std::int16_t resolvedNumber, std::int16_t workNumber, std::int16_t workOrientation,
    double workLength, double workWidth, plat::SHORT& orientation)
{
    const std::uint16_t bits = PaperSizeAlgorithm::Instance().GetOrientationBits(resolvedNumber);
    if (bits != 0) {
        orientation = bits == 0x800 ? 2 : 1;
        return true;
    }
    if (workNumber != 0) {
        if (workOrientation != 1 && workOrientation != 2)
            return false;
        orientation = workOrientation;
        return true;
    }
    orientation = workLength < workWidth ? 2 : 1;
    return true;
}

std::wstring PrinterNameOf(plat::HANDLE printer)
{
    const auto info = plat::GetPrinterInfo(printer);
    return info ? info->name : std::wstring();
}

// A page setting resolved from a paper number, form name and size in microns. The document is
// locked only while the setting reads it: resolving a custom paper number locks it again.
std::unique_ptr<PageSize> ResolvePage(plat::HANDLE printer, std::int16_t paperNumber, const std::wstring& formName,
    double width, double length)
{
    std::unique_ptr<PageSize> page;
    {
        const XmlManagerLock document(lookupDriverDataFile(nullptr, printer));
        page = std::make_unique<PageSize>(paperNumber, formName.c_str(), width, length, document, L"", printer);
    }
    page->SetFromPaperNumber(static_cast<std::uint16_t>(paperNumber));
    return page;
}

void ResolvePages(plat::HANDLE printer, const PlotDevMode& work, PlotDevMode& output, PrintableArea* area)
{
    const auto page = ResolvePage(printer, work.dmPublic.dmPaperSize, readTextField(work.dmPublic.dmFormName),
        work.dmPublic.dmPaperWidth * 100.0, work.dmPublic.dmPaperLength * 100.0);
    const double width = page->GetWidthSetting().getComputedValue();
    const double length = page->GetLengthSetting().getComputedValue();
    writeTextField(output.dmPublic.dmFormName, page->GetFormName());
    writeTextField(output.formName, page->GetFormName());
    output.dmPublic.dmPaperSize = page->GetPaperNumber();
    output.dmPublic.dmPaperWidth = Truncate<plat::SHORT>(width / 100.0);
    output.dmPublic.dmPaperLength = Truncate<plat::SHORT>(length / 100.0);
    output.pageWidth = Truncate<plat::LONG>(width);
    output.pageLength = Truncate<plat::LONG>(length);

    // The scaling page keeps microns.
    const auto scaling = ResolvePage(printer, work.scalingPaperSize, readTextField(work.scalingFormName),
        work.scalingPaperWidth, work.scalingPaperLength);
    writeTextField(output.scalingFormName, scaling->GetFormName());
    output.scalingPaperSize = scaling->GetPaperNumber();
    output.scalingPaperWidth = Truncate<plat::LONG>(scaling->GetWidthSetting().getComputedValue());
    output.scalingPaperLength = Truncate<plat::LONG>(scaling->GetLengthSetting().getComputedValue());

    if (area) {
        *area = { Truncate<std::int32_t>(width), Truncate<std::int32_t>(length), 0, 0, Truncate<std::int32_t>(width),
            Truncate<std::int32_t>(length) };
        if (work.applyMarginsInApplication == 1) {
            const std::wstring name = PrinterNameOf(printer);
            RegistryBackChannelService service(name.c_str(), printer);
            const RegistryMargins margins = service.GetMargins();
            area->left += margins.left;
            area->top += margins.top;
            area->right -= margins.right;
            area->bottom -= margins.bottom;
        }
    }
}

// Page resolution; what it wrote before a failure stays.
void ResolvePagesGuarded(plat::HANDLE printer, const PlotDevMode& work, PlotDevMode& output, PrintableArea* area)
{
    try {
        ResolvePages(printer, work, output, area);
    } catch (const XmlManagerConstructionFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(XmlManagerConstructionFailure& \r\n)");
    } catch (const ConstructionFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(ConstructionFailure& \r\n)");
    } catch (const RegistryOperationFailure&) {
        plat::OutputDebugStringW(L"\r\ncatch(PlotDevmode:RegistryOperationFailure& \r\n)");
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A page the printer cannot resolve (no standard format to fall back on, among others)
        // keeps the default page; the caller's other fields are still checked.
        plat::OutputDebugStringW(L"\r\ncatch(std::exception& - PlotDevmode: page\r\n)");
    }
}

plat::DWORD ValidatePublicFields(const PlotDevMode& work, PlotDevMode& output)
{
    plat::DWORD mask = 0;
    const plat::DEVMODEW& in = work.dmPublic;
    plat::DEVMODEW& out = output.dmPublic;
    const plat::DWORD fields = in.dmFields;

    if (fields & plat::DM_ORIENTATION) {
        if (ResolveOrientation(out.dmPaperSize, in.dmPaperSize, in.dmOrientation, in.dmPaperLength, in.dmPaperWidth,
                out.dmOrientation))
            out.dmFields |= plat::DM_ORIENTATION;
        else
            mask |= plat::DM_ORIENTATION;
        // The scaling page: its own number and sizes, the main page's number; no field flag.
        if (!ResolveOrientation(output.scalingPaperSize, in.dmPaperSize, work.scalingOrientation,
                work.scalingPaperLength, work.scalingPaperWidth, output.scalingOrientation))
            mask |= plat::DM_ORIENTATION;
    }
    out.dmScale = in.dmScale;
    if ((fields & plat::DM_COPIES) && in.dmCopies >= 1 && in.dmCopies <= 999) {
        out.dmCopies = in.dmCopies;
        out.dmFields |= plat::DM_COPIES;
    }
    if (fields & plat::DM_COLLATE) {
        if (in.dmCollate == 0 || in.dmCollate == 1) {
            out.dmCollate = in.dmCollate;
            out.dmFields |= plat::DM_COLLATE;
        } else {
            mask |= plat::DM_COLLATE;
        }
    }
    if (fields & plat::DM_DEFAULTSOURCE) {
        out.dmDefaultSource = in.dmDefaultSource;
        out.dmFields |= plat::DM_DEFAULTSOURCE;
    }
    if (fields & plat::DM_COLOR) {
        if (in.dmColor == 1 || in.dmColor == 2) {
            out.dmColor = in.dmColor;
            out.dmFields |= plat::DM_COLOR;
        } else {
            mask |= plat::DM_COLOR;
        }
    }
    return mask;
}

} // namespace

std::span<const std::uint8_t> DeclaredDevMode(const plat::DEVMODEW* devMode)
{
    if (!devMode)
        return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(devMode);
    plat::WORD size = 0;
    plat::WORD extra = 0;
    std::memcpy(&size, bytes + offsetof(plat::DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, bytes + offsetof(plat::DEVMODEW, dmDriverExtra), sizeof extra);
    return { bytes, std::max(static_cast<std::size_t>(size) + extra, devmode::kHeaderSize) };
}

int CheckColorAdjustment(plat::COLORADJUSTMENT* ca)
{
    if (!ca)
        return 0;
    if (ca->caSize != sizeof(plat::COLORADJUSTMENT)) {
        *ca = DefaultColorAdjustment();
        return 0;
    }
    int result = 1;
    // Ranges compare as unsigned 16-bit differences: the signed members accept -100 to 100.
    auto check = [&](auto& member, int low, int high, int fallback) {
        const auto value = static_cast<std::uint16_t>(member);
        if (static_cast<std::uint16_t>(value - static_cast<std::uint16_t>(low))
            > static_cast<std::uint16_t>(high - low)) {
            member = static_cast<std::remove_reference_t<decltype(member)>>(fallback);
            result = 0;
        }
    };
    check(ca->caIlluminantIndex, 0, 8, 0);
    check(ca->caRedGamma, 1344, 65000, 10000);
    check(ca->caGreenGamma, 1344, 65000, 10000);
    check(ca->caBlueGamma, 1344, 65000, 10000);
    check(ca->caReferenceBlack, 0, 4000, 0);
    check(ca->caReferenceWhite, 6000, 10000, 10000);
    check(ca->caContrast, -100, 100, 0);
    check(ca->caBrightness, -100, 100, 0);
    check(ca->caColorfulness, -100, 100, 0);
    check(ca->caRedGreenTint, -100, 100, 0);
    return result;
}

plat::DWORD ValidateDevModeInto(plat::HANDLE printer, Bytes input, PlotDevMode* output, PrintableArea* area)
{
    if (!printer || !input.data() || !output)
        return kAllFieldsRefused;
    // The input as seen through the output's sizes; an input the merge refuses is ignored.
    std::vector<std::uint8_t> buffer(kWorkSize, 0);
    std::memcpy(buffer.data(), output, sizeof(PlotDevMode));
    if (MergeDevMode(input, buffer, 0) <= 0)
        return 0;
    PlotDevMode work;
    std::memcpy(&work, buffer.data(), sizeof work);
    if (work.dmPublic.dmDriverExtra != devmode::kDriverExtra || work.signature != devmode::kSignature
        || work.version != devmode::kPrivateVersion)
        return 0;

    plat::DWORD mask = 0;
    if (std::memcmp(&work.dmPublic, &output->dmPublic, sizeof(plat::DEVMODEW)) != 0) {
        ResolvePagesGuarded(printer, work, *output, area);
        mask |= ValidatePublicFields(work, *output);
    }
    const auto* workPrivate = reinterpret_cast<const std::uint8_t*>(&work) + devmode::kPublicSize;
    const auto* outputPrivate = reinterpret_cast<const std::uint8_t*>(output) + devmode::kPublicSize;
    if (std::memcmp(workPrivate, outputPrivate, kPrivateCompareSize) != 0) {
        CarryPrivateFields(work, *output);
        output->flags |= 1;
        if (CheckColorAdjustment(&output->colorAdjustment) == 0)
            mask |= kColorAdjustmentRepaired;
    }
    return mask;
}

plat::DWORD ValidatePlotDevMode(plat::HANDLE printer, Bytes input, PlotDevMode* output, PrintableArea* area)
{
    if (!printer || !output)
        return 0;
    SetDefPlotDevMode(printer, *output);

    plat::DWORD result = 0;
    plat::DWORD needed = 0;
    if (!plat::GetPrinterW(printer, 2, nullptr, 0, &needed) && plat::GetLastError() == plat::ERROR_INSUFFICIENT_BUFFER
        && needed >= sizeof(plat::PRINTER_INFO_2W)) {
        std::vector<plat::BYTE> info(needed, 0);
        plat::DWORD filled = 0;
        if (!plat::GetPrinterW(printer, 2, info.data(), needed, &filled))
            return plat::GetLastError();
        plat::PRINTER_INFO_2W record;
        std::memcpy(&record, info.data(), sizeof record);
        const auto* devMode = reinterpret_cast<const std::uint8_t*>(record.pDevMode);
        const auto* begin = info.data();
        const auto* end = begin + info.size();
        // The printer's own DEVMODE, never read beyond the buffer that holds it.
        if (filled == needed && devMode && devMode >= begin && devMode + devmode::kHeaderSize <= end) {
            Bytes declared = DeclaredDevMode(record.pDevMode);
            const std::size_t room = static_cast<std::size_t>(end - devMode);
            result = ValidateDevModeInto(printer, Bytes(devMode, std::min(declared.size(), room)), output, area);
        }
    }

    if (input.data()) {
        const std::size_t compared = std::min(input.size(), sizeof(PlotDevMode));
        if (std::memcmp(input.data(), output, compared) != 0 || compared < sizeof(PlotDevMode))
            return ValidateDevModeInto(printer, input, output, area);
    }
    return result;
}

} // namespace vexa
