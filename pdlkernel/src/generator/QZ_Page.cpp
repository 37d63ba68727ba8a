/*
 * Carries a page from opening to closing against the generator's state and passes image strips on
 * to its writers. The constructor fills a table of page attributes, geometry() gathers some of
 * them, and beginPage hands the result to the document writer and its sibling writers. beginPage
 * acts only in kDocumentOpen, addImage writes only in kPageOpen, and endPage returns the generator
 * to kDocumentOpen, so the calls must come in that order. beginPage and endPage also answer 0 when
 * the state makes them do nothing.
 */
#include "generator/QZ_Page.h"

#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"

namespace {

using Field = AttributeTable::Field;

// Takes the field by value and hands back the marked copy, so it can wrap a temporary inside
// add().
Field answeringZero(Field f)
{
    f.wrongTypeAnswersZero = true;
    return f;
}

} // namespace

QZ_Page::QZ_Page(QZ_PDLGenerator* generator) : m_generator(generator)
{
    // Pages without a generator share one process-wide object in state kDetached. beginPage and
    // endPage then return 0 without touching a writer, and addImage ends with 0xff000 for a strip
    // that passes the earlier checks.
    if (!m_generator) {
        m_generator = &QZ_PDLGenerator::defaultGenerator();
        m_generator->setState(QZ_PDLGenerator::kDetached);
    }
    AttributeTable& a = m_attributes;
    a.add(Field("PageWidth", QZ_TYPE_DOUBLE, QZ_Attribute("PageWidth", 0.0)));
    a.add(Field("PageHeight", QZ_TYPE_DOUBLE, QZ_Attribute("PageHeight", 0.0)));
    a.add(Field("Rotation", QZ_TYPE_USHORT, QZ_Attribute("Rotation", uint16_t(0))));
    a.add(answeringZero(Field("Transform", QZ_TYPE_MATRIX, QZ_Attribute("Transform", QZ_Matrix()))));
    a.add(Field("FitPageSize", QZ_TYPE_BOOLEAN, QZ_Attribute("FitPageSize", QZ_FALSE)));
    a.add(Field("DiscardLargePage", QZ_TYPE_BOOLEAN, QZ_Attribute("DiscardLargePage", QZ_FALSE)));
    a.add(Field("FillType", QZ_TYPE_INT, QZ_Attribute("FillType", int32_t(0))));
    a.add(answeringZero(Field("FillColor", QZ_TYPE_COLOR, QZ_Attribute("FillColor", QZ_RGBColor()))));
    a.add(Field("StrokeType", QZ_TYPE_INT, QZ_Attribute("StrokeType", int32_t(0))));
    a.add(answeringZero(Field("StrokeColor", QZ_TYPE_COLOR, QZ_Attribute("StrokeColor", QZ_RGBColor()))));
    a.add(Field("StrokeWidth", QZ_TYPE_DOUBLE, QZ_Attribute("StrokeWidth", 0.0)));
    Field dashes = answeringZero(Field("StrokeDashPattern", QZ_TYPE_DOUBLE, QZ_Attribute("StrokeDashPattern", 0u, nullptr)));
    dashes.maxElements = 20;
    a.add(std::move(dashes));
    a.add(Field("StrokeDashPhase", QZ_TYPE_DOUBLE, QZ_Attribute("StrokeDashPhase", 0.0)));
}

QZ_PageGeometry QZ_Page::geometry() const
{
    QZ_PageGeometry g;
    g.fitPageSize = m_attributes.getBool("FitPageSize");
    g.discardLargePage = m_attributes.getBool("DiscardLargePage");
    g.pageWidth = m_attributes.getDouble("PageWidth");
    g.pageHeight = m_attributes.getDouble("PageHeight");
    g.rotation = static_cast<uint16_t>(m_attributes.getInt("Rotation"));
    g.transform = m_attributes.field("Transform").getMatrix();
    return g;
}

