/*
 * Supplies what the device window tests share: a UI folder with known texts, the data-model
 * library, an installed test printer, and helpers that work a modal window. The global environment
 * creates the folder and loads the library once, before the first test. A DeviceSetup then builds
 * printer, model, dialog and presenter on top of each other. WithWindow opens a window and runs a
 * script inside its message loop, where Click, ClickLabelled and ExpectGolden act on the window
 * handle the script receives.
 */
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "plat/Loader.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "ToolkitTestSupport.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/Background.h"
#include "plat/test/TestPrinter.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "resources/ResourceManager.h"

namespace device_test {

namespace fs = std::filesystem;

namespace {

using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);

// The one source for both the UI folder's texts and the strings TextOf returns, so a test's
// expectation can't drift from what the windows are given.
const std::vector<std::pair<std::string, std::string>>& Texts()
{
    static const std::vector<std::pair<std::string, std::string>> texts {
        { "text.general.ok", "OK" },
        { "text.general.cancel", "Cancel" },
        { "text.general.close", "Close" },
        { "text.narration.radioControl", "radio button" },
        { "text.narration.radiocontrolSelected", "selected" },
        { "text.narration.radioControlUnselected", "not selected" },
        { "text.narration.yesAppMarging", "Apply the margins" },
        { "text.narration.noAppMarging", "No margins" },
        { "text.narration.yesWhiteArea", "Inked area" },
        { "text.narration.noWhiteArea", "Full page" },
        { "text.narration.yesPreserveBorder", "Keep the border" },
        { "text.narration.noPreserveBorder", "Drop the border" },
        { "text.general.noPrinterInfo", "No printer information" },
        { "text.general.noPrinterInfoStatus.unreachable", "unreachable" },
        { "text.general.noPrinterInfoStatus.unreadable", "answer could not be read" },
        { "text.general.printerstatus.1", "needs attention" },
        { "text.general.printerstatus.2", "ready" },
        { "text.general.printerInfo.doorOpen", "A door is open" },
        { "text.general.printerInfo.paperJam", "Paper jam" },
        { "text.general.userintervention", "Please check the printer" },
        { "text.inkdetails", "Ink and media" },
        { "text.general.inkdetails.black", "Black" },
        { "text.general.inkdetails.cyan", "Cyan" },
        { "text.general.inkdetails.magenta", "Magenta" },
        { "text.general.inkdetails.yellow", "Yellow" },
        { "text.mediaSource.ROLL_1", "Roll 1" },
        { "text.mediaSource.ROLL_2", "Roll 2" },
        { "text.mediaSource.TRAY_1", "Tray 1" },
        { "text.mediaSize.A0", "A0" },
        { "text.mediaSize.A1", "A1" },
        { "text.mediaSize.A4", "A4" },
        { "text.mediaType.PLAINPAPER_75G", "Plain 75" },
        { "text.mediaType.BOND_20LB", "Bond" },
        { "text.mediaType.PLAINPAPER_110G", "Sheet paper" },
        { "text.deviceSettings.unknown", "unknown" },
        { "text.feederOrientation.LANDSCAPE", "landscape" },
        { "text.feederOrientation.PORTRAIT", "portrait" },
        { "text.printArea", "Print area" },
        { "text.printarea.tab.document", "Document" },
        { "text.printarea.tab.printout", "Printout" },
        { "text.general.margins.info", "The printer keeps a top margin of {0} {1}." },
        { "text.general.mm", "mm" },
        { "text.general.printarea.info.part1", "Choose what is printed." },
        { "text.general.printarea.info.part3", "The inked area leaves white out." },
        { "text.margins.question", "Apply the application's margins?" },
        { "text.printArea.question", "Which area is printed?" },
        { "text.preserveContent.question", "Keep the border?" },
        { "text.margins.ON", "Yes" },
        { "text.margins.OFF", "No" },
        { "text.printArea.FULL_SIZE", "Full page" },
        { "text.printArea.INKED_AREA", "Inked area" },
        { "text.preserveContent.yes", "Yes, keep it" },
        { "text.preserveContent.no", "No" },
        { "text.quality", "Quality" },
        { "text.printContent", "Content" },
        { "text.printQuality.printPriority", "Priority" },
        { "text.printQuality.printQuality", "Quality" },
        { "text.resolution", "Resolution" },
        { "text.qjtSetting.NOT_APPLICABLE", "not applicable" },
        { "text.printQuality.NOT_APPLICABLE", "printer decides" },
        { "text.resolution.RES_AUTO", "automatic" },
        { "text.resolution.RES_200dpi", "200 dpi" },
        { "text.resolution.RES_300dpi", "300 dpi" },
        { "text.resolution.RES_400dpi", "400 dpi" },
        { "text.resolution.RES_600dpi", "600 dpi" },
    };
    return texts;
}

} // namespace

ui_test::UiFolder& UiFolderWithTexts()
{
    // Made on the first call and shared by the whole process; later calls return the same folder.
    static ui_test::UiFolder& folder = ui_test::NewProgramFolder(Texts());
    return folder;
}

