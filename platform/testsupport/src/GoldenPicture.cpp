#include "plat/test/GoldenPicture.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace plat::test {

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The count compare reports, or -1 for a message that is not one (a missing file).
long Count(const std::string& reported)
{
    if (reported.empty())
        return -1;
    char* end = nullptr;
    const double value = std::strtod(reported.c_str(), &end);
    if (*end != '\0' || value < 0)
        return -1;
    return static_cast<long>(value);
}

// "WxH" of each picture, one a line, as ImageMagick reads them.
std::string Sizes(const std::string& a, const std::string& b)
{
    return CaptureShell("identify -format '%wx%h\\n' " + Quote(a) + " " + Quote(b) + " 2>/dev/null");
}

void Keep(const std::string& png, const std::string& golden)
{
    const char* keep = std::getenv("QEL_KEEP_PNG");
    if (!keep || !*keep)
        return;
    std::error_code ec;
    fs::copy_file(png, fs::path(keep) / fs::path(golden).filename(), fs::copy_options::overwrite_existing, ec);
    if (ec)
        ADD_FAILURE() << "could not keep " << png << " in " << keep << ": " << ec.message();
}

// GTEST_SKIP returns from the function it stands in: here, so that the test itself runs on.
void MarkWritten(const std::string& golden) { GTEST_SKIP() << "golden written: " << golden; }

} // namespace

bool UpdatingGoldens()
{
    const char* update = std::getenv("QEL_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

std::string DifferingPixels(const std::string& a, const std::string& b)
{
    return CaptureShell("compare -metric AE " + Quote(a) + " " + Quote(b) + " null: 2>&1");
}

GoldenResult CompareWithGolden(const std::string& png, const std::string& golden, long tolerance)
{
    Keep(png, golden);
    if (UpdatingGoldens()) {
        std::error_code ec;
        fs::create_directories(fs::path(golden).parent_path(), ec);
        fs::copy_file(png, golden, fs::copy_options::overwrite_existing, ec);
        EXPECT_FALSE(ec) << "could not write " << golden << ": " << ec.message();
        return ec ? GoldenResult::Failed : GoldenResult::Written;
    }
    // compare counts over the pictures' overlap: a picture grown by pixels of its golden's
    // background colour would pass.
    std::istringstream sizes(Sizes(png, golden));
    std::string pictureSize, goldenSize;
    if (std::getline(sizes, pictureSize) && std::getline(sizes, goldenSize) && pictureSize != goldenSize) {
        ADD_FAILURE() << "the picture " << png << " is " << pictureSize << ", its golden "
                      << fs::path(golden).filename().string() << " " << goldenSize;
        return GoldenResult::Failed;
    }
    const std::string reported = DifferingPixels(png, golden);
    const long count = Count(reported);
    const bool same = count >= 0 && count <= tolerance;
    EXPECT_TRUE(same) << "pixels differ from " << fs::path(golden).filename().string() << " (" << reported
                      << ", at most " << tolerance << " may; kept in " << png << ")";
    return same ? GoldenResult::Passed : GoldenResult::Failed;
}

GoldenResult ExpectGoldenPicture(const std::string& png, const std::string& golden, long tolerance)
{
    const GoldenResult result = CompareWithGolden(png, golden, tolerance);
    if (result == GoldenResult::Written)
        MarkWritten(golden);
    return result;
}

} // namespace plat::test
