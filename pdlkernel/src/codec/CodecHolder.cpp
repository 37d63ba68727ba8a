#include "CodecHolder.h"

#include "CcittCompressor.h"
#include "LZWCompressor.h"
#include "PackBitsCompressor.h"
#include "SeedrowCompressor.h"
#include "ZLibCompressor.h"

#include <new>

namespace qz {

void CodecHolder::release()
{
    m_compressor.reset();
    m_decoder.reset();
}

int CodecHolder::createOwnBuffers(int type, const CompressorParams* params, const LineGeometry* geometry)
{
    if (!geometry)
        return kCodecInvalid;
    release();
    switch (type) {
    case kCompressionG4: m_compressor.reset(new (std::nothrow) CCITTG4Compressor()); break;
    case kCompressionPackBits: m_compressor.reset(new (std::nothrow) PackBitsCompressor()); break;
    case kCompressionSeedrow: m_compressor.reset(new (std::nothrow) SeedrowCompressor()); break;
    case kCompressionHalvark: return kCodecNoMemory;
    case kCompressionG3:
    case kCompressionDeflate:
    case kCompressionZLib:
    case kCompressionCCITTRLE: return kCodecInvalid;
    default: return 0;
    }
    if (!m_compressor)
        return kCodecNoMemory;
    const CompressorParams none;
    return m_compressor->initOwnBuffers(params ? *params : none, *geometry);
}

int CodecHolder::createWithWorkMemory(int type, const CompressorParams* params, const LineGeometry* geometry,
    uint32_t& workSize)
{
    release();
    if (!params || !geometry)
        return kCodecInvalid;
    switch (type) {
    case kCompressionG3: m_compressor.reset(new (std::nothrow) CCITTG3Compressor()); break;
    case kCompressionDeflate: m_compressor.reset(new (std::nothrow) ZLibFlateCompressor()); break;
    case kCompressionZLib: m_compressor.reset(new (std::nothrow) ZLibCompressor()); break;
    case kCompressionLZW: m_compressor.reset(new (std::nothrow) LZWCompressor()); break;
    case kCompressionCCITTRLE: m_compressor.reset(new (std::nothrow) CCITTRLECompressor()); break;
    case kCompressionHalvark: return kCodecNoMemory;
    case kCompressionG4:
    case kCompressionPackBits:
    case kCompressionSeedrow: return kCodecInvalid;
    default: return 0;
    }
    if (!m_compressor)
        return kCodecNoMemory;
    return m_compressor->init(*params, *geometry, workSize);
}

int CodecHolder::setWorkMemory(void* memory, uint32_t size)
{
    if (!memory)
        return kCodecInvalid;
    return m_compressor ? m_compressor->setWorkMemory(memory, size) : kCodecWrongState;
}

int CodecHolder::compress(std::istream* in, std::ostream* out, uint32_t lines)
{
    if (!in || !out)
        return kCodecInvalid;
    if (lines == 0)
        return kCodecOk;
    return m_compressor ? m_compressor->compressLines(*in, *out, lines) : kCodecWrongState;
}

int CodecHolder::finish(std::ostream* out)
{
    return m_compressor ? m_compressor->finish(out) : kCodecWrongState;
}

uint32_t CodecHolder::createLZWDecoder(uint32_t bytesPerLine, uint16_t, int type, const LZWParams& params)
{
    release();
    if (type != 1)
        return 64;
    m_decoder.reset(new (std::nothrow) LZWDecoder());
    if (!m_decoder)
        return 16;
    const uint32_t r = m_decoder->configure(bytesPerLine, params);
    if (r == 0)
        m_decoder->start();
    return r;
}

} // namespace qz
