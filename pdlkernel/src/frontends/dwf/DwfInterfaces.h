#pragma once
// What the DWF front-end and the outside DWF library pass each other: the library's document
// interface, the page elements it creates through the kernel's element factory, and its entry.
#include "framework/CBA_IBase.h"
#include "framework/IInOutStream.h"
#include "framework/IParameterSet.h"

#include <cstdint>

// x1, x2, y1, y2.
struct DwfRect {
    int32_t x1 { 0 };
    int32_t x2 { 0 };
    int32_t y1 { 0 };
    int32_t y2 { 0 };
};

class IGraphicalElt : public CBA_IBase {
public:
    static const CBA_UUID& iid()
    {
        static const CBA_UUID id("726a79ec-eb42-4478-b2e0-12df2bed8fea");
        return id;
    }
    virtual void getBoundingBox(DwfRect& out) = 0;
    // Made ready to be read: 0.
    virtual int32_t prepare() = 0;
    virtual int32_t getBandingOrientation() = 0;

protected:
    ~IGraphicalElt() = default;
};

class IGraphicalEltFactory {
public:
    // The output holder, filled with the new element or empty.
    virtual PtrOf<IGraphicalElt>& createGraphicalElt(PtrOf<IGraphicalElt>& out, PtrOf<IParameterSet> parameters) = 0;
    virtual ~IGraphicalEltFactory() = default;
};

struct DwfDocumentProperties {
    uint16_t pageCount { 0 };
    uint8_t reserved[2] {};
    char areas[3][2000] {};
};

class IDwfDocument : public CBA_IBase {
public:
    static const CBA_UUID& iid()
    {
        static const CBA_UUID id("f30d578d-b999-4276-a322-9a67efb6bd22");
        return id;
    }
    static const CBA_UUID& classId()
    {
        static const CBA_UUID id("87085330-c07a-49ec-8554-dfef250ece88");
        return id;
    }
    virtual void endPage() = 0;
    virtual void closeDocument() = 0;
    // 0 or 2048: an element follows; 1024: the last of the page; anything else ends the document.
    virtual int32_t nextElement(PtrOf<IGraphicalElt>& out) = 0;
    virtual int32_t documentProperties(DwfDocumentProperties& out) = 0;
    // The fifth and sixth words are the page's extents in library pixels: its width, then its height.
    virtual int32_t pageInformation(int32_t (&info)[6]) = 0;
    // 4: the stream cannot be used; 32: the file is corrupt; else opened.
    virtual int32_t openDocument(PtrOf<IInOutStream> stream, const wchar_t* workDirectory,
        IGraphicalEltFactory* factory, int32_t memory, int32_t reserved) = 0;
    // 4096 when refused.
    virtual int32_t setResolution(int16_t x, int16_t y) = 0;
    virtual int32_t renderPage(int16_t page, int32_t mode, int32_t quality, int32_t flag) = 0;
    virtual int32_t pageKind(int16_t page, int32_t& kind, int32_t reserved) = 0;

protected:
    ~IDwfDocument() = default;
};

// The library's entry: fills `out` with the interface of the class, or leaves it null.
using DwfGetClassObject = int (*)(const CBA_UUID* interfaceId, const CBA_UUID* classId, void** out);
constexpr const char* kDwfLibraryName = "QZ_DWFLibrary.so";
constexpr const char* kDwfEntryName = "CBA_GetClassObject";
