/*
 * Checks the name table, the job, thumbnail and help file names, and the paths built from loaded
 * modules. Pure name tests call the functions directly; path tests first place and load a probe
 * library, since a folder can only come from a loaded module. Many cases use the smallest buffer
 * that fits and one character less, to pin down the room for the terminating zero. Some calls go
 * through the probe's exports and some through the test program's own copy.
 */
#include "foundation/ModuleNaming.h"

#include <cwchar>
#include <gtest/gtest.h>

#include "Deliverables.h"
#include "plat/test/TempRoot.h"

using namespace foundation_test;

namespace {

std::string Narrow(const wchar_t* text) { return plat::ToUtf8(text); }

} // namespace

TEST(ModuleNaming, NameTable)
{
    // Ids 17 and 25 show the two special cases: 17 succeeds with an empty name, while 25 is a gap
    // in the table and fails.
    struct Row {
        int id;
        const wchar_t* name; // null: no name
    } rows[] = {
        {4, L"qelkpx2vrt.dll"}, {7, L"qelkpx2.dll"}, {8, L"qelkpx2sui.dll"}, {9, L"qelkpx2mui.dll"},
        {10, L"qelkpx2dp.exe"}, {11, L"qelkpx2log.dll"}, {12, L"qelkpx2pui.dll"}, {13, L"qelkpx2gdicp.exe"},
        {14, L"qelkpx2ui.dll"}, {15, L"morvui-test.exe"}, {16, L"qelkpx2dm.dll"}, {17, L""},
        {18, L"qelkpx2ab.dll"}, {19, L"qelkpx2packaging/qelplt_vortel.dll"},
        {20, L"qelkpx2packaging/config.properties"}, {21, L"qelkpx2packaging/qelkpx2pdlmng.dll"},
        {22, L"qelkpx2packaging/qelkpx2tesselmng.dll"}, {23, L"qelkpx2bccom.dll"}, {24, L"qelkpx2"},
        {26, L"qelkpx2bcnet.dll"}, {27, L"qelkpx2dsui.dll"}, {28, L"qelkpx2kvr.dll"},
        {-1, nullptr}, {0, nullptr}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {5, nullptr}, {6, nullptr},
        {25, nullptr}, {29, nullptr}, {1000, nullptr},
    };
    for (const auto& r : rows) {
        wchar_t out[64];
        // The '#' fill shows whether a failed call wrote anything. The zero in the last place
        // keeps the buffer printable.
        std::wmemset(out, L'#', 64);
        out[63] = 0;
        const short result = GetModuleName(r.id, out, std::size(out));
        // An empty name is not null, so id 17 expects 1.
        EXPECT_EQ(result, r.name ? 1 : 0) << r.id;
        if (r.name)
            EXPECT_STREQ(out, r.name) << r.id;
        else
            EXPECT_EQ(out[0], L'#') << r.id;
    }
}

TEST(ModuleNaming, NameNeedsRoomForItsZero)
{
    wchar_t out[32] = {L'#', 0};
    EXPECT_EQ(GetModuleName(11, out, 14), 0); // "qelkpx2log.dll" is 14 characters
    EXPECT_EQ(out[0], L'#');
    EXPECT_EQ(GetModuleName(11, out, 15), 1);
    EXPECT_STREQ(out, L"qelkpx2log.dll");
    // An empty name needs room for its zero only, so size 1 is enough and size 0 fails below.
    EXPECT_EQ(GetModuleName(17, out, 1), 1);
    EXPECT_STREQ(out, L"");
    EXPECT_EQ(GetModuleName(17, out, 0), 0);
    EXPECT_EQ(GetModuleName(11, nullptr, 15), 0);
}

