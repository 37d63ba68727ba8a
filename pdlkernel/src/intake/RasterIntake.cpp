#include "intake/RasterIntake.h"

#include "codec/CodecHolder.h"
#include "codec/HwSwDecompressor.h"
#include "component/HalvarkComponents.h"
#include "framework/KernelRasterBuffer.h"
#include "framework/RawBuffer.h"

#include <algorithm>
#include <cstring>

namespace qz::intake {

namespace {
// Line decoder code of each transfer method 0-8 (4 and 5 decode their rows as method 0 does;
// the adaptive blocks of 5 name their own method).
constexpr int kDecoderCode[9] = { 0, 2, 3, 4, 0, 0, 5, 6, 7 };
// Rows decoded per pass of the fax methods.
constexpr uint32_t kFaxRows = 64;
} // namespace

// The decompressor, ended before it is released.
struct RasterIntake::Halvark {
    PtrOf<I_QZ_Decompressor> decompressor;
    ~Halvark()
    {
        if (decompressor)
            decompressor->Terminate();
    }
};

RasterIntake::RasterIntake(KernelRawBuffer* input, KernelRasterBuffer* row) : m_halvarkInput(input), m_halvarkRow(row)
{
}

RasterIntake::~RasterIntake() = default;

void RasterIntake::geometry(int planes, int bits)
{
    m_planes = std::clamp(planes, 1, kMaxPlanes);
    // Packed indexes of 1 to 8 bits, or 24-bit pixels; anything else is read as one bit.
    m_bits = (bits >= 1 && bits <= 8) || bits == 24 ? bits : 1;
    m_rowBytes = rowBytesFor(m_width, m_bits);
    m_rows.assign(size_t(m_planes), std::vector<uint8_t>(m_rowBytes, 0));
    m_plane = 0;
}

uint32_t RasterIntake::start(uint32_t width, int planes, int bitsPerPixel, int method)
{
    m_width = width;
    m_requestedPlanes = planes;
    m_requestedBits = bitsPerPixel;
    m_rgb.reset();
    m_halvark.reset();
    m_method = -1;
    return setMethod(method);
}

uint32_t RasterIntake::setMethod(int method)
{
    if (!((method >= 0 && method <= 8) || method == 10 || method == 44))
        method = 0;
    if (method == m_method)
        return 0;
    m_method = method;
    if (method == 10)
        geometry(1, 24);
    else if (method == 44)
        geometry(1, m_requestedBits == 8 ? 8 : 24);
    else
        geometry(m_requestedPlanes, m_requestedBits);
    return 0;
}

uint64_t RasterIntake::compressedRowSize()
{
    if (m_method == 10)
        return (m_width < 7 ? 0 : (uint64_t(m_width) - 7) / 255) + 3 * uint64_t(m_width) + 2;
    uint32_t size = 0;
    if (m_method == 44 && m_halvark && m_halvark->decompressor && m_halvarkRow
        && m_halvark->decompressor->GetInputBufferSize(PtrOf<IRasterBuffer>(m_halvarkRow), size) == 0)
        return size;
    return 0;
}

void RasterIntake::clearRows()
{
    for (auto& r : m_rows)
        std::fill(r.begin(), r.end(), 0);
}

uint32_t RasterIntake::emit(RowSink& sink)
{
    const uint8_t* planes[kMaxPlanes] {};
    for (int p = 0; p < m_planes; ++p)
        planes[p] = m_rows[size_t(p)].data();
    return sink.row(planes, m_planes);
}

uint32_t RasterIntake::decodePlane(int method, const uint8_t* data, size_t size)
{
    if (m_rowBytes == 0 || m_plane >= m_planes)
        return 0;
    const int code = kDecoderCode[method];
    CodecHolder& holder = m_decoders[code];
    if (!holder.decompressor())
        holder.create(code);
    HwSwDecompressor* const decoder = holder.decompressor();
    if (!decoder)
        return kNoMemory;
    std::vector<uint8_t>& row = m_rows[size_t(m_plane)];
    // Delta row keeps the plane's previous row as its seed; the others start from zeros, so a
    // short row ends in blank pixels.
    if (method != 3)
        std::fill(row.begin(), row.end(), 0);
    ImageDescriptor image { uint32_t(m_rowBytes * 8), 0, uint32_t(m_rowBytes), row.data() };
    decoder->resetCodec();
    decoder->setOutput(&image, 1);
    if (method == 3)
        decoder->setSeedRow(row.data());
    const uint32_t length = uint32_t(std::min<size_t>(size, UINT32_MAX / 2));
    decoder->setRowInput(data, length, int32_t(length));
    if (length > 0)
        holder.decode();
    return 0;
}

uint32_t RasterIntake::transfer(const uint8_t* data, size_t size, bool lastPlane, RowSink& sink)
{
    if (m_width == 0)
        return 0;
    switch (m_method) {
    case 5:
        return adaptive(data, size, sink);
    case 6:
    case 7:
    case 8:
        return ccitt(data, size, sink);
    case 10:
        return rgbDelta(data, size, sink);
    case 44:
        return halvark(data, size, sink);
    default:
        break;
    }
    uint32_t status = decodePlane(m_method, data, size);
    ++m_plane;
    if (!lastPlane && m_plane < m_planes)
        return status;
    // Planes the row did not send: blank, or the seed under delta row.
    for (int p = m_plane; p < m_planes && m_method != 3; ++p)
        std::fill(m_rows[size_t(p)].begin(), m_rows[size_t(p)].end(), 0);
    m_plane = 0;
    return status | emit(sink);
}

uint32_t RasterIntake::adaptive(const uint8_t* data, size_t size, RowSink& sink)
{
    uint32_t status = 0;
    size_t at = 0;
    while (at + 3 <= size) {
        const int command = data[at];
        const size_t count = size_t(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        if (command > 5)
            return status | kCorrupt;
        if (command == 4 || command == 5) {
            if (command == 4)
                clearRows();
            for (size_t i = 0; i < count; ++i)
                status |= emit(sink);
            continue;
        }
        const size_t n = std::min(count, size - at);
        const bool emptyRow = (command == 1 && (count == 0 || count % 2 == 1)) || (command == 2 && count == 1);
        if (emptyRow) {
            clearRows();
        } else if (!(command == 3 && count <= 1)) {
            m_plane = 0;
            status |= decodePlane(command, data + at, n);
        }
        at += n;
        status |= emit(sink);
    }
    m_plane = 0;
    return status;
}

uint32_t RasterIntake::ccitt(const uint8_t* data, size_t size, RowSink& sink)
{
    const int code = kDecoderCode[m_method];
    CodecHolder& holder = m_decoders[code];
    if (!holder.decompressor())
        holder.create(code);
    HwSwDecompressor* const decoder = holder.decompressor();
    if (!decoder || m_bits != 1)
        return decoder ? 0 : kNoMemory;
    // Each transfer is a block of its own: as many rows as its data code.
    m_block.assign(m_rowBytes * kFaxRows, 0);
    ImageDescriptor image { m_width, 0, uint32_t(m_rowBytes), m_block.data() };
    decoder->resetCodec();
    decoder->setOutput(&image, kFaxRows);
    decoder->startBlock(int32_t(std::min<size_t>(size, INT32_MAX)), 0);
    decoder->setInput(data, uint32_t(std::min<size_t>(size, UINT32_MAX / 2)));
    uint32_t status = 0;
    for (int guard = 0; guard < (1 << 24); ++guard) {
        const uint32_t s = holder.decode();
        for (uint32_t r = 0; r < image.linesDone; ++r) {
            std::memcpy(m_rows[0].data(), m_block.data() + r * m_rowBytes, m_rowBytes);
            for (int p = 1; p < m_planes; ++p)
                std::fill(m_rows[size_t(p)].begin(), m_rows[size_t(p)].end(), 0);
            status |= emit(sink);
        }
        if (s & (kDataError | kFatal))
            status |= kCorrupt;
        // A pass that fills no row ends the block as well, so bad data cannot spin here.
        if (!(s & kOutputFull) || (s & (kDataError | kFatal | kEndOfData)) || image.linesDone == 0)
            break;
        std::fill(m_block.begin(), m_block.end(), 0);
        image.linesDone = 0;
        decoder->setOutput(&image, kFaxRows);
    }
    return status;
}

uint32_t RasterIntake::rgbDelta(const uint8_t* data, size_t size, RowSink& sink)
{
    if (!m_rgb) {
        m_rgb = std::make_unique<CodecHolder>();
        uint32_t work = 0;
        // Row mode 2: one compressed row at a time.
        if (m_rgb->createRGBDeltaRowDecoder(m_width, 0, 2, work) != 0)
            return m_rgb.reset(), kCorrupt;
        m_rgbSeed.assign(work, 0);
        m_rgb->setDecodeWorkMemory(m_rgbSeed.data(), work);
    }
    m_rgb->setDecodeOutput(m_rows[0].data(), uint32_t(m_rowBytes));
    uint32_t consumed = 0, produced = 0;
    const uint32_t r = m_rgb->decodeBuffer(data, uint32_t(std::min<size_t>(size, UINT32_MAX / 2)), consumed, produced);
    return (r & RGBDeltaRowDecompressor::kFormatError ? kCorrupt : 0) | emit(sink);
}

uint32_t RasterIntake::halvark(const uint8_t* data, size_t size, RowSink& sink)
{
    // No data: no line.
    if (size == 0)
        return 0;
    if (!m_halvarkInput || !m_halvarkRow)
        return kNoMemory;
    if (!m_halvark) {
        m_halvark = std::make_unique<Halvark>();
        m_halvark->decompressor.assign(HalvarkDecompressor::create("Halvark"));
        if (!m_halvark->decompressor)
            return m_halvark.reset(), kCorrupt;
    }
    Halvark& h = *m_halvark;
    // One line over the row: 24-bit RGB (colour mode 1) or 8-bit grey (11).
    const int components = m_bits == 8 ? 1 : 3;
    m_halvarkRow->fill(m_rows[0].data(), 1, components, 8, int(m_width), int(m_rowBytes), 1);
    m_halvarkRow->SetFormatCode(m_bits == 8 ? 11 : 1);
    // The input points at the transfer's own bytes (read only) while they are decoded, and at
    // nothing once the transfer returns.
    const uint32_t length = uint32_t(std::min<size_t>(size, UINT32_MAX / 2));
    m_halvarkInput->SetBuffer(const_cast<uint8_t*>(data), length, length);
    struct Unlend {
        KernelRawBuffer* input;
        ~Unlend() { input->SetBuffer(nullptr, 0, 0); }
    } unlend { m_halvarkInput };
    if (h.decompressor->SetInputBuffer(PtrOf<IBuffer>(m_halvarkInput)) != 0)
        return kCorrupt;
    uint32_t status = 0, used = 0;
    for (;;) {
        if (h.decompressor->SetOutput(PtrOf<IRasterBuffer>(m_halvarkRow)) != 0)
            return status | kCorrupt;
        uint32_t consumed = 0, lines = 0;
        const int r = h.decompressor->Decompress(consumed, lines);
        used += consumed;
        if (lines > 0)
            status |= emit(sink);
        // A line decoded (2) and more data: the next line; the data used up (1) between
        // lines: done; anything else, or a line the data ends inside, is corrupt.
        if (r == 0x02 && used < length)
            continue;
        if (r == 0x02 || (r == 0x01 && used == length))
            return status;
        return status | kCorrupt;
    }
}

uint32_t RasterIntake::blankRows(uint32_t rows, RowSink& sink)
{
    clearRows();
    m_plane = 0;
    uint32_t status = 0;
    for (uint32_t i = 0; i < rows; ++i)
        status |= emit(sink);
    return status;
}

void RasterIntake::end()
{
    clearRows();
    m_plane = 0;
    if (m_rgb) {
        uint32_t produced = 0;
        m_rgb->finishDecoding(produced);
    }
    m_rgb.reset();
    m_halvark.reset();
}

} // namespace qz::intake
