// The DEVMODE exports of the data-model library. A caller's DEVMODE is sized from its own header
// (dmSize + dmDriverExtra) before any other field is read; no exception leaves an export.
#include <algorithm>
#include <cstring>

#include "LoadTimeObjects.h"
#include "devmode/DevMode.h"
#include "devmode/DevModeMerge.h"
#include "foundation/LogClient.h"
#include "model/DefaultDevMode.h"
#include "model/DevModeValidation.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "plat/WinTypes.h"

namespace {

// The bytes a DEVMODE declares, read from its header alone.
std::size_t DeclaredSize(const plat::DEVMODEW* devMode)
{
    plat::WORD size = 0;
    plat::WORD extra = 0;
    // The field is copied out by offset, so the caller's pointer need not be aligned for a
    // DEVMODEW.
    std::memcpy(&size, reinterpret_cast<const std::uint8_t*>(devMode) + offsetof(plat::DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, reinterpret_cast<const std::uint8_t*>(devMode) + offsetof(plat::DEVMODEW, dmDriverExtra),
        sizeof extra);
    // Both parts are 16-bit, so the sum is at most 131070 and cannot wrap in size_t.
    return static_cast<std::size_t>(size) + extra;
}

DevModeBytes Bytes(const plat::DEVMODEW* devMode) { return vexa::DeclaredDevMode(devMode); }

// Stamps the driver's sizes into the caller's DEVMODE, as far as the buffer reaches.
void StampSizes(std::uint8_t* out, std::size_t size)
{
    auto store = [&](std::size_t offset, plat::WORD value) {
        // A field is stored whole or not at all: a two-byte field at offset 68 needs a size of at
        // least 70. A size of 0 stores nothing.
        if (offset + sizeof value <= size)
            std::memcpy(out + offset, &value, sizeof value);
    };
    store(offsetof(plat::DEVMODEW, dmSize), devmode::kPublicSize);
    store(offsetof(plat::DEVMODEW, dmDriverExtra), devmode::kDriverExtra);
    store(offsetof(plat::DEVMODEW, dmDriverVersion), devmode::kDriverVersion);
    store(offsetof(PlotDevMode, privateSize), devmode::kPrivateFieldsSize);
}

} // namespace

extern "C" QEL_EXPORT plat::BOOL XWBConvertDevMode(const wchar_t* printerName, const plat::DEVMODEW* in,
    plat::DEVMODEW* out, plat::LONG* bytesNeeded, plat::DWORD mode)
{
    try {
        // Inside the try, so a failure while building the shared objects also becomes an error
        // return; the next call then tries the construction again.
        EnsureLoadTimeObjects();
        // Required in every mode, because it carries the capacity of out on entry.
        if (!bytesNeeded) {
            plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
            return plat::FALSE_;
        }
        // The caller's buffer is *bytesNeeded bytes long; nothing is written beyond it.
        const std::size_t outSize = *bytesNeeded > 0 ? static_cast<std::size_t>(*bytesNeeded) : 0;
        auto* outBytes = reinterpret_cast<std::uint8_t*>(out);
        // Done before the conversion, so the converter is handed an output whose header already
        // declares the driver's sizes.
        if (out)
            StampSizes(outBytes, outSize);
        // A null out becomes an empty span whatever capacity was claimed. The capacity was read
        // beforehand, since the converter gets bytesNeeded as well.
        const int result = CommonConvertDevMode(
            Bytes(in), MutableDevModeBytes(outBytes, out ? outSize : 0), bytesNeeded, mode, DriverVersionInfo {});
        // The converter leaves the driver default to this function, because it needs an open
        // printer. Not handled in another mode falls through to FALSE below.
        if (result == kConvertNotHandled && mode == CDM_DRIVER_DEFAULT) {
            plat::PrinterHandle printer;
            if (!printerName || printer.Open(printerName) != plat::ERROR_SUCCESS) {
                plat::SetLastError(plat::ERROR_INVALID_DATA);
                return plat::FALSE_;
            }
            // Built in a local, since SetDefPlotDevMode can throw with its target partly filled;
            // out then receives none of it.
            PlotDevMode devMode;
            vexa::SetDefPlotDevMode(printer.get(), devMode);
            std::memcpy(out, &devMode, sizeof devMode);
            return plat::TRUE_;
        }
        return result == kConvertDone ? plat::TRUE_ : plat::FALSE_;
    } catch (...) {
        LogClient::Log(vexa::GetLogger(), L"DataModel", L"XWBConvertDevMode failed", 1);
        plat::SetLastError(plat::ERROR_INVALID_DATA);
        return plat::FALSE_;
    }
}

extern "C" QEL_EXPORT plat::DWORD ValidateDevMode(plat::HANDLE printer, const plat::DEVMODEW* input,
    plat::DEVMODEW* output, vexa::PrintableArea* area)
{
    try {
        EnsureLoadTimeObjects();
        if (!printer || !output)
            return 0;
        // The caller's output holds the driver's DEVMODE; the input is read within its declared size.
        PlotDevMode result;
        // Work happens on copies that are written back only after validation returns, so an
        // exception leaves the caller's output and area as they were.
        std::memcpy(&result, output, sizeof result);
        vexa::PrintableArea printable {};
        // The caller's values are the starting point, so whatever validation does not set goes
        // back unchanged.
        if (area)
            std::memcpy(&printable, area, sizeof printable);
        // A null area is passed on as null instead of pointing at the unused local.
        const plat::DWORD mask
            = vexa::ValidatePlotDevMode(printer, vexa::DeclaredDevMode(input), &result, area ? &printable : nullptr);
        std::memcpy(output, &result, sizeof result);
        if (area)
            std::memcpy(area, &printable, sizeof printable);
        return mask;
    } catch (...) {
        LogClient::Log(vexa::GetLogger(), L"DataModel", L"ValidateDevMode failed", 1);
        return vexa::kAllFieldsRefused;
    }
}

// Reference is optional, while in and out are required. The output length is derived from the
// headers, as the caller passes no capacity.
extern "C" QEL_EXPORT plat::BOOL XWBConvertDevModeOut(const plat::DEVMODEW* in, const plat::DEVMODEW* reference,
    plat::DEVMODEW* out, int mergeMode)
{
    try {
        EnsureLoadTimeObjects();
        if (!in || !out) {
            plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
            return plat::FALSE_;
        }
        // Out receives in's bytes, or the smaller parts of in and the reference.
        std::size_t outSize = DeclaredSize(in);
        if (reference) {
            plat::WORD inSize = 0, refSize = 0, inExtra = 0, refExtra = 0;
            std::memcpy(&inSize, &in->dmSize, sizeof inSize);
            std::memcpy(&refSize, &reference->dmSize, sizeof refSize);
            std::memcpy(&inExtra, &in->dmDriverExtra, sizeof inExtra);
            std::memcpy(&refExtra, &reference->dmDriverExtra, sizeof refExtra);
            // The public and private sizes are limited separately: 220 + 100 against 188 + 2404
            // gives 188 + 100 = 288, not the smaller total of 320.
            outSize = static_cast<std::size_t>(std::min(inSize, refSize)) + std::min(inExtra, refExtra);
        }
        // The span covers at least a header, even when the declared sizes add up to less.
        const MutableDevModeBytes outBytes(
            reinterpret_cast<std::uint8_t*>(out), std::max(outSize, devmode::kHeaderSize));
        // The span arguments select the merge function of the same name, so this is not a
        // recursive call.
        return XWBConvertDevModeOut(Bytes(in), Bytes(reference), outBytes, mergeMode);
    } catch (...) {
        LogClient::Log(vexa::GetLogger(), L"DataModel", L"XWBConvertDevModeOut failed", 1);
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return plat::FALSE_;
    }
}
