// Media queries of the device configuration and the per-job DEVMODE file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "DeviceTestSupport.h"
#include "device/DevModeFile.h"
#include "device/DeviceConfig.h"
#include "device/DeviceExceptions.h"
#include "device/XmlManagerLock.h"
#include "devmode/DevMode.h"
#include "plat/Text.h"

using namespace vexa;
namespace fs = std::filesystem;
using Ids = std::vector<std::int32_t>;

namespace {

class DeviceConfigTest : public devtest::DeviceTest {
protected:
    // Installs the backchannel before connecting, so that connect finds the test device that the
    // host name selects. The third constructor argument enables the connection; with false,
    // connect does nothing.
    std::unique_ptr<DeviceConfig> Connected(const wchar_t* host)
    {
        InstallBackchannel();
        auto config = std::make_unique<DeviceConfig>(AddModelPrinter(L"QW7000").c_str(), nullptr, true);
        config->connect(host, 17);
        return config;
    }
};

} // namespace

// The expected lists keep the feeder order: ROLL_2 gives size 4 and type 73, ROLL_1 size 3 and
// type 2, TRAY_1 size 7 and type 4. A 0 as media type or size sets no restriction.
TEST_F(DeviceConfigTest, MediaSizeAndTypeListsFollowTheFeeders)
{
    auto config = Connected(L"rolls-and-tray"); // ROLL_2 A1, ROLL_1 A0 (condition 2), TRAY_1 A4 (empty)
    // Has to be read before the queries: the same flag is expected to be true after them.
    EXPECT_FALSE(config->getNonStandardFeederSeen());
    // From the full list { 4, 3, 7 }, usable drops the empty tray's 7 and SkipCondition2 drops
    // ROLL_1's 3. Type 73 leaves only ROLL_2's 4, and the unknown type 99 gives an empty list, not
    // an error.
    const struct {
        std::int32_t mediaType;
        bool usable;
        std::int32_t flags;
        Ids sizes;
    } rows[] = {
        { 0, false, 0, { 4, 3, 7 } },
        { 0, true, 0, { 4, 3 } },
        { 0, false, DeviceConfig::SkipCondition2, { 4, 7 } },
        { 73, false, 0, { 4 } },
        { 99, false, 0, {} },
    };
    for (const auto& row : rows)
        EXPECT_EQ(config->getMediaSizesForMediaType(row.mediaType, row.usable, row.flags), row.sizes)
            << row.mediaType << " " << row.usable << " " << row.flags;
    EXPECT_TRUE(config->getNonStandardFeederSeen());
    EXPECT_EQ(config->getMediaTypesForMediaSize(0, false, 0), (Ids { 73, 2, 4 }));
    EXPECT_EQ(config->getMediaTypesForMediaSize(7, false, 0), (Ids { 4 }));
    EXPECT_TRUE(config->isMediaSizeAvailable(7));
    EXPECT_FALSE(config->isMediaSizeAvailable(5));
    // No catalogue: no dynamic sizes or types, and never a null entry.
    EXPECT_TRUE(config->getDynamicMediaSizesForMediaType(0, false, 0).empty());
    EXPECT_TRUE(config->getDynamicMediaTypesForMediaSize(0, false, 0).empty());
}

// Either flag alone removes the polyester (10) from the A0 list, and both together give the same {
// 3 }.
TEST_F(DeviceConfigTest, FoldCheckTakesPrecedenceOverTheTdtCheck)
{
    auto config = Connected(L"film"); // plain paper (3) and polyester 4.5 mil (10), both A0
    const struct {
        std::int32_t flags;
        Ids types;
    } rows[] = { { 0, { 3, 10 } }, { DeviceConfig::FoldableOnly, { 3 } }, { DeviceConfig::TDTableOnly, { 3 } },
        { DeviceConfig::FoldableOnly | DeviceConfig::TDTableOnly, { 3 } } };
    for (const auto& row : rows)
        EXPECT_EQ(config->getMediaTypesForMediaSize(3, false, row.flags), row.types) << row.flags;
}

// Both media are listed under size 2, the custom size. Without a flag both are returned, which
// shows that it is the fold check that removes 10.
TEST_F(DeviceConfigTest, FoldCheckRefusesAnUnfoldableMediumOfACustomWidth)
{
    auto config = Connected(L"custom-film"); // plain paper (3) and polyester 4.5 mil (10), both 24 in custom
    EXPECT_EQ(config->getMediaTypesForMediaSize(2, false, 0), (Ids { 3, 10 }));
    EXPECT_EQ(config->getMediaTypesForMediaSize(2, false, DeviceConfig::FoldableOnly), (Ids { 3 }));
}

