#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/test/FreedLibraries.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace plat;
namespace fs = std::filesystem;

namespace {

const fs::path kProbe = fs::path(QEL_TEST_BIN_DIR) / "loader" / "qelplat_loader_probe.so";

// Copies the probe library to `folder` under `name`.so and gives the path.
fs::path PlaceProbe(const fs::path& folder, const std::string& name)
{
    fs::create_directories(folder);
    const fs::path target = folder / (name + ".so");
    fs::copy_file(kProbe, target, fs::copy_options::overwrite_existing);
    return target;
}

std::wstring Wide(const fs::path& p) { return FromUtf8(p.string()); }

} // namespace

TEST(PlatLoader, NameMapping)
{
    struct Row { const wchar_t* in; const wchar_t* out; } rows[] = {
        {L"qelkpx2dm.dll", L"qelkpx2dm.so"},
        {L"/opt/drv/qelkpx2log.DLL", L"/opt/drv/qelkpx2log.so"},
        {L"qelkpx2dp.exe", L"qelkpx2dp"},
        {L"qelkpx2gdicp.EXE", L"qelkpx2gdicp"},
        {L"qelkpx2packaging/config.properties", L"qelkpx2packaging/config.properties"},
        {L"libfoo.so", L"libfoo.so"},
        {L".dll", L".so"},
        {L"dll", L"dll"},
        {L"", L""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MapModuleFileName(r.in), r.out) << ToUtf8(r.in);
}

TEST(PlatLoader, LoadsByDllNameAndFindsTheModuleEveryWay)
{
    plat::test::TempRoot root;
    const fs::path folder = root.path() / "drv";
    const fs::path file = PlaceProbe(folder, "qelprobe");

    const std::wstring dllPath = Wide(folder / "qelprobe.dll");
    HMODULE module = LoadLibraryExW(dllPath.c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << GetLastError();

    EXPECT_EQ(GetModuleHandleW(L"qelprobe.dll"), module);
    EXPECT_EQ(GetModuleHandleW(L"qelprobe.so"), module);
    EXPECT_EQ(GetModuleHandleW(Wide(folder / "qelprobe.dll").c_str()), module);
    EXPECT_EQ(GetModuleHandleW(Wide(folder / "." / "qelprobe.so").c_str()), module);
    EXPECT_EQ(GetModuleHandleW(L"QELPROBE.dll"), nullptr); // file names are case-sensitive here

    auto value = reinterpret_cast<int (*)()>(GetProcAddress(module, "LoaderProbeValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 4711);
    EXPECT_EQ(ModuleFromAddress(reinterpret_cast<const void*>(value)), module);
    // An export of a dependency (the C library) is not the module's own.
    EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);

    // A second load takes a second reference: one FreeLibrary keeps it loaded.
    HMODULE again = LoadLibraryExW(Wide(file).c_str(), 0);
    EXPECT_EQ(again, module);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(GetModuleHandleW(L"qelprobe.dll"), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(L"qelprobe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(PlatLoader, ModuleFileNameCutsAndTerminates)
{
    plat::test::TempRoot root;
    const fs::path file = PlaceProbe(root.path() / "drv", "qelcut");
    HMODULE module = LoadLibraryExW(Wide(file).c_str(), 0);
    ASSERT_NE(module, nullptr);
    const std::wstring full = Wide(file);
    const auto length = static_cast<DWORD>(full.size());

    std::wstring buffer(length + 8, L'#');
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), length + 1), length);
    EXPECT_EQ(buffer.c_str(), full);

    // Too small: cut to size - 1 characters plus the zero, result = size.
    for (DWORD size : {length, DWORD(5), DWORD(1)}) {
        std::wstring cut(length + 8, L'#');
        EXPECT_EQ(GetModuleFileNameW(module, cut.data(), size), size);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::wstring(cut.c_str()), full.substr(0, size - 1));
        EXPECT_EQ(cut[size], L'#');
    }
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), 0), 0u);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), length + 1), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(PlatLoader, TheExecutableIsALoadedModule)
{
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fs::path exe(self);

    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ModuleFromAddress(reinterpret_cast<const void*>(&PlaceProbe)), program);
    EXPECT_EQ(GetModuleHandleW(Wide(exe.filename().string() + ".exe").c_str()), program);
    EXPECT_EQ(GetModuleHandleW(Wide(exe.filename()).c_str()), program);
    EXPECT_EQ(ModuleFilePath(nullptr), std::optional<fs::path>(exe));
    EXPECT_EQ(ModuleFilePath(program), std::optional<fs::path>(exe));

    // Loading the running program gives its handle; freeing it is harmless.
    HMODULE loaded = LoadLibraryExW(Wide(exe.string() + ".exe").c_str(), 0);
    EXPECT_EQ(loaded, program);
    EXPECT_TRUE(FreeLibrary(loaded));
    EXPECT_EQ(GetModuleHandleW(nullptr), program);
    // The code of the C library is not the program's.
    EXPECT_NE(ModuleFromAddress(reinterpret_cast<const void*>(&::getpid)), program);
    EXPECT_EQ(ModuleFromAddress(nullptr), nullptr);
}

