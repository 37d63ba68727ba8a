/*
 * Tests how the temporary folder is chosen and how private folders and files are made inside it.
 * TMPDIR is honoured only if it names a directory that passes the ownership and permission checks;
 * otherwise a folder named after the effective user is used. Each test holds a TempRoot, which
 * gives it a scratch tree and a tmp() folder, and ScopedEnv replaces TMPDIR for single cases.
 */
#include "plat/Errors.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/test/ScopedEnv.h"

using namespace plat;
using testing_support::ScopedEnv;
namespace fs = std::filesystem;

namespace {

std::wstring TempPath()
{
    // The first call, with no buffer, returns the size including the closing zero; the second
    // returns the length without it. For "/tmp/" that is 6, then 5, and the resize drops the extra
    // element.
    DWORD needed = GetTempPathW(0, nullptr);
    if (needed == 0)
        return {};
    std::wstring text(needed, L'\0');
    DWORD length = GetTempPathW(needed, text.data());
    text.resize(length);
    return text;
}

std::wstring PerUserFolder()
{
    // The effective user id keeps the folders of different users apart: id 1000 gives
    // "/tmp/qelkpx2-1000/".
    return FromUtf8("/tmp/qelkpx2-" + std::to_string(::geteuid()) + "/");
}

} // namespace

TEST(PlatTempFolder, TmpdirWhenItIsAnExistingDirectory)
{
    plat::test::TempRoot root;
    const std::wstring expected = FromUtf8(root.tmp().string()) + L"/";
    EXPECT_EQ(TempPath(), expected);

    // Extra slashes at the end collapse to the single one the result must have.
    ScopedEnv trailing("TMPDIR", (root.tmp().string() + "//").c_str());
    EXPECT_EQ(TempPath(), expected);
}

