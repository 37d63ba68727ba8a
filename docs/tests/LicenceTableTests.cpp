// docs/LICENSES.md has a row for every package of install-deps.sh's main set, and the licence
// named in LICENSE, the README, the table and the copyright file is the same one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes as stored, so the searches below can rely on exact newlines. A file
// that cannot be opened records a test failure and yields an empty string. The check is EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string source(const std::string& relative) { return readFile(std::string(QEL_SOURCE_DIR) + "/" + relative); }

// The words of the shell array `main=( ... )`, comments left out.
std::vector<std::string> mainSet(const std::string& script)
{
    // The leading newline ties the match to the start of a line. The pattern is 7 characters long,
    // so begin + 7 is the first character inside the parentheses.
    const auto begin = script.find("\nmain=(");
    if (begin == std::string::npos)
        return {};
    // The cut comes before comments are stripped, so a comment inside the array must not contain a
    // closing parenthesis.
    const auto end = script.find(')', begin);
    std::istringstream body(script.substr(begin + 7, end - begin - 7));
    std::vector<std::string> packages;
    std::string line;
    while (std::getline(body, line)) {
        // Without a '#', find gives npos and substr keeps the whole line; "gsoap # stubs" becomes
        // "gsoap ".
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        for (std::string word; words >> word;)
            packages.push_back(word);
    }
    return packages;
}

// First cells of the rows of the table that follows the heading `heading`.
std::set<std::string> tableRows(const std::string& markdown, const std::string& heading)
{
    std::set<std::string> rows;
    const auto at = markdown.find("\n## " + heading);
    if (at == std::string::npos)
        return rows;
    // Skipping the matched newline makes the heading the first line read below.
    std::istringstream in(markdown.substr(at + 1));
    std::string line;
    std::getline(in, line); // the heading
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0)
            break;
        // Prose between the heading and the table is skipped; after the table has begun, the first
        // line without a leading bar ends it.
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        if (!inTable) { // header row, then the separator
            inTable = true;
            std::getline(in, line);
            continue;
        }
        // The lazy group and the blanks around it trim the cell: "| gsoap | GPL |" gives "gsoap".
        static const std::regex cell(R"(^\|\s*([^|]*?)\s*\|)");
        std::smatch m;
        if (std::regex_search(line, m, cell))
            rows.insert(m[1].str());
    }
    return rows;
}

std::vector<std::string> packagesWithoutRow(const std::string& script, const std::string& table)
{
    const auto rows = tableRows(table, "Debian packages of the main set");
    std::vector<std::string> missing;
    for (const auto& p : mainSet(script))
        if (!rows.count(p))
            missing.push_back(p);
    return missing;
}

} // namespace

TEST(LicenceTable, EveryPackageOfTheMainSetHasARow)
{
    const auto script = source("scripts/install-deps.sh");
    // An empty set would have no missing packages and let the next check pass without testing
    // anything.
    ASSERT_GT(mainSet(script).size(), 10u) << "the main set of install-deps.sh was not found";
    EXPECT_EQ(packagesWithoutRow(script, source("docs/LICENSES.md")), std::vector<std::string>{});
}

// Shows that the check above can fail: with one row cut out, exactly that package must be
// reported.
TEST(LicenceTable, ARemovedRowIsFound)
{
    const auto script = source("scripts/install-deps.sh");
    const auto table = source("docs/LICENSES.md");
    for (const std::string package : { "libpoco-dev", "gsoap", "libtiff-tools" }) {
        const auto row = table.find("\n| " + package + " |");
        ASSERT_NE(row, std::string::npos) << package;
        std::string cut = table;
        // The erased span starts at the newline before the row and stops short of the one after
        // it. A blank line left behind would end the table early in tableRows and report the later
        // packages too.
        cut.erase(row, table.find('\n', row + 1) - row);
        EXPECT_EQ(packagesWithoutRow(script, cut), std::vector<std::string>{ package });
    }
}

TEST(LicenceTable, TheLicenceIsNamedAlikeEverywhere)
{
    const auto licence = source("LICENSE");
    EXPECT_NE(licence.find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    EXPECT_NE(licence.find("Version 3, 29 June 2007"), std::string::npos);
    EXPECT_NE(source("README.md").find("GPL-3.0-or-later"), std::string::npos);
    EXPECT_NE(source("docs/LICENSES.md").find("GNU General Public License, version 3 or"), std::string::npos);
    const auto copyright = source("docs/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0), 0u);
    EXPECT_NE(copyright.find("Files: *\nCopyright: 2025-2026 the qelkpx2 developers\nLicense: GPL-3+\n"), std::string::npos);
    // Every License short name used in a Files stanza has its stand-alone paragraph.
    static const std::regex used(R"(\nFiles: [^\n]*\n(?:[^\n]+\n)*?License: ([^\n]+)\n)");
    // The pattern skips only non-empty lines between Files and License, so a match cannot run over
    // a blank line into the next stanza.
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(copyright.begin(), copyright.end(), used); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    // The whole set is compared, so a new licence in a Files stanza has to be added here as well.
    EXPECT_EQ(names, (std::set<std::string>{ "GPL-3+", "hershey-license", "LGPL-3 or CC-BY-SA-3.0" }));
    for (const auto& name : names)
        EXPECT_NE(copyright.find("\n\nLicense: " + name + "\n "), std::string::npos) << name;
}
