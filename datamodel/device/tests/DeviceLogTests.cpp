// The log lines of a connection and of template files, written through the logging library: the
// test program runs itself again under the document processor's name beside the logging library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "device/DeviceConfig.h"
#include "device/PrinterConfig.h"
#include "device/TemplateConfig.h"
#include "dmtest/ChildLog.h"
#include "foundation/LogClient.h"
#include "plat/Text.h"
#include "registry/RegistryOperations.h"

// The test program stands for the document processor, whose log lines go to the log file.
QEL_LOG_CLIENT_MODULE_ID(10)

using namespace vexa;

namespace {

// What the child run does, on the parent's platform root.
void ConnectAndRefuseTemplateFiles(const std::wstring& printer, const devtest::fs::path& root)
{
    DeviceConfig device(printer.c_str(), nullptr, true);
    device.connect(L"folder", 17);

    TemplateConfig templates(printer.c_str(), nullptr);
    const devtest::fs::path folder = root / "files";
    devtest::fs::create_directories(folder);
    SettingsTree foreign;
    foreign.put(L"printerModel", L"QW4000");
    std::ofstream(folder / "foreign.xml", std::ios::binary) << TemplateConfig::WriteArchive(foreign);
    std::ofstream(folder / "garbage.xml", std::ios::binary) << "<<<not an archive";
    for (const char* name : { "foreign.xml", "garbage.xml" }) {
        const std::wstring path = plat::FromUtf8((folder / name).string());
        templates.Import(path.c_str(), false);
    }
    const std::wstring directory = plat::FromUtf8(folder.string());
    templates.Export(directory.c_str()); // a folder cannot be written as a file
}

class DeviceLogTest : public devtest::DeviceTest { };

} // namespace

TEST_F(DeviceLogTest, ConnectionTimesAndRefusedTemplateFiles)
{
    if (std::getenv(devtest::LogChildVariable)) {
        InstallBackchannel();
        ConnectAndRefuseTemplateFiles(AddModelPrinter(L"QW7000"), Root());
        return;
    }
    const std::vector<std::string> lines = dmtest::ChildLogLines(
        *m_root, std::string(devtest::LogChildVariable) + "=1", "DeviceLogTest.ConnectionTimesAndRefusedTemplateFiles");

    // In this order; other lines may come in between.
    const std::vector<std::regex> expected {
        std::regex(R"( <DataModel> BackchannelConnection::connect\(\) \(milliseconds\) time=\d+)"),
        std::regex(R"( <DataModel> DeviceConfig::connect\(\) - m_dynamicDeviceConfig\.connect\(\) time=\d+)"),
        std::regex(R"( <DataModel> DeviceConfig::connect\(\) - m_dynamicDeviceConfig\.store\(\) time=\d+)"),
        std::regex(" <DataModel> cannot load local templates from registry"),
        std::regex(" <DataModel> cannot load shared templates from registry"),
        std::regex(" <DataModel> TemplateConfig: incorrect printer model"),
        std::regex(" <DataModel> Template: the file cannot be imported"),
        std::regex(" <DataModel> Templates: unSerialization error"),
        std::regex(" <DataModel> TemplateConfig: unSerialization error"),
        std::regex(" <DataModel> Template: the file cannot be imported"),
        std::regex(" <DataModel> Templates: serialization error"),
        std::regex(" <DataModel> Template: the file cannot be exported"),
    };
    std::size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && std::regex_match(line, expected[next]))
            ++next;
    }
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_EQ(next, expected.size()) << "missing from the " << next << "th expected line on\nlog:\n" << all;
}

// The times that the printer configuration's connect writes, without a device connection and
// without the accounting download: a command-protocol model never connects its accounting.
TEST_F(DeviceLogTest, PrinterConnectionTimesByModel)
{
    if (std::getenv(devtest::LogChildVariable)) {
        for (const wchar_t* model : { L"QW7000", L"TC52" }) {
            PrinterConfig config(AddModelPrinter(model).c_str(), nullptr, false, false, false);
            config.connect(L"");
        }
        return;
    }
    const std::vector<std::string> lines = dmtest::ChildLogLines(
        *m_root, std::string(devtest::LogChildVariable) + "=1", "DeviceLogTest.PrinterConnectionTimesByModel");
    static const std::regex connectLine(".*(PrinterConfig|DeviceConfig)::connect.*");
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line == "<child failed>" || std::regex_match(line, connectLine))
            kept.push_back(line);
    const std::vector<std::regex> expected {
        // QW7000: a compliant accounting, connected (here: not asked to) for a ticket model.
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) time=\d+)"),
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) - new AccountingQTSCompliantConfig\(\)time=\d+)"),
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) - m_accountConfig->connect\(hostName\) time=\d+)"),
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) - m_accountConfig->connect\(\)time=\d+)"),
        // TC52: the accounting configuration exists, its connection is skipped.
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) time=\d+)"),
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) - new AccountLogicConfig\(\)time=\d+)"),
        std::regex(R"( <DataModel> PrinterConfig::connect\(\) - m_accountConfig->connect\(\)time=\d+)"),
    };
    std::string all;
    for (const std::string& line : kept)
        all += line + "\n";
    ASSERT_EQ(kept.size(), expected.size()) << all;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(std::regex_match(kept[i], expected[i])) << i << ": " << kept[i];
}

// A printer of a print server: its key is opened on the server, and the connection to the
// server is timed and logged once, however often the printer's key is opened afterwards.
TEST_F(DeviceLogTest, PrintServerConnectionIsLoggedOncePerServer)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string server = std::string("\\\\") + host;
    if (std::getenv(devtest::LogChildVariable)) {
        const std::wstring remote = plat::FromUtf8(server) + L"\\" + AddModelPrinter(L"QW7000");
        for (int open = 0; open < 2; ++open) {
            RegistryOperations operations(remote.c_str());
            ASSERT_TRUE(operations.IsRemotePrinter());
            ASSERT_TRUE(operations.OpenPrinterKey(false, nullptr));
        }
        return;
    }
    const std::vector<std::string> lines = dmtest::ChildLogLines(*m_root, std::string(devtest::LogChildVariable) + "=1",
        "DeviceLogTest.PrintServerConnectionIsLoggedOncePerServer");
    static const std::regex timeLine(R"( <Registry> RegConnectRegistry time=\d+)");
    const std::string statusLine = " <Registry> RegConnectRegistry to " + server + " with status: 0";
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(), [](const std::string& line) { return std::regex_match(line, timeLine); }),
        1)
        << all;
    const auto status = std::find(lines.begin(), lines.end(), statusLine);
    ASSERT_NE(status, lines.end()) << all;
    EXPECT_TRUE(status != lines.begin() && std::regex_match(*(status - 1), timeLine)) << "the time comes first\n"
                                                                                      << all;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), statusLine), 1) << all;
}
