// Media queries of the device configuration and the per-job DEVMODE file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "DeviceTestSupport.h"
#include "device/DeviceConfig.h"
#include "device/DeviceExceptions.h"
#include "device/XmlManagerLock.h"
#include "devmode/DevMode.h"
#include "plat/Text.h"

using namespace vexa;
using Ids = std::vector<std::int32_t>;

namespace {

class DeviceConfigTest : public devtest::DeviceTest {
protected:
    std::unique_ptr<DeviceConfig> Connected(const wchar_t* host)
    {
        InstallBackchannel();
        auto config = std::make_unique<DeviceConfig>(AddModelPrinter(L"QW7000").c_str(), nullptr, true);
        config->connect(host, 17);
        return config;
    }
};

} // namespace

TEST_F(DeviceConfigTest, MediaSizeAndTypeListsFollowTheFeeders)
{
    auto config = Connected(L"rolls-and-tray"); // ROLL_2 A1, ROLL_1 A0 (condition 2), TRAY_1 A4 (empty)
    EXPECT_FALSE(config->getNonStandardFeederSeen());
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

TEST_F(DeviceConfigTest, DynamicListsComeFromTheCatalogue)
{
    auto config = Connected(L"folder");
    const auto& sizes = config->getDynamicMediaSizesForMediaType(0, false, 0);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(std::wstring(sizes[0]->getQjtName()), L"E_PLUS");
    const auto& media = config->getDynamicMediaTypesForDynamicMediaSize(sizes[0], false, 0);
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(std::wstring(media[0]->getQjtName()), L"PLAIN_PAPER");
    EXPECT_EQ(config->getMediaSizesForDynamicMediaType(media[0], false, 0), (Ids { 2 }));
    const Media other(L"Other", L"PLAIN_PAPER", false, false, {});
    EXPECT_TRUE(config->getMediaSizesForDynamicMediaType(&other, false, 0).empty());
}

TEST_F(DeviceConfigTest, ConnectDoesNothingWhenNotEnabled)
{
    InstallBackchannel();
    DeviceConfig config(AddModelPrinter(L"QW7000").c_str(), nullptr, false);
    config.connect(L"roll-only", 17);
    ASSERT_EQ(config.dynamicDeviceConfig().getFeeders().size(), 1u); // the document's manual feed
    EXPECT_EQ(config.dynamicDeviceConfig().getFeeders()[0]->getKind(), 2);
}

TEST_F(DeviceConfigTest, MissingDocumentFailsConstruction)
{
    const std::wstring printer = AddPrinter(m_root->path() / "none.xml");
    EXPECT_THROW(DeviceConfig(printer.c_str(), nullptr, true), XmlManagerConstructionFailure);
}

TEST(DevModeFile, OnlyWholeDevModesOfThisDriverAreRead)
{
    plat::test::TempRoot root;
    const std::wstring folder = plat::FromUtf8(root.path().string());
    std::vector<std::uint8_t> good(devmode::kCopySize, 0);
    std::memcpy(good.data() + offsetof(PlotDevMode, signature), &devmode::kSignature, 4);
    std::vector<std::uint8_t> unsigned_(devmode::kCopySize, 0);
    std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 300);
    std::vector<std::uint8_t> longer(good);
    longer.resize(devmode::kTotalSize, 0x5a);
    const struct {
        const char* name;
        int job;
        const std::vector<std::uint8_t>* content; // null: no file
        bool read;
    } rows[] = {
        { "good", 1, &good, true },
        { "full size", 2, &longer, true },
        { "no file", 3, nullptr, false },
        { "empty", 4, nullptr, false },
        { "short", 5, &shortFile, false },
        { "without signature", 6, &unsigned_, false },
        { "negative job", -1, &good, false },
    };
    for (const auto& row : rows) {
        const std::string file = (root.path() / ("job_" + std::to_string(row.job) + "_dm.qelkpx2")).string();
        if (row.content) {
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(row.content->data()), static_cast<std::streamsize>(row.content->size()));
        } else if (std::string(row.name) == "empty") {
            std::ofstream out(file, std::ios::binary);
        }
        if (row.read) {
            DevModeFile devMode(L"job", folder.c_str(), row.job);
            EXPECT_EQ(devMode.devMode(), *row.content) << row.name;
        } else {
            EXPECT_THROW(DevModeFile(L"job", folder.c_str(), row.job), ConversionFileToDevModeFailure) << row.name;
        }
    }
}

TEST(XmlManagerLock, ReleasesTheMutexWhenTheDocumentIsRefused)
{
    plat::test::TempRoot root;
    EXPECT_THROW(XmlManagerLock((root.path() / "missing.xml").wstring()), XmlManagerConstructionFailure);
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> kept;
    {
        XmlManagerLock lock(devtest::ModelDocument(L"TC76").wstring());
        kept = lock.getPrinterSettings();
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetFixedSettings()->GetMaxPrinterWidthInInch(), 24); // still valid after the lock
}
