/*
 * Converts bands of a raster to the layout named by the outputType parameter. process checks the
 * input, readies the rasters and works out the line size, then hands over to moduleRoute, which
 * runs an ICC transform, or to directRoute, which looks a function up by input and output kind.
 * The first band with pixels makes either route run setUp, once until reset, so profiles, intent
 * and ink file are read then, while outputType is read for each band. The work rasters and the
 * last band's flags live on between bands.
 */
#include "colour/QZ_C_ColorConverter.h"

#include "colour/DirectConversions.h"
#include "colour/MTICMM.h"
#include "colour/windowsCMM.h"
#include "framework/IBuffer.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// One value of outputType: mode, components and bits describe the output raster, kind gives its
// column in the conversion table.
struct OutputType {
    const char* name;
    int mode, components, bits, kind;
};

// Names are matched whole and case counts. The two 8-bit grey rows differ in kind only, so a
// raster itself cannot tell them apart.
constexpr OutputType kOutputTypes[] = {
    { "B&W", ModeBilevel, 1, 1, KindBilevel },
    { "GREY", ModeGrey, 1, 8, KindGrey },
    { "GREY_MIN_IS_BLACK", ModeGrey, 1, 8, KindGreyMinIsBlack },
    { "CMY", ModeCmy, 3, 1, KindCmy3 },
    { "CMY3", ModeCmy, 3, 1, KindCmy3 },
    { "CMY24", ModeCmy, 3, 8, KindCmy24 },
    { "CMYK", ModeCmyk, 4, 1, KindCmyk4 },
    { "CMYK4", ModeCmyk, 4, 1, KindCmyk4 },
    { "CMYK32", ModeCmyk, 4, 8, KindCmyk32 },
    { "RGB3", ModeRgb, 3, 1, KindRgb3 },
    { "RGB24", ModeRgb, 3, 8, KindRgb24 },
};

using Table = std::array<DirectConversion, 81>;

// Rows are input kinds and columns output kinds, at from * 9 + to, so a kind must stay within 0 to
// 8. Built at the first call and shared by the converters.
const Table& conversionTable()
{
    static const Table table = [] {
        Table t;
        // Pairs not set below keep this function, so a lookup never meets an empty entry; RGB24 to
        // CMYK32 is one. Pairs of equal kinds stay here too, as directRoute settles them before
        // the lookup.
        t.fill(direct::unsupportedConversion);
        auto set = [&t](int from, int to, DirectConversion f) { t[size_t(from * 9 + to)] = f; };
        set(KindBilevel, KindGreyMinIsBlack, direct::bilevelToGreyMinIsBlack);
        set(KindBilevel, KindCmy24, direct::bilevelToCmy24);
        set(KindBilevel, KindCmyk32, direct::bilevelToCmyk32);
        set(KindBilevel, KindRgb24, direct::bilevelToRgb24);
        set(KindGrey, KindGreyMinIsBlack, direct::greyToGreyMinIsBlack);
        set(KindGrey, KindCmy24, direct::greyToCmy24);
        set(KindGrey, KindRgb24, direct::greyToRgb24);
        set(KindCmy3, KindGrey, direct::cmy3ToGrey);
        set(KindCmy3, KindGreyMinIsBlack, direct::cmy3ToGreyMinIsBlack);
        set(KindCmy3, KindCmyk4, direct::cmy3ToCmyk4);
        set(KindCmy3, KindRgb24, direct::cmy3ToRgb24);
        set(KindCmy24, KindGrey, direct::cmy24ToGrey);
        set(KindCmy24, KindGreyMinIsBlack, direct::cmy24ToGreyMinIsBlack);
        set(KindCmy24, KindCmyk32, direct::cmy24ToCmyk32);
        set(KindCmy24, KindRgb24, direct::cmy24ToRgb24);
        set(KindCmyk4, KindGrey, direct::cmyk4ToGrey);
        set(KindCmyk4, KindGreyMinIsBlack, direct::cmyk4ToGreyMinIsBlack);
        set(KindCmyk4, KindRgb24, direct::cmyk4ToRgb24);
        set(KindCmyk32, KindGrey, direct::cmyk32ToGrey);
        set(KindRgb24, KindCmy24, direct::rgb24ToCmy24);
        return t;
    }();
    return table;
}

