#include "generator/QZ_PDLGenerator.h"

#include "generator/QZ_Image.h"
#include "generator/QZ_Page.h"
#include "generator/pdf/PDLG_PDFWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace {

using Field = AttributeTable::Field;

Field intField(const char* name, int32_t v) { return { name, QZ_TYPE_INT, QZ_Attribute(name, v), {} }; }
Field uintField(const char* name, uint32_t v) { return { name, QZ_TYPE_UINT, QZ_Attribute(name, v), {} }; }
Field shortField(const char* name) { return { name, QZ_TYPE_SHORT, QZ_Attribute(name, int16_t(0)), {} }; }
Field floatField(const char* name) { return { name, QZ_TYPE_FLOAT, QZ_Attribute(name, 0.0f), {} }; }
Field textField(const char* name, const char* v = "") { return { name, QZ_TYPE_STRING, QZ_Attribute(name, std::string(v)), {} }; }
Field boolField(const char* name, bool v)
{
    return { name, QZ_TYPE_BOOLEAN, QZ_Attribute(name, v ? QZ_TRUE : QZ_FALSE), {} };
}

Field ranged(Field f, std::function<bool(const QZ_Attribute&)> accepts)
{
    f.accepts = std::move(accepts);
    return f;
}

} // namespace

QZ_PDLGenerator::QZ_PDLGenerator()
{
    AttributeTable& s = m_settings;
    s.add(ranged(intField("Language", 0), [](const QZ_Attribute& a) { return a.getInt() >= 0 && a.getInt() <= 6; }));
    for (const char* name : { "Creator", "Title", "Subject", "Keywords", "Comment" })
        s.add(textField(name));
    for (const char* name : { "DateYear", "DateMonth", "DateDay", "TimeHour", "TimeMinute", "TimeSecond", "TimeZone" })
        s.add(shortField(name));
    s.add(textField("UserPassword"));
    s.add(textField("OwnerPassword"));
    s.add(uintField("AccessRights", 0xFFFFFFFCu));
    s.add(uintField("ViewerPreferences", 0));
    s.add(intField("ViewerPageMode", 0));
    s.add(intField("PDFStandard", 0));
    s.add(intField("ViewerPageLayout", 0));
    for (const char* name : { "PreferredZoom", "LeftInkMargin", "TopInkMargin", "RightInkMargin", "BottomInkMargin" })
        s.add(floatField(name));
    s.add(intField("ByteOrder", 0));
    s.add(intField("ImageOrganization", 0));
    s.add(uintField("StripLength", 0));
    s.add(uintField("TileWidth", 0));
    s.add(uintField("TileLength", 0));
    s.add(boolField("ImageFileDirectoryAhead", true));
    s.add(boolField("ImageFileHeaderAtEnd", false));
    s.add(textField("SourceDocId", "NONE"));
    s.add(textField("DestinationDocId", "NONE"));
    s.add(textField("DataSecurityLabel"));
    s.add(ranged({ "ScanTagVersion", QZ_TYPE_UCHAR, QZ_Attribute("ScanTagVersion", uint8_t(0)), {} },
        [](const QZ_Attribute& a) { return a.getUChar() <= 3; }));
    s.add(intField("ScanTagHalftoneMethod", 0));
    s.add(intField("ScanTagPrinterProfile", 1));
    s.add(intField("ScanTagOriginalType", 0));
    s.add(intField("ScanTagQualityMode", 0));
    s.add(textField("ScanTagScannerManufacturer", "Qel"));
    for (const char* name : { "ScanTagScannerModel", "ScanTagScannerVersion", "ScanTagTargetPrinter", "ScanTagMediaMaterial" })
        s.add(textField(name));
    s.add(textField("Artist", "anonymous"));
    for (const char* name : { "HostComputer", "ScanJobDescription", "ApplicationSelectorString", "IdentificationNumberString" })
        s.add(textField(name));
    s.add(intField("Orientation", 1));
}

