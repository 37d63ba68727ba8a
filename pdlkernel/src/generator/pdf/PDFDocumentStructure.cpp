#include "PDFDocumentStructure.h"

#include "PDFCrossReferenceTable.h"
#include "PDFSecurity.h"
#include "PDFStream.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

namespace qzpdf {

namespace {

const char* const kPageKeys[] = { "Type", "MediaBox", "Parent", "Resources", "Contents", "CropBox", "Rotate", "Thumb",
    "Annots", "Beads", "Duration", "Hidden", "Transition", "AA", "PieceInfo", "LastModified", "SeparationInfo", "ArtBox",
    "TrimBox", "BleedBox", "ID", "PZ", "UserUnit", "" };
const char* const kPagesKeys[] = { "Type", "Kids", "Count", "Parent", "MediaBox", "Resources", "CropBox", "Rotate",
    "Duration", "Hidden", "Transition", "AA", "" };
const char* const kCatalogKeys[] = { "Type", "Dests", "Outlines", "Pages", "Threads", "AcroForm", "Names", "OpenAction",
    "PageMode", "URI", "ViewerPreferences", "PagesLabels", "PageLayout", "JavaScript", "StructTreeRoot", "SpiderInfo",
    "DefaultGray", "DefaultRGB", "MarkInfo", "Metadata", "" };
const char* const kInfoKeys[] = { "Author", "CreationDate", "ModDate", "Creator", "Producer", "Title", "Subject",
    "Keywords", "Trapped", "QelScanApplicationSelectorString", "QelScanCompression", "QelIdentificationNumberString",
    "QelScanModel", "QelScanResolution", "QelScanJobDescription", "QelScanHostComputer", "QelScanImageLogic",
    "QelImageTagOrientation", "" };
const char* const kTrailerKeys[] = { "Size", "Prev", "Root", "Info", "ID", "Encrypt", "" };

void setTypeName(PDFSlots& slots, const char* name)
{
    slots["Type"] = pdfNew<PDFName>(name);
}

std::string g_fixedIdentifier;

} // namespace

PDFPage::PDFPage() : slots(kPageKeys)
{
    setTypeName(slots, "Page");
}

uint32_t PDFPage::addContents(const ObjRef& reference)
{
    ObjRef& contents = slots["Contents"];
    if (!contents) {
        contents = reference;
        return 0;
    }
    if (contents->isArray())
        return static_cast<PDFArray*>(contents.get())->append(reference);
    auto array = pdfNew<PDFArray>();
    if (!array)
        return kPdfAlloc;
    array->append(contents);
    array->append(reference);
    contents = array;
    return 0;
}

uint32_t PDFPage::setRotation(int code)
{
    ObjRef& rotate = slots["Rotate"];
    if (!rotate) {
        rotate = pdfNew<PDFInteger>(0);
        if (!rotate)
            return kPdfAlloc;
    }
    static const int degrees[] = { 0, 90, 180, 270 };
    if (code >= 0 && code <= 3)
        static_cast<PDFInteger*>(rotate.get())->value = degrees[code];
    return 0;
}

uint32_t PDFPage::setPZ(float value)
{
    ObjRef& pz = slots["PZ"];
    if (!pz) {
        pz = pdfNew<PDFNumber>();
        if (!pz)
            return kPdfAlloc;
    }
    static_cast<PDFNumber*>(pz.get())->value = value;
    return 0;
}

PDFRef<PDFPagesTree> PDFPage::parent() const
{
    return PDFRef<PDFPagesTree>::share(dynamic_cast<PDFPagesTree*>(slots.get("Parent").get()));
}

ObjRef PDFPage::inherited(const char* key) const
{
    if (slots.get(key))
        return slots.get(key);
    for (PDFRef<PDFPagesTree> node = parent(); node; node = node->parent())
        if (node->slots.get(key))
            return node->slots.get(key);
    return {};
}

uint32_t PDFPage::writeIndirect(PDFCrossReferenceTable& writer)
{
    ObjRef parentNode = slots.get("Parent");
    if (!parentNode)
        return kPdfMissing;
    if (parentNode->number == 0)
        if (const uint32_t r = parentNode->registerObject(writer, 0))
            return r;
    // A Contents array is written directly; only a lone stream gets a number.
    ObjRef contents = slots.get("Contents");
    if (contents && contents->number == 0 && !contents->isArray())
        if (const uint32_t r = contents->registerObject(writer, 0))
            return r;
    return PDFObject::writeIndirect(writer);
}

PDFPagesTree::PDFPagesTree() : slots(kPagesKeys)
{
    setTypeName(slots, "Pages");
}

uint32_t PDFPagesTree::reset(uint32_t objectNumber)
{
    if (!slots["Type"]) {
        setTypeName(slots, "Pages");
        if (!slots["Type"])
            return kPdfAlloc;
    }
    number = objectNumber;
    slots["Kids"] = pdfNew<PDFArray>();
    if (!slots["Count"])
        slots["Count"] = pdfNew<PDFInteger>(0);
    if (!slots["Kids"] || !slots["Count"])
        return kPdfAlloc;
    static_cast<PDFInteger*>(slots["Count"].get())->value = 0;
    return 0;
}

int32_t PDFPagesTree::count() const
{
    const auto* c = static_cast<const PDFInteger*>(slots.get("Count").get());
    return c ? c->value : 0;
}

PDFRef<PDFPagesTree> PDFPagesTree::parent() const
{
    return PDFRef<PDFPagesTree>::share(dynamic_cast<PDFPagesTree*>(slots.get("Parent").get()));
}

uint32_t PDFPagesTree::addKid(const ObjRef& kid, PDFCrossReferenceTable& writer)
{
    if (!kid)
        return 0;
    if (!slots["Kids"] || !slots["Count"])
        if (reset(0))
            return kPdfMissing;
    int32_t weight = 1;
    if (auto* node = dynamic_cast<PDFPagesTree*>(kid.get())) {
        weight = node->count();
        node->slots["Parent"] = ObjRef::share(this);
    } else if (auto* page = dynamic_cast<PDFPage*>(kid.get())) {
        page->slots["Parent"] = ObjRef::share(this);
    }
    if (const uint32_t r = kid->registerObject(writer, 0))
        return r;
    ObjRef reference = referenceTo(*kid);
    if (!reference)
        return kPdfAlloc;
    if (const uint32_t r = static_cast<PDFArray*>(slots["Kids"].get())->append(reference))
        return r;
    for (PDFRef<PDFPagesTree> node = PDFRef<PDFPagesTree>::share(this); node; node = node->parent())
        static_cast<PDFInteger*>(node->slots["Count"].get())->value += weight;
    return 0;
}

uint32_t PDFPagesTree::registerObject(PDFCrossReferenceTable& writer, uint32_t offset)
{
    if (!slots["Kids"] || !slots["Count"])
        if (reset(0))
            return kPdfMissing;
    if (!slots["Parent"]) {
        PDFTrailer* trailer = writer.trailer();
        PDFRef<PDFCatalog> catalog = trailer ? trailer->root() : PDFRef<PDFCatalog>();
        if (!catalog)
            return kPdfAlloc;
        catalog->slots["Pages"] = ObjRef::share(this);
    }
    return PDFObject::registerObject(writer, offset);
}

PDFCatalog::PDFCatalog() : slots(kCatalogKeys)
{
    setTypeName(slots, "Catalog");
}

uint32_t PDFCatalog::setPageLayout(int code)
{
    static const char* const names[] = { nullptr, "OneColumn", "TwoColumnLeft", "TwoColumnRight" };
    if (code < 1 || code > 3) {
        slots["PageLayout"].reset();
        return 0;
    }
    slots["PageLayout"] = pdfNew<PDFName>(names[code]);
    return slots["PageLayout"] ? 0 : kPdfAlloc;
}

uint32_t PDFCatalog::setPageMode(int code)
{
    static const char* const names[] = { nullptr, "UseOutlines", "UseThumbs", "FullScreen" };
    if (code < 1 || code > 3) {
        slots["PageMode"].reset();
        return 0;
    }
    slots["PageMode"] = pdfNew<PDFName>(names[code]);
    return slots["PageMode"] ? 0 : kPdfAlloc;
}

uint32_t PDFCatalog::setViewerPreferences(uint32_t flags)
{
    auto d = pdfNew<PDFDictionary>();
    if (!d)
        return kPdfAlloc;
    slots["ViewerPreferences"] = d;
    static const char* const keys[] = { "HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow", "CenterWindow" };
    for (int bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit))
            if (const uint32_t r = d->addBoolean(keys[bit], 1))
                return r;
    if (flags & 0x20)
        if (const uint32_t r = d->addName("NonFullScreenPageMode", "UseThumbs"))
            return r;
    if (flags & 0x40)
        return d->addName("Direction", "R2L");
    return 0;
}

