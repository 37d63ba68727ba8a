/*
 * Writes raster images, vector shapes and text as pages of a PDF file. The document writer opens
 * the output and catalogue in prepare, then each page runs from beginPage to endPage, and
 * endDocument adds the information dictionary and closes the file. In between, the image writer
 * converts incoming strips to the row format PDF expects and places the finished image, while the
 * page, shape and text writers append operators to the same content stream. Coordinates arrive in
 * inches and become points through the page matrix, which preparePage scales by 72. Placed images
 * also widen the content box, from which the page size is taken when the page is to fit its
 * content.
 */
#include "generator/pdf/PDLG_PDFWriters.h"

#include "generator/QZ_Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace qzpdf {

namespace {

// Answered for an image whose layout, compression or placement this writer cannot express. It
// stays distinct from 1 for a general failure and 256 for failed output.
constexpr uint32_t kUnsupported = 0xff000;
constexpr double kMinPage = 18, kMaxPage = 14400; // 0.25 and 200 inches in points

// Works on one input character at a time, so the ampersands it inserts are not escaped again:
// "R&D" grows from 3 to 7 characters. Every settings text that goes into the XMP packet has to
// pass through here, or a stray bracket would break the XML.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Filled by documentDate only, so its fields have fixed digit counts and the snprintf buffers of
// its users suffice.
struct DateTime {
    int year, month, day, hour, minute, second;
};

// The date fields bounded to what their digits can hold.
DateTime documentDate(const AttributeTable& s)
{
    // A month or day of 0 becomes 1 and an hour of 30 becomes 23. The format widths %04d and %02d
    // are minimum widths only, so without the bounds a large value would lengthen the text.
    auto bound = [](int v, int lo, int hi) { return std::clamp(v, lo, hi); };
    return { bound(s.getInt("DateYear"), 0, 9999), bound(s.getInt("DateMonth"), 1, 12), bound(s.getInt("DateDay"), 1, 31),
        bound(s.getInt("TimeHour"), 0, 23), bound(s.getInt("TimeMinute"), 0, 59), bound(s.getInt("TimeSecond"), 0, 59) };
}

// Share the room of a dimension between its two margins (low, high) so that the total lies
// between the limits; 10 when it cannot and large pages are discarded.
uint32_t fitDimension(double& size, double& low, double& high, bool discard)
{
    // All three values are in points. On success the caller's size and margins are either
    // untouched or rewritten to sum to the limit that was missed.
    const double total = low + high + size;
    if (total >= kMinPage && total <= kMaxPage)
        return 0;
    if (discard)
        return 10;
    const double target = total > kMaxPage ? kMaxPage : kMinPage;
    // The content alone already fills the limit, so the margins go and the content is cut: a size
    // of 15000 becomes 14400 with both margins 0.
    if (target <= size) {
        low = high = 0;
        size = target;
        return 0;
    }
    // The content keeps its size and only the margins change, in proportion. With size 14000, low
    // 300 and high 200 the total is 14500, so 400 points remain: low becomes 400 * 300 / 500 = 240
    // and high 160.
    const double room = target - size;
    // The larger margin is computed by ratio and the other as the remainder, so the sum matches
    // the room. Equal margins take the last branch, which also avoids dividing by zero when both
    // are 0.
    if (high > low) {
        high = room * high / (low + high);
        low = room - high;
    } else if (low > high) {
        low = room * low / (low + high);
        high = room - low;
    } else {
        low = room / 2;
        high = room - low;
    }
    return 0;
}

// A value cut towards zero into [lo, hi]; not a number gives 0.
double bounded(double v, double lo, double hi) { return std::isnan(v) ? 0 : std::trunc(std::clamp(v, lo, hi)); }

// An empty text leaves the key out of the dictionary and counts as success. The limit n counts
// bytes, and npos keeps the whole text.
uint32_t withFirst(const std::string& text, size_t n, QZ_PDFInfo& info, const char* key)
{
    return text.empty() ? 0 : info.set(key, text.substr(0, n));
}

} // namespace

PDLG_PDFDocumentWriter::~PDLG_PDFDocumentWriter() = default;

