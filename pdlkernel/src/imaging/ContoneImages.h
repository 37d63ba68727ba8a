#pragma once
// Contone image elements of a frame drawn strip by strip through image processors: 8-bit grey,
// CMY and CMYK ink amounts scaled, converted and halftoned into the strip's planes.
#include "imaging/FrameProfiles.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class RasterizerImageSetUp;
class RasterBoundingBoxComputer;
class RasterProcessor;
class ImageDisplayList;
class CBA_IBase;
struct ImageElementAttributes;
struct HalftoneSet;

namespace qz::imaging {

// One band of an image element: source rows firstRow to firstRow + rows - 1, whole rows of
// bytesPerLine bytes per plane, `components` planes one after the other (1 grey ink, 3 C, M, Y,
// 4 C, M, Y, K; 255 full ink).
struct ContoneBand {
    const void* element { nullptr };
    // Destination, inclusive: lines and pixels of the page.
    int32_t line0 { 0 }, pixel0 { 0 }, line1 { 0 }, pixel1 { 0 };
    int32_t sourceWidth { 0 }, sourceHeight { 0 };
    int32_t firstRow { 0 }, rows { 0 }, bytesPerLine { 0 }, components { 1 };
    // The source columns the band holds, from firstColumn (pixels 0: to the row's end); tiles
    // side by side make up the rows between them.
    int32_t firstColumn { 0 }, pixels { 0 };
    const uint8_t* data { nullptr };
    bool opaque { false };
    // The element's mode byte (0: none; else its low nibble is the raster operation its pixels
    // merge with) and its paper colour (red, green, blue), the colour a transparent band leaves out.
    uint8_t mode { 0 };
    uint8_t background[3] { 255, 255, 255 };
    // The frame's scaling mode (the display list's: 1 subsampling, 2 black pixel conservation,
    // 5 area mapping), which names the images' scaler.
    uint8_t scalingMethod { 1 };
};

// The strip: colour mode 0-4 (1, 3 or 4 one-bit planes, 8-bit grey, 24-bit RGB).
struct ContoneStrip {
    uint8_t* planes[4] {};
    int32_t width { 0 }, firstLine { 0 }, lines { 0 }, lineBytes { 0 }, mode { 0 };
    // The frame's clip rectangle, inclusive (first line, first pixel, last line, last pixel):
    // images ink only inside it.
    int32_t clip[4] { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff };
};

class ContoneImages {
public:
    ContoneImages();
    ~ContoneImages();
    ContoneImages(const ContoneImages&) = delete;
    ContoneImages& operator=(const ContoneImages&) = delete;

    // Whether a band is drawn here (8-bit, one to four components; whole rows or a tile's).
    static bool takes(int32_t bits, int32_t components, int32_t firstColumn, int32_t pixels, int32_t sourceWidth);
    // What a band's processor is told of its merge: without a mode byte kind 1 (opaque) or 2
    // (transparent), both copying; with one, kind 0 (opaque) or 6 (transparent) and the byte as
    // the raster operation; the paper colour as the transparent colour.
    static ImageElementAttributes elementAttributes(const ContoneBand& band);
    // The frame's colour set-up: the selected profiles, the section's halftone cells (null: the
    // built-in matrices) and its ink-generation table (256 black-ink usage bytes and the
    // under-colour removal rate; null: every grey to black, rate 100). Call before beginStrip; a
    // change drops the images.
    void setColour(const CmmSettings& cmm, const HalftoneSet* cells, const uint8_t* inkGeneration = nullptr);
    // The frame's colour converter, whose ink tables (corrected inking functions from the frame's
    // halftone cells) the images are converted with; null: a converter of its own with linear
    // functions. The caller keeps it alive while images are drawn; a change drops the images.
    void setInkConverter(CBA_IBase* converter);
    // Call before the strip's images. The images' processors carry over to the next strip of the
    // same frame; another frame, another mode or a strip that does not follow starts afresh.
    void beginStrip(uint64_t frame, const ContoneStrip& strip);
    // Draws the element whose bands (all of them, in row order) are given into the strip.
    // Answers the rasterizer's status bits (0 when drawn or nothing to draw); 0x400 once per
    // colour set-up when the selected profiles do not convert: images are then drawn without
    // them.
    uint32_t draw(const std::vector<ContoneBand>& bands, const ContoneStrip& strip);
    // Drops every image and processor.
    void clear();

private:
    struct Image;
    // Where the image's lines of no ink may be painted without the pipeline.
    void findBlankWindow(Image& image, const ContoneStrip& strip);
    // What the image set-up asks a display list: the frame's scaling mode, the element's matrix
    // (each element is handed in its own coordinates, its corner at the origin, and its matrix
    // places it on the page) and the strip's clip; it keeps the box computer registered with it.
    class FrameList;
    std::unique_ptr<FrameList> m_list;
    std::unique_ptr<RasterizerImageSetUp> m_setUp;
    // Registered with the frame list when it is attached; asked for the images' device boxes.
    std::unique_ptr<RasterBoundingBoxComputer> m_boxes;
    std::map<const void*, std::unique_ptr<Image>> m_images;
    uint64_t m_frame { ~uint64_t(0) };
    int32_t m_mode { -1 }, m_nextLine { 0 }, m_width { -1 };
    CmmSettings m_cmm;
    CBA_IBase* m_inkConverter { nullptr };
    bool m_profilesRefused { false };
    // The section's threshold matrices (through a raster processor), or none.
    std::unique_ptr<RasterProcessor> m_processor;
    std::vector<uint8_t> m_sectionMatrices;
    uint16_t m_sectionHeight { 0 }, m_sectionWidth { 0 };
    int32_t m_sectionMode { -1 };
    // One ordered-dither matrix, and its reverse for C, M, Y beside black in four-plane strips.
    std::vector<uint8_t> m_matrix, m_reverse;
    const void* m_matrices[4] {};
    // Linear inking functions and full black generation for the colour converter.
    uint16_t m_linear[256] {};
    uint16_t* m_functions[4] {};
    uint16_t m_corrected[4][256] {};
    uint8_t m_blackUsage[256] {};
    uint8_t m_removalRate { 100 };
};

} // namespace qz::imaging
