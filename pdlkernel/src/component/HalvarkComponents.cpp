/*
 * Compresses and decompresses 8-bit rasters of one or three components, one line at a time,
 * through line coders that live elsewhere. A component object checks and holds the caller's input
 * and output and starts its engine on the first Compress or Decompress call. Work then runs until
 * the band is done, the input runs out or the output is full, and status bits report which. The
 * caller answers a bit by setting a new input or output, which clears it, and calls again.
 * Terminate ends the run and lets go of what was held.
 */
#include "component/HalvarkComponents.h"

#include "framework/Parameter.h"
#include "framework/RawBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace halvark_component {

// An estimate, with a floor of 100 bytes: an 8-bit line of 1000 pixels gives 1300, one of 50
// pixels gives 65 and so 100, and a format 1 line of 100 pixels gives 330.
uint32_t maxLineSize(int formatCode, int width)
{
    const double factor = formatCode == 1 ? 3.3000000000000003 : 1.3;
    const auto size = static_cast<uint32_t>(static_cast<double>(width) * factor);
    return std::max<uint32_t>(size, 100);
}

// The common gate for compressor input and decompressor output. The coders are handed bare line
// pointers, so the memory bounds have to be settled here.
bool acceptsRaster(IRasterBuffer* r)
{
    if (!r)
        return false;
    const int format = r->GetFormatCode();
    const int components = r->GetComponents();
    if (!((format == 1 || format == 11) && (components == 1 || components == 3) && r->GetLines() > 0
            && r->GetPixelsPerLine() >= 1 && r->GetPixelsPerLine() <= 131000 && r->GetBitsPerComponent() == 8
            && r->GetBytesPerLine() >= 1))
        return false;
    // The lines must lie inside the buffer's memory as its layout places their pixels: a line's
    // pixels within its stride, the last line's within the buffer.
    const int64_t width = r->GetPixelsPerLine(), stride = r->GetBytesPerLine();
    // inLine is what one line needs within its stride; span is how far the last line reaches from
    // its start. They differ only for organisation 3.
    int64_t inLine = width, span = width;
    if (components == 3) {
        switch (r->GetOrganisation()) {
        case 2:
            // Planes within a line start at multiples of four: for width 10 the distance is 12, so
            // the line needs 2 * 12 + 10 = 34 bytes.
            inLine = span = 2 * ((width + 3) & ~int64_t(3)) + width;
            break;
        case 3:
            span = 2 * stride + width;
            break;
        default:
            inLine = span = 3 * width;
            break;
        }
    }
    // Computed in 64 bits so that lines times stride cannot overflow. Five lines with stride 40
    // and span 34 need 4 * 40 + 34 = 194 bytes, so the last line may lack its padding.
    return r->GetData() && inLine <= stride && (int64_t(r->GetLines()) - 1) * stride + span <= r->GetLength();
}

namespace {

// Where channel k of pixel x lies: x * step + k * distance, by the buffer's organisation.
void layout(IRasterBuffer* r, uint32_t& step, uint32_t& distance)
{
    if (r->GetComponents() != 3) {
        step = 1;
        distance = 1;
        return;
    }
    switch (r->GetOrganisation()) {
    case 2:
        step = 1;
        // Must match the rounding in acceptsRaster, which checked the memory for exactly this
        // distance.
        distance = (static_cast<uint32_t>(r->GetPixelsPerLine()) + 3) & ~3u;
        break;
    case 3:
        step = 1;
        distance = static_cast<uint32_t>(r->GetBytesPerLine());
        break;
    default:
        step = 3;
        distance = 1;
        break;
    }
}

// Reads a count parameter stored as a signed or unsigned integer; false when it is missing.
bool countParameter(IParameterSet* set, const char* name, uint32_t& value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p)
        throw BasicError_OutOfMemory("no parameter", 0);
    if (set->GetParameter(name, p) != 1)
        return false;
    value = p->GetType() == 1 ? static_cast<uint32_t>(p->GetInteger(0)) : p->GetUnsigned(0);
    return true;
}