TEST_F(DeviceConfigTest, DynamicListsComeFromTheCatalogue)
{
    auto config = Connected(L"folder");
    const auto& sizes = config->getDynamicMediaSizesForMediaType(0, false, 0);
    // Stops the test here if the list is not as expected, since the next line indexes it.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(std::wstring(sizes[0]->getQjtName()), L"E_PLUS");
    // Passes on the catalogue entry from the first query, so the two dynamic lists are checked
    // against each other.
    const auto& media = config->getDynamicMediaTypesForDynamicMediaSize(sizes[0], false, 0);
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(std::wstring(media[0]->getQjtName()), L"PLAIN_PAPER");
    EXPECT_EQ(config->getMediaSizesForDynamicMediaType(media[0], false, 0), (Ids { 2 }));
    // Carries the same PLAIN_PAPER string as the catalogue medium but is a different object with
    // another first name; that string alone must not be enough to match.
    const Media other(L"Other", L"PLAIN_PAPER", false, false, {});
    EXPECT_TRUE(config->getMediaSizesForDynamicMediaType(&other, false, 0).empty());
}

// The backchannel is installed all the same, so the missing roll is due to the false argument and
// not to an absent device. The one feeder, kind 2, is what the document state adds for manual
// feed.
TEST_F(DeviceConfigTest, ConnectDoesNothingWhenNotEnabled)
{
    InstallBackchannel();
    DeviceConfig config(AddModelPrinter(L"QW7000").c_str(), nullptr, false);
    config.connect(L"roll-only", 17);
    ASSERT_EQ(config.dynamicDeviceConfig().getFeeders().size(), 1u); // the document's manual feed
    EXPECT_EQ(config.dynamicDeviceConfig().getFeeders()[0]->getKind(), 2);
}

// The document state's load catches this exception itself, so the one expected here has to come
// out of another step of the construction.
TEST_F(DeviceConfigTest, MissingDocumentFailsConstruction)
{
    const std::wstring printer = AddPrinter(m_root->path() / "none.xml");
    EXPECT_THROW(DeviceConfig(printer.c_str(), nullptr, true), XmlManagerConstructionFailure);
}

