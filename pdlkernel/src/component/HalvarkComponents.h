#pragma once
// The Halvark codec as components: the compressor ("HALVARK" of C_QZ_Compressor::create) and the
// decompressor (HalvarkDecompressor::create("Halvark")), each driving a line engine of its depth.
#include "codec/HalvarkCodec.h"
#include "component/C_QZ_Compressor.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvark_component {

// Worst-case block of one line: width x 3.3 (RGB) or x 1.3 (grey), at least 100.
uint32_t maxLineSize(int formatCode, int width);
// The SetInput / SetOutput checks shared by both components.
bool acceptsRaster(IRasterBuffer* r);
// 0 and the worst-case line size, or refusal (size 0) for a raster the components do not take.
int worstLineSize(IRasterBuffer* r, uint32_t& size, int refusal);
// A memory request (LineWidthInPixel, NbPlanes and the type text): per-pixel and fixed bytes for
// one plane or three, plus the stream area unless the type is "IBuffer". 0 when a value is missing.
struct MemoryRule {
    const char* typeName;
    int nullAnswer;
    int noMemoryAnswer;
    uint32_t perPixel1, fixed1, perPixel3, fixed3;
};
int memoryEstimate(IParameterSet* request, const MemoryRule& rule, const std::function<uint32_t()>& streamArea);

} // namespace halvark_component

// The line engine of the Halvark compressor: feeds the lines of a band (an input raster buffer)
// to its depth's line coder and places the coded line blocks in its output area, an IBuffer or
// an area of its own written to an IInOutStream. Results are status flags: 1 band done, 2 output
// full, 4 output write failed, 16 out of memory or output buffer length refused, 32 refused
// input, 128 not initialised.
class HalvarkCommonCompressor {
public:
    virtual ~HalvarkCommonCompressor() = default;
    HalvarkCommonCompressor(const HalvarkCommonCompressor&) = delete;
    HalvarkCommonCompressor& operator=(const HalvarkCommonCompressor&) = delete;

    // Codes lines until the band is done or the output full.
    int process();
    // Codes the next line of the band into the pending block; 16 without memory.
    virtual int compressLine() = 0;
    // The output area rewound: nothing used, output full cleared.
    void resetOutput();
    // Allocates the line coder and (stream output) the area; the updated flags.
    virtual int start();
    // Writes what the area holds (stream output), frees the buffers and releases the interfaces;
    // the flags as they were.
    int finish();
    // The next band: 32 when its depth is not the engine's.
    virtual int setInput(PtrOf<IRasterBuffer> input) = 0;
    int setOutputStream(PtrOf<IInOutStream> output);
    int setOutputBuffer(PtrOf<IBuffer> output);
    void setParameters(PtrOf<IParameterSet> parameters) { m_parameters = std::move(parameters); }

    // The worst-case line block of a raster buffer the engine takes (0 otherwise).
    static uint32_t maxLineSize(IRasterBuffer* input);
    bool initialised() const { return m_initialised; }
    int flags() const { return m_flags; }

protected:
    HalvarkCommonCompressor() = default;
    void bindInput(PtrOf<IRasterBuffer> input);
    void updateFlags();
    int flushOutput();
    // The line coder of the depth made for the input's width; false without memory.
    virtual bool makeCoder(uint32_t width) = 0;
    virtual void dropCoder() = 0;

    PtrOf<IRasterBuffer> m_input;
    const uint8_t* m_line { nullptr };
    uint32_t m_bytesPerLine { 0 };
    uint32_t m_width { 0 };
    int m_linesRemaining { 0 };
    uint32_t m_pixelStep { 1 }, m_componentDistance { 1 };
    int m_outputMode { 0 }; // 1 IBuffer, 3 IInOutStream
    PtrOf<IBuffer> m_outputBuffer;
    PtrOf<IInOutStream> m_outputStream;
    std::vector<uint8_t> m_area; // stream output
    uint8_t* m_out { nullptr };
    uint32_t m_capacity { 0 };
    uint32_t m_used { 0 };
    uint32_t m_worst { 0 };
    std::vector<uint8_t> m_block; // the coded line not yet placed
    int m_flags { 0 };
    bool m_initialised { false };
    PtrOf<IParameterSet> m_parameters;
};