// Reads at most 1024 characters of the text. A parameter that exists but has no text gives an
// empty string and still true.
bool textParameter(IParameterSet* set, const char* name, std::string& value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p)
        throw BasicError_OutOfMemory("no parameter", 0);
    if (set->GetParameter(name, p) != 1)
        return false;
    const char* text = p->GetString(0);
    value = text ? std::string(text, strnlen(text, 1024)) : std::string();
    return true;
}

} // namespace

// size is cleared first, so a refused raster yields 0 along with the caller's own refusal code, 32
// when compressing and 64 when decompressing.
int worstLineSize(IRasterBuffer* r, uint32_t& size, int refusal)
{
    size = 0;
    if (!acceptsRaster(r))
        return refusal;
    size = maxLineSize(r->GetFormatCode(), r->GetPixelsPerLine());
    return 0;
}

// Answers in one number that is either a size or a code: the rule's own answers for no request and
// for no memory, 0 when a needed parameter is missing, else the estimate in bytes.
int memoryEstimate(IParameterSet* request, const MemoryRule& rule, const std::function<uint32_t()>& streamArea)
{
    if (!request)
        return rule.nullAnswer;
    uint32_t width = 0, planes = 0;
    std::string type;
    try {
        if (!countParameter(request, "LineWidthInPixel", width) || !countParameter(request, "NbPlanes", planes)
            || !textParameter(request, rule.typeName, type))
            return 0;
    } catch (const BasicError_OutOfMemory&) {
        return rule.noMemoryAnswer;
    }
    // Exactly one plane uses the first pair of factors; any other count uses the second.
    uint32_t size = planes == 1 ? rule.perPixel1 * width + rule.fixed1 : rule.perPixel3 * width + rule.fixed3;
    // With a caller's buffer no intermediate area is needed, so streamArea is called only for the
    // other types.
    if (type != "IBuffer")
        size += streamArea();
    return static_cast<int>(size);
}

} // namespace halvark_component

using namespace halvark_component;

namespace {

// A new input or output: stored when none is set yet (the kind becomes kind), stored and handed
// on while the component runs with the same kind, refused otherwise. 0 or the refusal.
template <class I, class HandOn>
int takeOrReplace(
    int& current, int kind, bool running, PtrOf<I>& held, const PtrOf<I>& given, int refusal, HandOn handOn)
{
    // The kind is fixed by the first call: a component given a stream refuses a buffer until
    // Terminate resets the kind to 0. A second object of the same kind is refused too until the
    // component runs.
    if (current == 0) {
        current = kind;
        held = given;
    } else if (current == kind && running) {
        held = given;
        handOn();
    } else {
        return refusal;
    }
    return 0;
}

} // namespace

// ---- compressor engine

uint32_t HalvarkCommonCompressor::maxLineSize(IRasterBuffer* input)
{
    uint32_t size = 0;
    // The code is dropped on purpose: a refused raster leaves size at 0, which is the answer here.
    worstLineSize(input, size, 32);
    return size;
}

// Points the engine at the first line of a new band. m_line is a bare pointer into the raster, so
// m_input must be held for as long as lines remain.
void HalvarkCommonCompressor::bindInput(PtrOf<IRasterBuffer> input)
{
    m_input = std::move(input);
    m_line = m_input->GetData();
    m_linesRemaining = m_input->GetLines();
    m_bytesPerLine = static_cast<uint32_t>(m_input->GetBytesPerLine());
    m_width = static_cast<uint32_t>(m_input->GetPixelsPerLine());
    layout(m_input.raw(), m_pixelStep, m_componentDistance);
    // Before start() there is no worst-case size to compare with; start() computes the flags
    // itself.
    if (m_initialised)
        updateFlags();
}

// Narrower than acceptsRaster, since this engine codes one component of format 11. A refusal
// leaves the band already bound untouched.
int Halvark8bCompressor::setInput(PtrOf<IRasterBuffer> input)
{
    if (!acceptsRaster(input.raw()) || input->GetFormatCode() != 11 || input->GetComponents() != 1)
        return 32;
    bindInput(std::move(input));
    return 0;
}