// The per-job file comes from outside: only a plain file of this driver's DEVMODE, named by a
// file stem inside the folder, is read; anything else fails at once (a FIFO never blocks).
TEST(DevModeFile, OnlyPlainFilesHoldingThisDriversDevModeAreRead)
{
    plat::test::TempRoot root;
    const fs::path folder = root.path() / "data";
    fs::create_directories(folder / "sub");
    const std::wstring folderText = plat::FromUtf8(folder.string());
    using Bytes = std::vector<std::byte>;
    // The smallest accepted content: dmSize plus dmDriverExtra announces kCopySize bytes, and
    // signature and version are the driver's own. The bad variants below start from it, so each is
    // refused for its one change.
    const Bytes good = [] {
        PlotDevMode dm {};
        dm.dmPublic.dmSize = devmode::kPublicSize;
        dm.dmPublic.dmDriverExtra = static_cast<plat::WORD>(devmode::kCopySize - devmode::kPublicSize);
        dm.signature = devmode::kSignature;
        dm.version = devmode::kPrivateVersion;
        Bytes bytes(sizeof dm);
        std::memcpy(bytes.data(), &dm, sizeof dm);
        return bytes;
    }();
    // Alters one copy of the good bytes. The structure is copied out and back with memcpy because
    // a byte vector should not be accessed as a PlotDevMode directly.
    auto changed = [&good](auto change) {
        Bytes bytes = good;
        PlotDevMode dm;
        std::memcpy(&dm, bytes.data(), sizeof dm);
        change(dm);
        std::memcpy(bytes.data(), &dm, sizeof dm);
        return bytes;
    };
    // The filler 0x5a makes the tail recognisable: the "full size" row expects these bytes back
    // too, not just the good part in front.
    Bytes longer = good;
    longer.resize(devmode::kTotalSize, std::byte { 0x5a });
    // Keeps the good header and grows to 204800 bytes, so only the size can be the reason for
    // refusal.
    Bytes huge = good;
    huge.resize(200 * 1024);
    const fs::path outside = root.path() / "elsewhere_1_dm.qelkpx2";
    auto write = [](const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Good files are put where the link, "sub/x" and "../x" lead. Their rows therefore fail
    // because of the link or the name, not because nothing is there.
    write(outside, good);
    write(folder / "sub" / "x_1_dm.qelkpx2", good);
    write(root.path() / "x_1_dm.qelkpx2", good);

    enum Kind { File, Link, Fifo, Folder, Nothing };
    // kind says what is created at the expected path, and read whether DevModeFile has to accept
    // it. Job 0 is a valid number, -1 is not.
    const struct {
        const char* name;
        const wchar_t* base;
        int job;
        Kind kind;
        Bytes content;
        bool read;
    } rows[] = {
        { "good", L"job", 1, File, good, true },
        { "full size", L"job", 2, File, longer, true },
        { "no file", L"job", 3, Nothing, {}, false },
        { "empty", L"job", 4, File, {}, false },
        { "short", L"job", 5, File, Bytes(good.begin(), good.begin() + 300), false },
        { "without signature", L"job", 6, File, changed([](PlotDevMode& dm) { dm.signature = 0; }), false },
        { "foreign version", L"job", 7, File, changed([](PlotDevMode& dm) { dm.version = 2; }), false },
        { "announced beyond the file", L"job", 8, File,
            changed([](PlotDevMode& dm) { dm.dmPublic.dmDriverExtra = 30000; }), false },
        { "larger than any DEVMODE", L"job", 9, File, huge, false },
        { "link to a good file", L"job", 10, Link, {}, false },
        { "pipe", L"job", 11, Fifo, {}, false },
        { "folder", L"job", 12, Folder, {}, false },
        { "job 0", L"job", 0, File, good, true },
        { "negative job", L"job", -1, Nothing, {}, false },
        { "parent folder", L"../x", 1, Nothing, {}, false },
        { "sub folder", L"sub/x", 1, Nothing, {}, false },
        { "backslash", L"sub\\x", 1, Nothing, {}, false },
        { "control character", L"x\n", 1, Nothing, {}, false },
        { "empty base name", L"", 1, Nothing, {}, false },
        { "no base name", nullptr, 1, Nothing, {}, false },
    };
    for (const auto& row : rows) {
        // Adds the row's name to a failure message, as all rows share the same checks.
        SCOPED_TRACE(row.name);
        // Builds the name the class is expected to use, such as job_1_dm.qelkpx2 for base "job"
        // and job 1. A null base is replaced only for this path; the constructor below still
        // receives null.
        const fs::path file = folder / (plat::ToUtf8(row.base ? row.base : L"") + "_" + std::to_string(row.job) + "_dm.qelkpx2");
        switch (row.kind) {
        case File: write(file, row.content); break;
        case Link: fs::create_symlink(outside, file); break;
        // Nothing opens the pipe for writing, so a blocking open for reading would hang the test
        // instead of failing it.
        case Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
        case Folder: fs::create_directory(file); break;
        case Nothing: break;
        }
        if (row.read) {
            DevModeFile devMode(row.base, folderText.c_str(), row.job);
            // The content must come back byte for byte, with the full path of the file beside it.
            EXPECT_EQ(devMode.devMode(), row.content);
            EXPECT_EQ(devMode.path(), plat::FromUtf8(file.string()));
        } else {
            EXPECT_THROW(DevModeFile(row.base, folderText.c_str(), row.job), ConversionFileToDevModeFailure);
        }
    }
    // A good file for job 1 exists in the folder by now, so these two fail because of the null or
    // empty folder.
    EXPECT_THROW(DevModeFile(L"job", nullptr, 1), ConversionFileToDevModeFailure);
    EXPECT_THROW(DevModeFile(L"job", L"", 1), ConversionFileToDevModeFailure);
}

// The mutex is already held when the missing document makes the constructor throw. It has to be
// released on that way out, or the second lock below would wait for ever on the same thread.
TEST(XmlManagerLock, ReleasesTheMutexWhenTheDocumentIsRefused)
{
    plat::test::TempRoot root;
    EXPECT_THROW(XmlManagerLock((root.path() / "missing.xml").wstring()), XmlManagerConstructionFailure);
    // Declared outside the block so that it outlives the lock: the smart pointer keeps the
    // settings alive after the manager is destroyed.
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> kept;
    {
        XmlManagerLock lock(devtest::ModelDocument(L"TC76").wstring());
        kept = lock.getPrinterSettings();
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetFixedSettings()->GetMaxPrinterWidthInInch(), 24); // still valid after the lock
}
