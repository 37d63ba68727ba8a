/*
 * Halftones page bands as a component: process checks an incoming raster, shapes one reusable
 * 1-bit output raster to match and hands both to runPath. 8-bit bands take path 1 and 1-bit bands
 * path 0, each with its own halftoner and page state. A path's first band picks the halftoner by
 * method name and gives it tables or matrices, set by the caller or read from files. That choice
 * holds until reset, so a changed method or data reaches a path only after it.
 */
#include "halftone/QZ_C_Halftoner.h"

#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "halftone/ErrorDiffusionHalftoners.h"
#include "halftone/HalftoneConfig.h"
#include "halftone/HalftonerBase.h"

#include <new>
#include <string>

const CBA_UUID& QZ_I_Halftoner::iid()
{
    static const CBA_UUID id("1c5badb2-a399-4fa1-ad87-9822ebcaa73c");
    return id;
}

const CBA_UUID& QZ_C_Halftoner::classId()
{
    static const CBA_UUID id("42571ec8-eaf2-4c1b-8a4d-ba508c53f693");
    return id;
}

QZ_C_Halftoner::QZ_C_Halftoner()
{
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(QZ_I_Halftoner::iid(), static_cast<QZ_I_Halftoner*>(this), "QZ_I_Halftoner");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    m_set = ParameterSet::create();
    if (!m_set)
        throw BasicError_OutOfMemory("QZ_C_Halftoner: no parameter set", 0);
    m_parameters.assign(m_set);
    PtrOf<IParameter> p;
    Parameter::create(p);
    auto texts = [&](const char* name, const char* value) {
        p->Init(name, 1, 1);
        p->SetString(0, value);
        m_set->addParameter(p);
    };
    auto ints = [&](const char* name, std::initializer_list<int32_t> values) {
        p->Init(name, static_cast<uint32_t>(values.size()), 1);
        uint32_t i = 0;
        for (int32_t v : values)
            p->SetInteger(i++, v);
        m_set->addParameter(p);
    };
    texts("HalftoningMethodForInkReduction", "FLOYD_STEINBERG");
    texts("HalftoningMethodForHalftoning", "RANDOM_ERROR_DIFFUSION");
    ints("InputSpaceOriginInDeviceSpace", { 0, 0 });
    ints("Input2OutputSpaceTranslation", { 0, 0 });
    ints("UserDefinedDestinationWindow", { 0 });
    ints("DestinationWindow_TLP", { 0, 0 });
    // Pairs are line first, then pixel: the bottom is open and the right edge is pixel 48000. The
    // corners are read only while UserDefinedDestinationWindow is not 0.
    ints("DestinationWindow_BRP", { 2147483647, 48000 });
    texts("InkingFunctionsInfos", "");
    texts("DitheringMatricesInfos", "");
}

QZ_C_Halftoner::~QZ_C_Halftoner() { reset(); }

int QZ_C_Halftoner::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    if (id != classId())
        return 0;
    auto* c = new (std::nothrow) QZ_C_Halftoner();
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

uint32_t QZ_C_Halftoner::GetParameterCount(int mask) { return m_parameters->GetParameterCount(mask); }
int QZ_C_Halftoner::SetParameter(PtrOf<IParameter> p) { return m_parameters->SetParameter(p); }
int QZ_C_Halftoner::GetParameter(const char* name, PtrOf<IParameter> p) { return m_parameters->GetParameter(name, p); }
int QZ_C_Halftoner::GetParameters(PtrOf<IParameter>* a, int mask) { return m_parameters->GetParameters(a, mask); }

std::string QZ_C_Halftoner::text(const char* name)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    m_parameters->GetParameter(name, p);
    const char* s = p->GetString(0);
    return s ? s : "";
}

// Keeps the caller's pointer, not a copy, and marks the tables as not loaded from files, so
// dropResources leaves them alone. After a null, loadHalftoneData turns to the file.
int QZ_C_Halftoner::setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount)
{
    m_inkingTables = tables;
    m_inkingFromResources = false;
    if (!tables)
        return 0;
    m_inkingInkCount = inkCount;
    m_inkingSampleCount = sampleCount;
    return 1;
}

// A masking halftoner goes on reading these matrices for each band, so they must stay alive until
// reset.
int QZ_C_Halftoner::setDitheringMatrices(const uint8_t* const* matrices, uint8_t inkCount, uint16_t height,
    uint16_t width)
{
    m_matrices = matrices;
    m_matricesFromResources = false;
    if (!matrices)
        return 0;
    m_matrixInkCount = inkCount;
    m_matrixHeight = height;
    m_matrixWidth = width;
    return 1;
}

