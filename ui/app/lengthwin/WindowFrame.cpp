#include "lengthwin/WindowFrame.h"

#include <cmath>
#include <cstdio>

#include "callbacks/EditBoxCallbacks.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "uimodel/Model.h"
#include "resources/ResourceManager.h"

namespace lengthwin {

namespace {

// Inches with two decimals, as the display units count them.
double MicronsToInches(int microns) { return std::round(microns / 25400.0 * 100.0) / 100.0; }

std::wstring OneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Tenths, with the float error of a value already on a tenth kept out of the rounding.
double ToTenths(double value, bool up)
{
    double tenths = value * 10.0;
    double nearest = std::round(tenths);
    if (std::fabs(tenths - nearest) < 1e-9)
        return nearest / 10.0;
    return (up ? std::ceil(tenths) : std::floor(tenths)) / 10.0;
}

} // namespace

const qelan::ActionEvent& PlacementOf(Anchor anchor)
{
    static const qelan::ActionEvent none {};
    return anchor ? *anchor : none;
}

std::wstring TextOf(ResourceManager* resources, const std::wstring& key)
{
    return resources ? resources->Text(key.c_str()) : std::wstring();
}

std::unique_ptr<SettingWindowHelper> MakeFrame(const Model& model, ResourceManager* resources,
                                               const std::wstring& settingName, Anchor anchor)
{
    std::wstring topic = XMLManager::FindHelpId(settingName, model.GetUIDefinition());
    return std::make_unique<SettingWindowHelper>(model.GetLanguage(), topic, TextOf(resources, L"text." + settingName),
                                                 PlacementOf(anchor), -1, false, false, L"", nullptr);
}

bool WriteValue(MorvuiPresenter& opener, const std::wstring& name, int value, Anchor anchor, const wchar_t* source)
{
    try {
        opener.HandleSettingChange(name, value, anchor);
        return true;
    } catch (const MorvuiException& error) {
        UiLog::WriteNarrow(UiLog::kAbsorbed, source, error.what());
        return false;
    }
}

bool WriteEnabledFlag(MorvuiPresenter& opener, const wchar_t* name, bool enabled, bool enabledBefore, Anchor anchor,
                      const wchar_t* source)
{
    if (enabled == enabledBefore)
        return false;
    WriteValue(opener, name, enabled ? 1 : 0, anchor, source);
    return true;
}

std::wstring InchMinimumText(int microns) { return OneDecimal(ToTenths(MicronsToInches(microns), true)); }

std::wstring InchMaximumText(int microns) { return OneDecimal(ToTenths(MicronsToInches(microns), false)); }

std::wstring InchClampedText(int microns, int minimum, int maximum)
{
    const double value = MicronsToInches(microns);
    const double low = ToTenths(MicronsToInches(minimum), true);
    const double high = ToTenths(MicronsToInches(maximum), false);
    constexpr double kTolerance = 0.1 + 1e-9;
    if (low <= value && value <= high)
        return OneDecimal(value);
    if (value < low)
        return value + kTolerance >= low ? OneDecimal(low) : std::wstring();
    return value - kTolerance <= high ? OneDecimal(high) : std::wstring();
}

LengthField::LengthField(bool metric, float minimum, float maximum, float initial, int initialWhole)
{
    if (metric)
        m_callback = std::make_unique<MorvuiIntegerEditBoxCallback>(static_cast<int>(minimum),
                                                                    static_cast<int>(maximum), initialWhole, nullptr);
    else
        m_callback = std::make_unique<MorvuiFloatEditBoxCallback>(minimum, maximum, initial, 1, nullptr);
    m_initialText = m_callback->GetText();
}

LengthField::~LengthField() = default;

bool LengthField::IsEdited() const { return m_callback->GetText() != m_initialText; }

std::wstring LengthField::Text() const { return m_callback->GetCurrentText(); }

std::wstring UnitText(const Model& model, ResourceManager* resources)
{
    return TextOf(resources, model.IsMetric() ? L"text.general.mm" : L"text.general.inch");
}

std::wstring NarrationUnitText(const Model& model, ResourceManager* resources)
{
    return TextOf(resources, model.IsMetric() ? L"text.narration.millimeterUnit" : L"text.narration.inchUnit");
}

} // namespace lengthwin
