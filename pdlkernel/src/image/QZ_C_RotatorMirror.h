#pragma once
// The rotate-and-mirror component: turns rasters by quarter turns and mirrors them, band by band,
// pushed (the caller hands each band to Process) or pulled (it reads the attached bitmap reader
// in the order the turn and mirror need, so that its bands are consecutive bands of the result).
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"
#include "image/Mirroror.h"
#include "image/RasterRotator.h"
#include "rasterfile/QZ_C_RasterFile.h"

class IBitmapReferenceSet : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual void setBitmapReference(PtrOf<IBitmapRead> reader) = 0;

protected:
    ~IBitmapReferenceSet() = default;
};

class QZ_I_RotatorMirror : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual const char* getVersion() = 0;

protected:
    ~QZ_I_RotatorMirror() = default;
};

class QZ_C_RotatorMirror : public CBA_BaseComponent,
                           public IProcessing,
                           public IParameterSet,
                           public IBitmapReferenceSet,
                           public QZ_I_MemoryReceiver,
                           public QZ_I_RotatorMirror {
public:
    static const CBA_UUID& classId();
    // Class factory: 0 for another class id or when construction runs out of memory.
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> parameters) override;
    void reset() override;

    uint32_t GetParameterCount(int mask) override { return m_own->GetParameterCount(mask); }
    // Checked: 6 inside a pulled image, 4 for a value outside the accepted ones.
    int SetParameter(PtrOf<IParameter> p) override;
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_own->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_own->GetParameters(a, mask); }

    void setBitmapReference(PtrOf<IBitmapRead> reader) override;
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;
    const char* getVersion() override { return m_version; }

    int bandState() const { return m_bandState; }

private:
    QZ_C_RotatorMirror();
    ~QZ_C_RotatorMirror() override = default;

    int transformRasterBuffer();
    uint32_t readPulledBand();
    uint32_t unsignedParameter(const char* name);
    void takeSettings(PtrOf<CBA_IBase>& parameters);

    PtrOf<IBitmapRead> m_reader;
    PtrOf<IParameterSet> m_own;
    PtrOf<IRasterBuffer> m_input;
    PtrOf<IRasterBuffer> m_internal;
    char m_version[10] = "1.0.8_RC2";
    int32_t m_bandState { 1 };
    int32_t m_x { 0 }, m_y { 0 };
    int32_t m_readPixels { 0 }, m_readLines { 0 };
    int32_t m_xStep { 0 }, m_yStep { 0 };
    int16_t m_turn { 0 };
    int16_t m_mirror { 0 };
    uint32_t m_imageWidth { 0 }, m_imageHeight { 0 };
    int32_t m_outputLines { 8 };
    MirrorSelector m_mirrors;
    RotatorSelector m_rotators;
};
