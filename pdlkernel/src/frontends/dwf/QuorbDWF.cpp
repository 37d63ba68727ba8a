#include "frontends/dwf/QuorbDWF.h"

#include "framework/IRasterBuffer.h"
#include "frontends/dwf/DwfInterfaces.h"
#include "frontends/dwf/GraphicalElements.h"
#include "graphics/VurnLight.h"
#include "kernel/KernelMessages.h"
#include "plat/Loader.h"
#include "plat/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kMemoryOption = 0xA00000;
constexpr int32_t kDefaultBudget = 32000;

// The outside library, loaded once by absolute path through the platform loader and freed when
// its last user goes.
class DwfLibrary {
public:
    explicit DwfLibrary(const std::filesystem::path& path)
        : m_module(path)
        , m_entry(m_module.Export<DwfGetClassObject>(kDwfEntryName))
    {
    }
    DwfLibrary(const DwfLibrary&) = delete;
    DwfLibrary& operator=(const DwfLibrary&) = delete;

    DwfGetClassObject entry() const { return m_entry; }

    static std::shared_ptr<DwfLibrary> acquire(const std::string& folder)
    {
        if (folder.empty() || !std::filesystem::path(folder).is_absolute())
            return nullptr;
        std::lock_guard<std::mutex> lock(mutex());
        std::weak_ptr<DwfLibrary>& slot = loaded()[folder];
        if (std::shared_ptr<DwfLibrary> held = slot.lock())
            return held;
        std::shared_ptr<DwfLibrary> library(new (std::nothrow) DwfLibrary(std::filesystem::path(folder) / kDwfLibraryName));
        if (!library || !library->m_module.get())
            return nullptr;
        slot = library;
        return library;
    }

    static long users(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex());
        auto it = loaded().find(folder);
        return it == loaded().end() ? 0 : it->second.use_count();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, std::weak_ptr<DwfLibrary>>& loaded()
    {
        static std::map<std::string, std::weak_ptr<DwfLibrary>> m;
        return m;
    }

    plat::ScopedLibrary m_module;
    DwfGetClassObject m_entry { nullptr };
};

// The kernel's seekable section as the stream adapter reads it: the bytes of the stream's window
// from its read position on; seeks from the end count back from it.
class SeekableSection final : public KernelInputStream {
public:
    explicit SeekableSection(QzSeekableInputStream& file) : m_file(file) { }
    int64_t available() override { return m_file.available(INT32_MAX); }
    const uint8_t* bufferStart() override { return m_file.bufferPosition(); }
    uint32_t readOffset() override { return 0; }
    uint32_t bufferLength() override { return 0; }
    int setReadOffset(uint32_t offset) override
    {
        if (offset > uint32_t(INT32_MAX))
            return 1;
        m_file.skip(static_cast<int32_t>(offset));
        return 0;
    }
    int seek(int64_t offset, int origin) override
    {
        if (origin == 2 && offset == INT64_MIN)
            return 1;
        return m_file.seek(origin == 2 ? -offset : offset, origin) == 0 ? 0 : 1;
    }
    int64_t position() override { return m_file.tell(); }

private:
    QzSeekableInputStream& m_file;
};

struct ImagePlacement {
    int32_t kind { 6 };
    int32_t lineWidth { 0 };
    int32_t bandHeight { 0 };
    float scaleX { 1 }, scaleY { 1 };
    int32_t lineBytes { 0 };
    int32_t firstLine { 0 };
    int32_t originX { 0 }, originY { 0 };
};

class QuorbDWF final : public QuorbAutomate, private StreamHandlerSource {
public:
    QuorbDWF(const QzAutomateArgs& a, const std::string& folder, KernelInputStream* file)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_library(DwfLibrary::acquire(folder))
        , m_file(file)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_displayList(a.displayList)
        , m_memory(a.memoryManager)
        , m_hostSet(a.host != nullptr)
        , m_userAndDrain(a.user && a.drain)
    {
        obtainDocument();
        m_factory = std::make_unique<GraphicalEltFactory>(this, m_memory);
        int32_t budget = kDefaultBudget;
        if (getMaxImageLineBytes(budget) != 0 || budget <= 0)
            budget = kDefaultBudget;
        option(15, budget);
        option(133, budget);
        // A seekable section of the kernel: the library reads its file through the adapter.
        if (!m_file && a.file) {
            m_section = std::make_unique<SeekableSection>(*a.file);
            m_file = m_section.get();
        }
    }

