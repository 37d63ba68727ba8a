#include "imaging/FrameProfiles.h"

#include "colour/QZ_I_ColorConverter.h"
#include "framework/IParameter.h"
#include "framework/IParameterSet.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "imaging/ComponentFactories.h"
#include "rasterfile/QZ_C_RasterFile.h"

#include <cstring>
#include <type_traits>

namespace qz::imaging {

bool selectProfile(int32_t mode, const void* list, ProfileEntryAt entryAt, int32_t count, bool taken, CmmSettings& current)
{
    const int32_t wanted = mode == 1 ? 0 : (mode == 2 ? (taken ? 1 : 2) : -1);
    ProfileEntry entry;
    bool found = false;
    if (wanted >= 0 && list)
        for (int32_t i = 0; i < count && !found; ++i)
            found = entryAt(list, i, entry) && entry.kind == wanted;
    if (!found) {
        current.module = 0;
        return false;
    }
    auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
    current.inputRgb = text(entry.inputRgb);
    current.inputCmyk = text(entry.inputCmyk);
    current.outputRgb = text(entry.outputRgb);
    current.outputCmyk = text(entry.outputCmyk);
    current.intent = entry.intent;
    current.quality = entry.quality;
    current.module = entry.module;
    return true;
}

int applyCmmSettings(IParameterSet& set, const CmmSettings& s)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p)
        return 0;
    auto send = [&](const char* name, auto value) {
        int r = p->Init(name, 1, 1);
        if (r == 1) {
            if constexpr (std::is_same_v<decltype(value), const char*>)
                r = p->SetString(0, value);
            else
                r = p->SetInteger(0, value);
        }
        return r == 1 ? set.SetParameter(p) : r;
    };
    int r = send("CmmModule", s.module);
    if (r != 1 || s.module == 0)
        return r;
    if (!s.inputRgb.empty() && (r = send("InputProfile", s.inputRgb.c_str())) != 1)
        return r;
    if (!s.outputRgb.empty() && (r = send("OutputProfile", s.outputRgb.c_str())) != 1)
        return r;
    if ((r = send("Intent", s.intent)) != 1)
        return r;
    return send("Quality", s.quality);
}

namespace {

struct Converter {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<IRasterBuffer> input;
};

// A new converter with the settings and the output type; 1, or the failing result.
int makeConverter(const CmmSettings& settings, const char* outputType, Converter& c)
{
    c = Converter {};
    PtrOf<CBA_IBase> base;
    if (createComponent(QZ_I_ColorConverter::converterClassId(), IProcessing::iid(), base) != 1)
        return 0;
    c.processing = interfaceCast<IProcessing>(base);
    if (!c.processing || queryAs(*c.processing, IParameterSet::iid(), c.parameters) != 1)
        return 0;
    int r = applyCmmSettings(*c.parameters, settings);
    if (r != 1)
        return r;
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p || p->Init("outputType", 1, 1) != 1 || p->SetString(0, outputType) != 1
        || (r = c.parameters->SetParameter(p)) != 1)
        return r == 1 ? 0 : r;
    c.processing->reset();
    RasterBuffer::create(c.input, 1, 1, 3, 8, 1, 4, 1);
    return c.input ? 1 : 0;
}

// One RGB pixel through the converter into `components` 8-bit values; false when it refuses.
bool convertPixel(Converter& c, const uint8_t rgb[3], uint8_t* out, int components)
{
    std::memcpy(c.input->GetData(), rgb, 3);
    PtrOf<IRasterBuffer> result;
    if (c.processing->process(c.input, result, {}) != 1 || !result || result->GetComponents() != components
        || result->GetBitsPerComponent() != 8 || result->GetLength() < components)
        return false;
    std::memcpy(out, result->GetData(), size_t(components));
    return true;
}

} // namespace

bool imageProfilesConvert(const CmmSettings& settings, int32_t mode)
{
    if (settings.module == 0 || mode < 1 || mode == 3 || mode > 4)
        return true;
    CmmSettings pair = settings;
    pair.outputRgb = mode == 4 ? settings.outputRgb : settings.outputCmyk;
    Converter c;
    uint8_t out[4];
    static const uint8_t grey[3] = { 128, 128, 128 };
    return makeConverter(pair, mode == 4 ? "RGB24" : "CMYK32", c) == 1 && convertPixel(c, grey, out, mode == 4 ? 3 : 4);
}

struct VectorProfiles::Parts : Converter { };

VectorProfiles::VectorProfiles() : m_parts(new Parts) { }

VectorProfiles::~VectorProfiles() { delete m_parts; }

int VectorProfiles::configure(const CmmSettings& settings)
{
    if (m_configured && settings == m_settings)
        return 1;
    m_settings = settings;
    m_configured = true;
    m_active = false;
    m_cache.clear();
    if (settings.module == 0)
        return 1;
    // A new converter for new settings: a converter sets its module up once.
    const int r = makeConverter(settings, "RGB24", *m_parts);
    if (r != 1)
        return r;
    // Profiles the converter refuses show at the first colour: try one now.
    m_active = true;
    uint8_t grey[3] = { 128, 128, 128 };
    return map(grey) ? 1 : 0;
}

bool VectorProfiles::map(uint8_t rgb[3])
{
    if (!m_active)
        return false;
    const uint32_t key = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        rgb[0] = uint8_t(it->second >> 16), rgb[1] = uint8_t(it->second >> 8), rgb[2] = uint8_t(it->second);
        return true;
    }
    if (!convertPixel(*m_parts, rgb, rgb, 3)) {
        // Profiles the converter refuses: colours stay as they are given.
        m_active = false;
        return false;
    }
    m_cache[key] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    return true;
}

void VectorProfiles::mapRgb(void* context, uint8_t rgb[3]) { static_cast<VectorProfiles*>(context)->map(rgb); }

} // namespace qz::imaging
