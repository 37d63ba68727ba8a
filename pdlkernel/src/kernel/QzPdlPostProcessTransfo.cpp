#include "kernel/QzPdlPostProcessTransfo.h"

#include "component/I_QZ_Compressor.h"
#include "framework/IParameterSet.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "image/QZ_C_RotatorMirror.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <algorithm>
#include <cstring>

namespace {

void setText(IParameterSet* set, const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!set || !p)
        return;
    p->Init(name, 1, 1);
    p->SetString(0, value);
    set->SetParameter(p);
}

void setNumber(IParameterSet* set, const char* name, uint32_t value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!set || !p)
        return;
    p->Init(name, 1, 1);
    p->SetUnsigned(0, value);
    set->SetParameter(p);
}

int planesOf(int mode) { return mode == 1 ? 3 : (mode == 2 ? 4 : 1); }

} // namespace

QzPdlPostProcessTransfo::QzPdlPostProcessTransfo()
{
    PtrOf<CBA_IBase> file, turn;
    if (QZ_C_RasterFile::CreateInstance(QZ_C_RasterFile::classId(), IProcessing::iid(), file) == 1 && file) {
        m_file = interfaceCast<IProcessing>(file);
        queryAs(*file, IParameterSet::iid(), m_fileParameters);
    }
    if (QZ_C_RotatorMirror::CreateInstance(QZ_C_RotatorMirror::classId(), IProcessing::iid(), turn) == 1 && turn) {
        m_turn = interfaceCast<IProcessing>(turn);
        queryAs(*turn, IParameterSet::iid(), m_turnParameters);
    }
}

QzPdlPostProcessTransfo::~QzPdlPostProcessTransfo() = default;

bool QzPdlPostProcessTransfo::swapFits(int64_t width, int64_t height, int mode, int64_t megabytes)
{
    const int64_t tiles = ((width + 127) / 128) * ((height + 127) / 128);
    if (mode == 0)
        return width <= 284000 && height <= 284000 && megabytes * 512 >= tiles + 512;
    if (mode == 1 || mode == 2)
        return width <= 71000 && height <= 71000 && megabytes * 128 >= tiles + 128;
    return false;
}

int64_t QzPdlPostProcessTransfo::memoryNeed(int64_t lines, int64_t pixels, int64_t inks)
{
    lines = std::clamp<int64_t>(lines, 0, 1 << 20);
    pixels = std::clamp<int64_t>(pixels, 0, 1 << 24);
    inks = std::clamp<int64_t>(inks, 0, 8);
    int64_t need = lines * ((pixels + 31) / 32) * inks * 8;
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> limits(set);
    const std::pair<const char*, int64_t> values[] = { { "MaxNumberOfLines", lines },
        { "MaxNumberOfPixelsPerLine", pixels }, { "MaxNumberOfInks", inks }, { "MaxTileSize", 64 },
        { "MaxBitsPerComponent", 1 } };
    for (const auto& [name, value] : values) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetInteger(0, int32_t(value));
        set->addParameter(p);
    }
    auto stated = [&](PtrOf<CBA_IBase> component, int64_t divisor) -> int64_t {
        PtrOf<QZ_I_MemoryReceiver> receiver;
        if (!component || !queryAs(*component, QZ_I_MemoryReceiver::iid(), receiver) || !receiver)
            return 0;
        try {
            return std::max(receiver->GetRequiredMemory(limits), 0) / divisor;
        } catch (...) {
            return 0;
        }
    };
    PtrOf<CBA_IBase> file, turn;
    if (QZ_C_RasterFile::CreateInstance(QZ_C_RasterFile::classId(), IProcessing::iid(), file) == 1)
        need += stated(file, 8);
    if (QZ_C_RotatorMirror::CreateInstance(QZ_C_RotatorMirror::classId(), IProcessing::iid(), turn) == 1)
        need += stated(turn, 1);
    return need;
}

void QzPdlPostProcessTransfo::resetComponents()
{
    if (m_file)
        m_file->reset();
    if (m_turn)
        m_turn->reset();
}

