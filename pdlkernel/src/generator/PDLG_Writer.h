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

// Kind 0: a colour is given (red, green, blue in 0..1).
struct PDLG_ColorRecord {
    int32_t kind { 0 };
    double red { 0 }, green { 0 }, blue { 0 };
};

// Up to 20 dash lengths (inches), their count and the phase.
struct PDLG_DashRecord {
    double lengths[20] {};
    uint16_t count { 0 };
    double phase { 0 };
};

// A chain of point blocks: every block but the last holds blockSize points, the last one
// lastIndex + 1.
struct PDLG_PointBlock {
    const PDLG_PointBlock* next { nullptr };
    const PDLG_Point* points { nullptr };
};

struct PDLG_PolylinePath {
    PDLG_PolylinePath() = default;
    PDLG_PolylinePath(uint16_t size, uint16_t last, const PDLG_PointBlock* chain)
        : blockSize(size), lastIndex(last), first(chain)
    {
    }

    uint16_t blockSize { 0 };
    uint16_t lastIndex { 0 };
    const PDLG_PointBlock* first { nullptr };

    // Iteration in chain order; false when there is no further point.
    bool firstPoint(PDLG_Point& p);
    bool nextPoint(PDLG_Point& p);

private:
    const PDLG_PointBlock* m_block { nullptr };
    uint32_t m_index { 0 };
};

// The text element: font size (inches), position and zero-terminated text. It recognises no
// attribute: both attribute operations answer 0 and change nothing.
class QZ_Text : public QZ_Serializable {
public:
    QZ_Text() = default;
    QZ_Text(double size, const PDLG_Point& at, const char* characters) : fontSize(size), position(at), text(characters)
    {
    }
    uint32_t getAttribute(QZ_Attribute&) override { return 0; }
    uint32_t setAttribute(QZ_Attribute&) override { return 0; }

    double fontSize { 0 };
    PDLG_Point position;
    const char* text { nullptr };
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
    // The page-style operations; the base writes nothing and answers 0.
    virtual uint32_t setFillColor(const PDLG_ColorRecord&) { return 0; }
    virtual uint32_t setLineWidth(double) { return 0; }
    virtual uint32_t setStrokeColor(const PDLG_ColorRecord&) { return 0; }
    virtual uint32_t setDashPattern(const PDLG_DashRecord&) { return 0; }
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
public:
    // The base writes nothing and answers 0.
    virtual uint32_t setTextSize(const QZ_Text&) { return 0; }
    virtual uint32_t drawText(const QZ_Text&) { return 0; }

    int32_t value { 0 };
    QZ_Text element;
};

class PDLG_GeometricShapeWriter : public PDLG_Writer {
public:
    enum PaintMode : int32_t { kStroke = 1, kFill = 2, kFillAndStroke = 3, kClip = 4 };

    virtual uint32_t beginPath() = 0;
    // Paints the path by the paint mode; other modes paint nothing.
    virtual uint32_t rurorPath() = 0;
    virtual uint32_t moveToStart() = 0;
    virtual uint32_t drawPolyline(PDLG_PolylinePath& path) = 0;
    virtual uint32_t drawRectangle(const PDLG_Point& corner1, const PDLG_Point& corner2) = 0;
    virtual uint32_t drawCircle(double radius, const PDLG_Point& centre) = 0;
    virtual uint32_t drawArc(const PDLG_Point& centre, double radians) = 0;
    virtual uint32_t drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3) = 0;

    // Set by the caller that draws shapes; the frame sets neither.
    int32_t paintMode { kStroke };
    char scratch[1024] {};
    PDLG_Point figureStart;
    PDLG_Point currentPoint;
};