TEST(PlatLoader, BareNamesAndFailures)
{
    plat::test::TempRoot root;
    const fs::path file = PlaceProbe(root.path() / "drv", "qelbare");
    HMODULE module = LoadLibraryExW(Wide(file).c_str(), 0);
    ASSERT_NE(module, nullptr);
    // A bare name finds the loaded module of that name, never the system's search path.
    HMODULE byName = LoadLibraryExW(L"qelbare.dll", 0);
    EXPECT_EQ(byName, module);
    EXPECT_TRUE(FreeLibrary(byName));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadLibraryExW(L"qelbare.dll", 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // On the system's search path but not loaded here: not found.
    ASSERT_EQ(GetModuleHandleW(L"libz.so.1"), nullptr);
    EXPECT_EQ(LoadLibraryExW(L"libz.so.1", 0), nullptr);

    EXPECT_EQ(LoadLibraryExW(Wide(root.path() / "drv" / "missing.dll").c_str(), 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    const fs::path notElf = root.path() / "drv" / "text.so";
    { std::ofstream(notElf) << "not a library"; }
    EXPECT_EQ(LoadLibraryExW(Wide(notElf).c_str(), 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    EXPECT_EQ(LoadLibraryExW(Wide(file).c_str(), 0x2 /* LOAD_LIBRARY_AS_DATAFILE */), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(LoadLibraryExW(nullptr, 0), nullptr);
    EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1000)));
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1000), "x"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(L""), nullptr);
}

// A library links its own copy of the platform; the error it sets is still the thread's.
TEST(PlatLoader, LastErrorIsOnePerThreadAcrossModules)
{
    plat::test::TempRoot root;
    const fs::path file = PlaceProbe(root.path() / "drv", "qelerrprobe");
    HMODULE module = LoadLibraryExW(Wide(file).c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << GetLastError();
    using SetFn = void (*)(DWORD);
    const auto set = reinterpret_cast<SetFn>(GetProcAddress(module, "LoaderProbeSetLastError"));
    ASSERT_NE(set, nullptr);

    SetLastError(0);
    set(ERROR_MORE_DATA);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));

    DWORD otherThread = 1;
    std::thread([&] { otherThread = GetLastError(); }).join();
    EXPECT_EQ(otherThread, 0u);

    SetLastError(ERROR_ACCESS_DENIED);
    set(ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    FreeLibrary(module);
}

// What a test sees of the freeing order: each FreeLibrary that gave a reference back, in order,
// also one a library's own copy of the loader made, and nothing before the watch began, for a
// refused handle or after the watch ended.
TEST(PlatLoader, FreedLibrariesAreNotedInOrderAcrossModules)
{
    plat::test::TempRoot root;
    HMODULE first = LoadLibraryExW(Wide(PlaceProbe(root.path() / "drv", "qelfirst")).c_str(), 0);
    HMODULE second = LoadLibraryExW(Wide(PlaceProbe(root.path() / "drv", "qelsecond")).c_str(), 0);
    HMODULE early = LoadLibraryExW(Wide(PlaceProbe(root.path() / "drv", "qelearly")).c_str(), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(FreeLibrary(early));
    std::vector<std::wstring> noted;
    {
        plat::test::FreedLibraries freed;
        HMODULE again = LoadLibraryExW(Wide(root.path() / "drv" / "qelsecond.so").c_str(), 0);
        ASSERT_EQ(again, second);
        const auto freeThere = reinterpret_cast<BOOL (*)(HMODULE)>(GetProcAddress(first, "LoaderProbeFreeLibrary"));
        ASSERT_NE(freeThere, nullptr);
        EXPECT_TRUE(freeThere(again)); // the first library's own loader: one reference of two
        EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1000)));
        EXPECT_TRUE(FreeLibrary(second));
        EXPECT_EQ(GetModuleHandleW(L"qelsecond.so"), nullptr);
        EXPECT_TRUE(FreeLibrary(first));
        noted = freed.names();
        EXPECT_EQ(freed.names({ L"qelfirst.so" }), std::vector<std::wstring> { L"qelfirst.so" });
    }
    EXPECT_EQ(noted, (std::vector<std::wstring> { L"qelsecond.so", L"qelsecond.so", L"qelfirst.so" }));
    HMODULE late = LoadLibraryExW(Wide(root.path() / "drv" / "qelfirst.so").c_str(), 0);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(FreeLibrary(late)); // no one watches
    plat::test::FreedLibraries watchAgain;
    EXPECT_TRUE(watchAgain.names().empty()) << "a new watch starts empty";
}