TEST(ModuleNaming, JobFileNames)
{
    // The size is what the function is told; the real buffer has 64 characters in each row, so a
    // write past the told size would still land in memory the test owns.
    struct Row {
        const wchar_t* existing;
        std::size_t size;
        const wchar_t* base;
        int count;
        int number;
        int type;
        const wchar_t* expected; // null: fails and out is unchanged
    } rows[] = {
        {L"", 64, L"/data/job7", 10, 3, 1, L"/data/job7_3_dm.qelkpx2"},
        {L"", 64, L"/data/job7", 10, 3, 0, L"/data/job7_3.qelkpx2"},
        {L"", 64, L"/data/job7", 10, 3, 2, L"/data/job7_3_thumb_bw.qelkpx2"},
        {L"", 64, L"/data/job7", 10, 3, 3, L"/data/job7_3_thumb_gl.qelkpx2"},
        {L"", 64, L"/data/job7", 10, -1, 1, nullptr},
        {L"", 64, L"/data/job7", 10, 3, 4, nullptr},
        {L"", 64, L"/data/job7", 10, 3, -1, nullptr},
        {L"", 64, L"/data/job7", 0, 3, 1, nullptr},   // count not positive, base not empty
        {L"", 64, L"/data/job7", -5, 3, 1, nullptr},
        {L"", 64, L"", 1, 5, 0, L"_5.qelkpx2"},      // only the count is tested
        {L"", 64, L"job", 3, 0, 0, L"job_0.qelkpx2"},
        {L"", 64, L"job", 3, 2147483647, 0, L"job_2147483647.qelkpx2"},
        {L"/out/", 64, L"job", 3, 1, 0, L"/out/job_1.qelkpx2"}, // appends
        {L"", 12, L"j", 1, 1, 0, L"j_1.qelkpx2"},    // 11 characters and the zero: fits
        {L"", 11, L"j", 1, 1, 0, nullptr},
        {L"ab", 14, L"j", 1, 1, 0, L"abj_1.qelkpx2"}, // the text already there counts
        {L"ab", 13, L"j", 1, 1, 0, nullptr},
    };
    for (const auto& r : rows) {
        wchar_t out[64];
        std::wmemset(out, L'#', 64);
        // The function appends, so the buffer must hold a terminated text before the call.
        std::wcscpy(out, r.existing);
        const short result = BuildJobFileName(out, r.size, r.base, r.count, r.number, r.type);
        const std::string label = Narrow(r.base) + " " + std::to_string(r.number) + " type " + std::to_string(r.type);
        EXPECT_EQ(result, r.expected ? 1 : 0) << label;
        // On failure the earlier text must still be there, as nothing is written until all the
        // pieces are known to fit.
        EXPECT_STREQ(out, r.expected ? r.expected : r.existing) << label;
    }
    EXPECT_EQ(BuildJobFileName(nullptr, 64, L"job", 3, 1, 0), 0);
    // The arguments are checked before any of them is read, so null pointers with size 0 only give
    // 0.
    EXPECT_EQ(BuildJobFileName(nullptr, 0, nullptr, 3, 1, 0), 0);
    wchar_t full[8];
    std::wmemset(full, L'x', 8); // no terminating zero within the size
    // The scan stops at the given size and finds no end to append at.
    EXPECT_EQ(BuildJobFileName(full, 8, L"j", 1, 1, 0), 0);
}

