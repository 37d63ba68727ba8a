// The UI definition: the binding's verdicts against xmllint and the XSD, the rules the shipped
// file keeps, and the XML manager's ids, name maps and help lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace LtXmlLib20;

namespace {

namespace fs = std::filesystem;

const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/data/ui/qelkpx2uischema.xsd";
const fs::path kShipped = fs::path(QEL_SOURCE_DIR) / "data/ui/qelkpx2uischema.xml";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Replaces the first match of `pattern` in the text.
std::string Edit(std::string text, const std::string& pattern, const std::string& replacement)
{
    return std::regex_replace(text, std::regex(pattern), replacement, std::regex_constants::format_first_only);
}

std::string Tile(const std::string& setting)
{
    return "<tile><type>DiscreteTile</type><visibility>DriverOnly</visibility><helpID>H</helpID>"
           "<settingID>" + setting + "</settingID></tile>";
}

struct Variant {
    const char* name;
    std::string xml;
    bool valid; // the verdict the schema gives
};

std::vector<Variant> Variants()
{
    const std::string shipped = ReadFile(kShipped);
    const std::string column = "<column>" + Tile("copies") + "</column>";
    return {
        { "the shipped file", shipped, true },
        { "foreign namespace", Edit(shipped, "http://www.qelkpx2.org/def/ui", "http://www.qelkpx2.org/def/other"), false },
        { "five south-west columns", Edit(shipped, "(<southWestTable>\\s*<collapsable>false</collapsable>)",
                                         "$1" + column), false },
        { "five tiles in a column", Edit(shipped, "<column>", "<column>" + Tile("copies")), false },
        { "missing collapsable", Edit(shipped, "<collapsable>false</collapsable>", ""), false },
        { "one column", Edit(shipped, "(<southEastTable>\\s*<collapsable>false</collapsable>\\s*<column>)[\\s\\S]*?</column>",
                            "$1" + Tile("copies")), false },
        { "lower-case tile kind", Edit(shipped, "DiscreteTile", "discreteTile"), false },
        { "unknown visibility", Edit(shipped, "DriverOnly", "Driver"), false },
        { "child in the target namespace", Edit(shipped, "<collapsable>false</collapsable>",
                                               "<ui:collapsable>false</ui:collapsable>"), false },
        { "tile without settingID", Edit(shipped, "<settingID>mediaSource</settingID>", ""), false },
        { "helpID after composedSettingID", Edit(shipped, "<helpID>M130244</helpID>\\s*<composedSettingID>scaling</composedSettingID>",
                                                "<composedSettingID>scaling</composedSettingID><helpID>M130244</helpID>"), false },
        { "unknown element in a tile", Edit(shipped, "<settingID>copies</settingID>", "<settingID>copies</settingID><note/>"), false },
        { "collapsable not a boolean", Edit(shipped, "<collapsable>false</collapsable>", "<collapsable>no</collapsable>"), false },
        { "collapsable with blanks", Edit(shipped, "<collapsable>false</collapsable>", "<collapsable> true </collapsable>"), true },
        { "blank before a setting id", Edit(shipped, "<settingID>copies</settingID>", "<settingID> copies</settingID>"), true },
        { "no south-east table", Edit(shipped, "<southEastTable>[\\s\\S]*</southEastTable>", ""), false },
    };
}

bool XmllintAccepts(const fs::path& file)
{
    return plat::test::RunShell("xmllint --noout --nonet --schema '" + kXsd + "' '" + file.string() + "' 2>/dev/null")
        == 0;
}

bool LoaderAccepts(const fs::path& file)
{
    try {
        CSmartPtr<ui::CUIDefinition> definition = ui::CUIDefinition::CreateInstance(L"UIDefinition");
        definition->FromXmlFile(plat::FromUtf8(file.string()), CSerializationContext::GetDefaultContext());
        return true;
    } catch (const CLtException&) {
        return false;
    }
}

TEST(UiDefinition, LoaderAgreesWithXmllint)
{
    plat::test::TempRoot root;
    for (const Variant& variant : Variants()) {
        const fs::path file = root.path() / "variant.xml";
        std::ofstream(file, std::ios::binary) << variant.xml;
        const bool expected = XmllintAccepts(file);
        EXPECT_EQ(expected, variant.valid) << variant.name << ": the schema's verdict";
        EXPECT_EQ(LoaderAccepts(file), expected) << variant.name << " (xmllint: " << expected << ")";
    }
}

// The rules of a definition written for this dialog: at most four south-west and two
// south-east columns, only settings of the id table, a composed id on each composed tile, a help
// topic on every tile.
TEST(UiDefinition, ShippedFileKeepsTheDialogsRules)
{
    XMLManager manager(plat::FromUtf8(kShipped.string()));
    CSmartPtr<ui::CUIDefinition> definition = manager.GetDefinition();
    ASSERT_TRUE(definition);
    EXPECT_LE(definition->GetSouthWestTable()->GetColumn()->GetCount(), 4);
    EXPECT_LE(definition->GetSouthEastTable()->GetColumn()->GetCount(), 2);
    int tiles = 0;
    for (const auto& table : { definition->GetSouthWestTable(), definition->GetSouthEastTable() })
        for (const CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn()) {
            EXPECT_GE(column->GetTile()->GetCount(), 1);
            EXPECT_LE(column->GetTile()->GetCount(), 4);
            for (const CSmartPtr<ui::CQelanTile> tile : *column->GetTile()) {
                ++tiles;
                EXPECT_TRUE(tile->IsValidHelpID());
                const bool composed = tile->GetType() == ui::CEnumerations::TileType_ComposedTile;
                EXPECT_EQ(tile->IsValidComposedSettingID(), composed);
                if (composed) {
                    EXPECT_NE(manager.GetSettingId(tile->GetComposedSettingID()), 0);
                }
                for (const std::wstring& id : *tile->GetSettingID())
                    EXPECT_NE(manager.GetSettingId(id), 0) << plat::ToUtf8(id);
            }
        }
    EXPECT_GT(tiles, 0);
}

TEST(UiDefinition, OptionalValuesAndClones)
{
    CSmartPtr<ui::CQelanTile> tile = ui::CQelanTile::CreateInstance(L"tile");
    EXPECT_FALSE(tile->IsValidHelpID());
    try {
        tile->GetHelpID();
        FAIL() << "no exception";
    } catch (const CLtInvalidStateException& e) {
        EXPECT_EQ(e.GetMessageW(), L"The Property GetHelpID is not valid. SetHelpID must be called first");
    }
    tile->SetValidHelpID(true);
    EXPECT_EQ(tile->GetHelpID(), L"");

    XMLManager manager(plat::FromUtf8(kShipped.string()));
    CSmartPtr<ui::CUIDefinition> source = manager.GetDefinition();
    CSmartPtr<ui::CUIDefinition> clone = source->Clone();
    clone->GetSouthWestTable()->GetColumn()->Item(0)->GetTile()->Item(0)->SetHelpID(L"changed");
    EXPECT_EQ(source->GetSouthWestTable()->GetColumn()->Item(0)->GetTile()->Item(0)->GetHelpID(), L"M130244");
    CSmartPtr<ui::CUIDefinition> shared(new ui::CUIDefinition(*source));
    shared->GetSouthWestTable()->GetColumn()->Item(0)->GetTile()->Item(0)->SetHelpID(L"shared");
    EXPECT_EQ(source->GetSouthWestTable()->GetColumn()->Item(0)->GetTile()->Item(0)->GetHelpID(), L"shared");
}

TEST(XMLManager, SettingIds)
{
    XMLManager manager(L"/nonexistent/qelkpx2uischema.xml");
    struct Row {
        const wchar_t* name;
        int id;
    };
    const Row rows[] = { { L"folding", 603 }, { L"Folding", 0 }, { L"", 0 }, { L"piroritizeAccount", 318 },
        { L"pirortiizeAccount", 0 }, { L"jobPreset", 100 }, { L"printerDefaultFoldPackageSize", 612 },
        { L"printArea", 501 }, { L"pivtrayName", 0 } };
    for (const Row& row : rows)
        EXPECT_EQ(manager.GetSettingId(row.name), row.id) << plat::ToUtf8(row.name);
    EXPECT_EQ(XMLManager::SettingIds().size(), 77u);
    for (const auto& [name, id] : XMLManager::SettingIds()) {
        EXPECT_NE(id, 500);
        EXPECT_NE(id, 602);
    }
}

TEST(XMLManager, NameMaps)
{
    EXPECT_EQ(XMLManager::ToUiSettingName(L"copies"), L"");
    EXPECT_EQ(XMLManager::ToUiSettingName(L"outputDelivery"), L"");
    EXPECT_EQ(XMLManager::ToUiSettingName(L"mediaDeposit"), L"outputDelivery");
    EXPECT_EQ(XMLManager::ToUiSettingName(L"bindingEdgeSize"), L"bindingEdge");
    EXPECT_EQ(XMLManager::ToUiSettingName(L""), L"");
    EXPECT_EQ(XMLManager::GetMediaSettingName(L"foldMethod"), L"");
    EXPECT_EQ(XMLManager::GetMediaSettingName(L"folding"), L"mediaDeposit");
    EXPECT_EQ(XMLManager::GetMediaSettingName(L"mediaSize"), L"mediaSize");
    EXPECT_EQ(XMLManager::GetMediaSettingName(L""), L"");
}

TEST(XMLManager, HelpLookup)
{
    plat::test::TempRoot root;
    const auto tile = [](const std::string& type, const std::string& help, const std::vector<std::string>& ids,
                          const std::string& composed = "") {
        std::string s = "<tile><type>" + type + "</type><visibility>DriverOnly</visibility><helpID>" + help + "</helpID>";
        if (!composed.empty())
            s += "<composedSettingID>" + composed + "</composedSettingID>";
        for (const auto& id : ids)
            s += "<settingID>" + id + "</settingID>";
        return s + "</tile>";
    };
    const std::string xml = "<ui:UIDefinition xmlns:ui=\"http://www.qelkpx2.org/def/ui\">"
                            "<southWestTable><collapsable>true</collapsable>"
                            "<column>" + tile("ComposedTile", "C", { "scaleXCustom", "copies" }, "scaling") + "</column>"
                            "<column>" + tile("DiscreteTile", "D", { "rotation", "alignment" })
        + tile("DiscreteTile", "SW", { "mediaType" }) + "</column></southWestTable>"
                            "<southEastTable><collapsable>false</collapsable>"
                            "<column>" + tile("DiscreteTile", "SE", { "mediaType" }) + "</column>"
                            "<column>" + tile("BooleanTile", "B", { "mirror" }) + "</column></southEastTable>"
                            "</ui:UIDefinition>";
    const fs::path file = root.path() / "ui.xml";
    std::ofstream(file, std::ios::binary) << xml;
    ASSERT_TRUE(XmllintAccepts(file));
    XMLManager manager(plat::FromUtf8(file.string()));
    struct Row {
        const wchar_t* name;
        const wchar_t* help;
    };
    const Row rows[] = { { L"scaling", L"C" }, { L"scaleXCustom", L"" }, { L"copies", L"" }, { L"rotation", L"D" },
        { L"alignment", L"" }, { L"mediaType", L"SW" }, { L"mirror", L"B" }, { L"unknown", L"" } };
    for (const Row& row : rows)
        EXPECT_EQ(XMLManager::FindHelpId(row.name, manager.GetDefinition()), row.help) << plat::ToUtf8(row.name);
    EXPECT_EQ(XMLManager::FindHelpId(L"copies", nullptr), L"");
}

struct Line {
    std::wstring caller;
    std::wstring message;
};
std::vector<Line> g_lines;
plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT)
{
    g_lines.push_back({ caller, message });
    return 1;
}