QZ_PDLGenerator::~QZ_PDLGenerator()
{
    releaseWriters();
}

QZ_PDLGenerator& QZ_PDLGenerator::defaultGenerator()
{
    static QZ_PDLGenerator generator;
    return generator;
}

void QZ_PDLGenerator::copySettings()
{
    for (PDLG_Writer* w : std::initializer_list<PDLG_Writer*> { m_document.get(), m_pageWriter.get(), m_imageWriter.get(),
             m_textWriter.get(), m_shapeWriter.get() })
        if (w)
            w->takeSettings(m_settings);
}

uint32_t QZ_PDLGenerator::beginDocument(std::ostream* stream)
{
    const int language = m_settings.getInt("Language");
    if (language == 0)
        return 8;
    // A second document while one is open is refused; the open one is kept.
    if (m_state == kDocumentOpen || m_state == kPageOpen)
        return 1;
    releaseWriters();
    if (language == 1)
        return beginPdfDocument(stream);
    if (language == 2 || language >= 4)
        return beginBufferedFamily(language, stream);
    if (language != 3 || !stream)
        return 1; // the TIFF family needs a real stream
    auto* tiff = new (std::nothrow) qz::PDLG_TIFFDocumentWriter();
    if (!tiff)
        return 1;
    m_document.reset(tiff);
    if (const uint32_t r = tiff->prepareFile(qz::tiffDocumentSettings(m_settings), *stream))
        return r;
    m_pageWriter.reset(new (std::nothrow) qz::PDLG_TIFFPageWriter());
    if (!m_pageWriter)
        return 1;
    m_imageWriter.reset(new (std::nothrow) qz::PDLG_TIFFImageWriter(*tiff));
    if (!m_imageWriter)
        return 1;
    copySettings();
    m_state = kDocumentOpen;
    return 0;
}

uint32_t QZ_PDLGenerator::beginPdfDocument(std::ostream* stream)
{
    auto* pdf = new (std::nothrow) qzpdf::PDLG_PDFDocumentWriter();
    if (!pdf)
        return 1;
    m_document.reset(pdf);
    if (const uint32_t r = pdf->prepare(m_settings, stream))
        return r;
    m_pageWriter.reset(new (std::nothrow) qzpdf::PDLG_PDFPageWriter(*pdf));
    if (!m_pageWriter)
        return 1;
    m_shapeWriter.reset(new (std::nothrow) qzpdf::PDLG_PDFGeometricShapeWriter(*pdf));
    if (!m_shapeWriter)
        return 1;
    m_textWriter.reset(new (std::nothrow) qzpdf::PDLG_PDFTextWriter(*pdf));
    if (!m_textWriter)
        return 1;
    m_imageWriter.reset(new (std::nothrow) qzpdf::PDLG_PDFImageWriter(*pdf));
    if (!m_imageWriter)
        return 1;
    copySettings();
    m_state = kDocumentOpen;
    return 0;
}

uint32_t QZ_PDLGenerator::beginBufferedDocument(std::ostream* stream)
{
    if (!m_document)
        return 1;
    if (const uint32_t r = m_document->startBufferedDocument(
            stream, { m_pageWriter.get(), m_shapeWriter.get(), m_textWriter.get(), m_imageWriter.get() }, m_settings))
        return r;
    m_state = kDocumentOpen;
    copySettings();
    return 0;
}

uint32_t QZ_PDLGenerator::endDocument()
{
    m_state = kIdle;
    uint32_t r = 0;
    if (m_document) {
        r = m_document->endDocument();
        m_document->closeStream();
    }
    dropWriters();
    return r;
}

void QZ_PDLGenerator::dropWriters()
{
    m_document.reset();
    m_pageWriter.reset();
    m_shapeWriter.reset();
    m_textWriter.reset();
    m_imageWriter.reset();
}

void QZ_PDLGenerator::releaseWriters()
{
    if (m_document) {
        m_document->closeStream();
        m_document->releasePage();
    }
    dropWriters();
}