// The engine for 8-bit grey bands (pixel format 11, one component).
class Halvark8bCompressor : public HalvarkCommonCompressor {
public:
    int compressLine() override;
    int setInput(PtrOf<IRasterBuffer> input) override;

private:
    bool makeCoder(uint32_t width) override;
    void dropCoder() override { m_coder.reset(); }
    std::unique_ptr<qz::Halvark8bCompressor> m_coder;
};

// The engine for 24-bit RGB bands (pixel format 1, three components, any organisation).
class Halvark24bCompressor : public HalvarkCommonCompressor {
public:
    int compressLine() override;
    int setInput(PtrOf<IRasterBuffer> input) override;

private:
    bool makeCoder(uint32_t width) override;
    void dropCoder() override { m_coder.reset(); }
    std::unique_ptr<qz::Halvark24bCompressor> m_coder;
};

class HalvarkCompressor : public C_QZ_Compressor {
public:
    HalvarkCompressor() = default;

    int SetInput(PtrOf<IRasterBuffer> input) override;
    int SetInputStream(PtrOf<IInOutStream>) override { return 128; }
    int SetOutputStream(PtrOf<IInOutStream> output) override;
    int SetOutputBuffer(PtrOf<IBuffer> output) override;
    int Compress() override;
    int Terminate() override;
    int GetMaxLineSize(PtrOf<IRasterBuffer> input, uint32_t& size) override;
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;

private:
    int start();

    std::unique_ptr<HalvarkCommonCompressor> m_engine;
};

class C_QZ_Decompressor : public CBA_BaseComponent,
                          public I_QZ_Decompressor,
                          public IParameterSet,
                          public QZ_I_MemoryReceiver {
public:
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t GetParameterCount(int mask) override { return m_parameters ? m_parameters->GetParameterCount(mask) : 0; }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters ? m_parameters->SetParameter(p) : 0; }
    int GetParameter(const char* name, PtrOf<IParameter> p) override
    {
        return m_parameters ? m_parameters->GetParameter(name, p) : 0;
    }
    int GetParameters(PtrOf<IParameter>* a, int mask) override
    {
        return m_parameters ? m_parameters->GetParameters(a, mask) : 0;
    }

protected:
    C_QZ_Decompressor();
    ~C_QZ_Decompressor() override = default;

    PtrOf<IParameterSet> m_parameters;
    ParameterSet* m_set { nullptr };
    PtrOf<IBuffer> m_inputBuffer;
    PtrOf<IInOutStream> m_inputStream;
    PtrOf<IRasterBuffer> m_output;
    int m_inputKind { 0 };
    int m_outputKind { 0 };
};

class HalvarkDecompressor : public C_QZ_Decompressor {
public:
    // Only for the name "Halvark" (exact); no reference.
    static I_QZ_Decompressor* create(const char* name);

    int SetInputStream(PtrOf<IInOutStream> input) override;
    int SetInputBuffer(PtrOf<IBuffer> input) override;
    int SetOutput(PtrOf<IRasterBuffer> output) override;
    int SetOutputStream(PtrOf<IInOutStream>) override { return 256; }
    int Decompress(uint32_t& consumed, uint32_t& lines) override;
    int Terminate() override;
    int GetInputBufferSize(PtrOf<IRasterBuffer> output, uint32_t& size) override;
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;

private:
    HalvarkDecompressor() = default;

    int start();
    void bindOutput();
    void bindInputBuffer();
    int refill();
    int decode(uint32_t& consumed, uint32_t& lines);

    bool m_active { false };
    std::unique_ptr<qz::Halvark8bDecompressor> m_engine8;
    std::unique_ptr<qz::Halvark24bDecompressor> m_engine24;
    uint32_t m_status { 0 };
    // Input area: the buffer's bytes, or the engine's own buffer for stream input.
    PtrOf<IBuffer> m_area;
    uint32_t m_readPosition { 0 };
    bool m_streamEnded { false };
    // Output band.
    uint8_t* m_outLine { nullptr };
    uint32_t m_stride { 0 };
    uint32_t m_pixelStep { 1 }, m_componentDistance { 1 };
    int m_linesRemaining { 0 };
};