// Builds the XMP metadata that prepare stores for standard 1. An empty result means that the
// packet grew too long, and prepare then fails instead of writing a truncated packet.
std::string PDLG_PDFDocumentWriter::xmpPacket(const AttributeTable& s)
{
    const DateTime d = documentDate(s);
    // The bounded fields give exactly 25 characters, such as 2024-03-05T14:07:09+00:00, plus the
    // terminator.
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d+00:00", d.year, d.month, d.day, d.hour, d.minute,
        d.second);
    const std::string i1 = "   ", i2 = i1 + i1, i3 = i2 + i1, i4 = i3 + i1;
    // These helpers insert their values as they are, so callers escape text from the settings
    // first.
    auto description = [&](const char* ns, const std::string& body) {
        return i2 + "<rdf:Description rdf:about=\"\"\n" + i4 + ns + ">\n" + body + i2 + "</rdf:Description>\n";
    };
    auto element = [&](const std::string& name, const std::string& value) {
        return i3 + "<" + name + ">" + value + "</" + name + ">\n";
    };
    auto alt = [&](const std::string& name, const std::string& value) {
        return i3 + "<" + name + ">\n" + i4 + "<rdf:Alt>\n" + i4 + i1 + "<rdf:li xml:lang=\"x-default\">" + value
            + "</rdf:li>\n" + i4 + "</rdf:Alt>\n" + i3 + "</" + name + ">\n";
    };
    std::string x = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"3.1-702\">\n";
    x += i1 + "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    x += description("xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"",
        element("pdf:Producer", escapeXml(s.getString("ScanTagScannerVersion")))
            + element("pdf:Keywords", escapeXml(s.getString("Keywords"))));
    x += description("xmlns:xap=\"http://ns.adobe.com/xap/1.0/\"",
        element("xap:CreateDate", date) + element("xap:CreatorTool", escapeXml(s.getString("Creator"))));
    x += description("xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"",
        element("pdfaid:part", "1") + element("pdfaid:conformance", "B"));
    x += description("xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
        element("dc:format", "application/pdf") + i3 + "<dc:creator>\n" + i4 + "<rdf:Seq>\n" + i4 + i1 + "<rdf:li>"
            + escapeXml(s.getString("Artist")) + "</rdf:li>\n" + i4 + "</rdf:Seq>\n" + i3 + "</dc:creator>\n"
            + alt("dc:title", escapeXml(s.getString("ScanJobDescription")))
            + alt("dc:description", escapeXml(s.getString("Subject"))));
    x += description("xmlns:xapMM=\"http://ns.adobe.com/xap/1.0/mm/\"",
        element("xapMM:DocumentID", "uuid:e2072419-f60f-4d78-847b-73a416611cc7")
            + element("xapMM:InstanceID", "uuid:48b25982-444a-4e4e-bc10-780654f5d4a6"));
    x += i1 + "</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
    // The extra byte counts a terminator, so the longest packet accepted has 3999 characters.
    return x.size() + 1 <= 4000 ? x : std::string();
}

// Must succeed before beginPage, which needs the file and the content holder created here.
// Existing file, page tree and content objects are kept; the catalogue is local and takes effect
// through the calls made on it before return.
uint32_t PDLG_PDFDocumentWriter::prepare(const AttributeTable& s, std::ostream* stream)
{
    QZ_PDFCatalog catalog;
    const int standard = s.getInt("PDFStandard");
    catalog.setStandard(standard);
    if (!m_file)
        m_file.reset(new (std::nothrow) QZ_PDFCrossReferenceTable());
    if (!m_file || m_file->open(stream))
        return 1;
    if (!m_pages)
        m_pages.reset(new (std::nothrow) QZ_PDFPagesTree());
    // Without a page tree no page could be added, so the file is dropped too and a later beginPage
    // answers 1 instead of working on half a document.
    if (!m_pages || m_pages->attach(*m_file)) {
        m_file.reset();
        return 1;
    }
    const std::string user = s.getString("UserPassword");
    const std::string owner = s.getString("OwnerPassword");
    const uint32_t rights = s.getUInt("AccessRights");
    // Security is set up only when a password is given or the rights differ from 0xFFFFFFFC, which
    // has all bits set but the lowest two. Otherwise the file stays unencrypted.
    if ((!user.empty() || !owner.empty() || rights != 0xFFFFFFFCu) && m_file->setSecurity(user, owner, rights))
        return 1;
    if (catalog.attach(*m_file))
        return 1;
    if (const uint32_t flags = s.getUInt("ViewerPreferences"); flags && catalog.setViewerPreferences(flags))
        return 1;
    // Standard 1 additionally needs the marked flag and the XMP packet, and failing to provide
    // either fails the whole preparation.
    if (standard == 1) {
        if (catalog.setMarked())
            return 1;
        const std::string xmp = xmpPacket(s);
        if (xmp.empty() || catalog.setMetadata(*m_file, xmp))
            return 1;
    }
    if (const int mode = s.getInt("ViewerPageMode"); mode && catalog.setPageMode(mode))
        return 1;
    if (const int layout = s.getInt("ViewerPageLayout"); layout && catalog.setPageLayout(layout))
        return 1;
    if (!m_contents)
        m_contents.reset(new (std::nothrow) QZ_PDFPageContents());
    return m_contents ? 0 : 1;
}

// Works out the page matrix before any drawing. A page above 200 inches is refused with 10 only if
// large pages are to be discarded; otherwise pageBoxes later reduces it to the limit.
uint32_t PDLG_PDFDocumentWriter::preparePage(const QZ_PageGeometry& page)
{
    if (page.discardLargePage && (page.pageWidth > 200 || page.pageHeight > 200))
        return 10;
    unitScale = 72;
    if (!m_matrix)
        m_matrix.reset(new (std::nothrow) PDLG_Matrix());
    if (m_matrix) {
        // Each coefficient is multiplied by 72, the offsets included, so a point in inches maps
        // straight to points: with an identity transform (1, 2) becomes (72, 144). The matrix
        // object is reused and overwritten in place from page to page.
        const double* t = page.transform.m;
        // QZ_Matrix holds a, c, e, b, d, f, as the page matrix does.
        *m_matrix = PDLG_Matrix { t[0] * 72, t[1] * 72, t[2] * 72, t[3] * 72, t[4] * 72, t[5] * 72 };
    }
    pageMatrix = m_matrix.get();
    return 0;
}