int QZ_C_Halftoner::GetRequiredMemory(PtrOf<IParameterSet> limits)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    limits->GetParameter("MaxNumberOfInks", p);
    m_maxInks = static_cast<uint8_t>(p->GetInteger(0));
    PtrOf<IParameter> q;
    Parameter::create(q);
    limits->GetParameter("MaxNumberOfPixelsPerLine", q);
    m_maxPixelsPerLine = q->GetInteger(0);
    // Formed in 64 bits and capped below, as the product can exceed an int32_t. For 7 inks and
    // 10000 pixels it is 10002 * 7 * 4 + 100 = 280156.
    const int64_t need = (static_cast<int64_t>(m_maxPixelsPerLine) + 2) * m_maxInks * 4 + 100;
    m_memoryNeed = need > INT32_MAX ? INT32_MAX : static_cast<int32_t>(need);
    return m_memoryNeed;
}

// Frees loaded data and forgets the pointers into it; the flags spare what the caller set. When a
// masking path has taken over m_resources, the pointers are still cleared here while the matrices
// live on in that path.
void QZ_C_Halftoner::dropResources()
{
    m_resources.reset();
    if (m_inkingFromResources) {
        m_inkingTables = nullptr;
        m_inkingInkCount = 0;
        m_inkingSampleCount = 0;
        m_inkingFromResources = false;
    }
    if (m_matricesFromResources) {
        m_matrices = nullptr;
        m_matrixInkCount = 0;
        m_matrixHeight = 0;
        m_matrixWidth = 0;
        m_matricesFromResources = false;
    }
}

void QZ_C_Halftoner::reset()
{
    // The halftoner goes first because a masking one points into the path's resources. State 0
    // makes the next band choose and load afresh.
    for (Path& path : m_paths) {
        path.halftoner.reset();
        path.resources.reset();
        path.state = 0;
    }
    dropResources();
    m_output.release();
}

// Data set by the caller takes precedence over the files named in the parameters. Earlier loaded
// data is dropped first, so the pointer tests below can only find the caller's. The handler's
// calls report success as 0.
int QZ_C_Halftoner::loadHalftoneData(const std::string& method, int inkCount)
{
    dropResources();
    m_resources = std::make_unique<HalftoneResources>();
    const std::string inkingFile = text("InkingFunctionsInfos"), matrixFile = text("DitheringMatricesInfos");
    auto load = [&]() {
        m_resources->handler = std::make_unique<QZ_HalftoneConfigHandler>();
        QZ_I_HalftoneConfigHandler& h = *m_resources->handler;
        return h.setParameter("InkingFunctionFileName", inkingFile.c_str()) == 0
            && h.setParameter("DitheringFileName", matrixFile.c_str()) == 0;
    };
    if (method == "MASKING") {
        if (m_matrices && m_matrixInkCount && m_matrixHeight && m_matrixWidth)
            return 1;
        uint16_t height = 0, width = 0;
        uint8_t** matrices = nullptr;
        if (!load()
            || m_resources->handler->getDitheringMatrices(static_cast<uint8_t>(inkCount), height, width, matrices) != 0
            || !matrices || !height || !width)
            return 0;
        setDitheringMatrices(matrices, static_cast<uint8_t>(inkCount), height, width);
        // Must follow the call, since setDitheringMatrices clears this flag; in the other order
        // dropResources would keep a pointer to freed matrices.
        m_matricesFromResources = true;
        return 1;
    }
    if (m_inkingTables && m_inkingInkCount && m_inkingSampleCount)
        return 1;
    uint16_t** tables = nullptr;
    uint8_t count = static_cast<uint8_t>(inkCount);
    uint16_t samples = 0;
    if (!load() || m_resources->handler->getInkingFunctions(tables, count, samples) != 0 || !tables || !count
        || !samples)
        return 0;
    setInkingFunctions(tables, count, samples);
    m_inkingFromResources = true;
    return 1;
}

