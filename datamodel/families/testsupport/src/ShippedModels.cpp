/*
 * Installs test printers whose driver data file is a shipped model's XML document, either in place
 * or as an edited copy. Each model installer takes a fresh number, prepares the document and ends
 * in InstallPrinter, which does the actual installation. The number goes into the printer, driver
 * and copy names, so installations in one process don't collide. Edited copies are written to disk
 * before the installation that refers to them.
 */
#include "modeltest/ShippedModels.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "plat/Administrator.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace modeltest {

namespace fs = std::filesystem;

const std::vector<std::wstring>& ShippedModels()
{
    static const std::vector<std::wstring> models { L"QW4000", L"QW7000", L"RMX1050", L"RCX700", L"TC52", L"TC76" };
    return models;
}

fs::path ModelDocument(const std::wstring& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
}

plat::LONG InstallPrinter(const std::wstring& name, const std::wstring& driverName, const fs::path& document)
{
    plat::DriverInfo driver;
    driver.name = driverName;
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8(document.string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    // The override covers just the spooler call. Afterwards it is cleared, not restored, so an
    // override the caller had set is gone.
    plat::SetAdministratorOverride(true);
    const plat::LONG error = plat::InstallPrinter(printer, driver);
    plat::SetAdministratorOverride(std::nullopt);
    return error;
}

namespace {

// The first call gives "1". The atomic counter is shared by the installers, and a number stays
// used even if its installation fails.
std::wstring NextNumber()
{
    static std::atomic<int> counter { 0 };
    return std::to_wstring(++counter);
}

} // namespace

InstalledPrinter InstallModel(const std::wstring& model)
{
    const std::wstring number = NextNumber();
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_SUCCESS };
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, ModelDocument(model));
    return installed;
}

// Each change searches the text left by the changes before it, from the start: on "aa", a to b and
// then a to c gives "bc".
InstalledPrinter InstallChangedModel(const std::wstring& model, const std::vector<DocumentChange>& changes)
{
    const std::wstring number = NextNumber();
    // This error stands until the installation replaces it, so a failed search returns it with no
    // file written and no printer installed.
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_INVALID_DATA };
    std::ifstream in(ModelDocument(model), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const DocumentChange& change : changes) {
        const std::size_t at = text.find(change.from);
        if (at == std::string::npos)
            return installed;
        text.replace(at, change.from.size(), change.to);
    }
    const fs::path document = fs::temp_directory_path() / ("model-" + plat::ToUtf8(number) + ".xml");
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // installation.
    std::ofstream(document, std::ios::binary) << text;
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, document);
    return installed;
}

void SetFoldProgramsSupport(std::string& document, bool supported)
{
    const std::string element = supported ? "<foldProgramsSupport>true</foldProgramsSupport>"
                                          : "<foldProgramsSupport>false</foldProgramsSupport>";
    // Searched without the closing bracket, so both the empty and the filled form match.
    const std::size_t at = document.find("<foldProgramsSupport");
    if (at != std::string::npos) {
        const std::size_t empty = document.find("/>", at);
        const std::size_t close = document.find("</foldProgramsSupport>", at);
        // A "/>" before the next '<' belongs to this tag. In
        // <foldProgramsSupport>true</foldProgramsSupport><x/>, counted from the element, the next
        // '<' is at 25 and "/>" at 49, so the end is taken from the closing tag: 25 + 22 = 47.
        const std::size_t next = document.find('<', at + 1);
        // <foldProgramsSupport/> or <foldProgramsSupport>...</foldProgramsSupport>
        const std::size_t end = (empty != std::string::npos && empty < next)
            ? empty + 2
            : close + std::string_view("</foldProgramsSupport>").size();
        document.replace(at, end - at, element);
        return;
    }
    // The element follows the lines-thickening threshold and the optional foldable width.
    for (const char* before : { "</maxFoldableWidthInInch>", "</linesThickeningThresholdInMicrons>" }) {
        // The width is tried first because it is the later of the two; starting with the threshold
        // would put the element between them.
        const std::size_t after = document.find(before);
        if (after != std::string::npos) {
            document.insert(after + std::strlen(before), element);
            return;
        }
    }
    // Also reached for an empty text, so InstallModel throws here when the model's document can't
    // be read.
    throw std::invalid_argument("the document has no fixed settings");
}

// The folder must already exist, since opening the output stream doesn't create it.
InstalledPrinter InstallModel(const std::wstring& model, bool foldProgramsSupported, const fs::path& folder)
{
    const std::wstring number = NextNumber();
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_SUCCESS };
    std::ifstream in(ModelDocument(model), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetFoldProgramsSupport(text, foldProgramsSupported);
    const fs::path document = folder / ("model-" + plat::ToUtf8(number) + ".xml");
    std::ofstream(document, std::ios::binary) << text;
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, document);
    return installed;
}

} // namespace modeltest