int Halvark24bCompressor::setInput(PtrOf<IRasterBuffer> input)
{
    if (!acceptsRaster(input.raw()) || input->GetFormatCode() != 1 || input->GetComponents() != 3)
        return 32;
    bindInput(std::move(input));
    return 0;
}

int HalvarkCommonCompressor::setOutputStream(PtrOf<IInOutStream> output)
{
    m_outputMode = 3;
    m_outputStream = std::move(output);
    return 0;
}

int HalvarkCommonCompressor::setOutputBuffer(PtrOf<IBuffer> output)
{
    m_outputMode = 1;
    m_outputBuffer = std::move(output);
    m_out = static_cast<uint8_t*>(m_outputBuffer->GetAddress());
    m_capacity = m_outputBuffer->GetAbsoluteSize();
    // Output is appended after what the buffer already holds: with 300 bytes filled, the first
    // block goes to offset 300.
    m_used = m_outputBuffer->GetFilledSize();
    if (m_initialised)
        updateFlags();
    return 0;
}

// The line coder allocates its line buffers as it is made.
bool Halvark8bCompressor::makeCoder(uint32_t width)
{
    // The nothrow form covers only the object itself; an allocation inside its constructor still
    // throws. Both failures end as an empty m_coder and false.
    try {
        m_coder.reset(new (std::nothrow) qz::Halvark8bCompressor(width));
    } catch (const std::bad_alloc&) {
        m_coder.reset();
    }
    return m_coder != nullptr;
}

bool Halvark24bCompressor::makeCoder(uint32_t width)
{
    try {
        m_coder.reset(new (std::nothrow) qz::Halvark24bCompressor(width));
    } catch (const std::bad_alloc&) {
        m_coder.reset();
    }
    return m_coder != nullptr;
}

// Needs input and output bound first. On success it returns the flags, not a plain 0, so a buffer
// with less free room than the worst-case line already answers 2 here.
int HalvarkCommonCompressor::start()
{
    if (!m_input || (m_outputMode != 1 && m_outputMode != 3))
        return 128;
    if (!makeCoder(m_width))
        return 16;
    m_worst = maxLineSize(m_input.raw());
    if (m_outputMode == 3) {
        // The area holds at least one worst-case line, whatever the parameter says: with
        // OutputBufferSize 4096 and a worst case of 6600 it is 6600 bytes.
        uint32_t areaSize = m_worst;
        if (m_parameters) {
            PtrOf<IParameter> p;
            Parameter::create(p);
            if (p && m_parameters->GetParameter("OutputBufferSize", p) == 1)
                areaSize = std::max(areaSize, p->GetUnsigned(0));
        }
        try {
            m_area.assign(areaSize, 0);
        } catch (const std::bad_alloc&) {
            dropCoder();
            return 16;
        }
        m_out = m_area.data();
        m_capacity = static_cast<uint32_t>(m_area.size());
        m_used = 0;
    }
    m_block.clear();
    m_initialised = true;
    updateFlags();
    return m_flags;
}

// Bit 2 means the free room is below a worst-case line, bit 1 that the band is finished. With
// capacity 4096, 3900 used and a worst case of 260, the 196 free bytes set bit 2. A block still
// waiting holds back bit 1, although its line is already counted as done. m_used must not exceed
// m_capacity, because the difference is unsigned.
void HalvarkCommonCompressor::updateFlags()
{
    m_flags = (m_capacity - m_used < m_worst ? 2 : 0) | (m_linesRemaining == 0 && m_block.empty() ? 1 : 0);
}

void HalvarkCommonCompressor::resetOutput()
{
    m_used = 0;
    m_flags &= ~2;
}

