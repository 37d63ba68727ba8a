// The device-settings page's element tree over printers of shipped models whose device
// configuration a fixture printer of the back-channel stand-in answers: the description's
// finisher lines by model, the texts a missing translation leaves empty, and the rows the fill
// writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "dsui/DeviceSettingsPage.h"
#include "dsui/ElementTree.h"
#include "kvr/IKVR.h"
#include "plat/Text.h"

namespace fs = std::filesystem;

namespace {

class ElementTreeTest : public dsuitest::ConfigFixture<> {
protected:
    ElementTreeTest() { m_texts.language = 0; }

    // A new printer of `model` connected to a fixture printer of these lines.
    vexa::PrinterConfig& ConnectTo(const std::wstring& model, const std::string& fixture)
    {
        const fs::path folder = Root() / "fixtures";
        fs::create_directories(folder);
        std::ofstream(folder / "device.printer") << "printerState=2\n" << fixture;
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", folder.c_str(), 1);
        if (!m_installed)
            InstallBackchannel();
        m_installed = true;
        m_device = std::make_unique<vexa::PrinterConfig>(AddModelPrinter(model).c_str(), nullptr, true, false, false);
        m_device->connect(L"device");
        return *m_device;
    }

    // The caller's rows filled from the element tree as the exports fill them.
    void Fill(vexa::PrinterConfig& config, std::vector<dsui::DeviceSettingsItem>& rows)
    {
        dsui::DeviceSettingsPage page {};
        page.itemRows = rows.data();
        page.itemCount = static_cast<std::uint32_t>(rows.size());
        dsui::DeviceSettingsGroup root(config, m_texts);
        dsui::FillTool fill(page);
        fill.visit(root);
        for (const auto& child : root.children())
            child->accept(fill);
    }

    // The rows of every element, filled as the exports fill them.
    std::map<std::wstring, std::pair<std::wstring, int>> Rows(vexa::PrinterConfig& config)
    {
        const wchar_t* ids[] = { L"DEVICE_SETTINGS_GROUP_ID", L"PRINTER_HOSTNAME_GROUP_ID", L"PRINTER_HOSTNAME_BTN_ID",
            L"PRINTER_HOSTNAME_TEXT_ID", L"PRINTER_CONFIG_GROUP_ID", L"PRINTER_CONFIG_BTN_ID",
            L"PRINTER_CONFIG_DESC_ID" };
        std::vector<dsui::DeviceSettingsItem> rows(std::size(ids));
        for (std::size_t r = 0; r < rows.size(); ++r)
            dsui::CopyPageText(ids[r], rows[r].elementId);
        Fill(config, rows);
        std::map<std::wstring, std::pair<std::wstring, int>> shown;
        for (std::size_t r = 0; r < rows.size(); ++r)
            shown[ids[r]] = { plat::ReadUtf16Field(rows[r].elementText, dsui::PageTextUnits),
                static_cast<int>(rows[r].elementEnabled) };
        return shown;
    }

    bool m_installed { false };
    std::unique_ptr<vexa::PrinterConfig> m_device;
};

// The part of the description after the feeders: the external finishers (only for models
// outside the command-protocol ranges), then belt, reinforce-strip and punching units for every
// model. Fixture order: twoTray, cdt, punch, reinforce, fold, tdt.
TEST_F(ElementTreeTest, FinisherLinesByModel)
{
    const std::wstring none = L"\t<text.general.printerstatus.0>\r\n";
    const std::wstring units = L"\t<text.configurePrintSystemInformation.beltUnit>\r\n"
                               L"\t<text.configurePrintSystemInformation.REINFORCE_STRIP>\r\n"
                               L"\t<text.configurePrintSystemInformation.PUNCHING>\r\n";
    const struct {
        const wchar_t* model;
        const char* fixture;
        std::wstring finishers; // the block, empty when the model has none
        std::wstring units;
        bool tdtAndFold = false; // the printer configuration's TDT and fold abilities
    } cases[] = {
        // TC76 (model code 62): no external-finishers block, the units still shown.
        { L"TC76", "finishing=1,1,1,1,0,0\nbelts=2\n", L"", units },
        { L"TC76", "finishing=0,0,0,0,0,0\n", L"", L"" },
        // QW7000 (code 6): the two-tray stacker and the CDT, each on its line.
        { L"QW7000", "finishing=1,1,0,0,0,0\n",
            L"<text.deviceSettings.externalFinishers>:\r\n\t<text.outputDelivery.CDT>\r\n"
            L"\t<text.outputDelivery.DOUBLE_DECKER>\r\n",
            L"" },
        { L"QW7000", "finishing=0,0,1,1,0,0\nbelts=1\n", L"<text.deviceSettings.externalFinishers>:\r\n" + none,
            units },
        // A folder and a TDT, before the CDT.
        { L"QW7000", "finishing=0,1,0,0,1,1\nfolderKind=3\n",
            L"<text.deviceSettings.externalFinishers>:\r\n\t<text.outputDelivery.TDT>\r\n"
            L"\t<text.outputDelivery.Folder>\r\n\t<text.outputDelivery.CDT>\r\n",
            L"", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.model) + " " + c.fixture);
        vexa::PrinterConfig& config = ConnectTo(c.model, c.fixture);
        ASSERT_EQ(config.GetTDTAbility(), c.tdtAndFold);
        ASSERT_EQ(config.GetFoldAbility(), c.tdtAndFold);
        const std::wstring description = dsui::DeviceDescription(config, m_texts);
        const auto end = description.find(L"\r\n\r\n", description.find(L"\t") + 1);
        ASSERT_NE(end, std::wstring::npos) << plat::ToUtf8(description);
        EXPECT_EQ(description.substr(end + 4), c.finishers + c.units) << plat::ToUtf8(description);
    }
}

