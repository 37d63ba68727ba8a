/*
 * Declares the merge interface and the component behind it, which keeps its painting settings in
 * one MergeContext shared with a merger. Callers attach a destination, choose source, pattern,
 * mask, transparency, raster operation and clip, then paint spans or rectangles through the
 * context; bands arriving through process() go to the merger instead. The transparency and raster
 * operation setters also refresh the merger, which the source and clip setters do not.
 */
#pragma once
// The raster-merge component: paints spans and rectangles into an attached destination through
// its merge engine, and merges whole image bands as a processing stage.
#include "component/I_QZ_Compressor.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IParameterSet.h"
#include "framework/IRasterBuffer.h"
#include "image/MergeContext.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <memory>
#include <vector>

class RasterMerger;

class QZ_I_Merger : public CBA_IBase {
public:
    static const CBA_UUID& iid();
    virtual const char* getVersion() = 0;
    virtual int attachDestination(PtrOf<IRasterBuffer> buffer) = 0;
    // planes must hold planeCount non-null pointers, with planeCount from 1 to 4; a breach of this
    // or a zero size is answered with 0.
    virtual int setDestination(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
        int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format) = 0;
    virtual int setSourceBlack() = 0;
    virtual int setSourceWhite() = 0;
    virtual int setSourceGrey(uint8_t value) = 0;
    virtual int setSourceColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual int attachPattern(PtrOf<IRasterBuffer> buffer) = 0;
    virtual int setPattern(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
        int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format) = 0;
    virtual int setTransparentNone() = 0;
    virtual int setTransparentBlack() = 0;
    virtual int setTransparentWhite() = 0;
    virtual int setTransparentGrey(uint8_t value) = 0;
    virtual int setTransparentColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual int attachMask(PtrOf<IRasterBuffer> buffer) = 0;
    virtual int setMask(uint8_t* plane, int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine,
        uint8_t bitsPerPixel, uint8_t format) = 0;
    virtual int setRopCode(uint8_t code) = 0;
    virtual int setRopBitwise(uint8_t flag) = 0;
    virtual int setClip(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual int resetClip() = 0;
    virtual void mergeSpan(uint32_t lineByteOffset, uint32_t line, int32_t x, uint32_t count) = 0;
    virtual void mergeRect(uint32_t firstLineByteOffset, uint32_t firstLine, uint32_t endLine, int32_t x,
        uint32_t count) = 0;
    // A span of its own on each of `lines` lines from `firstLine` on (rows[k] on the line whose
    // bytes start at firstLineByteOffset + k x lineStep), each as mergeSpan paints it.
    virtual void mergeSpanRows(
        uint32_t firstLineByteOffset, uint32_t lineStep, uint32_t firstLine, uint32_t lines, const MergeSpanRow* rows)
        = 0;

protected:
    // Protected and non-virtual, so client code cannot delete a merger through this interface; the
    // component ends its own life in FinalRelease().
    ~QZ_I_Merger() = default;
};

class QZ_C_Merger : public IParameterSet,
                    public IProcessing,
                    public CBA_BaseComponent,
                    public QZ_I_MemoryReceiver,
                    public QZ_I_Merger {
public:
    static const CBA_UUID& classId();
    // Class factory: 0 for another class id or no memory, else 1 with the query result in out.
    static int CreateInstance(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out);

    // FinalRelease() below may delete this because the constructor is private and CreateInstance()
    // makes each object with new.
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    // The parameter set is a separate object; these calls only forward to it, and the merging
    // takes no setting from it.
    uint32_t GetParameterCount(int mask) override { return m_parameters->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override { return m_parameters->SetParameter(p); }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_parameters->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_parameters->GetParameters(a, mask); }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> extra) override;
    // Clears the flag alone: context and merger stay, process() answers 0, and the next accepted
    // setDestination() builds a merger anew, which is how a change of pixel size takes effect.
    void reset() override { m_destinationAttached = 0; }
    int GetRequiredMemory(PtrOf<IParameterSet> parameters) override;

