/*
 * Holds the pixel memory of a raster together with its geometry, and releases it in the way
 * recorded in m_strategy: with free, through a callback, or not at all. Geometry is validated,
 * then stored, and then allocateResources computes the size from the stored lines and bytes per
 * line. freeResources must run while the old strategy and callback are still in place. create and
 * CreateRasterBuffer build new buffers along this path, while SetGeometry resizes an existing one
 * and turns it to memory of its own.
 */
#include "framework/RasterBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

const CBA_UUID& RasterBuffer::classId()
{
    static const CBA_UUID id("79375a8e-c612-11d4-8061-000629ee2d57");
    return id;
}

const char* RasterBuffer::classDescription() { return "Raster buffer implementation with malloc/free"; }

namespace {

// calloc pairs with the free in freeResources. The callers have already refused products above
// 0x7fffffff, so the multiplication cannot overflow.
unsigned char* zeroedArea(int lines, int bytesPerLine)
{
    const size_t size = static_cast<size_t>(lines) * static_cast<size_t>(bytesPerLine);
    return static_cast<unsigned char*>(std::calloc(size, 1));
}

} // namespace

RasterBuffer::~RasterBuffer()
{
    // A destructor must not throw: a broken strategy is logged and the rest is still freed.
    try {
        freeResources();
    } catch (const char* message) {
        std::fprintf(stderr, "RasterBuffer: %s\n", message);
    }
}

CBA_IBase* RasterBuffer::FindInterface(const CBA_UUID& id)
{
    if (id == IRasterBuffer::iid())
        return static_cast<IRasterBuffer*>(this);
    if (id == IRasterBufferEx::iid())
        return static_cast<IRasterBufferEx*>(this);
    if (id == cba::iid_IFactory())
        return static_cast<IFactory*>(this);
    // The base is reached through IRasterBuffer each time, so queries for the base id give one and
    // the same pointer.
    if (id == cba::iid_CBA_IBase())
        return static_cast<IRasterBuffer*>(this);
    return nullptr;
}

void RasterBuffer::CollectInterfaces(InterfaceList& out)
{
    addInterface(out, IRasterBuffer::iid(), "IRasterBuffer");
    addInterface(out, IRasterBufferEx::iid(), "IRasterBufferEx");
    addInterface(out, cba::iid_IFactory(), "IFactory");
}

// The first failing check decides the code: 0 bits together with -1 lines gives 6, not 4. Zero
// lines, pixels per line or bytes per line pass, but at least one component is required.
int RasterBuffer::validate(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
    int organisation)
{
    if (bitsPerComponent < 1)
        return 6;
    if (lines < 0)
        return 4;
    if (organisation < 1 || organisation > 3)
        return 5;
    if (pixelsPerLine < 0)
        return 7;
    if (bytesPerLine < 0)
        return 9;
    if (components < 1)
        return 8;
    return 1;
}

void RasterBuffer::storeGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine,
    int bytesPerLine, int organisation)
{
    m_lines = lines;
    m_components = components;
    m_bitsPerComponent = bitsPerComponent;
    m_pixelsPerLine = pixelsPerLine;
    m_bytesPerLine = bytesPerLine;
    m_organisation = organisation;
}

void RasterBuffer::freeResources()
{
    unsigned char* data = m_data;
    // Pointer and length are cleared first, so that a throw below leaves no pointer to memory that
    // may be gone.
    m_data = nullptr;
    m_length = 0;
    switch (m_strategy) {
    case IRasterBufferExDeleteStrategy_OWN_MEMORY: std::free(data); break;
    case IRasterBufferExDeleteStrategy_DELETE_ON_FREE:
        if (!m_callback)
            throw "Error in RasterBuffer::FreeResources() - no callback for "
                  "IRasterBufferExDeleteStrategy_DELETE_ON_FREE";
        m_callback(data);
        break;
    case IRasterBufferExDeleteStrategy_NO_DELETE: break;
    default: throw "Error in RasterBuffer::FreeResources() - unknown buffer deletion strategy";
    }
}

int RasterBuffer::SetGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
    int organisation)
{
    const int valid = validate(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation);
    if (valid != 1)
        return valid;
    storeGeometry(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation);
    // The product is taken in 64 bits: 50000 lines of 50000 bytes make 2500000000, above the int
    // limit of 2147483647, and lead to 3 below.
    const long long wanted = static_cast<long long>(lines) * bytesPerLine;
    // An own area of the right size is kept with its contents: 10 lines of 100 bytes can become 20
    // lines of 50 without being cleared.
    if (m_length == wanted && m_strategy == IRasterBufferExDeleteStrategy_OWN_MEMORY && m_memoryMode == 1)
        return 1;
    // Releases by the old strategy and callback, so it has to precede their reset; otherwise free
    // could later hit memory that belongs to the caller.
    freeResources();
    m_strategy = IRasterBufferExDeleteStrategy_OWN_MEMORY;
    m_memoryMode = 1;
    m_callback = nullptr;
    if (wanted > 0x7fffffff)
        return 3;
    m_length = static_cast<int>(wanted);
    if (m_length > 0) {
        m_data = zeroedArea(lines, bytesPerLine);
        if (!m_data) {
            m_length = 0;
            return 3;
        }
    }
    return 1;
}