// A new raster from a factory: 1, or the failing call's result (0 when it answered nothing).
int createRaster(IFactory& factory, PtrOf<IRasterBuffer>& out)
{
    PtrOf<CBA_IBase> made;
    const int r = factory.CreateInstance(IRasterBuffer::iid(), made);
    if (r != 1)
        return r;
    if (!made)
        return 0;
    out = interfaceCast<IRasterBuffer>(made);
    return 1;
}

void copyBandState(IRasterBuffer& from, IRasterBuffer& to)
{
    to.SetState(from.GetState());
    int x = 0, y = 0;
    from.GetPosition(&x, &y);
    to.SetPosition(x, y);
}

} // namespace

// Mode, components and bits must agree together, else the answer is -1. 8-bit grey comes out as
// KindGrey; KindGreyMinIsBlack is never returned and serves outputs only.
int conversionKind(IRasterBuffer& r)
{
    const int mode = r.GetFormatCode(), c = r.GetComponents(), b = r.GetBitsPerComponent();
    auto is = [&](int m, int comps, int bits) { return mode == m && c == comps && b == bits; };
    if (is(ModeBilevel, 1, 1))
        return KindBilevel;
    if (is(ModeGrey, 1, 8))
        return KindGrey;
    if (is(ModeCmy, 3, 1))
        return KindCmy3;
    if (is(ModeCmy, 3, 8))
        return KindCmy24;
    if (is(ModeCmyk, 4, 1))
        return KindCmyk4;
    if (is(ModeCmyk, 4, 8))
        return KindCmyk32;
    if (is(ModeRgb, 3, 1))
        return KindRgb3;
    if (is(ModeRgb, 3, 8))
        return KindRgb24;
    return -1;
}

const CBA_UUID& QZ_I_ColorConverter::iid()
{
    static const CBA_UUID id("dadf8ca4-079d-11d7-90d1-00d0b77988b6");
    return id;
}

const CBA_UUID& QZ_C_ColorConverter::classId()
{
    static const CBA_UUID id("daeddac0-079d-11d7-90d1-00d0b77988b6");
    return id;
}

const CBA_UUID& QZ_I_ColorConverter::converterClassId() { return QZ_C_ColorConverter::classId(); }

QZ_C_ColorConverter::QZ_C_ColorConverter()
{
    m_set = ParameterSet::create();
    m_parameters.assign(m_set);
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(QZ_I_ColorConverter::iid(), static_cast<QZ_I_ColorConverter*>(this), "QZ_I_ColorConverter");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    defineParameters();
}

QZ_C_ColorConverter::~QZ_C_ColorConverter() = default;

int QZ_C_ColorConverter::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    auto* c = new (std::nothrow) QZ_C_ColorConverter();
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

void QZ_C_ColorConverter::FinalRelease()
{
    if (m_lastBandFlags == 4 || m_lastBandFlags == 5)
        reset();
    // The object frees itself, so it must come from new, as in CreateInstance, and no member may
    // be touched after this.
    delete this;
}

void QZ_C_ColorConverter::defineParameters()
{
    // Names here must match those given to text and integer: a name not found raises no error, it
    // reads as an empty string or 0.
    auto add = [this](const char* name, auto fill) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        fill(*p);
        m_set->addParameter(p);
    };
    add("outputType", [](IParameter& p) { p.SetString(0, "CMYK32"); });
    add("QuorbTestFileToRead", [](IParameter& p) { p.SetString(0, ""); });
    add("InputProfile", [](IParameter& p) { p.SetString(0, ""); });
    add("OutputProfile", [](IParameter& p) { p.SetString(0, ""); });
    add("Intent", [](IParameter& p) { p.SetInteger(0, 0); });
    add("Quality", [](IParameter& p) { p.SetInteger(0, 3); });
    add("CmmModule", [](IParameter& p) { p.SetInteger(0, 0); });
}

