#pragma once
// Language 6: a Sun raster file; one header at offset 0, rewritten in place by every image begun
// on a stream that already holds data.
#include "generator/writers/PDLG_RasterDocumentWriter.h"

class PDLG_SunRasterDocumentWriter : public PDLG_RasterDocumentWriter {
};

class PDLG_SunRasterPageWriter : public PDLG_PageWriter {
};

class PDLG_SunRasterImageWriter : public PDLG_ImageWriter {
public:
    // 64 for a colour mode other than 0, 1, 2, 5; 256 for a failed write, flush or seek.
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // 0x80000000 for an unsupported mode or plane-separated RGB; 1 without plane 0; 256.
    // RGB lines are turned to BGR in the caller's buffer.
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // Rewrites the header when the image's Length changed since beginImage.
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;

    static uint32_t lineLength(uint32_t width, uint32_t depth) { return ((width * depth + 15) / 16) * 2; }

private:
    uint32_t m_headerHeight { 0 };
};
