#pragma once
// ICC colour management over lcms2: profiles from files, transforms between two profiles or
// through one device link, and translation of 8-bit bitmaps. Nothing throws; failures are empty
// objects or false.
#include <cstdint>
#include <memory>
#include <string>

namespace plat::colour {

// Rendering intents, numbered as ICC numbers them.
enum class Intent : int { Perceptual = 0, RelativeColorimetric = 1, Saturation = 2, AbsoluteColorimetric = 3 };

// Precision of the precalculated transform.
enum class Quality { Proof, Normal, Best };

// 8-bit pixel layouts, components in the order named.
enum class PixelFormat { None, Grey8, Rgb8, Cmyk8, Lab8 };

enum class Space { Other, Grey, Rgb, Cmyk, Lab, Xyz };

class Profile {
public:
    Profile() = default;
    // A profile read from a file; empty when missing or unreadable. The name is used as given.
    static Profile open(const std::string& path);

    explicit operator bool() const { return m_handle != nullptr; }
    // Opened, and holds the tables to serve as a source, a destination or a device link.
    bool isValid() const;
    bool isDeviceLink() const;
    // Colour space of the device side (for a device link: its input side).
    Space space() const;
    // Colour space of the output side (the connection space, or a device link's output).
    Space outputSpace() const;
    // The 8-bit layout of a side (None for spaces without an 8-bit layout).
    PixelFormat format(bool output) const;

private:
    friend class Transform;
    std::shared_ptr<void> m_handle;
};

class Transform {
public:
    Transform() = default;
    // From the input profile's space to the output profile's; empty when no transform can be
    // made (profiles missing or of the wrong class, intent not served).
    static Transform create(const Profile& input, const Profile& output, Intent intent, Quality quality);
    // Through one device-link profile.
    static Transform deviceLink(const Profile& link, Intent intent, Quality quality);

    explicit operator bool() const { return m_state != nullptr; }
    // Natural 8-bit layouts of the two sides.
    PixelFormat inputFormat() const;
    PixelFormat outputFormat() const;

    // Translates lines × pixelsPerLine pixels; strides in bytes. False when either layout does
    // not match the channels of its side, a stride is shorter than a line, or the transform is
    // empty.
    bool translate(PixelFormat sourceFormat, const uint8_t* source, uint32_t pixelsPerLine, uint32_t lines,
        uint32_t sourceStride, PixelFormat destinationFormat, uint8_t* destination,
        uint32_t destinationStride) const;

    struct State;

private:
    static Transform finish(std::shared_ptr<State> s, Intent intent, Quality quality);
    std::shared_ptr<State> m_state;
};

// Bytes per pixel of a layout (0 for None).
uint32_t bytesPerPixel(PixelFormat format);

} // namespace plat::colour