// Writes the whole area or reports failure. m_used is reset only after a full write, so a failed
// one leaves the area marked as still holding its bytes.
int HalvarkCommonCompressor::flushOutput()
{
    try {
        if (m_outputStream->Write(m_out, m_used) != m_used)
            return 4;
    } catch (const BasicError_NullValue&) {
        return 16;
    } catch (const CBA_Exception&) {
        return 4;
    }
    resetOutput();
    return 0;
}

// A half-coded block is thrown away when memory runs out. process() then returns before moving
// m_line, so the next call codes the same line again.
int Halvark8bCompressor::compressLine()
{
    try {
        m_coder->compressLine(m_line, m_block);
    } catch (const std::bad_alloc&) {
        m_block.clear();
        return 16;
    }
    return 0;
}

int Halvark24bCompressor::compressLine()
{
    try {
        m_coder->compressLine(m_line, m_block, m_pixelStep, m_componentDistance);
    } catch (const std::bad_alloc&) {
        m_block.clear();
        return 16;
    }
    return 0;
}

// Codes lines until a flag is set. Each pass makes sure a coded block is waiting, finds room for
// it and puts it in the output. A stream is flushed inside the loop, so it stops only at the end
// of the band or on an error, while a buffer also stops when it is full.
int HalvarkCommonCompressor::process()
{
    if (!m_initialised)
        return 128;
    updateFlags();
    while (m_flags == 0) {
        // A block left from an earlier call must go out before another line is coded, or the
        // output would lose its order.
        if (m_block.empty()) {
            if (const int r = compressLine())
                return r;
            m_line += m_bytesPerLine;
            --m_linesRemaining;
        }
        // The worst case is an estimate: a line of unfavourable content codes to a few bytes
        // more. A block larger than the free room is not cut when it can fit: the stream gets the
        // area and then the block; a buffer reports output full and keeps it. A block larger
        // than a whole empty buffer goes on in the next buffer given (else no buffer of the
        // worst-case size would ever take it).
        if (m_block.size() > m_capacity - m_used) {
            if (m_outputMode != 3) {
                // For example, a 120-byte block meeting an empty 100-byte buffer fills it and
                // keeps 20 bytes, which go first into the next buffer.
                if (m_used == 0 && m_capacity > 0) {
                    std::memcpy(m_out, m_block.data(), m_capacity);
                    m_block.erase(m_block.begin(), m_block.begin() + m_capacity);
                    m_used = m_capacity;
                }
                m_flags = 2;
                break;
            }
            // The area holds earlier lines, so it has to be written before the block that follows
            // them.
            if (flushOutput())
                return 4;
            if (m_block.size() > m_capacity) {
                try {
                    const auto size = static_cast<uint32_t>(m_block.size());
                    if (m_outputStream->Write(m_block.data(), size) != size)
                        return 4;
                } catch (const CBA_Exception&) {
                    return 4;
                }
                m_block.clear();
            }
        }
        if (!m_block.empty()) {
            std::memcpy(m_out + m_used, m_block.data(), m_block.size());
            m_used += static_cast<uint32_t>(m_block.size());
            m_block.clear();
        }
        updateFlags();
        // Flushing empties the area, and the flags are worked out again because the band may have
        // ended with this line.
        if (m_outputMode == 3 && (m_flags & 2)) {
            if (const int r = flushOutput())
                return r;
            updateFlags();
        }
    }
    if (m_outputMode == 1) {
        try {
            // The caller learns the amount of output from the filled size, which is set once per
            // call, also when the loop did not run.
            m_outputBuffer->SetFilledSize(m_used);
        } catch (const BasicError_RangeError&) {
            m_flags |= 16;
        }
    }
    return m_flags;
}

// Writes what is left in the area and returns the last flags with the write's result added: a
// finished band (1) whose last write is refused (4) gives 5. The engine must be started again
// before further use.
int HalvarkCommonCompressor::finish()
{
    if (!m_initialised)
        return 128;
    int status = m_flags;
    if (m_outputMode == 3 && m_used)
        status += flushOutput();
    dropCoder();
    m_area.clear();
    m_area.shrink_to_fit();
    m_block.clear();
    m_initialised = false;
    m_flags = 0;
    // m_out may point into the area just freed or into the caller's buffer, so pointer and sizes
    // are cleared together.
    m_used = m_capacity = 0;
    m_out = nullptr;
    m_input.release();
    m_outputBuffer.release();
    m_outputStream.release();
    m_parameters.release();
    return status;
}