// Path states: 0 no halftoner, 1 halftoner ready for a page, 2 window set but first band not done,
// 3 page under way. A failure leaves the last state reached, so the next band resumes there: after
// processBand fails in state 2, it is tried again without a new setUp.
int QZ_C_Halftoner::runPath(int mode, IRasterBuffer& band, IRasterBuffer& output)
{
    Path& path = m_paths[mode];
    const int flags = band.GetState();
    if (path.state == 3) {
        if (flags == 1)
            return 0;
        if (flags != 2 && flags != 4)
            return 1;
        const int r = path.halftoner->processBand(band, output);
        // The last band rewinds the halftoner and goes back to state 1, so the next page runs
        // setUp again but reuses the halftoner and its data.
        if (r == 1 && flags == 4) {
            path.halftoner->reset();
            path.state = 1;
        }
        return r;
    }
    if (path.state == 0) {
        const std::string method
            = text(mode == 1 ? "HalftoningMethodForHalftoning" : "HalftoningMethodForInkReduction");
        std::unique_ptr<HalftonerBase> h;
        if (method == "FLOYD_STEINBERG")
            h.reset(new (std::nothrow) FloydSteinbergHalftoner());
        else if (method == "RANDOM_ERROR_DIFFUSION")
            h.reset(new (std::nothrow) RandomEDHalftoner());
        else if (method == "MASKING" && mode == 1)
            h.reset(new (std::nothrow) MaskBasedHalftoner());
        // For an unknown name, or MASKING on 1-bit input, h is empty and the path stays in state
        // 0.
        if (!h || loadHalftoneData(method, band.GetComponents()) != 1)
            return 0;
        if (h->initialise(mode, m_inkingTables, m_inkingInkCount, m_inkingSampleCount, m_matrices, m_matrixInkCount,
                m_matrixHeight, m_matrixWidth)
            != 1)
            return 0;
        path.halftoner = std::move(h);
        path.state = 1;
        // The error-diffusion halftoners keep their own tables; the matrices stay referred to,
        // held by this path until the reset.
        if (method != "MASKING")
            dropResources();
        else
            path.resources = std::move(m_resources);
    }
    if (path.state == 1) {
        if (path.halftoner->setUp(*m_parameters, band) != 1)
            return 0;
        path.state = 2;
    }
    const int r = path.halftoner->processBand(band, output);
    if (r != 1)
        return r;
    // A page may be a single band: flags 5 contain bit 4 and close it here, without passing
    // through state 3.
    if (flags & 4) {
        path.halftoner->reset();
        path.state = 1;
    } else {
        path.state = 3;
    }
    return 1;
}

uint32_t QZ_C_Halftoner::process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> context)
{
    context.release();
    IRasterBuffer& in = *input;
    const int bits = in.GetBitsPerComponent(), lines = in.GetLines(), flags = in.GetState(),
              format = in.GetFormatCode(), organisation = in.GetOrganisation(), planes = in.GetComponents(),
              pixels = in.GetPixelsPerLine();
    int x = 0, y = 0;
    in.GetPosition(&x, &y);
    if (format == 13)
        return 0;
    bool accepted = false;
    if (bits == 8)
        accepted = organisation == 1 || organisation == 2 || format == 11;
    else if (bits == 1)
        accepted = organisation != 1 && (organisation == 2 || format == 11);
    if (!accepted || planes < 1 || pixels < 0)
        return 0;
    // Each plane's line is padded to whole 32-bit words, the unit in which locate addresses
    // planes: 4 planes of 100 pixels take 4 * 4 * 4 = 64 bytes.
    const int64_t bytesPerLine
        = bits == 8 ? static_cast<int64_t>(planes) * ((static_cast<int64_t>(pixels) + 31) / 32) * 4 : in.GetBytesPerLine();
    if (bytesPerLine > INT32_MAX || bytesPerLine * lines > INT32_MAX)
        return 0;
    // The input raster's factory makes the output once and later calls reshape that same raster,
    // so a caller must be finished with one band's output before passing the next.
    if (!m_output) {
        PtrOf<IFactory> factory;
        queryAs(in, cba::iid_IFactory(), factory);
        PtrOf<CBA_IBase> made;
        factory->CreateInstance(IRasterBuffer::iid(), made);
        m_output = interfaceCast<IRasterBuffer>(made);
        if (!m_output)
            return 0;
    }
    IRasterBuffer& out = *m_output;
    if (out.SetGeometry(lines, planes, 1, pixels, static_cast<int>(bytesPerLine), 2) != 1)
        return 0;
    out.SetState(flags);
    out.SetFormatCode(format == 11 ? 12 : format);
    PtrOf<IParameter> t;
    Parameter::create(t);
    m_parameters->GetParameter("Input2OutputSpaceTranslation", t);
    // The translation is line first too: { 5, 3 } moves the output by 3 pixels and 5 lines. The
    // window still follows the input's position.
    out.SetPosition(x + t->GetInteger(1), y + t->GetInteger(0));
    // An empty band never reaches runPath, so it leaves the page state unchanged whatever its
    // flags.
    if (lines == 0) {
        output = m_output;
        return 1;
    }
    const int r = runPath(bits == 8 ? 1 : 0, in, out);
    if (r != 1)
        return static_cast<uint32_t>(r);
    output = m_output;
    return 1;
}