uint32_t QzPdlPostProcessTransfo::startWriting(int mode, int32_t width, int32_t height, int32_t lines,
    std::iostream* stream)
{
    if ((mode != 0 && mode != 1 && mode != 2) || !m_file || !m_turn || !m_fileParameters || !stream || width < 1
        || height < 1 || lines < 1)
        return kFailed;
    m_planes = planesOf(mode);
    const int code = mode == 0 ? 12 : (mode == 1 ? 3 : 4);
    const int planeRow = (width + 31) / 32 * 4;
    RasterBuffer::create(m_write, code, lines, 1, 1, width, planeRow * m_planes, 2);
    RasterBuffer::create(m_read, code, lines, 1, 1, width, planeRow * m_planes, 2);
    if (!m_write || !m_read)
        return kFailed;
    resetComponents();
    IParameterSet* p = m_fileParameters.get();
    setText(p, "Format", "TIFF");
    setText(p, "OpenMode", "Write");
    setNumber(p, "Width", uint32_t(width));
    setNumber(p, "Height", uint32_t(height));
    setText(p, "Organization", "Tiled");
    const uint32_t tile = (width > 47399 || height > 47399) ? 64 : 128;
    setNumber(p, "TileWidth", tile);
    setNumber(p, "TileHeight", tile);
    PtrOf<QZ_I_RasterFile> file;
    queryAs(*m_file, QZ_I_RasterFile::iid(), file);
    if (!file)
        return kFailed;
    file->SetStream(stream);
    m_width = width, m_height = height, m_linesDone = 0;
    m_state = kWriting;
    return 0;
}

uint32_t QzPdlPostProcessTransfo::writeLines(uint8_t* const* planes, int mode, int32_t width, int32_t count)
{
    if (m_state != kWriting || !m_write || count != m_write->GetLines() || planesOf(mode) != m_planes
        || width != m_width)
        return kFailed;
    for (int k = 0; k < m_planes; ++k)
        if (!planes[k])
            return kFailed;
    // The source planes are rendered strips: lines of the 32-aligned width.
    const int32_t planeRow = (width + 31) / 32 * 4, sourceRow = planeRow;
    const int32_t lines = std::min(count, m_height - m_linesDone);
    if (lines < 1)
        return kFailed;
    uint8_t* out = m_write->GetData();
    std::memset(out, 0, size_t(planeRow) * size_t(m_planes) * size_t(count));
    for (int32_t l = 0; l < lines; ++l)
        for (int k = 0; k < m_planes; ++k) {
            std::memcpy(out + size_t(l) * size_t(planeRow * m_planes) + size_t(k) * size_t(planeRow),
                planes[k] + size_t(l) * size_t(sourceRow), size_t(sourceRow));
        }
    for (int k = 0; k < m_planes; ++k)
        std::memset(planes[k], 0, size_t(sourceRow) * size_t(count));
    // The page's last batch may end inside the buffer: hand over only its lines.
    PtrOf<IRasterBuffer> band = m_write;
    if (lines < count) {
        RasterBuffer::create(band, m_write->GetFormatCode(), lines, 1, 1, width, planeRow * m_planes, 2);
        if (!band)
            return kFailed;
        std::memcpy(band->GetData(), out, size_t(planeRow) * size_t(m_planes) * size_t(lines));
    }
    const bool last = m_linesDone + lines >= m_height;
    band->SetState((m_linesDone == 0 ? 1 : 0) | (last ? 4 : 0));
    PtrOf<IRasterBuffer> done;
    uint32_t r = 0;
    try {
        r = m_file->process(band, done, {});
    } catch (...) {
        r = 0;
    }
    if (r != 1)
        return kRefused;
    m_linesDone += lines;
    if (last) {
        m_state = kIdle;
        resetComponents();
    }
    return 0;
}

int QzPdlPostProcessTransfo::readingTurn(int rotation, int mirror)
{
    if ((rotation == 1 || rotation == 3) && (mirror == 1 || mirror == 2))
        return rotation == 1 ? 3 : 1;
    return rotation;
}

