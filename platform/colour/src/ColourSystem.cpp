// mscms.so: the system's colour-management operations over plat::colour, exported with C linkage.
#include "plat/ColourSystem.h"

#include "plat/Colour.h"
#include "plat/File.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>

using namespace plat;
using plat::colour::Intent;
using plat::colour::PixelFormat;
using plat::colour::Profile;
using plat::colour::Quality;
using plat::colour::Transform;

namespace {

// Profiles and transforms keep their kind, so that one is never taken for the other.
struct ProfileObject {
    Profile profile;
};
struct TransformObject {
    Transform transform;
};

// 1 stands for ProfileObject and 2 for whatever else is asked, so a third object type would need
// its own number here, or it would pass for a TransformObject.
template <class T>
constexpr int kindOf = std::is_same_v<T, ProfileObject> ? 1 : 2;

// The handles given out and not yet released, with their kinds; anything else is refused.
struct Handles {
    std::mutex lock;
    std::map<const void*, int> live;
};

Handles& handles()
{
    static Handles h;
    return h;
}

// Enters the object's address, which is the handle, with its kind, then lets go of it. The order
// matters: if emplace throws, the unique_ptr still owns the object and frees it, and no handle has
// gone out.
template <class T>
void* give(std::unique_ptr<T> object)
{
    std::lock_guard<std::mutex> guard(handles().lock);
    handles().live.emplace(object.get(), kindOf<T>);
    return object.release();
}

// Compares the handle as a key without reading through it, so null or a stray pointer simply gives
// nullptr. The lock ends with the lookup; the caller must keep the handle open for as long as it
// uses the result.
template <class T>
T* find(void* handle)
{
    std::lock_guard<std::mutex> guard(handles().lock);
    const auto found = handles().live.find(handle);
    return found != handles().live.end() && found->second == kindOf<T> ? static_cast<T*>(handle) : nullptr;
}

template <class T>
bool release(void* handle)
{
    {
        std::lock_guard<std::mutex> guard(handles().lock);
        const auto found = handles().live.find(handle);
        if (found == handles().live.end() || found->second != kindOf<T>)
            return false;
        // The entry goes before the object does: of two threads releasing one handle just one
        // finds it, and an address the allocator hands out again is not still listed under its old
        // kind.
        handles().live.erase(found);
    }
    delete static_cast<T*>(handle);
    return true;
}

Quality qualityOf(DWORD flags)
{
    // The low 16 bits alone choose the quality; higher bits are ignored, so 0x10000 | BEST_MODE
    // still gives Best.
    switch (flags & 0xFFFF) {
    case PROOF_MODE:
        return Quality::Proof;
    case BEST_MODE:
        return Quality::Best;
    default:
        return Quality::Normal;
    }
}

// LCS_GM_ values are not numbered like ICC intents, so they are matched by name where
// intentOfProfiles can cast. LCS_GM_IMAGES and unknown values become Perceptual.
Intent intentOfColourSpace(LONG intent)
{
    switch (intent) {
    case LCS_GM_BUSINESS:
        return Intent::Saturation;
    case LCS_GM_GRAPHICS:
        return Intent::RelativeColorimetric;
    case LCS_GM_ABS_COLORIMETRIC:
        return Intent::AbsoluteColorimetric;
    default:
        return Intent::Perceptual;
    }
}

Intent intentOfProfiles(DWORD intent)
{
    // The cast needs Intent to keep the ICC order, 0 to 3. A larger number, such as 7, becomes
    // Perceptual.
    return intent <= INTENT_ABSOLUTE_COLORIMETRIC ? static_cast<Intent>(intent) : Intent::Perceptual;
}

PixelFormat formatOf(BMFORMAT format)
{
    switch (format) {
    case BM_BGRTRIPLETS:
        return PixelFormat::Rgb8;
    case BM_KYMCQUADS:
        return PixelFormat::Cmyk8;
    case BM_LabTRIPLETS:
        return PixelFormat::Lab8;
    default:
        return PixelFormat::None;
    }
}

void* transformHandle(Transform t)
{
    if (!t)
        return nullptr;
    auto object = std::unique_ptr<TransformObject>(new (std::nothrow) TransformObject { std::move(t) });
    return object ? give(std::move(object)) : nullptr;
}

} // namespace

#define QEL_COLOUR_EXPORT extern "C" __attribute__((visibility("default")))

