// Values written by one process are read by another: by the administration program, which
// shows the store as a user would, and by a second process that uses the services itself.
#include <fstream>

#include "RegistryTestSupport.h"
#include "plat/Text.h"
#include "registry/RegistryHostNameService.h"
#include "registry/RegistryInstallService.h"
#include "registry/RegistryUnitsService.h"
#include "registry/TaggedRegistryValue.h"

using namespace plat;
using namespace regtest;

namespace {

class CrossProcessTest : public PrinterTest {
protected:
    static std::string Quote(const std::wstring& text)
    {
        std::string quoted(1, '\'');
        quoted += ToUtf8(text);
        quoted += '\'';
        return quoted;
    }

    static std::string Hex(const Bytes& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (BYTE b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 0xF];
        }
        return hex;
    }

    static std::string Qelplat(const std::string& arguments)
    {
        return test::CaptureShell(std::string(QEL_BIN_DIR) + "/qelplat " + arguments + " 2>&1");
    }

    static std::string Probe(const std::string& arguments, bool administrator = true)
    {
        std::string environment = administrator ? "" : "QEL_PLATFORM_ADMIN=0 ";
        return test::CaptureShell(environment + QEL_TEST_BIN_DIR + "/qel_dmregistry_probe " + arguments + " 2>&1");
    }

    // A printer added with the administration program, its identifier installed by the service.
    std::wstring AddPrinterWithQelplat(const std::wstring& name, const std::wstring& uniqueId)
    {
        const auto folder = m_root->tmp();
        for (const char* file : { "qelkpx2.so", "qelkpx2mui.so" })
            std::ofstream(folder / file).put('\n');
        std::ofstream(folder / "model.xml") << "<printerSettings xmlns=\"http://www.qelkpx2.org/schema/printerSettings\"/>";
        const std::string at = (folder / "").string();
        std::string out = Qelplat("printer add " + Quote(name) + " --driver-name 'QEL Plotter Driver' --driver-file '"
            + at + "qelkpx2.so' --data-file '" + at + "model.xml' --config-file '" + at + "qelkpx2mui.so'");
        EXPECT_EQ(out, "");
        RegistryInstallService install(name.c_str(), nullptr);
        install.SetUniqueID(uniqueId.c_str());
        return name;
    }
};

} // namespace

TEST_F(CrossProcessTest, ValuesWrittenByTheServicesAreShownByQelplat)
{
    std::wstring printer = AddPrinterWithQelplat(L"Plotter X", L"{5d1f1c9e-0000-4000-8000-00000000000a}");
    EXPECT_EQ(Qelplat("data get " + Quote(printer) + " UniqueID"), "{5d1f1c9e-0000-4000-8000-00000000000a}\n");

    RegistryHostNameService host(printer.c_str(), nullptr);
    host.SetHostName(L"plotter.example");
    RegistryUnitsService units(printer.c_str(), nullptr);
    units.WriteFlag(1);
    TaggedRegistryValue margins(L"Filter");
    margins.SetInt(L"Left", 5);
    ASSERT_TRUE(WriteTaggedValue(printer.c_str(), nullptr, margins));

    EXPECT_EQ(Qelplat("data get " + Quote(printer) + " HostName"), "plotter.example\n");
    EXPECT_EQ(Qelplat("data get " + Quote(printer) + " Units"), "01\n");
    std::string userKey = "'HKCU\\Printers\\Information\\qPrint\\{5d1f1c9e-0000-4000-8000-00000000000a}'";
    EXPECT_EQ(Qelplat("reg get " + userKey + " Units"), "01\n");
    std::string list = Qelplat("reg list " + userKey);
    EXPECT_NE(list.find("Units\t"), std::string::npos) << list;
    EXPECT_NE(list.find("Filter\t"), std::string::npos) << list;
    // The packed text in UTF-16LE, no terminator, as hex digits.
    EXPECT_EQ(Qelplat("data get " + Quote(printer) + " Filter"), Hex(Utf16(L"<Left>5</Left>", false)) + "\n");
    EXPECT_EQ(Qelplat("data list " + Quote(printer)).find("Test\t"), std::string::npos);
}

TEST_F(CrossProcessTest, ValuesWrittenByQelplatAreReadByTheServices)
{
    std::wstring printer = AddPrinterWithQelplat(L"Plotter Y", L"{Y}");
    EXPECT_EQ(Qelplat("data set " + Quote(printer) + " HostName 10.0.0.9"), "");
    EXPECT_EQ(Qelplat("data set " + Quote(printer) + " Units 02 --type binary"), "");
    RegistryHostNameService host(printer.c_str(), nullptr);
    EXPECT_STREQ(host.GetHostName(), L"10.0.0.9");
    RegistryUnitsService units(printer.c_str(), nullptr);
    EXPECT_EQ(units.GetUnits(), 2);

    EXPECT_EQ(Qelplat("reg set 'HKCU\\Printers\\Information\\qPrint\\{Y}' Units 03 --type binary"), "");
    EXPECT_EQ(units.GetUnits(), 3) << "per-user over shared";
    EXPECT_EQ(units.GetSharedUnits(), 2);
}

// Another process reads per-user over shared; without the administrator right its shared writes
// are skipped silently and leave no trace.
TEST_F(CrossProcessTest, AnotherProcessSharesTheStores)
{
    std::wstring printer = AddPrinterWithQelplat(L"Plotter Z", L"{Z}");
    RegistryHostNameService host(printer.c_str(), nullptr);
    host.SetHostName(L"plotter-z");
    RegistryUnitsService units(printer.c_str(), nullptr);
    units.SetSharedUnits(4);

    EXPECT_EQ(Probe("read-host 'Plotter Z'"), "plotter-z\n");
    EXPECT_EQ(Probe("read-units 'Plotter Z'"), "4\n");
    EXPECT_EQ(Probe("can-write 'Plotter Z'", false), "0\n");
    EXPECT_EQ(Probe("write-units 'Plotter Z' 7", false), "");
    EXPECT_EQ(Probe("read-units 'Plotter Z'", false), "7\n") << "the per-user value it wrote";
    EXPECT_EQ(units.GetSharedUnits(), 4) << "the shared write was skipped";
    EXPECT_EQ(units.GetUnits(), 7);
    EXPECT_EQ(Probe("can-write 'Plotter Z'"), "1\n");
    EXPECT_FALSE(Shared(printer, L"Test"));
    EXPECT_EQ(Probe("read-units 'No Such Plotter'"), "failure\n");
}
