/*
 * Checks raster buffers and raw plane descriptions, loads them into one MergeContext as
 * destination, pattern or mask, and merges whole bands through a merger picked by pixel size. The
 * attach methods translate a buffer with describeBuffer() and pass it to the matching set method,
 * which tests pointers and sizes. A destination has to be set before process() merges. Setting it
 * also puts source, transparency and raster operation back to fixed starting values, so other
 * choices belong after it.
 */
#include "image/QZ_C_Merger.h"

#include "framework/CBA_Exception.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "image/RasterMerger.h"

#include <cstring>
#include <new>

const CBA_UUID& QZ_I_Merger::iid()
{
    static const CBA_UUID id("7784fa82-f9f1-4da9-b510-ab2b6970b07a");
    return id;
}

const CBA_UUID& QZ_C_Merger::classId()
{
    static const CBA_UUID id("3b116d16-22a3-412f-917a-63a442ef5350");
    return id;
}

QZ_C_Merger::QZ_C_Merger()
{
    m_parameters.assign(ParameterSet::create());
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(QZ_I_Merger::iid(), static_cast<QZ_I_Merger*>(this), "QZ_I_Merger");
}

// Defined here, where RasterMerger is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
QZ_C_Merger::~QZ_C_Merger() = default;

int QZ_C_Merger::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    auto* c = new (std::nothrow) QZ_C_Merger();
    // A component that cannot be made: the query goes through an empty pointer (CBA_NullObject).
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

// Hands the context's answer on unchanged and refreshes the merger only for 1, so a refused
// setting triggers no update.
int QZ_C_Merger::updated(int result)
{
    // After a failed merger creation the context holds a destination but no merger exists.
    if (result == 1 && m_merger)
        m_merger->update();
    return result;
}

int QZ_C_Merger::GetRequiredMemory(PtrOf<IParameterSet> parameters)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    parameters->GetParameter("MaxNumberOfPixelsPerLine", p);
    return 2 * p->GetInteger(0);
}