TEST(ModuleNaming, TempFolderAndThumbnailPath)
{
    plat::test::TempRoot root;
    wchar_t* folder = GetTempFolder();
    ASSERT_NE(folder, nullptr);
    // The temp folder must follow the test root, which keeps the thumbnail paths inside it.
    EXPECT_EQ(plat::ToUtf8(folder), root.tmp().string()); // without its trailing '/'
    FreeTempFolder(folder);
    FreeTempFolder(nullptr);

    wchar_t out[300] = {};
    // The type is fixed at 3 for thumbnails, hence the "_thumb_gl" suffix; number 2 goes in front
    // of it.
    ASSERT_EQ(BuildTempThumbnailPath(out, std::size(out), L"job", 3, 2), 1);
    EXPECT_EQ(plat::ToUtf8(out), (root.tmp() / "job_2_thumb_gl.qelkpx2").string());

    // The length and the zero together are the smallest size that works; one less must fail.
    const std::size_t exact = std::wcslen(out) + 1;
    wchar_t small[300] = {};
    EXPECT_EQ(BuildTempThumbnailPath(small, exact - 1, L"job", 3, 2), 0);
    EXPECT_EQ(BuildTempThumbnailPath(small, exact, L"job", 3, 2), 1);
    // A count of 0 and a negative number are refused by BuildJobFileName, and the path function
    // passes the failure on.
    EXPECT_EQ(BuildTempThumbnailPath(small, std::size(small), L"job", 0, 2), 0);
    EXPECT_EQ(BuildTempThumbnailPath(small, std::size(small), L"job", 3, -2), 0);
}

TEST(ModuleNaming, SiblingsResolveBesideALoadedLibrary)
{
    plat::test::TempRoot root;
    const fs::path drv = root.path() / "drv";
    PlaceProbe(drv);
    // The same sibling binary is placed under the names of ids 18 and 22, the second in the
    // packaging subfolder.
    Place(kNamingDir / "qel_naming_sibling.so", drv, "qelkpx2ab.so");
    Place(kNamingDir / "qel_naming_sibling.so", drv, "qelkpx2packaging/qelkpx2tesselmng.so");
    const std::string folder = drv.string() + "/";

    wchar_t out[300] = {};
    {
        // The block ends the probe's life before the last check, which needs the library unloaded.
        Probe probe(drv);
        // Only the caller has to be loaded. The files of ids 11 and 10 were not placed, yet their
        // paths are built, as the target's existence is not tested. The empty name of id 17 gives
        // the folder itself.
        struct Row {
            int target;
            const char* expected; // null: fails
        } rows[] = {
            {11, "qelkpx2log.dll"},
            {22, "qelkpx2packaging/qelkpx2tesselmng.dll"},
            {10, "qelkpx2dp.exe"},
            {17, ""},
            {25, nullptr},
        };
        for (const auto& r : rows) {
            // Id 16 is the probe's own name in the table, so the folder is the one it was loaded
            // from.
            EXPECT_EQ(probe.GetModulePath(16, r.target, out, std::size(out)), r.expected ? 1 : 0) << r.target;
            if (r.expected) {
                EXPECT_EQ(plat::ToUtf8(out), folder + r.expected) << r.target;
            }
        }
        // Loading siblings by id, also from the packaging subfolder.
        EXPECT_EQ(probe.CallSibling(18), 42);
        // A name with a '/' in it must resolve below the caller's folder.
        EXPECT_EQ(probe.CallSibling(22), 42);
        EXPECT_EQ(probe.CallSibling(28), -1); // not there

        // Any module of the process may ask for the loaded data-model library's siblings.
        ASSERT_EQ(GetModulePath(16, 28, out, std::size(out)), 1);
        EXPECT_EQ(plat::ToUtf8(out), folder + "qelkpx2kvr.dll");
        ASSERT_EQ(GetModuleFolder(16, out, std::size(out)), 1);
        EXPECT_EQ(plat::ToUtf8(out), folder);

        // A caller whose module is not loaded has no folder (no fall-back to the program's).
        for (int caller : {9, 14, 17, 25}) {
            EXPECT_EQ(GetModulePath(caller, 11, out, std::size(out)), 0) << caller;
            EXPECT_STREQ(out, L"") << caller;
            EXPECT_EQ(GetModuleFolder(caller, out, std::size(out)), 0) << caller;
        }
    }
    // With the probe gone, the name of id 16 finds no module any more.
    EXPECT_EQ(GetModulePath(16, 11, out, std::size(out)), 0); // unloaded again
}

