/*
 * Exercises named and file-backed mappings through creation, opening, viewing and release, and
 * checks both the results and the last-error code left by each call. Most tests create a TempRoot
 * first, make a mapping handle from it, map views at 64 KB offsets, and compare bytes through a
 * second view or on disk. Refusals are driven by tables in which a row holds the arguments and the
 * expected error. PatternFile supplies files with predictable bytes, and ReadAll reads them back
 * without the mapping calls. The last test runs in a forked child, which reports its outcome
 * through its exit code.
 */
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

// The error constants are passed as LONG while GetLastError is compared as a DWORD, so the cast
// keeps both sides of EXPECT_EQ unsigned.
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
    // Declared before the handles and views, so it is destroyed after them.
    test::TempRoot root;
    UniqueHandle created(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\printer-uuid"));
    ASSERT_TRUE(created);
    // Success is reported through the last error too: ERROR_SUCCESS means the name was new,
    // ERROR_ALREADY_EXISTS that an existing object was returned. It has to be read before another
    // platform call replaces it.
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    UniqueView writer(MapViewOfFile(created.get(), FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    ASSERT_TRUE(writer);
    EXPECT_TRUE(AllZero(writer.get(), 4096));
    auto text = ToUtf16(L"OutputName=C:/out.plt");
    // Copies 21 UTF-16 units, 42 bytes, without a terminator. The zeros of the new mapping end the
    // text, which is why ReadUtf16Field below returns just these characters out of a field of 2048
    // units.
    std::memcpy(writer.get(), text.data(), text.size() * 2);

    // Asking for 8192 bytes under a name that already has 4096 still yields a valid handle; only
    // the last error tells that nothing new was made.
    UniqueHandle again(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 8192, L"Local\\printer-uuid"));
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), kError(ERROR_ALREADY_EXISTS));
    // Opened for writing only, yet mapped with FILE_MAP_READ in the loop: write access has to
    // include reading.
    UniqueHandle opened(OpenFileMappingW(FILE_MAP_WRITE, FALSE_, L"Local\\printer-uuid"));
    ASSERT_TRUE(opened);
    for (HANDLE h : { again.get(), opened.get() }) {
        // The existing size counts, not the one asked for again.
        EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 8192), nullptr);
        // A byte count of 0 maps from the offset to the end of the mapping, here 4096 bytes.
        UniqueView reader(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
        ASSERT_TRUE(reader);
        EXPECT_EQ(ReadUtf16Field(static_cast<const char16_t*>(reader.get()), 2048), L"OutputName=C:/out.plt");
    }
}

