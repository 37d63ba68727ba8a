/*
 * Declares the abstract contracts through which a caller drives raster coding: bind an input and
 * an output, run the work, then terminate. Compression takes a raster and sends bytes to a stream
 * or buffer, and decompression runs the other way.
 */
#pragma once
// The compressor component's interfaces.
#include "framework/IBuffer.h"
#include "framework/IInOutStream.h"
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"

class I_QZ_Compressor : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual int SetInput(PtrOf<IRasterBuffer> input) = 0;
    // Support is optional: HalvarkCompressor answers 128 here and takes its lines through
    // SetInput.
    virtual int SetInputStream(PtrOf<IInOutStream> input) = 0;
    virtual int SetOutputStream(PtrOf<IInOutStream> output) = 0;
    virtual int SetOutputBuffer(PtrOf<IBuffer> output) = 0;
    virtual int Compress() = 0;
    virtual int Terminate() = 0;
    virtual int GetMaxLineSize(PtrOf<IRasterBuffer> input, uint32_t& size) = 0;

protected:
    // Protected and non-virtual, so a caller cannot delete through the interface; the object ends
    // its own life, as C_QZ_Decompressor does in FinalRelease.
    ~I_QZ_Compressor() = default;
};

class QZ_I_MemoryReceiver : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual int GetRequiredMemory(PtrOf<IParameterSet> parameters) = 0;

protected:
    ~QZ_I_MemoryReceiver() = default;
};

class I_QZ_Decompressor : public CBA_IBase {
public:
    // Same identifier as the compressor, so the id alone does not tell which of the two interfaces
    // an object carries.
    static const CBA_UUID& iid() { return I_QZ_Compressor::iid(); }

    virtual int SetInputStream(PtrOf<IInOutStream> input) = 0;
    virtual int SetInputBuffer(PtrOf<IBuffer> input) = 0;
    virtual int SetOutput(PtrOf<IRasterBuffer> output) = 0;
    virtual int SetOutputStream(PtrOf<IInOutStream> output) = 0;
    virtual int Decompress(uint32_t& consumed, uint32_t& lines) = 0;
    virtual int Terminate() = 0;
    virtual int GetInputBufferSize(PtrOf<IRasterBuffer> output, uint32_t& size) = 0;

protected:
    ~I_QZ_Decompressor() = default;
};
