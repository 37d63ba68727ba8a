/*
 * Interleaves three separate ink planes into one raster, runs it through a colour converter and
 * splits the result into planes again. The converter is created on the first call and kept for
 * later ones, while the output type is set anew each time.
 */
#include "patterns/PatternInks.h"

#include "colour/DirectConversions.h"
#include "colour/QZ_C_ColorConverter.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"

namespace qz::patterns {

// Two interfaces of the same converter object: one runs the conversion, the other takes its
// parameters.
struct PatternInks::Converter {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
};

PatternInks::PatternInks() = default;
PatternInks::~PatternInks() = default;

bool PatternInks::convert(const uint8_t* const (&cmy)[3], uint16_t width, uint16_t height, bool fourInks,
    std::vector<uint8_t>& planes)
{
    if (!m_converter) {
        auto c = std::make_unique<Converter>();
        PtrOf<CBA_IBase> base;
        if (QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), IProcessing::iid(), base) != 1)
            return false;
        c->processing = interfaceCast<IProcessing>(base);
        if (!c->processing || queryAs(*c->processing, IParameterSet::iid(), c->parameters) != 1)
            return false;
        // Stored only once both interfaces are held, so a failed set-up leaves the member null and
        // the next call tries again.
        m_converter = std::move(c);
    }
    PtrOf<IParameter> type;
    Parameter::create(type);
    if (!type)
        return false;
    type->Init("outputType", 1, 1);
    type->SetString(0, fourInks ? "CMYK32" : "GREY");
    if (m_converter->parameters->SetParameter(type) != 1)
        return false;
    // One band of the pattern, pixel-interleaved C, M, Y.
    const int w = width, h = height;
    PtrOf<IRasterBuffer> in, out;
    RasterBuffer::create(in, ModeCmy, h, 3, 8, w, 3 * w, 1);
    if (!in || in->GetLength() < 3 * w * h)
        return false;
    uint8_t* data = in->GetData();
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        for (int q = 0; q < 3; ++q)
            data[3 * i + size_t(q)] = cmy[q][i];
    in->SetState(5);
    if (m_converter->processing->process(in, out, {}) != 1 || !out)
        return false;
    const int inks = fourInks ? 4 : 1;
    // The copy below relies on these checks: enough lines and pixels, 8-bit components, and rows
    // that fit the buffer. Rows may be longer than needed, so the copy steps by the raster's own
    // bytes per line.
    if (out->GetLines() < h || out->GetPixelsPerLine() < w || out->GetComponents() != inks
        || out->GetBitsPerComponent() != 8 || (inks > 1 && out->GetOrganisation() != 1)
        || int64_t(out->GetBytesPerLine()) * h > out->GetLength() || out->GetBytesPerLine() < inks * w)
        return false;
    const size_t pixels = size_t(w) * size_t(h);
    // Until here planes keeps its old content, so a false return leaves it untouched.
    planes.assign(pixels * size_t(inks), 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = out->GetData() + size_t(y) * size_t(out->GetBytesPerLine());
        // With four inks, a 2 x 1 pattern arrives as CMYK CMYK and is stored as CC MM YY KK.
        for (int x = 0; x < w; ++x)
            for (int q = 0; q < inks; ++q)
                planes[size_t(q) * pixels + size_t(y) * size_t(w) + size_t(x)] = line[size_t(x) * size_t(inks) + size_t(q)];
    }
    m_converter->processing->reset();
    return true;
}

} // namespace qz::patterns
