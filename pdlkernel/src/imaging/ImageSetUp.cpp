// The set-up of one image: recipe, stage order, and the parameters of each stage.
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "halftone/QZ_C_Halftoner.h"
#include "imaging/ComponentFactories.h"
#include "imaging/ParameterAddress.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "scaling/QZ_C_ImageScaler.h"

#include <cstring>

namespace {

struct NamedFormat {
    const char* name;
    RasterFormat format;
};

constexpr NamedFormat formats[] = {
    { "B&W", { 12, 1, 1 } },
    { "CMY3", { 3, 3, 1 } },
    { "CMYK4", { 4, 4, 1 } },
    { "GREY", { 11, 1, 8 } },
    { "GREY_MIN_IS_BLACK", { 11, 1, 8 } },
    { "CMY24", { 3, 3, 8 } },
    { "CMYK32", { 4, 4, 8 } },
    { "RGB24", { 1, 3, 8 } },
};

constexpr const char* sourceNames[] = { "B&W", "CMY3", "CMYK4", "GREY", "CMY24", "CMYK32" };
constexpr const char* outputNames[] = { "B&W", "CMY3", "CMYK4", "GREY_MIN_IS_BLACK", "RGB24" };

constexpr int Any = 0, Off = 1, On = 2;
constexpr const char* None = nullptr;
constexpr const char* GMB = "GREY_MIN_IS_BLACK";

constexpr ProcessingRecipe recipes[RecipeCount] = {
    { "B&W", "B&W", Any, false, None, None, 0 },
    { "B&W", "CMY3", Any, false, None, None, 0 },
    { "B&W", "CMY3", Any, true, "CMY24", "CMY24", 3 },
    { "B&W", "CMYK4", Any, false, None, None, 0 },
    { "B&W", "CMYK4", Any, true, "CMYK32", "CMYK32", 4 },
    { "B&W", GMB, Any, true, GMB, GMB, 1 },
    { "B&W", "RGB24", Any, true, GMB, GMB, 1 },
    { "CMY3", "B&W", Any, true, "GREY", "GREY", 0 },
    { "CMY3", "CMY3", Any, false, None, None, 0 },
    { "CMY3", "CMYK4", Any, true, "CMYK4", "CMYK4", 0 },
    { "CMY3", GMB, Any, true, GMB, GMB, 0 },
    { "CMY3", "RGB24", Any, true, "RGB24", "RGB24", 1 },
    { "CMYK4", "B&W", Any, true, "GREY", "GREY", 0 },
    { "CMYK4", "CMYK4", Any, false, None, None, 0 },
    { "CMYK4", GMB, Any, true, GMB, "GREY", 0 },
    { "CMYK4", "RGB24", Any, true, "RGB24", "RGB24", 0 },
    { "GREY", "B&W", Any, false, None, None, 0 },
    { "GREY", "CMY3", Any, false, None, None, 0 },
    { "GREY", "CMY3", Any, true, "CMY24", "CMY24", 3 },
    { "GREY", "CMYK4", Any, false, None, None, 0 },
    { "GREY", "CMYK4", Any, true, "CMYK32", "CMYK32", 4 },
    { "GREY", GMB, Any, true, GMB, GMB, 1 },
    { "GREY", "RGB24", Any, true, GMB, GMB, 1 },
    { "CMY24", "B&W", Any, true, "GREY", "GREY", 0 },
    { "CMY24", "CMY3", Any, false, None, None, 0 },
    { "CMY24", "CMYK4", Off, true, "CMYK32", "CMYK32", 1 },
    { "CMY24", "CMYK4", On, true, "CMYK32", "CMYK32", 1 },
    { "CMY24", GMB, Any, true, GMB, GMB, 0 },
    { "CMY24", "RGB24", Off, true, "RGB24", "RGB24", 1 },
    { "CMY24", "RGB24", On, true, "RGB24", "RGB24", 1 },
    { "CMYK32", "CMYK4", Off, false, None, None, 0 },
    { "CMYK32", "CMYK4", On, true, "CMYK32", "CMYK32", 1 },
};

// Reads value 0 of a named parameter into the holder: 1 found, else the set's answer.
int fetch(IParameterSet& set, const char* name, PtrOf<IParameter>& holder)
{
    Parameter::create(holder);
    if (!holder)
        return 0;
    return set.GetParameter(name, holder);
}

int readInteger(IParameterSet& set, const char* name, int32_t& value)
{
    PtrOf<IParameter> p;
    const int r = fetch(set, name, p);
    if (r == 1)
        value = p->GetCount() > 0 ? p->GetInteger(0) : 0;
    return r;
}

// Reads a text; with `capped`, a text longer than the stages take (a scaling algorithm or a
// halftoning method name) becomes empty. Profile paths pass whole.
int readText(IParameterSet& set, const char* name, std::string& value, bool capped = false)
{
    PtrOf<IParameter> p;
    const int r = fetch(set, name, p);
    if (r == 1) {
        const char* s = p->GetCount() > 0 ? p->GetString(0) : nullptr;
        value = s ? s : "";
        if (capped && value.size() >= 256)
            value.clear();
    }
    return r;
}

int readAddress(IParameterSet& set, const char* name, void*& value)
{
    PtrOf<IParameter> p;
    const int r = fetch(set, name, p);
    if (r == 1)
        value = addressValue(*p);
    return r;
}

bool isFormat(const RasterFormat& f, const char* name) { return f == formatNamed(name); }

} // namespace

