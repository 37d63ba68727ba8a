#pragma once
// The compressor component: a client picks a codec by name, sets its parameters, hands it raster
// bands and an output, and calls Compress per band and Terminate at the end.
#include "codec/CodecHolder.h"
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/ParameterSet.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

// Standard output stream buffer over an IInOutStream: block writes only; a stream exception is
// a write of 0 bytes.
class InOutStream2streambufWrapper : public std::streambuf {
public:
    explicit InOutStream2streambufWrapper(PtrOf<IInOutStream> stream) : m_stream(std::move(stream)) { }

protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    // A single character is written as a block of one; a refused write fails the stream.
    int_type overflow(int_type c) override;

private:
    PtrOf<IInOutStream> m_stream;
};

class C_QZ_Compressor : public IParameterSet,
                        public CBA_BaseComponent,
                        public QZ_I_MemoryReceiver,
                        public I_QZ_Compressor {
public:
    // By name, without case (HALVARK, DEFLATE, ZLIB, …); null for any other name. No reference.
    static I_QZ_Compressor* create(const char* name);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

protected:
    C_QZ_Compressor();
    ~C_QZ_Compressor() override = default;

    void addParameter(const char* name, int type, uint32_t u, int32_t i, const char* text);
    uint32_t unsignedParameter(const char* name);
    int32_t intParameter(const char* name);
    std::string textParameter(const char* name);

    PtrOf<IParameterSet> m_parameters;
    ParameterSet* m_set { nullptr };
    PtrOf<IRasterBuffer> m_input;
    PtrOf<IBuffer> m_outputBuffer;
    PtrOf<IInOutStream> m_outputStream;
    int m_inputKind { 0 };
    int m_outputKind { 0 };
    int m_started { 0 };
};

// Drives one codec of the compressor family over byte-stream adapters.
class StreamInterfaceWrapper : public C_QZ_Compressor {
public:
    explicit StreamInterfaceWrapper(int type);

    int SetInput(PtrOf<IRasterBuffer> input) override;
    int SetInputStream(PtrOf<IInOutStream>) override { return 64; }
    int SetOutputStream(PtrOf<IInOutStream> output) override;
    int SetOutputBuffer(PtrOf<IBuffer>) override { return 64; }
    int Compress() override;
    int Terminate() override;
    int GetMaxLineSize(PtrOf<IRasterBuffer>, uint32_t&) override { return 64; }
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;

private:
    int start();

    struct MemoryBuf : std::streambuf {
        MemoryBuf(char* data, size_t size) { setg(data, data, data + size); }
    };

    int m_type;
    bool m_codecCreated { false };
    int m_workMode { 0 }; // 1 work memory from the wrapper, 0 own buffers
    qz::CodecHolder m_codec;
    qz::CompressorParams m_params;
    qz::LineGeometry m_geometry;
    std::vector<uint8_t> m_work;
    std::unique_ptr<MemoryBuf> m_inputBuf;
    std::unique_ptr<std::istream> m_in;
    std::unique_ptr<InOutStream2streambufWrapper> m_outputBuf;
    std::unique_ptr<std::ostream> m_out;
    int m_linesRemaining { 0 };
};
