/*
 * Keeps one line codec at a time in one of three slots (m_compressor, m_decoder, m_rgb) and
 * forwards calls to it, answering with a result code when the slot needed is empty. A slot is
 * filled only after release has cleared them all. The usual order is creation, which gives a work
 * size, then work memory, for decoders an output buffer, then the coding calls and the finish;
 * codecs with their own buffers skip the memory step. Beside the slots, m_decompressor follows a
 * compression code, and switchCode replaces it in mid-stream while m_consumed runs on.
 */
#include "codec/CodecHolder.h"

#include "codec/CcittCompressor.h"
#include "codec/LZWCompressor.h"
#include "codec/PackBitsCompressor.h"
#include "codec/SeedrowCompressor.h"
#include "codec/ZLibCompressor.h"

#include <new>

namespace qz {

CodecHolder::CodecHolder(int code) { create(code); }

CodecHolder::~CodecHolder() = default;

// Clears m_decompressor as well, so creating a line codec also ends a stream that was being
// decoded by code. m_code, m_consumed and m_rgbWorkSize keep their values.
void CodecHolder::release()
{
    m_compressor.reset();
    m_decoder.reset();
    m_rgb.reset();
    m_decompressor.reset();
}

// Leaves m_consumed alone, so the count carries on when switchCode comes through here. m_code is
// set first and stays even if no decompressor results, so a repeated switchCode to that code does
// not try again.
void CodecHolder::create(int code)
{
    m_code = code;
    m_decompressor.reset(HwSwDecompressor::create(code));
}

uint32_t CodecHolder::switchCode(int code)
{
    if (code != m_code) {
        const bool had = m_decompressor != nullptr;
        // The state must be taken before the reset below destroys the decompressor it comes from.
        // The old one goes before the new one is created, so the two do not hold memory side by
        // side.
        const HwSwDecompressor::StreamState state
            = had ? m_decompressor->streamState() : HwSwDecompressor::StreamState {};
        m_decompressor.reset();
        create(code);
        // With no earlier decompressor there is no position to go on from, and the new one stays
        // as create left it.
        if (m_decompressor && had)
            m_decompressor->continueStream(state);
    }
    return m_decompressor ? m_decompressor->status() : 0;
}

uint32_t CodecHolder::decode()
{
    if (!m_decompressor)
        return kDataError;
    // Adds the input count before the run and takes off the count after it: 100 before and 30
    // after make m_consumed grow by 70.
    m_consumed += m_decompressor->inputCount();
    const uint32_t status = m_decompressor->decode();
    m_consumed -= m_decompressor->inputCount();
    return status;
}

int CodecHolder::createOwnBuffers(int type, const CompressorParams* params, const LineGeometry* geometry)
{
    // Tested ahead of release, so a null geometry leaves the held codec in place, while a type
    // refused in the switch has already dropped it.
    if (!geometry)
        return kCodecInvalid;
    release();
    switch (type) {
    case kCompressionG4:
        m_compressor.reset(new (std::nothrow) CCITTG4Compressor());
        break;
    case kCompressionPackBits:
        m_compressor.reset(new (std::nothrow) PackBitsCompressor());
        break;
    case kCompressionSeedrow:
        m_compressor.reset(new (std::nothrow) SeedrowCompressor());
        break;
    case kCompressionHalvark:
        return kCodecNoMemory;
    case kCompressionG3:
    case kCompressionDeflate:
    case kCompressionZLib:
    case kCompressionCCITTRLE:
        return kCodecInvalid;
    default:
        return 0;
    }
    if (!m_compressor)
        return kCodecNoMemory;
    // Null params stand for five zero words. If initOwnBuffers fails, the compressor still stays
    // held.
    const CompressorParams none;
    return m_compressor->initOwnBuffers(params ? *params : none, *geometry);
}

int CodecHolder::createWithWorkMemory(
    int type, const CompressorParams* params, const LineGeometry* geometry, uint32_t& workSize)
{
    // Comes before the argument test, unlike in createOwnBuffers, so null params or geometry also
    // empty the holder. The early returns leave workSize as the caller passed it.
    release();
    if (!params || !geometry)
        return kCodecInvalid;
    switch (type) {
    case kCompressionG3:
        m_compressor.reset(new (std::nothrow) CCITTG3Compressor());
        break;
    case kCompressionDeflate:
        m_compressor.reset(new (std::nothrow) ZLibFlateCompressor());
        break;
    case kCompressionZLib:
        m_compressor.reset(new (std::nothrow) ZLibCompressor());
        break;
    case kCompressionLZW:
        m_compressor.reset(new (std::nothrow) LZWCompressor());
        break;
    case kCompressionCCITTRLE:
        m_compressor.reset(new (std::nothrow) CCITTRLECompressor());
        break;
    case kCompressionHalvark:
        return kCodecNoMemory;
    case kCompressionG4:
    case kCompressionPackBits:
    case kCompressionSeedrow:
        return kCodecInvalid;
    default:
        return 0;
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
    // Zero lines succeed even with no compressor held, but null streams are refused before that.
    if (lines == 0)
        return kCodecOk;
    return m_compressor ? m_compressor->compressLines(*in, *out, lines) : kCodecWrongState;
}

int CodecHolder::finish(std::ostream* out) { return m_compressor ? m_compressor->finish(out) : kCodecWrongState; }

uint32_t CodecHolder::createLZWDecoder(
    uint32_t rowSize, uint16_t rowPadding, int type, const LZWParams& params, uint32_t& workSize)
{
    workSize = 0;
    release();
    // The holder is already empty and workSize 0 when a type is refused here.
    if (type != 1)
        return 64;
    if (rowPadding == 0 && params.predictor == 1)
        m_decoder.reset(new (std::nothrow) LZWRawDataDecompressor());
    else
        m_decoder.reset(new (std::nothrow) LZWDecompressor());
    if (!m_decoder)
        return 16;
    const uint32_t r = m_decoder->configure(rowSize, rowPadding, &params, workSize);
    // Dropping a refused decoder makes empty() true, so a later decodeLines answers 128 instead of
    // running a decoder without valid parameters.
    if (r != 0)
        m_decoder.reset();
    return r;
}

// Serves whichever decoder is held, whereas setDecodeOutput reaches m_rgb only.
uint32_t CodecHolder::setDecodeBuffer(uint8_t* buffer, uint32_t length)
{
    if (m_decoder)
        return m_decoder->setOutput(buffer, length);
    return m_rgb ? m_rgb->setOutput(buffer, length) : 16;
}

uint32_t CodecHolder::decodeLines(std::istream& in, uint32_t blockBytes, uint32_t& consumed, uint32_t& produced)
{
    consumed = produced = 0;
    // empty() looks at m_compressor too: a holder with a compressor passes this test and gets 64
    // below.
    if (empty())
        return 128;
    if (!m_decoder || m_decoder->kind() != Decompressor::kLZW)
        return 64;
    return m_decoder->decodeStream(in, blockBytes, consumed, produced);
}

uint32_t CodecHolder::createRGBDeltaRowDecoder(uint32_t width, uint32_t padding, int type, uint32_t& workSize)
{
    release();
    if (type != 2)
        return 64;
    m_rgb.reset(new (std::nothrow) RGBDeltaRowDecompressor());
    if (!m_rgb)
        return 16;
    const uint32_t r = m_rgb->configure(width, static_cast<uint16_t>(padding), nullptr, workSize);
    // Remembered so that setDecodeWorkMemory can compare the caller's block with it.
    m_rgbWorkSize = workSize;
    return r;
}

uint32_t CodecHolder::setDecodeWorkMemory(uint8_t* block, uint32_t size)
{
    // No size test is needed for m_decoder here, as Decompressor::setWorkMemory makes its own.
    if (m_decoder)
        return m_decoder->setWorkMemory(block, size);
    if (!m_rgb || size < m_rgbWorkSize)
        return 16;
    return m_rgb->setWorkMemory(block, size);
}

uint32_t CodecHolder::setDecodeOutput(uint8_t* buffer, uint32_t length)
{
    return m_rgb ? m_rgb->setOutput(buffer, length) : 16;
}

uint32_t CodecHolder::decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced)
{
    consumed = 0;
    produced = 0;
    if (empty())
        return 128;
    if (!m_rgb)
        return 64;
    return m_rgb->decodeBuffer(data, length, consumed, produced);
}

uint32_t CodecHolder::finishDecoding(uint32_t& produced)
{
    produced = 0;
    if (m_decoder)
        return m_decoder->finish(produced);
    if (m_rgb)
        return m_rgb->finish(produced);
    // With only a compressor held the answer is 0 and produced stays 0.
    return empty() ? 128 : 0;
}

} // namespace qz