const ProcessingRecipe* recipeTable() { return recipes; }

RasterFormat formatNamed(const char* name)
{
    if (name)
        for (const NamedFormat& f : formats)
            if (std::strcmp(f.name, name) == 0)
                return f.format;
    return {};
}

int QZ_C_ImageProcessor::forwardText(IParameterSet& target, const char* name, const std::string& value)
{
    m_work->Init(name, 1, 1);
    m_work->SetString(0, value.c_str());
    return target.SetParameter(m_work);
}

int QZ_C_ImageProcessor::forwardInteger(IParameterSet& target, const char* name, int32_t value)
{
    m_work->Init(name, 1, 1);
    m_work->SetInteger(0, value);
    return target.SetParameter(m_work);
}

int QZ_C_ImageProcessor::copyParameter(IParameterSet& from, IParameterSet& to, const char* name)
{
    PtrOf<IParameter> p;
    const int r = fetch(from, name, p);
    if (r != 1)
        return r;
    return to.SetParameter(p);
}

int32_t QZ_C_ImageProcessor::initialize(PtrOf<QZ_I_ImageElement> image, PtrOf<IParameterSet> parameters)
{
    if (!checkCallSequence(1))
        return 1;
    int status;
    try {
        status = setUpImage(image, *parameters);
    } catch (...) {
        checkCallSequence(3);
        throw;
    }
    if (status != 1) {
        // A set-up that stopped before its probes still leaves the scaler without an image.
        if (m_scaler.processing)
            m_scaler.processing->reset();
        checkCallSequence(3);
    }
    return status;
}

int QZ_C_ImageProcessor::probeScaler(const RasterFormat& format, RasterFormat& answer)
{
    answer = {};
    PtrOf<IRasterBuffer> probe;
    RasterBuffer::create(probe, format.mode, 0, format.components, format.bits, 0, 0, 2);
    if (!probe)
        return 0;
    probe->SetState(5);
    probe->SetPosition(0, 0);
    PtrOf<IRasterBuffer> out;
    const int r = static_cast<int>(
        m_scaler.processing->process(probe, out, PtrOf<CBA_IBase>(static_cast<IParameterSet*>(m_ownSet))));
    if (r == 1 && out)
        answer = { out->GetFormatCode(), out->GetComponents(), out->GetBitsPerComponent() };
    return r;
}

