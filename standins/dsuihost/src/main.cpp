// qeldsuihost: the driver UI host's side of the device-settings page. Builds
// the page record, calls the exports of qelkpx2dsui.so beside the program and
// prints what they wrote.
//
//   qeldsuihost title PRINTER
//   qeldsuihost init|connect|configure PRINTER [--rows ID,ID,...]
//
// connect and configure run OnInitDlg first, then the dialog's export; a script
// named by QEL_UI_SCRIPT drives the dialog (the library runs it once the dialog is
// up); headless without one they end at once. Exit status: 0 done, 1 a step failed
// (library, export, printer), 2 a wrong command line, a dialog nobody can answer or
// a script that cannot go on (the platform ends the run).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <strings.h>

#include "dsui/DeviceSettingsPage.h"
#include "plat/CommandLine.h"
#include "plat/Root.h"
#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"

namespace {

constexpr const char* DefaultRows[]
    = { "DEVICE_SETTINGS_GROUP_ID", "PRINTER_HOSTNAME_GROUP_ID", "PRINTER_HOSTNAME_BTN_ID", "PRINTER_HOSTNAME_TEXT_ID",
          "PRINTER_CONFIG_GROUP_ID", "PRINTER_CONFIG_BTN_ID", "PRINTER_CONFIG_DESC_ID", "OTHER_ID" };

// Control characters shown as escapes, so that each row is one line.
std::string Shown(const std::wstring& text)
{
    std::string out;
    for (char c : plat::ToUtf8(text)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

const char* const kUsage = "qeldsuihost title|init|connect|configure PRINTER [--rows ID,ID,...]\n"
                           "  Calls the device-settings page's exports of qelkpx2dsui.so beside the program\n"
                           "  for PRINTER and prints what they wrote.";

int Run(const plat::Args& args)
{
    if (args.positional.size() < 2)
        throw plat::UsageError(args.positional.empty() ? "no command given" : "no printer given");
    if (args.positional.size() > 2)
        throw plat::UsageError("unexpected argument " + args.positional[2]);
    const std::string& command = args.positional[0];
    if (command != "title" && command != "init" && command != "connect" && command != "configure")
        throw plat::UsageError("unknown command " + command + " (title, init, connect or configure)");
    // Headless, a dialog without a script has nobody to answer it: say so rather than wait.
    if (command == "connect" || command == "configure") {
        const char* script = std::getenv("QEL_UI_SCRIPT");
        std::string unseen;
        if ((!script || !*script) && !plat::ui::WindowsAreSeen(&unseen)) {
            std::fprintf(stderr,
                "qeldsuihost: %s, nobody can answer the dialog: give QEL_UI_SCRIPT, or show it with "
                "QEL_UI_BACKEND=x11 on a display\n",
                unseen.c_str());
            return plat::ExitUsage;
        }
        if (script && *script && !std::ifstream(script)) {
            std::fprintf(stderr, "qeldsuihost: %s: no such script\n", script);
            return plat::ExitFailed;
        }
    }
    std::vector<std::string> rowIds(std::begin(DefaultRows), std::end(DefaultRows));
    // --rows '' gives the page no rows; an id is one of the page's, in any case (the page itself
    // tells the cases apart).
    if (const auto rows = args.Option("rows")) {
        rowIds = rows->empty() ? std::vector<std::string>() : Split(*rows);
        const auto known = [](const std::string& id) {
            return std::any_of(std::begin(DefaultRows), std::end(DefaultRows),
                [&](const char* row) { return ::strcasecmp(row, id.c_str()) == 0; });
        };
        for (const std::string& id : rowIds)
            if (!known(id))
                throw plat::UsageError("unknown row id " + (id.empty() ? std::string("(empty)") : id)
                    + " (the page's rows: DEVICE_SETTINGS_GROUP_ID, PRINTER_HOSTNAME_GROUP_ID, "
                      "PRINTER_HOSTNAME_BTN_ID, "
                      "PRINTER_HOSTNAME_TEXT_ID, PRINTER_CONFIG_GROUP_ID, PRINTER_CONFIG_BTN_ID, "
                      "PRINTER_CONFIG_DESC_ID, OTHER_ID)");
    }
    // The printer is looked for in an existing root; none is made.
    if (const std::string missing = plat::MissingRootMessage(); !missing.empty())
        throw std::runtime_error(missing);

    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    if (!self)
        throw std::runtime_error("cannot find the program's own folder");
    const std::string libraryPath = (self->parent_path() / "qelkpx2dsui.so").string();
    plat::HMODULE library = plat::LoadLibraryExW(plat::FromUtf8(libraryPath).c_str(), 0);
    if (!library)
        throw std::runtime_error("cannot load " + libraryPath);
    using Title = void (*)(plat::HANDLE, wchar_t*, int);
    using PageCall = void (*)(dsui::DeviceSettingsPage**);
    auto title = reinterpret_cast<Title>(plat::GetProcAddress(library, "GetDeviceSettingsTitle"));
    auto init = reinterpret_cast<PageCall>(plat::GetProcAddress(library, "OnInitDlg"));
    auto connect = reinterpret_cast<PageCall>(plat::GetProcAddress(library, "OnConnectDlg"));
    auto configure = reinterpret_cast<PageCall>(plat::GetProcAddress(library, "OnConfigureDlg"));
    if (!title || !init || !connect || !configure) {
        plat::FreeLibrary(library);
        throw std::runtime_error(libraryPath
            + " lacks an export (GetDeviceSettingsTitle, OnInitDlg, OnConnectDlg, OnConfigureDlg)");
    }

    const std::wstring printerName = plat::FromUtf8(args.positional[1]);
    plat::HANDLE printer = nullptr;
    if (!plat::OpenPrinterW(printerName.c_str(), &printer, nullptr)) {
        std::string why = plat::PrinterNotOpenedMessage(printerName);
        if (why.empty())
            why = "cannot open printer \"" + args.positional[1]
                + "\": " + plat::ErrorText(static_cast<plat::LONG>(plat::GetLastError()));
        plat::FreeLibrary(library);
        throw std::runtime_error(why);
    }

    int status = plat::ExitOk;
    if (command == "title") {
        wchar_t buffer[260] = L"(unchanged)";
        title(printer, buffer, 260);
        std::printf("title: %s\n", Shown(buffer).c_str());
    } else {
        std::vector<dsui::DeviceSettingsItem> rows(rowIds.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::memset(&rows[r], 0, sizeof rows[r]);
            dsui::CopyPageText(plat::FromUtf8(rowIds[r]), rows[r].elementId);
            dsui::CopyPageText(L"(unchanged)", rows[r].elementText);
            rows[r].elementEnabled = 7;
        }
        dsui::DeviceSettingsPage page {};
        page.printerHandle = printer;
        page.languageIndex = -1;
        dsui::CopyPageText(L"(unchanged)", page.hostName);
        page.itemRows = rows.empty() ? nullptr : rows.data();
        page.itemCount = static_cast<std::uint32_t>(rows.size());
        dsui::DeviceSettingsPage* pointer = &page;
        init(&pointer);
        if (command != "init") {
            std::printf("before: host: %s\n", Shown(plat::ReadUtf16Field(page.hostName, 260)).c_str());
            (command == "connect" ? connect : configure)(&pointer);
        }
        std::printf("language: %d\n", page.languageIndex);
        std::printf("host: %s\n", Shown(plat::ReadUtf16Field(page.hostName, 260)).c_str());
        for (const auto& row : rows)
            std::printf("%s %u %s\n", Shown(plat::ReadUtf16Field(row.elementId, 260)).c_str(), row.elementEnabled,
                Shown(plat::ReadUtf16Field(row.elementText, 260)).c_str());
    }
    plat::ClosePrinter(printer);
    plat::FreeLibrary(library);
    return status;
}

} // namespace

int main(int argc, char** argv) { return plat::RunProgram(argc, argv, "qeldsuihost", kUsage, "rows=", Run); }