// Takes points, not inches. The box starts from the corner set in beginPage, so it can only grow
// and includes the page origin.
void PDLG_PDFDocumentWriter::extendContentBox(double x, double y)
{
    m_xMin = std::min(m_xMin, x);
    m_xMax = std::max(m_xMax, x);
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
}

// The content box plus ink margins gives MediaBox, and the content box alone gives CropBox. The
// margins are added to points without conversion. Called from beginPage for a given page size, or
// from endPage when the size follows the content.
uint32_t PDLG_PDFDocumentWriter::pageBoxes()
{
    const AttributeTable* s = settings;
    double left = s ? s->getDouble("LeftInkMargin") : 0, right = s ? s->getDouble("RightInkMargin") : 0;
    double bottom = s ? s->getDouble("BottomInkMargin") : 0, top = s ? s->getDouble("TopInkMargin") : 0;
    double w = m_xMax - m_xMin, h = m_yMax - m_yMin;
    // Margins can change here even if none were set: content 10 points wide without margins must
    // reach 18, so it gets 4 on each side and MediaBox runs from -4 to 14 while CropBox stays 0 to
    // 10.
    if (fitDimension(w, left, right, m_discardLargePage) || fitDimension(h, bottom, top, m_discardLargePage))
        return 10;
    // A size or margin that is not a number (or margins without bound) leaves no box to write.
    const float box[4] = { static_cast<float>(m_xMin - left), static_cast<float>(m_yMin - bottom),
        static_cast<float>(m_xMin + w + right), static_cast<float>(m_yMin + h + top) };
    for (float v : box)
        if (!std::isfinite(v))
            return 1;
    uint32_t r = m_page->setMediaBox(box[0], box[1], box[2], box[3]);
    // Without margins both boxes would be the same, so CropBox is left out.
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
        r |= m_page->setCropBox(static_cast<float>(m_xMin), static_cast<float>(m_yMin), static_cast<float>(m_xMin + w),
            static_cast<float>(m_yMin + h));
    return r ? 1 : 0;
}

// Starts a page and its content stream; prepare must have opened the file. On failure the page
// object is dropped, so a following endPage answers 1.
uint32_t PDLG_PDFDocumentWriter::beginPage(const QZ_PageGeometry& page)
{
    if (!m_file || !m_file->file())
        return 1;
    // Both texts are filled by endImage and read by writeInfo, so the information dictionary
    // describes the images of the last page begun.
    resolutionText.clear();
    compressionText.clear();
    if (!m_page)
        m_page.reset(new (std::nothrow) QZ_PDFPage());
    if (!m_page || !m_contents) {
        m_page.reset();
        return 1;
    }
    m_fitPageSize = page.fitPageSize;
    m_discardLargePage = page.discardLargePage;
    m_xMin = m_yMin = 0;
    uint32_t r = m_page->create() ? 1 : 0;
    // A page that fits its content starts with an empty box at the origin, which endImage widens.
    // Otherwise the size is known now, 8.5 by 11 inches giving 612 by 792 points, and the boxes
    // are written at once, so images placed later no longer affect them.
    if (m_fitPageSize) {
        m_xMax = m_yMax = 0;
    } else if (r == 0) {
        m_xMax = page.pageWidth * 72;
        m_yMax = page.pageHeight * 72;
        r = pageBoxes();
    }
    if (r == 0) {
        uint32_t e = m_contents->create(*m_file, *m_page);
        // Any rotation other than 90, 180 or 270 gives code 0, and the page is left unrotated.
        const int code = page.rotation == 90 ? 1 : page.rotation == 180 ? 2 : page.rotation == 270 ? 3 : 0;
        if (code)
            e |= m_page->setRotation(code);
        const double zoom = settings ? settings->getDouble("PreferredZoom") : 0;
        if (zoom > 0)
            e |= m_page->setZoom(static_cast<float>(zoom));
        r = e ? 1 : 0;
    }
    if (r) {
        // The holder stays for the writers that point to it; only its stream goes.
        m_page.reset();
        m_contents->clear();
    }
    return r;
}

// Finishes the page in a fixed order: boxes first, then the content stream, the entry in the page
// tree and at last the page dictionary. After an error the remaining steps are skipped, but the
// page object is released either way.
uint32_t PDLG_PDFDocumentWriter::endPage()
{
    if (!m_page || !m_contents || !m_pages || !m_file)
        return 1;
    uint32_t r = 0;
    // Only now are all the images placed, so the content box is final.
    if (m_fitPageSize)
        r = pageBoxes();
    // A page without marks still gets its (empty) content stream, which Contents names.
    if (r == 0 && m_contents->contents() && !m_contents->contents()->isOpen() && !m_contents->contents()->hasBegun()
        && m_contents->contents()->write(nullptr, 0))
        r = 1;
    if (r == 0 && m_pages->addPage(m_page->page()))
        r = 1;
    if (r == 0) {
        const uint32_t w = m_page->write(*m_file);
        r = w == 0 ? 0 : w == kPdfOutput ? 256 : 1;
    }
    m_page.reset();
    return r;
}

