#include "plat/FileMapping.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

using namespace plat;

namespace {

constexpr DWORD kError(LONG e) { return static_cast<DWORD>(e); }

bool AllZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

} // namespace

TEST(IpcFileMapping, NewMappingIsZeroAndSharedByEveryView)
{
    test::TempRoot root;
    UniqueHandle created(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\printer-uuid"));
    ASSERT_TRUE(created);
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    UniqueView writer(MapViewOfFile(created.get(), FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(AllZero(writer.get(), 4096));
    auto text = ToUtf16(L"OutputName=C:/out.plt");
    std::memcpy(writer.get(), text.data(), text.size() * 2);

    UniqueHandle again(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 8192, L"Local\\printer-uuid"));
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), kError(ERROR_ALREADY_EXISTS));
    UniqueHandle opened(OpenFileMappingW(FILE_MAP_WRITE, FALSE_, L"Local\\printer-uuid"));
    ASSERT_TRUE(opened);
    for (HANDLE h : { again.get(), opened.get() }) {
        // The existing size counts, not the one asked for again.
        EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 8192), nullptr);
        UniqueView reader(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(reader);
        EXPECT_EQ(ReadUtf16Field(static_cast<const char16_t*>(reader.get()), 2048), L"OutputName=C:/out.plt");
    }
}

TEST(IpcFileMapping, ViewKeepsTheMappingAliveAfterItsHandlesClose)
{
    test::TempRoot root;
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\kept");
    ASSERT_NE(h, nullptr);
    void* view = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    static_cast<char*>(view)[100] = 'x';
    ASSERT_TRUE(CloseHandle(h));
    UniqueHandle reopened(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\kept"));
    ASSERT_TRUE(reopened);
    UniqueView second(MapViewOfFile(reopened.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(static_cast<const char*>(second.get())[100], 'x');
    reopened.reset();
    second.reset();
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\kept"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_FILE_NOT_FOUND));
}

TEST(IpcFileMapping, RefusedRequests)
{
    test::TempRoot root;
    struct Row {
        HANDLE file;
        DWORD protect, high, low;
        LONG error;
    } creates[] = {
        { INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 0, ERROR_INVALID_PARAMETER },
        { INVALID_HANDLE_VALUE, 0x40 /* PAGE_EXECUTE_READWRITE */, 0, 4096, ERROR_INVALID_PARAMETER },
        { reinterpret_cast<HANDLE>(0x104), PAGE_READWRITE, 0, 4096, ERROR_INVALID_HANDLE },
        { INVALID_HANDLE_VALUE, PAGE_READWRITE, 0xFFFFFFFF, 0xFFFFFFFF, ERROR_NOT_ENOUGH_MEMORY },
    };
    for (const auto& r : creates) {
        EXPECT_EQ(CreateFileMappingW(r.file, r.protect, r.high, r.low, L"Local\\m"), nullptr);
        EXPECT_EQ(GetLastError(), kError(r.error));
    }

    UniqueHandle rw(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 3 * 65536, nullptr));
    ASSERT_TRUE(rw);
    struct View {
        DWORD access, offset;
        std::size_t bytes;
        LONG error;
    } views[] = {
        { FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT },
        { FILE_MAP_READ, 3 * 65536, 0, ERROR_INVALID_PARAMETER },
        { FILE_MAP_READ, 65536, 2 * 65536 + 1, ERROR_INVALID_PARAMETER },
        { FILE_MAP_COPY, 0, 0, ERROR_INVALID_PARAMETER },
        { 0, 0, 0, ERROR_INVALID_PARAMETER },
    };
    for (const auto& v : views) {
        EXPECT_EQ(MapViewOfFile(rw.get(), v.access, 0, v.offset, v.bytes), nullptr);
        EXPECT_EQ(GetLastError(), kError(v.error)) << v.offset;
    }
    UniqueView tail(MapViewOfFile(rw.get(), FILE_MAP_WRITE, 0, 2 * 65536, 0));
    EXPECT_TRUE(tail);

    UniqueHandle ro(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READONLY, 0, 4096, L"Local\\ro"));
    ASSERT_TRUE(ro);
    EXPECT_EQ(MapViewOfFile(ro.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE_, L"Local\\ro"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    UniqueHandle readOnly(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\ro"));
    EXPECT_EQ(MapViewOfFile(readOnly.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\missing"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_FILE_NOT_FOUND));
}

// A platform root on a file system without room for a named object's file (a tmpfs of 64 KB,
// filled, in a mount namespace of a child of its own): creating the object fails with
// ERROR_DISK_FULL, leaves no file, and the process lives on; once there is room it works.
TEST(IpcFileMapping, NamedObjectsOnAFullRootFailAsTheDiskIsFull)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    test::TempRoot root;
    const auto small = root.path() / "small";
    std::filesystem::create_directory(small);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            ::_exit(10);
        ::setenv("QEL_PLATFORM_ROOT", small.c_str(), 1);
        // The objects' folder first, then a filler takes every block left.
        UniqueHandle first(CreateMutexW(0, L"Global\\QelFirst"));
        if (!first)
            ::_exit(11);
        const int filler = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        std::vector<char> block(4096, 'x');
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) { }
        const struct {
            const char* what;
            std::function<HANDLE()> create;
        } rows[] = {
            { "mutex", [] { return CreateMutexW(0, L"Global\\QelRenderSideFull"); } },
            { "semaphore", [] { return CreateSemaphoreW(0, 1, L"Global\\DocProcessorFull"); } },
            { "event", [] { return CreateEventW(TRUE_, FALSE_, L"Local\\FullEvent"); } },
            { "mapping",
                [] {
                    return CreateFileMappingW(
                        INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 256 * 1024, L"Local\\full-mapping");
                } },
        };
        int code = 0;
        for (const auto& row : rows) {
            ++code;
            SetLastError(ERROR_SUCCESS);
            if (HANDLE handle = row.create()) {
                CloseHandle(handle);
                std::fprintf(stderr, "%s: made on a full root\n", row.what);
                ::_exit(code);
            }
            if (GetLastError() != kError(ERROR_DISK_FULL)) {
                std::fprintf(stderr, "%s: error %u, not ERROR_DISK_FULL\n", row.what, GetLastError());
                ::_exit(code);
            }
        }
        // Nothing of the refused objects stays: only the first object's file (named by a 32-digit hash).
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(small))
            files += entry.is_regular_file() && entry.path().filename().string().size() == 32 ? 1 : 0;
        first.reset();
        ::close(filler);
        ::unlink((small / "filler").c_str());
        UniqueHandle after(CreateMutexW(0, L"Global\\QelRenderSideFull"));
        ::_exit(files > 1 ? 20 : !after ? 21 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WEXITSTATUS(status) == 10)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "11: no object on the empty root; 1-4: the row's object was made or failed "
           "otherwise; 20: a refused object's file stayed; 21: no object once there is room";
}
