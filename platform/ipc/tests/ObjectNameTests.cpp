// Names of kernel objects: what Windows accepts, what it refuses, and that no name reaches
// outside the platform root.
#include "plat/FileMapping.h"
#include "plat/Sync.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace plat;

namespace {

// Lists directories as well as files, at any depth, so two calls can be compared to find whatever
// was added in between.
std::set<std::filesystem::path> FilesUnder(const std::filesystem::path& dir)
{
    std::set<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        files.insert(e.path());
    return files;
}

} // namespace

TEST(IpcObjectName, RefusedNamesGiveTheWindowsError)
{
    test::TempRoot root;
    // The limit is 260 UTF-16 units with the prefix counted: 7 + 254 = 261 is one too many. The
    // last row has only 6 + 254 = 260 wide characters where wchar_t has 32 bits, but each of the
    // 254 symbols takes two units, so counting wide characters would let it through. 0xD800 is a
    // lone surrogate and 0x110000 lies just past the last code point.
    struct Row {
        std::wstring name;
        LONG error;
    } rows[] = {
        { L"Local\\a\\b", ERROR_INVALID_NAME },
        { L"Global\\dir\\..\\x", ERROR_INVALID_NAME },
        { L"plain\\x", ERROR_INVALID_NAME },
        { L"Session\\1\\x", ERROR_INVALID_NAME },
        { std::wstring(L"Local\\") + wchar_t(0xD800), ERROR_INVALID_NAME },
        { std::wstring(L"Local\\") + wchar_t(0x110000), ERROR_INVALID_NAME },
        { std::wstring(261, L'n'), ERROR_FILENAME_EXCED_RANGE },
        { L"Global\\" + std::wstring(254, L'n'), ERROR_FILENAME_EXCED_RANGE },
        { L"Local\\" + std::wstring(254, L'\U0001F5A8'), ERROR_FILENAME_EXCED_RANGE }, // 514 UTF-16 units
    };
    for (const auto& r : rows) {
        const std::wstring& name = r.name;
        // Cleared so that the code checked below cannot be left over from the previous row.
        SetLastError(0);
        HANDLE h = CreateSemaphoreW(0, 1, name.c_str());
        // The length tells the rows apart in a failure message; some of the names have no valid
        // UTF-8 form to print.
        EXPECT_EQ(h, nullptr) << name.size();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(r.error)) << name.size();
        EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE_, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(r.error));
    }
}

TEST(IpcObjectName, LongestNameIsAccepted)
{
    test::TempRoot root;
    // 7 + 253 = 260, one less than the shortest refused names above.
    std::wstring name = L"Global\\" + std::wstring(253, L'n');
    ASSERT_EQ(name.size(), 260u);
    UniqueHandle h(CreateEventW(TRUE_, FALSE_, name.c_str()));
    ASSERT_TRUE(h);
    // Opening by the same name shows that the object can be found again under its full length.
    UniqueHandle again(OpenEventW(SYNCHRONIZE, FALSE_, name.c_str()));
    EXPECT_TRUE(again);
}

TEST(IpcObjectName, NamespacesAndCase)
{
    test::TempRoot root;
    // The handles stay open to the end of the test. An object goes away with its last handle, and
    // a later create would then report a new object instead of an existing one.
    UniqueHandle local(CreateEventW(TRUE_, FALSE_, L"Local\\Name"));
    ASSERT_TRUE(local);
    // No prefix is Local; the prefix itself is not case-sensitive, the rest is.
    UniqueHandle bare(CreateEventW(TRUE_, FALSE_, L"Name"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    UniqueHandle lower(CreateEventW(TRUE_, FALSE_, L"local\\Name"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    UniqueHandle global(CreateEventW(TRUE_, FALSE_, L"Global\\Name"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    UniqueHandle otherCase(CreateEventW(TRUE_, FALSE_, L"Local\\name"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // An empty name after the prefix is a name of its own.
    UniqueHandle empty(CreateEventW(TRUE_, FALSE_, L"Local\\"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Setting one event tells the objects apart: `bare` sees the signal because it is the same
    // object, while the others stay unset. The events are manual-reset, so a wait does not use the
    // signal up.
    ASSERT_TRUE(SetEvent(local.get()));
    EXPECT_EQ(WaitForSingleObject(bare.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(global.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(otherCase.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(empty.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(IpcObjectName, PathLikeNamesStayInsideTheRoot)
{
    test::TempRoot outer;
    // The platform root lies one level below the temporary folder, so a name that climbs out of it
    // with ".." can still land where the scan below finds it.
    auto rootDir = outer.path() / "inner-root";
    std::filesystem::create_directories(rootDir);
    std::filesystem::permissions(rootDir, std::filesystem::perms::owner_all);
    ::setenv("QEL_PLATFORM_ROOT", rootDir.c_str(), 1);
    // Taken after the root folder is made, so that folder does not count as new.
    auto before = FilesUnder(outer.path());

    const wchar_t* names[] = { L"Local\\../../escape", L"Global\\../../escape", L"/tmp/escape", L"../escape",
                               L"Local\\..", L"Global\\.", L"Global\\a/b/c", L"Local\\escape", L"Local\\.lock" };
    // Keeps every mapping open until the folders have been scanned; a closed object could take its
    // file with it, and the check for distinct names would prove nothing.
    std::vector<UniqueHandle> handles;
    for (const auto* n : names) {
        handles.emplace_back(CreateFileMappingW(INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 4096, n));
        ASSERT_TRUE(handles.back()) << GetLastError();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)); // all distinct objects
    }
    for (const auto& f : FilesUnder(outer.path())) {
        if (before.count(f))
            continue;
        // A path outside the "ipc" folder becomes one that starts with "..": "escape" directly
        // under `outer` turns into "../../escape". The "ipc" folder itself gives ".", which
        // passes.
        auto rel = std::filesystem::relative(f, rootDir / "ipc");
        EXPECT_FALSE(rel.empty() || *rel.begin() == "..") << f;
        // Even inside the folder, no entry may carry the text of the object name in its own file
        // name.
        EXPECT_EQ(f.filename().string().find("escape"), std::string::npos) << f;
    }
    // The absolute name needs its own check, since this path is not below the scanned folder.
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape"));
}
