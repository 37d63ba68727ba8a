#include "generator/pdf/PDFDocumentStructure.h"

#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFSecurity.h"
#include "generator/pdf/PDFStream.h"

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

using K = PDFReadKind;
const K kPageReaders[] = { K::Name, K::Array, K::PagesNode, K::Resources, K::Any, K::Array, K::Integer, K::Stream,
    K::Array, K::Array, K::Number, K::Boolean, K::Dictionary, K::Dictionary, K::Dictionary, K::String, K::Dictionary,
    K::Array, K::Array, K::Array, K::String, K::Number, K::Number, K::Any };
const K kPagesReaders[] = { K::Name, K::Array, K::Integer, K::PagesNode, K::Array, K::Dictionary, K::Array, K::Integer,
    K::Number, K::Boolean, K::Dictionary, K::Dictionary, K::Any };
const K kCatalogReaders[] = { K::Name, K::Dictionary, K::Dictionary, K::PagesNode, K::Array, K::Dictionary,
    K::Dictionary, K::Any, K::Name, K::Dictionary, K::Dictionary, K::Dictionary, K::Name, K::Number, K::Dictionary,
    K::Dictionary, K::Any, K::Any, K::Dictionary, K::Any, K::Any };
// The scan and job keys hold text like the others.
const K kInfoReaders[] = { K::String, K::String, K::String, K::String, K::String, K::String, K::String, K::String,
    K::Name, K::String, K::String, K::String, K::String, K::String, K::String, K::String, K::String, K::String, K::Any };
const K kTrailerReaders[] = { K::Integer, K::Integer, K::Catalog, K::Info, K::Array, K::Dictionary, K::Any };
static_assert(std::size(kPageReaders) == std::size(kPageKeys));
static_assert(std::size(kPagesReaders) == std::size(kPagesKeys));
static_assert(std::size(kCatalogReaders) == std::size(kCatalogKeys));
static_assert(std::size(kInfoReaders) == std::size(kInfoKeys));
static_assert(std::size(kTrailerReaders) == std::size(kTrailerKeys));

template <class T> PDFRef<T> resolvedAs(const ObjRef& o)
{
    uint32_t status = 0;
    const ObjRef r = resolveFully(o, status);
    return PDFRef<T>::share(dynamic_cast<T*>(r.get()));
}

void setTypeName(PDFSlots& slots, const char* name)
{
    slots["Type"] = pdfNew<PDFName>(name);
}

// The key takes the name of code 1, 2 or 3; any other code empties it. kPdfAlloc when the name
// cannot be made.
uint32_t setNameByCode(PDFSlots& slots, const char* key, const char* const (&names)[3], int code)
{
    if (code < 1 || code > 3) {
        slots[key].reset();
        return 0;
    }
    slots[key] = pdfNew<PDFName>(names[code - 1]);
    return slots[key] ? 0 : kPdfAlloc;
}

// A typed dictionary's children: its filled slots in table order (but `skip`), then the
// dictionary's other entries.
template <class D>
uint32_t loadSlotsAndEntries(D& dictionary, PDFCrossReferenceTable& writer, int skip = -1)
{
    if (const uint32_t r = dictionary.slots.loadChildren(writer, 0, skip))
        return r;
    return dictionary.PDFDictionary::loadChildren(writer);
}

std::string g_fixedIdentifier;

// Calls visit(node) for node and its ancestors through Parent, until visit returns true; a
// Parent loop ends after kMaxTreeDepth nodes.
template <class F> void climb(PDFRef<PDFPagesTree> node, F visit)
{
    for (int depth = 0; node && depth < kMaxTreeDepth; node = node->parent(), ++depth)
        if (visit(*node))
            return;
}

} // namespace

PDFPage::PDFPage() : slots(kPageKeys, kPageReaders)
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

uint32_t PDFPage::setMediaBox(const PDFRef<PDFArray>& box)
{
    slots["MediaBox"] = box;
    return 0;
}

uint32_t PDFPage::setCropBox(const PDFRef<PDFArray>& box)
{
    slots["CropBox"] = box;
    return 0;
}

uint32_t PDFPage::loadChildren(PDFCrossReferenceTable& writer)
{
    return loadSlotsAndEntries(*this, writer, slots.index("Parent"));
}