int QZ_C_ImageProcessor::setConverterInks(Converter& c, IParameterSet& caller)
{
    void* tables = nullptr;
    void* blackUsage = nullptr;
    int32_t number = 0, samples = 0, rate = 0;
    int r = readAddress(caller, "Corrected_inking_functions_tables", tables);
    if (r == 1)
        r = readInteger(caller, "Inking_functions_number", number);
    if (r == 1)
        r = readInteger(caller, "Samples_number", samples);
    if (r == 1)
        r = c.inks->setInkingFunctions(static_cast<uint16_t**>(tables), static_cast<uint8_t>(number),
            static_cast<uint16_t>(samples));
    if (r == 1)
        r = readAddress(caller, "Black_ink_usage_table", blackUsage);
    if (r == 1)
        r = readInteger(caller, "Under_color_removal_rate", rate);
    if (r == 1)
        r = c.inks->setBlackInkUsage(static_cast<uint8_t*>(blackUsage), static_cast<uint8_t>(rate));
    return r;
}

int QZ_C_ImageProcessor::setUpConverter(Converter& c, const RasterFormat& from, const RasterFormat& to,
    const char* toName, IParameterSet& caller)
{
    int32_t module = 0;
    const int read = readInteger(caller, "Cmm_Module", module);
    if (m_enhanceGrey)
        module = 0;
    if (read == 1)
        forwardText(*c.parameters, "outputType", toName);
    const bool fromCmy24 = isFormat(from, "CMY24"), fromCmyk32 = isFormat(from, "CMYK32");
    const bool toCmyk32 = isFormat(to, "CMYK32"), toRgb24 = isFormat(to, "RGB24");
    const bool cmmUse = module != 0 && ((fromCmy24 && (toCmyk32 || toRgb24)) || (fromCmyk32 && toCmyk32));
    const bool inkTables = (module == 0 && fromCmy24 && (toCmyk32 || toRgb24))
        || (m_enhanceGrey && (isFormat(from, "GREY") || isFormat(from, "B&W")) && (toCmyk32 || isFormat(to, "CMY24")));
    if (!cmmUse)
        module = 0;
    if (read == 1)
        forwardInteger(*c.parameters, "CmmModule", module);
    int status = read;
    if (status == 1 && cmmUse) {
        std::string input, output;
        status = readText(caller, fromCmy24 ? "Input_RGB24_Profile" : "Input_CMYK32_Profile", input);
        if (status == 1)
            status = forwardText(*c.parameters, "InputProfile", input);
        if (status == 1)
            status = readText(caller, toCmyk32 ? "Output_CMYK32_Profile" : "Output_RGB24_Profile", output);
        if (status == 1)
            status = forwardText(*c.parameters, "OutputProfile", output);
        if (status == 1)
            status = copyParameter(caller, *c.parameters, "Intent");
        if (status == 1)
            status = copyParameter(caller, *c.parameters, "Quality");
    } else if (status == 1 && inkTables) {
        status = setConverterInks(c, caller);
    }
    return status;
}

int QZ_C_ImageProcessor::setUpSecondConverter(IParameterSet& caller)
{
    m_converter2 = Converter {};
    PtrOf<CBA_IBase> part;
    if (createComponent(QZ_I_ColorConverter::converterClassId(), IProcessing::iid(), part) != 1)
        return 0;
    m_converter2.processing = interfaceCast<IProcessing>(part);
    if (queryAs(*m_converter2.processing, QZ_I_ColorConverter::iid(), m_converter2.inks) != 1
        || queryAs(*m_converter2.processing, IParameterSet::iid(), m_converter2.parameters) != 1)
        return 0;
    forwardText(*m_converter2.parameters, "outputType", "CMY24");
    forwardInteger(*m_converter2.parameters, "CmmModule", 0);
    return setConverterInks(m_converter2, caller);
}