// The roll and tray labels follow their number from just after the first "}", or whole.
TEST_F(ElementTreeTest, CountLabelsAfterTheirNumber)
{
    const struct {
        const wchar_t* rolls;
        const wchar_t* trays;
        std::wstring line;
    } cases[] = {
        { L"{0} rolls", L"{0}} trays", L"1 rolls - 1} trays" },
        { L"Rolls", L"{0 trays", L"1Rolls - 1{0 trays" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::ToUtf8(c.rolls));
        m_texts.given[L"text.configurePrintSystemInformation.Rolls"] = c.rolls;
        m_texts.given[L"text.configurePrintSystemInformation.Trays"] = c.trays;
        vexa::PrinterConfig& config = ConnectTo(L"TC76",
            "media=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
            "media=sheet|sheet-80|Sheet paper|18|0|5|A4|A4 sheet|21000|29700||\n"
            "feeder=1,1,1,0,0,1,plain\nfeeder=2,1,3,0,5,0,sheet\n");
        ASSERT_EQ(config.GetRollFeederCount(), 1);
        ASSERT_EQ(config.GetCutSheetFeederCount(), 1);
        const std::wstring description = dsui::DeviceDescription(config, m_texts);
        const std::wstring head = L"\r\n<text.deviceSettings.feedDefinition>:\r\n\t";
        ASSERT_EQ(description.rfind(head, 0), 0u) << plat::ToUtf8(description);
        EXPECT_EQ(description.substr(head.size(), description.find(L"\r\n", head.size()) - head.size()), c.line)
            << plat::ToUtf8(description);
    }
}

// A group whose text is missing keeps its button's text empty too, while the other group and
// the texts beside them are shown; an element text of 260 characters or more reaches its row cut
// to its first 259.
TEST_F(ElementTreeTest, MissingAndLongTexts)
{
    m_texts.missing = { L"text.deviceSettings.printerHostname" };
    m_texts.given[L"text.deviceSettings.printerConfiguration"] = std::wstring(300, L'c');
    vexa::PrinterConfig& config = ConnectTo(L"QW7000", "");
    auto rows = Rows(config);
    EXPECT_EQ(rows[L"PRINTER_HOSTNAME_GROUP_ID"].first, L"");
    EXPECT_EQ(rows[L"PRINTER_HOSTNAME_BTN_ID"].first, L"") << "the button's text is not looked up";
    EXPECT_EQ(rows[L"PRINTER_HOSTNAME_TEXT_ID"].first, L"device");
    EXPECT_EQ(rows[L"PRINTER_CONFIG_GROUP_ID"].first, std::wstring(259, L'c'));
    EXPECT_EQ(rows[L"PRINTER_CONFIG_BTN_ID"].first, L"<text.deviceSettings.configure>");
    EXPECT_EQ(rows[L"DEVICE_SETTINGS_GROUP_ID"], (std::pair<std::wstring, int> { L"", 0 }));

    m_texts.missing = { L"text.deviceSettings.printerConfiguration" };
    rows = Rows(config);
    EXPECT_EQ(rows[L"PRINTER_CONFIG_GROUP_ID"].first, L"");
    EXPECT_EQ(rows[L"PRINTER_CONFIG_BTN_ID"].first, L"");
    EXPECT_EQ(rows[L"PRINTER_HOSTNAME_BTN_ID"].first, L"<text.deviceSettings.connect>");
    EXPECT_NE(rows[L"PRINTER_CONFIG_DESC_ID"].first.find(L"<text.deviceSettings.feedDefinition>"), std::wstring::npos);
}

} // namespace

// A caller's row whose id fills the field without an ending zero matches no element and is left
// as it was; the rows before it are filled.
TEST_F(ElementTreeTest, ARowWithoutAnEndingZeroIsLeftAlone)
{
    vexa::PrinterConfig& config = ConnectTo(L"QW7000", "finishing=0,0,0,0,0,0\n");
    // The unterminated row last, so that a read past it leaves the rows' buffer.
    std::vector<dsui::DeviceSettingsItem> rows(2);
    dsui::CopyPageText(L"PRINTER_CONFIG_BTN_ID", rows[0].elementId);
    std::fill(std::begin(rows[1].elementId), std::end(rows[1].elementId), u'A');
    std::fill(std::begin(rows[1].elementText), std::end(rows[1].elementText), u'B');
    rows[1].elementEnabled = 0x00410041;
    Fill(config, rows);
    EXPECT_FALSE(plat::ReadUtf16Field(rows[0].elementText, dsui::PageTextUnits).empty());
    EXPECT_EQ(rows[1].elementEnabled, 0x00410041u);
    EXPECT_EQ(rows[1].elementText[0], u'B');
    EXPECT_EQ(rows[1].elementText[dsui::PageTextUnits - 1], u'B');
}