int RasterBuffer::allocateResources(int memoryMode, void* source, int length, int strategy,
    RasterDeleteCallback callback)
{
    const long long full = static_cast<long long>(m_lines) * m_bytesPerLine;
    if (m_length == full && m_strategy == IRasterBufferExDeleteStrategy_OWN_MEMORY && m_memoryMode == 1
        && memoryMode == 1 && strategy == IRasterBufferExDeleteStrategy_OWN_MEMORY && m_data)
        return 1;
    freeResources();
    // The strategy is checked before it is stored, so the destructor does not meet an unknown one.
    if (strategy < IRasterBufferExDeleteStrategy_OWN_MEMORY || strategy > IRasterBufferExDeleteStrategy_NO_DELETE)
        throw "Error in RasterBuffer::AllocateResources() - unknown buffer deletion strategy";
    m_strategy = strategy;
    m_memoryMode = memoryMode;
    m_callback = callback;
    if (full > 0x7fffffff)
        return 0;
    // A length of 0 means the full size, so a source to be copied then has to supply lines x bytes
    // per line.
    m_length = length != 0 ? length : static_cast<int>(full);
    if (strategy == IRasterBufferExDeleteStrategy_OWN_MEMORY) {
        // With 4 lines of 10 bytes and a length of 25, 40 zeroed bytes are allocated, 25 are
        // copied and the length ends as 40.
        if (m_length > 0) {
            m_data = zeroedArea(m_lines, m_bytesPerLine);
            // calloc may return null for size 0, which counts as success here.
            if (!m_data && full > 0) {
                m_length = 0;
                return 0;
            }
            // The area is lines x bytes per line; a longer given length never reads past the source's claim
            // nor writes past the area.
            if (m_data && source)
                std::memcpy(m_data, source, static_cast<size_t>(std::min<long long>(full, m_length)));
            m_length = static_cast<int>(full);
        } else {
            m_length = 0;
        }
    } else {
        // Foreign memory is used in place; a given length is reported by GetLength even if the
        // geometry yields another.
        m_data = static_cast<unsigned char*>(source);
    }
    return 1;
}

// Invalid geometry or a failed allocation of the area still gives a buffer, but one whose GetData
// is null. When the object itself cannot be allocated, out stays empty.
PtrOf<IRasterBuffer>& RasterBuffer::create(PtrOf<IRasterBuffer>& out, int formatCode, int lines, int components,
    int bitsPerComponent, int pixelsPerLine, int bytesPerLine, int organisation)
{
    out.release();
    auto* buffer = new (std::nothrow) RasterBuffer();
    if (!buffer)
        return out;
    PtrOf<IRasterBuffer> held(static_cast<IRasterBuffer*>(buffer));
    buffer->m_formatCode = formatCode;
    buffer->m_state = 1;
    if (validate(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation) == 1) {
        buffer->storeGeometry(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation);
        buffer->allocateResources(1, nullptr, 0, IRasterBufferExDeleteStrategy_OWN_MEMORY, nullptr);
    }
    out = held;
    return out;
}

int RasterBuffer::CreateRasterBuffer(PtrOf<CBA_IBase>& out, int memoryMode, int lines, int components,
    int bitsPerComponent, int pixelsPerLine, int bytesPerLine, int organisation, int state, int formatCode,
    void* data, int length, int strategy, RasterDeleteCallback callback)
{
    auto* buffer = new (std::nothrow) RasterBuffer();
    if (!buffer)
        return 0;
    PtrOf<IRasterBuffer> held(static_cast<IRasterBuffer*>(buffer));
    buffer->m_formatCode = formatCode;
    buffer->m_state = state;
    // Invalid geometry skips this block: the result is still 1, and data is not taken over.
    if (validate(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation) == 1) {
        buffer->storeGeometry(lines, components, bitsPerComponent, pixelsPerLine, bytesPerLine, organisation);
        if (buffer->allocateResources(memoryMode, data, length, strategy, callback) != 1)
            return 0;
    }
    out.assign(static_cast<IRasterBuffer*>(buffer));
    return 1;
}

int RasterBuffer::SetPosition(int x, int y)
{
    m_positionX = x;
    m_positionY = y;
    return 1;
}

void RasterBuffer::GetPosition(int* x, int* y)
{
    if (x)
        *x = m_positionX;
    if (y)
        *y = m_positionY;
}

// The new buffer has no geometry or memory until SetGeometry is called on it.
int RasterBuffer::CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    auto* buffer = new (std::nothrow) RasterBuffer();
    PtrOf<IRasterBuffer> held(buffer ? static_cast<IRasterBuffer*>(buffer) : nullptr);
    return held.get()->QueryInterface(id, out);
}
