#include "generator/PDLG_Writer.h"

#include "generator/QZ_Image.h"

#include <cstring>
#include <iostream>
#include <new>

PDLG_OutputBuffer::PDLG_OutputBuffer(std::ostream* stream) : m_stream(stream ? stream : &std::cout) { }

void PDLG_OutputBuffer::rebind(std::ostream* stream)
{
    m_stream = stream ? stream : &std::cout;
}

uint32_t PDLG_OutputBuffer::write(const void* data, uint32_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (m_fill + n <= sizeof m_buffer) {
        std::memcpy(m_buffer + m_fill, bytes, n);
        m_fill += n;
        return 0;
    }
    const uint32_t first = static_cast<uint32_t>(sizeof m_buffer) - m_fill;
    std::memcpy(m_buffer + m_fill, bytes, first);
    m_fill = sizeof m_buffer;
    bytes += first;
    n -= first;
    m_stream->write(reinterpret_cast<const char*>(m_buffer), sizeof m_buffer);
    if (!m_stream->good())
        return 256;
    m_fill = 0;
    if (n == 0)
        return 0;
    if (n > sizeof m_buffer) {
        m_stream->write(reinterpret_cast<const char*>(bytes), n);
        return m_stream->good() ? 0 : 256;
    }
    std::memcpy(m_buffer, bytes, n);
    m_fill = n;
    return 0;
}

uint32_t PDLG_OutputBuffer::flush()
{
    if (m_fill == 0)
        return 0;
    m_stream->write(reinterpret_cast<const char*>(m_buffer), m_fill);
    m_fill = 0;
    return m_stream->good() ? 0 : 256;
}

PDLG_OutputBuffer* PDLG_DocumentWriter::openStream(std::ostream* stream)
{
    if (m_outputBuffer) {
        m_outputBuffer->rebind(stream);
    } else {
        m_outputBuffer.reset(new (std::nothrow) PDLG_OutputBuffer(stream));
    }
    output = m_outputBuffer.get();
    return output;
}

void PDLG_DocumentWriter::closeStream()
{
    m_outputBuffer.reset();
    output = nullptr;
}

uint32_t PDLG_DocumentWriter::startBufferedDocument(
    std::ostream* stream, std::initializer_list<PDLG_Writer*> others, const AttributeTable& settings)
{
    PDLG_OutputBuffer* buffer = openStream(stream);
    if (!buffer)
        return 1;
    for (PDLG_Writer* w : others)
        if (w)
            w->output = buffer;
    return beginDocument(settings);
}

void PDLG_DocumentWriter::releasePage()
{
    m_matrix.reset();
    pageMatrix = nullptr;
}

uint32_t PDLG_DocumentWriter::prepareIdentityPage()
{
    if (m_matrix) {
        *m_matrix = PDLG_Matrix();
    } else {
        m_matrix.reset(new (std::nothrow) PDLG_Matrix());
        if (!m_matrix)
            return 1;
    }
    pageMatrix = m_matrix.get();
    return 0;
}

bool PDLG_PolylinePath::firstPoint(PDLG_Point& p)
{
    m_block = first;
    m_index = 0;
    return nextPoint(p);
}

bool PDLG_PolylinePath::nextPoint(PDLG_Point& p)
{
    while (m_block) {
        const uint32_t count = m_block->next ? blockSize : uint32_t(lastIndex) + 1;
        if (m_index < count && m_block->points) {
            p = m_block->points[m_index++];
            return true;
        }
        m_block = m_block->next;
        m_index = 0;
    }
    return false;
}

uint32_t PDLG_ImageWriter::writeImage(QZ_Image& image, const QZ_CompressionSettings& settings)
{
    if (!image.isValid())
        return 0xff000;
    uint32_t result = 0;
    bool failed = false;
    if (image.rowsDelivered == 0) {
        result = beginImage(image, settings);
        failed = result != 0;
    }
    const uint32_t lines = image.attributes().getUInt("StripLength");
    if (!failed && lines > 0) {
        result = writeLines(image, settings);
        if (result == 0)
            image.rowsDelivered += lines;
        failed = result != 0;
    }
    if (!failed && image.rowsDelivered == image.attributes().getUInt("Length")) {
        const uint32_t end = endImage(image, settings);
        image.rowsDelivered = 0; // the image may serve a further document
        return end;
    }
    return result;
}

PDLG_ImageWriter::RowLayout PDLG_ImageWriter::rowLayout(const QZ_Image& image)
{
    const AttributeTable& a = image.attributes();
    const uint32_t w = a.getUInt("Width");
    const uint32_t p = image.rowSlack();
    const int mode = a.getInt("ColorMode");
    const int interleaving = a.getInt("Interleaving");
    const uint32_t depth = a.getUInt("Depth");
    RowLayout r { 1, 0, p };
    if (interleaving == 1 && mode == 3)
        r.planes = depth;
    else if (interleaving == 1 && mode == 4)
        r.planes = 4;
    const uint32_t bits1 = (w + 7) / 8;
    switch (mode) {
    case 0: r.planeBytes = bits1; break;
    case 1: r.planeBytes = w; break;
    case 2:
        r.planeBytes = 3 * w;
        r.stride = p + (interleaving == 1 ? bits1 : 3 * w);
        return r;
    case 3:
        if (interleaving == 1)
            r.planeBytes = bits1;
        else
            r.planeBytes = depth == 2 ? (w + 3) / 4 : depth == 4 ? (w + 1) / 2 : depth == 8 ? w : bits1;
        break;
    case 4:
        r.planeBytes = (4 * w + 4) / 8;
        r.stride = p + (interleaving == 1 ? bits1 : r.planeBytes);
        return r;
    case 5: r.planeBytes = 3 * w; break;
    default: return r;
    }
    r.stride = p + r.planeBytes;
    return r;
}
