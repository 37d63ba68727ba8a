#include "heidi/SyntheticImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace heidi {

SyntheticImage::SyntheticImage(int width, int height, int ax, int ay, int deviceWidth, int deviceHeight)
    : m_ax(ax)
    , m_ay(ay)
    , m_deviceWidth(deviceWidth)
    , m_deviceHeight(deviceHeight)
    , m_image(ht_hold(new HT_Image))
{
    request.width = width;
    request.height = height;
    request.get_lines = &GetLines;
    request.release_lines = &ReleaseLines;
    request.user_data = this;
    m_image->width = deviceWidth;
    m_image->height = deviceHeight;
    m_image->request = &request;
}

SyntheticImage::~SyntheticImage() { ht_drop(m_image); }

int SyntheticImage::Index(int sx, int sy) const
{
    return 8 + (stripes ? (sx * 7) % 216 : (sx * 7 + sy * 31) % 216);
}

std::uint32_t SyntheticImage::Rgb(int sx, int sy) const
{
    const int y = stripes ? 0 : sy;
    std::uint32_t r = (sx * 37 + y * 5) % 250, g = (y * 53 + 17) % 250, b = (sx * 11 + y * 29 + 90) % 250;
    return (r << 16) | (g << 8) | b;
}

bool SyntheticImage::Ink(int sx, int sy) const { return stripes ? sx % 3 == 0 : (sx / 2 + sy / 3) % 3 == 0; }

ScanLineAnswer* SyntheticImage::GetLines(RequestScanLines* r, void* self, void**)
{
    auto* image = static_cast<SyntheticImage*>(self);
    image->requests.push_back(*r);
    return image->Serve(*r);
}

void SyntheticImage::ReleaseLines(ScanLineAnswer*, void* self, void*) { ++static_cast<SyntheticImage*>(self)->releases; }

ScanLineAnswer* SyntheticImage::Serve(const RequestScanLines& r)
{
    const bool mask = r.mode == 1 && r.bits_per_pixel == 2;
    Status status;
    if (mask && failMask)
        status.failure = 1;
    if (!mask && !statuses.empty()) {
        status = statuses.front();
        statuses.pop_front();
    }
    const double f = r.reduction;
    const int cols = static_cast<int>(std::ceil((r.right - r.left + 1) / f));
    const int rows = static_cast<int>(std::ceil((r.top - r.bottom + 1) / f));
    const int bits = mask || r.mode == 1 ? 8 : r.mode == 0 ? 1 : 24;
    const int stride = ((cols * bits + 31) / 32) * 4;
    // The clip region as the box around its points (device coordinates); outside is transparent.
    int clipLeft = INT_MIN, clipRight = INT_MAX, clipBottom = INT_MIN, clipTop = INT_MAX;
    if (r.clip_points && r.clip_count > 0) {
        clipLeft = clipBottom = INT_MAX;
        clipRight = clipTop = INT_MIN;
        for (int i = 0; i < r.clip_count; ++i) {
            clipLeft = std::min(clipLeft, r.clip_points[i][0]);
            clipRight = std::max(clipRight, r.clip_points[i][0]);
            clipBottom = std::min(clipBottom, r.clip_points[i][1]);
            clipTop = std::max(clipTop, r.clip_points[i][1]);
        }
    }
    auto data = std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(stride) * rows, 0);
    for (int row = 0; row < rows; ++row) { // row 0 is the bottom row
        const int dy = r.bottom + static_cast<int>(std::floor(row * f));
        const int sy = std::clamp(static_cast<int>(std::floor(double(m_ay - dy) * request.height / m_deviceHeight)), 0,
                                  request.height - 1);
        std::uint8_t* out = data->data() + static_cast<std::size_t>(row) * stride;
        for (int col = 0; col < cols; ++col) {
            const int dx = r.left + static_cast<int>(std::floor(col * f));
            const int sx = std::clamp(static_cast<int>(std::floor(double(dx - m_ax) * request.width / m_deviceWidth)), 0,
                                      request.width - 1);
            if (mask) {
                const bool clipped = dx < clipLeft || dx > clipRight || dy < clipBottom || dy > clipTop;
                out[col] = Key(sx, sy) || clipped ? 4 : (request.pixel_type == 0 && !Ink(sx, sy)) ? 0 : 1;
            } else if (r.mode == 0) {
                if (Ink(sx, sy) && !Key(sx, sy))
                    out[col / 8] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
            } else if (r.mode == 1) {
                out[col] = static_cast<std::uint8_t>(Key(sx, sy) ? 4 : Index(sx, sy));
            } else {
                const std::uint32_t c = Key(sx, sy) ? 0xFFFEFDu : Rgb(sx, sy);
                out[3 * col] = c & 0xFF;
                out[3 * col + 1] = (c >> 8) & 0xFF;
                out[3 * col + 2] = (c >> 16) & 0xFF;
            }
        }
    }
    auto answer = std::make_unique<ScanLineAnswer>();
    answer->data = data->data();
    answer->stride = stride;
    answer->failure = status.failure;
    answer->retry = status.retry;
    m_data.push_back(std::move(data));
    m_answers.push_back(std::move(answer));
    return m_answers.back().get();
}

} // namespace heidi
