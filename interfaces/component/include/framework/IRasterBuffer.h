#pragma once
// A raster of lines with its geometry.
#include "framework/CBA_IBase.h"

class IRasterBuffer : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual void SetFormatCode(int code) = 0;
    // 1 done, 3 no memory, 4-9 rejected geometry (nothing changed).
    virtual int SetGeometry(
        int lines, int components, int bitsPerComponent, int pixelsPerLine, int bytesPerLine, int organisation)
        = 0;
    virtual void SetState(int state) = 0;
    virtual int SetPosition(int x, int y) = 0;
    virtual int GetOrganisation() = 0;
    virtual int GetFormatCode() = 0;
    virtual int GetState() = 0;
    virtual int GetComponents() = 0;
    virtual int GetLines() = 0;
    virtual int GetPixelsPerLine() = 0;
    virtual int GetBitsPerComponent() = 0;
    virtual void GetPosition(int* x, int* y) = 0;
    virtual int GetBytesPerLine() = 0;
    virtual unsigned char* GetData() = 0;
    virtual int GetLength() = 0;
    // The offset mode: 1 the band lies at the image's origin, 2 it lies at the offsets that
    // SetPosition gives. Buffers that keep no mode answer 1.
    virtual void SetOffsetMode(int /*mode*/) { }
    virtual int GetOffsetMode() { return 1; }

protected:
    ~IRasterBuffer() = default;
};

using RasterDeleteCallback = void (*)(void* data);

enum IRasterBufferExDeleteStrategy {
    IRasterBufferExDeleteStrategy_OWN_MEMORY = 1,
    IRasterBufferExDeleteStrategy_DELETE_ON_FREE = 2,
    IRasterBufferExDeleteStrategy_NO_DELETE = 3,
};

class IRasterBufferEx : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual int GetMemoryMode() = 0;
    // 1 when out holds the new buffer, 0 when it could not be allocated.
    virtual int CreateRasterBuffer(PtrOf<CBA_IBase>& out, int memoryMode, int lines, int components,
        int bitsPerComponent, int pixelsPerLine, int bytesPerLine, int organisation, int state, int formatCode,
        void* data, int length, int strategy, RasterDeleteCallback callback)
        = 0;

protected:
    ~IRasterBufferEx() = default;
};

using PtrOf_IRasterBuffer = PtrOf<IRasterBuffer>;
