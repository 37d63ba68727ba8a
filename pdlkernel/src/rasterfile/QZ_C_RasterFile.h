/*
 * Puts one object behind several interfaces: parameters are set through IParameterSet, bands go in
 * through process(), and pixels are asked for through IBitmapRead. The parameter calls are passed
 * on to a held set, while stream, file, reader and writer sit side by side as members of the same
 * object. Instances are made through CreateInstance and end in FinalRelease, since constructor and
 * destructor are private.
 */
#pragma once
// The raster-file component: writes kernel bands as a TIFF file or stream and reads them back
// band by band.
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"
#include "framework/ParameterSet.h"

#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class IProcessing : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    // `output` is a reference to the caller's pointer, so an implementation can hand back another
    // buffer by assigning to it.
    virtual uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> third) = 0;
    virtual void reset() = 0;

protected:
    // Protected and not virtual, so outside code cannot delete an object through this interface
    // pointer.
    ~IProcessing() = default;
};

class QZ_I_RasterFile : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual const char* GetVersion() = 0;
    virtual void SetStream(std::iostream* stream) = 0;

protected:
    ~QZ_I_RasterFile() = default;
};

class IBitmapRead : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual int GetPixelType() = 0;
    virtual int GetBitsPerComponent() = 0;
    virtual int GetHeight() = 0;
    virtual int GetInterleaving() = 0;
    virtual int ReadBand(PtrOf<IRasterBuffer> buffer) = 0;
    virtual int GetColorMode() = 0;
    // The four ints run line count, first column, first line, column count; the compiler accepts
    // them in any order, so check calls against this list.
    virtual int ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns) = 0;
    virtual int GetReserved1() = 0;
    virtual int GetReserved2() = 0;
    virtual int GetBytesPerRow() = 0;
    virtual int GetWidth() = 0;
    virtual int SeekLine(int line) = 0;

protected:
    ~IBitmapRead() = default;
};

class RasterFileWriter;
class TiffRasterFileReader;

class QZ_C_RasterFile : public IParameterSet,
                        public IProcessing,
                        public CBA_BaseComponent,
                        public QZ_I_MemoryReceiver,
                        public QZ_I_RasterFile,
                        public IBitmapRead {
public:
    static const CBA_UUID& classId();
    // Class factory: 0 for another class id, else the query result for interfaceId.
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    // While m_parameters is empty the four parameter calls answer 0, so a 0 alone does not show
    // that a set was asked.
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

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> third) override;
    void reset() override;
    // The memory estimate (unsigned, wrapping); answered as the interface's int.
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;
    const char* GetVersion() override { return "1.0.1.8_RC2"; }
    void SetStream(std::iostream* stream) override;

    int GetPixelType() override;
    int GetBitsPerComponent() override;
    int GetHeight() override;
    int GetInterleaving() override;
    int ReadBand(PtrOf<IRasterBuffer> buffer) override;
    int GetColorMode() override;
    int ReadLines(PtrOf<IRasterBuffer>, int, int, int, int) override;
    int GetReserved1() override { return 0; }
    int GetReserved2() override { return 0; }
    int GetBytesPerRow() override;
    int GetWidth() override;
    int SeekLine(int line) override;

private:
    QZ_C_RasterFile();
    // Defined out of line because the unique_ptr members point to classes only declared here;
    // deleting them needs the full types.
    ~QZ_C_RasterFile() override;

    void open();
    bool reading();
    std::string text(const char* name);

    PtrOf<IParameterSet> m_parameters;
    ParameterSet* m_set { nullptr };
    uint32_t m_state { 0 };
    std::iostream* m_stream { nullptr };
    // Members are destroyed in reverse order of declaration, so an owned file outlives the reader
    // and the writer below it.
    std::unique_ptr<std::fstream> m_ownedFile;
    std::unique_ptr<TiffRasterFileReader> m_reader;
    std::unique_ptr<RasterFileWriter> m_writer;
};
