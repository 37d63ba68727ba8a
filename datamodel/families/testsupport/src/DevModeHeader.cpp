/*
 * Builds DEVMODE test data: a base structure, its raw bytes, and randomly damaged variants.
 * FuzzedDevMode spoils the base that HeaderOnlyDevMode fills, and ShortOrSpoiltCopies cuts its
 * copies through ToBytes. Randomness comes from std::mt19937, so an equal seed or generator state
 * gives equal data.
 */
#include "modeltest/DevModeHeader.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace modeltest {

PlotDevMode HeaderOnlyDevMode(plat::SHORT resolutionInDpi)
{
    PlotDevMode dm;
    std::memset(&dm, 0, sizeof dm);
    // Five units: the four letters and the terminating zero.
    std::memcpy(dm.dmPublic.dmDeviceName, u"KPX2", 5 * sizeof(char16_t));
    dm.dmPublic.dmSpecVersion = devmode::kSpecVersion;
    dm.dmPublic.dmDriverVersion = devmode::kDriverVersion;
    dm.dmPublic.dmSize = devmode::kPublicSize;
    dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
    dm.dmPublic.dmFields = 0x1890F;
    dm.dmPublic.dmScale = 100;
    dm.dmPublic.dmDuplex = 1;
    dm.signature = devmode::kSignature;
    dm.version = devmode::kPrivateVersion;
    dm.flags = 1;
    dm.privateSize = devmode::kPrivateFieldsSize;
    dm.constant312 = 5;
    dm.constant314 = 2;
    dm.constant320 = 1;
    dm.colorAdjustment.caSize = 24;
    for (auto& c : dm.constants400)
        c = 1;
    dm.constant696 = 22;
    dm.constant704 = 1;
    dm.constant1076 = 1;
    dm.constant2248 = 1;
    dm.resolutionInDpi = resolutionInDpi;
    return dm;
}

std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size)
{
    // Holds at least the whole structure, so the copy fits even for a smaller size: with size 10
    // everything is copied, then resize keeps the first 10 bytes.
    std::vector<std::byte> bytes(std::max(size, sizeof devmode));
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    bytes.resize(size);
    return bytes;
}

// smallValues is a divisor and must not be 0.
PlotDevMode FuzzedDevMode(std::mt19937& random, unsigned smallValues)
{
    PlotDevMode dm = HeaderOnlyDevMode();
    auto* raw = reinterpret_cast<unsigned char*>(&dm);
    for (std::size_t at = offsetof(PlotDevMode, ticketGeneration); at < sizeof dm; ++at)
        if (random() % 3 == 0)
            raw[at] = static_cast<unsigned char>(random() % 4 == 0 ? random() : random() % smallValues);
    // Written again because the loop may have drawn over it.
    dm.privateSize = devmode::kPrivateFieldsSize;
    return dm;
}

std::vector<std::vector<std::byte>> ShortOrSpoiltCopies(const PlotDevMode& devmode, unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::vector<std::vector<std::byte>> copies;
    for (int round = 0; round < count; ++round) {
        // The remainder runs from 0 to kTotalSize - 1, so a copy can be empty but never whole.
        std::vector<std::byte> bytes = ToBytes(devmode, random() % devmode::kTotalSize);
        // Picks one of bytes 220 to 227; XOR with a nonzero value always changes it.
        if (bytes.size() >= devmode::kCopySize)
            bytes[220 + random() % 8] ^= std::byte { 0x5A };
        copies.push_back(std::move(bytes));
    }
    return copies;
}

} // namespace modeltest