// Called from endDocument while the file is still open. Failures are collected with |= so that one
// bad entry does not keep the others from being written.
uint32_t PDLG_PDFDocumentWriter::writeInfo()
{
    QZ_PDFInfo info;
    uint32_t r = info.attach(*m_file);
    if (r)
        return r;
    const AttributeTable* s = settings;
    if (!s)
        return info.write(*m_file) ? 1 : 0;
    if (s->getInt("DateYear") > 0) {
        const DateTime d = documentDate(*s);
        char text[40];
        // The PDF/A form carries seconds and the zero offset, as the date in the XMP packet does,
        // so that the two agree. The other form stops at the minutes.
        if (pdfaMode())
            std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d+00'00'", d.year, d.month, d.day, d.hour, d.minute,
                d.second);
        else
            std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute);
        r |= info.set("CreationDate", text);
    }
    for (const char* key : { "Creator", "Subject", "Keywords" })
        r |= withFirst(s->getString(key), std::string::npos, info, key);
    // Unlike the texts around it, Producer is set even when it is empty.
    r |= info.set("Producer", s->getString("ScanTagScannerVersion"));
    r |= withFirst(s->getString("Artist"), std::string::npos, info, "Author");
    r |= withFirst(s->getString("ApplicationSelectorString"), 20, info, "QelScanApplicationSelectorString");
    r |= withFirst(compressionText, std::string::npos, info, "QelScanCompression");
    r |= withFirst(s->getString("IdentificationNumberString"), 16, info, "QelIdentificationNumberString");
    r |= withFirst(s->getString("ScanTagScannerModel"), 20, info, "QelScanModel");
    r |= withFirst(resolutionText, std::string::npos, info, "QelScanResolution");
    r |= withFirst(s->getString("ScanJobDescription"), 40, info, "Title");
    r |= withFirst(s->getString("ScanJobDescription"), 40, info, "QelScanJobDescription");
    r |= withFirst(s->getString("HostComputer"), 40, info, "QelScanHostComputer");
    const int32_t profile = s->getInt("ScanTagPrinterProfile");
    // A value above 255 is reduced to its upper part, so 0x0302 gives "3", while a small value
    // such as 5 is written unchanged. Likewise, an orientation of 0 is written as 1 below.
    r |= info.set("QelScanImageLogic", std::to_string((profile >> 8) ? (profile >> 8) : profile));
    const int32_t orientation = s->getInt("Orientation");
    r |= info.set("QelImageTagOrientation", std::to_string(orientation ? orientation : 1));
    r |= info.write(*m_file);
    return r ? 1 : 0;
}

// Page tree and information dictionary go out before close. The steps run even after an earlier
// failure, so the file is closed in every case. Once the file is gone, a second call returns 0.
uint32_t PDLG_PDFDocumentWriter::endDocument()
{
    if (!m_file)
        return 0;
    uint32_t r = 0;
    if (m_pages)
        r |= m_pages->finish();
    m_pages.reset();
    r |= writeInfo();
    r |= m_file->close();
    m_file.reset();
    m_page.reset();
    m_contents->clear();
    // A file that could not be written completely is reported.
    return r ? 256 : 0;
}

// Translates the status of the PDF objects into that of the image writer. Exact codes are matched
// first; a combined value reaches the default, where the kPdfOutput bit decides between 256 for
// failed output and 1 for anything else.
uint32_t PDLG_PDFImageWriter::mapStatus(uint32_t status)
{
    switch (status) {
    case 0: return 0;
    case 1:
    case 8:
    case 64:
    case 128: return kUnsupported;
    case 2:
    case 16: return 256;
    case 4: return 512;
    case 32: return 1;
    case 256: return 1024;
    default: return status & kPdfOutput ? 256 : status ? 1 : 0;
    }
}

