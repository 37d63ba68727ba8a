/*
 * Turns the stage's named parameters into a scaling configuration and passes the bands of an image
 * to the process context. A band whose state carries 1 starts the configuration; after that
 * process either hands back the input buffer at a mapped position, for unit scale, or lets the
 * context scale the band. The geometry queries configure as well while the state is 0, so they can
 * come before the first band. The ProcessState value, shared with the context, decides which path
 * is open.
 */
#include "scaling/QZ_C_ImageScaler.h"

#include "framework/Parameter.h"
#include "framework/ParameterSet.h"

#include <cctype>
#include <new>
#include <string>

const CBA_UUID& QZ_I_ImageScaler::iid()
{
    static const CBA_UUID id("0509d7a0-01f1-11d7-a08a-00025520cf60");
    return id;
}

const CBA_UUID& QZ_I_GeometryComputation::iid()
{
    static const CBA_UUID id("83cb3cd0-02d0-11d7-a08a-00025520cf60");
    return id;
}

const CBA_UUID& QZ_C_ImageScaler::classId()
{
    static const CBA_UUID id("05161120-01f1-11d7-a08a-00025520cf60");
    return id;
}

QZ_C_ImageScaler::QZ_C_ImageScaler()
{
    RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
    RegisterInterface(QZ_I_ImageScaler::iid(), static_cast<QZ_I_ImageScaler*>(this), "QZ_I_ImageScaler");
    RegisterInterface(QZ_I_MemoryReceiver::iid(), static_cast<QZ_I_MemoryReceiver*>(this), "QZ_I_MemoryReceiver");
    RegisterInterface(QZ_I_GeometryComputation::iid(), static_cast<QZ_I_GeometryComputation*>(this),
        "QZ_I_GeometryComputation");
    // The set must exist before defineParameters, which adds to it through m_set and also makes
    // the state and the context.
    m_set = ParameterSet::create();
    m_parameters.assign(m_set);
    defineParameters();
}

int QZ_C_ImageScaler::CreateInstance(const CBA_UUID& id, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
{
    // An answer of 0 means a foreign class id. The 1 at the end tells only that the id matched;
    // the result of QueryInterface is not passed on.
    if (id != classId())
        return 0;
    // The class inherits CBA_IBase along several paths, so the cast to CBA_BaseComponent below is
    // needed to name one of them.
    auto* c = new (std::nothrow) QZ_C_ImageScaler();
    // A component that cannot be made: the query goes through an empty pointer (CBA_NullObject).
    PtrOf<CBA_IBase> held(c ? static_cast<CBA_BaseComponent*>(c) : nullptr);
    held.get()->QueryInterface(interfaceId, out);
    return 1;
}

// Runs from the constructor and again from reset, so it must leave the component ready for a new
// image: default parameters, a fresh state and a fresh context.
void QZ_C_ImageScaler::defineParameters()
{
    auto add = [&](const char* name, uint32_t count, int category, auto fill) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, count, category);
        fill(*p);
        m_set->addParameter(p);
    };
    add("Scaling_mode", 1, 1, [](IParameter& p) { p.SetString(0, "Extrapolation"); });
    add("Scaling_algorithm", 1, 1, [](IParameter& p) { p.SetString(0, "AreaMapping"); });
    for (const char* name : { "Src_Window", "Dest_Window" })
        add(name, 4, 1, [](IParameter& p) {
            for (uint32_t i = 0; i < 4; ++i)
                p.SetInteger(i, 0);
        });
    add("Vert_scaling_factor", 1, 1, [](IParameter& p) { p.SetDouble(0, 1.0); });
    add("Horiz_scaling_factor", 1, 1, [](IParameter& p) { p.SetDouble(0, 1.0); });
    add("Dest_Window_Start", 2, 1, [](IParameter& p) {
        p.SetInteger(0, 0);
        p.SetInteger(1, 0);
    });
    // processBand reads its window and last-window value from the parameters of the call, not from
    // the set filled here.
    for (const char* name : { "Buffer_Produce_Window", "Buffer_Src_Window" })
        add(name, 4, 4, [](IParameter& p) {
            for (uint32_t i = 0; i < 4; ++i)
                p.SetInteger(i, 0);
        });
    add("Last_Produce_Window", 1, 4, [](IParameter& p) { p.SetInteger(0, 0); });
    // The context is constructed on the state object, so the state is made first and, in reset,
    // destroyed last.
    m_state = std::make_unique<ProcessState>();
    m_context = std::make_unique<ScalerProcContext>(*m_state);
}

void QZ_C_ImageScaler::reset()
{
    m_context.reset();
    m_state.reset();
    defineParameters();
}

