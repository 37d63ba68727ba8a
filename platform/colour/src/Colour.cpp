/*
 * Colour translation runs here on lcms2 handles held by shared pointers. An opened profile goes
 * into a transform's shared state together with its intent and flags. That state makes one lcms2
 * transform per pair of pixel layouts, on first use, and keeps it until the last copy of the
 * transform goes. Creation already makes the one for the profiles' natural layouts, so a non-empty
 * transform has proved that pair works. Translation checks layouts and strides before any pixel is
 * touched.
 */
#include "plat/Colour.h"

#include <lcms2.h>

#include <map>
#include <mutex>
#include <utility>

namespace plat::colour {
namespace {

Space spaceOf(cmsColorSpaceSignature s)
{
    switch (s) {
    case cmsSigGrayData:
        return Space::Grey;
    case cmsSigRgbData:
        return Space::Rgb;
    case cmsSigCmykData:
        return Space::Cmyk;
    case cmsSigLabData:
        return Space::Lab;
    case cmsSigXYZData:
        return Space::Xyz;
    default:
        return Space::Other;
    }
}

// Xyz and Other end as None, which lcmsType turns into 0 and State::get refuses, so a profile with
// such a side yields no transform.
PixelFormat formatOf(Space s)
{
    switch (s) {
    case Space::Grey:
        return PixelFormat::Grey8;
    case Space::Rgb:
        return PixelFormat::Rgb8;
    case Space::Cmyk:
        return PixelFormat::Cmyk8;
    case Space::Lab:
        return PixelFormat::Lab8;
    default:
        return PixelFormat::None;
    }
}

cmsUInt32Number lcmsType(PixelFormat f)
{
    switch (f) {
    case PixelFormat::Grey8:
        return TYPE_GRAY_8;
    case PixelFormat::Rgb8:
        return TYPE_RGB_8;
    case PixelFormat::Cmyk8:
        return TYPE_CMYK_8;
    case PixelFormat::Lab8:
        return TYPE_Lab_8;
    default:
        return 0;
    }
}

// Normal adds no flag and leaves the table size to lcms2.
cmsUInt32Number lcmsFlags(Quality q)
{
    switch (q) {
    case Quality::Proof:
        return cmsFLAGS_LOWRESPRECALC;
    case Quality::Best:
        return cmsFLAGS_HIGHRESPRECALC;
    default:
        return 0;
    }
}

// Null is caught first because a shared_ptr built with a deleter runs it even on a null pointer.
std::shared_ptr<void> own(cmsHPROFILE h)
{
    if (!h)
        return {};
    return std::shared_ptr<void>(h, [](void* p) { cmsCloseProfile(p); });
}

} // namespace

uint32_t bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Grey8:
        return 1;
    case PixelFormat::Rgb8:
    case PixelFormat::Lab8:
        return 3;
    case PixelFormat::Cmyk8:
        return 4;
    default:
        return 0;
    }
}

Profile Profile::open(const std::string& path)
{
    Profile p;
    if (!path.empty())
        p.m_handle = own(cmsOpenProfileFromFile(path.c_str(), "r"));
    return p;
}

bool Profile::isValid() const
{
    if (!m_handle)
        return false;
    // One supported intent in either direction is enough; whether the requested intent works shows
    // only when the transform is made.
    for (cmsUInt32Number intent = 0; intent <= INTENT_ABSOLUTE_COLORIMETRIC; ++intent)
        if (cmsIsIntentSupported(m_handle.get(), intent, LCMS_USED_AS_INPUT)
            || cmsIsIntentSupported(m_handle.get(), intent, LCMS_USED_AS_OUTPUT))
            return true;
    return false;
}

bool Profile::isDeviceLink() const
{
    return m_handle && cmsGetDeviceClass(m_handle.get()) == cmsSigLinkClass;
}

Space Profile::space() const { return m_handle ? spaceOf(cmsGetColorSpace(m_handle.get())) : Space::Other; }

Space Profile::outputSpace() const { return m_handle ? spaceOf(cmsGetPCS(m_handle.get())) : Space::Other; }

PixelFormat Profile::format(bool output) const { return formatOf(output ? outputSpace() : space()); }

// Copies of a Transform share one State. It holds its own references to the profiles because get
// may need them for a further layout pair after the caller's Profile objects are gone.
struct Transform::State {
    std::shared_ptr<void> first, second; // second empty for a device link
    cmsUInt32Number intent { 0 }, flags { 0 };
    PixelFormat in { PixelFormat::None }, out { PixelFormat::None };
    std::mutex lock;
    std::map<std::pair<PixelFormat, PixelFormat>, cmsHTRANSFORM> made;