// An unknown key gives an empty string and no failure, so a misspelt key shows up only in the
// comparison that uses it.
std::wstring TextOf(const std::string& key)
{
    for (const auto& [id, text] : Texts())
        if (id == key)
            return plat::FromUtf8(text);
    return L"";
}

// The data model with the stand-in beside it, loaded once for the process (a library keeps the
// path it was first loaded from).
plat::HMODULE DataModelLibrary()
{
    // The lambda runs once, on the first call. A failed load is kept as null and not tried again;
    // DevicePrinter checks for it.
    static plat::HMODULE library = [] {
        // The process id keeps test programs running side by side from overwriting each other's
        // copies. Files left by an earlier process with the same id are replaced, hence
        // overwrite_existing.
        const fs::path folder = fs::temp_directory_path() / ("qel-devicewin-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (const char* name : { "qelkpx2dm.so" })
            fs::copy_file(fs::path(QEL_BIN_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
#ifdef QEL_DEVICE_TEST_NETWORK
        // The real back channel, which asks the printer stand-ins on loopback.
        for (const char* name : { "qelkpx2bccom.so", "qelkpx2bcnet.so" })
            fs::copy_file(fs::path(QEL_BIN_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
#else
        fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", folder / "qelkpx2bccom.so",
                      fs::copy_options::overwrite_existing);
#endif
        const std::wstring path = plat::FromUtf8((folder / "qelkpx2dm.dll").string());
        // With this flag the loader looks for dependencies in the folder of the library itself,
        // which is why the files are copied side by side and the path is a full one.
        return plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    }();
    return library;
}

// Each step builds on the one before: root, store, printer, library, default DEVMODE, data-model
// objects. A step that fails throws with a text naming it. An empty host gives a printer without a
// HostName and a configuration that does not connect.
DevicePrinter::DevicePrinter(const std::wstring& model, const std::wstring& host)
{
    // The root comes before the store and the printer, and the destructor resets it after
    // everything else.
    m_root.emplace();
    if (plat::InitStore() != 0)
        throw std::runtime_error("no store");
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", (fs::path(QEL_SOURCE_DIR) / "ui/app/devicewin/tests/printers").c_str(), 1);
    const std::wstring printer
        = plat::test::InstallTestPrinter(fs::path(QEL_SOURCE_DIR) / "data/printers" / (model + L".xml"));
    if (!host.empty()) {
        plat::PrinterHandle handle;
        if (handle.Open(printer.c_str(), plat::PRINTER_ALL_ACCESS) != plat::ERROR_SUCCESS)
            throw std::runtime_error("printer not opened");
        // A REG_SZ value is UTF-16 with its terminator counted in bytes, and wchar_t may be wider
        // than that here. A host of 9 characters is stored as (9 + 1) * 2 = 20 bytes.
        const std::u16string text = plat::ToUtf16(host);
        plat::SetPrinterDataW(handle.get(), L"HostName", plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(text.c_str()),
                              static_cast<plat::DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
    plat::HMODULE library = DataModelLibrary();
    if (!library)
        throw std::runtime_error("qelkpx2dm did not load");
    // The casts are unchecked, so Convert and GetClassFn must match the signatures the library
    // exports.
    auto convert = reinterpret_cast<Convert>(plat::GetProcAddress(library, "XWBConvertDevMode"));
    auto getClass = reinterpret_cast<GetClassFn>(plat::GetProcAddress(library, "GetClass"));
    if (!convert || !getClass)
        throw std::runtime_error("qelkpx2dm lacks its exports");
    // The buffer has its full size before the call, and that size is passed along by pointer. The
    // result is kept as the starting point for both the print settings and DevMode.
    m_defaults.assign(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(m_defaults.size());
    if (!convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(m_defaults.data()), &size, 4))
        throw std::runtime_error("no default DEVMODE");
    // The print settings come from an object that never connects: the data model refuses print
    // settings once a connection replaced the device configuration they were read against.
    m_settingsObject = getClass(printer.c_str());
    m_object = getClass(printer.c_str());
    if (!m_object || !m_settingsObject)
        throw std::runtime_error("no data-model object");
    // Names the step in progress, so that an exception from the library says where it arose, as in
    // "print settings: ..." followed by its own message.
    const char* step = "settings' printer configuration";
    try {
        // The settings object needs its printer configuration before CreatePrintSettings, which
        // reads the settings against it.
        m_settingsObject->CreatePrinterConfig(false, false, false, false);
        step = "print settings";
        m_settings = m_settingsObject->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(m_defaults.data()));
        step = "connected printer configuration";
        // With a host the first and third arguments are true; without one all four are false.
        m_config = m_object->CreatePrinterConfig(!host.empty(), false, !host.empty(), false);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(step) + ": " + e.what());
    }
}

// Releases the data-model objects while the root still exists. Settings and configuration came
// from these objects, so nothing may use them after this.
DevicePrinter::~DevicePrinter()
{
    if (m_object)
        m_object->Release();
    if (m_settingsObject)
        m_settingsObject->Release();
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    m_root.reset();
}

std::vector<std::uint8_t> DevicePrinter::DevMode() const
{
    // Works on a copy, so m_defaults stays as it was and each call starts from the same bytes.
    // Whatever ToDevMode does not write keeps its default.
    std::vector<std::uint8_t> written = m_defaults;
    m_settings->ToDevMode(std::as_writable_bytes(std::span(written)));
    return written;
}

// Each member uses the ones before it, so their declaration order in the class matters. The
// parameter hides the member of the same name: the printer gets the model's name, while
// this->model is the Model object.
DeviceSetup::DeviceSetup(const std::wstring& model, const std::wstring& host, int mode)
    : folder(UiFolderWithTexts()), printer(model, host), model(printer.Config(), printer.Settings()),
      dialog(L"Preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false, nullptr, nullptr,
             this->model.GetLanguage()),
      presenter(&this->model, &dialog, mode)
{
}

// The body runs before the members are destroyed, so the shared ResourceManager goes first and the
// next setup does not inherit it.
DeviceSetup::~DeviceSetup() { ResourceManager::DestroyInstance(); }

void DeviceTest::SetUp()
{
    ToolkitTest::SetUp();
    UiFolderWithTexts();
    // Sets the colour mode for each test, whatever the test before it left.
    qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
}

void DeviceTest::TearDown()
{
    // Undoes the set-up in reverse, with the toolkit's own part last. It also covers tests that
    // never made a DeviceSetup.
    ResourceManager::DestroyInstance();
    ToolkitTest::TearDown();
}

namespace {

// A timer procedure carries no data of its own, so the script waits here. There is room for one
// pending script at a time.
std::function<void(plat::HWND)> g_script;

// Runs on each tick and leaves the timer going until a window is active, then runs the script
// once.
void WhenUp(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::HWND window = plat::GetActiveWindow();
    if (!window)
        return;
    // The timer stops and the script leaves the global before it runs. A script that pumps
    // messages therefore can't be started twice, and it may itself call WithWindow for a second
    // window.
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script(window);
}

} // namespace

// For a modal window, open returns only once the window is closed, so the script has to close it.
// The script runs in between, from the timer.
void WithWindow(const std::function<void()>& open, std::function<void(plat::HWND)> script)
{
    g_script = std::move(script);
    // Without a window the system picks the timer's id, so the returned value is the one to keep
    // for KillTimer.
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, &WhenUp);
    // Moves the test clock on by the timer's interval of 10.
    plat::ui::AdvanceClock(10);
    open();
    // Matters when no window became active: the timer would go on ticking and the script would
    // reach the next window. The script is then dropped without a failure, so a test should check
    // for itself that it ran.
    plat::KillTimer(nullptr, timer);
    g_script = nullptr;
}

namespace {

void ClickCentre(plat::HWND window)
{
    uitestkit::ClickCentre(window);
    // Lets the click's effects finish, so the caller can look at the result at once.
    plat::ui::PumpUntilIdle();
}

} // namespace

void Click(plat::HWND root, int id)
{
    // A missing control is recorded as a failure but does not end the script, so later steps still
    // run.
    if (plat::HWND found = uitestkit::FindControl(root, id))
        ClickCentre(found);
    else
        ADD_FAILURE() << "no control " << id;
}

void ClickLabelled(plat::HWND root, const std::wstring& label)
{
    plat::HWND found = uitestkit::FindInTree(root, [&label](plat::HWND c) {
        wchar_t text[256] = {}, kind[64] = {};
        plat::GetWindowTextW(c, text, 256);
        plat::GetClassNameW(c, kind, 64);
        // Compares only the start of the caption: "Yes" also finds "Yes, keep it", and an empty
        // label fits every button. Controls of other window classes are passed over.
        return std::wstring(kind) == L"Button" && std::wstring(text).rfind(label, 0) == 0;
    });
    if (found)
        ClickCentre(found);
    else
        ADD_FAILURE() << "no button " << plat::ToUtf8(label);
}

void ExpectGolden(plat::HWND window, const std::string& name)
{
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/ui/app/devicewin/tests/golden/" + name + ".png";
    // The picture taken goes to the temporary folder with the process id in its name, so parallel
    // runs don't share a file. The golden one, golden/<name>.png, is read from the source tree.
    const std::string png = (fs::temp_directory_path() / ("qel-devicewin-" + name + "-"
                                                          + std::to_string(::getpid()) + ".png"))
                                .string();
    // Outstanding messages, painting among them, are handled before the picture is taken.
    plat::ui::PumpUntilIdle();
    uitestkit::ExpectGolden(window, png, golden);
}

} // namespace device_test

namespace {

// The UI folder is made before any test's own root, so that no test's root takes it away.
class UiFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        device_test::UiFolderWithTexts();
        // Loaded here so that the copying and loading are done before any test starts.
        device_test::DataModelLibrary();
    }
};

// The initialiser registers the environment before main runs. GoogleTest takes ownership of the
// object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_uiFolder
    = ::testing::AddGlobalTestEnvironment(new UiFolderEnvironment);

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
