#pragma once
// A benchmark program's main: the registered benchmarks run and are shown as the library shows
// them (its --benchmark_format), and the program exits 1 when any of them failed (a page outside
// its band, a renderer that failed), naming each, so a run that made a wrong page fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace benchsupport {

// Hands every report to the library's own display reporter and keeps the failed runs.
class FailureNotingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit FailureNotingReporter(benchmark::BenchmarkReporter* shown) : m_shown(shown) { }
    bool ReportContext(const Context& context) override { return !m_shown || m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
        if (m_shown)
            m_shown->ReportRuns(runs);
    }
    void Finalize() override
    {
        if (m_shown)
            m_shown->Finalize();
    }
    const std::vector<std::string>& failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter* m_shown;
    std::vector<std::string> m_failed;
};

// Runs the benchmarks the filter selects (the command line's --benchmark_filter when empty) and
// answers the exit status: 0 when every run succeeded, else 1 after a line per failed run on
// standard error; a filter that selects none is a failure too.
inline int runBenchmarks(const std::string& filter = "")
{
    // The library keeps its display reporter for the program's lifetime: not deleted here.
    FailureNotingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    const size_t ran = filter.empty() ? benchmark::RunSpecifiedBenchmarks(&reporter)
                                      : benchmark::RunSpecifiedBenchmarks(&reporter, filter);
    if (ran == 0) {
        std::fprintf(stderr, "benchmark failed: none matched\n");
        return 1;
    }
    for (const std::string& line : reporter.failed())
        std::fprintf(stderr, "benchmark failed: %s\n", line.c_str());
    return reporter.failed().empty() ? 0 : 1;
}

} // namespace benchsupport

// In place of BENCHMARK_MAIN().
#define QEL_BENCH_MAIN()                                                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        const int status = benchsupport::runBenchmarks();                                                              \
        benchmark::Shutdown();                                                                                         \
        return status;                                                                                                 \
    }                                                                                                                  \
    int main(int, char**)
