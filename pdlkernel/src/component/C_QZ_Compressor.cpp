/*
 * Picks a codec by name and drives it line by line between standard streams that wrap the caller's
 * raster memory and output stream. Setters only store and check. The first Compress call reads the
 * parameters and starts the codec, and later bands go to that running codec. Terminate finishes
 * the codec and drops the input and output, after which both must be set again. Results are
 * numbers: 0 from a setter that succeeded, 1 from a band fully compressed, other values for
 * refusals and failures.
 */
#include "component/C_QZ_Compressor.h"

#include "component/HalvarkComponents.h"

#include "framework/Parameter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <istream>
#include <new>

const CBA_UUID& I_QZ_Compressor::iid()
{
    static const CBA_UUID id("772059b0-845c-4d7d-9619-d1dc5524533a");
    return id;
}

const CBA_UUID& QZ_I_MemoryReceiver::iid()
{
    static const CBA_UUID id("274f7ca7-b364-4044-be86-47a750547a76");
    return id;
}

// Exceptions stop here and become a short count, on which an ostream's write marks the stream bad.
std::streamsize InOutStream2streambufWrapper::xsputn(const char* data, std::streamsize n)
{
    try {
        return static_cast<std::streamsize>(m_stream->Write(data, static_cast<uint32_t>(n)));
    } catch (...) {
        return 0;
    }
}

// No put area is ever set, so each single character arrives here. An end-of-file argument carries
// no character to write and is answered with a success value.
InOutStream2streambufWrapper::int_type InOutStream2streambufWrapper::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

C_QZ_Compressor::C_QZ_Compressor()
{
    RegisterInterface(I_QZ_Compressor::iid(), static_cast<I_QZ_Compressor*>(this), "I_QZ_Compressor");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    // m_set points at the same set that m_parameters holds; it is there because addParameter works
    // on the concrete class.
    m_set = ParameterSet::create();
    m_parameters.assign(m_set);
    addParameter("OutputBufferSize", 2, 4096, 0, nullptr);
}

// The type selects which of the last three arguments is stored: 1 takes i, 2 takes u, anything
// else takes text. The others are ignored.
void C_QZ_Compressor::addParameter(const char* name, int type, uint32_t u, int32_t i, const char* text)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    if (type == 1)
        p->SetInteger(0, i);
    else if (type == 2)
        p->SetUnsigned(0, u);
    else
        p->SetString(0, text);
    m_set->addParameter(p);
}

// A missing parameter reads as 0, so callers cannot tell it from one that was set to 0.
uint32_t C_QZ_Compressor::unsignedParameter(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    return m_parameters->GetParameter(name, p) == 1 ? p->GetUnsigned(0) : 0;
}

int32_t C_QZ_Compressor::intParameter(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    return m_parameters->GetParameter(name, p) == 1 ? p->GetInteger(0) : 0;
}

std::string C_QZ_Compressor::textParameter(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (m_parameters->GetParameter(name, p) != 1 || !p->GetString(0))
        return {};
    return p->GetString(0);
}

I_QZ_Compressor* C_QZ_Compressor::create(const char* name)
{
    if (!name)
        return nullptr;
    // Upper-cased into 20 characters, terminator included: longer names match nothing.
    char upper[20] = {};
    size_t i = 0;
    // Leaving the loop at the terminator keeps i below 20. A 19-character name ends at i = 19 and
    // is compared; a 20-character name runs to i = 20 and is refused.
    for (; i < sizeof upper; ++i) {
        // toupper is defined for unsigned char values and EOF, so a negative char must be
        // converted first.
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        if (!name[i])
            break;
    }
    if (i == sizeof upper)
        return nullptr;
    struct Name {
        const char* text;
        int type;
    };
    static constexpr Name kNames[] = { { "CCITTG3", qz::kCompressionG3 }, { "CCITTG4", qz::kCompressionG4 },
        { "PACKBITS", qz::kCompressionPackBits }, { "SEEDROW", qz::kCompressionSeedrow }, { "LZW", qz::kCompressionLZW },
        { "CCITTRLE", qz::kCompressionCCITTRLE }, { "ZLIB", qz::kCompressionZLib },
        { "DEFLATE", qz::kCompressionDeflate } };
    if (std::strcmp(upper, "HALVARK") == 0) {
        auto* c = new (std::nothrow) HalvarkCompressor();
        // The cast picks the right base among several; null here means no memory, which the caller
        // sees just like an unknown name.
        return c ? static_cast<I_QZ_Compressor*>(c) : nullptr;
    }
    for (const Name& n : kNames)
        if (std::strcmp(upper, n.text) == 0) {
            auto* c = new (std::nothrow) StreamInterfaceWrapper(n.type);
            return c ? static_cast<I_QZ_Compressor*>(c) : nullptr;
        }
    return nullptr;
}

