/*
 * Gives the line codecs their shared set-up, default behaviour and stream helpers. A codec in
 * caller memory goes through init, which stores the parameters and reports the work size, then
 * setWorkMemory, which stores the block and calls start. The defaults accept any parameters and
 * need no memory, but start answers kCodecWrongState until a codec overrides it.
 */
#include "codec/Compressor.h"

#include "codec/CcittCompressor.h"
#include "codec/LZWCompressor.h"
#include "codec/PackBitsCompressor.h"
#include "codec/SeedrowCompressor.h"
#include "codec/ZLibCompressor.h"

#include <istream>
#include <new>
#include <ostream>

namespace qz {

int Compressor::init(const CompressorParams& params, const LineGeometry& geometry, uint32_t& workSize)
{
    workSize = 0;
    if (!checkParams(params, geometry))
        return kCodecInvalid;
    m_params = params;
    m_geometry = geometry;
    // Asked only after checkParams has accepted the values; a refusal returns earlier with
    // workSize 0 and the stored settings unchanged.
    m_workSize = workMemorySize(params, geometry);
    workSize = m_workSize;
    return kCodecOk;
}

int Compressor::initOwnBuffers(const CompressorParams&, const LineGeometry&)
{
    return 0;
}

int Compressor::setWorkMemory(void* memory, uint32_t size)
{
    // A null block is accepted only when the work size is 0.
    if (size < m_workSize || (m_workSize && !memory))
        return kCodecNoMemory;
    m_work = static_cast<uint8_t*>(memory);
    return start();
}

uint32_t Compressor::workMemorySize(const CompressorParams&, const LineGeometry&)
{
    return 0;
}

int Compressor::start()
{
    return kCodecWrongState;
}

int Compressor::checkParams(const CompressorParams&, const LineGeometry&)
{
    return 1;
}

bool Compressor::readLine(std::istream& in, uint8_t* line)
{
    // Bits are rounded up to bytes: 20 bits with 1 trailing byte read 3 bytes and drop 1. On a
    // short read, line may already be partly overwritten.
    const std::streamsize data = m_geometry.dataBytes();
    in.read(reinterpret_cast<char*>(line), data);
    if (in.gcount() != data)
        return false;
    if (m_geometry.trailingBytes) {
        in.ignore(m_geometry.trailingBytes);
        // ignore does not set the fail state at the end of the stream, so only its count shows
        // that trailing bytes were missing.
        if (in.gcount() != static_cast<std::streamsize>(m_geometry.trailingBytes))
            return false;
    }
    return true;
}

bool Compressor::writeBytes(std::ostream& out, const void* data, size_t size)
{
    if (size == 0)
        return true;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The caller owns the result. Null can mean an unknown code or refused memory.
Compressor* Compressor::create(int type)
{
    switch (type) {
    case kCompressionG3: return new (std::nothrow) CCITTG3Compressor();
    case kCompressionG4: return new (std::nothrow) CCITTG4Compressor();
    case kCompressionPackBits: return new (std::nothrow) PackBitsCompressor();
    case kCompressionDeflate: return new (std::nothrow) ZLibFlateCompressor();
    case kCompressionZLib: return new (std::nothrow) ZLibCompressor();
    case kCompressionSeedrow: return new (std::nothrow) SeedrowCompressor();
    case kCompressionLZW: return new (std::nothrow) LZWCompressor();
    case kCompressionCCITTRLE: return new (std::nothrow) CCITTRLECompressor();
    default: return nullptr;
    }
}

} // namespace qz