PDFRef<PDFPagesTree> PDFPage::parent() const
{
    return resolvedAs<PDFPagesTree>(slots.get("Parent"));
}

ObjRef PDFPage::inherited(const char* key) const
{
    uint32_t status = 0;
    return resolveFully(inheritedEntry(key), status);
}

ObjRef PDFPage::inheritedEntry(const char* key) const
{
    if (slots.get(key))
        return slots.get(key);
    ObjRef found;
    climb(parent(), [&](PDFPagesTree& node) {
        found = node.slots.get(key);
        return bool(found);
    });
    return found;
}

void PDFPage::keepInherited()
{
    for (const char* key : { "Resources", "MediaBox", "CropBox", "Rotate" })
        if (!slots.get(key))
            slots[key] = inheritedEntry(key);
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

PDFPagesTree::PDFPagesTree() : slots(kPagesKeys, kPagesReaders)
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
    if (!dynamic_cast<PDFInteger*>(slots["Count"].get()))
        slots["Count"] = pdfNew<PDFInteger>(0);
    if (!slots["Kids"] || !slots["Count"])
        return kPdfAlloc;
    static_cast<PDFInteger*>(slots["Count"].get())->value = 0;
    return 0;
}

int32_t PDFPagesTree::count() const
{
    const auto c = resolvedAs<PDFInteger>(slots.get("Count"));
    return c ? c->value : 0;
}

PDFRef<PDFPagesTree> PDFPagesTree::parent() const
{
    return resolvedAs<PDFPagesTree>(slots.get("Parent"));
}

uint32_t PDFPagesTree::loadChildren(PDFCrossReferenceTable& writer) { return loadSlotsAndEntries(*this, writer); }

uint32_t PDFPagesTree::prepareKids()
{
    if (!slots["Kids"] || !slots["Count"])
        if (reset(0))
            return kPdfMissing;
    return 0;
}

void PDFPagesTree::addToCount(int32_t weight)
{
    climb(PDFRef<PDFPagesTree>::share(this), [weight](PDFPagesTree& node) {
        if (auto* count = dynamic_cast<PDFInteger*>(node.slots["Count"].get()))
            count->value += weight;
        return false;
    });
}

uint32_t PDFPagesTree::addKid(const ObjRef& kid, PDFCrossReferenceTable& writer)
{
    if (!kid)
        return 0;
    if (const uint32_t r = prepareKids())
        return r;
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
    auto* kids = dynamic_cast<PDFArray*>(slots["Kids"].get());
    if (!kids)
        return kPdfMissing;
    if (const uint32_t r = kids->append(reference))
        return r;
    addToCount(weight);
    return 0;
}

uint32_t PDFPagesTree::appendKid(const ObjRef& reference)
{
    if (!reference)
        return 0;
    if (const uint32_t r = prepareKids())
        return r;
    auto* kids = dynamic_cast<PDFArray*>(slots["Kids"].get());
    if (!kids)
        return kPdfMissing;
    auto* link = dynamic_cast<PDFIndirectReference*>(reference.get());
    if (link && link->isInput()) {
        uint32_t status = 0;
        const ObjRef target = resolveFully(reference, status);
        if (status || !target)
            return status ? status : kPdfSyntax;
        if (auto* page = dynamic_cast<PDFPage*>(target.get())) {
            // The page read here is the only one that carries its new Parent: it is copied at
            // once, with what it inherited in its old tree, and the reference names the copy.
            PDFCrossReferenceTable& writer = *link->input();
            page->keepInherited();
            page->slots["Parent"] = ObjRef::share(this);
            if (const uint32_t r = page->copyToOutput(writer))
                return r;
            if (const uint32_t r = link->loadChildren(writer))
                return r;
        }
    }
    if (const uint32_t r = kids->append(reference))
        return r;
    addToCount(1);
    return 0;
}

uint32_t PDFPagesTree::registerObject(PDFCrossReferenceTable& writer, uint32_t offset)
{
    if (const uint32_t r = prepareKids())
        return r;
    if (!slots["Parent"]) {
        PDFTrailer* trailer = writer.trailer();
        PDFRef<PDFCatalog> catalog = trailer ? trailer->root() : PDFRef<PDFCatalog>();
        if (!catalog)
            return kPdfAlloc;
        catalog->slots["Pages"] = ObjRef::share(this);
    }
    return PDFObject::registerObject(writer, offset);
}

