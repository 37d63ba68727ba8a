// Runs one BackchannelConnection of a back-channel library and prints what came back:
//   qel_bccom_probe LIBRARY HOST DATAFLAGS [httpOnly=1] [useVrt=1] [useFenz=1] [useTrux=1] [printer=NAME] [timeout=MS]
//                   [module=DIR] [ping=NAME]
// Tests start it inside network namespaces they make.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include "bccom/BackchannelRecords.h"

namespace {

template <std::size_t N>
void Put(char16_t (&field)[N], const std::string& text)
{
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < text.size() && i + 1 < N ? static_cast<char16_t>(static_cast<unsigned char>(text[i])) : u'\0';
}

std::string Get(const char16_t* field, std::size_t capacity)
{
    std::string text;
    for (std::size_t i = 0; i < capacity && field[i]; ++i)
        text.push_back(field[i] < 0x80 ? static_cast<char>(field[i]) : '?');
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIBRARY HOST DATAFLAGS [key=value...]\n", argv[0]);
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], ::dlerror());
        return 2;
    }
    auto connect = reinterpret_cast<BackchannelConnectionFunction>(::dlsym(library, "BackchannelConnection"));
    auto remove = reinterpret_cast<RemoteDeleteFunction>(::dlsym(library, "RemoteDelete"));
    if (!connect || !remove)
        return 2;
    static BackchannelRequest request {};
    static BackchannelResult result {};
    SetBackchannelResultDefaults(&result);
    request.dataFlags = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0));
    request.timeoutMs = 10000;
    request.languageCode = 17;
    Put(request.vrtDllName, "qelkpx2vrt.dll");
    Put(request.pingDllName, "qelkpx2bcnet.so");
    // As the data model does: the libraries are beside the back-channel library; "module=" leaves
    // the folder empty.
    const std::string libraryPath = argv[1];
    const std::size_t slash = libraryPath.find_last_of('/');
    Put(request.moduleDir, slash == std::string::npos ? std::string() : libraryPath.substr(0, slash));
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (key == "httpOnly")
            request.httpOnly = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "useVrt")
            request.useVrt = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "useFenz")
            request.useFenz = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "printer") {
            AssignBackchannelString(request.printerName, std::u16string(value.begin(), value.end()));
        } else if (key == "useTrux")
            request.useTrux = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "timeout")
            request.timeoutMs = static_cast<std::uint32_t>(std::stoul(value));
        else if (key == "module")
            Put(request.moduleDir, value);
        else if (key == "ping")
            Put(request.pingDllName, value);
    }
    char16_t host[128] = {};
    Put(host, argv[2]);
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t code = connect(host, &request, &result);
    const long long tookMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("result=%d host=%s zone=%s ipv4=%s moduleDir=%s conflen=%u took=%lld\n", code, Get(host, 128).c_str(),
                Get(request.ipv6Zone, 4).c_str(), Get(request.ipv4Address, 16).c_str(), Get(request.moduleDir, 260).c_str(),
                result.accountingConfigurationLength, tookMs);
    std::fflush(stdout);
    remove(&result);
    ::dlclose(library);
    return 0;
}
