/*
 * Turns the rasterizer's settings into a named parameter set and takes an image through its
 * processor one band per call. drawProcessedImage fetches the processor from the pool, hands it
 * the parameters while the caller's configured flag is 0, cuts the element's rectangle to the clip
 * and processes the band. The result decides whether the image ends or is suspended until a later
 * band resumes it. The colour converter must be set before parameters are built.
 */
#include "imaging/RasterizerImageSetUp.h"

#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "imaging/ParameterAddress.h"

#include <algorithm>
#include <initializer_list>

bool outputFormatOf(int32_t outputType, OutputFormat& out)
{
    // Indexed by output type: type 2 gives four planes of 1 bit, type 4 a single plane of 24 bits.
    static constexpr OutputFormat formats[5] = { { 1, 1, 12 }, { 3, 1, 3 }, { 4, 1, 4 }, { 1, 8, 11 }, { 1, 24, 1 } };
    if (outputType < 0 || outputType > 4)
        return false;
    out = formats[outputType];
    return true;
}

const char* scalingAlgorithmName(int32_t mode)
{
    // No mode is refused: 0, 3 and unknown values fall through to area mapping.
    return mode == 1 || mode == 4 ? "SubSamplingDuplication" : mode == 2 ? "BPCDuplication" : "AreaMapping";
}

int RasterizerImageSetUp::buildImageParameters(const ImageElementAttributes& a, ParameterSet& set)
{
    static const char* const outputNames[5] = { "B&W", "CMY3", "CMYK4", "GREY_MIN_IS_BLACK", "RGB24" };
    if (settings.outputType < 0 || settings.outputType > 4)
        return 4;
    // Every entry goes through this one object, so each helper names, fills and adds it before the
    // next one starts.
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p)
        return 0;
    auto text = [&](const char* name, const char* value) {
        p->Init(name, 1, 1);
        p->SetString(0, value);
        set.addParameter(p);
    };
    auto ints = [&](const char* name, std::initializer_list<int32_t> values) {
        p->Init(name, static_cast<uint32_t>(values.size()), 1);
        uint32_t i = 0;
        for (int32_t v : values)
            p->SetInteger(i++, v);
        set.addParameter(p);
    };
    auto address = [&](const char* name, const void* value) {
        // The set carries the address, not the table behind it, so the table must stay alive while
        // the set is in use.
        p->Init(name, 2, 1);
        setAddressValue(*p, value);
        set.addParameter(p);
    };
    const int32_t mode = displayList ? displayList->scalingMode() : 0;
    text("Scaling_algorithm", scalingAlgorithmName(mode));
    const uint8_t kind = a.transparencyKind;
    // Kinds 1 and 2 force code 12; otherwise the low four bits count, so a ropByte of 0x5A gives
    // 10.
    ints("ROPcode", { kind == 1 || kind == 2 ? 12 : a.ropByte & 15 });
    const int32_t transparent = kind == 2 || kind == 3 || kind == 6 ? 1 : 0;
    ints("Transparency_mode", { transparent });
    if (transparent) {
        // Grey output repeats its one level three times. The one-bit outputs send -1, which no
        // colour byte can equal.
        if (settings.outputType == 3)
            ints("Transparency_color", { a.colour[0], a.colour[0], a.colour[0] });
        else if (settings.outputType == 4)
            ints("Transparency_color", { a.colour[0], a.colour[1], a.colour[2] });
        else
            ints("Transparency_color", { -1, -1, -1 });
    }
    const int32_t method = settings.halftoningMethod;
    text("HalftoningMethodForHalftoning",
        method == 0 ? "FLOYD_STEINBERG" : method == 2 ? "MASKING" : "RANDOM_ERROR_DIFFUSION");
    // Only masking needs the matrices; the error diffusion methods go without these four entries.
    if (method == 2) {
        address("Threshold_matrices", thresholds.table);
        ints("Matrice_number", { thresholds.count() });
        ints("Matrix_height", { thresholds.height });
        ints("Matrix_width", { thresholds.width });
    }
    QZ_I_ColorConverter& converter = *colourConverter;
    address("Black_ink_usage_table", converter.getBlackInkUsageTable());
    ints("Under_color_removal_rate", { converter.getUnderColorRemovalRate() });
    address("Inking_functions_tables", converter.getInkingFunctions());
    address("Corrected_inking_functions_tables", converter.getCorrectedInkingFunctions());
    ints("Inking_functions_number", { 4 });
    ints("Samples_number", { 256 });
    ints("Cmm_Module", { settings.cmmModule });
    // A null path leaves its entry out of the set instead of adding an empty one.
    if (settings.cmmModule != 0) {
        const std::pair<const char*, const char*> profiles[] = {
            { "Input_RGB24_Profile", settings.inputRgbProfile },
            { "Input_CMYK32_Profile", settings.inputCmykProfile },
            { "Output_CMYK32_Profile", settings.outputCmykProfile },
            { "Output_RGB24_Profile", settings.outputRgbProfile },
        };
        for (const auto& [name, path] : profiles)
            if (path)
                text(name, path);
        ints("Intent", { settings.intent });
        ints("Quality", { settings.quality });
    }
    text("Output_type", outputNames[settings.outputType]);
    ints("enhanceGreyRendering", { settings.enhanceGrey ? 1 : 0 });
    return 1;
}

