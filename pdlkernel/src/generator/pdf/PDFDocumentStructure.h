#pragma once
// The typed dictionaries that give a PDF file its structure: page, pages-tree node, catalog,
// information dictionary and trailer.
#include "generator/pdf/PDFObject.h"

namespace qzpdf {

class PDFPagesTree;
class PDFCatalog;

class PDFPage : public PDFDictionary {
public:
    PDFPage();
    std::string typeName() const override { return "Page"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override { return slots.write(writer); }
    // Parent is left out: whoever copies a page gives it its place in the output's tree.
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    // 128 without Parent; reserves the numbers of Parent and Contents first.
    uint32_t writeIndirect(PDFCrossReferenceTable& writer) override;

    uint32_t addContents(const ObjRef& reference);
    uint32_t setRotation(int code);
    uint32_t setPZ(float value);
    // The array becomes the page's own MediaBox or CropBox (null empties it); 0.
    uint32_t setMediaBox(const PDFRef<PDFArray>& box);
    uint32_t setCropBox(const PDFRef<PDFArray>& box);
    ObjRef inheritedMediaBox() const { return inherited("MediaBox"); }
    ObjRef inheritedCropBox() const { return inherited("CropBox"); }
    ObjRef inheritedResources() const { return inherited("Resources"); }
    // The Parent node resolved, or null.
    PDFRef<PDFPagesTree> parent() const;
    // Gives the page its own Resources, MediaBox, CropBox and Rotate where it inherits them,
    // before it moves into another tree.
    void keepInherited();

    PDFSlots slots;

private:
    ObjRef inherited(const char* key) const;
    // The page's own value or the nearest ancestor's, as it stands there (not resolved).
    ObjRef inheritedEntry(const char* key) const;
};

class PDFPagesTree : public PDFDictionary {
public:
    PDFPagesTree();
    std::string typeName() const override { return "Pages"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override { return slots.write(writer); }
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    // A root (no Parent) becomes the catalog's Pages.
    uint32_t registerObject(PDFCrossReferenceTable& writer, uint32_t offset) override;

    uint32_t reset(uint32_t objectNumber);
    int32_t count() const;
    uint32_t addKid(const ObjRef& kid, PDFCrossReferenceTable& writer);
    // Appends a reference to Kids and adds 1 to Count up the chain. A reference into the input
    // document that names a page: the page gets this node as Parent and is copied into the
    // output at once, and the reference then names the copy. Anything else is only appended.
    uint32_t appendKid(const ObjRef& reference);
    PDFRef<PDFPagesTree> parent() const;

    PDFSlots slots;

private:
    // Resets a node that lacks Kids or Count (128 when that fails).
    uint32_t prepareKids();
    // Adds weight to Count of this node and of every ancestor.
    void addToCount(int32_t weight);
};

class PDFCatalog : public PDFDictionary {
public:
    PDFCatalog();
    std::string typeName() const override { return "Catalog"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override;
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    PDFRef<PDFPagesTree> pages() const;

    uint32_t setPageLayout(int code);
    uint32_t setPageMode(int code);
    uint32_t setViewerPreferences(uint32_t flags);
    uint32_t setMarked();
    // PDF/A mode only: the XMP packet as a Metadata stream.
    uint32_t setMetadata(PDFCrossReferenceTable& writer, const std::string& xml);

    PDFSlots slots;
};

class PDFInfo : public PDFDictionary {
public:
    PDFInfo();
    std::string typeName() const override { return "Info"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override { return slots.write(writer); }
    uint32_t loadChildren(PDFCrossReferenceTable& writer) override;
    // A literal string holding text in the key's slot.
    uint32_t setText(const char* key, const std::string& text);
    // The given string object into the key's slot; a null object (one that could not be made) is
    // refused with kPdfAlloc and the slot kept.
    uint32_t setAuthor(const PDFRef<PDFString>& s) { return put("Author", s); }
    uint32_t setCreationDate(const PDFRef<PDFString>& s) { return put("CreationDate", s); }
    uint32_t setCreator(const PDFRef<PDFString>& s) { return put("Creator", s); }
    uint32_t setProducer(const PDFRef<PDFString>& s) { return put("Producer", s); }
    uint32_t setTitle(const PDFRef<PDFString>& s) { return put("Title", s); }
    uint32_t setSubject(const PDFRef<PDFString>& s) { return put("Subject", s); }
    uint32_t setKeywords(const PDFRef<PDFString>& s) { return put("Keywords", s); }

    PDFSlots slots;

private:
    uint32_t put(const char* key, const PDFRef<PDFString>& s);
};

class PDFTrailer : public PDFDictionary {
public:
    PDFTrailer();
    std::string typeName() const override { return "Trailer"; }
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override;

    uint32_t prepare(uint32_t size);
    // The value of Size, 0 without it.
    uint32_t size() const;
    // Size (made when missing) takes n; 32 when it cannot be made.
    uint32_t setSize(uint32_t n);
    // Resolved, or null.
    PDFRef<PDFCatalog> root() const;
    PDFRef<PDFInfo> info() const;
    PDFRef<PDFDictionary> encrypt() const;
    // Root and Info take the object given (null empties the slot); 0.
    uint32_t setRoot(const PDFRef<PDFCatalog>& catalog);
    uint32_t setInfo(const PDFRef<PDFInfo>& info);
    // PDF/A mode: ID takes the array (null empties it); plain mode changes nothing. 0.
    uint32_t setID(const PDFRef<PDFArray>& ids);
    // The Encrypt dictionary and, when missing, the file identifier; the key into fileKey.
    uint32_t setupEncryption(uint8_t* fileKey, const std::string& user, const std::string& owner, int32_t permissions);
    // A new ID array of two equal hexadecimal strings holding the document's identifier (null
    // when it cannot be made), and the same put into ID in any mode.
    PDFRef<PDFArray> newID() const;
    uint32_t makeID();

    PDFSlots slots;
};

// Pages trees of input documents are climbed at most this far (a Parent loop ends there).
constexpr int kMaxTreeDepth = 64;

// The 16 identifier bytes of the next document: MD5 of fresh random bytes, the time and a
// counter. A test may fix them (empty: fresh again).
void setFileIdentifierForTesting(const std::string& sixteenBytes);
std::string newFileIdentifier();

} // namespace qzpdf