// Fills the descriptor in all cases; accepted alone tells whether format, depth, component count
// and, for RGB, interleaving fit together, so callers test it before using d.
QZ_C_Merger::Described QZ_C_Merger::describeBuffer(IRasterBuffer& b)
{
    Described out;
    RasterDescriptor& d = out.d;
    const int interleaving = b.GetOrganisation(), mode = b.GetFormatCode(), comps = b.GetComponents(),
              bits = b.GetBitsPerComponent();
    int x = 0, y = 0;
    b.GetPosition(&x, &y);
    d.originPixel = x;
    d.originLine = y;
    d.lines = b.GetLines();
    d.pixelsPerLine = b.GetPixelsPerLine();
    d.bytesPerLine = b.GetBytesPerLine();
    d.format = mode;
    d.planeCount = static_cast<uint8_t>(comps);
    d.bitsPerPixel = static_cast<uint8_t>(bits);
    uint8_t* data = b.GetData();
    switch (mode) {
    case FormatRGB24:
        out.accepted = bits == 8 && comps == 3 && interleaving == 1;
        d.planeCount = 1;
        d.bitsPerPixel = 24;
        d.planes[0] = data;
        break;
    case FormatGrey8:
        out.accepted = bits == 8 && comps == 1;
        d.planes[0] = data;
        break;
    case FormatBilevel:
        out.accepted = bits == 1 && comps == 1;
        d.planes[0] = data;
        break;
    case Format3x1:
    case Format4x1: {
        const int n = mode == Format3x1 ? 3 : 4;
        out.accepted = bits == 1 && comps == n;
        // bytesPerLine covers all n planes: 48 bytes with four planes leave 12 each, so
        // line-interleaved planes start at 0, 12, 24 and 36.
        const uint32_t part = static_cast<uint32_t>(d.bytesPerLine) / static_cast<uint32_t>(n);
        // Without data no plane pointer is set here, since an offset added to null would look like
        // a real address to the later null checks.
        for (int k = 0; k < n && data; ++k) {
            if (interleaving == 2)
                d.planes[k] = data + static_cast<size_t>(k) * part;
            else if (interleaving == 3)
                d.planes[k] = data + static_cast<size_t>(k) * part * static_cast<uint32_t>(d.lines);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

int QZ_C_Merger::attachDestination(PtrOf<IRasterBuffer> buffer)
{
    const Described r = describeBuffer(*buffer);
    if (!r.accepted)
        return 0;
    return setDestination(r.d.planes, r.d.planeCount, r.d.originPixel, r.d.originLine, r.d.lines,
        r.d.pixelsPerLine, r.d.bytesPerLine, r.d.bitsPerPixel, static_cast<uint8_t>(r.d.format));
}

// The context and the merger stay untouched until the checks have passed, so a description refused
// by them leaves the earlier destination in force.
int QZ_C_Merger::setDestination(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
    int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format)
{
    if (!planes || planeCount == 0 || planeCount > 4 || lines == 0 || pixelsPerLine == 0 || bytesPerLine == 0)
        return 0;
    for (int k = 0; k < planeCount; ++k)
        if (!planes[k])
            return 0;
    bool ok = false;
    switch (format) {
    case FormatRGB24: ok = planeCount == 1 && bitsPerPixel == 24; break;
    case FormatGrey8: ok = planeCount == 1 && bitsPerPixel == 8; break;
    case FormatBilevel: ok = planeCount == 1 && bitsPerPixel == 1; break;
    case Format3x1: ok = planeCount == 3 && bitsPerPixel == 1; break;
    case Format4x1: ok = planeCount == 4 && bitsPerPixel == 1; break;
    default: break;
    }
    // One-bit lines must fill whole 32-bit words and start on a word boundary of the page: x 64
    // passes, x 40 is refused.
    if (ok && bitsPerPixel == 1)
        ok = bytesPerLine % 4 == 0 && x % 32 == 0;
    if (!ok)
        return 0;
    m_context.setDestination(planes, planeCount, MergeContext::packOrigin(x, y), lines, pixelsPerLine, bytesPerLine,
        bitsPerPixel, format);
    // The merger is chosen by pixel size only while nothing is attached; later destinations reuse
    // it until reset() clears the flag. The nothrow new yields null when memory runs out, which
    // the test below turns into 0 with the flag still 0.
    if (m_destinationAttached == 0) {
        m_merger.reset();
        if (bitsPerPixel == 1)
            m_merger.reset(new (std::nothrow) BilevelRasterMerger());
        else if (bitsPerPixel == 8)
            m_merger.reset(new (std::nothrow) K8RasterMerger());
        else
            m_merger.reset(new (std::nothrow) RGB24RasterMerger());
    }
    if (!m_merger)
        return 0;
    m_context.setSourceBlack();
    m_context.setTransparentNone();
    if (bitsPerPixel == 8 || bitsPerPixel == 24)
        m_context.setRopBitwise(1);
    m_context.setRopCode(12);
    m_merger->setContext(&m_context);
    m_merger->update();
    m_destinationAttached = 1;
    return 1;
}

int QZ_C_Merger::attachPattern(PtrOf<IRasterBuffer> buffer)
{
    const Described r = describeBuffer(*buffer);
    if (!r.accepted)
        return 0;
    return setPattern(r.d.planes, r.d.planeCount, r.d.originPixel, r.d.originLine, r.d.lines, r.d.pixelsPerLine,
        r.d.bytesPerLine, r.d.bitsPerPixel, static_cast<uint8_t>(r.d.format));
}

int QZ_C_Merger::setPattern(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
    int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format)
{
    if (!planes || planeCount == 0 || planeCount > 4 || lines == 0 || pixelsPerLine == 0 || bytesPerLine == 0)
        return 0;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return 0;
    for (int k = 0; k < planeCount; ++k)
        if (!planes[k])
            return 0;
    return m_context.setPattern(planes, planeCount, MergeContext::packOrigin(x, y), lines, pixelsPerLine,
        bytesPerLine, bitsPerPixel, format);
}

// Only plane 0 goes on and the buffer's position is dropped, so a mask carries no origin. An RGB24
// buffer can pass describeBuffer(), but setMask() refuses its 24 bits per pixel.
int QZ_C_Merger::attachMask(PtrOf<IRasterBuffer> buffer)
{
    const Described r = describeBuffer(*buffer);
    if (!r.accepted)
        return 0;
    return setMask(r.d.planes[0], r.d.lines, r.d.pixelsPerLine, r.d.bytesPerLine, r.d.bitsPerPixel,
        static_cast<uint8_t>(r.d.format));
}

int QZ_C_Merger::setMask(uint8_t* plane, int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine,
    uint8_t bitsPerPixel, uint8_t format)
{
    if (!plane || lines == 0 || pixelsPerLine == 0 || bytesPerLine == 0 || (bitsPerPixel != 1 && bitsPerPixel != 8))
        return 0;
    return m_context.setMask(plane, lines, pixelsPerLine, bytesPerLine, bitsPerPixel, format);
}

// Rewrites line-interleaved RGB as pixel-interleaved within the same buffer. With 12 bytes per
// line and 3 pixels, part is 4: R comes from bytes 0 to 2, G from 4 to 6, B from 8 to 10, and the
// packed line fills bytes 0 to 8 with 9 to 11 cleared.
int QZ_C_Merger::packRGBLines(IRasterBuffer& buffer)
{
    const int32_t bpl = buffer.GetBytesPerLine();
    if (bpl <= 0)
        return 0;
    // The work line is kept between bands and rebuilt only for another line length; a failed
    // allocation empties it, so the next call tries again.
    if (m_workLine.size() != static_cast<size_t>(bpl)) {
        try {
            m_workLine.assign(static_cast<size_t>(bpl), 0);
        } catch (const std::bad_alloc&) {
            m_workLine.clear();
            return 0;
        }
    }
    const int32_t part = bpl / 3, pixels = buffer.GetPixelsPerLine(), lines = buffer.GetLines();
    // A line holding fewer than three parts of the pixels' bytes cannot be packed in place.
    if (pixels > part)
        return 0;
    uint8_t* data = buffer.GetData();
    for (int32_t y = 0; y < lines; ++y) {
        uint8_t* line = data + static_cast<size_t>(y) * static_cast<size_t>(bpl);
        // Packing goes through the work line because writing G of pixel 0 to byte 1 would destroy
        // R of pixel 1 before it is read.
        for (int32_t k = 0; k < pixels; ++k) {
            m_workLine[static_cast<size_t>(3 * k)] = line[k];
            m_workLine[static_cast<size_t>(3 * k + 1)] = line[part + k];
            m_workLine[static_cast<size_t>(3 * k + 2)] = line[2 * part + k];
        }
        std::memset(m_workLine.data() + 3 * static_cast<size_t>(pixels), 0,
            static_cast<size_t>(bpl) - 3 * static_cast<size_t>(pixels));
        std::memcpy(line, m_workLine.data(), static_cast<size_t>(bpl));
    }
    return 1;
}

// Merges one band into the destination; output is the input buffer on every path, also when the
// answer is 0.
uint32_t QZ_C_Merger::process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> extra)
{
    extra.release();
    IRasterBuffer& in = *input;
    const int flags = in.GetState(), mode = in.GetFormatCode(), interleaving = in.GetOrganisation(),
              bits = in.GetBitsPerComponent();
    output = input;
    if (m_destinationAttached == 0 || !m_merger)
        return 0;
    // Bit 0 marks a page's first band. This runs before the empty-band and format tests, so even a
    // band without lines starts the new page.
    if (flags & 1) {
        m_merger->newPage();
        m_merger->update();
    }
    if (in.GetLines() == 0)
        return 1;
    bool accepted = false;
    switch (mode) {
    case FormatRGB24:
        accepted = bits == 8 && (interleaving == 1 || (interleaving == 2 && packRGBLines(in) == 1));
        break;
    case FormatGrey8: accepted = bits == 8; break;
    case Format3x1:
    case Format4x1: accepted = bits == 1 && (interleaving == 2 || interleaving == 3); break;
    case FormatBilevel: accepted = bits == 1; break;
    default: break;
    }
    if (!accepted || flags == 0)
        return 0;
    return static_cast<uint32_t>(m_merger->mergeBand(in));
}