std::string QZ_C_ColorConverter::text(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (m_parameters->GetParameter(name, p) != 1 || p->GetCount() == 0)
        return {};
    const char* s = p->GetString(0);
    return s ? s : "";
}

int32_t QZ_C_ColorConverter::integer(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (m_parameters->GetParameter(name, p) != 1 || p->GetCount() == 0)
        return 0;
    return p->GetInteger(0);
}

int QZ_C_ColorConverter::computeInkTables(const uint16_t* counts0, uint16_t* table0, const uint16_t* counts1,
    uint16_t* table1, const uint16_t* counts2, uint16_t* table2, const uint16_t* counts3, uint16_t* table3,
    uint16_t cellWidth, uint16_t cellHeight)
{
    // Without a cell (or counts) the levels are not known: nothing changes.
    if (uint32_t(cellWidth) * cellHeight == 0 || !counts0 || !counts1 || !counts2 || !counts3 || !table0 || !table1
        || !table2 || !table3)
        return 0;
    m_inks.computeCorrectedInkingFunctions(counts0, table0, counts1, table1, counts2, table2, counts3, table3, cellWidth,
        cellHeight);
    std::memcpy(m_inkLevels, m_inks.inkRatios(), 4);
    return 1;
}

int QZ_C_ColorConverter::setInkTables(uint16_t* const* tables, uint8_t count, uint16_t entries)
{
    if (!tables || count != 4 || entries != 256)
        return 0;
    for (int p = 0; p < 4; ++p)
        if (!tables[p])
            return 0;
    // The pointers alone are copied; the caller keeps the arrays alive and in place.
    std::copy_n(tables, 4, m_inkTables);
    return 1;
}

// The need is inks * (lines * pixels + 512) + 13696: 100 lines of 1000 pixels with 4 inks give 4 *
// 100512 + 13696 = 415744. A limit missing from the set gives 0.
int QZ_C_ColorConverter::GetRequiredMemory(PtrOf<IParameterSet> limits)
{
    int64_t v[3];
    const char* names[3] = { "MaxNumberOfLines", "MaxNumberOfPixelsPerLine", "MaxNumberOfInks" };
    for (int i = 0; i < 3; ++i) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        if (limits->GetParameter(names[i], p) != 1 || p->GetCount() == 0)
            return 0;
        v[i] = int64_t(uint32_t(p->GetInteger(0)));
    }
    // Each limit fits 32 bits, so L x P + 512 fits 64; the product with N is checked first. A
    // need too large for 32 bits saturates: it must not wrap to a small figure, nor to 0.
    const uint64_t band = uint64_t(v[0]) * uint64_t(v[1]) + 512;
    if (v[2] != 0 && band > uint64_t(UINT32_MAX) / uint64_t(v[2]))
        return int(UINT32_MAX);
    const uint64_t need = uint64_t(v[2]) * band + 13696;
    return int(uint32_t(std::min<uint64_t>(need, UINT32_MAX)));
}

void QZ_C_ColorConverter::reset()
{
    // The next band makes new work rasters, and the next one with pixels runs setUp again. The
    // settings inside m_inks stay.
    m_lastBandFlags = 0;
    m_workA.release();
    m_workB.release();
    m_setUpDone = 0;
    m_cmm.reset();
}

int QZ_C_ColorConverter::prepareRasters(IRasterBuffer& input, PtrOf<IRasterBuffer>& output)
{
    PtrOf<IFactory> factory;
    const int q = queryAs(input, cba::iid_IFactory(), factory);
    if (!factory)
        return q;
    int r = 1;
    if (!m_workA && (r = createRaster(*factory, m_workA)) != 1)
        return r;
    if (!m_workB && (r = createRaster(*factory, m_workB)) != 1)
        return r;
    // A new output unless the caller prepared one of its own: the input and our work rasters
    // are read or reused within the band.
    IRasterBuffer* o = output.raw();
    // A caller may hand back the last band's output, which can be such a raster: directRoute can
    // return the input itself, moduleRoute can return m_workA.
    if (!o || o == &input || o == m_workA.raw() || o == m_workB.raw())
        return createRaster(*factory, output);
    return 1;
}

