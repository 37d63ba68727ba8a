#include "PresetUiFixture.h"

#include <algorithm>
#include <filesystem>

#include "core/UiLog.h"
#include "resources/ResourceManager.h"

namespace preset_test {

namespace {

std::vector<std::wstring> g_lines;

plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT)
{
    g_lines.push_back(std::wstring(caller ? caller : L"") + L"|" + (message ? message : L""));
    return 1;
}

} // namespace

PresetUi::PresetUi(const std::wstring& printerModel)
{
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2langEN_US.xml", m_folder.path() / "qelkpx2langEN_US.xml");
    ResourceManager::DestroyInstance();
    m_printer = std::make_unique<ui_test::DataModelPrinter>(printerModel);
    m_model = std::make_unique<PrintSettingsModel>(m_printer->Config(), m_printer->NewSettings());
}

PresetUi::~PresetUi()
{
    m_model.reset();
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

LogLines::~LogLines() { UiLog::Replace(m_previous); }

std::vector<std::wstring> LogLines::Take()
{
    std::vector<std::wstring> lines;
    lines.swap(g_lines);
    return lines;
}

int LogLines::Count(const std::wstring& text) const
{
    return static_cast<int>(std::count_if(
        g_lines.begin(), g_lines.end(), [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; }));
}

} // namespace preset_test
