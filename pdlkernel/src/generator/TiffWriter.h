#pragma once
// TIFF output of the generator: one directory of fixed size per image, strips or tiles, the
// codecs of the compressor family, II or MM through one byte-order writer.
#include "codec/CodecHolder.h"
#include "generator/PDLG_Writer.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qz {

// The document attributes the TIFF family reads.
struct TiffDocumentSettings {
    uint32_t byteOrder { 0 }; // 0 "II", 1 "MM"; other values are refused
    bool directoryAhead { false };
    bool headerAtEnd { false };
    uint32_t imageOrganization { 0 }; // 0 one growing strip, 1 strips, 2 tiles
    uint32_t stripLength { 0 };
    uint32_t tileWidth { 0 };
    uint32_t tileLength { 0 };
    double xResolution { 300 };
    double yResolution { 300 };
    int dateYear { 0 }, dateMonth { 0 }, dateDay { 0 }, timeHour { 0 }, timeMinute { 0 }, timeSecond { 0 };
    int scanTagVersion { 0 };
    std::string scannerManufacturer, scannerModel, scannerVersion, targetPrinter, artist, hostComputer;
    std::string jobDescription, applicationSelector, identificationNumber, mediaMaterial;
    int halftoneMethod { 0 }, printerProfile { 0 }, originalType { 0 }, qualityMode { 0 };
};

// The image attributes the TIFF family reads.
struct TiffImageSettings {
    uint32_t width { 0 };
    uint32_t length { 0 };
    uint32_t stripLength { 0 }; // lines of the first chunk
    uint32_t depth { 1 };
    int colorMode { 0 }; // 0/1 grey or bilevel, 2/5 RGB, 3 palette, 4 CMYK planes as a 16-colour palette
    bool blackIsOne { true };
    int compression { 0 }; // 0 none, 1 G3, 2 G4, 3 LZW, 4 PackBits, 5 zlib, 7 modified Huffman
    int interleaving { 0 };
    std::vector<uint8_t> palette; // r, g, b per entry
    int ccittK { 0 };
    int lzwPredictor { 0 };
    int flateLevel { 6 };
    int orientation { 0 };
    uint32_t rowPadding { 0 }; // bytes after each input row
    // Pixels per inch of the image; below 1 (not given) the document's value stands.
    double xResolution { 0 };
    double yResolution { 0 };
};

enum TiffResult : uint32_t {
    kTiffOk = 0,
    kTiffNoMemory = 1,
    kTiffAttributeError = 16,
    kTiffStreamFailed = 256,
    kTiffCompressorInput = 512,
    kTiffNoPosition = 1024,
    kTiffGeometry = 0xff000,
    kTiffMissingPlane = 0xFFFFFFFF,
};

class TiffIfdWriter;
struct TiffIfd;

// The TIFF writer's view of the document settings.
TiffDocumentSettings tiffDocumentSettings(const AttributeTable& settings);

class PDLG_TIFFDocumentWriter : public PDLG_DocumentWriter {
public:
    PDLG_TIFFDocumentWriter();
    ~PDLG_TIFFDocumentWriter() override;

    // The frame's operations: TIFF writes straight to the caller's stream, so document and page
    // begin and end do nothing; the page matrix is the identity.
    uint32_t beginDocument(const AttributeTable&) override { return 0; }
    // Takes up the settings copied in at this page begin (the byte order and the file layout
    // stay those of the file's start).
    uint32_t beginPage(const QZ_PageGeometry&) override;
    uint32_t endPage() override { return 0; }
    uint32_t preparePage(const QZ_PageGeometry&) override { return prepareIdentityPage(); }

    // Header at the stream's position (which must be the file start); 16 for a byte order other
    // than 0 or 1.
    uint32_t prepareFile(const TiffDocumentSettings& settings, std::ostream& stream);
    uint32_t beginImage(const TiffImageSettings& image);
    // One strip or one row of tiles: lines rows; planes[0] for one-plane data, planes[0..3] for
    // CMYK planes (plane 3 may be null); rows are (bits + 7) / 8 + rowPadding bytes apart.
    uint32_t writeLines(uint32_t lines, const uint8_t* const* planes);
    uint32_t endImage();
    uint32_t endDocument() override;

private:
    uint32_t bitsPerPixel() const;
    uint32_t writeChunk(const uint8_t* data, uint32_t bitsPerLine, size_t rowStride, uint32_t lines, bool startCodec,
        bool finish);
    uint32_t writeRaw(const void* data, size_t size);
    uint32_t makeEven();
    uint32_t writeHeader();
    uint32_t packCmyk(uint32_t lines, const uint8_t* const* planes);
    uint32_t startCompressor(uint32_t bitsPerLine, uint32_t padding);
    uint32_t finishCompressor();

    std::ostream* m_stream { nullptr };
    TiffDocumentSettings m_settings;
    TiffImageSettings m_image;
    std::unique_ptr<TiffIfdWriter> m_ifdWriter;
    std::vector<std::unique_ptr<TiffIfd>> m_ifds;
    std::streamoff m_fileStart { 0 };
    uint32_t m_firstIfd { 0 };
    uint32_t m_linesWritten { 0 };
    std::vector<uint8_t> m_tileBuffer;
    std::vector<uint8_t> m_packed;
    CodecHolder m_holder;
    std::vector<uint8_t> m_work;
};

class PDLG_TIFFPageWriter : public PDLG_PageWriter {
};

// The image side of the family: an image's attributes become the directory's, its strips the
// document writer's chunks.
class PDLG_TIFFImageWriter : public PDLG_ImageWriter {
public:
    explicit PDLG_TIFFImageWriter(PDLG_TIFFDocumentWriter& document) : m_document(document) { }
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;

private:
    PDLG_TIFFDocumentWriter& m_document;
};

} // namespace qz