// A mapping's name lives as long as a handle or a view of it does, and goes with the last of them.
TEST(IpcFileMapping, ViewKeepsTheMappingAliveAfterItsHandlesClose)
{
    test::TempRoot root;
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, L"Local\\kept");
    ASSERT_NE(h, nullptr);
    void* view = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    static_cast<char*>(view)[100] = 'x';
    ASSERT_TRUE(CloseHandle(h));
    // The only handle is closed by now, so finding the name here depends on the view alone.
    UniqueHandle reopened(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\kept"));
    ASSERT_TRUE(reopened);
    UniqueView second(MapViewOfFile(reopened.get(), FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(static_cast<const char*>(second.get())[100], 'x');
    // Both must go before the first view is unmapped; either one left open would keep the name
    // alive and the final open would succeed.
    reopened.reset();
    second.reset();
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The address no longer belongs to a view, so a second unmap has to fail cleanly with
    // ERROR_INVALID_ADDRESS.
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
        // The size is split into two 32-bit halves, high and low. Both zero is refused because
        // there is no file to take a size from, and both 0xFFFFFFFF asks for 2^64 - 1 bytes.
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

    // Three units of 65536 bytes, 196608 in all, so views may start at 0, 65536 or 131072.
    UniqueHandle rw(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 3 * 65536, nullptr));
    ASSERT_TRUE(rw);
    // Offset 4096 is not a multiple of 65536; offset 196608 is the end itself, leaving nothing to
    // map; 65536 + 131073 = 196609 is one byte past the end. FILE_MAP_COPY is refused for a
    // mapping without a file, though file-backed mappings accept it, and access 0 asks for
    // nothing.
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
    // The last valid start, to show that the refusals above do not reach one unit too far.
    UniqueView tail(MapViewOfFile(rw.get(), FILE_MAP_WRITE, 0, 2 * 65536, 0));
    EXPECT_TRUE(tail);

    UniqueHandle ro(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READONLY, 0, 4096, L"Local\\ro"));
    ASSERT_TRUE(ro);
    EXPECT_EQ(MapViewOfFile(ro.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    // FILE_MAP_ALL_ACCESS includes writing, so a read-only mapping refuses it at the open already,
    // before a view is asked for.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE_, L"Local\\ro"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    UniqueHandle readOnly(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\ro"));
    EXPECT_EQ(MapViewOfFile(readOnly.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE_, L"Local\\missing"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_FILE_NOT_FOUND));
}

namespace {

// A file of `size` bytes whose byte i is i * 7 + 3, open as `access` asks.
File PatternFile(const std::filesystem::path& path, std::size_t size, DWORD access)
{
    {
        // The writer opens with share mode 0 and lives only in this inner block, so it is gone
        // before the file is opened again below. CREATE_ALWAYS drops old contents, which lets a
        // table reuse one path for each row.
        File writer = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        std::vector<unsigned char> bytes(size);
        // Values wrap at 256: byte 36 is 255 and byte 37 is 262 - 256 = 6. The pattern repeats
        // every 256 bytes, so a byte at a multiple of 65536 is 3.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 3);
        DWORD written = 0;
        if (size) {
            EXPECT_TRUE(writer.Write(bytes.data(), static_cast<DWORD>(size), &written));
        }
    }
    return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
}

// Goes through stdio rather than a mapping, so it shows what the file itself holds.
std::vector<unsigned char> ReadAll(const std::filesystem::path& path)
{
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    return bytes;
}

} // namespace

TEST(IpcFileMappingOfFile, ViewsShareTheFileAndCopyViewsKeepTheirWrites)
{
    test::TempRoot root;
    const auto path = root.path() / "scratch.bin";
    // Three full units plus 100 bytes, so the view starting at 196608 covers a final part shorter
    // than a page.
    const std::size_t size = 3 * 65536 + 100;
    File file = PatternFile(path, size, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(file.IsValid());
    // Size 0 takes the file's current size. The mapping has no name because a named one over a
    // file is refused, as the table in the next test shows.
    UniqueHandle mapping(CreateFileMappingW(file, PAGE_READWRITE, 0, 0, nullptr));
    ASSERT_TRUE(mapping);
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    // The mapping holds the file open by itself.
    file.Close();

    UniqueView tail(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 3 * 65536, 0));
    ASSERT_TRUE(tail);
    const auto* bytes = static_cast<const unsigned char*>(tail.get());
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(bytes[i], static_cast<unsigned char>((3 * 65536 + i) * 7 + 3)) << i;
    }
    UniqueView writer(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 65536, 16));
    ASSERT_TRUE(writer);
    std::memcpy(writer.get(), "written", 7);
    // Copy-on-write: the bytes put here stay in this view and reach neither other views nor the
    // file.
    UniqueView copy(MapViewOfFile(mapping.get(), FILE_MAP_COPY, 0, 2 * 65536, 0));
    ASSERT_TRUE(copy);
    std::memcpy(copy.get(), "private", 7);
    // Mapped after both writes, so it must show "written" at 65536 but still the pattern value 3,
    // not 'p', at 131072.
    UniqueView shared(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(shared);
    const auto* all = static_cast<const unsigned char*>(shared.get());
    EXPECT_EQ(std::memcmp(all + 65536, "written", 7), 0);
    EXPECT_EQ(all[2 * 65536], static_cast<unsigned char>(2 * 65536 * 7 + 3));

    // Views and mapping are all released before the disk is read, so the check also covers a
    // private write slipping out at unmap time.
    for (UniqueView* view : { &tail, &writer, &copy, &shared })
        view->reset();
    mapping.reset();
    const auto onDisk = ReadAll(path);
    ASSERT_EQ(onDisk.size(), size);
    EXPECT_EQ(std::memcmp(onDisk.data() + 65536, "written", 7), 0);
    EXPECT_EQ(onDisk[2 * 65536], static_cast<unsigned char>(2 * 65536 * 7 + 3));
}

TEST(IpcFileMappingOfFile, SizesAndProtectionsFollowTheFile)
{
    test::TempRoot root;
    const auto path = root.path() / "f.bin";
    // A size above the file's extends it when it is writable (10 becomes 70000) and is denied when
    // it is read-only; a smaller one, 5 of 10, does not truncate. A file open only for writing is
    // denied even PAGE_READONLY, since a mapping has to read.
    struct Row {
        std::size_t fileSize;
        DWORD fileAccess, protect, low;
        const wchar_t* name;
        LONG error; // ERROR_SUCCESS: created
        std::uintmax_t sizeAfter;
    } rows[] = {
        { 0, GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, 0, nullptr, ERROR_FILE_INVALID, 0 },
        { 0, GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, 100, nullptr, ERROR_SUCCESS, 100 },
        { 10, GENERIC_READ | GENERIC_WRITE, PAGE_EXECUTE_READWRITE, 70000, nullptr, ERROR_SUCCESS, 70000 },
        { 10, GENERIC_READ, PAGE_READONLY, 100, nullptr, ERROR_ACCESS_DENIED, 10 },
        { 10, GENERIC_READ, PAGE_READONLY, 0, nullptr, ERROR_SUCCESS, 10 },
        { 10, GENERIC_READ, PAGE_EXECUTE_READ, 5, nullptr, ERROR_SUCCESS, 10 },
        { 10, GENERIC_READ, PAGE_READWRITE, 0, nullptr, ERROR_ACCESS_DENIED, 10 },
        { 10, GENERIC_WRITE, PAGE_READONLY, 0, nullptr, ERROR_ACCESS_DENIED, 10 },
        { 10, GENERIC_READ | GENERIC_WRITE, 0x08 /* PAGE_WRITECOPY */, 0, nullptr, ERROR_INVALID_PARAMETER, 10 },
        { 10, GENERIC_READ | GENERIC_WRITE, PAGE_READWRITE, 0, L"Local\\named", ERROR_INVALID_PARAMETER, 10 },
    };
    for (const Row& r : rows) {
        File file = PatternFile(path, r.fileSize, r.fileAccess);
        ASSERT_TRUE(file.IsValid());
        // Declared after the file, so each row closes its mapping first, then the file, before the
        // next row recreates the path.
        UniqueHandle mapping(CreateFileMappingW(file, r.protect, 0, r.low, r.name));
        EXPECT_EQ(GetLastError(), kError(r.error)) << r.fileSize << " " << r.protect << " " << r.low;
        EXPECT_EQ(static_cast<bool>(mapping), r.error == ERROR_SUCCESS) << r.protect << " " << r.low;
        // A refused request must also leave the file's length as it was.
        EXPECT_EQ(std::filesystem::file_size(path), r.sizeAfter) << r.protect << " " << r.low;
    }
    EXPECT_EQ(CreateFileMappingW(File(), PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
}

TEST(IpcFileMappingOfFile, ViewsAskOnlyWhatTheMappingGives)
{
    test::TempRoot root;
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // The offsets used throughout these tests rely on this 64 KB unit, whatever page size the host
    // has.
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(::sysconf(_SC_PAGESIZE)));

    File file = PatternFile(root.path() / "v.bin", 2 * 65536, GENERIC_READ | GENERIC_WRITE);
    UniqueHandle readOnly(CreateFileMappingW(file, PAGE_READONLY, 0, 0, nullptr));
    UniqueHandle readWrite(CreateFileMappingW(file, PAGE_READWRITE, 0, 0, nullptr));
    UniqueHandle executes(CreateFileMappingW(file, PAGE_EXECUTE_READ, 0, 0, nullptr));
    ASSERT_TRUE(readOnly && readWrite && executes);
    // A copy view works on a read-only mapping because its writes never reach the file, while
    // executing needs a mapping made with an execute protection. In the 65537-byte row, 65536 +
    // 65537 = 131073 is one past the file's 131072 bytes.
    struct Row {
        HANDLE mapping;
        DWORD access, offset;
        std::size_t bytes;
        LONG error; // ERROR_SUCCESS: mapped
    } rows[] = {
        { readOnly.get(), FILE_MAP_READ, 65536, 0, ERROR_SUCCESS },
        { readOnly.get(), FILE_MAP_COPY, 0, 0, ERROR_SUCCESS },
        { readOnly.get(), FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED },
        { readWrite.get(), FILE_MAP_EXECUTE | FILE_MAP_READ, 0, 0, ERROR_ACCESS_DENIED },
        { executes.get(), FILE_MAP_EXECUTE | FILE_MAP_READ, 0, 4096, ERROR_SUCCESS },
        { executes.get(), FILE_MAP_EXECUTE | FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED },
        { readWrite.get(), FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT },
        { readWrite.get(), FILE_MAP_READ, 2 * 65536, 0, ERROR_INVALID_PARAMETER },
        { readWrite.get(), FILE_MAP_WRITE, 65536, 65537, ERROR_INVALID_PARAMETER },
        { readWrite.get(), 0, 0, 0, ERROR_INVALID_PARAMETER },
    };
    for (const Row& r : rows) {
        UniqueView view(MapViewOfFile(r.mapping, r.access, 0, r.offset, r.bytes));
        EXPECT_EQ(GetLastError(), kError(r.error)) << r.access << " " << r.offset;
        EXPECT_EQ(static_cast<bool>(view), r.error == ERROR_SUCCESS) << r.access << " " << r.offset;
    }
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
    // The namespace, the mount and the changed environment stay with the child. It leaves only
    // through _exit, so neither the test framework's exit work nor the inherited TempRoot's
    // destructor runs twice.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Mounts are made private first; otherwise the tmpfs could propagate back to the parent's
        // namespace. Exit code 10 tells the parent to skip instead of fail.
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
        // Ends at the first write that stores nothing; a failed open skips the loop.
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
                    // Four times the size of the whole 64 KB file system.
                    return CreateFileMappingW(
                        INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 256 * 1024, L"Local\\full-mapping");
                } },
        };
        // Raised before each row is tried, so the exit code names the row: 1 mutex, 2 semaphore, 3
        // event, 4 mapping.
        int code = 0;
        for (const auto& row : rows) {
            ++code;
            // Without this, ERROR_DISK_FULL left by the previous row could pass for this row's
            // error.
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
        // The first mutex is still open here, so one such file is expected and a count above 1
        // means a leftover.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(small))
            files += entry.is_regular_file() && entry.path().filename().string().size() == 32 ? 1 : 0;
        // The filler must be both closed and unlinked for its blocks to come back, as an open
        // descriptor keeps an unlinked file's storage.
        first.reset();
        ::close(filler);
        ::unlink((small / "filler").c_str());
        // Reuses the name refused in the first row, so a half-made object left under it would show
        // up here.
        UniqueHandle after(CreateMutexW(0, L"Global\\QelRenderSideFull"));
        ::_exit(files > 1 ? 20 : !after ? 21 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal, for instance by touching a page the full file system cannot
    // back, is reported here with the signal's number.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WEXITSTATUS(status) == 10)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "11: no object on the empty root; 1-4: the row's object was made or failed "
           "otherwise; 20: a refused object's file stayed; 21: no object once there is room";
}