// Runs on the first writeLines of an image. It picks the colour space, the row converter and the
// filter from the image attributes. The filter has to be set before the first row is written,
// because the stream builds its filter chain when data begin.
uint32_t PDLG_PDFImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings& c)
{
    if (!m_document || !m_document->file())
        return 1;
    m_image.reset(new (std::nothrow) QZ_PDFImageXObject());
    if (!m_image || m_image->create(*m_document->file())) {
        m_image.reset();
        return 1;
    }
    const AttributeTable& a = image.attributes();
    const int mode = a.getInt("ColorMode");
    const int interleaving = a.getInt("Interleaving");
    const uint32_t depth = a.getUInt("Depth");
    const uint32_t width = a.getUInt("Width");
    // Indexed rows hold a single sample per pixel, so there are no separate planes to combine.
    if (mode == 3 && interleaving != 0)
        return kUnsupported;
    const RowLayout layout = rowLayout(image);
    m_lineBytes = layout.planeBytes;
    m_stride = layout.stride;
    m_work.clear();
    int space = 0;
    uint16_t bits = 8;
    // Rows go through unchanged unless the image keeps its colours in separate planes
    // (interleaving 1), which PDF cannot take. Those are merged row by row in m_work.
    m_converter = Converter::PassThrough;
    switch (mode) {
    case 0: space = kDeviceGray, bits = 1; break;
    case 1: space = kDeviceGray; break;
    case 2:
        space = kDeviceRGB;
        if (interleaving == 1)
            m_converter = Converter::RgbInterleave;
        else if (interleaving != 0)
            return kUnsupported;
        break;
    case 3:
        if (depth != 4 && depth != 8)
            return kUnsupported;
        space = kIndexed, bits = static_cast<uint16_t>(depth);
        break;
    case 4:
        space = kDeviceCMYK, bits = 1;
        if (interleaving == 1) {
            m_converter = Converter::CmykCombine;
            // Four bits per pixel, rounded up to whole bytes: a width of 5 gives 20 bits and so 3
            // bytes.
            m_lineBytes = (4 * width + 7) / 8;
        } else if (interleaving != 0) {
            return kUnsupported;
        }
        break;
    case 5: space = kDeviceRGB; break;
    default: return kUnsupported;
    }
    if (m_converter == Converter::RgbInterleave)
        m_lineBytes = 3 * width;
    // The work row is allocated once per image. A failed allocation becomes status 1 here instead
    // of an exception leaving the writer.
    if (m_converter != Converter::PassThrough) {
        try {
            m_work.resize(m_lineBytes);
        } catch (const std::bad_alloc&) {
            return 1;
        }
    }
    uint32_t count = 0;
    const uint8_t* table = nullptr;
    // Declared outside the branch because table points into it and must stay valid until describe
    // has run.
    QZ_Palette palette; // the shared table is read once, as a copy
    if (space == kIndexed) {
        palette = image.getPalette();
        count = 255, table = &palette.entries[0][0];
    }
    // PDF/A forbids LZW and needs colours tied to a profile, so the device space is replaced by an
    // ICC-based one, with the image's own profile as its table. Indexed and CMYK images are
    // refused.
    if (pdfaMode()) {
        const QZ_ColorData& profile = image.getColorData();
        if (c.compression == 3 || !profile.data || profile.size == 0)
            return kUnsupported;
        if (mode == 0 || mode == 1)
            space = kICCBasedGray;
        else if (mode == 2 || mode == 5)
            space = kICCBasedRGB;
        else
            return kUnsupported;
        count = profile.size, table = profile.data;
    }
    if (m_image->describe(width, a.getUInt("Length"), bits, space, count, table))
        return 1;
    qz::CompressorParams p {};
    switch (c.compression) {
    case 0: return 0;
    case 1:
    case 2:
        if (mode != 0 || depth != 1)
            return kUnsupported;
        p.word[0] = c.compression == 1 ? 0 : static_cast<uint32_t>(-1);
        return m_image->setFilter(4, &p, nullptr) ? 1 : 0;
    case 3: {
        p.word[0] = c.lzwPredictor ? 2 : 1;
        p.word[1] = c.components;
        p.word[2] = c.bitsPerComponent;
        p.word[3] = 1;
        p.word[4] = 4096;
        // The filter sees the merged rows, not the planes, so the caller's component and bit
        // counts are replaced by 3 samples of 8 bits or 4 samples of 1 bit.
        if (m_converter == Converter::RgbInterleave)
            p.word[1] = 3, p.word[2] = 8;
        else if (m_converter == Converter::CmykCombine)
            p.word[1] = 4, p.word[2] = 1;
        return m_image->setFilter(2, &p, nullptr) ? 1 : 0;
    }
    case 4:
    case 7: return m_image->setFilter(3, nullptr, nullptr) ? 1 : 0;
    case 5: {
        // At least 1, so that the division below is defined for a zero width.
        const uint32_t n = std::max<uint32_t>(m_lineBytes, 1);
        p.word[0] = 6;
        // The largest whole number of rows within 16384 bytes, but no less than one row: rows of
        // 7650 bytes give 15300, and a row of 20000 bytes gives 20000.
        p.word[1] = n * std::max<uint32_t>(1, 16384 / n);
        p.word[2] = 8 | (15u << 16);
        p.word[3] = 3;
        return m_image->setFilter(6, &p, nullptr) ? 1 : 0;
    }
    case 6: {
        if (mode == 0)
            return kUnsupported;
        if (mode == 3 || mode == 4)
            return kUnsupported; // DCT takes 8-bit samples, which indexed and 1-bit CMYK rows are not
        JpegEncodeSettings j;
        j.colourType = mode == 1 ? 0 : 1; // grey or RGB
        JpegEncodeSettings::setDefaults(j);
        // Assigned after setDefaults, which could otherwise overwrite these values. The unsigned
        // sizes are capped at the largest int32_t so that they cannot turn negative, and the
        // stride is multiplied in 64 bits for the same reason.
        j.width = static_cast<int32_t>(std::min<uint32_t>(width, 0x7FFFFFFF));
        j.height = static_cast<int32_t>(std::min<uint32_t>(a.getUInt("Length"), 0x7FFFFFFF));
        j.lineStride = static_cast<int32_t>(std::min<uint64_t>(uint64_t(width) * (mode == 1 ? 1 : 3), 0x7FFFFFFF));
        j.quality = c.jpegQuality;
        j.progressive = c.jpegProgressive ? 1 : 0;
        j.densityX = static_cast<int32_t>(bounded(a.getDouble("XResolution"), 0, 65535));
        j.densityY = static_cast<int32_t>(bounded(a.getDouble("YResolution"), 0, 65535));
        return m_image->setFilter(5, nullptr, &j) ? 1 : 0;
    }
    default: return kUnsupported;
    }
}

uint32_t PDLG_PDFImageWriter::passThrough(QZ_Image& image, uint32_t rows)
{
    const uint8_t* p = image.getPlane(0);
    if (!p)
        return kUnsupported;
    // Rows without padding can go out in a single write. Otherwise each row is written alone, and
    // the step by m_stride skips the padding, which must not reach the stream.
    if (m_lineBytes == m_stride)
        return mapStatus(m_image->write(p, m_lineBytes * rows));
    for (uint32_t r = 0; r < rows; ++r, p += m_stride)
        if (const uint32_t e = m_image->write(p, m_lineBytes))
            return mapStatus(e);
    return 0;
}