// Registers the defaults that start() later reads back by the same names, and chooses who supplies
// the codec's memory. An unknown type returns before m_codecCreated is set, and start() then
// answers 16.
StreamInterfaceWrapper::StreamInterfaceWrapper(int type) : m_type(type)
{
    switch (type) {
    case qz::kCompressionG3:
        addParameter("K", 2, 1, 0, nullptr);
        addParameter("Alignment", 2, 0, 0, nullptr);
        m_workMode = 1;
        break;
    case qz::kCompressionDeflate:
    case qz::kCompressionZLib:
        addParameter("CompressionLevel", 1, 0, 6, nullptr);
        addParameter("BlockBufferSize", 2, 16384, 0, nullptr);
        addParameter("LZ77_MemLevel", 1, 0, 8, nullptr);
        addParameter("LZ77_WindowBits", 1, 0, 15, nullptr);
        addParameter("ZLibStrategy", 3, 0, 0, "Default");
        m_workMode = 1;
        break;
    case qz::kCompressionLZW:
        addParameter("Predictor", 1, 0, 1, nullptr);
        addParameter("EarlyChange", 1, 0, 1, nullptr);
        m_workMode = 1;
        break;
    case qz::kCompressionCCITTRLE: m_workMode = 1; break;
    case qz::kCompressionG4:
    case qz::kCompressionPackBits:
    case qz::kCompressionSeedrow: m_workMode = 0; break;
    default: return;
    }
    m_codecCreated = true;
}

// Everything is checked and allocated before any member changes, so a refusal leaves the present
// band in place. The codes are 32 for an unsuitable raster, 128 for a call in the wrong state and
// 16 for no memory.
int StreamInterfaceWrapper::SetInput(PtrOf<IRasterBuffer> input)
{
    if (!input || input->GetLines() <= 0 || input->GetPixelsPerLine() <= 0 || input->GetBytesPerLine() <= 0)
        return 32;
    const bool ccitt = m_type == qz::kCompressionG3 || m_type == qz::kCompressionG4 || m_type == qz::kCompressionCCITTRLE;
    if (ccitt && (input->GetFormatCode() != 12 || input->GetComponents() != 1 || input->GetBitsPerComponent() != 1))
        return 32;
    if (m_type >= 4 && m_type <= 8 && input->GetOrganisation() != 1)
        return 32;
    // A line longer than the buffer's row is not a band of that buffer.
    const uint64_t bits = uint64_t(input->GetPixelsPerLine()) * input->GetComponents() * input->GetBitsPerComponent();
    // Rounds up to whole bytes: 1728 pixels of one bit need 216 bytes. With 220 bytes per line the
    // raster is accepted and the trailing count below becomes 4.
    if (uint64_t(input->GetBytesPerLine()) < (bits + 7) / 8)
        return 32;
    // The first band may be set once before the start; replacing it is allowed only after Compress
    // has started the codec.
    if (m_inputKind != 0 && !m_started)
        return 128;
    // The new adapter first: a heap that refuses it leaves the held band as it was.
    std::unique_ptr<MemoryBuf> buf(new (std::nothrow) MemoryBuf(
        reinterpret_cast<char*>(input->GetData()), input->GetData() ? static_cast<size_t>(input->GetLength()) : 0));
    std::unique_ptr<std::istream> in(buf ? new (std::nothrow) std::istream(buf.get()) : nullptr);
    if (!in)
        return 16;
    m_inputKind = 2;
    m_input = input;
    // The stream is replaced before its buffer, so the old stream is gone by the time the buffer
    // it points to is destroyed.
    m_in = std::move(in);
    m_inputBuf = std::move(buf);
    m_linesRemaining = input->GetLines();
    m_geometry.bitsPerLine = static_cast<uint32_t>(bits);
    m_geometry.trailingBytes = static_cast<uint32_t>(input->GetBytesPerLine() - static_cast<int64_t>((bits + 7) / 8));
    return 0;
}

