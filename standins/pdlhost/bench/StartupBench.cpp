// Start-up and peak memory of qelpdlrender on a plot that draws almost nothing, one line
// (IN;PA100,100;PD200,200;): an A4 PBM page at 300 dpi, group 4 TIFF pages of A0 at 300, 600 and
// 1200 dpi, and a PNG preview (the run that loads the image module); hp2xx on the same plot
// (`-m pbm`) for comparison. Each run is a process of its own, started without a shell, its
// output thrown away. Counters: CPU milliseconds (user + system) and peak resident memory (MiB)
// of one run, averaged over the iterations. Beside it, drawings of 100,000 and 1,000,000 short
// lines (an A4 PBM page at 300 dpi, rendered in partial frames), against hp2xx on the same files.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The plots' folder, removed when the benchmark ends.
struct Folder {
    fs::path path;
    ~Folder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

const fs::path& folder()
{
    static const Folder dir { [] {
        char pattern[] = "/tmp/qelpdlrender-startup-XXXXXX";
        const fs::path made = ::mkdtemp(pattern);
        std::ofstream(made / "line.plt", std::ios::binary) << "IN;PA100,100;PD200,200;";
        for (const int lines : { 100000, 1000000 }) {
            std::ofstream plot(made / ("lines-" + std::to_string(lines) + ".plt"), std::ios::binary);
            plot << "IN;SP1;PW0.25;\n";
            for (int k = 0; k < lines; ++k) {
                const int x = 200 + k % 200 * 38, y = 200 + k / 200 * 10800 / (lines / 200);
                plot << "PU" << x << ',' << y << ";PD" << x + 12 << ',' << y + 6 << ";\n";
            }
            plot << "PU;SP0;\n";
        }
        return made;
    }() };
    return dir.path;
}

struct Usage {
    double cpuMs { 0 }, maxRssMib { 0 };
    int status { -1 };
};

Usage runProgram(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The plots are written here, once: a child that made them would count their writing.
    const std::string dir = folder().string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1), ::dup2(null, 2);
        if (::chdir(dir.c_str()) == 0)
            ::execv(args[0], args.data());
        ::_exit(127);
    }
    Usage u;
    int status = 0;
    rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return u;
    u.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    u.maxRssMib = double(usage.ru_maxrss) / 1024.0;
    u.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return u;
}

void measure(benchmark::State& state, const std::vector<std::string>& argv)
{
    double cpu = 0, rss = 0;
    for (auto _ : state) {
        const Usage u = runProgram(argv);
        if (u.status != 0) {
            state.SkipWithError((argv[0] + " failed").c_str());
            return;
        }
        cpu += u.cpuMs, rss += u.maxRssMib;
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = cpu / n;
    state.counters["max_rss_MiB"] = rss / n;
}

const std::string kProgram = std::string(QEL_BIN_DIR) + "/qelpdlrender";

void OneLinePbm(benchmark::State& state) { measure(state, { kProgram, "-o", "line.pbm", "line.plt" }); }

void OneLineA0Tiff(benchmark::State& state)
{
    measure(state,
        { kProgram, "--page-size", "A0", "--resolution", std::to_string(state.range(0)), "-o", "line.tif",
            "line.plt" });
}

void OneLinePreview(benchmark::State& state)
{
    measure(state, { kProgram, "--fit", "800x800", "-o", "line.png", "line.plt" });
}

void OneLineHp2xx(benchmark::State& state)
{
    if (!fs::exists("/usr/bin/hp2xx")) {
        state.SkipWithError("hp2xx is not installed");
        return;
    }
    measure(state, { "/usr/bin/hp2xx", "-q", "-m", "pbm", "-f", "hp2xx.pbm", "line.plt" });
}

void ShortLinesPbm(benchmark::State& state)
{
    measure(state, { kProgram, "-o", "lines.pbm", "lines-" + std::to_string(state.range(0)) + ".plt" });
}

void ShortLinesHp2xx(benchmark::State& state)
{
    if (!fs::exists("/usr/bin/hp2xx")) {
        state.SkipWithError("hp2xx is not installed");
        return;
    }
    measure(state,
        { "/usr/bin/hp2xx", "-q", "-m", "pbm", "-d", "300", "-f", "hp2xx.pbm",
            "lines-" + std::to_string(state.range(0)) + ".plt" });
}

} // namespace

BENCHMARK(ShortLinesPbm)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShortLinesHp2xx)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLinePbm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLineA0Tiff)->Arg(300)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLinePreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLineHp2xx)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    return 0;
}