uint32_t PDFCatalog::setMarked()
{
    if (!pdfaMode())
        return 0;
    auto d = pdfNew<PDFDictionary>();
    if (!d)
        return kPdfAlloc;
    if (const uint32_t r = d->addBoolean("Marked", 1))
        return r;
    slots["MarkInfo"] = d;
    return 0;
}

uint32_t PDFCatalog::setMetadata(PDFCrossReferenceTable& writer, const std::string& xml)
{
    if (!pdfaMode())
        return 0;
    auto placeholder = pdfNew<PDFObject>();
    if (!placeholder)
        return kPdfAlloc;
    slots["Metadata"] = placeholder;
    if (auto stream = pdfNew<PDFStream>()) {
        stream->attachWriter(&writer);
        uint32_t r = stream->setLength(static_cast<int32_t>(xml.size()));
        r |= stream->setTypeName("Metadata");
        r |= stream->setSubtypeName("XML");
        r |= stream->write(reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size()));
        if (r)
            return r;
    }
    // Beginning the placeholder ends the metadata stream; the catalog names the stream, one
    // number below.
    return placeholder->writeIndirect(writer);
}

uint32_t PDFCatalog::writeEntries(PDFCrossReferenceTable& writer)
{
    if (pdfaMode() && slots["Metadata"] && slots["Metadata"]->number > 0) {
        auto reference = pdfNew<PDFIndirectReference>(slots["Metadata"]->number - 1);
        if (!reference)
            return kPdfAlloc;
        slots["Metadata"] = reference;
    }
    return slots.write(writer);
}

