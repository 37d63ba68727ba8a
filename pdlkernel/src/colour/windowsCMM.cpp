/*
 * Turns an input and an output profile into a system colour transform and runs 8-bit rasters
 * through it. The library addresses live in one process-wide binding that is filled at run time,
 * and the code checks that binding before it calls the library. createTransform must succeed
 * before translate can do anything, since translate works from the stored transform handle. Each
 * object holds at most one transform and one open profile, and a new createTransform call replaces
 * them.
 */
#include "colour/windowsCMM.h"

#include "colour/DirectConversions.h"
#include "plat/File.h"
#include "plat/Loader.h"

#include <atomic>
#include <cmath>
#include <cstring>

using namespace plat;

namespace {

// The library and its operations, written alike by every binding: each value is stored on its
// own, without a lock.
struct Binding {
    std::atomic<HMODULE> library { nullptr };
    std::atomic<OpenColorProfileAFunction> openColorProfile { nullptr };
    std::atomic<IsColorProfileValidFunction> isColorProfileValid { nullptr };
    std::atomic<CloseColorProfileFunction> closeColorProfile { nullptr };
    std::atomic<TranslateBitmapBitsFunction> translateBitmapBits { nullptr };
    std::atomic<CreateColorTransformAFunction> createColorTransform { nullptr };
    std::atomic<DeleteColorTransformFunction> deleteColorTransform { nullptr };
    std::atomic<CreateMultiProfileTransformFunction> createMultiProfileTransform { nullptr };

    // One missing operation makes the whole binding incomplete, so a caller that got true may load
    // any slot and call it without its own null test.
    bool complete() const
    {
        return library.load() && openColorProfile.load() && isColorProfileValid.load() && closeColorProfile.load()
            && translateBitmapBits.load() && createColorTransform.load() && deleteColorTransform.load()
            && createMultiProfileTransform.load();
    }
};

// The function-local static is built on first use, which also serves module objects constructed
// during static initialisation elsewhere.
Binding& binding()
{
    static Binding b;
    return b;
}

template <class F>
void lookUp(std::atomic<F>& slot, HMODULE library, const char* name)
{
    // With no library the slot is set to null rather than left alone, so a failed rebinding cannot
    // leave an address from an earlier one behind.
    slot.store(library ? reinterpret_cast<F>(GetProcAddress(library, name)) : nullptr);
}

// 2.30 fixed point, truncated.
FXPT2DOT30 fixed(double value) { return FXPT2DOT30(std::trunc(value * double(1 << 30))); }

LONG colourSpaceIntent(int intent)
{
    switch (intent) {
    case 1:
        return LCS_GM_BUSINESS;
    case 2:
        return LCS_GM_GRAPHICS;
    case 3:
        return LCS_GM_ABS_COLORIMETRIC;
    default:
        return LCS_GM_IMAGES;
    }
}

// A profile opened for reading by its file name; none when the library is missing or the file
// cannot be opened. A profile whose validity cannot be asked is taken as none.
HPROFILE openProfile(const std::string& path)
{
    if (!requireColorManagement())
        return nullptr;
    std::string data = path; // the name and its terminating zero
    // The structure takes a writable pointer, hence the local copy of the path. The size counts
    // the terminating zero: a 10-character path is passed as 11 bytes.
    PROFILE p { PROFILE_FILENAME, data.data(), DWORD(data.size() + 1) };
    HPROFILE opened = binding().openColorProfile.load()(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!opened)
        return nullptr;
    BOOL valid = FALSE_;
    if (!requireColorManagement() || !binding().isColorProfileValid.load()(opened, &valid)) {
        if (requireColorManagement())
            binding().closeColorProfile.load()(opened);
        return nullptr;
    }
    return opened;
}

// known tells an unsupported mode apart from a real format, because the 0 returned with it could
// itself be read as a format value.
BMFORMAT bitmapFormat(int mode, bool& known)
{
    known = true;
    switch (mode) {
    case ModeRgb:
        return BM_BGRTRIPLETS;
    case ModeCmyk:
        return BM_KYMCQUADS;
    case ModeXyz:
        return BM_XYZTRIPLETS;
    case ModeLab:
        return BM_LabTRIPLETS;
    default:
        known = false;
        return 0;
    }
}

} // namespace

// createTransform checks lengths against kMaxPath and then copies into this field, so the two
// sizes must stay equal.
static_assert(windowsCMM::kMaxPath == sizeof(LOGCOLORSPACEA::lcsFilename), "the longest name fills the field");