// ---- compressor

int HalvarkCompressor::SetInput(PtrOf<IRasterBuffer> input)
{
    if (!acceptsRaster(input.raw()))
        return 32;
    return takeOrReplace(
        m_inputKind, 2, static_cast<bool>(m_started), m_input, input, 128, [&] { m_engine->setInput(input); });
}

int HalvarkCompressor::SetOutputStream(PtrOf<IInOutStream> output)
{
    if (!output || !output->IsOpen() || !output->IsWritable())
        return 32;
    return takeOrReplace(m_outputKind, 3, static_cast<bool>(m_started), m_outputStream, output, 128,
        [&] { m_engine->setOutputStream(output); });
}

int HalvarkCompressor::SetOutputBuffer(PtrOf<IBuffer> output)
{
    if (!output || output->GetAbsoluteSize() == 0 || !output->GetAddress())
        return 32;
    return takeOrReplace(m_outputKind, 1, static_cast<bool>(m_started), m_outputBuffer, output, 128,
        [&] { m_engine->setOutputBuffer(output); });
}

// Builds the engine that fits the input's components, then gives it parameters, input and output
// before starting it, since the engine's start() reads all three. m_started is set last, so a
// failure at any step leaves the component not running and without an engine.
int HalvarkCompressor::start()
{
    if (m_started || m_inputKind != 2 || (m_outputKind != 1 && m_outputKind != 3))
        return 128;
    m_engine.reset();
    const int components = m_input->GetComponents();
    if (components == 1)
        m_engine.reset(new (std::nothrow) Halvark8bCompressor());
    else if (components == 3)
        m_engine.reset(new (std::nothrow) Halvark24bCompressor());
    else
        return 32;
    if (!m_engine)
        return 16;
    m_engine->setParameters(m_parameters);
    int r = m_engine->setInput(m_input);
    if (r == 0)
        r = m_outputKind == 3 ? m_engine->setOutputStream(m_outputStream) : m_engine->setOutputBuffer(m_outputBuffer);
    if (r == 0)
        r = m_engine->start();
    // Flags count as failure too: a caller's buffer too small for one worst-case line ends the
    // start with 2.
    if (r != 0) {
        m_engine.reset();
        return r;
    }
    m_started = 1;
    return 0;
}

int HalvarkCompressor::Compress()
{
    if (!m_started)
        if (const int r = start())
            return r;
    return m_engine->process();
}

// Accepted only after a successful start. The kinds go back to 0 so that either a stream or a
// buffer can be set for the next run.
int HalvarkCompressor::Terminate()
{
    if (!m_started)
        return 128;
    const int status = m_engine->finish();
    m_engine.reset();
    m_started = 0;
    m_input.release();
    m_outputBuffer.release();
    m_outputStream.release();
    m_inputKind = 0;
    m_outputKind = 0;
    return status;
}

int HalvarkCompressor::GetMaxLineSize(PtrOf<IRasterBuffer> input, uint32_t& size)
{
    return worstLineSize(input.raw(), size, 32);
}

int HalvarkCompressor::GetRequiredMemory(PtrOf<IParameterSet> parameters)
{
    return memoryEstimate(parameters.raw(), { "OutputType", 32, 16, 3, 474, 12, 232 }, [this] {
        uint32_t worst = 0;
        if (m_input)
            worst = maxLineSize(m_input->GetFormatCode(), m_input->GetPixelsPerLine());
        // The same choice the engine makes for its area: the larger of the parameter and the
        // worst-case line, the latter being 0 while no input is held.
        return std::max(unsignedParameter("OutputBufferSize"), worst);
    });
}

