#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/test/TempRoot.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "plat/test/LockHolder.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

File Open(const fs::path& path, DWORD share, DWORD disposition = OPEN_ALWAYS)
{
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, share, disposition, FILE_ATTRIBUTE_NORMAL);
}

} // namespace

TEST(PlatFile, ExclusiveOpenFailsWhileAnotherProcessHoldsTheFile)
{
    plat::test::TempRoot root;
    const fs::path path = root.tmp() / "held.log";
    std::ofstream(path) << "data";
    {
        testing_support::LockHolder holder(path);
        ASSERT_TRUE(holder.Holding());
        for (DWORD disposition : {OPEN_ALWAYS, OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
            File f = Open(path, 0, disposition);
            EXPECT_FALSE(f.IsValid()) << disposition;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << disposition;
        }
        File shared = Open(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_FALSE(shared.IsValid());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // A refused CREATE_ALWAYS or TRUNCATE_EXISTING must not have cut the holder's data.
    EXPECT_EQ(ReadAll(path), "data");
    File after = Open(path, 0);
    EXPECT_TRUE(after.IsValid());
}

TEST(PlatFile, ShareModesWithinOneProcess)
{
    plat::test::TempRoot root;
    const fs::path path = root.tmp() / "shared.bin";
    {
        File exclusive = Open(path, 0);
        ASSERT_TRUE(exclusive.IsValid());
        EXPECT_FALSE(Open(path, 0).IsValid());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(Open(path, FILE_SHARE_READ).IsValid());
    }
    File first = Open(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(first.IsValid());
    File second = Open(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(second.IsValid());
    EXPECT_FALSE(Open(path, 0).IsValid()); // an exclusive open waits for nobody
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(PlatFile, DispositionsAndTheirLastError)
{
    plat::test::TempRoot root;
    const fs::path path = root.tmp() / "d.bin";
    struct Row {
        DWORD disposition;
        bool exists;
        bool opens;
        LONG error;
        std::string contentAfter; // "-" when no file
    } rows[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& r : rows) {
        fs::remove(path);
        if (r.exists)
            std::ofstream(path) << "old";
        {
            File f = Open(path, 0, r.disposition);
            EXPECT_EQ(f.IsValid(), r.opens) << r.disposition << " " << r.exists;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(r.error)) << r.disposition << " " << r.exists;
        }
        if (r.contentAfter == "-")
            EXPECT_FALSE(fs::exists(path)) << r.disposition;
        else
            EXPECT_EQ(ReadAll(path), r.contentAfter) << r.disposition << " " << r.exists;
    }
    EXPECT_FALSE(Open(path, 0, 0).IsValid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Open(root.tmp(), 0).IsValid()); // a folder is no file
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(PlatFile, ReadWriteSeekSizeAndCut)
{
    plat::test::TempRoot root;
    const fs::path path = root.tmp() / "rw.bin";
    File f = Open(path, 0);
    ASSERT_TRUE(f.IsValid());
    DWORD done = 0;
    ASSERT_TRUE(f.Write("0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    LONGLONG size = 0, position = 0;
    ASSERT_TRUE(f.GetSize(&size));
    EXPECT_EQ(size, 10);

    ASSERT_TRUE(f.Seek(-4, FILE_END, &position));
    EXPECT_EQ(position, 6);
    char buffer[16] = {};
    ASSERT_TRUE(f.Read(buffer, sizeof buffer, &done));
    EXPECT_EQ(std::string(buffer, done), "6789");
    ASSERT_TRUE(f.Read(buffer, sizeof buffer, &done)); // end of file: success, nothing read
    EXPECT_EQ(done, 0u);

    ASSERT_TRUE(f.Seek(3, FILE_BEGIN));
    ASSERT_TRUE(f.SetEnd());
    ASSERT_TRUE(f.GetSize(&size));
    EXPECT_EQ(size, 3);
    ASSERT_TRUE(f.Seek(2, FILE_CURRENT, &position));
    EXPECT_EQ(position, 5);

    EXPECT_FALSE(f.Seek(-1, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(f.Flush());
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ReadAll(path), "012");
}

TEST(PlatFile, NoSymlinkFlagRefusesLinksAndSpecialFiles)
{
    plat::test::TempRoot root;
    const fs::path target = root.tmp() / "target.txt";
    std::ofstream(target) << "t";
    fs::create_symlink(target, root.tmp() / "link.txt");
    File viaLink = CreateFileW(root.tmp() / "link.txt", GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_NO_SYMLINK);
    EXPECT_FALSE(viaLink.IsValid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_RESOLVE_FILENAME));
    // Without the flag a link is followed, as Windows follows it.
    EXPECT_TRUE(CreateFileW(root.tmp() / "link.txt", GENERIC_READ, 0, OPEN_EXISTING, 0).IsValid());

    ASSERT_EQ(::mkfifo((root.tmp() / "fifo").c_str(), 0600), 0);
    File fifo = CreateFileW(root.tmp() / "fifo", GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_NO_SYMLINK);
    EXPECT_FALSE(fifo.IsValid()); // and the open did not block
}

TEST(PlatFile, PrivateFileFlagRefusesFilesOthersCouldReach)
{
    plat::test::TempRoot root;
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& file);
        bool otherUser; // needs root
        bool opens;
    };
    const Case cases[] = {
        { "missing (created)", [](const fs::path&) {}, false, true },
        { "own file", [](const fs::path& file) { std::ofstream(file) << "old"; }, false, true },
        { "second hard link",
            [](const fs::path& file) {
                std::ofstream(file) << "old";
                fs::create_hard_link(file, file.string() + ".other");
            },
            false, false },
        { "symbolic link",
            [](const fs::path& file) {
                std::ofstream(file.string() + ".target") << "old";
                fs::create_symlink(file.string() + ".target", file);
            },
            false, false },
        { "another user's file",
            [](const fs::path& file) {
                std::ofstream(file) << "old";
                ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            },
            true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser && ::geteuid() != 0) {
            std::printf("skipped (needs root to make another user's file): %s\n", c.what);
            continue;
        }
        const fs::path file = root.tmp() / (std::string("log-") + std::to_string(&c - cases) + ".txt");
        c.prepare(file);
        File f = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_FLAG_PRIVATE_FILE);
        EXPECT_EQ(f.IsValid(), c.opens);
        if (!c.opens) {
            EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
            EXPECT_EQ(ReadAll(file), "old") << "left as it was";
        }
        if (&c == cases) { // the file it made is its owner's alone, whatever the umask
            struct stat info { };
            ASSERT_EQ(::stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

TEST(PlatFile, AppendDataWritesAtTheEndForEveryWriter)
{
    plat::test::TempRoot root;
    const fs::path file = root.tmp() / "lines.log";
    File first = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS, 0);
    File second = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS, 0);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    DWORD written = 0;
    ASSERT_TRUE(first.Write("one\n", 4, &written));
    ASSERT_TRUE(second.Write("two\n", 4, &written));
    ASSERT_TRUE(first.Seek(0, FILE_BEGIN));
    ASSERT_TRUE(first.Write("three\n", 6, &written)); // still at the end
    EXPECT_EQ(ReadAll(file), "one\ntwo\nthree\n");
    char byte = 0;
    DWORD read = 0;
    EXPECT_FALSE(first.Read(&byte, 1, &read)); // appending is writing only
}

TEST(PlatFile, AttributesAFileIsMadeWithAndWhatItIs)
{
    plat::test::TempRoot root;
    const fs::path file = root.tmp() / "side";
    const auto make = [&](DWORD disposition, DWORD attributes) {
        return CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ, disposition, attributes).IsValid();
    };
    struct Step {
        const char* what;
        DWORD disposition;
        DWORD attributes;
        DWORD expected;
    };
    const Step steps[] = {
        { "made hidden and temporary", CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY },
        { "opening keeps them", OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY },
        { "cutting keeps them", TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY },
        { "replacing gives the new ones", CREATE_ALWAYS, FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_NO_SYMLINK,
            FILE_ATTRIBUTE_SYSTEM },
        { "replacing with none leaves none", CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(make(step.disposition, step.attributes));
        const DWORD attributes = GetFileAttributesW(file);
        if (attributes == FILE_ATTRIBUTE_NORMAL && step.expected != FILE_ATTRIBUTE_NORMAL
            && ::getxattr(file.c_str(), "user.plat.attributes", nullptr, 0) < 0 && errno == ENOTSUP)
            GTEST_SKIP() << "the file system keeps no extended attributes";
        EXPECT_EQ(attributes, step.expected);
    }
    EXPECT_EQ(GetFileAttributesW(file.wstring().c_str()), FILE_ATTRIBUTE_NORMAL);

    fs::create_directory(root.tmp() / "folder");
    EXPECT_EQ(GetFileAttributesW(root.tmp() / "folder"), FILE_ATTRIBUTE_DIRECTORY);
    fs::create_symlink(file, root.tmp() / "link");
    EXPECT_EQ(GetFileAttributesW(root.tmp() / "link"), FILE_ATTRIBUTE_REPARSE_POINT);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(GetFileAttributesW(file), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(root.tmp() / "gone"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(static_cast<const wchar_t*>(nullptr)), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(PlatFile, AccessAsksWhatThisProcessMayDo)
{
    plat::test::TempRoot root;
    const fs::path file = root.tmp() / "readable";
    std::ofstream(file) << "x";
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(_access(file.c_str(), 0), 0);
    EXPECT_EQ(_access(file.c_str(), 4), 0);
    EXPECT_EQ(_waccess(file.wstring().c_str(), 4), 0);
    if (::geteuid() != 0) { // root may write any file
        errno = 0;
        EXPECT_EQ(_access(file.c_str(), 2), -1);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(_access(file.c_str(), 6), -1);
    }
    errno = 0;
    EXPECT_EQ(_access((root.tmp() / "gone").c_str(), 0), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(_access(file.c_str(), 1), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_waccess(nullptr, 0), -1);
}
