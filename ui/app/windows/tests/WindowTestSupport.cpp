#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "plat/test/Background.h"
#include "resources/ResourceManager.h"

namespace windows_test {

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/windows/tests/golden/";

} // namespace

ui_test::UiFolder& UiFolderWithTexts()
{
    static ui_test::UiFolder* folder = [] {
        auto* made = new ui_test::UiFolder(true);
        made->WriteLanguage("EN_US", {
            { "text.general.ok", "OK" },
            { "text.general.cancel", "Cancel" },
            { "text.general.close", "Close" },
            { "text.narration.checkboxControl", "check box" },
            { "text.narration.checkboxcontrolChecked", "checked" },
            { "text.narration.checkboxControlUnchecked", "not checked" },
            { "text.narration.radioControl", "radio button" },
            { "text.narration.radiocontrolSelected", "selected" },
            { "text.narration.radioControlUnselected", "not selected" },
            { "text.general.mediaType.listHeader", "Choose the media type" },
            { "text.mediaSource", "Paper source" },
            { "text.mediaType", "Media type" },
        });
        return made;
    }();
    return *folder;
}

void ExpectPngGolden(const std::string& png, const std::string& name)
{
    const char* update = std::getenv("QEL_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::ofstream(kGoldens + name + ".png", std::ios::binary) << plat::test::ReadAll(png);
        return;
    }
    std::string ae
        = plat::test::CaptureShell("compare -metric AE '" + png + "' '" + kGoldens + name + ".png' null: 2>&1");
    EXPECT_EQ(ae, "0") << "pixels differ from " << name << ".png (kept in " << png << ")";
}

} // namespace windows_test

namespace windows_test {

namespace {

std::vector<LogCapture::Line>& Captured()
{
    static std::vector<LogCapture::Line> lines;
    return lines;
}

plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    std::wstring text = message ? message : L"";
    const std::wstring prefix = L"<MORVUI> ";
    if (text.rfind(prefix, 0) == 0)
        text.erase(0, prefix.size());
    Captured().push_back({ caller ? caller : L"", text, level });
    return 0;
}

} // namespace

LogCapture::LogCapture() : m_log(std::make_unique<UiLog>(&Record))
{
    Captured().clear();
    m_previous = UiLog::Replace(m_log.get());
}

LogCapture::~LogCapture() { UiLog::Replace(m_previous); }

std::vector<LogCapture::Line> LogCapture::Lines() const { return Captured(); }

bool LogCapture::Has(const std::wstring& message, int level) const
{
    for (const Line& line : Captured())
        if (line.message == message && line.level == level)
            return true;
    return false;
}

std::wstring ListStrategy::ValueToText(int value)
{
    for (const auto& [v, name] : m_values)
        if (v == value)
            return name;
    return std::to_wstring(value);
}

std::vector<int> ListStrategy::GetAllowedValues()
{
    std::vector<int> values;
    for (const auto& entry : m_values)
        values.push_back(entry.first);
    return values;
}

} // namespace windows_test