uint32_t PDLG_PDFImageWriter::rgbInterleave(QZ_Image& image, uint32_t rows)
{
    const uint8_t* planes[3] = { image.getPlane(0), image.getPlane(1), image.getPlane(2) };
    if (!planes[0] || !planes[1] || !planes[2])
        return kUnsupported;
    if (m_work.empty())
        return 1;
    // beginImage set m_lineBytes to three bytes per pixel, so this recovers the pixel width. The
    // planes have one byte per pixel plus the slack at the row end.
    const uint32_t width = m_lineBytes / 3;
    const uint32_t stride = width + image.rowSlack();
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                m_work[3 * x + k] = planes[k][size_t(r) * stride + x];
        if (const uint32_t e = m_image->write(m_work.data(), m_lineBytes))
            return mapStatus(e);
    }
    return 0;
}

// Packs 1-bit planes into 4 bits per pixel, in the order cyan, magenta, yellow, black. The fourth
// plane may be missing.
uint32_t PDLG_PDFImageWriter::cmykCombine(QZ_Image& image, uint32_t rows)
{
    const uint8_t* planes[4] = { image.getPlane(0), image.getPlane(1), image.getPlane(2), image.getPlane(3) };
    if (!planes[0] || !planes[1] || !planes[2])
        return kUnsupported;
    if (m_work.empty())
        return 1;
    const uint32_t width = image.attributes().getUInt("Width");
    const uint32_t planeBytes = (width + 7) / 8;
    const uint32_t stride = planeBytes + image.rowSlack();
    for (uint32_t r = 0; r < rows; ++r) {
        // The nibbles are ORed in below, so the previous row has to be cleared. This also leaves
        // the unused low nibble at 0 when the width is odd.
        std::fill(m_work.begin(), m_work.end(), 0);
        const size_t row = size_t(r) * stride;
        for (uint32_t b = 0; b < planeBytes; ++b) {
            const uint8_t cyan = planes[0][row + b], magenta = planes[1][row + b], yellow = planes[2][row + b];
            // Without a black plane, black is taken where all three colours are set. Black pixels
            // then lose their other inks: with C, M and Y all 1 the pixel becomes 0001 instead of
            // 1110.
            const uint8_t k = planes[3] ? planes[3][row + b] : static_cast<uint8_t>(cyan & magenta & yellow);
            const uint8_t c = cyan & ~k, m = magenta & ~k, y = yellow & ~k;
            // The width test keeps the padding bits of the last byte out of the row and the index
            // inside m_work.
            for (int bit = 0; bit < 8 && b * 8 + uint32_t(bit) < width; ++bit) {
                const int shift = 7 - bit;
                const uint8_t nibble = static_cast<uint8_t>(((c >> shift) & 1) << 3 | ((m >> shift) & 1) << 2
                    | ((y >> shift) & 1) << 1 | ((k >> shift) & 1));
                const uint32_t pixel = b * 8 + uint32_t(bit);
                // Even pixels take the high nibble. A cyan and magenta pixel (1100) followed by a
                // black one (0001) gives the byte 0xC1.
                m_work[pixel / 2] |= static_cast<uint8_t>(pixel % 2 ? nibble : nibble << 4);
            }
        }
        if (const uint32_t e = m_image->write(m_work.data(), m_lineBytes))
            return mapStatus(e);
    }
    return 0;
}

// Called once per strip, with StripLength rows in the image each time. The first call starts the
// image, even when the strip has no rows.
uint32_t PDLG_PDFImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings& c)
{
    if (!m_image)
        if (const uint32_t r = beginImage(image, c))
            return r;
    const uint32_t rows = image.attributes().getUInt("StripLength");
    if (rows == 0)
        return 0;
    switch (m_converter) {
    case Converter::RgbInterleave: return rgbInterleave(image, rows);
    case Converter::CmykCombine: return cmykCombine(image, rows);
    default: return passThrough(image, rows);
    }
}

