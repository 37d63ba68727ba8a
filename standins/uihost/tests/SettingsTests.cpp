// `qeluihost settings` on the demo printer of the main job: every tile of the UI definition with
// non-empty texts, in English and in German, and icons whose images the pack holds; its composed
// tiles with their summaries; every shipped model with its texts in English.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plat/Resources.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace {

const std::string kBin = QEL_BIN_DIR;
const std::string kSource = QEL_SOURCE_DIR;

int CountTiles()
{
    std::ifstream in(kSource + "/data/ui/qelkpx2uischema.xml");
    const std::string text { std::istreambuf_iterator<char>(in), {} };
    int count = 0;
    for (std::size_t at = text.find("<tile>"); at != std::string::npos; at = text.find("<tile>", at + 1))
        ++count;
    return count;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct IconBlock {
    unsigned id;
    bool image; // false: a block without image ("-")
};

// The icon table file: key (letter case aside) to its block.
std::map<std::string, IconBlock> IconTable()
{
    std::map<std::string, IconBlock> table;
    std::ifstream in(kSource + "/data/ui/qelkpx2uiicons.table");
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string key, offsets;
        unsigned id = 0;
        if (fields >> key >> id >> offsets)
            table[Lower(key)] = { id, offsets != "-" };
    }
    return table;
}

// Every icon the listing names: a key of the table gets its own block, any other key the
// toolkit's block for unknown keys (200); a composed tile's icon (an id alone) is some block; the
// pack beside the UI library holds an image for each, so the toolkit never ends at its last
// fall-back (3005), and every image is a sound PNG.
void CheckIcons(const std::string& listing, const std::filesystem::path& scratch)
{
    const std::map<std::string, IconBlock> table = IconTable();
    ASSERT_GT(table.size(), 600u);
    const std::regex line("^ *icon: (?:(.*) )?([0-9]+)$");
    std::set<unsigned> ids;
    int own = 0;
    std::istringstream in(listing);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line))
            continue;
        const std::string key = m[1];
        const unsigned id = static_cast<unsigned>(std::stoul(m[2]));
        if (!m[1].matched) {
            EXPECT_NE(id, 0u) << text;
            ids.insert(id);
            continue;
        }
        auto found = table.find(Lower(key));
        if (found == table.end()) {
            EXPECT_EQ(id, 200u) << key;
        } else {
            EXPECT_EQ(id, found->second.id) << key;
            EXPECT_NE(id, 200u) << key;
            ++own;
            if (!found->second.image)
                continue;
        }
        ids.insert(id);
    }
    EXPECT_GE(own, 10) << "the listing's values name icons of the table";
    plat::HMODULE pack = plat::LoadResourcePack(plat::FromUtf8(kBin + "/qelkpx2ui.so.res").c_str());
    ASSERT_NE(pack, nullptr);
    std::filesystem::create_directories(scratch);
    for (unsigned id : ids) {
        plat::HRSRC png = plat::FindResourceExW(pack, L"PNG", plat::MAKEINTRESOURCEW(id), 0);
        ASSERT_NE(png, nullptr) << "no image in block " << id;
        const auto* data = static_cast<const char*>(plat::LockResource(plat::LoadResource(pack, png)));
        std::ofstream(scratch / (std::to_string(id) + ".png"), std::ios::binary)
            .write(data, plat::SizeofResource(pack, png));
    }
    plat::FreeResourcePack(pack);
    EXPECT_EQ(plat::test::RunShell("cd '" + scratch.string() + "' && pngcheck -q *.png"), 0);
}

// The demo printer of the main job, with a host name, in a fresh platform root.
void AddDemoPrinter(const plat::test::TempRoot& root, const std::string& printer)
{
    ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qelplat' init >/dev/null"), 0);
    ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qeluihost' add-printer '" + printer + "' --data-file '" + kSource
                  + "/data/printers/QW7000.xml' --port '" + root.path().string()
                  + "/out.prn' --location '<O>HOSTNAME=localhost<' >/dev/null"),
        0);
}

TEST(UiHostSettings, DemoPrinterListsEveryTileWithTexts)
{
    plat::test::TempRoot root;
    const std::string printer = "Demo Roll Printer";
    AddDemoPrinter(root, printer);
    const int tiles = CountTiles();
    ASSERT_GT(tiles, 0);
    for (const char* language : { "17", "1" }) {
        SCOPED_TRACE(language);
        const std::string out = plat::test::CaptureShell(
            "'" + kBin + "/qeluihost' settings --verbose '" + printer + "' --language " + language + " && echo DONE");
        ASSERT_NE(out.find("DONE"), std::string::npos) << out;
        int listed = 0;
        for (std::size_t at = out.find("\ntile "); at != std::string::npos; at = out.find("\ntile ", at + 1))
            ++listed;
        EXPECT_EQ(listed, tiles);
        EXPECT_EQ(out.find("\"\""), std::string::npos) << "a text is empty:\n" << out;
        EXPECT_EQ(out.find("(no strategy)"), std::string::npos) << out;
        // Every value and entry comes with its text key and the icon with its image id.
        EXPECT_TRUE(std::regex_search(out, std::regex("icon: icon\\.mediaType\\.[A-Z_0-9]+ [0-9]+")));
        CheckIcons(out, root.path() / (std::string("icons") + language));
    }
    // The same key, two languages: German texts where the document has them.
    const std::string german
        = plat::test::CaptureShell("'" + kBin + "/qeluihost' settings --verbose '" + printer + "' --language 1");
    const std::string english
        = plat::test::CaptureShell("'" + kBin + "/qeluihost' settings --verbose '" + printer + "' --language 17");
    EXPECT_NE(german, english);
    EXPECT_EQ(
        plat::test::RunShell("'" + kBin + "/qeluihost' settings --verbose '" + printer + "' --language x 2>/dev/null"),
        2);
}