// ---- decompressor

C_QZ_Decompressor::C_QZ_Decompressor()
{
    // The parameter set is not made here but in create(), which has to run before the parameters
    // can be used.
    RegisterInterface(I_QZ_Decompressor::iid(), static_cast<I_QZ_Decompressor*>(this), "I_QZ_Decompressor");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
}

// The name is matched with its exact case, unlike the compressor's. Null means another name or no
// memory for the object; failures while making the parameters are thrown.
I_QZ_Decompressor* HalvarkDecompressor::create(const char* name)
{
    if (!name || std::strcmp(name, "Halvark") != 0)
        return nullptr;
    auto* d = new (std::nothrow) HalvarkDecompressor();
    if (!d)
        return nullptr;
    try {
        d->m_set = ParameterSet::create();
        d->m_parameters.assign(d->m_set);
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init("InputBufferSize", 1, 1); // an empty parameter throws CBA_NullObject
        p->SetInteger(0, 4096);
        d->m_set->addParameter(p);
    } catch (...) {
        // Nobody else holds the object yet, so it is deleted here before the exception goes on.
        delete d;
        throw;
    }
    return d;
}

int HalvarkDecompressor::SetInputStream(PtrOf<IInOutStream> input)
{
    if (!input || !input->IsOpen() || !input->IsReadable())
        return 64;
    // Clearing the end mark lets refill() read again. Unread bytes in the area are kept, so a
    // block may begin in one stream and continue in the next.
    return takeOrReplace(m_inputKind, 3, static_cast<bool>(m_active), m_inputStream, input, 256, [&] {
        m_streamEnded = false;
        m_status &= ~0x04u;
    });
}

int HalvarkDecompressor::SetInputBuffer(PtrOf<IBuffer> input)
{
    if (!input || input->GetAbsoluteSize() == 0 || input->GetFilledSize() == 0 || !input->GetAddress())
        return 64;
    return takeOrReplace(
        m_inputKind, 1, static_cast<bool>(m_active), m_inputBuffer, input, 256, [&] { bindInputBuffer(); });
}

int HalvarkDecompressor::SetOutput(PtrOf<IRasterBuffer> output)
{
    if (!acceptsRaster(output.raw()))
        return 64;
    return takeOrReplace(m_outputKind, 2, static_cast<bool>(m_active), m_output, output, 256, [&] { bindOutput(); });
}

// Reading starts at the buffer's first byte, and the bit that reported the previous buffer as used
// up is cleared.
void HalvarkDecompressor::bindInputBuffer()
{
    m_area = m_inputBuffer;
    m_readPosition = 0;
    m_status &= ~0x01u;
}

// Sets the write position to the new raster's first line and clears the bit that reported the
// previous raster as full.
void HalvarkDecompressor::bindOutput()
{
    m_outLine = m_output->GetData();
    m_stride = static_cast<uint32_t>(m_output->GetBytesPerLine());
    m_linesRemaining = m_output->GetLines();
    layout(m_output.raw(), m_pixelStep, m_componentDistance);
    m_status &= ~0x02u;
}