int StreamInterfaceWrapper::SetOutputStream(PtrOf<IInOutStream> output)
{
    if (!output || !output->IsOpen() || !output->IsWritable())
        return 32;
    if (m_outputKind != 0 && (m_outputKind != 3 || !m_started))
        return 128;
    std::unique_ptr<InOutStream2streambufWrapper> buf(new (std::nothrow) InOutStream2streambufWrapper(output));
    std::unique_ptr<std::ostream> out(buf ? new (std::nothrow) std::ostream(buf.get()) : nullptr);
    if (!out)
        return 16;
    m_outputKind = 3;
    m_outputStream = output;
    m_out = std::move(out);
    m_outputBuf = std::move(buf);
    return 0;
}

// Parameters are copied into m_params here, so a SetParameter call made while the codec runs has
// no effect until the next start.
int StreamInterfaceWrapper::start()
{
    if (!m_codecCreated)
        return 16;
    if (m_inputKind != 2 || (m_outputKind != 1 && m_outputKind != 3))
        return 128;
    m_params = {};
    switch (m_type) {
    case qz::kCompressionG3:
        m_params.word[0] = unsignedParameter("K");
        m_params.word[1] = unsignedParameter("Alignment") & 0xFF;
        break;
    case qz::kCompressionDeflate:
    case qz::kCompressionZLib: {
        m_params.word[0] = static_cast<uint32_t>(intParameter("CompressionLevel")) & 0xFFFF;
        m_params.word[1] = unsignedParameter("BlockBufferSize");
        // Two values share one word, memory level in the low half and window bits in the high
        // half: the defaults 8 and 15 give 0x000F0008.
        m_params.word[2] = (static_cast<uint32_t>(intParameter("LZ77_MemLevel")) & 0xFFFF)
            | (static_cast<uint32_t>(intParameter("LZ77_WindowBits")) << 16);
        const std::string strategy = textParameter("ZLibStrategy");
        // Any text other than the two named ones, "Default" included, selects 3.
        m_params.word[3] = strategy == "Filtered" ? 1 : strategy == "Huffman" ? 2 : 3;
        break;
    }
    case qz::kCompressionLZW:
        m_params.word[0] = static_cast<uint32_t>(intParameter("Predictor"));
        // Taken from the band held at the start; later bands do not update these two words.
        m_params.word[1] = static_cast<uint32_t>(m_input->GetComponents());
        m_params.word[2] = static_cast<uint32_t>(m_input->GetBitsPerComponent());
        m_params.word[3] = static_cast<uint32_t>(intParameter("EarlyChange"));
        m_params.word[4] = unsignedParameter("OutputBufferSize");
        break;
    default: break;
    }
    // A codec that refuses its parameters or geometry does not start.
    if (m_workMode == 1) {
        uint32_t size = 0;
        const int r = m_codec.createWithWorkMemory(m_type, &m_params, &m_geometry, size);
        if (r == qz::kCodecNoMemory)
            return 16;
        if (r != qz::kCodecOk)
            return 32;
        try {
            // At least one byte is allocated so that data() is a real address even when the codec
            // asks for none.
            m_work.assign(size ? size : 1, 0);
        } catch (const std::bad_alloc&) {
            return 16;
        }
        if (m_codec.setWorkMemory(m_work.data(), size) != qz::kCodecOk)
            return 16;
    } else {
        const int r = m_codec.createOwnBuffers(m_type, &m_params, &m_geometry);
        if (r == qz::kCodecNoMemory)
            return 16;
        if (r != qz::kCodecOk)
            return 32;
    }
    m_started = 1;
    return 0;
}

// Codes the rest of the current band one line per codec call. The count drops after a line
// succeeds, so after a failure it still includes the failed line.
int StreamInterfaceWrapper::Compress()
{
    if (!m_started)
        if (const int r = start())
            return r;
    while (m_linesRemaining > 0) {
        const int r = m_codec.compress(m_in.get(), m_out.get(), 1);
        if (r == qz::kCodecOutputFailed)
            return 4;
        if (r == qz::kCodecInputFailed)
            return 8;
        --m_linesRemaining;
    }
    return 1;
}

int StreamInterfaceWrapper::Terminate()
{
    int result = 0;
    // The codec finishes into m_out and may still need m_work, so this has to precede the resets
    // below. If it never started there is nothing to finish and the result is 0.
    if (m_started && m_codec.finish(m_out.get()) == qz::kCodecOutputFailed)
        result = 4;
    m_started = 0;
    m_in.reset();
    m_inputBuf.reset();
    m_out.reset();
    m_outputBuf.reset();
    m_work.clear();
    m_input.release();
    m_outputStream.release();
    m_outputBuffer.release();
    m_inputKind = 0;
    m_outputKind = 0;
    return result;
}

int StreamInterfaceWrapper::GetRequiredMemory(PtrOf<IParameterSet>)
{
    return 0;
}
