#pragma once
// The generator: document attributes, the writer family of the selected Language (TIFF here),
// and the document's life from beginDocument to endDocument.
#include "generator/AttributeTable.h"
#include "generator/TiffWriter.h"

#include <iosfwd>
#include <memory>

class QZ_Image;

class QZ_PDLGenerator : public QZ_Serializable {
public:
    enum State { kIdle = 0, kDocumentOpen = 1, kPageOpen = 2, kDetached = 3 };

    QZ_PDLGenerator();
    ~QZ_PDLGenerator() override;

    uint32_t getAttribute(QZ_Attribute& attribute) override { return m_settings.get(attribute); }
    uint32_t setAttribute(QZ_Attribute& attribute) override { return m_settings.set(attribute); }

    // 0; 8 without a Language; 1 when the family cannot be created or attached; else the
    // preparation step's status.
    uint32_t beginDocument(std::ostream* stream);
    // Finishes the document (the TIFF writer's status, 0 without one) and releases the writers.
    uint32_t endDocument();
    // The end of a generated document as the kernel frame asks it: endDocument.
    uint32_t finishDocument() { return endDocument(); }
    void releaseWriters();

    // The process-wide generator that pages without one are bound to (always detached).
    static QZ_PDLGenerator& defaultGenerator();

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    const AttributeTable& settings() const { return m_settings; }
    PDLG_DocumentWriter* documentWriter() { return m_document.get(); }
    PDLG_PageWriter* pageWriter() { return m_pageWriter.get(); }
    PDLG_ImageWriter* imageWriter() { return m_imageWriter.get(); }
    PDLG_TextWriter* textWriter() { return m_textWriter.get(); }
    PDLG_GeometricShapeWriter* shapeWriter() { return m_shapeWriter.get(); }
    // Gives every writer of the family the generator's settings.
    void copySettings();

private:
    // Releases the family's five writers, the document writer first.
    void dropWriters();
    uint32_t beginPdfDocument(std::ostream* stream);
    // The finish of the HP-GL/2, Sun raster, CALS and JFIF families: a failing beginDocument of
    // the document writer is returned and the generator stays idle.
    uint32_t beginBufferedDocument(std::ostream* stream);
    // The families written through an output buffer: HP-GL/2, CALS, JFIF and Sun raster.
    uint32_t beginBufferedFamily(int language, std::ostream* stream);

    int m_state { kIdle };
    AttributeTable m_settings;
    std::unique_ptr<PDLG_PageWriter> m_pageWriter;
    std::unique_ptr<PDLG_GeometricShapeWriter> m_shapeWriter;
    std::unique_ptr<PDLG_TextWriter> m_textWriter;
    std::unique_ptr<PDLG_ImageWriter> m_imageWriter;
    std::unique_ptr<PDLG_DocumentWriter> m_document;
};
