/*
 * Declares a raster buffer that can own its memory or wrap memory supplied by the caller. One
 * object answers for the raster interface, its extension and a factory for further buffers.
 * Length, data pointer and release strategy describe the same memory, so they have to change
 * together, which the geometry and allocation methods take care of. The constructor is private and
 * FinalRelease deletes the object, so buffers are made on the heap by the static or factory
 * methods.
 */
#pragma once
#include "framework/CBA_BaseComponent.h"
#include "framework/IBuffer.h"
#include "framework/IRasterBuffer.h"

class RasterBuffer : public CBA_BaseComponent2, public IRasterBuffer, public IRasterBufferEx, public IFactory {
public:
    static const CBA_UUID& classId();
    // The description stored beside the class id.
    static const char* classDescription();

    // A buffer with its own zero-filled memory (state 1, memory mode 1, strategy 1), held by out.
    static PtrOf<IRasterBuffer>& create(PtrOf<IRasterBuffer>& out, int formatCode, int lines, int components,
        int bitsPerComponent, int pixelsPerLine, int bytesPerLine, int organisation);

    CBA_FORWARD_IBASE(CBA_BaseComponent2)
    void FinalRelease() override { delete this; }
    CBA_IBase* FindInterface(const CBA_UUID& id) override;
    void CollectInterfaces(InterfaceList& out) override;

    void SetFormatCode(int code) override { m_formatCode = code; }
    // Gives 1 when done, 3 when the size is too large or memory runs out, or 4 to 9 for a bad
    // argument, which changes nothing. After 3 the new geometry is kept but there is no data.
    int SetGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
        int organisation) override;
    void SetState(int state) override { m_state = state; }
    int SetPosition(int x, int y) override;
    int GetOrganisation() override { return m_organisation; }
    int GetFormatCode() override { return m_formatCode; }
    int GetState() override { return m_state; }
    int GetComponents() override { return m_components; }
    int GetLines() override { return m_lines; }
    int GetPixelsPerLine() override { return m_pixelsPerLine; }
    int GetBitsPerComponent() override { return m_bitsPerComponent; }
    void GetPosition(int* x, int* y) override;
    int GetBytesPerLine() override { return m_bytesPerLine; }
    unsigned char* GetData() override { return m_data; }
    int GetLength() override { return m_length; }
    void SetOffsetMode(int mode) override { m_offsetMode = mode; }
    int GetOffsetMode() override { return m_offsetMode; }

    int GetMemoryMode() override { return m_memoryMode; }
    // Works as a factory: the fields of this object are neither read nor changed. A result of 0
    // means failure and leaves out untouched.
    int CreateRasterBuffer(PtrOf<CBA_IBase>& out, int memoryMode, int lines, int components, int bitsPerComponent,
        int pixelsPerLine, int bytesPerLine, int organisation, int state, int formatCode, void* data, int length,
        int strategy, RasterDeleteCallback callback) override;

    int CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;

private:
    RasterBuffer() = default;
    ~RasterBuffer() override;

    static int validate(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
        int organisation);
    void storeGeometry(int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine,
        int organisation);
    int allocateResources(int memoryMode, void* source, int length, int strategy, RasterDeleteCallback callback);
    void freeResources();

    int m_formatCode { 2 };
    int m_organisation { 1 };
    int m_state { 1 };
    int m_offsetMode { 1 };
    int m_components { 0 };
    int m_lines { 0 };
    int m_pixelsPerLine { 0 };
    int m_bitsPerComponent { 0 };
    int m_positionY { 0 };
    int m_positionX { 0 };
    int m_bytesPerLine { 0 };
    // Bytes at m_data: lines x bytes per line for own memory, the given length for foreign memory,
    // 0 after freeResources.
    int m_length { 0 };
    unsigned char* m_data { nullptr };
    int m_memoryMode { 1 };
    // Decides how m_data is released, so it may change only after freeResources has run.
    int m_strategy { IRasterBufferExDeleteStrategy_OWN_MEMORY };
    RasterDeleteCallback m_callback { nullptr };
};
