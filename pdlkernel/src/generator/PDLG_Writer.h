#pragma once
// The writer frame: the bases every writer family derives from, the buffered output stream, the
// page matrix and the image-writing driver.
#include "generator/AttributeTable.h"

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>

class QZ_Image;

struct PDLG_Point {
    double x { 0 }, y { 0 };
};

// (x, y) maps to (a x + c y + e, b x + d y + f).
struct PDLG_Matrix {
    double a { 1 }, c { 0 }, e { 0 }, b { 0 }, d { 1 }, f { 0 };

    PDLG_Point transform(const PDLG_Point& p) const { return { a * p.x + c * p.y + e, b * p.x + d * p.y + f }; }
    int isMirrored() const { return a * d - b * c <= 0 ? 1 : 0; }
};

// 4096 bytes in front of a byte output stream; a null stream is the process's standard output.
class PDLG_OutputBuffer {
public:
    explicit PDLG_OutputBuffer(std::ostream* stream);
    void rebind(std::ostream* stream);
    // 0, or 256 when the stream's state is no longer good.
    uint32_t write(const void* data, uint32_t n);
    uint32_t flush();
    uint32_t fill() const { return m_fill; }
    std::ostream& stream() { return *m_stream; }

private:
    std::ostream* m_stream;
    uint8_t m_buffer[4096] {};
    uint32_t m_fill { 0 };
};

struct QZ_PageGeometry {
    bool fitPageSize { false };
    bool discardLargePage { false };
    double pageWidth { 0 };
    double pageHeight { 0 };
    uint16_t rotation { 0 };
    QZ_Matrix transform;
};

struct QZ_CompressionSettings {
    int32_t compression { 0 };
    int32_t ccittK { 1 };
    bool lzwPredictor { false };
    uint32_t components { 0 };
    uint32_t bitsPerComponent { 0 };
    uint8_t flateLevel { 6 };
    uint8_t jpegQuality { 75 };
    bool jpegProgressive { false };
};

class PDLG_Writer {
public:
    virtual ~PDLG_Writer() = default;

    double unitScale { 1.0 };
    double pageWidth { 0 };
    double pageHeight { 0 };
    // The writer's own copy of the generator's settings, taken when the family is created and at
    // every page begin; a change in the generator reaches the writer at the next of these.
    const AttributeTable* settings { nullptr };
    void takeSettings(const AttributeTable& from)
    {
        m_ownSettings = from;
        settings = &m_ownSettings;
    }
    PDLG_OutputBuffer* output { nullptr };
    PDLG_Matrix* pageMatrix { nullptr };

private:
    AttributeTable m_ownSettings;
};

class PDLG_DocumentWriter : public PDLG_Writer {
public:
    ~PDLG_DocumentWriter() override = default;
    virtual uint32_t beginDocument(const AttributeTable& settings) = 0;
    virtual uint32_t endDocument() = 0;
    virtual uint32_t beginPage(const QZ_PageGeometry& page) = 0;
    virtual uint32_t endPage() = 0;
    // Binds (or creates) the family's output buffer; null when it cannot be created.
    virtual PDLG_OutputBuffer* openStream(std::ostream* stream);
    virtual void closeStream();
    virtual uint32_t preparePage(const QZ_PageGeometry& page) = 0;
    virtual void releasePage();

    // Start of the families that write through an output buffer: binds the buffer to the stream,
    // hands it to the other writers and begins the document. 1 without a buffer, else the
    // document writer's own beginDocument result, which the generator passes on.
    uint32_t startBufferedDocument(std::ostream* stream, std::initializer_list<PDLG_Writer*> others,
        const AttributeTable& settings);

protected:
    // The raster families' page preparation: the page matrix becomes the identity.
    uint32_t prepareIdentityPage();

    std::unique_ptr<PDLG_OutputBuffer> m_outputBuffer;
    std::unique_ptr<PDLG_Matrix> m_matrix;
};

class PDLG_PageWriter : public PDLG_Writer {
public:
    void setPage(const QZ_PageGeometry& page) { m_page = page; }
    QZ_PageGeometry pageGeometry() const { return m_page; }

private:
    QZ_PageGeometry m_page;
};

class PDLG_ImageWriter : public PDLG_Writer {
public:
    virtual uint32_t beginImage(QZ_Image&, const QZ_CompressionSettings&) { return 0; }
    virtual uint32_t writeLines(QZ_Image&, const QZ_CompressionSettings&) { return 0; }
    virtual uint32_t endImage(QZ_Image&, const QZ_CompressionSettings&) { return 0; }

    // beginImage once per image, writeLines per call that carries lines, endImage right after
    // the call that completes the image's Length.
    uint32_t writeImage(QZ_Image& image, const QZ_CompressionSettings& settings);

    struct RowLayout {
        uint32_t planes, planeBytes, stride;
    };
    static RowLayout rowLayout(const QZ_Image& image);
};

class PDLG_TextWriter : public PDLG_Writer {
};

class PDLG_GeometricShapeWriter : public PDLG_Writer {
};