    ~QuorbDWF() override
    {
        reset();
        closeDocument();
        m_view.release();
        m_element.release();
        m_stream.release();
        m_factory.reset();
    }

    uint32_t checkIntegrity() override
    {
        if (!m_document)
            return 1024;
        // The host answers requests through its callback and user data, and frees display-list
        // memory through the drain: the document cannot be read without all three.
        return (inputStream() && messageRecord() && m_hostSet && m_userAndDrain) ? 0 : 2;
    }

    uint32_t setHostCallback(HostCallback callback) override
    {
        m_hostSet = callback != nullptr;
        return QuorbAutomate::setHostCallback(callback);
    }

    uint32_t setDisplayList(IDisplayList* list) override
    {
        m_displayList = list;
        uint32_t flags = m_vurn.attachDisplayList(list);
        int32_t budget = kDefaultBudget;
        if (getMaxImageLineBytes(budget) != 0 || budget <= 0)
            budget = kDefaultBudget;
        flags |= option(15, budget);
        return flags;
    }

    uint32_t step() override { return (this->*m_state)(); }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        switch (event) {
        case 57: getWorkDirectory(m_workDirectory); return 0;
        case 62: computeScale(); return 0;
        case 69: return pageGeometry();
        case 70: m_state = &QuorbDWF::open; return 1;
        case 173:
            getReversePageOrder(m_reverse);
            return 0;
        case 175:
            getDwfRenderFlag(m_renderFlag);
            return 0;
        default: return 1024;
        }
    }

    uint32_t languagePartitionSize(int32_t&) override
    {
        m_memoryOption = kMemoryOption;
        return 1024;
    }