int bindColorManagement()
{
    Binding& b = binding();
    const HMODULE library = LoadLibraryExW(L"mscms.dll", 0);
    b.library.store(library);
    lookUp(b.openColorProfile, library, "OpenColorProfileA");
    lookUp(b.isColorProfileValid, library, "IsColorProfileValid");
    lookUp(b.closeColorProfile, library, "CloseColorProfile");
    lookUp(b.translateBitmapBits, library, "TranslateBitmapBits");
    lookUp(b.createColorTransform, library, "CreateColorTransformA");
    lookUp(b.deleteColorTransform, library, "DeleteColorTransform");
    lookUp(b.createMultiProfileTransform, library, "CreateMultiProfileTransform");
    return b.complete() ? 1 : 0;
}

// The short circuit keeps the usual case to eight atomic loads; the library is loaded again just
// when one of them is null.
bool requireColorManagement() { return binding().complete() || bindColorManagement() == 1; }

windowsCMM::windowsCMM() { bindColorManagement(); }

windowsCMM::~windowsCMM()
{
    if (requireColorManagement())
        binding().closeColorProfile.load()(profile);
    if (requireColorManagement())
        binding().deleteColorTransform.load()(transform);
}

// Gives 1 when a transform is held at the end and 0 otherwise. An empty output name is refused
// before anything changes, so the earlier transform stays usable. Later failures leave no
// transform, and translate then returns 0.
int windowsCMM::createTransform(
    const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t quality)
{
    if (outputProfile.empty())
        return 0;
    if (transform && requireColorManagement())
        binding().deleteColorTransform.load()(transform);
    // Cleared at once so that an early return below cannot leave a deleted handle for translate or
    // the destructor.
    transform = nullptr;

    LOGCOLORSPACEA colourSpace {};
    colourSpace.lcsSignature = LCS_SIGNATURE;
    colourSpace.lcsVersion = 0x400;
    colourSpace.lcsSize = sizeof(LOGCOLORSPACEA);
    colourSpace.lcsCSType = LCS_CALIBRATED_RGB;
    colourSpace.lcsIntent = colourSpaceIntent(intent);
    // Each endpoint is an x, y, z triple that adds up to 1, in 2.30 fixed point: 0.64 * 2^30 is
    // 687194767.36 and is stored as 687194767.
    colourSpace.lcsEndpoints = { { fixed(0.64), fixed(0.33), fixed(0.03) }, { fixed(0.3), fixed(0.6), fixed(0.1) },
        { fixed(0.15), fixed(0.06), fixed(0.79) } };
    if (inputProfile.size() > kMaxPath || outputProfile.size() > kMaxPath)
        return 0;
    // Names are used as this system writes them ('/' separates folders).
    // A name of the longest length fills the field, without a terminating zero.
    std::memcpy(colourSpace.lcsFilename, inputProfile.data(), inputProfile.size());

    if (profile && requireColorManagement())
        binding().closeColorProfile.load()(profile);
    profile = nullptr;
    // A device link already joins input and output, so the input name is the one opened and a
    // transform is made from that single profile; the colour space filled in above is not used on
    // this path.
    if (outputProfile == kDeviceLinkProfile) {
        profile = openProfile(inputProfile);
        if (!profile)
            return 0;
        DWORD intents[] = { DWORD(intent) };
        if (requireColorManagement())
            transform = binding().createMultiProfileTransform.load()(&profile, 1, intents, 1, quality, 0);
    } else {
        profile = openProfile(outputProfile);
        if (requireColorManagement())
            transform = binding().createColorTransform.load()(&colourSpace, profile, nullptr, quality);
    }
    return transform ? 1 : 0;
}

int windowsCMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    if (!transform)
        return 0;
    bool sourceKnown = false, destinationKnown = false;
    const BMFORMAT from = bitmapFormat(source->GetFormatCode(), sourceKnown);
    const BMFORMAT to = bitmapFormat(destination->GetFormatCode(), destinationKnown);
    if (!sourceKnown || !destinationKnown || source->GetBitsPerComponent() != 8
        || destination->GetBitsPerComponent() != 8 || !fits(*source, *destination))
        return 0;
    // An empty raster counts as translated. This comes after the format checks, so an unsupported
    // mode is still refused even with no lines.
    if (source->GetLines() == 0 || source->GetPixelsPerLine() == 0)
        return 1;
    if (!requireColorManagement())
        return 0;
    return binding().translateBitmapBits.load()(transform, source->GetData(), from, DWORD(source->GetPixelsPerLine()),
               DWORD(source->GetLines()), DWORD(source->GetBytesPerLine()), destination->GetData(), to,
               DWORD(destination->GetBytesPerLine()), nullptr, 0)
        ? 1
        : 0;
}