// Without --verbose every setting is one line in the dialog's words with its internal name in
// brackets; no text key shows outside them.
TEST(SettingsListing, InWordsWithInternalNamesInBrackets)
{
    plat::test::TempRoot root;
    const std::string printer = "Demo Roll Printer";
    AddDemoPrinter(root, printer);
    const std::string out
        = plat::test::CaptureShell("'" + kBin + "/qeluihost' settings '" + printer + "' --language 17 && echo DONE");
    ASSERT_NE(out.find("DONE"), std::string::npos) << out;
    for (const char* line :
        { "printer: Demo Roll Printer, its settings as the printing preferences show them in English (language 17)\n",
            // A tile of several lines is shown on one, its lines joined.
            "\nPosition: Center [positioning]\n", "\nCut size: Standard / Printer default strips [cutSize]\n",
            "\nPrint quality: Not applicable / 600 dpi [quality]\n",
            "\nMedia source: Any source [mediaSource ANY]\n  choices: Any source, Roll 1, Roll 2, Manual feed\n",
            "\nMedia type: Any media type [mediaType ANY]\n", "\nCopies: 1, from 1 to " })
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    std::istringstream in(out);
    int settings = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string words = line.substr(0, line.find(" ["));
        EXPECT_EQ(words.find("text."), std::string::npos) << line;
        EXPECT_EQ(words.find("icon."), std::string::npos) << line;
        EXPECT_EQ(words.find("\\r"), std::string::npos) << line;
        settings += line.find(": ") != std::string::npos && line.rfind("  ", 0) != 0 && line.back() == ']';
    }
    EXPECT_EQ(settings, CountTiles()) << out;
}

// The lines of the listing's tile NAME below its "tile" line.
std::vector<std::string> TileLines(const std::string& listing, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    bool inside = false;
    for (std::string text; std::getline(in, text);) {
        if (text.rfind("tile ", 0) == 0)
            inside = text.rfind("tile " + name + " (", 0) == 0;
        else if (inside && text.rfind("  ", 0) == 0)
            lines.push_back(text);
        else
            inside = false;
    }
    return lines;
}

// A composed tile is listed as the dialog shows it: its title, the summary of its settings as one
// value (line breaks written as \r and \n) and the summary's icon; not setting by setting.
TEST(UiHostSettings, ComposedTileShowsItsSummary)
{
    plat::test::TempRoot root;
    const std::string printer = "Demo Roll Printer";
    AddDemoPrinter(root, printer);
    const std::string out = plat::test::CaptureShell(
        "'" + kBin + "/qeluihost' settings --verbose '" + printer + "' --language 17 && echo DONE");
    ASSERT_NE(out.find("DONE"), std::string::npos) << out;
    const std::map<std::string, IconBlock> icons = IconTable();
    struct Row {
        const char* name;
        const char* title;
        const char* value;
        const char* icon;
    };
    const Row rows[] = {
        { "positioning", "Position", "Center\\r\\n", "icon.alignment.CENTER" },
        { "scaling", "Scaling", "No scaling", "icon.scaling.none" },
        // Both strips switched off (their enabled settings 0): the printer's own strips.
        { "cutSize", "Cut size", "Standard\\r\\nPrinter default strips",
            "icon.cutMethod.STANDARD.NoLeadingEdge.NoTrailingEdge" },
        // The demo printer has no print content: the print quality speaks for it.
        { "quality", "Print quality", "Not applicable\\r\\n600 dpi", "icon.printQuality.NOT_APPLICABLE" },
        { "colorMode", "Color mode", "Grayscale", "icon.colorMode.GRAYSCALE" },
        { "stamping", "Stamping", "No stamp", "icon.stamping.none" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto icon = icons.find(Lower(row.icon));
        ASSERT_NE(icon, icons.end());
        const std::vector<std::string> expected {
            "  title: text." + std::string(row.name) + " \"" + row.title + "\"",
            "  value: \"" + std::string(row.value) + "\"",
            "  icon: " + std::to_string(icon->second.id),
        };
        EXPECT_EQ(TileLines(out, row.name), expected) << out;
    }
}

// Every shipped model's tiles, values and entries have their texts in English.
TEST(UiHostSettings, EveryShippedModelHasItsTexts)
{
    plat::test::TempRoot root;
    ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qelplat' init >/dev/null"), 0);
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSource + "/data/printers")) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string model = entry.path().stem().string();
        SCOPED_TRACE(model);
        ++models;
        ASSERT_EQ(plat::test::RunShell("'" + kBin + "/qeluihost' add-printer 'P " + model + "' --data-file '"
                      + entry.path().string() + "' --port '" + root.path().string() + "/" + model
                      + ".prn' --driver-name 'qelkpx2 " + model + "' --location '<O>HOSTNAME=localhost<' >/dev/null"),
            0);
        const std::string out = plat::test::CaptureShell(
            "'" + kBin + "/qeluihost' settings --verbose 'P " + model + "' --language 17 && echo DONE");
        ASSERT_NE(out.find("DONE"), std::string::npos) << out;
        EXPECT_EQ(out.find("\"\""), std::string::npos) << "a text is empty:\n" << out;
        EXPECT_EQ(out.find("(no strategy)"), std::string::npos) << out;
    }
    EXPECT_GE(models, 6);
}

} // namespace