TEST(XMLManager, MissingOrBrokenFileIsLoggedAndLeavesEmptyTables)
{
    UiLog recorder(&Record);
    UiLog* previous = UiLog::Replace(&recorder);
    g_lines.clear();
    {
        XMLManager manager(L"/nonexistent/qelkpx2uischema.xml");
        CSmartPtr<ui::CUIDefinition> definition = manager.GetDefinition();
        ASSERT_TRUE(definition);
        EXPECT_EQ(definition->GetSouthWestTable()->GetColumn()->GetCount(), 0);
        EXPECT_EQ(definition->GetSouthEastTable()->GetColumn()->GetCount(), 0);
        EXPECT_EQ(XMLManager::FindHelpId(L"copies", definition), L"");
    }
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].caller, L"XMLManager");
    EXPECT_EQ(g_lines[0].message, L"<MORVUI> Could not load XML definitions");
    EXPECT_FALSE(g_lines[1].message.empty());

    // Without the UI library's folder there is no path and no definition.
    g_lines.clear();
    if (!plat::GetModuleHandleW(L"qelkpx2ui.dll")) {
        XMLManager manager;
        EXPECT_FALSE(manager.GetDefinition());
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0].message, L"<MORVUI> Could not construct XML file path");
    }
    UiLog::Replace(previous);
}

TEST(XMLManager, LoadsTheFileBesideTheUiLibrary)
{
    // The first UI library the process holds gives the folder.
    if (plat::GetModuleHandleW(L"qelkpx2ui.dll"))
        GTEST_SKIP() << "a UI library folder is loaded already: run this test in a process of its own (as ctest does)";
    ui_test::UiFolder folder(false);
    fs::copy_file(kShipped, folder.path() / "qelkpx2uischema.xml");
    XMLManager manager;
    ASSERT_TRUE(manager.GetDefinition());
    EXPECT_EQ(manager.GetDefinition()->GetSouthWestTable()->GetColumn()->GetCount(), 4);
}

} // namespace