// Makes the line decoder for the output's width and prepares the input area. A caller's buffer
// serves as the area directly; a stream gets an area of its own and a first fill. m_active is set
// last, and the failures on the way drop the decoders.
int HalvarkDecompressor::start()
{
    if (m_active || m_inputKind == 0 || m_outputKind != 2)
        return 256;
    m_engine8.reset();
    m_engine24.reset();
    const int components = m_output->GetComponents();
    const int format = m_output->GetFormatCode();
    const auto width = static_cast<uint32_t>(m_output->GetPixelsPerLine());
    if (components != 1 && components != 3)
        return 64;
    // The line decoder allocates its line buffers as it is made.
    try {
        if (components == 1)
            m_engine8.reset(new (std::nothrow) qz::Halvark8bDecompressor(width));
        else
            m_engine24.reset(new (std::nothrow) qz::Halvark24bDecompressor(width));
    } catch (const std::bad_alloc&) {
        return 32;
    }
    if (!m_engine8 && !m_engine24)
        return 32;
    if ((m_engine8 && format != 11) || (m_engine24 && format != 1)) {
        m_engine8.reset();
        m_engine24.reset();
        return 64;
    }
    m_status = 0;
    m_streamEnded = false;
    if (m_inputKind == 1) {
        bindInputBuffer();
    } else {
        PtrOf<IParameter> p;
        Parameter::create(p);
        int32_t wanted = 0;
        if (m_parameters->GetParameter("InputBufferSize", p) == 1)
            wanted = p->GetInteger(0);
        // A negative setting counts as 0 and the worst-case line is the minimum: with 4096 set and
        // a format 1 line of 2000 pixels, the area gets 6600 bytes.
        const uint32_t size = std::max<uint32_t>(
            static_cast<uint32_t>(std::max(wanted, 0)), maxLineSize(format, static_cast<int>(width)));
        PtrOf<IBuffer> own(RawBuffer::create());
        if (!own) {
            m_engine8.reset();
            m_engine24.reset();
            return 32;
        }
        own->Allocate(size);
        own->SetFilledSize(0);
        try {
            m_inputStream->ReadBuffer(own);
        } catch (...) {
            m_engine8.reset();
            m_engine24.reset();
            return 16;
        }
        m_area = own;
        m_readPosition = 0;
    }
    bindOutput();
    m_active = true;
    return 0;
}

// Makes more stream bytes available behind the unread ones. It returns 0 both when bytes were
// added and when the input has ended, so the caller must look at bit 0x04 as well; other results
// are errors.
int HalvarkDecompressor::refill()
{
    if (m_streamEnded) {
        m_status |= 0x04;
        return 0;
    }
    auto* base = static_cast<uint8_t*>(m_area->GetAddress());
    const uint32_t filled = m_area->GetFilledSize();
    const uint32_t unread = filled - m_readPosition;
    const uint32_t capacity = m_area->GetAbsoluteSize();
    if (unread == capacity) {
        // A block larger than the area (the worst-case line size is an estimate): the area
        // grows, up to the largest block the format can state (two parts of 65,535 bytes).
        constexpr uint32_t kLargestBlock = 2 * 65535u;
        if (capacity >= kLargestBlock) {
            m_status |= 0x04;
            return 0;
        }
        PtrOf<IBuffer> larger(RawBuffer::create());
        if (!larger)
            return 32;
        // Doubles with a floor of 256 and a ceiling of 131070: 100 becomes 256, 4096 becomes 8192,
        // and 100000 becomes 131070.
        const uint32_t size = std::min(kLargestBlock, std::max(2 * capacity, 256u));
        try {
            larger->Allocate(size);
            std::memcpy(larger->GetAddress(), base + m_readPosition, unread);
            larger->SetFilledSize(unread);
        } catch (const CBA_Exception&) {
            return 32;
        } catch (const std::bad_alloc&) {
            return 32;
        }
        m_area = larger;
        m_readPosition = 0;
        // The new area is larger than its unread bytes, so this second call skips the growing
        // branch and goes on to read.
        return refill();
    }
    // Old and new places can overlap, hence memmove. With 4096 bytes filled and 4000 read, the
    // last 96 move to the front and 4000 more are requested.
    std::memmove(base, base + m_readPosition, unread);
    const uint32_t space = capacity - unread;
    uint32_t got = 0;
    try {
        got = m_inputStream->Read(base + unread, space);
    } catch (const BasicError_NullValue&) {
        return 32;
    } catch (const CBA_Exception&) {
        return 8;
    }
    // A short read is taken as the end of the stream. The bytes it brought are still decoded; bit
    // 0x04 follows only when another refill is needed.
    if (got < space)
        m_streamEnded = true;
    try {
        m_area->SetFilledSize(unread + std::min(got, space));
    } catch (const CBA_Exception&) {
        return 32;
    }
    m_readPosition = 0;
    return 0;
}

