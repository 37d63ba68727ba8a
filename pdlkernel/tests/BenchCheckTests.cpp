// The benchmarks' page check and exit status: a benchmark whose page lies outside its band of ink
// (a planted wrong page: every pen black, a blank page) or that fails otherwise makes the run
// answer exit status 1, a right page 0.
#include "BenchMain.h"
#include "PageCheck.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A P4 page of `width` x `height` whose first `inkedRows` rows are black.
void writePbm(const std::string& file, int width, int height, int inkedRows)
{
    std::ofstream out(file, std::ios::binary);
    out << "P4\n" << width << " " << height << "\n";
    const std::string black(size_t(width + 7) / 8, '\xff'), white(size_t(width + 7) / 8, '\0');
    for (int y = 0; y < height; ++y)
        out << (y < inkedRows ? black : white);
}

TEST(BenchCheck, AWrongPageFailsTheRun)
{
    plat::test::TempRoot root;
    const std::string right = (root.path() / "right.pbm").string(), black = (root.path() / "black.pbm").string(),
                      blank = (root.path() / "blank.pbm").string();
    // A third of the page inked, as the drawing is; the same page with every pen black; no ink.
    writePbm(right, 37, 30, 10);
    writePbm(black, 37, 30, 30);
    writePbm(blank, 37, 30, 0);
    const struct {
        const char* name;
        std::string page;
        int status;
    } rows[] = {
        { "check_right", right, 0 },
        { "check_black", black, 1 },
        { "check_blank", blank, 1 },
        { "check_missing", (root.path() / "none.pbm").string(), 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string page = row.page;
        benchmark::RegisterBenchmark(row.name, [page](benchmark::State& state) {
            for (auto _ : state) { }
            benchsupport::pageInBand(state, "page", page, 0.3, 0.37);
        })->Iterations(1);
        EXPECT_EQ(benchsupport::runBenchmarks(std::string("^") + row.name + "/"), row.status);
    }
    // A run of several, one of them failing, fails.
    EXPECT_EQ(benchsupport::runBenchmarks("^check_(right|black)/"), 1);
    EXPECT_EQ(benchsupport::runBenchmarks("^check_right/"), 0);
    // A filter that selects nothing measures nothing.
    EXPECT_EQ(benchsupport::runBenchmarks("^no_such_case$"), 1);
}

TEST(BenchCheck, AFailedRendererFailsTheRun)
{
    benchmark::RegisterBenchmark("renderer_failed", [](benchmark::State& state) {
        for (auto _ : state) { }
        state.SkipWithError("qelpdlrender failed");
    })->Iterations(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(benchsupport::runBenchmarks("^renderer_failed/"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("benchmark failed: renderer_failed"), std::string::npos);
}

} // namespace
