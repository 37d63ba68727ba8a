/*
 * Writes the image in three steps: beginImage lays down a fixed-size header, writeLines codes
 * strips with group 4 straight into the stream behind it, and endImage goes back to patch the size
 * record, since the line count can change while strips arrive. The codec holder lives from
 * beginImage to endImage, and m_started tells whether its buffers are set up for the current
 * image. Without settings the header keeps its full size, with NONE, zeros or empty texts in place
 * of the values.
 */
#include "generator/writers/PDLG_CALSWriters.h"

#include "generator/QZ_Image.h"
#include "generator/writers/ReadOnlyBuf.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <new>
#include <ostream>
#include <streambuf>

namespace {

constexpr uint32_t kRecord = 128;
constexpr uint32_t kHeader = 2048;

std::string orNone(const std::string& v) { return v.empty() ? "NONE" : v; }

std::string format(const char* pattern, long a, long b = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

} // namespace

std::string PDLG_CALSImageWriter::text(const char* name) const { return settings ? settings->getString(name) : ""; }

uint32_t PDLG_CALSImageWriter::writeRecord(const char* name, const std::string& value)
{
    std::string record = std::string(name) + value;
    // An over-long record (a long notes text) is cut to its record, so the header stays 2,048
    // bytes and the image data start where readers look for them.
    record.resize(kRecord, ' ');
    output->write(record.data(), kRecord);
    return kRecord;
}

std::string PDLG_CALSImageWriter::notesText() const
{
    std::string notes;
    const int version = settings ? settings->getInt("ScanTagVersion") : 0;
    auto digit = [](int v) { return format("%01d!", v); };
    if (version == 1 || version == 2) {
        notes += digit(settings->getInt("ScanTagHalftoneMethod"));
        notes += digit(settings->getInt("ScanTagPrinterProfile"));
        notes += digit(settings->getInt("ScanTagOriginalType"));
        if (version == 2) {
            notes += digit(settings->getInt("ScanTagQualityMode"));
            notes += text("ScanTagMediaMaterial") + "!";
        }
        // Each of the three is cut to 10 characters and gets its separator even when empty, so the
        // entries after it keep their place.
        for (const char* name : { "ScanTagScannerModel", "ScanTagScannerVersion", "ScanTagTargetPrinter" })
            notes += text(name).substr(0, 10) + "!";
    }
    // These texts come last, so they are the first to be lost when the record is cut: its fixed
    // prefix takes 25 of the 128 characters and leaves 103 for the whole notes text.
    notes += text("Title") + "!" + text("Subject") + "!" + text("Keywords") + "!" + text("Comment");
    return notes;
}

uint32_t PDLG_CALSImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings&)
{
    if (!output)
        return 256;
    if (!m_holder) {
        m_holder.reset(new (std::nothrow) qz::CodecHolder());
        if (!m_holder)
            return 1;
        m_started = false;
    }
    const AttributeTable& a = image.attributes();
    const int year = settings ? settings->getInt("DateYear") : 0;
    const int month = settings ? settings->getInt("DateMonth") : 0;
    const int day = settings ? settings->getInt("DateDay") : 0;
    const char* orientation = "000,270";
    switch (m_pageWriter.pageGeometry().rotation) {
    case 90: orientation = "270,270"; break;
    case 180: orientation = "180,270"; break;
    case 270: orientation = "090,270"; break;
    default: break;
    }
    uint32_t total = 0;
    total += writeRecord("srcdocid: ", orNone(text("SourceDocId")));
    total += writeRecord("dstdocid: ", orNone(text("DestinationDocId")));
    total += writeRecord("moduleid: ", orNone(text("Creator")));
    total += writeRecord("didid: ", "NONE");
    total += writeRecord("doccls: ", orNone(text("DataSecurityLabel")));
    total += writeRecord("specversion: ",
        "MIL-R-28002A " + format("%04ld/", year) + format("%02ld/", month) + format("%02ld", day));
    total += writeRecord("rtype: ", "1");
    total += writeRecord("rorient: ", orientation);
    // Taken before the record is written, so endImage can seek to its first byte and replace
    // exactly these 128 bytes.
    m_rpelcntPosition = logicalPosition(*output);
    total += writeRecord("rpelcnt: ", format("%06ld,%06ld", long(a.getUInt("Width")), long(a.getUInt("Length"))));
    // The record holds one density: the larger axis is used and the cast drops the fraction, so
    // 203.2 by 196 gives 0203.
    const double density = std::max(a.getDouble("XResolution"), a.getDouble("YResolution"));
    total += writeRecord("rdensty: ", format("%04ld", static_cast<long>(density)));
    total += writeRecord("notes: Qel-TAG-WFBWSC-1-!", notesText());
    // Eleven records take 1,408 bytes, so 640 blanks fill the header.
    static const std::string blanks(kHeader, ' ');
    if (total < kHeader)
        output->write(blanks.data(), kHeader - total);
    // The strips go to output->stream() directly, so the header has to leave the output buffer
    // first to stay ahead of them.
    output->flush();
    return 0;
}

uint32_t PDLG_CALSImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings&)
{
    if (!m_holder)
        return 1;
    const AttributeTable& a = image.attributes();
    if (!m_started) {
        const qz::LineGeometry geometry { a.getUInt("Depth") * a.getUInt("Width"), image.rowSlack() };
        const qz::CompressorParams params;
        if (m_holder->createOwnBuffers(qz::kCompressionG4, &params, &geometry) == qz::kCodecNoMemory)
            return 1;
        m_started = true;
    }
    const uint8_t* plane = image.getPlane(0);
    if (!plane)
        return 1;
    const uint32_t lines = a.getUInt("StripLength");
    ReadOnlyBuf buffer(plane, a.getUInt("InputBufferLength"));
    std::istream in(&buffer);
    std::ostream& out = output->stream();
    uint32_t result = 0;
    switch (m_holder->compress(&in, &out, lines)) {
    case qz::kCodecOutputFailed: result = 256; break;
    case qz::kCodecInputFailed: result = 512; break;
    default: break;
    }
    // rowsDelivered does not yet include this strip: with 1,000 lines in strips of 256, the last
    // has 232 lines and arrives at 768, so the sum matches and the coder is finished. This happens
    // even after a failed compress, and a failed finish replaces an earlier 512 with 256.
    if (image.rowsDelivered + lines == a.getUInt("Length")) {
        if (m_holder->finish(&out) == qz::kCodecOutputFailed)
            result = 256;
        m_started = false;
    }
    return result;
}

uint32_t PDLG_CALSImageWriter::endImage(QZ_Image& image, const QZ_CompressionSettings&)
{
    const AttributeTable& a = image.attributes();
    output->stream().seekp(m_rpelcntPosition);
    writeRecord("rpelcnt: ", format("%06ld,%06ld", long(a.getUInt("Width")), long(a.getUInt("Length"))));
    m_holder.reset();
    m_started = false;
    return 0;
}
