/*
 * Sets up a preset UI test in a fixed order: text files into a folder, a fresh resource manager,
 * the printer, an optional FeederConfig over its configuration, and last the model that reads
 * through them. The destructor takes these down in reverse. Log capture is separate: LogLines
 * installs a UiLog whose callback fills a list kept at file level.
 */
#include "PresetUiFixture.h"

#include <algorithm>
#include <filesystem>

#include "core/UiLog.h"
#include "resources/ResourceManager.h"
#include "device/IUserConfig.h"
#include "settings/Exceptions.h"

namespace preset_test {

namespace {

std::vector<std::wstring> g_lines;

plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT)
{
    // A null caller or message counts as empty, so a null caller with "x" gives "|x".
    g_lines.push_back(std::wstring(caller ? caller : L"") + L"|" + (message ? message : L""));
    return 1;
}

} // namespace

vexa::Feeder& FeederConfig::Load(int source, int kind, int size, int type, int state, int orientation)
{
    // emplace leaves an existing entry alone, so without the erase a second Load would keep the
    // old kind. References from an earlier Load of this source end here.
    m_feeders.erase(source);
    vexa::Feeder& feeder = m_feeders.emplace(source, vexa::Feeder(kind, source)).first->second;
    feeder.setMediaSize(size);
    feeder.setMediaType(type);
    feeder.setState(state);
    feeder.setOrientation(orientation);
    return feeder;
}

vexa::IFeeder* FeederConfig::GetFeeder(int source)
{
    const auto found = m_feeders.find(source);
    // There is no fallback to the printer's own feeders: a source not loaded here throws.
    if (found == m_feeders.end())
        throw vexa::ObjectNotFoundInCollection();
    return &found->second;
}

const vexa::IPrinterConfig::IntList& FeederConfig::GetMediaSizesForMediaType(int type, int flags)
{
    const auto found = m_sizesForType.find(type);
    // An offered list wins whatever the flags, even when it is empty.
    return found == m_sizesForType.end() ? m_printer->GetMediaSizesForMediaType(type, flags) : found->second;
}

PresetUi::PresetUi(const std::wstring& printerModel, bool feeders, const std::wstring& host,
    const ui_test::DataModelPrinter::BeforeLoad& beforeLoad)
{
    namespace fs = std::filesystem;
    for (const char* file : { "qelkpx2langEN_US.xml", "qelkpx2uischema.xml" })
        fs::copy_file(fs::path(QEL_BIN_DIR) / file, m_folder.path() / file);
    // An instance left by an earlier test would keep its library and texts; the next GetInstance
    // builds a new one.
    ResourceManager::DestroyInstance();
    m_printer = host.empty() ? std::make_unique<ui_test::DataModelPrinter>(printerModel, beforeLoad)
                             : std::make_unique<ui_test::DataModelPrinter>(printerModel, host);
    vexa::IPrinterConfig* config = m_printer->Config();
    // The user reads English.
    if (vexa::IUserConfig* user = config->GetUserConfig())
        user->SetLanguage(kEnglish);
    if (feeders) {
        m_feeders = std::make_unique<FeederConfig>(config);
        config = m_feeders.get();
    }
    m_model = std::make_unique<PrintSettingsModel>(config, m_printer->NewSettings());
}

PresetUi::~PresetUi()
{
    m_model.reset();
    m_feeders.reset();
    m_printer.reset();
    ResourceManager::DestroyInstance();
}

std::wstring PresetUi::Text(const wchar_t* key) { return ResourceManager::GetInstance(kEnglish)->Text(key); }

std::uint16_t PresetUi::Icon(const std::wstring& key)
{
    return ResourceManager::GetInstance(kEnglish)->GetIconId(key.c_str());
}

LogLines::LogLines() : m_log(std::make_unique<UiLog>(&Record))
{
    g_lines.clear();
    m_previous = UiLog::Replace(m_log.get());
}

// Runs before m_log is destroyed, so the UI log never points at a dead object.
LogLines::~LogLines() { UiLog::Replace(m_previous); }

std::vector<std::wstring> LogLines::Take()
{
    std::vector<std::wstring> lines;
    lines.swap(g_lines);
    return lines;
}

int LogLines::Count(const std::wstring& text) const
{
    // Counts lines, not occurrences, and the caller's part before the '|' is searched too.
    return static_cast<int>(std::count_if(
        g_lines.begin(), g_lines.end(), [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; }));
}

} // namespace preset_test
