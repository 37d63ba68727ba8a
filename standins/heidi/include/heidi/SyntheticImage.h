#pragma once
// An on-demand image of the host: pixels computed from their source position, served at the
// reduction a device asks for, with scripted failure and retry answers.
#include "heidi/HT_Image.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace heidi {

class SyntheticImage {
public:
    // `width` x `height` source pixels placed with its top-left device pixel at (ax, ay) (y
    // upwards), `deviceWidth` x `deviceHeight` device pixels large.
    SyntheticImage(int width, int height, int ax, int ay, int deviceWidth, int deviceHeight);

    struct Status {
        std::uint16_t failure { 0 };
        std::uint16_t retry { 0 };
    };
    // Statuses of the next band answers, in order; later answers are plain.
    std::deque<Status> statuses;
    // Source pixels with sx in [keyLeft, keyRight) and sy in [keyTop, keyBottom) carry the key
    // colour (transparent).
    int keyLeft { 0 }, keyRight { 0 }, keyTop { 0 }, keyBottom { 1 << 30 };
    // Mask requests (mode 1, 2 bits) are answered with the failure status.
    bool failMask { false };
    // Pixel content varies along x only (stripes), so bands may share rows freely.
    bool stripes { false };

    // Colour index (palette of the device's 8 basic colours and 6x6x6 cube), 24-bit colour and
    // ink bit of a source pixel.
    int Index(int sx, int sy) const;
    std::uint32_t Rgb(int sx, int sy) const; // 0xRRGGBB
    bool Ink(int sx, int sy) const;
    bool Key(int sx, int sy) const { return sx >= keyLeft && sx < keyRight && sy >= keyTop && sy < keyBottom; }

    HT_Image_Request request;
    HT_Image& image() { return *m_image; }
    std::vector<RequestScanLines> requests; // as received
    int releases { 0 };

private:
    static ScanLineAnswer* GetLines(RequestScanLines* request, void* self, void** context);
    static void ReleaseLines(ScanLineAnswer* answer, void* self, void* context);
    ScanLineAnswer* Serve(const RequestScanLines& request);

    int m_ax, m_ay, m_deviceWidth, m_deviceHeight;
    HT_Image* m_image;
    std::vector<std::unique_ptr<ScanLineAnswer>> m_answers;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> m_data;

public:
    ~SyntheticImage();
    SyntheticImage(const SyntheticImage&) = delete;
    SyntheticImage& operator=(const SyntheticImage&) = delete;
};

} // namespace heidi
