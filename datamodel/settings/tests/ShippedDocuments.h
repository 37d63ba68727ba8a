#pragma once
// The printer models' settings documents shipped in data/printers, what xmllint reads in them,
// variants of them written to the test's temporary folder, and printers installed with them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace settings_test {

namespace fs = std::filesystem;

inline fs::path PrintersFolder()
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers";
}

inline std::vector<fs::path> ShippedDocuments()
{
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(PrintersFolder())) {
        if (entry.path().extension() == ".xml")
            documents.push_back(entry.path());
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The XPath of "a/b/c" below the root, by local names (the document has a default namespace).
inline std::string LocalPath(const std::string& path)
{
    std::string xpath = "/*[local-name()='printerSettings']";
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        xpath += "/*[local-name()='" + part + "']";
    return xpath;
}

// The children of one element as xmllint reads them, in document order; an empty element
// ("<defaultValue/>") has the empty text.
struct XmlChildren {
    bool present { false };
    std::vector<std::pair<std::string, std::wstring>> children;

    std::vector<std::wstring> All(const std::string& name) const
    {
        std::vector<std::wstring> values;
        for (const auto& [n, v] : children) {
            if (n == name)
                values.push_back(v);
        }
        return values;
    }
    std::optional<std::wstring> One(const std::string& name) const
    {
        const auto values = All(name);
        if (values.empty())
            return std::nullopt;
        return values.front();
    }
};

inline XmlChildren ReadChildren(const fs::path& document, const std::string& path)
{
    const std::string output = plat::test::CaptureShell(
        "xmllint --xpath \"" + LocalPath(path) + "/*\" '" + document.string() + "' 2>/dev/null");
    XmlChildren result;
    std::stringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.front() != '<')
            continue;
        const auto nameEnd = line.find_first_of(">/");
        const std::string name = line.substr(1, nameEnd - 1);
        std::wstring text;
        if (line.compare(nameEnd, 2, "/>") != 0) {
            const auto close = line.rfind("</");
            text = plat::FromUtf8(line.substr(nameEnd + 1, close - nameEnd - 1));
        }
        result.children.emplace_back(name, text);
        result.present = true;
    }
    return result;
}

// The text of one simple element, or nothing when the document lacks it.
inline std::optional<std::wstring> ReadText(const fs::path& document, const std::string& path)
{
    const auto slash = path.rfind('/');
    const XmlChildren parent = ReadChildren(document, path.substr(0, slash));
    return parent.One(path.substr(slash + 1));
}

// A copy of a shipped document with text replacements, in the test's temporary folder.
inline fs::path WriteVariant(const fs::path& base, const std::vector<std::pair<std::string, std::string>>& edits,
    const std::string& name)
{
    std::string text = ReadFile(base);
    for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    const fs::path folder = fs::temp_directory_path() / "documents";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A printer of its own driver, whose data file is the given path.
inline void InstallPrinter(const std::wstring& name, const fs::path& dataFile)
{
    plat::DriverInfo driver;
    driver.name = name + L" driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = dataFile.wstring();
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
}

} // namespace settings_test