int QZ_C_ColorConverter::setUp()
{
    if (m_cmm)
        return 1;
    switch (integer("CmmModule")) {
    case 0:
        m_useCmm = 0;
        break;
    case 1:
        m_cmm.reset(new (std::nothrow) windowsCMM());
        m_useCmm = 1;
        break;
    case 3:
        m_cmm.reset(new (std::nothrow) MTICMM());
        m_useCmm = 1;
        break;
    // Other codes are refused, 2 among them; process sends those here through directRoute.
    default:
        return 0;
    }
    if (m_useCmm) {
        if (!m_cmm)
            return 0;
        const std::string in = text("InputProfile"), out = text("OutputProfile");
        if (in.empty() || out.empty())
            return 0;
        return m_cmm->createTransform(in, out, integer("Intent"), uint8_t(integer("Quality") & 0xFF));
    }
    const std::string path = text("QuorbTestFileToRead");
    if (path.empty())
        return 1;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    const int r = m_configuration.readInkConfiguration(f);
    std::fclose(f);
    if (r == 1) {
        m_inks.setInkingFunctions(
            m_configuration.functions(), m_configuration.inkCount(), m_configuration.functionSamples());
        m_inks.setBlackInkUsage(m_configuration.blackInkUsage(), m_configuration.underColorRemovalRate());
        // Comes after the setters: until they replaced them, m_inks could still hold pointers into
        // the arrays freed here.
        m_configuration.releaseRetired();
    }
    return r;
}

uint32_t QZ_C_ColorConverter::process(
    PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> auxiliary)
{
    auxiliary.release();
    IRasterBuffer& in = *input;
    if (!direct::checkInterleaving(in))
        return 0;
    int r = prepareRasters(in, output);
    if (r != 1)
        return uint32_t(r);

    const std::string type = text("outputType");
    const OutputType* found = nullptr;
    for (const OutputType& t : kOutputTypes)
        if (type == t.name) {
            found = &t;
            break;
        }
    if (!found)
        return 0;
    m_outputKind = found->kind;
    const int c = found->components, b = found->bits, interleaving = in.GetOrganisation();
    const int64_t w = std::max(in.GetPixelsPerLine(), 0);
    int64_t bytesPerLine = 0;
    // Lines are padded to 4 bytes. For 10 pixels of 3 components, pixel interleaving takes 30
    // bytes, padded to 32; line interleaving pads each component's line, 3 * 12 = 36; 1-bit data
    // takes 3 * 2 = 6, padded to 8.
    if (b == 8 && interleaving == 1)
        bytesPerLine = ((w * c + 3) / 4) * 4;
    else if (b == 8 && interleaving == 2)
        bytesPerLine = ((w + 3) / 4) * c * 4;
    else if (b == 8)
        return 4;
    else if (b == 1)
        bytesPerLine = ((((w + 7) / 8) * c * 8 + 31) / 32) * 4;
    else
        return 7;
    if (bytesPerLine > INT_MAX)
        return 7;
    IRasterBuffer& out = *output;
    out.SetFormatCode(found->mode);
    // Done before the routes and the empty-band exit, since they take the band's flags from the
    // output.
    copyBandState(in, out);
    r = 1;

    // An empty band gets its geometry and leaves its flags, but starts no set-up, so a bad profile
    // shows up only with the first band that has pixels.
    if (in.GetLines() == 0 || in.GetPixelsPerLine() == 0) {
        r = out.SetGeometry(in.GetLines(), c, b, in.GetPixelsPerLine(), int(bytesPerLine), interleaving);
        m_lastBandFlags = out.GetState();
        return uint32_t(r);
    }
    const int32_t module = integer("CmmModule");
    if (module == 1 || module == 3)
        return uint32_t(moduleRoute(input, output, c, b, int(bytesPerLine)));
    return uint32_t(directRoute(input, output, c, b, int(bytesPerLine)));
}

