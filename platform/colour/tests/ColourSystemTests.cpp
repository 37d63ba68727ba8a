// The system's colour-management module mscms.so, loaded and called by name as its users do.
#include "plat/ColourSystem.h"
#include "plat/File.h"
#include "plat/Loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TransiccReference.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kCmyk = QEL_TEST_CMYK_PROFILE;

// The module of the build's programs and its seven operations.
struct ColourSystem {
    // Must stay the first member: the lookups below use it as they are initialised, and it is
    // destroyed after them. The function pointers hold only while this object lives.
    ScopedLibrary library { std::filesystem::path(QEL_BIN_DIR) / "mscms.so" };
    OpenColorProfileAFunction open = library.Export<OpenColorProfileAFunction>("OpenColorProfileA");
    IsColorProfileValidFunction isValid = library.Export<IsColorProfileValidFunction>("IsColorProfileValid");
    CloseColorProfileFunction close = library.Export<CloseColorProfileFunction>("CloseColorProfile");
    TranslateBitmapBitsFunction translate = library.Export<TranslateBitmapBitsFunction>("TranslateBitmapBits");
    CreateColorTransformAFunction create = library.Export<CreateColorTransformAFunction>("CreateColorTransformA");
    DeleteColorTransformFunction remove = library.Export<DeleteColorTransformFunction>("DeleteColorTransform");
    CreateMultiProfileTransformFunction createMulti
        = library.Export<CreateMultiProfileTransformFunction>("CreateMultiProfileTransform");

    bool complete() const { return open && isValid && close && translate && create && remove && createMulti; }

    // The path is taken by value because PROFILE is given a writable pointer. The size is one more
    // than the text, so that the string's own terminating zero lies within the data.
    HPROFILE openFile(std::string path)
    {
        PROFILE p { PROFILE_FILENAME, path.data(), DWORD(path.size() + 1) };
        return open(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    }
};

LOGCOLORSPACEA colourSpace(const std::string& file, LONG intent)
{
    LOGCOLORSPACEA cs {};
    cs.lcsSignature = LCS_SIGNATURE;
    cs.lcsVersion = 0x400;
    cs.lcsSize = sizeof cs;
    cs.lcsCSType = LCS_CALIBRATED_RGB;
    cs.lcsIntent = intent;
    // Copies the characters without a zero; the zeroed structure supplies it. A path as long as
    // the field or longer is cut to fit and leaves no zero.
    std::memcpy(cs.lcsFilename, file.data(), std::min(file.size(), sizeof cs.lcsFilename));
    return cs;
}

} // namespace

// Each colour-space intent against transicc's ICC intent, R, G, B in and C, M, Y, K out.
TEST(ColourSystem, ColourSpaceTransformsMatchTransicc)
{
    ColourSystem cms;
    ASSERT_TRUE(cms.complete());
    HPROFILE printer = cms.openFile(kCmyk);
    ASSERT_NE(printer, nullptr);
    // Starts as FALSE_, so that the check after the call shows the module wrote the answer.
    BOOL valid = FALSE_;
    ASSERT_TRUE(cms.isValid(printer, &valid));
    EXPECT_TRUE(valid);
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const DWORD n = DWORD(rgb.size() / 3);
    // Pairs a colour-space intent with the number transicc takes for it. The two scales differ, so
    // the rows hold both instead of deriving one from the other.
    const struct {
        LONG lcsIntent;
        int iccIntent;
    } rows[] = { { LCS_GM_IMAGES, 0 }, { LCS_GM_GRAPHICS, 1 }, { LCS_GM_BUSINESS, 2 }, { LCS_GM_ABS_COLORIMETRIC, 3 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lcsIntent);
        LOGCOLORSPACEA cs = colourSpace(kSrgb, row.lcsIntent);
        HTRANSFORM t = cms.create(&cs, printer, nullptr, BEST_MODE);
        ASSERT_NE(t, nullptr);
        // translate takes the source as a writable pointer, hence the copy. Three bytes in become
        // four out, so n pixels need n * 4 bytes.
        std::vector<uint8_t> source = rgb, cmyk(size_t(n) * 4);
        // Strides of 0: each line's own length.
        ASSERT_TRUE(cms.translate(t, source.data(), BM_BGRTRIPLETS, n, 1, 0, cmyk.data(), BM_KYMCQUADS, 0, nullptr, 0));
        plat::test::ExpectNearTransicc(cmyk, plat::test::Transicc("-i" + kSrgb + " -o" + kCmyk, row.iccIntent, rgb),
            "intent " + std::to_string(row.iccIntent));
        EXPECT_TRUE(cms.remove(t));
        // The first call took the handle out of the module's table, so the second finds nothing
        // and returns without touching the freed object.
        EXPECT_FALSE(cms.remove(t)) << "deleted twice";
    }
    EXPECT_TRUE(cms.close(printer));
    EXPECT_FALSE(cms.close(printer)) << "closed twice";
    EXPECT_FALSE(cms.isValid(printer, &valid));
}

