// The DEVMODE exports of the data-model library. A caller's DEVMODE is sized from its own header
// (dmSize + dmDriverExtra) before any other field is read; no exception leaves an export.
#include <algorithm>
#include <cstring>

#include "LoadTimeObjects.h"
#include "devmode/DevMode.h"
#include "devmode/DevModeMerge.h"
#include "foundation/LogClient.h"
#include "plat/Errors.h"
#include "plat/WinTypes.h"

namespace {

// The bytes a DEVMODE declares, read from its header alone.
std::size_t DeclaredSize(const plat::DEVMODEW* devMode)
{
    plat::WORD size = 0;
    plat::WORD extra = 0;
    std::memcpy(&size, reinterpret_cast<const std::uint8_t*>(devMode) + offsetof(plat::DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, reinterpret_cast<const std::uint8_t*>(devMode) + offsetof(plat::DEVMODEW, dmDriverExtra),
        sizeof extra);
    return static_cast<std::size_t>(size) + extra;
}

DevModeBytes Bytes(const plat::DEVMODEW* devMode)
{
    if (!devMode)
        return {};
    return { reinterpret_cast<const std::uint8_t*>(devMode), std::max(DeclaredSize(devMode), devmode::kHeaderSize) };
}

} // namespace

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
            outSize = static_cast<std::size_t>(std::min(inSize, refSize)) + std::min(inExtra, refExtra);
        }
        const MutableDevModeBytes outBytes(
            reinterpret_cast<std::uint8_t*>(out), std::max(outSize, devmode::kHeaderSize));
        return XWBConvertDevModeOut(Bytes(in), Bytes(reference), outBytes, mergeMode);
    } catch (...) {
        LogClient::Log(vexa::GetLogger(), L"DataModel", L"XWBConvertDevModeOut failed", 1);
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return plat::FALSE_;
    }
}
