#pragma once
// Thin holders through which the PDF writers drive the object model; each owns one counted
// object and answers 128 while it holds none.
#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFStream.h"

#include <iosfwd>
#include <memory>

namespace qzpdf {

class QZ_PDFCrossReferenceTable {
public:
    virtual ~QZ_PDFCrossReferenceTable() = default;
    uint32_t open(std::ostream* stream, const char* lineEnd = nullptr);
    // P is the permissions with bits 6 to 31 set.
    uint32_t setSecurity(const std::string& user, const std::string& owner, uint32_t permissions);
    uint32_t close();
    PDFCrossReferenceTable* file() const { return m_file.get(); }

private:
    std::unique_ptr<PDFCrossReferenceTable> m_file;
};

class QZ_PDFPagesTree {
public:
    virtual ~QZ_PDFPagesTree() = default;
    uint32_t attach(QZ_PDFCrossReferenceTable& file);
    // Leaf nodes hold up to 10 pages, other nodes up to 10 kids; full nodes are written at once.
    uint32_t addPage(const PDFRef<PDFPage>& page);
    uint32_t finish();
    uint32_t pageCount() const { return m_pages; }

private:
    PDFRef<PDFPagesTree> newRegisteredNode(uint32_t& result);
    PDFRef<PDFPagesTree> m_node;
    PDFCrossReferenceTable* m_file { nullptr };
    uint32_t m_pages { 0 };
};

class QZ_PDFCatalog {
public:
    virtual ~QZ_PDFCatalog() = default;
    uint32_t attach(QZ_PDFCrossReferenceTable& file);
    uint32_t setMarked();
    uint32_t setMetadata(QZ_PDFCrossReferenceTable& file, const std::string& xml);
    uint32_t setPageLayout(int code);
    uint32_t setPageMode(int code);
    uint32_t setViewerPreferences(uint32_t flags);
    static uint32_t setStandard(int value)
    {
        setPdfStandard(value);
        return 0;
    }

private:
    PDFRef<PDFCatalog> m_catalog;
};

class QZ_PDFPage {
public:
    virtual ~QZ_PDFPage() = default;
    uint32_t create();
    // Codes 1 and 3 exchanged: 1 gives Rotate 270, 3 gives 90.
    uint32_t setRotation(int code);
    uint32_t setMediaBox(float x0, float y0, float x1, float y1) { return setBox(true, x0, y0, x1, y1); }
    uint32_t setCropBox(float x0, float y0, float x1, float y1) { return setBox(false, x0, y0, x1, y1); }
    uint32_t setZoom(float factor);
    uint32_t write(QZ_PDFCrossReferenceTable& file);
    const PDFRef<PDFPage>& page() const { return m_page; }

private:
    uint32_t setBox(bool media, float x0, float y0, float x1, float y1);
    PDFRef<PDFPage> m_page;
};

class QZ_PDFImageXObject;

class QZ_PDFPageContents {
public:
    virtual ~QZ_PDFPageContents() = default;
    uint32_t create(QZ_PDFCrossReferenceTable& file, QZ_PDFPage& page);
    // Names the image on the page and places its lower-left corner at (x, y) points; 128 when
    // this holder or the image's is empty.
    uint32_t placeImage(float x, float y, double xResolution, double yResolution, QZ_PDFImageXObject& image);
    void clear() { m_contents.reset(); }
    PDFPageContents* contents() const { return m_contents.get(); }

private:
    PDFRef<PDFPageContents> m_contents;
};

class QZ_PDFImageXObject {
public:
    virtual ~QZ_PDFImageXObject() = default;
    uint32_t create(QZ_PDFCrossReferenceTable& file);
    uint32_t describe(uint32_t width, uint32_t height, uint16_t bits, int colourSpace, uint32_t count, const uint8_t* table);
    uint32_t setFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg);
    uint32_t write(const uint8_t* bytes, uint32_t count);
    PDFImageXObject* image() const { return m_image.get(); }

private:
    PDFRef<PDFImageXObject> m_image;
};

class QZ_PDFInfo {
public:
    virtual ~QZ_PDFInfo() = default;
    uint32_t attach(QZ_PDFCrossReferenceTable& file);
    uint32_t set(const char* key, const std::string& text);
    uint32_t write(QZ_PDFCrossReferenceTable& file);

private:
    PDFRef<PDFInfo> m_info;
};

} // namespace qzpdf