int QZ_C_ImageProcessor::setUpHalftoner(IParameterSet& caller)
{
    std::string method;
    // A caller set without a method cannot say which halftoner it wants: not found.
    int status = readText(caller, "HalftoningMethodForHalftoning", method, true);
    if (status != 1)
        return status;
    forwardText(*m_halftonerParameters, "HalftoningMethodForHalftoning", method);
    if (method == "MASKING") {
        void* matrices = nullptr;
        int32_t number = 0, height = 0, width = 0;
        readAddress(caller, "Threshold_matrices", matrices);
        readInteger(caller, "Matrice_number", number);
        readInteger(caller, "Matrix_height", height);
        status = readInteger(caller, "Matrix_width", width);
        if (status != 1)
            return status;
        status = m_halftonerInks->setDitheringMatrices(static_cast<const uint8_t* const*>(matrices),
            static_cast<uint8_t>(number), static_cast<uint16_t>(height), static_cast<uint16_t>(width));
    }
    if (status == 1) {
        void* tables = nullptr;
        int32_t number = 0, samples = 0;
        status = readAddress(caller, "Inking_functions_tables", tables);
        if (status == 1)
            status = readInteger(caller, "Inking_functions_number", number);
        if (status == 1)
            status = readInteger(caller, "Samples_number", samples);
        if (status == 1)
            status = m_halftonerInks->setInkingFunctions(static_cast<const uint16_t* const*>(tables),
                static_cast<uint8_t>(number), static_cast<uint16_t>(samples));
    }
    return status;
}