uint32_t QZ_Page::beginPage()
{
    if (m_generator->state() != QZ_PDLGenerator::kDocumentOpen)
        return 0;
    PDLG_DocumentWriter* document = m_generator->documentWriter();
    const QZ_PageGeometry page = geometry();
    // The unit scale and page matrix copied to the other writers are read from the document writer
    // only after this call. A failure leaves the state at kDocumentOpen.
    if (const uint32_t r = document->preparePage(page)) {
        document->releasePage();
        return r;
    }
    if (!document->pageMatrix)
        return 1;
    for (PDLG_Writer* w : std::initializer_list<PDLG_Writer*> { m_generator->textWriter(), m_generator->pageWriter(),
             m_generator->shapeWriter(), m_generator->imageWriter() }) {
        if (!w)
            continue;
        w->unitScale = document->unitScale;
        w->pageWidth = page.pageWidth;
        w->pageHeight = page.pageHeight;
        w->pageMatrix = document->pageMatrix;
    }
    if (!m_generator->pageWriter())
        return 1;
    if (!m_generator->imageWriter()) {
        m_generator->setState(QZ_PDLGenerator::kPageOpen);
        return 1;
    }
    // The settings must reach the writers before document->beginPage, because the TIFF document
    // writer rereads them there.
    m_generator->copySettings();
    const uint32_t r = document->beginPage(page);
    if (r == 0)
        m_generator->pageWriter()->setPage(page);
    // The page counts as open even when the document writer reported a failure, so endPage still
    // reaches that writer.
    m_generator->setState(QZ_PDLGenerator::kPageOpen);
    return r;
}

uint32_t QZ_Page::endPage()
{
    if (m_generator->state() != QZ_PDLGenerator::kPageOpen)
        return 0;
    // After a failure the state stays kPageOpen: endPage can be called again, and a new beginPage
    // does nothing.
    if (const uint32_t r = m_generator->documentWriter()->endPage())
        return r;
    m_generator->setState(QZ_PDLGenerator::kDocumentOpen);
    return 0;
}

// What the selected output format cannot carry, tested before anything of the image is written.
uint32_t QZ_Page::formatRefuses(const QZ_Image& image) const
{
    const AttributeTable& s = m_generator->settings();
    const AttributeTable& a = image.attributes();
    const int mode = a.getInt("ColorMode");
    const uint32_t depth = a.getUInt("Depth");
    const int compression = a.getInt("Compression");
    switch (s.getInt("Language")) {
    case 2:
        if ((mode == 2 || mode == 5) && a.getInt("Interleaving") == 1)
            return 0x40000;
        return 0;
    case 3: {
        const int organisation = s.getInt("ImageOrganization");
        // Fixed strips and tiles need the total line count to size their offset tables in advance;
        // organisation 0 grows with each call and can start from length 0.
        if (a.getUInt("Length") == 0 && (organisation == 1 || organisation == 2))
            return 0x80000000u;
        if (depth > 1 && compression != 0 && compression != 3 && compression != 4 && compression != 5 && compression != 10)
            return 0x10000;
        return 0;
    }
    case 4:
        if (mode != 0)
            return 0x20000;
        if (depth != 1)
            return 0x1000;
        if (compression != 2)
            return 0x10000;
        return 0;
    case 5: {
        if (mode != 1 && mode != 2 && mode != 5)
            return 0x20000;
        if (depth != 8 && depth != 24)
            return 0x1000;
        // JPEG stores each dimension in 16 bits, so 65535 is the largest that fits.
        if (a.getUInt("Width") >= 65536 || a.getUInt("Length") >= 65536)
            return 0x2000;
        const uint32_t quality = a.getUInt("JPEGQuality");
        if (compression != 6 || quality < 5 || quality > 95)
            return 0x10000;
        return 0;
    }
    case 6:
        if (mode != 0 && mode != 1 && mode != 2 && mode != 5)
            return 0x20000;
        return 0;
    default: return 0;
    }
}

uint32_t QZ_Page::addImage(QZ_Image& image)
{
    // The strip's own verdict: validating again would convert YCbCr input a second time.
    if (!image.isValid())
        return image.validationBits();
    // This test needs only settings and attributes, so a page that is not open reports a refusal
    // rather than 0xff000, and a refused strip is never mirrored.
    if (const uint32_t refused = formatRefuses(image))
        return refused;
    if (m_generator->state() != QZ_PDLGenerator::kPageOpen)
        return 0xff000;
    // A strip that could not be mirrored is not written: unmirrored rows would be wrong output.
    if (image.attributes().getBool("XMirroring"))
        if (const uint32_t r = image.mirrorLines())
            return r;
    PDLG_ImageWriter* writer = m_generator->imageWriter();
    if (!writer)
        return 0;
    return writer->writeImage(image, image.compressionSettings());
}
