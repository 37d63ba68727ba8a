/*
 * Encodes each image as one JPEG stream that bypasses the output buffer, with the scan settings in
 * a marker ahead of the image lines. beginImage opens the encoder, gives it the work memory it
 * asks for and writes the marker; writeLines feeds strips and endImage finishes the stream. All
 * three share the encoder and its work memory, so they must run in this order.
 */
#include "generator/writers/PDLG_JFIFWriters.h"

#include "generator/QZ_Image.h"

#include <new>
#include <ostream>

PDLG_JFIFImageWriter::PDLG_JFIFImageWriter() : m_scanTags(ScanTagList::makeDefault()) { }

PDLG_JFIFImageWriter::~PDLG_JFIFImageWriter() { delete[] m_work; }

ScanDescription PDLG_JFIFImageWriter::scanDescription() const
{
    ScanDescription d;
    // Without settings the description keeps its default values, and the marker is still written.
    if (!settings)
        return d;
    const AttributeTable& s = *settings;
    d.version = static_cast<uint32_t>(s.getInt("ScanTagVersion"));
    d.halftoneMethod = s.getInt("ScanTagHalftoneMethod");
    d.printerProfile = s.getInt("ScanTagPrinterProfile");
    d.originalType = s.getInt("ScanTagOriginalType");
    d.qualityMode = s.getInt("ScanTagQualityMode");
    d.scannerModel = s.getString("ScanTagScannerModel");
    d.scannerVersion = s.getString("ScanTagScannerVersion");
    d.targetPrinter = s.getString("ScanTagTargetPrinter");
    d.mediaMaterial = s.getString("ScanTagMediaMaterial");
    return d;
}

uint32_t PDLG_JFIFImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings& cs)
{
    if (!output)
        return 256;
    const AttributeTable& a = image.attributes();
    JpegEncodeSettings e;
    JpegEncodeSettings::setDefaults(e);
    if (cs.jpegQuality > 100)
        return 0xff000;
    e.quality = cs.jpegQuality;
    e.width = static_cast<int32_t>(a.getUInt("Width"));
    e.height = static_cast<int32_t>(a.getUInt("Length"));
    e.densityX = static_cast<int32_t>(a.getDouble("XResolution"));
    e.densityY = static_cast<int32_t>(a.getDouble("YResolution"));
    const uint32_t width = a.getUInt("Width");
    switch (a.getInt("ColorMode")) {
    case 1:
        e.colourType = 0;
        // The stride includes the padding at the end of a row; a colour image 100 pixels wide with
        // 4 slack bytes has 3 * 100 + 4 = 304.
        e.lineStride = static_cast<int32_t>(width + image.rowSlack());
        break;
    case 2:
    case 5:
        e.colourType = 1;
        e.lineStride = static_cast<int32_t>(3 * width + image.rowSlack());
        break;
    default: return 0xff000;
    }
    // An encoder left mid-image by an earlier failure is replaced, so that it does not refuse
    // every later image.
    if (!m_encoder || m_encoder->state() != JpegWriteSequencer::kIdle) {
        m_encoder.reset(new (std::nothrow) JpegWriteSequencer());
        if (!m_encoder)
            return 1;
    }
    // The JPEG data go straight to the stream, behind whatever the buffer still holds.
    if (output->flush())
        return 256;
    // open reports how much work memory these settings need, and start then receives it.
    uint32_t needed = 0;
    if (m_encoder->open(e, &output->stream(), needed))
        return 0xff000;
    // Memory may be left from an image that failed before endImage could free it.
    delete[] m_work;
    m_work = nullptr;
    if (needed == 0)
        return 1;
    m_work = new (std::nothrow) uint8_t[needed];
    if (!m_work)
        return 1;
    if (m_encoder->start(m_work, needed))
        return 0xff000;
    m_scanTags.fillFromScan(scanDescription());
    const std::string text = m_scanTags.serialize();
    // A marker's 16-bit length counts its own two bytes, which leaves 65533; with 8 more held
    // back, texts up to 65525 bytes pass.
    if (text.size() > 65533 - 8 || m_encoder->writeMarker(text.data(), static_cast<uint32_t>(text.size())))
        return 10;
    m_state = 0;
    return 0;
}

uint32_t PDLG_JFIFImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings&)
{
    const uint8_t* plane = image.getPlane(0);
    if (!plane)
        return 1;
    if (!m_encoder)
        return 256;
    uint32_t written = 0;
    return m_encoder->writeLines(plane, image.attributes().getUInt("StripLength"), written) == kJpegAllLinesTaken ? 0
                                                                                                               : 256;
}

uint32_t PDLG_JFIFImageWriter::endImage(QZ_Image&, const QZ_CompressionSettings&)
{
    uint32_t written = 0;
    if (!m_encoder || m_encoder->finish(written) != kJpegOk)
        return 512;
    // The encoder uses this memory until finish has succeeded, so it is not freed earlier.
    delete[] m_work;
    m_work = nullptr;
    m_state = -1;
    return 0;
}