// The module works on pixel-interleaved data: a line-interleaved input is unpacked into m_workA,
// CMY is turned into RGB in m_workB, the module translates, and the result is packed again when
// the input was line-interleaved.
int QZ_C_ColorConverter::moduleRoute(
    PtrOf<IRasterBuffer>& input, PtrOf<IRasterBuffer>& output, int components, int bits, int bytesPerLine)
{
    m_useCmm = 1;
    if (m_setUpDone == 0) {
        // Set before the call, so a set-up that failed is not tried again until reset.
        m_setUpDone = 1;
        const int r = setUp();
        if (r != 1)
            return r;
    }
    if (!m_cmm || !m_cmm->acceptsRaster(input))
        return 0;
    const bool lineInterleaved = input->GetOrganisation() == 2;
    PtrOf<IRasterBuffer> a = input;
    if (lineInterleaved) {
        const int r = direct::lineToPixelInterleaved(*input, *m_workA);
        if (r != 1)
            return r;
        a = m_workA;
    }
    m_inputKind = conversionKind(*a);
    if (m_inputKind < 0)
        return 0;
    // The output is pixel-interleaved here whatever the input was. A line size worked out for line
    // interleaving is large enough: 36 bytes against the 30 that 10 pixels of 3 components take.
    int r = output->SetGeometry(a->GetLines(), components, bits, a->GetPixelsPerLine(), bytesPerLine, 1);
    if (r != 1)
        return r;
    if (!m_cmm->acceptsRaster(output))
        return 0;
    // From here on the output carries the band's flags, whatever the translation gives.
    auto translate = [&]() {
        PtrOf<IRasterBuffer> b = a;
        // CMY reaches the module as RGB. The copy goes to m_workB, as m_workA may hold the
        // unpacked input at this point.
        if (a->GetFormatCode() == ModeCmy) {
            IRasterBuffer& wb = *m_workB;
            int t = wb.SetGeometry(a->GetLines(), a->GetComponents(), a->GetBitsPerComponent(), a->GetPixelsPerLine(),
                a->GetBytesPerLine(), 1);
            if (t != 1)
                return t;
            copyBandState(*a, wb);
            wb.SetFormatCode(ModeRgb);
            t = direct::cmy24ToRgb24(m_inks, *a, wb);
            if (t != 1)
                return t;
            b = m_workB;
        }
        int t = m_cmm->translate(b, output);
        // The translation is over, so the unpacked input in m_workA is no longer needed and its
        // raster can take the packed result. The caller then holds m_workA itself, which a later
        // band may overwrite.
        if (t == 1 && lineInterleaved) {
            t = direct::pixelToLineInterleaved(*output, *m_workA);
            if (t == 1)
                output = m_workA;
        }
        return t;
    };
    r = translate();
    m_lastBandFlags = output->GetState();
    return r;
}

int QZ_C_ColorConverter::directRoute(
    PtrOf<IRasterBuffer>& input, PtrOf<IRasterBuffer>& output, int components, int bits, int bytesPerLine)
{
    m_useCmm = 0;
    if (m_setUpDone == 0) {
        m_setUpDone = 1;
        const int r = setUp();
        if (r != 1)
            return r;
    }
    IRasterBuffer& a = *input;
    m_inputKind = conversionKind(a);
    if (m_inputKind < 0)
        return 0;
    int r = output->SetGeometry(a.GetLines(), components, bits, a.GetPixelsPerLine(), bytesPerLine, a.GetOrganisation());
    if (r != 1)
        return r;
    // Nothing to convert: the caller gets the input raster itself, in place of one it prepared, so
    // writing to the output changes the input.
    if (m_inputKind == m_outputKind) {
        output = input;
        r = 1;
    } else {
        // Both kinds are known by now: the input's was tested above, the output's comes from
        // kOutputTypes. A pair without a conversion returns what unsupportedConversion answers.
        r = conversionTable()[size_t(m_inputKind * 9 + m_outputKind)](m_inks, a, *output);
    }
    m_lastBandFlags = output->GetState();
    return r;
}