TEST(PlatTempFolder, PerUserFolderOtherwise)
{
    plat::test::TempRoot root;
    // In order: unset, empty, a missing path, and a path that is a file rather than a directory.
    const char* values[] = {nullptr, "", "/nonexistent/qel-folder", "/etc/hostname"};
    for (const char* value : values) {
        ScopedEnv tmpdir("TMPDIR", value);
        EXPECT_EQ(TempPath(), PerUserFolder()) << (value ? value : "(unset)");
    }
    struct stat info {};
    ASSERT_EQ(::lstat(ToUtf8(PerUserFolder()).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    // No permission bit may be set for group or others.
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(PlatTempFolder, TmpdirOthersCanWriteIsNotUsed)
{
    plat::test::TempRoot root;
    struct Case {
        const char* what;
        mode_t mode;
        bool otherUser; // needs root
        bool used;
    };
    // Being readable by others is acceptable, being writable is not. The sticky bit in 1777 does
    // not help, because others can still create entries there.
    const Case cases[] = {
        { "private 0700", 0700, false, true },
        { "readable 0755", 0755, false, true },
        { "shared 1777", 01777, false, false },
        { "group-writable 0775", 0775, false, false },
        { "another user's 0755", 0755, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser && ::geteuid() != 0) {
            std::printf("skipped (needs root to make another user's folder): %s\n", c.what);
            continue;
        }
        // The offset from the start of the array is the row index, so the third row uses
        // "tmpdir-2". This needs c to be a reference, not a copy.
        const fs::path dir = root.path() / (std::string("tmpdir-") + std::to_string(&c - cases));
        fs::create_directory(dir);
        // The mode is set separately because the umask trims what create_directory asks for; with
        // umask 022, mode 0775 could not come out of it.
        ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
        if (c.otherUser) {
            ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
        }
        ScopedEnv tmpdir("TMPDIR", dir.c_str());
        EXPECT_EQ(TempPath(), c.used ? FromUtf8(dir.string()) + L"/" : PerUserFolder());
    }
}

TEST(PlatTempFolder, SizeQueryFollowsWin32)
{
    plat::test::TempRoot root;
    const std::wstring folder = TempPath();
    const auto length = static_cast<DWORD>(folder.size());
    // The filler shows whether a call wrote to the buffer. For a folder of length n, a buffer of n
    // elements gets n + 1 back and stays untouched, while n + 1 elements get n back and the text.
    std::wstring buffer(length + 4, L'#');
    EXPECT_EQ(GetTempPathW(length, buffer.data()), length + 1); // no room for the zero
    EXPECT_EQ(buffer[0], L'#');
    EXPECT_EQ(GetTempPathW(length + 1, buffer.data()), length);
    EXPECT_EQ(buffer.substr(0, length + 1), folder + L'\0');
}

TEST(PlatTempFolder, PrivateFolderRefusesWhatOthersCouldControl)
{
    plat::test::TempRoot root;
    const fs::path base = root.path() / "private";
    fs::create_directories(base);

    EXPECT_TRUE(EnsurePrivateFolder(base / "fresh"));
    struct stat info {};
    ASSERT_EQ(::stat((base / "fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(base / "fresh")); // existing and fine

    // The target would be accepted by itself, being private and owned by the caller, so the
    // refusal below is due to the link alone.
    fs::create_directories(base / "target");
    ::chmod((base / "target").c_str(), 0700);
    fs::create_directory_symlink(base / "target", base / "link");
    EXPECT_FALSE(EnsurePrivateFolder(base / "link"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    fs::create_directories(base / "open");
    ::chmod((base / "open").c_str(), 0777);
    EXPECT_FALSE(EnsurePrivateFolder(base / "open"));

    std::ofstream(base / "file") << "x";
    EXPECT_FALSE(EnsurePrivateFolder(base / "file"));

    // Giving a folder to another user needs root, so this case runs only then.
    if (::geteuid() == 0) {
        fs::create_directories(base / "foreign");
        ::chmod((base / "foreign").c_str(), 0700);
        ASSERT_EQ(::chown((base / "foreign").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(EnsurePrivateFolder(base / "foreign"));
    }
}

TEST(PlatTempFolder, OpenTempFileNeverFollowsALink)
{
    plat::test::TempRoot root;
    const fs::path victim = root.path() / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, root.tmp() / "planted.log");
    fs::create_symlink(root.path() / "dangling-target", root.tmp() / "dangling.log");

    // Every disposition is tried because each could do different harm through a link:
    // CREATE_ALWAYS and TRUNCATE_EXISTING could empty the victim, and the creating ones could make
    // the dangling target.
    const DWORD dispositions[] = {CREATE_NEW, CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING, TRUNCATE_EXISTING};
    for (DWORD d : dispositions) {
        for (const wchar_t* name : {L"planted.log", L"dangling.log"}) {
            File f = OpenTempFile(name, GENERIC_READ | GENERIC_WRITE, 0, d);
            EXPECT_FALSE(f.IsValid()) << "disposition " << d;
        }
    }
    EXPECT_FALSE(fs::exists(root.path() / "dangling-target"));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
}

TEST(PlatTempFolder, OpenTempFileCreatesPrivateFilesByPlainNameOnly)
{
    plat::test::TempRoot root;
    {
        // The inner block closes the file before its mode and size are read.
        File f = OpenTempFile(L"side.bin", GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(f.IsValid());
        DWORD written = 0;
        EXPECT_TRUE(f.Write("ab", 2, &written));
    }
    struct stat info {};
    ASSERT_EQ(::stat((root.tmp() / "side.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 2);

    File again = OpenTempFile(L"side.bin", GENERIC_WRITE, 0, CREATE_NEW);
    EXPECT_FALSE(again.IsValid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

    // OPEN_ALWAYS would create a missing file, so a failure here comes from the name check. Empty
    // names, dot names and names with a slash are refused.
    for (const wchar_t* bad : {L"", L".", L"..", L"../escape", L"a/b"}) {
        File f = OpenTempFile(bad, GENERIC_WRITE, 0, OPEN_ALWAYS);
        EXPECT_FALSE(f.IsValid()) << ToUtf8(bad);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    }
    EXPECT_FALSE(fs::exists(root.path() / "escape"));
}