PDFInfo::PDFInfo() : slots(kInfoKeys) { }

uint32_t PDFInfo::setText(const char* key, const std::string& text)
{
    auto s = pdfNew<PDFString>(text);
    if (!s)
        return kPdfAlloc;
    slots[key] = s;
    return 0;
}

PDFTrailer::PDFTrailer() : slots(kTrailerKeys) { }

uint32_t PDFTrailer::prepare(uint32_t size)
{
    if (!slots["Size"])
        slots["Size"] = pdfNew<PDFInteger>(0);
    if (!slots["Size"])
        return kPdfAlloc;
    static_cast<PDFInteger*>(slots["Size"].get())->value = static_cast<int32_t>(size);
    for (const char* key : { "Root", "Info", "ID", "Encrypt" })
        slots[key].reset();
    slots["Root"] = pdfNew<PDFCatalog>();
    return slots["Root"] ? 0 : kPdfAlloc;
}

PDFRef<PDFCatalog> PDFTrailer::root() const
{
    return PDFRef<PDFCatalog>::share(dynamic_cast<PDFCatalog*>(slots.get("Root").get()));
}

PDFRef<PDFInfo> PDFTrailer::info() const
{
    return PDFRef<PDFInfo>::share(dynamic_cast<PDFInfo*>(slots.get("Info").get()));
}

uint32_t PDFTrailer::writeEntries(PDFCrossReferenceTable& writer)
{
    slots["Prev"].reset();
    return slots.write(writer);
}

uint32_t PDFTrailer::makeID()
{
    const std::string id = newFileIdentifier();
    auto array = pdfNew<PDFArray>();
    if (!array)
        return kPdfAlloc;
    for (int k = 0; k < 2; ++k) {
        auto s = pdfNew<PDFString>(id);
        if (!s)
            return kPdfAlloc;
        s->setHexForm(1);
        if (const uint32_t r = array->append(s))
            return r;
    }
    slots["ID"] = array;
    return 0;
}

uint32_t PDFTrailer::setupEncryption(uint8_t* fileKey, const std::string& user, const std::string& owner, int32_t permissions)
{
    slots["Encrypt"].reset();
    if (permissions == -4 && user.empty() && owner.empty())
        return 0;
    auto encryption = pdfNew<PDFEncryption>();
    if (!encryption)
        return kPdfAlloc;
    slots["Encrypt"] = encryption;
    if (!slots["ID"])
        if (const uint32_t r = makeID())
            return r;
    auto* ids = static_cast<PDFArray*>(slots["ID"].get());
    auto first = PDFRef<PDFString>::share(dynamic_cast<PDFString*>(ids->item(0).get()));
    if (const uint32_t r = encryption->build(fileKey, user, owner, permissions, first)) {
        slots["Encrypt"].reset();
        return r;
    }
    return 0;
}

void setFileIdentifierForTesting(const std::string& sixteenBytes)
{
    g_fixedIdentifier = sixteenBytes;
}

std::string newFileIdentifier()
{
    if (g_fixedIdentifier.size() == 16)
        return g_fixedIdentifier;
    // Fresh bytes per document, so that documents sharing a password share no key stream.
    static uint64_t counter = 0;
    uint8_t seed[48] {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(seed), 32);
    if (!random) {
        std::random_device device;
        for (int k = 0; k < 32; ++k)
            seed[k] = static_cast<uint8_t>(device());
    }
    const uint64_t now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const uint64_t n = ++counter;
    std::memcpy(seed + 32, &now, 8);
    std::memcpy(seed + 40, &n, 8);
    uint8_t digest[16];
    MD5Algorithm().hash(seed, sizeof seed, digest);
    return std::string(reinterpret_cast<char*>(digest), 16);
}

} // namespace qzpdf