// Reads the parameters and hands them to the context; 0 for an unknown mode or algorithm name or
// when the context refuses. Only the values of the chosen mode are read: factors and start for
// extrapolation, the two windows for interpolation. The other members go to the context with
// whatever they held before.
int QZ_C_ImageScaler::configure()
{
    auto text = [&](const char* name) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        m_parameters->GetParameter(name, p);
        std::string s = p->GetString(0) ? p->GetString(0) : "";
        // Names are matched without regard to case, so the literals compared below must be lower
        // case. The cast keeps negative char values out of tolower, where they would be undefined.
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    auto values = [&](const char* name) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        m_parameters->GetParameter(name, p);
        return p;
    };
    const std::string mode = text("Scaling_mode"), algorithm = text("Scaling_algorithm");
    if (mode == "extrapolation")
        m_mode = 1;
    else if (mode == "interpolation")
        m_mode = 0;
    else
        return 0;
    if (algorithm == "areamapping")
        m_algorithmKind = 0;
    else if (algorithm == "subsampling" || algorithm == "subsamplingduplication")
        m_algorithmKind = 1;
    else if (algorithm == "bpc" || algorithm == "bpcduplication" || algorithm == "blackpixelduplication"
        || algorithm == "blackpixelconservation" || algorithm == "blackpixelconversationduplication")
        m_algorithmKind = 2;
    else
        return 0;
    if (m_mode == 1) {
        m_verticalFactor = static_cast<float>(values("Vert_scaling_factor")->GetDouble(0));
        m_horizontalFactor = static_cast<float>(values("Horiz_scaling_factor")->GetDouble(0));
        PtrOf<IParameter> start = values("Dest_Window_Start");
        m_destinationStart[0] = start->GetInteger(0);
        m_destinationStart[1] = start->GetInteger(1);
    } else {
        m_sourceWindow = windowFromParameter(values("Src_Window"));
        m_destinationWindow = windowFromParameter(values("Dest_Window"));
    }
    if (m_context->configure(m_mode, m_algorithmKind, m_sourceWindow, m_destinationWindow, m_verticalFactor,
            m_horizontalFactor, m_destinationStart)
        == 0)
        return 0;
    // Taken only after the context has accepted the configuration; process tests it for every
    // band.
    m_passThrough = m_context->isUnitScale();
    return 1;
}

int QZ_C_ImageScaler::processBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output,
    PtrOf<CBA_IBase>& callParameters)
{
    PtrOf<IParameterSet> call;
    queryAs(*callParameters, IParameterSet::iid(), call);
    PtrOf<IParameter> produce, last;
    Parameter::create(produce);
    Parameter::create(last);
    call->GetParameter("Buffer_Produce_Window", produce);
    call->GetParameter("Last_Produce_Window", last);
    m_produceWindow = windowFromParameter(produce);
    m_lastProduceWindow = last->GetInteger(0);
    // Four zeros count as no window given: a default window is used and the call's
    // Last_Produce_Window is replaced by −1.
    if (produce->GetInteger(0) == 0 && produce->GetInteger(1) == 0 && produce->GetInteger(2) == 0
        && produce->GetInteger(3) == 0) {
        m_produceWindow.set(0, 0, 0, 0, 1, 1);
        m_lastProduceWindow = -1;
    }
    return m_context->processBand(input, output, m_produceWindow, m_lastProduceWindow);
}

uint32_t QZ_C_ImageScaler::process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output,
    PtrOf<CBA_IBase> callParameters)
{
    const int flags = input->GetState();
    int result = 1;
    // A start band configures only from state 0. In another state the result is 0, but it is
    // returned only if the state also lies outside 1 to 3, since the branches below return their
    // own.
    if (flags & 1)
        result = m_state->value == 0 ? configure() : 0;
    if (m_state->inRange(1, 3) && m_passThrough == 1) {
        // No pixels are copied: the caller gets the input buffer itself, so moving its position
        // also moves the output's. Each coordinate goes from source to scaler to destination, x on
        // axis 0 and y on axis 1.
        output = input;
        int x = 0, y = 0;
        input->GetPosition(&x, &y);
        input->SetPosition(m_context->scalerToDestination(m_context->sourceToScaler(x, 0), 0),
            m_context->scalerToDestination(m_context->sourceToScaler(y, 1), 1));
        return 1;
    }
    if (m_state->inRange(1, 3)) {
        const int r = processBand(input, output, callParameters);
        // The marked last band ends the image. The result and the pointer are tested first, so an
        // empty output is never asked for its state.
        if (r == 1 && output && (output->GetState() & 4))
            reset();
        return static_cast<uint32_t>(r);
    }
    // Outside states 1 to 3 the band goes back unscaled, with 0 after a failed configuration and 1
    // for a band without the start flag.
    output = input;
    return static_cast<uint32_t>(result);
}

int QZ_C_ImageScaler::ComputeOutputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst,
    int32_t& outLast, int32_t& firstExact, int32_t& lastExact)
{
    // The range depends on the configured factors or windows, so a query in state 0 configures
    // first. If that fails, its result is returned and the output arguments stay untouched.
    if (m_state->value == 0) {
        const int r = configure();
        if (r != 1)
            return r;
    }
    return m_context->computeOutputRange(axis, first, last, outFirst, outLast, firstExact, lastExact);
}

int QZ_C_ImageScaler::ComputeInputRange(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast)
{
    if (m_state->value == 0) {
        const int r = configure();
        if (r != 1)
            return r;
    }
    return m_context->computeInputRange(axis, first, last, outFirst, outLast);
}

int QZ_C_ImageScaler::GetReferencePoint(int32_t& outLine, int32_t& outPixel, const void* passed)
{
    if (m_state->value == 0) {
        const int r = configure();
        if (r != 1)
            return r;
    }
    return m_context->referencePoint(outLine, outPixel, passed);
}
