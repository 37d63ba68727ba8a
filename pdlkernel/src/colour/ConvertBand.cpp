// The raster processor's band conversion through the colour-conversion component.
#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "graphics/RasterProcessor.h"

#include <algorithm>
#include <cstring>

namespace {

// Returned when the band cannot be converted; 0 covers both a finished band and one that needs no
// work.
constexpr int32_t kFailed = 1024;

// One row of the table of cases: what the destination becomes and how the input is laid out.
struct BandCase {
    uint32_t pixelType; // of the destination
    int destinationPlanes;
    // True: a destination row takes one byte per source pixel (src.width); false: it keeps
    // src.bytesPerRow. Grey output from 1-bit planes needs the first, since a source row there
    // holds eight pixels per byte.
    bool rowsBySourceWidth;
    int inputCode, inputPlanes, inputBits;
    // Each plane's run is padded to whole 4-byte words: 10 pixels of 8-bit CMY give ceil(10 / 4) x
    // 12 = 36 bytes, 12 per plane; 100 pixels of 1-bit CMY give ceil(100 / 32) x 12 = 48 bytes, 16
    // per plane.
    int wordsPer; // row bytes = ceil(width / wordsPer) x rowScale
    int rowScale;
    const char* outputType;
    bool forceNoModule;
    bool monochrome; // needs the monochrome flag
    // Without this flag an 8-bit CMY band in Cmy mode would run no conversion step when the module
    // is 0, because source and destination types are equal.
    bool needsModule;
};

// The case for a mode and a source pixel type; null: nothing to do. `refused` marks the
// combinations that fail outright.
const BandCase* findCase(int32_t mode, uint32_t sourceType, bool& refused)
{
    // Source types as the rows lay them out: 0 is 8-bit CMY, 1 8-bit grey, 2 bilevel, 3 1-bit CMY,
    // 4 1-bit CMYK, 5 8-bit CMYK. The destination's pixelType uses the same codes.
    static const BandCase grey0 { 1, 1, true, ModeCmy, 3, 8, 4, 12, "GREY", false, false, false };
    static const BandCase grey3 { 1, 1, true, ModeCmy, 3, 1, 32, 12, "GREY", false, false, false };
    static const BandCase grey4 { 1, 1, true, ModeCmyk, 4, 1, 32, 16, "GREY", false, false, false };
    static const BandCase grey5 { 1, 1, true, ModeCmyk, 4, 8, 4, 16, "GREY", false, false, false };
    static const BandCase cmy0 { 0, 3, false, ModeCmy, 3, 8, 4, 12, "CMY24", false, false, true };
    static const BandCase cmy1 { 0, 3, false, ModeGrey, 1, 8, 4, 4, "CMY24", true, true, false };
    static const BandCase cmy2 { 0, 3, true, ModeBilevel, 1, 1, 32, 4, "CMY24", true, true, false };
    static const BandCase cmyk0 { 5, 4, false, ModeCmy, 3, 8, 4, 12, "CMYK32", false, false, false };
    static const BandCase cmyk1 { 5, 4, false, ModeGrey, 1, 8, 4, 4, "CMYK32", true, true, false };
    static const BandCase cmyk2 { 5, 4, true, ModeBilevel, 1, 1, 32, 4, "CMYK32", true, true, false };
    static const BandCase cmyk3 { 4, 4, false, ModeCmy, 3, 1, 32, 12, "CMYK4", true, false, false };
    refused = false;
    switch (mode) {
    case RasterProcessor::Grey:
        switch (sourceType) {
        case 0: return &grey0;
        case 3: return &grey3;
        case 4: return &grey4;
        case 5: return &grey5;
        default: return nullptr;
        }
    case RasterProcessor::Cmy:
        switch (sourceType) {
        case 0: return &cmy0;
        case 1: return &cmy1;
        case 2: return &cmy2;
        // CMYK sources fail in Cmy mode, whereas types without a case leave the band as it is and
        // count as success.
        case 4:
        case 5: refused = true; return nullptr;
        default: return nullptr;
        }
    case RasterProcessor::Cmyk:
        switch (sourceType) {
        case 0: return &cmyk0;
        case 1: return &cmyk1;
        case 2: return &cmyk2;
        case 3: return &cmyk3;
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

// Sets one parameter of the converter: 1 done.
int setText(IParameterSet& set, const char* name, const char* value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetString(0, value);
    return set.SetParameter(p);
}

int setInteger(IParameterSet& set, const char* name, int32_t value)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    p->SetInteger(0, value);
    return set.SetParameter(p);
}

// Answers 0 for a parameter that is absent or holds no values, which convertBand takes as no
// module.
int32_t getInteger(IParameterSet& set, const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (set.GetParameter(name, p) != 1 || p->GetCount() == 0)
        return 0;
    return p->GetInteger(0);
}

// Row k of source plane `plane`: separate plane references, or planes line-interleaved in
// plane 0 when the others are not given.
const uint8_t* sourceRow(const RasterBand& src, int planes, int plane, uint32_t row)
{
    // Separate addressing needs every further plane reference; a single null one switches to the
    // interleaved layout.
    bool separate = true;
    for (int k = 1; k < planes; ++k)
        separate = separate && src.planes[k];
    if (separate)
        return src.planes[plane] + size_t(row) * src.bytesPerRow;
    // With 3 planes, row 2 of plane 1 starts 3 x 2 + 1 = 7 strides into plane 0.
    return src.planes[0] + (size_t(planes) * row + size_t(plane)) * src.bytesPerRow;
}

} // namespace

// Picks the case for the mode and source type, copies the source planes into one line-interleaved
// raster, runs one to three process steps, then spreads the result over the planes taken from
// planeSource. dst.rows must be set beforehand, as it sizes planeBytes and bounds the final copy.
int32_t RasterProcessor::convertBand(const RasterBand& src, RasterBand& dst, const RasterBand& planeSource)
{
    CBA_IBase& component = *m_colorConverter; // an empty reference throws CBA_NullObject
    PtrOf<QZ_I_ColorConverter> converter;
    PtrOf<IParameterSet> parameters;
    queryAs(component, QZ_I_ColorConverter::iid(), converter);
    queryAs(component, IParameterSet::iid(), parameters);
    if (!converter || !parameters)
        return kFailed;
    m_colorConverter.assign(static_cast<CBA_IBase*>(converter.raw()));
    IParameterSet& set = *parameters;

    // The bypass counts only in Cmy mode; an 8-bit CMY band then returns 0 below, before dst is
    // touched.
    int32_t cmm = (m_mode == Cmy && m_cmmBypass == 1) ? 0 : getInteger(set, "CmmModule");
    if (m_mode == Grey && setText(set, "outputType", "GREY") != 1)
        return kFailed;
    bool refused = false;
    const BandCase* c = findCase(m_mode, src.pixelType, refused);
    if (refused)
        return kFailed;
    if (!c || (c->monochrome && !m_convertMonochrome) || (c->needsModule && cmm == 0))
        return 0;
    if (c->forceNoModule)
        cmm = 0;
    if (setText(set, "outputType", c->outputType) != 1)
        return kFailed;

    // dst is described before the size checks and the conversion, so a failure after this point
    // leaves it already changed.
    dst.pixelType = c->pixelType;
    for (int k = 0; k < 4; ++k)
        dst.planes[k] = k < c->destinationPlanes ? planeSource.planes[k] : nullptr;
    dst.bytesPerRow = c->rowsBySourceWidth ? src.width : src.bytesPerRow;
    dst.planeBytes = dst.bytesPerRow * dst.rows;
    if (m_mode == Grey || (m_mode == Cmy && c->inputCode == ModeBilevel))
        dst.sizedBySource = 0;

    // Worked out in 64 bits because the raster takes int sizes: a row of 800,000,000 CMY pixels
    // would need 2,400,000,000 bytes, more than an int holds.
    const uint64_t rowBytes64 = (uint64_t(src.width) + uint64_t(c->wordsPer) - 1) / uint64_t(c->wordsPer) * uint64_t(c->rowScale);
    if (rowBytes64 > 0x7fffffff || src.rows > 0x7fffffffu || src.width > 0x7fffffffu)
        return kFailed;
    const int rowBytes = int(rowBytes64);
    PtrOf<IRasterBuffer> input, a, b, result;
    RasterBuffer::create(input, 5, int(src.rows), c->inputPlanes, c->inputBits, int(src.width), rowBytes, 2);
    RasterBuffer::create(a, 5, 0, 3, 8, 0, 0, 2);
    RasterBuffer::create(b, 5, 0, 3, 8, 0, 0, 2);
    RasterBuffer::create(result, 5, 0, 3, 8, 0, 0, 2);
    PtrOf<IProcessing> processing;
    queryAs(component, IProcessing::iid(), processing);
    if (!processing || !input || !a || !b || !result || (src.rows && rowBytes && !input->GetData()))
        return kFailed;

    input->SetFormatCode(c->inputCode);
    input->SetPosition(0, 0);
    const size_t segment = size_t(rowBytes) / size_t(c->inputPlanes);
    // The padded segment and the source stride may differ; the smaller one keeps both the read and
    // the write inside their row.
    const size_t copy = std::min<size_t>(segment, src.bytesPerRow);
    for (uint32_t i = 0; i < src.rows; ++i)
        for (int k = 0; k < c->inputPlanes; ++k)
            std::memcpy(input->GetData() + size_t(i) * size_t(rowBytes) + size_t(k) * segment,
                sourceRow(src, c->inputPlanes, k, i), copy);

    // No target is passed here: outputType and CmmModule in the parameter set have to be right
    // before each call.
    auto step = [&](PtrOf<IRasterBuffer> from, PtrOf<IRasterBuffer>& to) {
        return processing->process(from, to, {}) == 1;
    };
    bool ok = true;
    PtrOf<IRasterBuffer> current = input;
    // Module path: CMY to RGB24 with the module set, then back to CMY24 with module 0. The format
    // code is rewritten before each step so that the raster is read as the right colour space.
    if (cmm != 0) {
        input->SetFormatCode(ModeCmy);
        setText(set, "outputType", "RGB24");
        ok = step(input, a);
        if (ok) {
            setText(set, "outputType", "CMY24");
            setInteger(set, "CmmModule", 0);
            a->SetFormatCode(ModeRgb);
            ok = step(a, b);
        }
        current = b;
        if (ok && dst.pixelType != 0) {
            // The band's own target: "CMYK32" for four planes, "GREY" for one.
            setText(set, "outputType", c->outputType);
            setInteger(set, "CmmModule", 0);
            b->SetFormatCode(ModeCmy);
            ok = step(b, result);
            current = result;
        }
    } else {
        // Grey and bilevel sources go through CMY24 first. For a CMY destination (type 0) that is
        // the whole conversion; for CMYK32 the next step starts from this raster.
        if (m_convertMonochrome && (src.pixelType == 1 || src.pixelType == 2)) {
            setText(set, "outputType", "CMY24");
            ok = step(input, a);
            current = a;
            setText(set, "outputType", c->outputType);
        }
        if (ok && dst.pixelType != 0) {
            setInteger(set, "CmmModule", 0);
            ok = step(current, result);
            current = result;
        }
    }
    // Done before ok is checked, so that a failed step on the module path also leaves the module
    // number in the set rather than the 0 of its later steps.
    setInteger(set, "CmmModule", cmm);
    if (!ok)
        return kFailed;

    // The result's rows into the destination planes, never more rows than the result holds.
    IRasterBuffer& r = *current;
    const int planes = c->destinationPlanes;
    // The result is read as line-interleaved: a 48-byte CMYK32 line holds four runs of 12 bytes.
    const size_t resultSegment = size_t(std::max(r.GetBytesPerLine(), 0)) / size_t(planes);
    const size_t bytes = std::min<size_t>(resultSegment, dst.bytesPerRow);
    const uint32_t rows = std::min<uint32_t>(dst.rows, uint32_t(std::max(r.GetLines(), 0)));
    for (uint32_t i = 0; i < rows; ++i)
        for (int k = 0; k < planes; ++k)
            if (dst.planes[k])
                std::memcpy(dst.planes[k] + size_t(i) * dst.bytesPerRow,
                    r.GetData() + size_t(i) * size_t(r.GetBytesPerLine()) + size_t(k) * resultSegment, bytes);
    return 0;
}
