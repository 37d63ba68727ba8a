/*
 * Checks the HPGL sample pages by byte size, by regenerating two of them and comparing digests,
 * and by having hp2xx convert each one. The generator and converter write into a TempRoot local to
 * the test, and the samples serve only as input. External programs run through the shell, so
 * md5sum and hp2xx must be on the search path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSamples = fs::path(QEL_SOURCE_DIR) / "data" / "samples";
const fs::path kGenerator = fs::path(QEL_HPGLGEN);
const fs::path kLargeSample = fs::path(QEL_LARGE_SAMPLE);

std::string Md5(const fs::path& file)
{
    // Input comes by redirection, so the output starts with the 32 hex digits whatever the file is
    // called; the quotes keep paths with spaces whole.
    const std::string out = plat::test::CaptureShell("md5sum < '" + file.string() + "'");
    return out.substr(0, 32);
}

} // namespace

TEST(SamplePages, SizesAsNamed)
{
    const std::pair<fs::path, std::uintmax_t> rows[] = {
        { kSamples / "page-empty.hpgl", 0 },
        { kSamples / "page-100b.hpgl", 100 },
        { kSamples / "page-64k.hpgl", 65536 },
        { kLargeSample, 4194304 },
    };
    for (const auto& [file, size] : rows)
        EXPECT_EQ(fs::file_size(file), size) << file;
}

TEST(SamplePages, GeneratorRemakesTheCommittedPageAndTheLargeOne)
{
    plat::test::TempRoot root;
    const fs::path small = root.path() / "small.hpgl";
    const fs::path large = root.path() / "large.hpgl";
    // ASSERT, because the digests below need both output files.
    ASSERT_EQ(plat::test::RunShell("'" + kGenerator.string() + "' 65536 '" + small.string() + "'"), 0);
    ASSERT_EQ(plat::test::RunShell("'" + kGenerator.string() + "' 4194304 '" + large.string() + "'"), 0);
    EXPECT_EQ(Md5(small), Md5(kSamples / "page-64k.hpgl"));
    EXPECT_EQ(Md5(large), Md5(kLargeSample));
    // Sizes it refuses.
    for (const char* size : { "63", "", "12x", "-5" })
        EXPECT_NE(plat::test::RunShell("'" + kGenerator.string() + "' '" + size + "' '" + (root.path() / "x").string()
                      + "' 2>/dev/null"),
            0)
            << size;
}

TEST(SamplePages, Hp2xxReadsEveryPage)
{
    plat::test::TempRoot root;
    struct Row {
        fs::path page;
        bool drawsSomething;
    };
    const Row rows[] = {
        { kSamples / "page-empty.hpgl", false },
        { kSamples / "page-100b.hpgl", true },
        { kSamples / "page-64k.hpgl", true },
        { kLargeSample, true },
    };
    for (const Row& row : rows) {
        const fs::path image = root.path() / (row.page.stem().string() + ".pbm");
        // The echo adds hp2xx's own exit status to the captured text, and 2>&1 puts its messages
        // there too, so one log serves all the searches below.
        const std::string log = plat::test::CaptureShell(
            "hp2xx -m pbm -f '" + image.string() + "' '" + row.page.string() + "' 2>&1; echo \"exit=$?\"");
        EXPECT_NE(log.find("exit=0"), std::string::npos) << row.page << log;
        // An empty page only has to exit with 0; no image is required.
        if (!row.drawsSomething)
            continue;
        EXPECT_NE(log.find("HPGL command(s) ignored: 0"), std::string::npos) << row.page << log;
        EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << row.page << log;
        // Stops here if the image is absent, since file_size would throw.
        ASSERT_TRUE(fs::exists(image)) << row.page;
        EXPECT_GT(fs::file_size(image), 1000u) << row.page;
    }
}