QEL_COLOUR_EXPORT HPROFILE OpenColorProfileA(PROFILE* profile, DWORD access, DWORD share, DWORD creation)
{
    (void)share;
    if (!profile || profile->dwType != PROFILE_FILENAME || !profile->pProfileData || profile->cbDataSize == 0
        || access != PROFILE_READ || creation != OPEN_EXISTING)
        return nullptr;
    // The path is the data up to its terminating zero, which must lie within the data.
    const char* data = static_cast<const char*>(profile->pProfileData);
    // A path of 3 characters needs a cbDataSize of at least 4; with 3 the search finds no zero and
    // the call is refused before a string is built.
    const void* end = std::memchr(data, 0, profile->cbDataSize);
    if (!end)
        return nullptr;
    // The string, the allocation and the handle table can throw, and a caller through C linkage
    // gets null instead of an exception.
    try {
        Profile opened = Profile::open(std::string(data, static_cast<const char*>(end)));
        if (!opened)
            return nullptr;
        return give(std::make_unique<ProfileObject>(ProfileObject { std::move(opened) }));
    } catch (...) {
        return nullptr;
    }
}

// The return value tells whether the question could be answered; *valid holds the answer and is
// left as it was on FALSE_.
QEL_COLOUR_EXPORT BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid)
{
    ProfileObject* p = find<ProfileObject>(profile);
    if (!p || !valid)
        return FALSE_;
    *valid = p->profile.isValid() ? TRUE_ : FALSE_;
    return TRUE_;
}

QEL_COLOUR_EXPORT BOOL CloseColorProfile(HPROFILE profile) { return release<ProfileObject>(profile) ? TRUE_ : FALSE_; }

QEL_COLOUR_EXPORT BOOL TranslateBitmapBits(HTRANSFORM transform, void* source, BMFORMAT sourceFormat,
    DWORD pixelsPerLine, DWORD lines, DWORD sourceStride, void* destination, BMFORMAT destinationFormat,
    DWORD destinationStride, PBMCALLBACKFN callback, LPARAM callbackData)
{
    (void)callback;
    (void)callbackData;
    TransformObject* t = find<TransformObject>(transform);
    const PixelFormat from = formatOf(sourceFormat), to = formatOf(destinationFormat);
    if (!t || !source || !destination || from == PixelFormat::None || to == PixelFormat::None)
        return FALSE_;
    // A stride of 0 means lines without padding: 5 pixels give 15 bytes for Rgb8 and 20 for Cmyk8.
    if (sourceStride == 0)
        sourceStride = pixelsPerLine * colour::bytesPerPixel(from);
    if (destinationStride == 0)
        destinationStride = pixelsPerLine * colour::bytesPerPixel(to);
    return t->transform.translate(from, static_cast<const uint8_t*>(source), pixelsPerLine, lines, sourceStride, to,
               static_cast<uint8_t*>(destination), destinationStride)
        ? TRUE_
        : FALSE_;
}

QEL_COLOUR_EXPORT HTRANSFORM CreateColorTransformA(
    LOGCOLORSPACEA* colourSpace, HPROFILE destination, HPROFILE target, DWORD flags)
{
    ProfileObject* out = find<ProfileObject>(destination);
    if (!colourSpace || colourSpace->lcsSignature != LCS_SIGNATURE || colourSpace->lcsSize != sizeof(LOGCOLORSPACEA)
        || !out || target)
        return nullptr;
    // A name that fills the field has no terminating zero.
    const char* name = colourSpace->lcsFilename;
    const void* zero = std::memchr(name, 0, sizeof colourSpace->lcsFilename);
    const char* end = zero ? static_cast<const char*>(zero) : name + sizeof colourSpace->lcsFilename;
    if (end == name)
        return nullptr;
    try {
        // A file that cannot be opened leaves this profile empty; create then yields an empty
        // transform, which transformHandle turns into null. The profile itself ends with this
        // block, while the transform goes on.
        Profile in = Profile::open(std::string(name, end));
        return transformHandle(
            Transform::create(in, out->profile, intentOfColourSpace(colourSpace->lcsIntent), qualityOf(flags)));
    } catch (...) {
        return nullptr;
    }
}

QEL_COLOUR_EXPORT BOOL DeleteColorTransform(HTRANSFORM transform)
{
    return release<TransformObject>(transform) ? TRUE_ : FALSE_;
}

QEL_COLOUR_EXPORT HTRANSFORM CreateMultiProfileTransform(
    HPROFILE* profiles, DWORD profileCount, DWORD* intents, DWORD intentCount, DWORD flags, DWORD module)
{
    // Just one profile is taken, and it must be a device link, which deviceLink checks. More than
    // one intent is accepted, but intents[0] alone is read.
    if (!profiles || profileCount != 1 || !intents || intentCount == 0 || module != 0)
        return nullptr;
    try {
        ProfileObject* link = find<ProfileObject>(profiles[0]);
        return link
            ? transformHandle(Transform::deviceLink(link->profile, intentOfProfiles(intents[0]), qualityOf(flags)))
            : nullptr;
    } catch (...) {
        return nullptr;
    }
}