TEST(ModuleNaming, FoldersWithDotsKeepTheirFullPath)
{
    plat::test::TempRoot root;
    // Dots in folder names must not be mistaken for the start of a file extension, neither when
    // the module is loaded nor when its path is cut.
    const fs::path drv = root.path() / ".local" / "share" / "qel.drv-2.1" / "bin";
    PlaceProbe(drv);
    Probe probe(drv);
    const std::string folder = drv.string() + "/";
    wchar_t out[400] = {};
    ASSERT_EQ(GetModuleFolder(16, out, std::size(out)), 1);
    EXPECT_EQ(plat::ToUtf8(out), folder);
    // The probe's own copy must give the same folder as the program's copy above.
    ASSERT_EQ(probe.GetModuleFolder(16, out, std::size(out)), 1);
    EXPECT_EQ(plat::ToUtf8(out), folder);
    ASSERT_EQ(GetModulePath(16, 11, out, std::size(out)), 1);
    EXPECT_EQ(plat::ToUtf8(out), folder + "qelkpx2log.dll");
    // Language 1 adds "DE_DE" and ".chm" to the folder and the common prefix.
    ASSERT_EQ(GetHelpFilePath(16, 1, out, std::size(out)), 1);
    EXPECT_EQ(plat::ToUtf8(out), folder + "qelkpx2DE_DE.chm");
}

TEST(ModuleNaming, PathsThatWouldBeCutFail)
{
    plat::test::TempRoot root;
    const fs::path drv = root.path() / "deep" / "the" / "driverfolder";
    PlaceProbe(drv);
    Probe probe(drv);
    // Measured with the .so name, because the loader reports the file that was really loaded.
    const std::size_t pathLength = (drv / "qelkpx2dm.so").string().size();
    // The added 1 stands for the '/' that the folder keeps.
    const std::size_t folderLength = drv.string().size() + 1;
    wchar_t out[400] = {};

    // The buffer must hold the module's full path and its zero, although the folder that remains
    // is shorter.
    EXPECT_EQ(GetModuleFolder(16, out, pathLength + 1), 1);
    EXPECT_EQ(GetModuleFolder(16, out, pathLength), 0); // the module's path itself would be cut
    EXPECT_STREQ(out, L"");
    // Cut inside "driverfolder", the path still holds an earlier '/': the folder would be
    // wrong, yet "<...>/the/qelkpx2" would fit.
    const std::size_t parentLength = drv.parent_path().string().size() + 1;
    // The 8 is "qelkpx2" with its zero. At this size the module's path is cut, so the call must
    // fail before anything is appended.
    EXPECT_EQ(GetModulePath(16, 24, out, parentLength + 8), 0);
    // Once the module's path fits, so does the result, since "qelkpx2" is shorter than
    // "qelkpx2dm.so".
    EXPECT_EQ(GetModulePath(16, 24, out, pathLength + 1), 1);
    EXPECT_EQ(plat::ToUtf8(out), drv.string() + "/qelkpx2");

    const std::size_t withLog = folderLength + 14 + 1; // "qelkpx2log.dll" and the zero
    // Makes sure that one character less still leaves room for the module's own path: the log name
    // takes 15 places with its zero, the probe's name 13. The failure below then comes from
    // appending the target.
    ASSERT_GE(withLog, pathLength + 1);
    EXPECT_EQ(GetModulePath(16, 11, out, withLog), 1);
    EXPECT_EQ(GetModulePath(16, 11, out, withLog - 1), 0);
    EXPECT_EQ(GetModulePath(16, 11, nullptr, withLog), 0);
}

