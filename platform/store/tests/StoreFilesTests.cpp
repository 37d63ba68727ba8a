// The store's files: who may have prepared them, their modes, a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "plat/Registry.h"
#include "plat/Store.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

// The number also appears as text in the expected messages below, so both have to change together.
constexpr uid_t OtherUser = 65534; // nobody

// Name, mode, owner, size and contents of every entry of a folder: "nothing touched" compares these.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // lstat describes a symbolic link itself. Following it would report the target, and a link
        // replaced by a file could go unnoticed.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        // Joins mode, owner, size and the nanosecond part of the modification time; an empty file
        // of root with mode 0600 starts with "33152/0/0/". The time makes a rewrite that keeps the
        // size visible.
        std::string text = std::to_string(st.st_mode) + "/" + std::to_string(st.st_uid) + "/"
            + std::to_string(st.st_size) + "/" + std::to_string(st.st_mtim.tv_nsec);
        entries[entry.path().filename().string()] = text;
    }
    struct stat st {};
    ::stat(dir.c_str(), &st);
    // The iterator skips ".", so this key cannot clash with a real entry. The folder's own time is
    // left out; a file created in it shows up as a new entry instead.
    entries["."] = std::to_string(st.st_mode) + "/" + std::to_string(st.st_uid);
    return entries;
}

// The mode given to open is cut by the umask, so 0666 under umask 022 would become 0644 and the
// case would test nothing. The chmod sets the exact bits. A group of -1 leaves the group as it is.
void MakeFile(const std::filesystem::path& path, mode_t mode, uid_t owner = ::geteuid())
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// Drops the file type and keeps the permission bits. A missing file gives 0, which cannot pass for
// the 0600 the tests expect.
mode_t ModeOf(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An ordinary registry write, which the tests also use to make the store open without calling
// InitStore. The value 7 is what a later test expects to read back.
LONG WriteValue(const wchar_t* name)
{
    const DWORD value = 7;
    return RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Files", name, REG_DWORD, &value, sizeof value);
}

} // namespace