uint32_t RasterizerImageSetUp::drawProcessedImage(const ImageBandRecord& band, PtrOf<QZ_I_ImageElement> image,
    int32_t& configured, const ImageElementAttributes& attributes, const void* matrix, int32_t lineOffset)
{
    if (!image)
        return 0;
    int32_t extent[4] {};
    image->getExtent(extent);
    if (extent[2] == 0 && extent[3] == 0)
        return 0;
    // The image's address is the pool key, so later bands must pass the same image object to find
    // its processor again.
    const void* key = image.raw();
    PtrOf<QZ_I_ImageProcessor> processor;
    int32_t state = 0;
    pool.acquireProcessor(key, processor, state);
    int status = processor ? 1 : 0;
    // State 1 was stored when an earlier band suspended the processor; it must resume before it
    // takes another band.
    if (processor && state == 1) {
        processor->resume(image);
        pool.setProcessorState(key, 0);
    }
    OutputFormat format;
    if (processor && !outputFormatOf(settings.outputType, format))
        status = 4;
    if (configured == 0) {
        if (status == 1)
            ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>(processor.raw()));
        ParameterSet* set = status == 1 ? ParameterSet::create() : nullptr;
        // This reference owns the set; the raw pointer serves only to fill it.
        PtrOf<IParameterSet> held(set);
        if (status == 1 && !set)
            status = 0;
        if (status == 1 && buildImageParameters(attributes, *set) == 1) {
            status = processor->initialize(image, held);
            configured = 1;
        }
    }
    if (status != 1) {
        pool.releaseProcessor(key);
    } else {
        int32_t rect[4] = { attributes.firstLine + lineOffset, attributes.firstPixel, attributes.lastLine + lineOffset,
            attributes.lastPixel };
        if (displayList && displayList->transformQuery(attributes, rect[0]) != 0) {
            displayList->mapRectangle(matrix, rect);
            // Mapping can mirror the rectangle, and the clipping below needs first not above last.
            if (rect[0] > rect[2])
                std::swap(rect[0], rect[2]);
            if (rect[1] > rect[3])
                std::swap(rect[1], rect[3]);
        }
        if (displayList) {
            // Starting from the widest range means that a side the list leaves untouched does not
            // cut the rectangle.
            int32_t clip[4] { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX };
            displayList->clipRectangle(matrix, clip);
            rect[0] = std::max(rect[0], clip[0]);
            rect[1] = std::max(rect[1], clip[1]);
            rect[2] = std::min(rect[2], clip[2]);
            rect[3] = std::min(rect[3], clip[3]);
        }
        // Judged after clipping: with a clipped last line of 199, a band ending at 199 is the
        // last, but only if the image is complete.
        const uint8_t lastBand = band.lastLine >= rect[2] && image->isComplete() == 1 ? 1 : 0;
        // Inclusive line-first bounds become pixel-first with exclusive ends: rect { 10, 20, 49,
        // 99 } is passed as 20, 10, 100, 50.
        const int r = processor->processBand(band.planes, format.planes, format.bitsPerPixel, format.colourMode,
            band.lastPixel - band.firstPixel + 1, band.lines, band.bytesPerLine, band.firstPixel, band.firstLine,
            lastBand, rect[1], rect[0], rect[3] + 1, rect[2] + 1);
        // A 6 ends the image on whatever band it comes; 7 and 8 end it only on the last band and
        // otherwise suspend it. Clearing configured makes the next image build its own parameters.
        if (r == 6 || ((r == 7 || r == 8) && lastBand)) {
            status = processor->endImage();
            pool.releaseProcessor(key);
            configured = 0;
        } else if (r == 7 || r == 8) {
            pool.setProcessorState(key, 1);
            status = processor->suspend();
        } else {
            status = r;
        }
    }
    // Only statuses 3 and 4 reach the caller as flags; any other, including 0 for no processor,
    // comes back as 0.
    return status == 3 ? 0x800u : status == 4 ? 0x40000u : 0u;
}
