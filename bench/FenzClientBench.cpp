// Full queries of a web-service printer per second: the client made (system request and version
// document), a session opened, the seven monitoring elements read, the session closed. Against
// the stand-in printer on 127.0.0.163 (port 80: run as root).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FenzClient.h"

extern char** environ;

static void BM_FenzFullQuery(benchmark::State& state)
{
    if (::geteuid() != 0) {
        state.SkipWithError("the stand-in printer listens on port 80: run as root");
        return;
    }
    const std::filesystem::path ready = std::filesystem::temp_directory_path() / ("fenz_bench_ready_" + std::to_string(::getpid()));
    std::vector<std::string> args { QEL_STANDIN, "--address", "127.0.0.163", "--fixtures",
        QEL_SOURCE_DIR "/standins/printer/webservice/fixtures", "--http-port", "80", "--https-port", "-1", "--ready", ready.string() };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("no stand-in");
        return;
    }
    for (int i = 0; i < 200 && !std::filesystem::exists(ready); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (auto _ : state) {
        fenzbc::FenzBasicClient client(L"127.0.0.163");
        fenzbc::IImageSystem* image = client.getSystemService()->getImageSystem();
        if (!image) {
            state.SkipWithError("no answer");
            break;
        }
        fenzbc::IClientSession* session = image->getClientSessionService()->openClientSession("1.2", "en-US");
        fenzbc::IPrinterMonitoringService* m = image->getPrinterMonitoringService();
        benchmark::DoNotOptimize(m->getPrinter(session));
        benchmark::DoNotOptimize(m->getMarker(session));
        benchmark::DoNotOptimize(m->getMarkerFeederUnits(session));
        benchmark::DoNotOptimize(m->getMediaFeederUnits(session));
        benchmark::DoNotOptimize(m->getMediaCatalog(session));
        benchmark::DoNotOptimize(m->getFinishingUnits(session));
        benchmark::DoNotOptimize(m->getDeliveringUnits(session));
        image->getClientSessionService()->closeClientSession(session);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::filesystem::remove(ready);
}
BENCHMARK(BM_FenzFullQuery)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