// Decodes lines until the output is full or the input runs out. Bit 0x01 asks for a new buffer,
// 0x04 for a new stream and 0x02 for a new raster; 512 reports an unreadable block.
int HalvarkDecompressor::decode(uint32_t& consumed, uint32_t& lines)
{
    consumed = 0;
    lines = 0;
    // A bit still set means the caller has not yet supplied what was asked for, so nothing is
    // decoded and both counts stay 0.
    if (m_status)
        return static_cast<int>(m_status);
    while (m_linesRemaining > 0) {
        const auto* data = static_cast<const uint8_t*>(m_area->GetAddress()) + m_readPosition;
        const size_t available = m_area->GetFilledSize() - m_readPosition;
        size_t used = 0;
        const int r = m_engine8 ? static_cast<int>(m_engine8->decodeLine(data, available, used, m_outLine))
                                : static_cast<int>(m_engine24->decodeLine(
                                    data, available, used, m_outLine, m_pixelStep, m_componentDistance));
        if (r == 1) { // block incomplete
            // The incomplete block is not counted in consumed. As a new buffer is read from its
            // start, the caller has to put those remaining bytes at its front.
            if (m_inputKind == 1) {
                m_status |= 0x01;
                break;
            }
            if (const int e = refill())
                return e;
            if (m_status & 0x04)
                break;
            // refill() moved the unread bytes to the front, so the count restarts: for a stream it
            // covers what was read since the last refill.
            consumed = 0;
            continue;
        }
        if (r == 512 && used == 0) {
            // A block without its lengths cannot be passed over: the rest of the input counts as
            // read and unreadable, so a further call does not meet the same block again.
            m_readPosition += static_cast<uint32_t>(available);
            consumed += static_cast<uint32_t>(available);
            m_status |= m_inputKind == 1 ? 0x01u : 0x04u;
            return 512;
        }
        m_readPosition += static_cast<uint32_t>(used);
        consumed += static_cast<uint32_t>(used);
        // The bad block has been passed over but the output line has not advanced, so the next
        // call decodes the following block into the same line.
        if (r == 512)
            return 512;
        m_outLine += m_stride;
        ++lines;
        --m_linesRemaining;
    }
    if (m_linesRemaining == 0)
        m_status |= 0x02;
    return static_cast<int>(m_status);
}

int HalvarkDecompressor::Decompress(uint32_t& consumed, uint32_t& lines)
{
    consumed = 0;
    lines = 0;
    if (!m_active)
        if (const int r = start())
            return r;
    return decode(consumed, lines);
}

// Drops the decoders and everything held, and clears both kinds so that a new run may use the
// other type of input. Answers 256 when no run is active.
int HalvarkDecompressor::Terminate()
{
    if (!m_active)
        return 256;
    m_engine8.reset();
    m_engine24.reset();
    m_active = false;
    m_status = 0;
    m_area.release();
    m_output.release();
    m_inputStream.release();
    m_inputBuffer.release();
    m_inputKind = 0;
    m_outputKind = 0;
    return 0;
}

int HalvarkDecompressor::GetInputBufferSize(PtrOf<IRasterBuffer> output, uint32_t& size)
{
    return worstLineSize(output.raw(), size, 64);
}

int HalvarkDecompressor::GetRequiredMemory(PtrOf<IParameterSet> parameters)
{
    return memoryEstimate(parameters.raw(), { "InputType", 64, 32, 2, 160, 8, 176 }, [this] {
        uint32_t worst = 0;
        if (m_output)
            GetInputBufferSize(m_output, worst);
        PtrOf<IParameter> p;
        Parameter::create(p);
        int32_t own = 0;
        if (m_parameters->GetParameter("InputBufferSize", p) == 1)
            own = p->GetInteger(0);
        // Follows the sizing in start(): a negative setting counts as 0, and the worst case joins
        // in only when an output raster is held.
        return std::max<uint32_t>(static_cast<uint32_t>(std::max(own, 0)), worst);
    });
}
