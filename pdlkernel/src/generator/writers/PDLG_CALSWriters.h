#pragma once
// Language 4: a CALS Type 1 raster file, eleven 128-byte header records blank-padded to 2,048
// bytes, then the image coded with CCITT group 4.
#include "codec/CodecHolder.h"
#include "generator/writers/PDLG_RasterDocumentWriter.h"

#include <memory>
#include <string>

class PDLG_CALSDocumentWriter : public PDLG_RasterDocumentWriter {
};

class PDLG_CALSPageWriter : public PDLG_PageWriter {
};

class PDLG_CALSImageWriter : public PDLG_ImageWriter {
public:
    explicit PDLG_CALSImageWriter(PDLG_PageWriter& pageWriter) : m_pageWriter(pageWriter) { }

    // 256 without an output buffer, 1 when the codec holder cannot be created; header write
    // failures are not reported.
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // 1 without a codec; 256 output failed; 512 input failed.
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    // Rewrites the rpelcnt record with the image's final size and drops the codec.
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;

    // Name and value cut to the record and padded with blanks to 128 bytes; returns 128.
    uint32_t writeRecord(const char* name, const std::string& value);
    // The notes record's value, from the scan tags and the document texts.
    std::string notesText() const;

private:
    std::string text(const char* name) const;

    std::unique_ptr<qz::CodecHolder> m_holder;
    bool m_started { false };
    int64_t m_rpelcntPosition { 0 };
    PDLG_PageWriter& m_pageWriter;
};
