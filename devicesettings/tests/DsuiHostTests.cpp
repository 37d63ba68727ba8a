// The device-settings exports as the UI host calls them: qeldsuihost loads
// qelkpx2dsui.so from the build's bin folder, which binds the data model and
// the text manager beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <sstream>
#include <unistd.h>

#include "plat/Administrator.h"
#include "plat/Errors.h"
#include "plat/GdiSurface.h"
#include "plat/Icons.h"
#include "plat/Resources.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "plat/test/TestPrinter.h"

namespace fs = std::filesystem;

namespace {

std::string Host(const std::string& arguments, const std::string& environment = "")
{
    return plat::test::CaptureShell(
        environment + " QEL_MORVO_LOG=3 " + QEL_BIN_DIR + "/qeldsuihost " + arguments + " 2>&1");
}

std::string Model(const std::string& model) { return std::string(QEL_SOURCE_DIR) + "/data/printers/" + model + ".xml"; }

class DsuiHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetAdministratorOverride(std::nullopt);
        m_root.emplace();
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    }
    void TearDown() override { m_root.reset(); }

    std::string Add(const fs::path& dataFile) { return plat::ToUtf8(plat::test::InstallTestPrinter(dataFile)); }
    std::string Log() const
    {
        std::ifstream in(m_root->tmp() / "qel_kpx2.log", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        return plat::ToUtf8(plat::FromUtf16LeBytes(data.data(), data.size())); // UTF-16LE
    }

    std::optional<plat::test::TempRoot> m_root;
};

const char* const Finishers = "External finishers:\\r\\n\\tTop delivery tray\\r\\n";

struct ModelRow {
    const char* model;
    bool backchannel;
    bool externalFinishers; // the model is not of the groups without an
                            // external-finisher block
};

} // namespace

// Every shipped model, without a host name: the texts of the English documents,
// the host-name group follows W and B, the configure button W (no host name),
// the root is always disabled, and a row of another id is never written.
TEST_F(DsuiHostTest, TitleAndRowsOfEveryShippedModel)
{
    const ModelRow rows[] = {
        { "QW4000", false, true },
        { "QW7000", true, true },
        { "RMX1050", true, true },
        { "RCX700", true, true },
        { "TC52", true, false },
        { "TC76", true, false },
    };
    for (const auto& row : rows) {
        const std::string printer = Add(Model(row.model));
        for (const bool canWrite : { true, false }) {
            SCOPED_TRACE(std::string(row.model) + (canWrite ? " administrator" : " user"));
            const std::string environment = canWrite ? "" : "QEL_PLATFORM_ADMIN=0";
            const std::string w = canWrite ? "1" : "0";
            const std::string wb = canWrite && row.backchannel ? "1" : "0";
            const std::string description = std::string("\\r\\nMedia sources:\\r\\n\\tUnknown\\r\\n\\r\\n")
                + (row.externalFinishers ? Finishers : "");
            // The printers have no language value: index 0, whose document keeps most
            // texts in English.
            EXPECT_EQ(Host("title '" + printer + "'", environment), "title: Nastavení zařízení\n");
            EXPECT_EQ(Host("init '" + printer + "'", environment),
                "language: 0\n"
                "host: \n"
                "DEVICE_SETTINGS_GROUP_ID 0 \n"
                "PRINTER_HOSTNAME_GROUP_ID "
                    + wb + " Printer host name or IP address\n" + "PRINTER_HOSTNAME_BTN_ID " + wb + " Connect\n"
                    + "PRINTER_HOSTNAME_TEXT_ID " + wb + " Unknown\n" + "PRINTER_CONFIG_GROUP_ID " + w
                    + " Printer configuration\n" + "PRINTER_CONFIG_BTN_ID " + w + " Configure...\n"
                    + "PRINTER_CONFIG_DESC_ID " + w + " " + description + "\n" + "OTHER_ID 7 (unchanged)\n");
        }
    }
}

// Only the first of two rows with one id is written; no rows at all still
// stores the language and the host name.
TEST_F(DsuiHostTest, RowsByIdAndNoRows)
{
    const std::string printer = Add(Model("QW7000"));
    EXPECT_EQ(Host("init '" + printer
                  + "' --rows "
                    "PRINTER_CONFIG_BTN_ID,PRINTER_CONFIG_BTN_ID,printer_config_btn_id"),
        "language: 0\nhost: \nPRINTER_CONFIG_BTN_ID 1 "
        "Configure...\nPRINTER_CONFIG_BTN_ID 7 (unchanged)\n"
        "printer_config_btn_id 7 (unchanged)\n");
    EXPECT_EQ(Host("init '" + printer + "' --rows ''"), "language: 0\nhost: \n");
}

