/*
 * Gathers ink levels, ink states and one entry per usable feeder, and shows them in a modal
 * window. The constructor does all the collecting and hands the data to the window, Run shows it,
 * and Apply then works on the result. Although nothing can be edited here, the alignment read at
 * construction is written back through the presenter when the window is confirmed. Open ties these
 * steps together for the composed window table.
 */
#include "devicewin/InkDetailsPresenter.h"

#include "core/UiLog.h"
#include "definition/XMLManager.h"
#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/InkSettings.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"

namespace {

const wchar_t kSource[] = L"InkDetailsPresenter";

constexpr int kAnySource = 0;
constexpr int kManualFeed = 7;
// Feeders from 8 to 10 get an entry without a remaining length.
constexpr int kFirstTray = 8;
constexpr int kLastTray = 10;
constexpr int kCustomSize = 2;
constexpr int kCustomType = 1;
constexpr int kCutSheetKind = 1;
constexpr int kMediaEmpty = 3;

std::wstring HelpTopic(Model& model) { return XMLManager::FindHelpId(ui_const::kInkDetails, model.GetUIDefinition()); }

std::wstring Title(ResourceManager& resources)
{
    return resources.Text((std::wstring(L"text.") + ui_const::kInkDetails).c_str());
}

// The device configuration keeps a medium's length in micrometres (the printer's hundredths of
// a millimetre times ten), its negative codes (-2 short, -1 unknown) times ten as well.
int RemainingMetres(const vexa::IFeeder& feeder)
{
    // Division by ten restores the code: -20 becomes -2 and -10 becomes -1. Real lengths are cut
    // to whole metres, so 25000000 gives 25 and 999999 gives 0.
    const int length = feeder.getMediaLength();
    return length < 0 ? length / 10 : length / 1000000;
}

// Takes the result of RemainingMetres, where -2 and -1 are codes and not lengths. Any other
// negative number gives an empty text.
std::wstring RemainingLengthText(ResourceManager& resources, int metres, bool metric)
{
    if (metres == -2)
        return metric ? L"<5 m" : L"<16 ft";
    if (metres == -1)
        return resources.Text(L"text.deviceSettings.unknown");
    if (metres == 0)
        return metric ? L"0 m" : L"0 ft";
    if (metres > 0) {
        // The foot value is rounded down: 10 m is 3280 / 100, shown as 32 ft. The product is
        // formed in long long so that a large metre count cannot overflow int.
        if (metric)
            return std::to_wstring(metres) + L" m";
        // Whole feet, computed in hundredths so that 25 m gives exactly 82.
        return std::to_wstring(static_cast<long long>(metres) * 328 / 100) + L" ft";
    }
    return L"";
}

std::wstring SizeText(ResourceManager& resources, const vexa::IFeeder& feeder)
{
    // The name of a custom size is either a resource key, recognised by its prefix and then
    // translated, or plain text that is shown as it is. A null name becomes an empty string.
    if (feeder.getMediaSize() == kCustomSize) {
        const wchar_t* raw = feeder.getMediaSizeName();
        std::wstring name = raw ? raw : L"";
        const std::wstring prefix = L"text.mediaSize.";
        if (name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            return resources.Text(name.c_str());
        return name;
    }
    return resources.Text((L"text.mediaSize." + EnumerationText(L"FORMAT_ID_ENUM", feeder.getMediaSize())).c_str());
}

std::wstring TypeText(ResourceManager& resources, const vexa::IFeeder& feeder)
{
    // A custom type brings its own text, which is never looked up as a key; null gives an empty
    // string. Other types are translated through their enumeration name.
    if (feeder.getMediaType() == kCustomType) {
        const wchar_t* raw = feeder.getMediaTypeText();
        return raw ? raw : L"";
    }
    return resources.Text(
        (L"text.mediaType." + EnumerationText(L"MEDIA_TYPE_ENUM", feeder.getMediaType())).c_str());
}

} // namespace

InkDetailsPresenter::InkDetailsPresenter(ResourceManager* resources, Model* model, MorvuiPresenter* presenter,
                                         const qelan::ActionEvent& anchor)
    : m_presenter(presenter), m_resources(resources), m_model(model),
      m_window(model->GetLanguage(), HelpTopic(*model), Title(*resources), anchor, -1, false, false, L"", nullptr),
      m_anchor(anchor)
{
    // The cast also yields null when there is no such strategy or it is of another kind;
    // m_alignment then keeps its initial 4.
    if (auto* alignment = dynamic_cast<AlignmentStrategy*>(m_model->GetStrategy(ui_const::kAlignment)))
        m_alignment = alignment->GetComputedValue();
    else
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Could not retrieve initial alignment, fall back to CENTER");
    // Both builders have to run before AddInkDetails, which is given the members they fill.
    BuildInks();
    BuildFeederEntries();
    m_window.AddInkDetails(kInkDetailsId, m_inks, m_entries, m_symbolicBlack);
}

void InkDetailsPresenter::BuildInks()
{
    vexa::IPrinterConfig* config = m_model->GetSettings();
    if (!config)
        return;
    // Set before the device is asked for, since it depends on the printer model alone. Without a
    // device configuration the flag is still right while the ink data keeps its defaults.
    m_symbolicBlack = vexa::ModelRow(config->GetPrinterModel()).symbolicBlack;
    vexa::IDynamicDeviceConfig* device = config->GetDynamicDeviceConfig();
    if (!device)
        return;
    const vexa::IInkSettings& inks = device->getInkSettings();
    m_inks.levels = { inks.getInkLevel1(), inks.getInkLevel2(), inks.getInkLevel3(), inks.getInkLevel4(),
                      inks.getInkLevel5() };
    m_inks.error = { inks.isInk1State3(), inks.isInk2State3(), inks.isInk3State3(), inks.isInk4State3(),
                     inks.isInk5State3() };
    // State2 and State0 both count as low. State3 is reported separately as an error, and one ink
    // can carry both flags if the device reports both.
    m_inks.low = { inks.isInk1State2() || inks.isInk1State0(), inks.isInk2State2() || inks.isInk2State0(),
                   inks.isInk3State2() || inks.isInk3State0(), inks.isInk4State2() || inks.isInk4State0(),
                   inks.isInk5State2() || inks.isInk5State0() };
}

void InkDetailsPresenter::BuildFeederEntries()
{
    auto* sources = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kMediaSource));
    vexa::IPrinterConfig* config = m_model->GetSettings();
    if (!sources || !config)
        return;
    for (int source : sources->GetAllowedValues()) {
        if (source == kAnySource || source == kManualFeed)
            continue;
        vexa::IFeeder* feeder = nullptr;
        try {
            // An allowed source need not have a feeder. Such a source is skipped, and the loop
            // goes on with the next one.
            feeder = config->GetFeeder(source);
        } catch (const vexa::ObjectNotFoundInCollection&) {
            continue;
        }
        if (!feeder)
            continue;
        const std::wstring sourceName = sources->ValueToText(source);
        std::wstring typeText = TypeText(*m_resources, *feeder);
        std::wstring sourceText = m_resources->Text((L"text.mediaSource." + sourceName).c_str()) + L" - "
            + SizeText(*m_resources, *feeder);
        if (source < kFirstTray || source > kLastTray)
            sourceText += L"   " + RemainingLengthText(*m_resources, RemainingMetres(*feeder), m_model->IsMetric());
        std::wstring iconKey = L"icon.mediaSource." + sourceName;
        // The suffixes are appended in a fixed order, orientation first and state second, because
        // the finished string is the lookup key: a cut-sheet feeder in landscape without media
        // ends in ".LANDSCAPE.empty".
        if (feeder->getKind() == kCutSheetKind) {
            const bool landscape = feeder->getOrientation() == 1;
            typeText += L" "
                + m_resources->Text(landscape ? L"text.feederOrientation.LANDSCAPE"
                                              : L"text.feederOrientation.PORTRAIT");
            iconKey += landscape ? L".LANDSCAPE" : L".PORTRAIT";
        }
        bool available = true;
        // Empty takes precedence over the condition, so an empty feeder never gets the "S" icon,
        // and it is the only case shown as unavailable.
        if (feeder->getState() == kMediaEmpty) {
            iconKey += L".empty";
            available = false;
        } else if (feeder->getCondition() == 2) {
            iconKey += L"S";
        }
        m_entries.push_back(
            qelan::InkDetailsEntry { available, typeText, sourceText, m_resources->GetIconId(iconKey.c_str()) });
    }
}

