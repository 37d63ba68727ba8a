// Demo: the TC52 fixture printer on a loopback address, queried once through the back-channel
// library with all data flags; prints model, feeders and catalog size.
// Usage: qel_trux_demo FIXTURE [ADDRESS]   (port 80: root, or inside `unshare -rn`)
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include "bccom/BackchannelRecords.h"
#include "plat/Text.h"
#include "standin/TruxPrinter.h"

namespace {

// N is deduced from the array, so the limit follows the field. At most N-1 units are copied and
// the rest is zeroed: with N = 128, a text of 200 units keeps its first 127 and still ends in a
// terminator.
template <std::size_t N>
void Put(char16_t (&field)[N], const std::string& text)
{
    const std::u16string units = plat::Utf8ToUtf16(text);
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < units.size() && i + 1 < N ? units[i] : u'\0';
}

// The pointer no longer carries the array's length, so the limit of 128 units is stated here; pass
// only fields of that size.
std::string Text(const char16_t* field)
{
    return plat::ToUtf8(plat::ReadUtf16Field(field, 128));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FIXTURE [ADDRESS]\n", argv[0]);
        return 2;
    }
    const std::string address = argc > 2 ? argv[2] : "127.0.0.2";
    // mkdtemp fills in the X's in place, so this must be a writable array; afterwards it holds the
    // real folder name, which remove_all needs at the end.
    char folder[] = "/tmp/qel-truxdemo-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("QEL_PLATFORM_ROOT", folder, 1); // a store of its own for the cache
    const std::filesystem::path bin = std::filesystem::path(QEL_BIN_DIR);
    // RTLD_NOW resolves undefined functions at load time, so a missing one is reported here
    // through dlerror and not in the middle of the query.
    void* library = ::dlopen((bin / "qelkpx2bccom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load qelkpx2bccom.so: %s\n", ::dlerror());
        return 1;
    }
    auto connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(library, "BackchannelConnection"));
    auto remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(library, "RemoteDelete"));
    // The printer answers on its own thread, which lets the blocking connect call below run on
    // this one.
    standin::TruxPrinter printer(address);
    std::string error;
    if (!printer.LoadFixture(argv[1], error) || !printer.ServeHttp(80, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    BackchannelRequest request {};
    BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    // 127 sets the seven lowest bits.
    request.dataFlags = 127;
    request.timeoutMs = 20000;
    request.languageCode = 17;
    Put(request.moduleDir, bin.string());
    Put(request.vrtDllName, "qelkpx2vrt.dll");
    Put(request.pingDllName, "qelkpx2bcnet.so");
    Put(request.fenzDllName, "qelkpx2fenzbc.dll");
    char16_t host[128] = {};
    Put(host, address);
    const std::int32_t code = connect(host, &request, &result);
    std::printf("result %d, model code %d, status level %d\n", code, result.printerModel, result.printerState);
    for (std::int32_t i = 0; i < result.feederCount; ++i) {
        const BackchannelFeeder& f = *result.feeders[i];
        std::printf("feeder %d: %s, %s on %s\n", f.feederNumber, f.mediaPresence == 1 ? "loaded" : "empty",
                    f.loadedMedia ? Text(f.loadedMedia->mediaTypeName).c_str() : "-",
                    f.loadedMedia ? Text(f.loadedMedia->mediaSizeId).c_str() : "-");
    }
    std::printf("catalog: %d media\n", result.mediaCount);
    for (std::int32_t i = 0; i < result.statusCodeCount; ++i)
        std::printf("status item (%d, %d)\n", result.statusCodes[i]->category, result.statusCodes[i]->code);
    std::printf("requests sent: %d\n", printer.Requests());
    // The delete function lives in the library, so it has to run before dlclose, and after the
    // last use of the result's pointers.
    remove(&result);
    ::dlclose(library);
    std::filesystem::remove_all(folder);
    // Only result 8 gives exit status 0, so a script can use the demo as a check.
    return code == 8 ? 0 : 1;
}