// A linkicc device link alone, with each multi-profile intent.
TEST(ColourSystem, DeviceLinkTransformMatchesTransicc)
{
    ColourSystem cms;
    ASSERT_TRUE(cms.complete());
    plat::test::TempRoot root;
    const std::string link = (root.path() / "link.icc").string();
    // Built with intent 1, the same as is asked of createMulti and of transicc below, so that all
    // three agree. The tool's output is discarded; its exit status tells of failure.
    ASSERT_EQ(plat::test::RunShell("linkicc -t1 -o '" + link + "' " + kSrgb + " " + kCmyk + " >/dev/null 2>&1"), 0);
    HPROFILE profile = cms.openFile(link);
    ASSERT_NE(profile, nullptr);
    const std::vector<uint8_t> rgb = plat::test::SampleRgb();
    const DWORD n = DWORD(rgb.size() / 3);
    DWORD intent = INTENT_RELATIVE_COLORIMETRIC;
    HTRANSFORM t = cms.createMulti(&profile, 1, &intent, 1, NORMAL_MODE, 0);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> source = rgb, cmyk(size_t(n) * 4);
    ASSERT_TRUE(
        cms.translate(t, source.data(), BM_BGRTRIPLETS, n, 1, n * 3, cmyk.data(), BM_KYMCQUADS, n * 4, nullptr, 0));
    plat::test::ExpectNearTransicc(cmyk, plat::test::Transicc("-l" + link, 1, rgb), "device link");
    EXPECT_TRUE(cms.remove(t));
    EXPECT_TRUE(cms.close(profile));
}