TEST(ModuleNaming, HelpFilePerLanguage)
{
    plat::test::TempRoot root;
    const fs::path drv = root.path() / "drv";
    PlaceProbe(drv);
    Probe probe(drv);
    // Numbers 0 to 19 are the whole table; 20, 42 and -1 lie outside it and fall back to EN_US.
    struct Row {
        int language;
        const char* code;
    } rows[] = {
        {0, "CS_CZ"}, {1, "DE_DE"}, {2, "DA_DK"}, {3, "ES_ES"}, {4, "FI_FI"}, {5, "FR_FR"}, {6, "HU_HU"},
        {7, "IT_IT"}, {8, "JA_JP"}, {9, "KO_KR"}, {10, "NL_NL"}, {11, "NO_NO"}, {12, "PL_PL"}, {13, "PT_PT"},
        {14, "RU_RU"}, {15, "SV_SE"}, {16, "EN_US"}, {17, "EN_US"}, {18, "ZH_CN"}, {19, "ZH_TW"},
        {20, "EN_US"}, {42, "EN_US"}, {-1, "EN_US"},
    };
    wchar_t out[300] = {};
    for (const auto& r : rows) {
        // Each call rebuilds the path from the start, so out can be reused without clearing it.
        ASSERT_EQ(GetHelpFilePath(16, r.language, out, std::size(out)), 1) << r.language;
        EXPECT_EQ(plat::ToUtf8(out), drv.string() + "/qelkpx2" + r.code + ".chm") << r.language;
    }
    // The language code may still be written to out, but the result has to report the missing
    // folder.
    EXPECT_EQ(GetHelpFilePath(9, 1, out, std::size(out)), 0); // caller not loaded
    // One character less still holds the module's path and the prefix, so just the last append
    // fails.
    const std::size_t exact = drv.string().size() + std::string("/qelkpx2DE_DE.chm").size() + 1;
    EXPECT_EQ(GetHelpFilePath(16, 1, out, exact), 1);
    EXPECT_EQ(GetHelpFilePath(16, 1, out, exact - 1), 0); // no room for the code
}

TEST(ModuleNaming, TheProgramResolvesItsOwnId)
{
    plat::test::TempRoot root;
    // The program asks by a fixed module id, so the name it runs under decides whether the lookup
    // finds it.
    struct Row {
        const char* programName;
        bool resolves;
    } rows[] = {{"qelkpx2dp", true}, {"otherprog", false}};
    for (const auto& r : rows) {
        const fs::path drv = root.path() / r.programName;
        const fs::path program = Place(kNamingDir / "qel_naming_probe_exe", drv, r.programName);
        // Placed in both rows, so a missing logging library cannot be the reason why the second
        // row stays unbound.
        PlaceLogLibrary(drv);
        // Both rows share the root's temp folder; a log left by the first would break the check
        // that the second writes none.
        fs::remove(root.tmp() / "qel_kpx2.log");
        // Setting the level on the command line limits it to the started program.
        const std::string output = plat::test::CaptureShell("QEL_MORVO_LOG=1 '" + program.string() + "'");
        if (r.resolves) {
            // The program prints the result before the text, so "path 1" is followed by the full
            // path.
            EXPECT_NE(output.find("path 1 " + drv.string() + "/qelkpx2log.dll\n"), std::string::npos) << output;
            EXPECT_NE(output.find("folder 1 " + drv.string() + "/\n"), std::string::npos) << output;
            EXPECT_NE(output.find("bound 1\n"), std::string::npos) << output;
            const std::string log = plat::test::CaptureShell(
                "iconv -f UTF-16LE -t UTF-8 '" + (root.tmp() / "qel_kpx2.log").string() + "'");
            EXPECT_NE(log.find(" -  <DocProc> probe program line 10\r\n"), std::string::npos) << log;
        } else {
            // Under another name the program's module id names no loaded module.
            EXPECT_NE(output.find("path 0 \n"), std::string::npos) << output;
            // The client finds the logging library through the same module lookup, so it stays
            // unbound when that fails.
            EXPECT_NE(output.find("bound 0\n"), std::string::npos) << output;
            EXPECT_FALSE(fs::exists(root.tmp() / "qel_kpx2.log"));
        }
    }
}