    const char* getVersion() override { return "2.0.11_RC2"; }
    int attachDestination(PtrOf<IRasterBuffer> buffer) override;
    int setDestination(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
        int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format) override;
    int setSourceBlack() override { return m_context.setSourceBlack(); }
    int setSourceWhite() override { return m_context.setSourceWhite(); }
    int setSourceGrey(uint8_t v) override { return m_context.setSourceGrey(v); }
    int setSourceColor(uint8_t r, uint8_t g, uint8_t b) override { return m_context.setSourceColor(r, g, b); }
    int attachPattern(PtrOf<IRasterBuffer> buffer) override;
    int setPattern(uint8_t* const* planes, uint8_t planeCount, int32_t x, int32_t y, int32_t lines,
        int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format) override;
    // updated() refreshes the merger once the context has taken the new value; before a first
    // destination there is no merger and only the context changes.
    int setTransparentNone() override { return updated(m_context.setTransparentNone()); }
    int setTransparentBlack() override { return updated(m_context.setTransparentBlack()); }
    int setTransparentWhite() override { return updated(m_context.setTransparentWhite()); }
    int setTransparentGrey(uint8_t v) override { return updated(m_context.setTransparentGrey(v)); }
    int setTransparentColor(uint8_t r, uint8_t g, uint8_t b) override
    {
        return updated(m_context.setTransparentColor(r, g, b));
    }
    int attachMask(PtrOf<IRasterBuffer> buffer) override;
    int setMask(uint8_t* plane, int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel,
        uint8_t format) override;
    int setRopCode(uint8_t code) override { return updated(m_context.setRopCode(code)); }
    int setRopBitwise(uint8_t flag) override { return updated(m_context.setRopBitwise(flag)); }
    int setClip(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        // The order changes to top, left, bottom, right: setClip(10, 20, 110, 220) passes { 20,
        // 10, 220, 110 }.
        return m_context.setClip({ top, left, bottom, right });
    }
    int resetClip() override { return m_context.resetClip(); }
    void mergeSpan(uint32_t off, uint32_t line, int32_t x, uint32_t count) override
    {
        m_context.mergeSpan(m_context, off, line, x, count);
    }
    void mergeRect(uint32_t off, uint32_t first, uint32_t end, int32_t x, uint32_t count) override
    {
        m_context.mergeRect(m_context, off, first, end, x, count);
    }
    void mergeSpanRows(uint32_t off, uint32_t step, uint32_t first, uint32_t lines, const MergeSpanRow* rows) override
    {
        // Null rows or zero lines paint nothing; otherwise rows must hold at least as many entries
        // as there are lines.
        if (rows && lines > 0)
            m_context.mergeRows(m_context, off, step, first, lines, rows);
    }

    const MergeContext& context() const { return m_context; }

private:
    QZ_C_Merger();
    ~QZ_C_Merger() override;

    struct Described {
        RasterDescriptor d;
        bool accepted { false };
    };
    static Described describeBuffer(IRasterBuffer& buffer);
    int updated(int result);
    int packRGBLines(IRasterBuffer& buffer);

    // Declared before m_merger and therefore destroyed after it, because setDestination() gives
    // the merger this object's address.
    MergeContext m_context;
    PtrOf<IParameterSet> m_parameters;
    // 1 from a successful setDestination() until reset(); while it is 0, process() merges nothing
    // and setDestination() picks a new merger.
    int m_destinationAttached { 0 };
    // One line of scratch for packRGBLines(), as long as the last packed buffer's bytes per line
    // and empty after a failed allocation.
    std::vector<uint8_t> m_workLine;
    // Null until the first accepted destination, and again when creating one failed, so users test
    // it before calling.
    std::unique_ptr<RasterMerger> m_merger;
};
