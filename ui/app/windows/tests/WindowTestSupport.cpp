#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "plat/UiDriver.h"
#include "plat/test/Background.h"
#include "resources/ResourceManager.h"

namespace windows_test {

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/windows/tests/golden/";

} // namespace

ui_test::UiFolder& UiFolderWithTexts()
{
    static ui_test::UiFolder& folder = []() -> ui_test::UiFolder& {
        ui_test::Texts texts = ui_test::WindowTexts();
        texts.insert(texts.end(),
            {
                { "text.general.close", "Close" },
                { "text.general.mediaType.listHeader", "Choose the media type" },
                { "text.mediaSource", "Paper source" },
                { "text.mediaType", "Media type" },
                { "text.general.inkdetails.black", "Black" },
                { "text.general.inkdetails.cyan", "Cyan" },
                { "text.general.inkdetails.magenta", "Magenta" },
                { "text.general.inkdetails.yellow", "Yellow" },
                { "text.mediaSize.ANY", "any size" },
                { "text.mediaSize.A0", "A0" },
                { "text.mediaSize.ANY_LOADED", "any loaded size" },
                { "text.mediaSize.A1", "A1" },
                { "text.mediaSize.A2", "A2" },
                { "text.mediaSize.A3", "A3" },
                { "text.mediaSize.A4", "A4" },
                { "text.mediaSize.B1", "B1" },
                { "text.mediaSize.B2", "B2" },
                { "text.mediaSize.B3", "B3" },
                { "text.folding.0", "No folding" },
                { "text.folding.list.noFold", "Flat" },
                { "text.folding.1", "Fold" },
                { "text.finishingPreset.FOLD_DELIVERED", "Folded" },
                { "text.outputDelivery.TDT", "top tray" },
                { "text.outputDelivery.BACK_OUTPUT", "back output" },
                { "text.mirror.Off", "no mirror" },
                { "text.mirror.On", "mirror" },
                { "text.collate.ON", "collated" },
                { "text.collate.OFF", "not collated" },
                { "text.scaleMode.SCALE_CUSTOM", "custom scale" },
                { "text.scaleMode.SCALE_TO_MEDIA_WIDTH", "media width" },
                { "text.general.title.warning", "Warning" },
                { "text.general.contradiction.mediaNotTDTable", "This media cannot go to the {0}." },
                { "text.general.contradiction.mediaNotFoldable", "This media cannot be folded." },
                { "text.general.contradiction.foldDeactivated", "Folding becomes {0}." },
                { "text.general.contradiction.OneSettingToBeOverruled", "{0} becomes {1}." },
                { "text.general.contradiction.TwoSettingsToBeOverruled", "{0} and {1} become {2} and {3}." },
                { "text.general.contradiction.GenericToBeOverruledMessage", "Several settings change." },
            });
        return ui_test::NewProgramFolder(texts);
    }();
    return folder;
}

bool ClickControlInTree(plat::HWND root, int id) { return uitestkit::ClickControl(root, id); }

void ExpectPngGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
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

#include "HostFake.h"
#include "plat/Text.h"
#include "resources/UiConstants.h"
#include "windows/DependencyVerifier.h"

namespace windows_test {

MorvuiTile* RecordingHost::FindTile(const std::wstring& name) const
{
    auto it = m_tiles.find(name);
    return it == m_tiles.end() ? nullptr : it->second.get();
}

bool RecordingHost::IsFoldingActive() const
{
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    return folding && folding->GetRequestedValue() != 0;
}

bool RecordingHost::IsFolderAssistantActive() const
{
    SettingStrategy* assistant = m_model->GetStrategy(ui_const::kFolderAssistantSetting);
    return assistant && assistant->GetRequestedValue() == 1;
}

bool RecordingHost::IsUsePrinterDefaultsOn() const
{
    SettingStrategy* defaults = m_model->GetStrategy(ui_const::kUsePrinterDefaults);
    return defaults && defaults->GetValue() > 0;
}

void RecordingHost::VerifyDependencies(const std::wstring& name) { DependencyVerifierChain(m_model, this).Run(name); }

void RecordingHost::HighlightTile(const std::wstring& name)
{
    if (MorvuiTile* tile = FindTile(name))
        tile->MarkFirstItem();
}

FakeToggle& RecordingHost::Tile(const std::wstring& name, bool enabled, std::wstring text)
{
    m_toggles.push_back(std::make_unique<FakeToggle>(std::move(text)));
    FakeToggle& toggle = *m_toggles.back();
    toggle.SetEnabled(enabled);
    toggle.changes = 0;
    m_tiles[name] = std::make_unique<MorvuiTile>(&toggle, MorvuiTile::kDiscrete);
    return toggle;
}

ShippedPrinter::ShippedPrinter(const wchar_t* name, int mode)
    : folder(UiFolderWithTexts())
    , printer(name)
    , config(printer.Config())
    , model(&config, printer.NewSettings())
    , host(&model, mode)
{
}

ShippedPrinter::~ShippedPrinter() { ResourceManager::DestroyInstance(); }

void ShippedPrinter::Set(const wchar_t* name, int value)
{
    SettingStrategy* strategy = S(name);
    ASSERT_NE(strategy, nullptr) << plat::ToUtf8(name);
    strategy->SetValue(value);
    ASSERT_EQ(strategy->GetValue(), value) << plat::ToUtf8(name) << " refused " << value;
}

void ShippedPrinter::Run(const std::wstring& verifierName) { DependencyVerifierChain(&model, &host).Run(verifierName); }

std::vector<std::wstring> RecordingHost::UpdatedNames() const
{
    std::vector<std::wstring> names;
    for (const Update& update : updates)
        names.push_back(update.name);
    return names;
}

} // namespace windows_test