uint32_t QzPdlPostProcessTransfo::startReading(int rotation, int mirror, std::iostream* stream, int32_t lines)
{
    if (!m_file || !m_turn || !m_fileParameters || !m_turnParameters || !stream || lines < 1)
        return kFailed;
    resetComponents();
    const uint32_t degrees = rotation == 1 ? 90 : (rotation == 2 ? 180 : (rotation == 3 ? 270 : 0));
    setNumber(m_turnParameters.get(), "Rotation", degrees);
    setText(m_turnParameters.get(), "Mirror", mirror == 1 ? "Horizontal" : (mirror == 2 ? "Vertical" : "None"));
    setNumber(m_turnParameters.get(), "NumberOfOutputLines", uint32_t(lines));
    IParameterSet* p = m_fileParameters.get();
    setText(p, "Format", "TIFF");
    setText(p, "OpenMode", "Read");
    setText(p, "InterleavingType", "Line");
    setNumber(p, "BitAlignment", 32);
    PtrOf<QZ_I_RasterFile> file;
    queryAs(*m_file, QZ_I_RasterFile::iid(), file);
    PtrOf<IBitmapRead> reader;
    queryAs(*m_file, IBitmapRead::iid(), reader);
    PtrOf<IBitmapReferenceSet> references;
    queryAs(*m_turn, IBitmapReferenceSet::iid(), references);
    if (!file || !reader || !references)
        return kFailed;
    file->SetStream(stream);
    const int32_t w = reader->GetWidth(), h = reader->GetHeight();
    if (w < 1 || h < 1)
        return kFailed;
    references->setBitmapReference(reader);
    m_planes = std::max(1, reader->GetPixelType() == 12 ? 1 : reader->GetPixelType());
    m_outWidth = (degrees == 90 || degrees == 270) ? h : w;
    m_outHeight = (degrees == 90 || degrees == 270) ? w : h;
    m_linesDone = 0;
    m_readLeft = 0;
    m_readAt = 0;
    m_read.release();
    m_state = kReading;
    return 0;
}

uint32_t QzPdlPostProcessTransfo::readLines(uint8_t* const* planes, int mode, int32_t stripWidth, int32_t count,
    int32_t imageMaxX)
{
    if (m_state != kReading || planesOf(mode) != m_planes)
        return kFailed;
    for (int k = 0; k < m_planes; ++k)
        if (!planes[k])
            return kFailed;
    const int32_t targetRow = stripWidth / 8;
    const int32_t columns = std::min({ m_outWidth, stripWidth, imageMaxX + 1 });
    int32_t line = 0;
    while (line < count && m_linesDone < m_outHeight) {
        if (m_readLeft == 0) {
            PtrOf<IRasterBuffer> out;
            uint32_t r = 0;
            try {
                r = m_turn->process({}, out, {});
            } catch (...) {
                r = 0;
            }
            if (r != 1)
                return kRefused;
            if (!out || out->GetLines() < 1)
                return kFailed;
            m_read = out;
            m_readLeft = out->GetLines();
            m_readAt = 0;
        }
        const int32_t bandRow = m_read->GetBytesPerLine() / m_planes;
        const uint8_t* src = m_read->GetData() + size_t(m_readAt) * size_t(m_read->GetBytesPerLine());
        const size_t bytes = size_t(std::min(bandRow, (columns + 7) / 8));
        for (int k = 0; k < m_planes; ++k) {
            uint8_t* dst = planes[k] + size_t(line) * size_t(targetRow);
            std::memcpy(dst, src + size_t(k) * size_t(bandRow), std::min(bytes, size_t(targetRow)));
            if (columns % 8 && bytes <= size_t(targetRow))
                dst[bytes - 1] &= uint8_t(0xFF00 >> (columns % 8));
        }
        ++line, ++m_readAt, --m_readLeft, ++m_linesDone;
    }
    if (m_linesDone >= m_outHeight) {
        PtrOf<IBitmapReferenceSet> references;
        if (m_turn)
            queryAs(*m_turn, IBitmapReferenceSet::iid(), references);
        if (references)
            references->setBitmapReference({});
        resetComponents();
        m_read.release();
        m_state = kIdle;
    }
    return 0;
}
