#pragma once
// Language 2: HP-GL/2 plot files. Per page a job header (with a PJL resolution line for CMYK
// images at 300 or 600 dpi), raster images as HP RTL raster graphics (uncompressed, PackBits,
// delta row, adaptive or Halvark) and a page advance. Numbers are written in the "C" locale.
#include "codec/CodecHolder.h"
#include "component/I_QZ_Compressor.h"
#include "framework/IInOutStream.h"
#include "framework/IRasterBuffer.h"
#include "generator/PDLG_Writer.h"
#include "generator/QZ_Image.h"

#include <memory>
#include <string>

class BufStream;

// Every command of the family, written through the document writer's current output buffer.
class PDLG_HP2CommandWriter {
public:
    explicit PDLG_HP2CommandWriter(PDLG_OutputBuffer* const& output) : m_output(output) { }

    uint32_t write(const std::string& text);
    uint32_t writeBytes(const void* data, uint32_t n);

    uint32_t writeJobHeader(int resolution);
    uint32_t writePjlResolution(int resolution);
    uint32_t writeComment(const std::string& text);
    uint32_t writeRotation(int angle);
    uint32_t writePenUpMove(long x, long y);
    // Announces the HP RTL method of a compression code; nothing for adaptive (9).
    uint32_t setRasterCompression(int code);
    uint32_t writeConfigureImageData(uint8_t mode, uint8_t bits);
    // 10 without writing for a value with bit 15 set.
    uint32_t writeResolution(int dpi);
    uint32_t writeNegativeMotion(int n);
    // 0x80000000 without writing for more than 32,767 bytes.
    uint32_t writePlane(int32_t n, const uint8_t* data);
    // 0x80000000 without writing for a negative count.
    uint32_t writeRow(int32_t n, const uint8_t* data);
    uint32_t writePalette(const QZ_Palette& palette);

    uint32_t plotLength { 0 }; // plotter units
    uint32_t plotWidth { 0 };
    int headerWritten { 0 };

private:
    PDLG_OutputBuffer* const& m_output;
};

// Numbers in the "C" locale: "%.5f" and "%ld".
std::string hp2Fixed(double value);
std::string hp2Integer(long value);
// Rounds half away from zero to a 32-bit value.
long hp2Round(double value);

class PDLG_HP2DocumentWriter : public PDLG_DocumentWriter {
public:
    PDLG_HP2DocumentWriter() : m_commands(output) { }

    uint32_t beginDocument(const AttributeTable&) override { return 0; }
    uint32_t endDocument() override { return output ? output->flush() : 0; }
    uint32_t beginPage(const QZ_PageGeometry& page) override;
    // "PU" and "PG;"; the next page writes its own job header.
    uint32_t endPage() override;
    // Unit scale 1016; the page matrix is the page's transform in plotter units.
    uint32_t preparePage(const QZ_PageGeometry& page) override;

    PDLG_HP2CommandWriter& commands() { return m_commands; }

private:
    PDLG_HP2CommandWriter m_commands;
};

// The row codecs of one image: PackBits, one delta-row codec per plane, or the Halvark
// compressor component.
class PDLG_HP2RowCompressor {
public:
    ~PDLG_HP2RowCompressor();

    uint32_t setup(int code, uint32_t bitsPerRow, uint32_t padding, uint8_t planes);
    uint32_t compressBuffer(qz::CodecHolder& holder, const uint8_t* row, uint8_t* out, uint32_t capacity,
        uint32_t& length);
    // Delta row or PackBits, whichever is shorter (ties to PackBits); choice 8 or 4.
    uint32_t compressAdaptive(const uint8_t* row, uint8_t* out, uint32_t capacity, uint32_t& length, int plane,
        int& choice);
    uint32_t compressHalvark(const uint8_t* row, uint8_t* out, uint32_t rowBytes, uint32_t padding,
        uint32_t capacity, uint32_t& length, int colorMode);
    // Ends every codec; the Halvark compressor is terminated and released, so that the next image
    // starts from its first-line state.
    void finishAll();

    qz::CodecHolder packBits;
    qz::CodecHolder deltaRow[4];

private:
    void releaseHalvark();

    uint32_t m_bitsPerRow { 0 };
    uint32_t m_padding { 0 };
    uint8_t m_planes { 0 };
    bool m_packBitsReady { false };
    bool m_deltaRowReady { false };
    PtrOf<I_QZ_Compressor> m_halvark;
    BufStream* m_bufStream { nullptr };
    PtrOf<IInOutStream> m_stream;
    PtrOf<IRasterBuffer> m_raster;
    bool m_firstRowDone { false };
};

class PDLG_HP2ImageWriter : public PDLG_ImageWriter {
public:
    explicit PDLG_HP2ImageWriter(PDLG_HP2CommandWriter& commands) : m_commands(commands) { }

    // 0xff000 when the two resolutions differ; else the results of the resolution, plane set-up
    // and raster start commands.
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& settings) override;
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& settings) override;

private:
    uint32_t compressPlaneRow(const QZ_Image& image, const uint8_t* row, uint8_t* out, uint32_t capacity,
        uint32_t stride, int plane, uint32_t& length);

    int m_code { 0 };
    int m_lastAdaptive { 0 };
    int m_compressing { 0 };
    PDLG_HP2CommandWriter& m_commands;
    PDLG_HP2RowCompressor m_rows;
};
