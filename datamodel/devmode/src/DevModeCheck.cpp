/*
 * Decides whether raw bytes can be read as this driver's DEVMODE: the length comes first, so that
 * the later reads at fixed offsets stay inside the bytes.
 */
#include "devmode/DevModeCheck.h"

#include <cstring>

#include "devmode/DevMode.h"

namespace vexa {

bool isReadableDevMode(std::span<const std::byte> bytes)
{
    if (bytes.size() < devmode::kCopySize)
        return false;
    plat::DEVMODEW pub {};
    std::memcpy(&pub, bytes.data(), sizeof pub);
    if (pub.dmSize != devmode::kPublicSize)
        return false;
    const std::size_t announced = std::size_t { pub.dmSize } + pub.dmDriverExtra;
    // A dmDriverExtra of 2404 just passes (220 + 2404 = 2624); one of 3780 announces 4000 and
    // needs 4000 bytes given.
    if (announced < devmode::kCopySize || announced > bytes.size())
        return false;
    plat::DWORD signature = 0;
    plat::DWORD version = 0;
    std::memcpy(&signature, bytes.data() + offsetof(PlotDevMode, signature), sizeof signature);
    std::memcpy(&version, bytes.data() + offsetof(PlotDevMode, version), sizeof version);
    return signature == devmode::kSignature && version == devmode::kPrivateVersion;
}

} // namespace vexa
