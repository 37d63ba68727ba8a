// A stand-in of the outside DWF library. Its "documents" are text: a first line "QZDWF", then one
// line per page: kind, width, height, colour mode ("Greylevel", "CMY", "RGB") and banding orientation
// (1 lines, 0 columns). Each page is rendered as one raster element: a checkerboard of 8-pixel
// squares with a dark diagonal, planes told apart by their grey levels. Modes joined by commas
// ("Greylevel,RGB") give the page one such element of each mode, in that order.
#include "framework/CBA_BaseComponent.h"
#include "framework/IRasterBuffer.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "frontends/dwf/DwfInterfaces.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Page {
    int32_t kind { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
    std::string mode;
    int32_t banding { 1 };
};

void addText(ParameterSet& set, const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 0);
    p->SetString(0, value);
    set.addParameter(p);
}

void addInteger(ParameterSet& set, const char* name, int32_t value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 0);
    p->SetInteger(0, value);
    set.addParameter(p);
}

class Document final : public IDwfDocument, public CBA_BaseComponent {
public:
    Document() { RegisterInterface(IDwfDocument::iid(), static_cast<IDwfDocument*>(this), "IDwfDocument"); }

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    void endPage() override { m_pending.clear(); }

    void closeDocument() override
    {
        m_pending.clear();
        m_stream.release();
        m_pages.clear();
        m_factory = nullptr;
    }

    // 1024 with the page's last element, 0 with the others.
    int32_t nextElement(PtrOf<IGraphicalElt>& out) override
    {
        if (m_next >= m_pending.size())
            return 1;
        out = m_pending[m_next++];
        return m_next == m_pending.size() ? 1024 : 0;
    }

    int32_t documentProperties(DwfDocumentProperties& out) override
    {
        if (!m_factory)
            return 1;
        out.pageCount = static_cast<uint16_t>(m_pages.size());
        std::snprintf(out.areas[0], sizeof out.areas[0], "%zu pages", m_pages.size());
        return 0;
    }

    int32_t pageInformation(int32_t (&info)[6]) override
    {
        if (m_rendered < 1 || size_t(m_rendered) > m_pages.size())
            return 1;
        // The page's width (the pixels of a line), then its height (its lines).
        const Page& p = m_pages[size_t(m_rendered - 1)];
        info[4] = p.width;
        info[5] = p.height;
        return 0;
    }

    int32_t openDocument(PtrOf<IInOutStream> stream, const wchar_t*, IGraphicalEltFactory* factory, int32_t,
        int32_t) override
    {
        if (!stream || !factory || !stream->IsReadable() || !stream->IsSeekable())
            return 4;
        const int64_t size = stream->GetSize();
        if (size <= 0 || size > (1 << 20))
            return 32;
        std::string text(size_t(size), '\0');
        stream->Seek(0, 0);
        if (stream->Read(text.data(), uint32_t(size)) != uint32_t(size))
            return 32;
        std::istringstream in(text);
        std::string magic;
        if (!std::getline(in, magic) || magic != "QZDWF")
            return 32;
        std::vector<Page> pages;
        for (Page p; in >> p.kind >> p.width >> p.height >> p.mode >> p.banding;)
            pages.push_back(p);
        if (pages.empty())
            return 32;
        m_pages = pages;
        m_stream = stream;
        m_factory = factory;
        return 0;
    }

    int32_t setResolution(int16_t x, int16_t y) override { return (x <= 0 || y <= 0) ? 4096 : 0; }

    int32_t renderPage(int16_t page, int32_t, int32_t, int32_t) override
    {
        if (!m_factory || page < 1 || size_t(page) > m_pages.size())
            return 1;
        const Page& p = m_pages[size_t(page - 1)];
        std::vector<PtrOf<IGraphicalElt>> elements;
        std::istringstream modes(p.mode);
        for (std::string mode; std::getline(modes, mode, ',');) {
            PtrOf<IGraphicalElt> element = image(p, mode);
            if (!element)
                return 1;
            elements.push_back(element);
        }
        m_pending = elements;
        m_next = 0;
        m_rendered = page;
        return 0;
    }

    int32_t pageKind(int16_t page, int32_t& kind, int32_t) override
    {
        if (page < 1 || size_t(page) > m_pages.size())
            return 1;
        kind = m_pages[size_t(page - 1)].kind;
        return 0;
    }

private:
    ~Document() override = default;

    // One element of the page in the mode, made through the kernel's factory and painted.
    PtrOf<IGraphicalElt> image(const Page& p, const std::string& mode)
    {
        PtrOf<IGraphicalElt> element;
        ParameterSet* set = ParameterSet::create();
        if (!set)
            return element;
        PtrOf<IParameterSet> parameters(static_cast<IParameterSet*>(set));
        addText(*set, "GraphEltType", "Image");
        addInteger(*set, "GraphEltWidth", p.width);
        addInteger(*set, "GraphEltHeight", p.height);
        addText(*set, "BlockOfRasterColorMode", mode.c_str());
        addText(*set, "GraphEltInterleaving", mode == "RGB" ? "PIXEL" : "PLANE");
        addInteger(*set, "BandingOrientation", p.banding);
        m_factory->createGraphicalElt(element, parameters);
        if (!element)
            return element;
        PtrOf<IRasterBuffer> raster;
        queryAs(*element, IRasterBuffer::iid(), raster);
        if (!raster || !raster->GetData()) {
            element.release();
            return element;
        }
        const int planes = raster->GetComponents();
        uint8_t* data = raster->GetData();
        for (int k = 0; k < planes; ++k)
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    const bool square = ((x / 8) + (y / 8)) % 2 != 0;
                    const bool diagonal = x * p.height / p.width == y;
                    data[(size_t(k) * size_t(p.height) + size_t(y)) * size_t(p.width) + size_t(x)] =
                        static_cast<uint8_t>(diagonal ? 255 : square ? 160 - 40 * k : 0);
                }
        return element;
    }

    std::vector<Page> m_pages;
    IGraphicalEltFactory* m_factory { nullptr };
    PtrOf<IInOutStream> m_stream;
    std::vector<PtrOf<IGraphicalElt>> m_pending;
    size_t m_next { 0 };
    int16_t m_rendered { 0 };
};

} // namespace

extern "C" __attribute__((visibility("default"))) int CBA_GetClassObject(const CBA_UUID* interfaceId,
    const CBA_UUID* classId, void** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!interfaceId || !classId || !(*interfaceId == IDwfDocument::iid()) || !(*classId == IDwfDocument::classId()))
        return 0;
    auto* document = new (std::nothrow) Document();
    if (!document)
        return 0;
    document->AddRef();
    *out = static_cast<IDwfDocument*>(document);
    return 1;
}
