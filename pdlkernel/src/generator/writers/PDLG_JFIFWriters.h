#pragma once
// Language 5: every image one JPEG stream in JFIF form, with the scan tags in an APP15 marker.
#include "generator/writers/JpegStreamWriter.h"
#include "generator/writers/PDLG_RasterDocumentWriter.h"
#include "generator/writers/ScanTagList.h"

#include <memory>

class PDLG_JFIFDocumentWriter : public PDLG_RasterDocumentWriter {
};

class PDLG_JFIFPageWriter : public PDLG_PageWriter {
};

class PDLG_JFIFImageWriter : public PDLG_ImageWriter {
public:
    PDLG_JFIFImageWriter();
    ~PDLG_JFIFImageWriter() override;

    // 256 without an output buffer; 0xff000 for a quality above 100, a colour mode other than
    // 1, 2, 5 or settings the encoder refuses; 1 without memory; 10 when the scan tags cannot be
    // written (a text longer than one marker holds).
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // 0, or 256 when the encoder does not take every line; 1 without plane 0.
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // 0, or 512 when the encoder cannot finish (the work memory is kept).
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;

    int state() const { return m_state; }
    const ScanTagList& scanTags() const { return m_scanTags; }

private:
    ScanDescription scanDescription() const;

    uint8_t* m_work { nullptr };
    int32_t m_state { -1 };
    std::unique_ptr<JpegWriteSequencer> m_encoder;
    ScanTagList m_scanTags;
};