PDFCatalog::PDFCatalog() : slots(kCatalogKeys, kCatalogReaders)
{
    setTypeName(slots, "Catalog");
}

uint32_t PDFCatalog::loadChildren(PDFCrossReferenceTable& writer) { return loadSlotsAndEntries(*this, writer); }

PDFRef<PDFPagesTree> PDFCatalog::pages() const
{
    return resolvedAs<PDFPagesTree>(slots.get("Pages"));
}

uint32_t PDFCatalog::setPageLayout(int code)
{
    static const char* const names[] = { "OneColumn", "TwoColumnLeft", "TwoColumnRight" };
    return setNameByCode(slots, "PageLayout", names, code);
}

uint32_t PDFCatalog::setPageMode(int code)
{
    static const char* const names[] = { "UseOutlines", "UseThumbs", "FullScreen" };
    return setNameByCode(slots, "PageMode", names, code);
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

PDFInfo::PDFInfo() : slots(kInfoKeys, kInfoReaders) { }

uint32_t PDFInfo::loadChildren(PDFCrossReferenceTable& writer) { return loadSlotsAndEntries(*this, writer); }

uint32_t PDFInfo::setText(const char* key, const std::string& text) { return put(key, pdfNew<PDFString>(text)); }

uint32_t PDFInfo::put(const char* key, const PDFRef<PDFString>& s)
{
    if (!s)
        return kPdfAlloc;
    slots[key] = s;
    return 0;
}

PDFTrailer::PDFTrailer() : slots(kTrailerKeys, kTrailerReaders) { }

uint32_t PDFTrailer::setRoot(const PDFRef<PDFCatalog>& catalog)
{
    slots["Root"] = catalog;
    return 0;
}

uint32_t PDFTrailer::setInfo(const PDFRef<PDFInfo>& info)
{
    slots["Info"] = info;
    return 0;
}

uint32_t PDFTrailer::setID(const PDFRef<PDFArray>& ids)
{
    if (pdfaMode())
        slots["ID"] = ids;
    return 0;
}

uint32_t PDFTrailer::size() const
{
    const auto v = resolvedAs<PDFInteger>(slots.get("Size"));
    return v ? static_cast<uint32_t>(v->value) : 0;
}

uint32_t PDFTrailer::setSize(uint32_t n)
{
    ObjRef& v = slots["Size"];
    if (!v || v->typeName() != "Integer")
        v = pdfNew<PDFInteger>(0);
    if (!v)
        return kPdfAlloc;
    static_cast<PDFInteger*>(v.get())->value = static_cast<int32_t>(n);
    return 0;
}

uint32_t PDFTrailer::prepare(uint32_t size)
{
    if (const uint32_t r = setSize(size))
        return r;
    for (const char* key : { "Root", "Info", "ID", "Encrypt" })
        slots[key].reset();
    auto catalog = pdfNew<PDFCatalog>();
    if (!catalog)
        return kPdfAlloc;
    return setRoot(catalog);
}

PDFRef<PDFCatalog> PDFTrailer::root() const
{
    return resolvedAs<PDFCatalog>(slots.get("Root"));
}

PDFRef<PDFInfo> PDFTrailer::info() const
{
    return resolvedAs<PDFInfo>(slots.get("Info"));
}

PDFRef<PDFDictionary> PDFTrailer::encrypt() const { return resolvedAs<PDFDictionary>(slots.get("Encrypt")); }

uint32_t PDFTrailer::writeEntries(PDFCrossReferenceTable& writer)
{
    slots["Prev"].reset();
    return slots.write(writer);
}

PDFRef<PDFArray> PDFTrailer::newID() const
{
    const std::string id = newFileIdentifier();
    auto array = pdfNew<PDFArray>();
    if (!array)
        return {};
    for (int k = 0; k < 2; ++k) {
        auto s = pdfNew<PDFString>(id);
        if (!s)
            return {};
        s->setHexForm(1);
        if (array->append(s))
            return {};
    }
    return array;
}

uint32_t PDFTrailer::makeID()
{
    auto array = newID();
    if (!array)
        return kPdfAlloc;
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