TEST(StoreFiles, ARootOrStoreFileOthersControlIsRefusedAndLeftAlone)
{
    // A case changes one thing in a new root and names a part of the message it must cause. The
    // lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        bool twoUsers; // needs root to make a file of another user
        void (*prepare)(const std::filesystem::path& root);
        const char* message;
    };
    const Case cases[] = {
        { "root 0777", false, [](const auto& root) { ::chmod(root.c_str(), 0777); }, "may be written by other users" },
        { "root 0770", false, [](const auto& root) { ::chmod(root.c_str(), 0770); }, "may be written by other users" },
        { "store.db 0666", false, [](const auto& root) { MakeFile(root / "store.db", 0666); },
            "store.db may be written by other users (mode 0666)" },
        { "store.db a symbolic link", false,
            [](const auto& root) {
                MakeFile(root / "elsewhere.db", 0600);
                std::filesystem::create_symlink(root / "elsewhere.db", root / "store.db");
            },
            "store.db is a symbolic link" },
        { "store.db a folder", false, [](const auto& root) { std::filesystem::create_directory(root / "store.db"); },
            "store.db is not a regular file" },
        { "store.db-wal 0622", false,
            [](const auto& root) {
                MakeFile(root / "store.db", 0600);
                MakeFile(root / "store.db-wal", 0622);
            },
            "store.db-wal may be written by other users" },
        { "store.db-shm a symbolic link", false,
            [](const auto& root) {
                MakeFile(root / "store.db", 0600);
                std::filesystem::create_symlink("/dev/null", root / "store.db-shm");
            },
            "store.db-shm is a symbolic link" },
        { "root of another user", true, [](const auto& root) { ::chown(root.c_str(), OtherUser, static_cast<gid_t>(-1)); },
            "belongs to user 65534" },
        { "store.db of another user", true, [](const auto& root) { MakeFile(root / "store.db", 0644, OtherUser); },
            "store.db belongs to user 65534" },
        { "store.db-shm of another user", true,
            [](const auto& root) {
                MakeFile(root / "store.db", 0600);
                MakeFile(root / "store.db-shm", 0644, OtherUser);
            },
            "store.db-shm belongs to user 65534" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes on to the next case instead of using GTEST_SKIP, which would end the whole test and
        // lose the cases that need no root rights.
        if (c.twoUsers && ::geteuid() != 0) {
            std::printf("skipped (needs root to make another user's files): %s\n", c.what);
            continue;
        }
        test::TempRoot root;
        c.prepare(root.path());
        // Taken after the preparation and before the first store call, so any difference later is
        // the store's doing.
        const auto before = Snapshot(root.path());
        EXPECT_EQ(InitStore(), ERROR_ACCESS_DENIED);
        EXPECT_NE(LastStoreMessage().find(c.message), std::string::npos) << LastStoreMessage();
        // Tries again through the registry, so the refusal must also reach a caller that never
        // asked for InitStore.
        EXPECT_EQ(WriteValue(L"v"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(Snapshot(root.path()), before) << "nothing is created or changed";
        ::chmod(root.path().c_str(), 0700);
    }
}

TEST(StoreFiles, StoreFilesArePrivate)
{
    test::TempRoot root;
    ::umask(022);
    // Under umask 022 a file created with default rights would be 0644, so finding 0600 shows that
    // the store sets the mode itself.
    ASSERT_EQ(WriteValue(L"v"), ERROR_SUCCESS) << LastStoreMessage();
    EXPECT_EQ(LastStoreMessage(), "");
    for (const char* name : { "store.db", "store.db-wal", "store.db-shm" }) {
        // SQLite may have no -wal or -shm file at this moment, so only those present are checked.
        if (std::filesystem::exists(root.path() / name)) {
            EXPECT_EQ(ModeOf(root.path() / name), 0600u) << name;
        }
    }
}

// Each case makes one or both side files read-only while no connection is open, then writes. The
// write must succeed, restore mode 0600 and keep the older value.
TEST(StoreFiles, ReadOnlyWalAndShmLeftByAReadOnlyPeriodGetTheirWriteRightBack)
{
    struct Case {
        const char* what;
        std::vector<const char*> readOnly;
    };
    const Case cases[] = {
        { "-shm", { "store.db-shm" } },
        { "-wal", { "store.db-wal" } },
        { "both", { "store.db-shm", "store.db-wal" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempRoot root;
        {
            // A store that exists, with the connection to it closed (another root is opened).
            ASSERT_EQ(WriteValue(L"before"), ERROR_SUCCESS) << LastStoreMessage();
            // Opening a second root makes the process give up its connection to the first. When
            // this object goes at the end of the block, the test relies on the first root being
            // current again.
            test::TempRoot other;
            ASSERT_EQ(InitStore(), ERROR_SUCCESS);
        }
        for (const char* name : c.readOnly) {
            // SQLite normally removes these files when the last connection closes, so an empty one
            // is made for the chmod to work on.
            if (!std::filesystem::exists(root.path() / name))
                MakeFile(root.path() / name, 0600);
            ASSERT_EQ(::chmod((root.path() / name).c_str(), 0400), 0);
        }
        EXPECT_EQ(WriteValue(L"after"), ERROR_SUCCESS) << LastStoreMessage();
        // The mode is checked as well as the write, because root may write to a 0400 file and the
        // write alone would prove nothing there.
        for (const char* name : c.readOnly)
            EXPECT_EQ(ModeOf(root.path() / name), 0600u) << name;
        RegKey key;
        ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Software\\Files", KEY_READ), ERROR_SUCCESS);
        DWORD value = 0, size = sizeof value;
        EXPECT_EQ(RegQueryValueExW(key.get(), L"before", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(value, 7u);
        test::TempRoot other; // closes the connection before the folder goes
        ASSERT_EQ(InitStore(), ERROR_SUCCESS);
    }
}

TEST(StoreFiles, AReadOnlyShmWhoseModeCannotBeRestoredIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount the file read-only";
    test::TempRoot root;
    {
        ASSERT_EQ(WriteValue(L"before"), ERROR_SUCCESS) << LastStoreMessage();
        test::TempRoot other;
        ASSERT_EQ(InitStore(), ERROR_SUCCESS);
    }
    const auto shm = root.path() / "store.db-shm";
    // The file must exist before the child mounts it, since a bind mount needs something to mount
    // on.
    if (!std::filesystem::exists(shm))
        MakeFile(shm, 0600);
    ASSERT_EQ(::chmod(shm.c_str(), 0400), 0);
    // The mount is done in a child, so this process keeps its normal view of the files. The child
    // leaves through _exit, which runs no destructors; otherwise its copy of root could clean up
    // the folder that the parent still uses.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file mounted read-only onto itself: even its owner cannot change its mode.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(shm.c_str(), shm.c_str(), nullptr, MS_BIND, nullptr) != 0
            || ::mount(nullptr, shm.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(3);
        if (WriteValue(L"after") != ERROR_ACCESS_DENIED)
            ::_exit(1);
        // The message must hold the full path as well as the word, so a general error about a
        // read-only store is not enough.
        const std::string message = LastStoreMessage();
        ::_exit(message.find(shm.string()) != std::string::npos && message.find("read-only") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 3 means that the mounts could not be set up, which says nothing about the store and so
    // counts as skipped, not failed.
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another error than ERROR_ACCESS_DENIED, 2: the message does not name the file";
    test::TempRoot other; // closes this process's connection before the folder goes
    ASSERT_EQ(InitStore(), ERROR_SUCCESS);
}

TEST(StoreFiles, AFullDiskIsReportedAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    test::TempRoot root;
    // The folder is made by the parent and only mounted over in the child. The mount ends with the
    // child's namespace, and the parent is left with an empty folder inside root.
    const auto mountPoint = root.path() / "small";
    std::filesystem::create_directory(mountPoint);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A mount namespace of its own: the small file system is seen by this child alone.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
            ::_exit(3);
        ::setenv("QEL_PLATFORM_ROOT", mountPoint.c_str(), 1);
        // A hundred values of 16 KiB come to 1600 KiB against a file system of 256 KiB, so the
        // disk fills long before the loop runs out. The loop stops at the first error, which keeps
        // that status and its message for the checks.
        std::vector<BYTE> big(16 * 1024, 0x5a);
        LONG status = ERROR_SUCCESS;
        for (int i = 0; i < 100 && status == ERROR_SUCCESS; ++i)
            status = RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Full", std::to_wstring(i).c_str(), REG_BINARY,
                big.data(), static_cast<DWORD>(big.size()));
        if (status != ERROR_DISK_FULL)
            ::_exit(1);
        ::_exit(LastStoreMessage().find("the disk is full") != std::string::npos ? 0 : 2);
    }
    // The child reports by exit code because its gtest failures would not reach the parent's
    // result.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another error than ERROR_DISK_FULL, 2: the message does not say so";
}