// A printer whose data file is missing: every export returns, the page stays as
// it was, and the failure is logged.
TEST_F(DsuiHostTest, MissingDataFileLeavesThePageAsItWas)
{
    const std::string printer = Add(m_root->path() / "gone.xml");
    const std::string unchanged = "language: -1\nhost: (unchanged)\nPRINTER_CONFIG_DESC_ID 7 (unchanged)\n";
    EXPECT_EQ(Host("title '" + printer + "'"), "title: (unchanged)\n");
    EXPECT_EQ(Host("init '" + printer + "' --rows PRINTER_CONFIG_DESC_ID"), unchanged);
    // The dialogs' exports run without OnInitDlg's language: the configuration
    // cannot be built.
    const fs::path script = m_root->path() / "cancel.script";
    std::ofstream(script) << "clickid 2\n";
    EXPECT_EQ(
        Host("configure '" + printer + "' --rows PRINTER_CONFIG_DESC_ID", "QEL_UI_SCRIPT='" + script.string() + "'"),
        "before: host: (unchanged)\n" + unchanged);
    EXPECT_NE(Log().find("<DataModelBinding> The printer configuration cannot be created."), std::string::npos)
        << Log();
}

// The command line: --help on standard output, a wrong word named (exit 2), a failure in words
// (exit 1).
TEST_F(DsuiHostTest, CommandLineAndExitStatus)
{
    const std::string printer = "'" + Add(Model("QW7000")) + "'";
    struct Case {
        std::string arguments;
        int status;
        std::string said; // standard output for status 0, else standard error
    };
    const Case cases[] = {
        { "--help", 0, "usage: qeldsuihost title|init|connect|configure PRINTER [--rows ID,ID,...]\n" },
        { "init " + printer + " --rows=OTHER_ID", 0, "OTHER_ID 7 (unchanged)\n" },
        { "", 2, "qeldsuihost: no command given\nusage: qeldsuihost" },
        { "title", 2, "qeldsuihost: no printer given\n" },
        { "print " + printer, 2, "qeldsuihost: unknown command print (title, init, connect or configure)\n" },
        { "title " + printer + " extra", 2, "qeldsuihost: unexpected argument extra\n" },
        { "init " + printer + " --rows", 2, "qeldsuihost: --rows needs a value\n" },
        { "init " + printer + " --row OTHER_ID", 2, "qeldsuihost: unknown option --row\n" },
        { "title 'No Such Printer'", 1,
            "qeldsuihost: no printer named \"No Such Printer\" (qelplat printer list names the printers)\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const plat::test::ShellRun run
            = plat::test::RunShellCaptured(std::string(QEL_BIN_DIR) + "/qeldsuihost " + c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.out, "");
        }
    }
}

// The two dialog commands never wait headless: without a script they end at once, with one the
// script drives the dialog (a script that leaves it open ends the run). The time-out turns a
// hang into a failure (124).
TEST_F(DsuiHostTest, DialogCommandsWithAndWithoutAScript)
{
    const std::string printer = "'" + Add(Model("QW7000")) + "'";
    const std::string page = "language: 0\nhost: \nPRINTER_HOSTNAME_BTN_ID 1 Connect\n";
    struct Case {
        std::string command;
        const char* script; // null: none
        int status;
        std::string said; // standard output for status 0, else standard error
    };
    const Case cases[] = {
        { "connect", nullptr, 2, "qeldsuihost: headless, nobody can answer the dialog" },
        { "configure", nullptr, 2, "qeldsuihost: headless, nobody can answer the dialog" },
        { "connect", "clickid 2\n", 0, "before: host: \n" + page },
        { "connect", "clickid 1\n", 0, "before: host: \n" + page },
        { "configure", "clickid 2\n", 0, "before: host: \n" + page },
        { "configure", "clickid 1\n", 0, "before: host: \n" + page },
        { "connect", "pump\n", 2, "UI script: the script ended with the window \"Connect\" open" },
        { "configure", "pump\n", 2, "UI script: the script ended with the window \"Printer configuration\" open" },
    };
    const fs::path script = m_root->path() / "dialog.script";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + (c.script ? c.script : "(no script)"));
        std::string environment = "QEL_UI_SCRIPT= ";
        if (c.script) {
            std::ofstream(script) << c.script;
            environment = "QEL_UI_SCRIPT='" + script.string() + "' ";
        }
        const plat::test::ShellRun run
            = plat::test::RunShellCaptured(environment + "QEL_UI_BACKEND= timeout 90 " + std::string(QEL_BIN_DIR)
                + "/qeldsuihost " + c.command + " " + printer + " --rows PRINTER_HOSTNAME_BTN_ID");
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
    }
}

// The committed pack is what the generator writes.
TEST(DsuiPack, CommittedPackIsTheGeneratorsOutput)
{
    const fs::path fresh = fs::temp_directory_path() / ("qelkpx2dsui-" + std::to_string(::getpid()) + ".res");
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qel_dsui_make_pack '" + fresh.string() + "'"), 0);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string committed = read(fs::path(QEL_SOURCE_DIR) / "devicesettings/qelkpx2dsui.so.res");
    const std::string generated = read(fresh);
    fs::remove(fresh);
    EXPECT_FALSE(generated.empty());
    EXPECT_TRUE(committed == generated) << "regenerate devicesettings/qelkpx2dsui.so.res with qel_dsui_make_pack";
}

