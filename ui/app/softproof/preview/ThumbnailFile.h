#pragma once
// The page thumbnails are TIFF files another process writes. Before one is handed to the picture
// it is checked from its header alone: a readable TIFF of sane size, within the pixel budget.
#include <cstdint>
#include <string>

namespace qelui::preview {

inline constexpr std::uint64_t kMaxThumbnailBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxThumbnailPixels = 16ull << 20;

struct ThumbnailCheck {
    bool usable { false };
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::string reason; // why it is not usable
};

ThumbnailCheck CheckThumbnailFile(const std::wstring& path);

} // namespace qelui::preview