    // The transforms go first; the profile references are members and are released after this
    // body.
    ~State()
    {
        for (auto& [formats, t] : made)
            cmsDeleteTransform(t);
    }

    // The lcms2 transform for a pair of layouts, made once.
    cmsHTRANSFORM get(PixelFormat a, PixelFormat b)
    {
        // Held through creation too, so two threads asking for the same new pair make one
        // transform, not two.
        std::lock_guard<std::mutex> g(lock);
        auto it = made.find({ a, b });
        if (it != made.end())
            return it->second;
        const cmsUInt32Number ta = lcmsType(a), tb = lcmsType(b);
        if (!ta || !tb)
            return nullptr;
        cmsHTRANSFORM t = second ? cmsCreateTransform(first.get(), ta, second.get(), tb, intent, flags)
                                 : cmsCreateTransform(first.get(), ta, nullptr, tb, intent, flags);
        // A failure is not remembered: the next request for the pair tries again.
        if (t)
            made.emplace(std::make_pair(a, b), t);
        return t;
    }
};

Transform Transform::create(const Profile& input, const Profile& output, Intent intent, Quality quality)
{
    if (!input.isValid() || !output.isValid() || input.isDeviceLink() || output.isDeviceLink())
        return {};
    auto s = std::make_shared<State>();
    s->first = input.m_handle;
    s->second = output.m_handle;
    s->in = input.format(false);
    // The destination's device side, hence false; true would give its connection space. A device
    // link instead takes both sides from its one profile.
    s->out = output.format(false);
    return finish(std::move(s), intent, quality);
}

Transform Transform::deviceLink(const Profile& link, Intent intent, Quality quality)
{
    if (!link.isValid() || !link.isDeviceLink())
        return {};
    auto s = std::make_shared<State>();
    s->first = link.m_handle;
    s->in = link.format(false);
    s->out = link.format(true);
    return finish(std::move(s), intent, quality);
}

// On failure the State dies here with its references, and the caller gets an empty Transform.
Transform Transform::finish(std::shared_ptr<State> s, Intent intent, Quality quality)
{
    s->intent = static_cast<cmsUInt32Number>(intent);
    s->flags = lcmsFlags(quality);
    Transform t;
    // The transform must exist for the profiles' own layouts.
    if (s->get(s->in, s->out))
        t.m_state = std::move(s);
    return t;
}

PixelFormat Transform::inputFormat() const { return m_state ? m_state->in : PixelFormat::None; }

PixelFormat Transform::outputFormat() const { return m_state ? m_state->out : PixelFormat::None; }

bool Transform::translate(PixelFormat sourceFormat, const uint8_t* source, uint32_t pixelsPerLine, uint32_t lines,
    uint32_t sourceStride, PixelFormat destinationFormat, uint8_t* destination, uint32_t destinationStride) const
{
    if (!m_state || !source || !destination)
        return false;
    // Each side keeps its channel count; the layouts may differ in order only within it.
    if (bytesPerPixel(sourceFormat) != bytesPerPixel(m_state->in)
        || bytesPerPixel(destinationFormat) != bytesPerPixel(m_state->out))
        return false;
    // In 64 bits the product cannot wrap: 1,500,000,000 CMYK pixels need 6,000,000,000 bytes, more
    // than any 32-bit stride, while 32-bit arithmetic would give 1,705,032,704.
    const uint64_t inLine = uint64_t(pixelsPerLine) * bytesPerPixel(sourceFormat);
    const uint64_t outLine = uint64_t(pixelsPerLine) * bytesPerPixel(destinationFormat);
    if (inLine > sourceStride || outLine > destinationStride)
        return false;
    // Rgb8 and Lab8 both have 3 bytes and pass the count check for each other, so this step
    // decides whether such a pair is served.
    cmsHTRANSFORM t = m_state->get(sourceFormat, destinationFormat);
    if (!t)
        return false;
    // Tested after get, so an empty bitmap still reports false for layouts that cannot be served.
    if (pixelsPerLine == 0 || lines == 0)
        return true;
    cmsDoTransformLineStride(t, source, destination, pixelsPerLine, lines, sourceStride, destinationStride, 0, 0);
    return true;
}

} // namespace plat::colour
