#pragma once
// The CALS decoder of a CALS automate: reads a section's headers, decodes the Group 4 data of
// each image through the automate's interpreter and places it; a section may hold several images
// one after the other, and a header whose first record ends in CR LF carries a TIFF image, which
// the interpreter reads as a nested TIFF.
#include "frontends/raster/CalsHeader.h"

#include <cstdint>

namespace raster {

class RasterAutomate;

class CALSDecoder {
public:
    // The step states; a state function asks for the next one.
    enum State : int32_t {
        kSkipData = 1, // the rest of an image skipped up to its end
        kReadHeader = 2, // to the header's start, then its 2,048 bytes
        kInterpretHeader = 3,
        kReadData = 4,
        kDecode = 5,
        kPlaceBand = 6,
        kFinishImage = 7,
    };
    // The next state a state function asks for when it has only completed its part.
    static constexpr int32_t kCompleted = 8;
    // The decode state's answer when band memory is refused again after the drain.
    static constexpr uint32_t kBandMemoryResult = 0x200;

    // `announce`: each new image is announced to the display list before its first band. The
    // automate's interpreter reads the images, those of a header that carries TIFF too, and
    // draws them through the automate's graphics layer.
    CALSDecoder(RasterAutomate& automate, bool announce);

    // Runs state functions while the budget lasts (at least 1; each function takes one unit) and
    // the last one answered 0; a nested TIFF image takes the whole step instead.
    uint32_t step(int32_t budget);
    // Ends the image being read (event 70): the header and flags reset, reading starts again at
    // a header, a nested TIFF image is ended.
    uint32_t end();

    int32_t state() const { return m_state; }
    bool nested() const { return m_nested; }
    bool skipping() const { return m_skip; }

private:
    uint32_t runState();
    uint32_t skipData();
    uint32_t readHeader();
    uint32_t interpretHeader();
    uint32_t readData();
    uint32_t decode();
    uint32_t placeBand();
    uint32_t finishImage();
    uint32_t runNested();
    void resetHeader();

    enum class HeaderPhase { Search, Fill, ToTiff };

    RasterAutomate& m_automate;
    bool m_nested { false };
    int32_t m_state { kReadHeader };
    int32_t m_next { kReadHeader };
    bool m_skip { false };
    uint32_t m_accumulated { 0 };
    CalsHeader m_fields;
    uint32_t m_fill { 0 }; // header bytes read
    HeaderPhase m_phase { HeaderPhase::Search };
    CalsKeyword m_keyword;
    uint32_t m_searched { 0 };
    uint8_t m_header[CalsHeader::kBytes] {};
    EndOfBlockFinder m_endOfBlock;
    bool m_imageOpen { false }; // the interpreter holds a direct image
    bool m_finished { false }; // the image's data has ended
};

} // namespace raster
