// A full command-protocol query (data flags 127) through the back-channel library against the
// printer stand-in, with the paper-type cache cold (cleared before each query) and warm:
// queries per second and requests each query sends (port 80: run as root). And a cold query of
// a printer with 1,000 or 3,000 paper types on a 45 s time-out: paper types read per second.
// And the failed query of a printer whose status answer cannot be read.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "bccom/BackchannelRecords.h"
#include "plat/Registry.h"
#include "standin/TruxPrinter.h"

namespace {

template <std::size_t N>
void Put(char16_t (&field)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() && i + 1 < N ? static_cast<char16_t>(text[i]) : u'\0';
}

// What every query here needs: root (the stand-in listens on port 80), a platform store of its
// own, the back-channel library and a command-protocol request for all data.
struct QueryRig {
    char folder[27] = "/tmp/qel-truxbench-XXXXXX";
    bool made = false;
    void* library = nullptr;
    BackchannelConnectionFunction connect = nullptr;
    RemoteDeleteFunction remove = nullptr;
    BackchannelRequest request {};

    bool Open(benchmark::State& state, std::int32_t timeoutMs)
    {
        if (::geteuid() != 0) {
            state.SkipWithError("the printer stand-in needs port 80 of a loopback address: run as root");
            return false;
        }
        made = ::mkdtemp(folder) != nullptr;
        if (!made) {
            state.SkipWithError("no temporary folder");
            return false;
        }
        ::setenv("QEL_PLATFORM_ROOT", folder, 1);
        library = ::dlopen(QEL_BIN_DIR "/qelkpx2bccom.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError("qelkpx2bccom.so not built");
            return false;
        }
        connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(library, "BackchannelConnection"));
        remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(library, "RemoteDelete"));
        request.dataFlags = 127;
        request.useTrux = 1;
        request.timeoutMs = timeoutMs;
        request.languageCode = 17;
        Put(request.moduleDir, QEL_BIN_DIR);
        Put(request.vrtDllName, "qelkpx2vrt.dll");
        Put(request.pingDllName, "qelkpx2bcnet.so");
        Put(request.fenzDllName, "qelkpx2fenzbc.dll");
        return true;
    }
    ~QueryRig()
    {
        if (library)
            ::dlclose(library);
        if (made)
            std::filesystem::remove_all(folder);
    }
};

// The stand-in at `address` with `fixture`, listening; false (and the benchmark skipped) if not.
bool Serve(benchmark::State& state, standin::TruxPrinter& printer, const std::string& fixture)
{
    std::string error;
    if (printer.LoadFixture(fixture, error) && printer.ServeHttp(80, error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_TruxFullQuery(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    QueryRig rig;
    if (!rig.Open(state, 10000))
        return;
    standin::TruxPrinter printer("127.0.0.83");
    if (!Serve(state, printer, QEL_SOURCE_DIR "/standins/printer/trux/fixtures/tc52.txt"))
        return;
    plat::RegKey data;
    data.Create(plat::HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Bench\\PrinterDriverData",
                plat::KEY_ALL_ACCESS);
    data.SetString(L"UniqueID", L"{bench}");
    const std::u16string printerName = u"Bench";
    if (!AssignBackchannelString(rig.request.printerName, printerName)) {
        state.SkipWithError("the printer name cannot be held");
        return;
    }
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    const int before = printer.Requests();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            plat::RegDeleteTreeW(plat::HKEY_CURRENT_USER, L"Printers\\Information\\qPrint\\{bench}");
            state.ResumeTiming();
        }
        char16_t host[128] = {};
        Put(host, "127.0.0.83");
        const std::int32_t code = rig.connect(host, &rig.request, &result);
        if (code != 8)
            state.SkipWithError(("query failed: " + std::to_string(code)).c_str());
        rig.remove(&result);
    }
    state.counters["requests/query"] = static_cast<double>(printer.Requests() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TruxFullQuery)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TruxLargeCatalog(benchmark::State& state)
{
    const int types = static_cast<int>(state.range(0));
    QueryRig rig;
    if (!rig.Open(state, 45000))
        return;
    const std::string fixture = std::string(rig.folder) + "/catalog.txt";
    {
        std::ofstream out(fixture);
        out << "manufacturer D\nmodel TC52\nserialnumber 1\nproduct_serialnumber 2\nfirmver 3\n"
               "roll_media_width custom_duvak_36in\nbin inputbin_p1 detected type0 na_arch-e_36x48in 91440 121920\n";
        for (int i = 0; i < types; ++i)
            out << "papertype type" << i << " C" << i << "\nname type" << i << " EN Paper " << i << "\nname type" << i
                << " FR Papier " << i << "\npurposes type" << i << " photo,cad\nquality type" << i
                << " photo 1 1 600x600\nquality type" << i << " cad 2 1 300x300\n";
    }
    standin::TruxPrinter printer("127.0.0.84");
    if (!Serve(state, printer, fixture))
        return;
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    double media = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Another printer in between empties the temporary cache: every query is cold.
        plat::RegDeleteTreeW(plat::HKEY_CURRENT_USER,
                             L"Printers\\Information\\qPrint\\TempPrinter-{980c528c-5c88-11eb-ae93-0242ac130002}");
        state.ResumeTiming();
        char16_t host[128] = {};
        Put(host, "127.0.0.84");
        const std::int32_t code = rig.connect(host, &rig.request, &result);
        if (code != 8)
            state.SkipWithError(("query failed: " + std::to_string(code)).c_str());
        media += result.mediaCount;
        rig.remove(&result);
    }
    state.counters["types/s"] = benchmark::Counter(media, benchmark::Counter::kIsRate);
    state.counters["read"] = media / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TruxLargeCatalog)->ArgName("types")->Arg(1000)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A query of a printer whose status answer cannot be read (random bytes, cut, reset): the
// call fails with 1 and the reason "answer could not be read"; milliseconds per failed query.
void BM_TruxUnreadableStatus(benchmark::State& state)
{
    using Hostile = standin::TruxPrinter::Hostile;
    const Hostile modes[] = { Hostile::Garbage, Hostile::Cut, Hostile::Reset };
    const Hostile mode = modes[state.range(0)];
    QueryRig rig;
    if (!rig.Open(state, 30000))
        return;
    standin::TruxPrinter printer("127.0.0.85");
    if (!Serve(state, printer, QEL_SOURCE_DIR "/standins/printer/trux/fixtures/tc52.txt"))
        return;
    BackchannelResult result {};
    for (auto _ : state) {
        state.PauseTiming();
        printer.SetHostile(mode, "GetStatus", 1); // the bins' status passes, the printer status does not
        SetBackchannelResultDefaults(&result);
        state.ResumeTiming();
        char16_t host[128] = {};
        Put(host, "127.0.0.85");
        const std::int32_t code = rig.connect(host, &rig.request, &result);
        if (code != 1 || result.exchangeFailure != BACKCHANNEL_FAILURE_UNREADABLE_ANSWER)
            state.SkipWithError(("unexpected answer: " + std::to_string(code)).c_str());
        rig.remove(&result);
    }
}
BENCHMARK(BM_TruxUnreadableStatus)
    ->ArgName("garbage_cut_reset")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
