/*
 * Checks plat::colour directly: profiles opened from files, transforms made from a pair of
 * profiles or from one device link, and bitmaps translated through them. Colour results are
 * compared with what transicc makes of the same samples, profiles and intent, within a fixed
 * tolerance. Failure shows in return values, as an empty profile or transform or as false, and the
 * tests look for those too. The profiles named below must be installed, and the shell must find
 * transicc and linkicc.
 */
#include "plat/Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TransiccReference.h"
#include "plat/test/TempRoot.h"

using namespace plat::colour;

namespace {

const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kCmyk = QEL_TEST_CMYK_PROFILE;
using plat::test::kTransiccTolerance;
using plat::test::SampleRgb;
using plat::test::Transicc;
using plat::test::ExpectNearTransicc;

} // namespace

TEST(Colour, ProfilesOpenAndReportTheirSpaces)
{
    plat::test::TempRoot root;
    const std::string junk = (root.path() / "junk.icc").string();
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the profile is opened.
    std::ofstream(junk) << "not a profile at all, but long enough to have a header of sorts......";

    // A file that doesn't open gives an empty profile that can still be asked about itself: it
    // answers Other and no device link.
    const struct {
        std::string path;
        bool opened;
        Space space;
    } cases[] = {
        { kSrgb, true, Space::Rgb },
        { kCmyk, true, Space::Cmyk },
        { "/usr/share/color/icc/Gray.icc", true, Space::Grey },
        { junk, false, Space::Other },
        { (root.path() / "missing.icc").string(), false, Space::Other },
        { "", false, Space::Other },
    };
    for (const auto& c : cases) {
        const Profile p = Profile::open(c.path);
        EXPECT_EQ(bool(p), c.opened) << c.path;
        EXPECT_EQ(p.isValid(), c.opened) << c.path;
        EXPECT_EQ(p.space(), c.space) << c.path;
        EXPECT_FALSE(p.isDeviceLink()) << c.path;
    }
}

// sRGB to the CMYK printer profile, for each intent, against transicc on the same profiles.
TEST(Colour, SrgbToCmykMatchesTransicc)
{
    const std::vector<uint8_t> rgb = SampleRgb();
    const uint32_t n = uint32_t(rgb.size() / 3);
    for (Intent intent : { Intent::Perceptual, Intent::RelativeColorimetric, Intent::Saturation,
             Intent::AbsoluteColorimetric }) {
        // Both profiles are temporaries gone after this line, so the transform must work without
        // them.
        const Transform t = Transform::create(Profile::open(kSrgb), Profile::open(kCmyk), intent, Quality::Best);
        ASSERT_TRUE(t) << int(intent);
        EXPECT_EQ(t.inputFormat(), PixelFormat::Rgb8);
        EXPECT_EQ(t.outputFormat(), PixelFormat::Cmyk8);
        std::vector<uint8_t> cmyk(size_t(n) * 4, 0xEE);
        // Lines of one pixel each, strides wider than a pixel: the padding is not written.
        std::vector<uint8_t> padded(size_t(n) * 8, 0xEE);
        ASSERT_TRUE(t.translate(PixelFormat::Rgb8, rgb.data(), n, 1, n * 3, PixelFormat::Cmyk8, cmyk.data(), n * 4));
        ASSERT_TRUE(t.translate(PixelFormat::Rgb8, rgb.data(), 1, n, 3, PixelFormat::Cmyk8, padded.data(), 8));
        ExpectNearTransicc(cmyk, Transicc("-i" + kSrgb + " -o" + kCmyk, int(intent), rgb), "intent " + std::to_string(int(intent)));
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(0, std::memcmp(&padded[i * 8], &cmyk[i * 4], 4)) << i;
            EXPECT_EQ(padded[i * 8 + 4], 0xEE) << i;
        }
    }
}

// A device link made by linkicc from the two profiles, used alone.
TEST(Colour, DeviceLinkMatchesTransicc)
{
    plat::test::TempRoot root;
    const std::string link = (root.path() / "link.icc").string();
    // Intent 0 here matches Perceptual and the 0 given to transicc below.
    ASSERT_EQ(plat::test::RunShell("linkicc -t0 -o '" + link + "' " + kSrgb + " " + kCmyk + " >/dev/null 2>&1"), 0);
    const Profile p = Profile::open(link);
    ASSERT_TRUE(p.isDeviceLink());
    EXPECT_EQ(p.space(), Space::Rgb);
    EXPECT_EQ(p.outputSpace(), Space::Cmyk);
    // A link already joins input and output, so create refuses it as half of a pair. The last
    // check of this test is the reverse: deviceLink refuses an ordinary profile.
    EXPECT_FALSE(Transform::create(p, Profile::open(kCmyk), Intent::Perceptual, Quality::Best));
    const Transform t = Transform::deviceLink(p, Intent::Perceptual, Quality::Normal);
    ASSERT_TRUE(t);
    const std::vector<uint8_t> rgb = SampleRgb();
    const uint32_t n = uint32_t(rgb.size() / 3);
    std::vector<uint8_t> cmyk(size_t(n) * 4);
    ASSERT_TRUE(t.translate(PixelFormat::Rgb8, rgb.data(), n, 1, n * 3, PixelFormat::Cmyk8, cmyk.data(), n * 4));
    ExpectNearTransicc(cmyk, Transicc("-l" + link, 0, rgb), "device link");
    EXPECT_FALSE(Transform::deviceLink(Profile::open(kSrgb), Intent::Perceptual, Quality::Normal));
}

TEST(Colour, TranslateRefusesMismatchedBitmaps)
{
    const Transform t = Transform::create(Profile::open(kSrgb), Profile::open(kCmyk), Intent::Perceptual, Quality::Normal);
    ASSERT_TRUE(t);
    std::vector<uint8_t> in(64, 1), out(64, 7);
    // Four pixels need 12 bytes a line as Rgb8 and 16 as Cmyk8, so 11 and 15 are one short. The
    // good row writes 2 lines of 16 bytes, 32 of the 64 in out.
    const struct {
        PixelFormat from, to;
        uint32_t pixels, inStride, outStride;
        bool ok;
    } cases[] = {
        { PixelFormat::Rgb8, PixelFormat::Cmyk8, 4, 12, 16, true },
        { PixelFormat::Cmyk8, PixelFormat::Cmyk8, 4, 16, 16, false }, // source is not RGB
        { PixelFormat::Rgb8, PixelFormat::Rgb8, 4, 12, 16, false }, // destination is not CMYK
        { PixelFormat::Rgb8, PixelFormat::Cmyk8, 4, 11, 16, false }, // source stride short
        { PixelFormat::Rgb8, PixelFormat::Cmyk8, 4, 12, 15, false }, // destination stride short
        { PixelFormat::None, PixelFormat::Cmyk8, 4, 12, 16, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.translate(c.from, in.data(), c.pixels, 2, c.inStride, c.to, out.data(), c.outStride), c.ok)
            << int(c.from) << "->" << int(c.to) << " " << c.inStride << "/" << c.outStride;
    // The arguments are ones the transform above would accept, so the refusal comes from the empty
    // Transform.
    EXPECT_FALSE(Transform().translate(PixelFormat::Rgb8, in.data(), 1, 1, 3, PixelFormat::Cmyk8, out.data(), 4));
    EXPECT_FALSE(Transform::create(Profile(), Profile::open(kCmyk), Intent::Perceptual, Quality::Normal));
}
