#pragma once
// The PDF writer family: document, image, page, shape and text writers over the PDF object model.
#include "generator/PDLG_Writer.h"
#include "generator/pdf/QZ_PDFHolders.h"

#include <iosfwd>
#include <memory>
#include <string>

class QZ_Image;

namespace qzpdf {

class PDLG_PDFDocumentWriter : public PDLG_DocumentWriter {
public:
    ~PDLG_PDFDocumentWriter() override;

    // Opens the file at document start, before the other writers exist: 0 or 1.
    uint32_t prepare(const AttributeTable& settings, std::ostream* stream);
    uint32_t beginDocument(const AttributeTable&) override { return 0; }
    uint32_t endDocument() override;
    uint32_t beginPage(const QZ_PageGeometry& page) override;
    uint32_t endPage() override;
    // The file is opened by prepare; no output buffer.
    PDLG_OutputBuffer* openStream(std::ostream*) override { return nullptr; }
    uint32_t preparePage(const QZ_PageGeometry& page) override;

    // The XMP packet of a PDF/A document; empty when it does not fit its 4,000 bytes.
    static std::string xmpPacket(const AttributeTable& settings);

    QZ_PDFCrossReferenceTable* file() const { return m_file.get(); }
    QZ_PDFPageContents* contents() const { return m_contents.get(); }
    // Extends the content box of the current page by a point (points).
    void extendContentBox(double x, double y);
    std::string resolutionText;
    std::string compressionText;

private:
    uint32_t pageBoxes();
    uint32_t writeInfo();

    double m_yMax { 0 }, m_xMin { 0 }, m_yMin { 0 }, m_xMax { 0 };
    bool m_fitPageSize { false };
    bool m_discardLargePage { false };
    std::unique_ptr<QZ_PDFCrossReferenceTable> m_file;
    std::unique_ptr<QZ_PDFPage> m_page;
    std::unique_ptr<QZ_PDFPagesTree> m_pages;
    std::unique_ptr<QZ_PDFPageContents> m_contents { new QZ_PDFPageContents() };
};

class PDLG_PDFImageWriter : public PDLG_ImageWriter {
public:
    explicit PDLG_PDFImageWriter(PDLG_PDFDocumentWriter& document) : m_document(&document) { }
    uint32_t beginImage(QZ_Image& image, const QZ_CompressionSettings& compression) override;
    uint32_t writeLines(QZ_Image& image, const QZ_CompressionSettings& compression) override;
    uint32_t endImage(QZ_Image& image, const QZ_CompressionSettings& compression) override;

    // File status to writer result.
    static uint32_t mapStatus(uint32_t status);

private:
    enum class Converter { PassThrough, RgbInterleave, CmykCombine };
    uint32_t passThrough(QZ_Image& image, uint32_t rows);
    uint32_t rgbInterleave(QZ_Image& image, uint32_t rows);
    uint32_t cmykCombine(QZ_Image& image, uint32_t rows);

    PDLG_PDFDocumentWriter* m_document;
    std::unique_ptr<QZ_PDFImageXObject> m_image;
    Converter m_converter { Converter::PassThrough };
    uint32_t m_lineBytes { 0 };
    uint32_t m_stride { 0 };
    std::vector<uint8_t> m_work;
};

// Content-stream operations shared by the page, shape and text writers.
class PDFContentOperations {
public:
    explicit PDFContentOperations(QZ_PDFPageContents* holder) : m_holder(holder) { }

protected:
    PDFPageContents* stream() const { return m_holder ? m_holder->contents() : nullptr; }
    // 1 without page contents; else the OR of the statuses of the lines.
    uint32_t lines(std::initializer_list<std::string> texts) const;
    QZ_PDFPageContents* m_holder;
};

class PDLG_PDFPageWriter : public PDLG_PageWriter, PDFContentOperations {
public:
    explicit PDLG_PDFPageWriter(PDLG_PDFDocumentWriter& document) : PDFContentOperations(document.contents()) { }
    uint32_t setFillColor(const PDLG_ColorRecord& colour) override;
    uint32_t setStrokeColor(const PDLG_ColorRecord& colour) override;
    uint32_t setLineWidth(double inches) override;
    uint32_t setDashPattern(const PDLG_DashRecord& dash) override;
};

class PDLG_PDFGeometricShapeWriter : public PDLG_GeometricShapeWriter, PDFContentOperations {
public:
    explicit PDLG_PDFGeometricShapeWriter(PDLG_PDFDocumentWriter& document) : PDFContentOperations(document.contents()) { }
    uint32_t beginPath() override { return 0; }
    // Paints the path: 1 stroke, 2 fill (even-odd), 3 fill and stroke, 4 clip.
    uint32_t rurorPath() override;
    uint32_t moveToStart() override;
    uint32_t drawPolyline(PDLG_PolylinePath& path) override;
    uint32_t drawRectangle(const PDLG_Point& corner0, const PDLG_Point& corner1) override;
    uint32_t drawCircle(double radiusInches, const PDLG_Point& centre) override;
    uint32_t drawArc(const PDLG_Point& centre, double sweep) override;
    uint32_t drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3) override;

private:
    PDLG_Point map(const PDLG_Point& p) const { return pageMatrix ? pageMatrix->transform(p) : p; }
    uint32_t arcToCurves(const PDLG_Point& from, const PDLG_Point& centre, double sweep);
};

class PDLG_PDFTextWriter : public PDLG_TextWriter, PDFContentOperations {
public:
    explicit PDLG_PDFTextWriter(PDLG_PDFDocumentWriter& document) : PDFContentOperations(document.contents()) { }
    uint32_t setTextSize(const QZ_Text&) override { return 0; }
    uint32_t drawText(const QZ_Text& text) override;
};

} // namespace qzpdf
