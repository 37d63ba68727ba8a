#include "FrameProfiles.h"

#include "ComponentFactories.h"
#include "IParameter.h"
#include "IParameterSet.h"
#include "QZ_C_RasterFile.h"
#include "Parameter.h"
#include "QZ_I_ColorConverter.h"
#include "RasterBuffer.h"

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

bool selectProfile(int32_t mode, const ProfileEntry* const* entries, int32_t count, bool taken, CmmSettings& current)
{
    const ProfileEntryAt at = [](const void* list, int32_t i, ProfileEntry& out) {
        const ProfileEntry* e = static_cast<const ProfileEntry* const*>(list)[i];
        if (e)
            out = *e;
        return e != nullptr;
    };
    return selectProfile(mode, entries, at, count, taken, current);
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

struct VectorProfiles::Parts {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<IRasterBuffer> input, output;
};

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
    Parts& parts = *m_parts;
    // A new converter for new settings: a converter sets its module up once.
    parts = Parts {};
    PtrOf<CBA_IBase> base;
    if (createComponent(QZ_I_ColorConverter::converterClassId(), IProcessing::iid(), base) != 1)
        return 0;
    parts.processing = interfaceCast<IProcessing>(base);
    if (!parts.processing || queryAs(*parts.processing, IParameterSet::iid(), parts.parameters) != 1)
        return 0;
    int r = applyCmmSettings(*parts.parameters, settings);
    if (r != 1)
        return r;
    PtrOf<IParameter> p;
    Parameter::create(p);
    if (!p || p->Init("outputType", 1, 1) != 1 || p->SetString(0, "RGB24") != 1
        || (r = parts.parameters->SetParameter(p)) != 1)
        return r == 1 ? 0 : r;
    parts.processing->reset();
    RasterBuffer::create(parts.input, 1, 1, 3, 8, 1, 4, 1);
    if (!parts.input)
        return 0;
    m_active = true;
    return 1;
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
    Parts& parts = *m_parts;
    std::memcpy(parts.input->GetData(), rgb, 3);
    PtrOf<IRasterBuffer> out;
    if (parts.processing->process(parts.input, out, {}) != 1 || !out || out->GetComponents() != 3
        || out->GetBitsPerComponent() != 8 || out->GetLength() < 3) {
        // Profiles the converter refuses: colours stay as they are given.
        m_active = false;
        return false;
    }
    std::memcpy(rgb, out->GetData(), 3);
    m_cache[key] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    return true;
}

void VectorProfiles::mapRgb(void* context, uint8_t rgb[3]) { static_cast<VectorProfiles*>(context)->map(rgb); }

} // namespace qz::imaging
