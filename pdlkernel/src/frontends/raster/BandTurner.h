#pragma once
// Turns and mirrors the bands of one image before they reach the graphics layer: each plane of a
// band goes through the rotate-and-mirror component, and comes back as a band of the turned
// image (a tile at its place there) in planes from the kernel's memory manager.
#include "framework/CBA_IBase.h"
#include "graphics/RasterProcessor.h"

#include <cstdint>
#include <functional>

class IProcessing;

namespace raster {

class BandTurner {
public:
    using Allocate = std::function<uint8_t*(uint32_t bytes)>;
    using Free = std::function<void(uint8_t*)>;

    BandTurner(Allocate allocate, Free free);
    ~BandTurner();
    BandTurner(const BandTurner&) = delete;
    BandTurner& operator=(const BandTurner&) = delete;

    // The turn of the next image: quarter turns (counter-clockwise, as the page is seen) and
    // mirror code (63 or 0xFC00), the image's size in pixels and rows. False when the component
    // is missing or refuses the values (the bands then pass unturned).
    bool begin(uint16_t rotation, uint16_t mirror, uint32_t width, uint32_t length);
    void end() { m_active = false; }
    bool active() const { return m_active; }
    bool odd() const { return m_active && (m_degrees == 90 || m_degrees == 270); }
    // Replaces the band by its turned form: its planes are given back and new ones taken. 0 done,
    // 4 when memory or the component failed (the band's planes are given back then too).
    uint32_t turn(RasterBand& band);

private:
    void freePlanes(RasterBand& band);

    Allocate m_allocate;
    Free m_free;
    PtrOf<IProcessing> m_component;
    bool m_active { false };
    uint32_t m_degrees { 0 };
};

} // namespace raster