private:
    using State = uint32_t (QuorbDWF::*)();

    KernelInputStream* currentInput() override { return m_file; }
    KernelInputStream* rawInput() override { return m_file; }

    uint32_t option(uint16_t number, intptr_t value)
    {
        if (!m_displayList)
            return 0;
        DlOption o;
        o.words[0] = value;
        return m_displayList->setOption(number, o);
    }

    void obtainDocument()
    {
        m_document.release();
        if (!m_library || !m_library->entry())
            return;
        void* raw = nullptr;
        m_library->entry()(&IDwfDocument::iid(), &IDwfDocument::classId(), &raw);
        // The entry hands over one reference.
        if (raw) {
            m_document.assign(static_cast<IDwfDocument*>(raw));
            static_cast<IDwfDocument*>(raw)->Release();
        }
    }

    void closeDocument()
    {
        if (m_document) {
            m_document->closeDocument();
            m_document.release();
        }
    }

    void reset()
    {
        m_state = &QuorbDWF::open;
        m_currentPage = 0;
        m_reverse = 0;
        m_renderFlag = 0;
        m_pageKindOne = 0;
        m_libraryX = m_libraryY = 400;
        m_placement = ImagePlacement {};
        m_geometryDone = false;
        m_vurn.flushPath();
    }

    uint32_t resetWith(uint32_t result)
    {
        reset();
        return result;
    }

    // An error the document cannot get past: answered now, the end of the document at the next
    // step (the kernel steps on after such an error, and opening again would fail the same way).
    uint32_t endWith(uint32_t result)
    {
        reset();
        m_state = &QuorbDWF::finished;
        return result;
    }

    void nativeResolutions(int32_t& x, int32_t& y)
    {
        uint16_t nx = 0, ny = 0;
        int32_t colourMode = 0;
        getColourMode(colourMode); // asked first, as the host expects; not used
        getNativeResolutionX(nx);
        getNativeResolutionY(ny);
        x = nx >= 600 ? 300 : nx;
        y = ny >= 600 ? 300 : ny;
    }

    void computeScale()
    {
        uint16_t rx = 400, ry = 400;
        getResolutionX(rx);
        getResolutionY(ry);
        rx = rx ? rx : 400, ry = ry ? ry : 400;
        if (m_pageKindOne) {
            m_scaleX = float(rx) / 300.0f;
            m_scaleY = float(ry) / 300.0f;
        } else {
            int32_t x = 0, y = 0;
            nativeResolutions(x, y);
            if (x == 0 || y == 0)
                x = y = 400;
            m_libraryX = x, m_libraryY = y;
            m_scaleX = float(rx) / float(x);
            m_scaleY = float(ry) / float(y);
        }
        float fx = 1, fy = 1;
        if (getScaling(fx, fy) == 0)
            m_scaleX *= fx, m_scaleY *= fy;
    }

    uint32_t pageGeometry()
    {
        float limits[4] = { 0, 0, 0, 0 };
        const uint32_t answered = getDefaultLimits(limits);
        if (answered != 0)
            return answered;
        uint32_t flags = 0;
        if (limits[2] == 0.0f) {
            flags |= option(130, 1);
            limits[2] = std::sqrt(2.0f) * (limits[3] - limits[1]);
        }
        flags |= m_vurn.setRect(limits[0], limits[1], limits[2], limits[3]);
        flags |= m_vurn.setDrawMode(1);
        flags |= m_vurn.setupRasterProcessor();
        return flags;
    }

    bool nextPage()
    {
        if (m_reverse == 1)
            m_currentPage = m_currentPage > 1 ? static_cast<int16_t>(m_currentPage - 1) : 0;
        else
            m_currentPage = m_currentPage < m_properties.pageCount ? static_cast<int16_t>(m_currentPage + 1) : 0;
        return m_currentPage != 0;
    }

    // 1. Open the document.
    uint32_t open()
    {
        closeDocument();
        obtainDocument();
        m_factory = std::make_unique<GraphicalEltFactory>(this, m_memory);
        if (!m_document)
            return resetWith(1);
        if (!m_workDirectory)
            return resetWith(1);
        const size_t length = strnlen(m_workDirectory, 4097);
        if (length > 4096)
            return resetWith(2);
        // The folder's name is UTF-8 whatever the process's locale.
        const std::string_view directory(m_workDirectory, length);
        if (!plat::IsValidUtf8(directory))
            return endWith(qzstep::kWrongKind);
        const std::wstring wide = plat::FromUtf8(directory);
        if (!m_file)
            return qzstep::kWrongStream;
        m_stream.release();
        StreamHandler* handler = StreamHandler::create(this);
        if (!handler)
            return resetWith(2);
        m_stream.assign(static_cast<IInOutStream*>(handler));
        const int32_t r = m_document->openDocument(m_stream, wide.c_str(), m_factory.get(), m_memoryOption, 0);
        if (r == 4)
            return resetWith(qzstep::kWrongStream);
        if (r == 32)
            return resetWith(0x1000);
        m_properties = DwfDocumentProperties {};
        if (m_document->documentProperties(m_properties) != 0)
            return resetWith(0x1000);
        if (m_currentPage == 0)
            m_currentPage = m_reverse == 1 ? static_cast<int16_t>(m_properties.pageCount) : 1;
        int32_t x = 0, y = 0;
        nativeResolutions(x, y);
        if (x == 0 || y == 0)
            x = y = 400;
        m_libraryX = x, m_libraryY = y;
        if (m_document->setResolution(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 4096)
            return endWith(qzstep::kOutOfRange);
        m_state = &QuorbDWF::startPage;
        return 0;
    }

    // 2. Start a page.
    uint32_t startPage()
    {
        if (m_currentPage == 0) {
            m_state = &QuorbDWF::finished;
            return 0;
        }
        int32_t kind = -1;
        if (m_document->pageKind(m_currentPage, kind, 0) != 0)
            return resetWith(0x1000);
        if (kind != 0 && kind != 1) {
            m_state = nextPage() ? &QuorbDWF::startPage : &QuorbDWF::finished;
            return 0;
        }
        m_pageKindOne = kind == 1 ? 1 : 0;
        m_placement = ImagePlacement {};
        const int32_t mode = m_vurn.rasterProcessor().mode() != RasterProcessor::Grey ? 3 : 1;
        int32_t info[6] = {};
        if (m_document->renderPage(m_currentPage, mode, 2, m_renderFlag) != 0 || m_document->pageInformation(info) != 0)
            return resetWith(0x1000);
        m_extents[0] = info[4];
        m_extents[1] = info[5];
        m_state = &QuorbDWF::pageFlag;
        m_geometryDone = false;
        computeScale();
        // The page's length (the second extent, the height, runs down the page) and its width (the
        // first). The pair is the placed image's size: the height takes the y scale and the width the
        // x scale, as the image does, else the page would differ from the image whenever the
        // library's resolutions differ.
        return postPair(
            static_cast<int32_t>(float(m_extents[1]) * m_scaleY), static_cast<int32_t>(float(m_extents[0]) * m_scaleX));
    }

    // 3. The page's kind to the kernel.
    uint32_t pageFlag()
    {
        m_state = &QuorbDWF::render;
        return postPageFlag(m_pageKindOne ? 1 : 0);
    }

    // 4. One element of the page per step.
    uint32_t render()
    {
        if (!m_geometryDone) {
            if (pageGeometry() & qzstep::kNotAnswered)
                return qzstep::kNotAnswered;
            m_geometryDone = true;
        }
        m_element.release();
        const int32_t r = m_document->nextElement(m_element);
        if (!m_element || (r != 0 && r != 1024 && r != 2048))
            return resetWith(1);
        if (m_element->prepare() != 0)
            return resetWith(1);
        const uint32_t placed = placeElement();
        m_view.release();
        m_element.release(); // the element gives its pixels back with its last reference
        if (placed == 1)
            return resetWith(1);
        if (r != 1024)
            return placed;
        // The page ends after its last element also when that element was not placed: the
        // answer for the element first, the end of the page at the next step.
        if (placed != 0) {
            m_state = &QuorbDWF::endOfPage;
            return placed;
        }
        return endOfPage();
    }

    // The library's page is done: the next page, or the end of the document.
    uint32_t endOfPage()
    {
        m_document->endPage();
        if (nextPage()) {
            m_vurn.flushPath();
            m_state = &QuorbDWF::startPage;
            return postEndOfPage();
        }
        m_state = &QuorbDWF::finished;
        return 0;
    }

    // 5. The end of the data.
    uint32_t finished() { return resetWith(1); }

    // Planes for a band; a failure drains once and tries again.
    uint32_t bandPlanes(RasterBand& band, int planes, int64_t bytes)
    {
        if (bytes <= 0 || bytes > INT_MAX)
            return 0x1000;
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ok = true;
            for (int k = 0; k < planes && ok; ++k)
                ok = (band.planes[k] = static_cast<uint8_t*>(allocate(static_cast<int32_t>(bytes)))) != nullptr;
            if (ok)
                return 0;
            m_vurn.freeBandPlanes(band);
            if (attempt == 0)
                invokeCallback();
        }
        return 4;
    }

    // 0 placed, 1 the document ends, else the result to answer.
    uint32_t placeElement()
    {
        PtrOf<IRasterBuffer> view;
        if (queryAs(*m_element, IRasterBuffer::iid(), view) != 1 || !view)
            return 1;
        m_view = view;
        int planes = 0;
        const int32_t format = view->GetFormatCode();
        switch (format) {
        case 3: planes = 3, m_placement.kind = 0; break;
        case 11: planes = 1, m_placement.kind = 1; break;
        default:
            return qzstep::kOutOfRange; // not placed
        }
        const int64_t count = view->GetLines();
        const int64_t length = view->GetPixelsPerLine();
        const uint8_t* data = view->GetData();
        if (count <= 0 || length <= 0 || !data || view->GetLength() < planes * count * length)
            return 1;
        int32_t budget = kDefaultBudget;
        if (getMaxImageLineBytes(budget) != 0 || budget <= 0)
            budget = kDefaultBudget;
        const bool byLines = m_element->getBandingOrientation() == 1;
        const int64_t extent = byLines ? count : length;
        int64_t band = budget / (byLines ? length : count);
        if (byLines && band >= 8)
            band &= ~int64_t(7);
        band = std::clamp<int64_t>(band, 1, extent);
        uint32_t flags = 0;
        for (int64_t first = 0; first < extent; first += band) {
            const int64_t n = std::min(band, extent - first);
            RasterBand b;
            b.pixelType = static_cast<uint32_t>(m_placement.kind);
            b.colorCoded = 1;
            b.width = static_cast<uint32_t>(byLines ? length : n);
            b.rows = static_cast<uint32_t>(byLines ? n : count);
            b.bytesPerRow = b.width;
            b.xOffset = static_cast<uint32_t>(byLines ? 0 : first);
            b.yOffset = static_cast<uint32_t>(byLines ? first : 0);
            if (const uint32_t r = bandPlanes(b, planes, int64_t(b.bytesPerRow) * b.rows))
                return r == 0x1000 ? 0x1000 : 4;
            computeScale();
            for (int k = 0; k < planes; ++k) {
                const uint8_t* plane = data + size_t(k) * size_t(count * length);
                for (uint32_t row = 0; row < b.rows; ++row)
                    std::memcpy(b.planes[k] + size_t(row) * b.bytesPerRow,
                        plane + size_t(b.yOffset + row) * size_t(length) + b.xOffset, b.width);
            }
            if (first == 0) {
                flags |= option(125, 1);
                // Device x runs down the page (the height, scaled as the page's length), y across it
                // (the width, scaled as the page's width): the image covers the page posted.
                const int32_t x1 = m_placement.originX + static_cast<int32_t>(float(m_extents[1]) * m_scaleY);
                const int32_t y1 = m_placement.originY + static_cast<int32_t>(float(m_extents[0]) * m_scaleX);
                flags |= m_vurn.placeImage(int32_t(length), int32_t(count), m_placement.originX, m_placement.originY, x1, y1, b);
            }
            flags |= m_vurn.drawImageBand(b);
        }
        return flags & ~uint32_t(1);
    }

    // Declared first: the library stays loaded until everything it made is gone.
    std::shared_ptr<DwfLibrary> m_library;
    State m_state { &QuorbDWF::open };
    std::unique_ptr<SeekableSection> m_section;
    KernelInputStream* m_file;
    ImagePlacement m_placement;
    int32_t m_libraryX { 400 }, m_libraryY { 400 };
    DwfDocumentProperties m_properties;
    int16_t m_currentPage { 0 };
    int32_t m_reverse { 0 };
    int32_t m_renderFlag { 0 };
    int32_t m_extents[2] {};
    int32_t m_pageKindOne { 0 };
    int32_t m_memoryOption { kMemoryOption };
    float m_scaleX { 1 }, m_scaleY { 1 };
    bool m_geometryDone { false };
    const char* m_workDirectory { nullptr };
    VurnLight m_vurn;
    IDisplayList* m_displayList;
    PtrOf<IMemoryManager> m_memory;
    bool m_hostSet;
    bool m_userAndDrain;
    PtrOf<IDwfDocument> m_document;
    PtrOf<IGraphicalElt> m_element;
    PtrOf<IRasterBuffer> m_view;
    std::unique_ptr<GraphicalEltFactory> m_factory;
    PtrOf<IInOutStream> m_stream;
};

} // namespace

QuorbAutomate* createQuorbDWF(const QzAutomateArgs& args, const std::string& libraryFolder, KernelInputStream* file)
{
    return new (std::nothrow) QuorbDWF(args, libraryFolder, file);
}

std::string dwfModuleFolder()
{
    const plat::HMODULE self = plat::ModuleFromAddress(reinterpret_cast<const void*>(&dwfModuleFolder));
    const auto path = self ? plat::ModuleFilePath(self) : std::nullopt;
    if (!path)
        return {};
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(*path, ec);
    return ec ? std::string() : canonical.parent_path().string();
}

QuorbAutomate* createQuorbDWFInKernel(const QzAutomateArgs& args) { return createQuorbDWF(args, dwfModuleFolder(), nullptr); }

long dwfLibraryUsers(const std::string& libraryFolder) { return DwfLibrary::users(libraryFolder); }