// Computes where the image lies on the page, widens the content box and places the image, after
// which the next writeLines starts a new one.
uint32_t PDLG_PDFImageWriter::endImage(QZ_Image& image, const QZ_CompressionSettings& c)
{
    if (!m_document || !m_image || !m_image->image() || !m_document->contents() || !m_document->contents()->contents())
        return 1;
    const AttributeTable& a = image.attributes();
    double rx = a.getDouble("XResolution"), ry = a.getDouble("YResolution");
    m_document->resolutionText = std::to_string(static_cast<int32_t>(bounded(rx, INT32_MIN, INT32_MAX)));
    // Other compressions leave the text as an earlier image of the page set it.
    if (c.compression == 1 || c.compression == 4 || c.compression == 7)
        m_document->compressionText = "8";
    else if (c.compression == 2)
        m_document->compressionText = "7";
    // One missing resolution is taken from the other, so only an image with neither is refused
    // below.
    if (rx == 0)
        rx = ry;
    if (ry == 0)
        ry = rx;
    // A resolution that is not a positive number cannot size the image on the page.
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry))
        return kUnsupported;
    const PDLG_Matrix identity;
    const PDLG_Matrix& m = pageMatrix ? *pageMatrix : identity;
    const PDLG_Point p = m.transform({ a.getDouble("XOrigin"), a.getDouble("YOrigin") });
    // The origin is the top left corner, and the image extends to the right and downwards. At 300
    // dpi, 2550 by 3300 pixels measure 612 by 792 points, so an origin at (0, 792) puts the
    // opposite corner at (612, 0).
    const PDLG_Point q { p.x + a.getUInt("Width") * 72.0 / rx, p.y - a.getUInt("Length") * 72.0 / ry };
    // Corners the placement's numbers cannot show leave the image off the page.
    for (const double v : { p.x, p.y, q.x, q.y })
        if (!std::isfinite(static_cast<float>(v)))
            return kUnsupported;
    m_document->extendContentBox(p.x, p.y);
    m_document->extendContentBox(q.x, q.y);
    const uint32_t r
        = m_document->contents()->placeImage(static_cast<float>(p.x), static_cast<float>(q.y), rx, ry, *m_image);
    m_image.reset();
    m_work.clear();
    return mapStatus(r);
}

// Every text is tried even after a failure, and the codes are ORed, so callers should test the
// result only for zero.
uint32_t PDFContentOperations::lines(std::initializer_list<std::string> texts) const
{
    PDFPageContents* s = stream();
    if (!s)
        return 1;
    uint32_t r = 0;
    for (const std::string& t : texts)
        r |= s->writeLine(t);
    return r;
}

namespace {
// Narrows to float first, so coordinates carry float precision before they get their five
// decimals.
std::string f5(double v)
{
    return fmt5(static_cast<float>(v));
}
} // namespace

uint32_t PDLG_PDFPageWriter::setFillColor(const PDLG_ColorRecord& c)
{
    return lines({ f5(c.red) + " " + f5(c.green) + " " + f5(c.blue) + " rg" }) ? 1 : 0;
}

uint32_t PDLG_PDFPageWriter::setStrokeColor(const PDLG_ColorRecord& c)
{
    return lines({ f5(c.red) + " " + f5(c.green) + " " + f5(c.blue) + " RG" }) ? 1 : 0;
}

uint32_t PDLG_PDFPageWriter::setLineWidth(double inches)
{
    return lines({ f5(inches * 72) + " w" }) ? 1 : 0;
}

uint32_t PDLG_PDFPageWriter::setDashPattern(const PDLG_DashRecord& dash)
{
    PDFPageContents* s = stream();
    if (!s)
        return 1;
    // Zero lengths, or more than 20, give the empty array with phase 0, which PDF draws as a solid
    // line. Lengths and phase are converted from inches to points.
    const bool solid = dash.count == 0 || dash.count > 20;
    uint32_t r = s->writeLine("[");
    for (uint16_t i = 0; !solid && i < dash.count && r == 0; ++i)
        r |= s->writeLine(f5(dash.lengths[i] * 72) + " ");
    r |= s->writeLine("] " + f5(solid ? 0 : dash.phase * 72) + " d");
    return r ? 1 : 0;
}

// Ends a path with the operator for paintMode: 1 strokes, 2 fills by the even-odd rule, 3 does
// both and 4 selects the path for clipping. Any other mode writes nothing and succeeds.
uint32_t PDLG_PDFGeometricShapeWriter::rurorPath()
{
    static const char* const ops[] = { nullptr, "S", "f*", "B*", "W" };
    if (!m_holder)
        return 1;
    if (paintMode < 1 || paintMode > 4)
        return 0;
    return lines({ ops[paintMode] }) ? 256 : 0;
}

// Opens a subpath. drawPolyline and drawBezier write only continuing operators, so a current point
// must exist in the stream before them.
uint32_t PDLG_PDFGeometricShapeWriter::moveToStart()
{
    if (!m_holder)
        return 1;
    const PDLG_Point p = map(figureStart);
    return lines({ " " + f5(p.x) + " " + f5(p.y) + " m" }) ? 256 : 0;
}

uint32_t PDLG_PDFGeometricShapeWriter::drawPolyline(PDLG_PolylinePath& path)
{
    if (!m_holder)
        return 1;
    PDLG_Point point;
    // The first point is also drawn to with a line, from wherever the path stands. currentPoint
    // keeps the unmapped coordinates, since drawArc maps it itself.
    for (bool more = path.firstPoint(point); more; more = path.nextPoint(point)) {
        const PDLG_Point p = map(point);
        currentPoint = point;
        if (lines({ " " + f5(p.x) + " " + f5(p.y) + " l" }))
            return 256;
    }
    return 0;
}

uint32_t PDLG_PDFGeometricShapeWriter::drawRectangle(const PDLG_Point& c0, const PDLG_Point& c1)
{
    if (!m_holder)
        return 1;
    const PDLG_Point p = map(c0);
    // The re operator wants width and height, not a second corner. The extent is mapped as a
    // vector by subtracting the mapped origin, which removes the page offset. At 72 points per
    // inch, corners (1, 1) and (3, 2) give a width of 144 and a height of 72.
    const PDLG_Point v = map({ c1.x - c0.x, c1.y - c0.y });
    const PDLG_Point o = map({ 0, 0 });
    return lines({ f5(p.x) + " " + f5(p.y) + " " + f5(v.x - o.x) + " " + f5(v.y - o.y) + " re" }) ? 256 : 0;
}

