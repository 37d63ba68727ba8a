// Pictures against their goldens: a picture that differs fails the test, QEL_UPDATE_GOLDENS=1
// writes the golden and marks the test skipped while the test runs on (every row of a table
// writes its golden), and QEL_KEEP_PNG keeps a copy of each picture.
#include "plat/test/GoldenPicture.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using plat::test::GoldenResult;
using testing_support::ScopedEnv;

// A white picture made by ImageMagick with `dots` black pixels on its first row.
void Picture(const fs::path& path, int dots, const std::string& size = "4x4")
{
    std::string command = "convert -size " + size + " xc:white -fill black";
    for (int x = 0; x < dots; ++x)
        command += " -draw 'point " + std::to_string(x) + ",0'";
    ASSERT_EQ(plat::test::RunShell(command + " '" + path.string() + "'"), 0);
}

// The table the first test runs as a program of its own: two pictures of GOLDEN_TEST_DIR against
// their goldens in its folder goldens/, then a mark that the test ran on to its end.
void RunTheTable(const fs::path& dir)
{
    for (const char* name : { "first.png", "second.png" })
        plat::test::ExpectGoldenPicture((dir / name).string(), (dir / "goldens" / name).string());
    std::ofstream(dir / "ran-on") << "end\n";
}

// A table of two rows in this test program of its own (the test re-runs itself), QEL_UPDATE_GOLDENS
// set to each value or not set: what the program answers and what it writes.
TEST(GoldenPictureTable, UpdateWritesEveryRowAndSkipsTheTest)
{
    if (const char* dir = std::getenv("GOLDEN_TEST_DIR")) {
        RunTheTable(dir);
        return;
    }
    plat::test::TempRoot root;
    const fs::path dir = root.tmp();
    const auto runTable = [&](const char* update) {
        fs::remove(dir / "ran-on");
        std::string command = "env -u QEL_UPDATE_GOLDENS -u QEL_KEEP_PNG GOLDEN_TEST_DIR='" + dir.string() + "'";
        if (update)
            command += std::string(" QEL_UPDATE_GOLDENS=") + update;
        command += " '" + fs::read_symlink("/proc/self/exe").string()
            + "' --gtest_filter=GoldenPictureTable.UpdateWritesEveryRowAndSkipsTheTest 2>&1";
        return plat::test::RunShellCaptured(command);
    };
    const auto golden = [&](const char* name) { return dir / "goldens" / name; };
    Picture(dir / "first.png", 1);
    Picture(dir / "second.png", 2);

    // No goldens yet, and a value other than 1 compares.
    auto run = runTable("yes");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("pixels differ from first.png"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(golden("first.png")));

    run = runTable("1");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[  SKIPPED ] GoldenPictureTable.UpdateWritesEveryRowAndSkipsTheTest"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("golden written: " + golden("second.png").string()), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "ran-on")) << "the test runs on after a golden is written";
    for (const char* name : { "first.png", "second.png" }) {
        EXPECT_EQ(plat::test::DifferingPixels((dir / name).string(), golden(name).string()), "0") << name;
    }

    run = runTable(nullptr);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("[       OK ] GoldenPictureTable.UpdateWritesEveryRowAndSkipsTheTest"), std::string::npos)
        << run.out;

    // One pixel more in the second row's picture: the test fails, and says where the picture is.
    Picture(dir / "second.png", 3);
    run = runTable(nullptr);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(
        run.out.find("pixels differ from second.png (1, at most 0 may; kept in " + (dir / "second.png").string() + ")"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("pixels differ from first.png"), std::string::npos) << run.out;
}

class GoldenPicture : public ::testing::Test {
protected:
    plat::test::TempRoot m_root;
    ScopedEnv m_noUpdate { "QEL_UPDATE_GOLDENS", nullptr };
    ScopedEnv m_noKeep { "QEL_KEEP_PNG", nullptr };
};

// In this program: the outcome of each comparison, a failure only where it fails.
TEST_F(GoldenPicture, ResultsOfTheComparison)
{
    const fs::path golden = m_root.tmp() / "golden.png", one = m_root.tmp() / "one.png",
                   wide = m_root.tmp() / "wide.png";
    Picture(golden, 0);
    Picture(one, 1);
    Picture(wide, 0, "5x4");
    EXPECT_EQ(plat::test::ExpectGoldenPicture(golden.string(), golden.string()), GoldenResult::Passed);
    EXPECT_EQ(plat::test::ExpectGoldenPicture(one.string(), golden.string(), 1), GoldenResult::Passed);
    GoldenResult result = GoldenResult::Passed;
    EXPECT_NONFATAL_FAILURE(result = plat::test::ExpectGoldenPicture(one.string(), golden.string()),
        "pixels differ from golden.png (1, at most 0 may");
    EXPECT_EQ(result, GoldenResult::Failed);
    // compare counts over the overlap only: a wider white picture has no differing pixel there.
    EXPECT_NONFATAL_FAILURE(result = plat::test::ExpectGoldenPicture(wide.string(), golden.string(), 1000),
        "is 5x4, its golden golden.png 4x4");
    EXPECT_EQ(result, GoldenResult::Failed);
    EXPECT_NONFATAL_FAILURE(
        result = plat::test::ExpectGoldenPicture(one.string(), (m_root.tmp() / "none.png").string(), 1000),
        "pixels differ from none.png");
    EXPECT_EQ(result, GoldenResult::Failed);
    EXPECT_FALSE(::testing::Test::IsSkipped());
}

// Under QEL_UPDATE_GOLDENS=1 CompareWithGolden writes the golden (its folder made) and leaves the
// test as it is; QEL_KEEP_PNG copies the picture under the golden's name, updating or not.
TEST_F(GoldenPicture, CompareWithGoldenWritesWithoutSkippingAndKeepCopies)
{
    const fs::path png = m_root.tmp() / "new.png", golden = m_root.tmp() / "made" / "golden.png",
                   kept = m_root.tmp() / "kept";
    Picture(png, 2);
    fs::create_directories(kept);
    ScopedEnv keep("QEL_KEEP_PNG", kept.c_str());
    {
        ScopedEnv update("QEL_UPDATE_GOLDENS", "1");
        EXPECT_TRUE(plat::test::UpdatingGoldens());
        EXPECT_EQ(plat::test::CompareWithGolden(png.string(), golden.string()), GoldenResult::Written);
    }
    EXPECT_FALSE(::testing::Test::IsSkipped());
    EXPECT_EQ(plat::test::DifferingPixels(png.string(), golden.string()), "0");
    EXPECT_EQ(plat::test::DifferingPixels(png.string(), (kept / "golden.png").string()), "0");
    fs::remove(kept / "golden.png");
    EXPECT_EQ(plat::test::CompareWithGolden(png.string(), golden.string()), GoldenResult::Passed);
    EXPECT_TRUE(fs::exists(kept / "golden.png"));
    // A golden that cannot be written (its folder is a file) fails.
    std::ofstream(m_root.tmp() / "file") << "x";
    ScopedEnv update("QEL_UPDATE_GOLDENS", "1");
    GoldenResult result = GoldenResult::Written;
    EXPECT_NONFATAL_FAILURE(
        result = plat::test::CompareWithGolden(png.string(), (m_root.tmp() / "file" / "g.png").string()),
        "could not write");
    EXPECT_EQ(result, GoldenResult::Failed);
}

} // namespace