int QZ_C_ImageProcessor::setUpImage(PtrOf<QZ_I_ImageElement>& image, IParameterSet& caller)
{
    if (!image)
        return 4;
    int status = m_reader.setSource(image);
    PtrOf<IBitmapRead> reader;
    if (status == 1)
        status = m_reader.getBitmapReader(reader);
    if (status != 1)
        return status;
    int32_t enhance = 0;
    status = readInteger(caller, "enhanceGreyRendering", enhance);
    if (status != 1)
        return status;
    m_enhanceGrey = enhance != 0 ? 1 : 0;

    int32_t width = reader->GetWidth(), height = reader->GetHeight();
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    image->getDestinationCorners(x0, y0, x1, y1);
    int turn = x0 > x1 ? 180 : 0;
    if ((x0 < x1 && y0 > y1) || (x0 > x1 && y0 < y1))
        turn += 90;
    if (turn == 90 || turn == 270)
        std::swap(width, height);
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);

    const RasterFormat source { sourceColourMode(*reader), sourceComponents(*reader), reader->GetBitsPerComponent() };
    bool accepted = false;
    for (const char* name : sourceNames)
        accepted = accepted || isFormat(source, name);
    if (!accepted)
        return 4;
    std::string outputName;
    status = readText(caller, "Output_type", outputName);
    if (status != 1)
        return status;
    RasterFormat output {};
    for (const char* name : outputNames)
        if (outputName == name)
            output = formatNamed(name);
    if (output.mode == 0)
        return 4;

    int32_t module = 0;
    status = readInteger(caller, "Cmm_Module", module);
    if (status != 1)
        return status;
    bool cmmOn = module != 0 && m_enhanceGrey == 0;
    if (cmmOn && output.mode == 4 && source.mode == 4) {
        PtrOf<IParameter> profile;
        status = fetch(caller, "Input_CMYK32_Profile", profile);
        if (status != 1)
            return status;
        const char* text = profile->GetCount() > 0 ? profile->GetString(0) : nullptr;
        if (text && std::strcmp(text, "CMYK32Deactivated") == 0) {
            profile->Init("Cmm_Module", 1, 1);
            profile->SetInteger(0, 0);
            status = caller.SetParameter(profile);
            if (status != 1)
                return status;
            cmmOn = false;
        }
    }

    m_recipeRow = -1;
    for (int row = 0; row < RecipeCount && m_recipeRow < 0; ++row) {
        const ProcessingRecipe& r = recipes[row];
        if (formatNamed(r.source) == source && formatNamed(r.output) == output
            && (r.cmm == Any || (r.cmm == On) == cmmOn))
            m_recipeRow = row;
    }
    if (m_recipeRow < 0)
        return 4;
    {
        const ProcessingRecipe& r = recipes[m_recipeRow];
        if (m_enhanceGrey && r.cmm == Any && (isFormat(formatNamed(r.source), "B&W") || std::strcmp(r.source, "GREY") == 0)
            && (std::strcmp(r.output, "CMYK4") == 0 || std::strcmp(r.output, "CMY3") == 0) && !r.conversion)
            ++m_recipeRow;
    }
    const ProcessingRecipe& recipe = recipes[m_recipeRow];

    std::string algorithm;
    status = readText(caller, "Scaling_algorithm", algorithm, true);
    if (status != 1)
        return status;
    setUpScaler(m_scaler, algorithm, width, height, x0, y0, x1, y1);

    const float area = (static_cast<float>(x1 - x0) / static_cast<float>(width))
        * (static_cast<float>(y1 - y0) / static_cast<float>(height));
    const bool scaleFirst = recipe.conversion && area < recipe.areaRatio;
    bool halftone = false;
    RasterFormat probe {};
    if (output.bits == 1) {
        if (!recipe.conversion) {
            status = probeScaler(source, probe);
            halftone = probe.bits != 1;
        } else if (!scaleFirst) {
            status = probeScaler(formatNamed(recipe.firstIntermediate), probe);
            halftone = probe.bits != 1;
            if (status == 1)
                status = setUpConverter(m_converter, source, formatNamed(recipe.firstIntermediate),
                    recipe.firstIntermediate, caller);
        } else {
            halftone = formatNamed(recipe.secondIntermediate).bits != 1;
            status = probeScaler(source, probe);
            if (status == 1)
                status = setUpConverter(m_converter, probe, formatNamed(recipe.secondIntermediate),
                    recipe.secondIntermediate, caller);
        }
    } else if (recipe.conversion && !scaleFirst) {
        status = setUpConverter(m_converter, source, formatNamed(recipe.firstIntermediate), recipe.firstIntermediate,
            caller);
    } else if (recipe.conversion) {
        status = probeScaler(source, probe);
        if (status == 1)
            status = setUpConverter(m_converter, probe, formatNamed(recipe.secondIntermediate),
                recipe.secondIntermediate, caller);
    }
    if (status == 1 && halftone)
        status = setUpHalftoner(caller);
    if (status == 1) {
        int32_t rop = 0, mode = 0;
        status = readInteger(caller, "ROPcode", rop);
        if (status == 1)
            status = readInteger(caller, "Transparency_mode", mode);
        if (status == 1) {
            m_ropCode = static_cast<uint8_t>(rop);
            m_transparencyMode = mode;
        }
        if (status == 1 && mode == 1) {
            PtrOf<IParameter> colour;
            status = fetch(caller, "Transparency_color", colour);
            if (status == 1)
                for (uint32_t i = 0; i < 3; ++i)
                    m_transparencyColour[i] = static_cast<uint8_t>(i < colour->GetCount() ? colour->GetInteger(i) : 0);
        }
    }
    m_scaler.processing->reset();
    if (status != 1)
        return status;

    const bool enhanceCase = recipe.conversion && m_enhanceGrey && output.mode == 4;
    if (enhanceCase) {
        status = setUpSecondConverter(caller);
        if (status != 1)
            return status;
    }
    m_pipeline.clearStages();
    std::vector<PtrOf<IProcessing>> stages;
    if (!recipe.conversion)
        stages = { m_scaler.processing };
    else if (enhanceCase && scaleFirst)
        stages = { m_scaler.processing, m_converter2.processing, m_converter.processing };
    else if (enhanceCase)
        stages = { m_converter2.processing, m_converter.processing, m_scaler.processing };
    else if (scaleFirst)
        stages = { m_scaler.processing, m_converter.processing };
    else
        stages = { m_converter.processing, m_scaler.processing };
    if (halftone)
        stages.push_back(m_halftoner);
    stages.push_back(m_merger);
    for (const auto& s : stages)
        if (m_pipeline.addStage(s) != 1)
            return 0;
    return destinationArea(*image, m_scaler, m_area);
}
