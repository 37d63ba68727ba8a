#include "softproof/preview/ThumbnailFile.h"


#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qelui::preview {

ThumbnailCheck CheckThumbnailFile(const std::wstring& path)
{
    ThumbnailCheck check;
    std::error_code error;
    std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        check.reason = "not a regular file";
        return check;
    }
    std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error || bytes == 0 || bytes > kMaxThumbnailBytes) {
        check.reason = "file size out of range";
        return check;
    }
    TIFF* tif = TIFFOpen(file.string().c_str(), "r");
    if (!tif) {
        check.reason = "not a TIFF file";
        return check;
    }
    std::uint32_t width = 0, height = 0;
    bool sized = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1;
    TIFFClose(tif);
    if (!sized || width == 0 || height == 0) {
        check.reason = "no image size";
        return check;
    }
    if (static_cast<std::uint64_t>(width) * height > kMaxThumbnailPixels) {
        check.reason = "too many pixels";
        return check;
    }
    check.usable = true;
    check.width = width;
    check.height = height;
    return check;
}

} // namespace qelui::preview
