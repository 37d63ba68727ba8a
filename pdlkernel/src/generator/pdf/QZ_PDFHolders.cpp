/*
 * Passes the PDF writers' calls on to counted objects of the PDF object model. The attach calls,
 * and create for contents and images, need a QZ_PDFCrossReferenceTable that has been opened; later
 * calls work on the object held and answer kPdfMissing without one, unless they have nothing to
 * do. Pages flow into QZ_PDFPagesTree, which writes full nodes while the document grows and leaves
 * the rest to finish. Results are status codes with 0 for success.
 */
#include "generator/pdf/QZ_PDFHolders.h"

#include <cstring>
#include <utility>

namespace qzpdf {

// A null stream is no error: the answer is 0, but the holder stays empty, so file() gives null and
// later calls report kPdfMissing. The former table is destroyed first in every case, so a pages
// tree attached to it must be attached again.
uint32_t QZ_PDFCrossReferenceTable::open(std::ostream* stream, const char* lineEnd)
{
    m_file.reset();
    if (!stream)
        return 0;
    m_file.reset(new (std::nothrow) PDFCrossReferenceTable());
    if (!m_file)
        return kPdfAlloc;
    // A table that failed to open is dropped, so file() does not hand out a half-opened one.
    if (const uint32_t r = m_file->open(stream, lineEnd)) {
        m_file.reset();
        return r;
    }
    return 0;
}

uint32_t QZ_PDFCrossReferenceTable::setSecurity(const std::string& user, const std::string& owner, uint32_t permissions)
{
    if (!m_file)
        return kPdfMissing;
    // Only the low six bits of the caller's value count; the rest are forced to one, which makes
    // the number negative. Permissions 4 becomes 0xFFFFFFC4, passed on as -60.
    return m_file->setEncryption(user, owner, static_cast<int32_t>(permissions | 0xFFFFFFC0u));
}

uint32_t QZ_PDFCrossReferenceTable::close()
{
    return m_file ? m_file->close() : kPdfMissing;
}

// Starts again with a single empty node and no pages counted. The table is borrowed, not owned,
// and must outlive the tree's use of it.
uint32_t QZ_PDFPagesTree::attach(QZ_PDFCrossReferenceTable& file)
{
    m_node.reset();
    m_pages = 0;
    m_file = file.file();
    if (!m_file)
        return kPdfMissing;
    m_node = pdfNew<PDFPagesTree>();
    if (!m_node)
        return kPdfAlloc;
    return m_node->reset(0);
}

// Despite the name, the node is not registered here; addPage does that. A node whose reset failed
// is still returned, so result has to be tested before the node is used.
PDFRef<PDFPagesTree> QZ_PDFPagesTree::newRegisteredNode(uint32_t& result)
{
    auto node = pdfNew<PDFPagesTree>();
    if (!node) {
        result = kPdfAlloc;
        return node;
    }
    result = node->reset(0);
    return node;
}

// Keeps m_node at the leaf that takes the next page. The climb leaves full nodes behind, its
// threshold growing tenfold per level because count() covers the pages below a node; the descent
// then makes fresh nodes down to leaf level. Page 11 finds a leaf of 10 without a parent, so a new
// root gets that leaf and an empty branch as kids. Page 21 climbs to the root (20 pages, below
// 100) and gets one new leaf there.
uint32_t QZ_PDFPagesTree::addPage(const PDFRef<PDFPage>& page)
{
    if (!m_node || !m_file)
        return kPdfMissing;
    if (!page)
        return kPdfMissing;
    uint32_t threshold = 10;
    while (static_cast<uint32_t>(m_node->count()) >= threshold) {
        PDFRef<PDFPagesTree> parent = m_node->parent();
        if (!parent)
            break;
        // The parent is registered first, since the written node refers to it by object number.
        if (const uint32_t r = parent->registerObject(*m_file, 0))
            return r;
        if (const uint32_t r = m_node->writeIndirect(*m_file))
            return r;
        m_node = parent;
        threshold *= 10;
    }
    if (static_cast<uint32_t>(m_node->count()) >= threshold) {
        // The root is full: a new root above it, with a fresh branch beside it.
        uint32_t r = 0;
        PDFRef<PDFPagesTree> root = newRegisteredNode(r);
        if (r)
            return r;
        r = root->registerObject(*m_file, 0);
        r |= root->addKid(m_node, *m_file);
        if (r)
            return r;
        if (const uint32_t e = m_node->writeIndirect(*m_file))
            return e;
        PDFRef<PDFPagesTree> branch = newRegisteredNode(r);
        if (r)
            return r;
        r = branch->registerObject(*m_file, 0);
        r |= root->addKid(branch, *m_file);
        if (r)
            return r;
        m_node = branch;
    }
    // Runs once for each level between m_node and the leaves: one new node from threshold 100, two
    // from 1000.
    while (threshold > 10) {
        threshold /= 10;
        uint32_t r = 0;
        PDFRef<PDFPagesTree> node = newRegisteredNode(r);
        if (r)
            return r;
        r = node->registerObject(*m_file, 0);
        r |= m_node->addKid(node, *m_file);
        if (r)
            return r;
        m_node = node;
    }
    if (const uint32_t r = page->registerObject(*m_file, 0))
        return r;
    if (const uint32_t r = m_node->addKid(page, *m_file))
        return r;
    ++m_pages;
    return 0;
}

uint32_t QZ_PDFPagesTree::finish()
{
    if (!m_node || !m_file)
        return kPdfMissing;
    // Only the path from the current leaf to the root is still unwritten, as addPage wrote each
    // node it left.
    for (PDFRef<PDFPagesTree> node = m_node; node; node = node->parent()) {
        if (PDFRef<PDFPagesTree> parent = node->parent())
            if (const uint32_t r = parent->registerObject(*m_file, 0))
                return r;
        if (const uint32_t r = node->writeIndirect(*m_file))
            return r;
    }
    return 0;
}

uint32_t QZ_PDFCatalog::attach(QZ_PDFCrossReferenceTable& file)
{
    m_catalog.reset();
    if (!file.file() || !file.file()->trailer())
        return kPdfMissing;
    m_catalog = file.file()->trailer()->root();
    return m_catalog ? 0 : kPdfAlloc;
}

uint32_t QZ_PDFCatalog::setMarked()
{
    // The mode test comes first, so outside PDF/A the call succeeds even on an unattached holder.
    if (!pdfaMode())
        return 0;
    return m_catalog ? m_catalog->setMarked() : kPdfMissing;
}

uint32_t QZ_PDFCatalog::setMetadata(QZ_PDFCrossReferenceTable& file, const std::string& xml)
{
    if (!pdfaMode())
        return 0;
    if (!m_catalog || !file.file())
        return kPdfMissing;
    return m_catalog->setMetadata(*file.file(), xml);
}

uint32_t QZ_PDFCatalog::setPageLayout(int code)
{
    return m_catalog ? m_catalog->setPageLayout(code) : kPdfMissing;
}

uint32_t QZ_PDFCatalog::setPageMode(int code)
{
    return m_catalog ? m_catalog->setPageMode(code) : kPdfMissing;
}

uint32_t QZ_PDFCatalog::setViewerPreferences(uint32_t flags)
{
    return m_catalog ? m_catalog->setViewerPreferences(flags) : kPdfMissing;
}

uint32_t QZ_PDFPage::create()
{
    m_page = pdfNew<PDFPage>();
    return m_page ? 0 : kPdfAlloc;
}

uint32_t QZ_PDFPage::setRotation(int code)
{
    if (!m_page)
        return kPdfMissing;
    return m_page->setRotation(code == 1 ? 3 : code == 3 ? 1 : code);
}

uint32_t QZ_PDFPage::setBox(bool media, float x0, float y0, float x1, float y1)
{
    if (!m_page)
        return kPdfMissing;
    ObjRef box = media ? m_page->inheritedMediaBox() : m_page->inheritedCropBox();
    // A box that is missing, or is an object the cast below could not take, is replaced by a new
    // array; an array found is refilled in place.
    if (!box || !box->isArray()) {
        auto own = pdfNew<PDFArray>();
        if (!own)
            return kPdfAlloc;
        if (media)
            m_page->setMediaBox(own);
        else
            m_page->setCropBox(own);
        box = own;
    }
    return static_cast<PDFArray*>(box.get())->setFourNumbers(x0, y0, x1, y1);
}

uint32_t QZ_PDFPageContents::placeImage(
    float x, float y, double xResolution, double yResolution, QZ_PDFImageXObject& image)
{
    if (!m_contents || !image.image())
        return kPdfMissing;
    return m_contents->placeImage(x, y, xResolution, yResolution, *image.image());
}

uint32_t QZ_PDFPage::setZoom(float factor)
{
    return m_page ? m_page->setPZ(factor) : kPdfMissing;
}

uint32_t QZ_PDFPage::write(QZ_PDFCrossReferenceTable& file)
{
    if (!m_page || !file.file())
        return kPdfMissing;
    return m_page->writeIndirect(*file.file());
}

uint32_t QZ_PDFPageContents::create(QZ_PDFCrossReferenceTable& file, QZ_PDFPage& page)
{
    m_contents.reset();
    if (!file.file())
        return kPdfMissing;
    m_contents = pdfNew<PDFPageContents>();
    if (!m_contents)
        return kPdfAlloc;
    return m_contents->attach(file.file(), page.page());
}

uint32_t QZ_PDFImageXObject::create(QZ_PDFCrossReferenceTable& file)
{
    m_image.reset();
    if (!file.file())
        return kPdfMissing;
    m_image = pdfNew<PDFImageXObject>();
    if (!m_image)
        return kPdfMissing;
    return m_image->attachWriter(file.file());
}

uint32_t QZ_PDFImageXObject::describe(
    uint32_t width, uint32_t height, uint16_t bits, int colourSpace, uint32_t count, const uint8_t* table)
{
    return m_image ? m_image->describe(width, height, bits, colourSpace, count, table) : kPdfMissing;
}

uint32_t QZ_PDFImageXObject::setFilter(int kind, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg)
{
    return m_image ? m_image->addFilter(kind, params, jpeg) : kPdfMissing;
}

uint32_t QZ_PDFImageXObject::write(const uint8_t* bytes, uint32_t count)
{
    return m_image ? m_image->write(bytes, count) : kPdfMissing;
}

uint32_t QZ_PDFInfo::attach(QZ_PDFCrossReferenceTable& file)
{
    m_info.reset();
    PDFCrossReferenceTable* f = file.file();
    if (!f || !f->trailer())
        return kPdfMissing;
    PDFTrailer& trailer = *f->trailer();
    // An info dictionary the trailer already has is shared, so set adds to its entries.
    m_info = trailer.info();
    if (!m_info) {
        m_info = pdfNew<PDFInfo>();
        if (!m_info)
            return kPdfAlloc;
        trailer.setInfo(m_info);
    }
    // PDF/A wants an identifier; an encrypted file has one already.
    if (pdfaMode() && !trailer.slots["ID"]) {
        auto ids = trailer.newID();
        return ids ? trailer.setID(ids) : kPdfAlloc;
    }
    return 0;
}

uint32_t QZ_PDFInfo::set(const char* key, const std::string& text)
{
    if (!m_info)
        return kPdfMissing;
    using Setter = uint32_t (PDFInfo::*)(const PDFRef<PDFString>&);
    // Keys with a setter of their own. Any other key, compared with case, goes to setText as it
    // is; a null key skips strcmp, which could not take it.
    static constexpr std::pair<const char*, Setter> kNamed[] = { { "Author", &PDFInfo::setAuthor },
        { "CreationDate", &PDFInfo::setCreationDate }, { "Creator", &PDFInfo::setCreator },
        { "Producer", &PDFInfo::setProducer }, { "Title", &PDFInfo::setTitle }, { "Subject", &PDFInfo::setSubject },
        { "Keywords", &PDFInfo::setKeywords } };
    for (const auto& [name, setter] : kNamed)
        if (key && std::strcmp(key, name) == 0)
            return ((*m_info).*setter)(pdfNew<PDFString>(text));
    return m_info->setText(key, text);
}

uint32_t QZ_PDFInfo::write(QZ_PDFCrossReferenceTable& file)
{
    if (!m_info || !file.file())
        return kPdfMissing;
    return m_info->writeIndirect(*file.file());
}

} // namespace qzpdf