int InkDetailsPresenter::Run() { return m_window.ShowModal(); }

bool InkDetailsPresenter::Apply(int result)
{
    // Any result but 0 leaves the model alone; m_changed is still false unless an earlier call set
    // it.
    if (result != 0)
        return m_changed;
    m_presenter->SetLiveUpdate(false);
    // Compared before the write-back, as HandleSettingChange may alter the computed value and hide
    // the difference. Without a strategy m_changed stays as it was, but the write-back still takes
    // place.
    if (SettingStrategy* alignment = m_model->GetStrategy(ui_const::kAlignment))
        m_changed = alignment->GetComputedValue() != m_alignment;
    m_presenter->HandleSettingChange(ui_const::kAlignment, m_alignment, &m_anchor);
    m_presenter->SetLiveUpdate(true);
    // Comes after live update is on again, and only for a real difference.
    if (m_changed)
        m_presenter->OnSettingUpdated(ui_const::kAlignment);
    return m_changed;
}

bool InkDetailsPresenter::Open(MorvuiPresenter& presenter, ResourceManager* resources, const qelan::ActionEvent* anchor)
{
    // A null anchor is replaced by a default event. The presenter keeps its own copy, whose
    // address Apply passes on.
    InkDetailsPresenter window(resources, presenter.GetModel(), &presenter, anchor ? *anchor : qelan::ActionEvent {});
    return window.Apply(window.Run());
}