// Approximates the arc by four Bézier curves of a quarter of the sweep each. Both points are
// already in page points, and the path must stand at from, as only the curve operators are
// written.
uint32_t PDLG_PDFGeometricShapeWriter::arcToCurves(const PDLG_Point& from, const PDLG_Point& c, double sweep)
{
    const double vx = from.x - c.x, vy = from.y - c.y;
    const double r = std::hypot(vx, vy);
    // A radius of practically zero draws nothing and succeeds; it would otherwise be a divisor
    // below.
    if (std::fabs(r) < 0.000001)
        return 0;
    // A zero sweep stands for the full circle, and it also must not reach the division by sn.
    if (std::fabs(sweep) < 0.000001)
        sweep = static_cast<float>(2 * M_PI);
    // Rounding can push the ratio just past 1, where acos has no result, hence the clamp. acos
    // covers only the upper half turn, so the sign comes from vy.
    double theta = std::acos(std::clamp(vx / r, -1.0, 1.0));
    if (vy < 0)
        theta = -theta;
    // Half the angle of one segment. The control points are worked out for an arc lying
    // symmetrically about the x axis, from -phi to phi. For a full circle phi is 45 degrees, and
    // the first control point is about (1.0976, -0.3166).
    const double phi = sweep / 8;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double k = (1 - cs) * (cs - 3) / (3 * sn);
    const PDLG_Point unit[3] = { { (4 - cs) / 3, k }, { (4 - cs) / 3, -k }, { cs, sn } };
    for (int segment = 0; segment < 4; ++segment) {
        // The middle angle of the segment, by which the symmetric arc is turned into place. In a
        // full circle starting at angle 0, the first control point lands at about (1, 0.5523)
        // times the radius from the centre.
        const double alpha = theta + phi + segment * sweep / 4;
        const double ca = std::cos(alpha), sa = std::sin(alpha);
        std::string text = " ";
        for (const PDLG_Point& u : unit)
            text += f5(r * ca * u.x - r * sa * u.y + c.x) + " " + f5(r * sa * u.x + r * ca * u.y + c.y) + " ";
        text += "c";
        if (lines({ text }))
            return 256;
    }
    return 0;
}

uint32_t PDLG_PDFGeometricShapeWriter::drawCircle(double radiusInches, const PDLG_Point& centre)
{
    if (!m_holder)
        return 1;
    const PDLG_Point c = map(centre);
    // The radius is only scaled to points and does not pass through the matrix, so a scaling page
    // transform moves the centre but leaves the size of the circle alone.
    const PDLG_Point from { c.x + radiusInches * 72, c.y };
    if (lines({ " " + f5(from.x) + " " + f5(from.y) + " m" }))
        return 256;
    return arcToCurves(from, c, static_cast<float>(2 * M_PI));
}

uint32_t PDLG_PDFGeometricShapeWriter::drawArc(const PDLG_Point& centre, double sweep)
{
    if (!m_holder)
        return 1;
    const uint32_t r = arcToCurves(map(currentPoint), map(centre), sweep);
    // The curve is drawn in page space, but currentPoint is kept in unmapped coordinates. Under a
    // mirrored matrix the same turn runs the other way there, so the sign flips to keep the end
    // point matching the drawn arc.
    const double turn = pageMatrix && pageMatrix->isMirrored() ? -sweep : sweep;
    const double dx = currentPoint.x - centre.x, dy = currentPoint.y - centre.y;
    currentPoint = { centre.x + dx * std::cos(turn) - dy * std::sin(turn),
        centre.y + dx * std::sin(turn) + dy * std::cos(turn) };
    return r;
}

uint32_t PDLG_PDFGeometricShapeWriter::drawBezier(const PDLG_Point& p1, const PDLG_Point& p2, const PDLG_Point& p3)
{
    if (!m_holder)
        return 1;
    const PDLG_Point a = map(p1), b = map(p2), c = map(p3);
    return lines({ " " + f5(a.x) + " " + f5(a.y) + " " + f5(b.x) + " " + f5(b.y) + " " + f5(c.x) + " " + f5(c.y) + " c" })
        ? 256
        : 0;
}

uint32_t PDLG_PDFTextWriter::drawText(const QZ_Text& text)
{
    if (!m_holder)
        return 1;
    // A holder without a stream (no page begun) fails the write like a failed output.
    PDFPageContents* s = stream();
    if (!s)
        return 256;
    // Only the position goes through the matrix; the font size is scaled by 72 alone, so the text
    // stays upright on a rotated page.
    const PDLG_Point p = pageMatrix ? pageMatrix->transform(text.position) : text.position;
    // The order is fixed by PDF: font and position must be set inside the BT and ET pair before Tj
    // shows the string, which stands in front of its operator.
    uint32_t r = s->writeLine("BT");
    r |= s->selectFont("F1", static_cast<float>(text.fontSize * 72));
    r |= s->writeLine(" " + f5(p.x) + " " + f5(p.y) + " Td");
    r |= s->writeLiteral(text.text);
    r |= s->writeLine(" Tj");
    r |= s->writeLine("ET");
    return r ? 256 : 0;
}

} // namespace qzpdf
