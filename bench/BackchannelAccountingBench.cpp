// Accounting-only calls of the back-channel library per second, against a printer stand-in
// on a loopback address (port 80: run as root).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include "bccom/BackchannelRecords.h"
#include "standin/PrinterStandin.h"

namespace {

template <std::size_t N>
void Put(char16_t (&field)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() && i + 1 < N ? static_cast<char16_t>(text[i]) : u'\0';
}

void BM_AccountingOnlyCall(benchmark::State& state)
{
    if (::geteuid() != 0) {
        state.SkipWithError("the printer stand-in needs port 80 of a loopback address: run as root");
        return;
    }
    void* library = ::dlopen(QEL_BIN_DIR "/qelkpx2bccom.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError("qelkpx2bccom.so not built");
        return;
    }
    auto connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(library, "BackchannelConnection"));
    auto remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(library, "RemoteDelete"));
    standin::PrinterStandin printer("127.0.0.61");
    std::string error;
    if (!printer.ServeHttp(80, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string document(static_cast<std::size_t>(state.range(0)), 'a');
    printer.SetFile("/eip/accounting/Configuration", { document, "Sun, 06 Nov 1994 08:49:37 GMT" });
    BackchannelRequest request {};
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    request.dataFlags = 0x400;
    request.httpOnly = 1;
    request.timeoutMs = 10000;
    Put(request.vrtDllName, "qelkpx2vrt.dll");
    Put(request.pingDllName, "qelkpx2bcnet.so");
    for (auto _ : state) {
        char16_t host[128] = {};
        Put(host, "127.0.0.61");
        const std::int32_t code = connect(host, &request, &result);
        if (code != 0x10006)
            state.SkipWithError("download failed");
        remove(&result);
    }
    state.SetItemsProcessed(state.iterations());
    ::dlclose(library);
}
BENCHMARK(BM_AccountingOnlyCall)->Arg(1024)->Arg(256 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