// What the module refuses, and that it never takes one kind of handle for another.
TEST(ColourSystem, Refusals)
{
    ColourSystem cms;
    ASSERT_TRUE(cms.complete());
    plat::test::TempRoot root;

    std::string path = kSrgb;
    // The rows keep path.data(), so path must outlive them unchanged. In the second row the size
    // lacks the extra 1, which leaves the zero just past the data; nothing else there differs from
    // a good request.
    const struct {
        const char* what;
        PROFILE profile;
        DWORD access, creation;
    } opens[] = {
        { "a memory profile", { 2, path.data(), DWORD(path.size() + 1) }, PROFILE_READ, OPEN_EXISTING },
        { "no terminating zero within the data", { PROFILE_FILENAME, path.data(), DWORD(path.size()) }, PROFILE_READ,
            OPEN_EXISTING },
        { "no data", { PROFILE_FILENAME, nullptr, 0 }, PROFILE_READ, OPEN_EXISTING },
        { "for writing", { PROFILE_FILENAME, path.data(), DWORD(path.size() + 1) }, 2, OPEN_EXISTING },
        { "to be created", { PROFILE_FILENAME, path.data(), DWORD(path.size() + 1) }, PROFILE_READ, CREATE_NEW },
    };
    // Copied row by row, because open takes a pointer to a writable PROFILE and the table is
    // const.
    for (auto row : opens)
        EXPECT_EQ(cms.open(&row.profile, row.access, FILE_SHARE_READ, row.creation), nullptr) << row.what;
    EXPECT_EQ(cms.openFile((root.path() / "missing.icc").string()), nullptr);

    HPROFILE srgb = cms.openFile(kSrgb), printer = cms.openFile(kCmyk);
    ASSERT_TRUE(srgb && printer);
    BOOL valid = FALSE_;
    EXPECT_FALSE(cms.isValid(srgb, nullptr));
    // A readable address that was not given out as a handle: refusal must come from the table, not
    // from a null check.
    int notAHandle = 0;
    EXPECT_FALSE(cms.isValid(&notAHandle, &valid));
    EXPECT_FALSE(cms.close(&notAHandle));

    // Copies of one good structure with a single field changed in each, so that a refusal points
    // to that field. The good one is shown to work further down, where a transform is made from
    // it.
    LOGCOLORSPACEA good = colourSpace(kSrgb, LCS_GM_IMAGES), badSignature = good, badSize = good, noName = good;
    badSignature.lcsSignature = 0;
    badSize.lcsSize = 124;
    noName.lcsFilename[0] = '\0';
    EXPECT_EQ(cms.create(&badSignature, printer, nullptr, NORMAL_MODE), nullptr);
    EXPECT_EQ(cms.create(&badSize, printer, nullptr, NORMAL_MODE), nullptr);
    EXPECT_EQ(cms.create(&noName, printer, nullptr, NORMAL_MODE), nullptr);
    EXPECT_EQ(cms.create(&good, printer, srgb, NORMAL_MODE), nullptr) << "a target profile";
    EXPECT_EQ(cms.create(&good, nullptr, nullptr, NORMAL_MODE), nullptr);
    EXPECT_EQ(cms.create(&good, &notAHandle, nullptr, NORMAL_MODE), nullptr);

    DWORD intents[] = { 0, 0 };
    HPROFILE two[] = { srgb, printer };
    EXPECT_EQ(cms.createMulti(two, 2, intents, 2, NORMAL_MODE, 0), nullptr) << "two profiles";
    // Passes the argument checks; deviceLink then refuses an ordinary profile, and its empty
    // transform becomes null.
    EXPECT_EQ(cms.createMulti(&srgb, 1, intents, 1, NORMAL_MODE, 0), nullptr) << "not a device link";
    EXPECT_EQ(cms.createMulti(&srgb, 1, intents, 0, NORMAL_MODE, 0), nullptr) << "no intent";

    HTRANSFORM t = cms.create(&good, printer, nullptr, NORMAL_MODE);
    ASSERT_NE(t, nullptr);
    uint8_t in[3] = { 1, 2, 3 }, out[4] = {};
    // BM_XYZTRIPLETS has a name but no case in formatOf, so it is turned away like the unknown
    // number after it.
    EXPECT_FALSE(cms.translate(t, in, BM_XYZTRIPLETS, 1, 1, 3, out, BM_KYMCQUADS, 4, nullptr, 0));
    EXPECT_FALSE(cms.translate(t, in, BM_BGRTRIPLETS, 1, 1, 3, out, 0x0008, 4, nullptr, 0)) << "an unknown format";
    // Both formats are known to the module, so the transform itself must refuse: it takes RGB. The
    // source holds 3 bytes and the call describes 4, so refusal must come before any read.
    EXPECT_FALSE(cms.translate(t, in, BM_KYMCQUADS, 1, 1, 4, out, BM_KYMCQUADS, 4, nullptr, 0)) << "wrong side";
    EXPECT_FALSE(cms.translate(srgb, in, BM_BGRTRIPLETS, 1, 1, 3, out, BM_KYMCQUADS, 4, nullptr, 0)) << "a profile";
    EXPECT_FALSE(cms.remove(srgb)) << "a profile is no transform";
    EXPECT_FALSE(cms.close(t)) << "a transform is no profile";
    // The same transform still works after the refused calls, so close(t) above did not free it.
    EXPECT_TRUE(cms.translate(t, in, BM_BGRTRIPLETS, 1, 1, 3, out, BM_KYMCQUADS, 4, nullptr, 0));
    EXPECT_TRUE(cms.remove(t));
    EXPECT_TRUE(cms.close(srgb));
    EXPECT_TRUE(cms.close(printer));
}