// The pack's button bitmaps and info icon as a decoder of ours does not read them: written out
// as BMP and ICO files, ImageMagick sees their sizes and the same pixels as the platform.
TEST(DsuiPack, ImagesReadAsTheStandardFormatsSay)
{
    const fs::path dir = fs::temp_directory_path() / ("qelkpx2dsui-images-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path packPath = fs::path(QEL_SOURCE_DIR) / "devicesettings/qelkpx2dsui.so.res";
    plat::HMODULE pack = plat::LoadResourcePack(plat::FromUtf8(packPath.string()).c_str());
    ASSERT_NE(pack, nullptr);
    auto data = [&](const wchar_t* type, int id) {
        plat::HRSRC found = plat::FindResourceExW(pack, type, plat::MAKEINTRESOURCEW(id), 0);
        if (!found)
            return std::string();
        return std::string(static_cast<const char*>(plat::LockResource(plat::LoadResource(pack, found))),
            plat::SizeofResource(pack, found));
    };
    auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
        return out;
    };
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // ImageMagick's straight RGBA bytes against the platform's premultiplied image.
    auto same = [&](const std::string& file, plat::HGDIOBJ image, int size) {
        const std::string raw = plat::test::CaptureShell("convert '" + file + "' -depth 8 rgba:- 2>/dev/null");
        auto surface = plat::gfx::SurfaceOfBitmap(image);
        if (!surface || surface->Width() != size || raw.size() != std::size_t(size) * size * 4)
            return std::string("sizes differ: ") + std::to_string(raw.size());
        for (int i = 0; i < size * size; ++i) {
            const std::uint32_t p = surface->Pixels()[i];
            const unsigned a = static_cast<unsigned char>(raw[i * 4 + 3]);
            if ((p >> 24) != a)
                return "alpha differs at " + std::to_string(i);
            for (int c = 0; c < 3; ++c) {
                const unsigned straight = static_cast<unsigned char>(raw[i * 4 + c]);
                const unsigned ours = (p >> (16 - 8 * c)) & 0xFF;
                if (ours != (straight * a + 127) / 255)
                    return "colour differs at " + std::to_string(i);
            }
        }
        return std::string();
    };
    for (int id : { 128, 129, 130, 131 }) {
        SCOPED_TRACE(id);
        const std::string dib = data(plat::RT_BITMAP, id);
        ASSERT_GE(dib.size(), 40U);
        const std::string bmp = write(std::to_string(id) + ".bmp",
            "BM" + le(std::uint32_t(14 + dib.size()), 4) + le(0, 4) + le(14 + 40, 4) + dib);
        EXPECT_EQ(plat::test::CaptureShell("identify -format '%w %h' '" + bmp + "' 2>&1"), "16 16");
        auto loaded = static_cast<plat::HGDIOBJ>(
            plat::LoadImageW(pack, plat::MAKEINTRESOURCEW(id), plat::IMAGE_BITMAP, 0, 0, 0));
        EXPECT_EQ(same(bmp, loaded, 16), "");
        plat::DeleteObject(loaded);
    }
    // The group as an ICO file: the same directory, each entry with the offset of its image.
    const std::string group = data(plat::RT_GROUP_ICON, 132);
    ASSERT_GE(group.size(), 6U);
    const int count = static_cast<unsigned char>(group[4]);
    ASSERT_EQ(count, 2);
    std::string directory = group.substr(0, 6), images;
    for (int i = 0; i < count; ++i) {
        const std::string entry = group.substr(6 + 14 * i, 14);
        const int id = static_cast<unsigned char>(entry[12]) | (static_cast<unsigned char>(entry[13]) << 8);
        const std::string image = data(plat::RT_ICON, id);
        directory += entry.substr(0, 8) + le(std::uint32_t(image.size()), 4)
            + le(std::uint32_t(6 + 16 * count + images.size()), 4);
        images += image;
    }
    const std::string ico = write("132.ico", directory + images);
    EXPECT_EQ(plat::test::CaptureShell("identify -format '%w %h,' '" + ico + "' 2>&1"), "16 16,24 24,");
    for (auto [index, size] : { std::pair { 0, 16 }, std::pair { 1, 24 } }) {
        SCOPED_TRACE(size);
        auto loaded = static_cast<plat::HGDIOBJ>(
            plat::LoadImageW(pack, plat::MAKEINTRESOURCEW(132), plat::IMAGE_ICON, size, size, 0));
        EXPECT_EQ(same(ico + "[" + std::to_string(index) + "]", loaded, size), "");
        plat::DestroyIcon(loaded);
    }
    plat::FreeResourcePack(pack);
    fs::remove_all(dir);
}
