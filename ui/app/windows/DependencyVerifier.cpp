/*
 * Applies the window's rules between settings after one of them has changed. Run walks the linked
 * verifiers to the one that carries the setting's name; that verifier reads strategies from the
 * model, writes corrected values back and refreshes or disables tiles through the dialog host. The
 * media source, type and size verifiers share VerifyMediaSourceDependents, and the size and scale
 * mode verifiers share MustResetScaleToMediaWidth, so a forbidden pair is caught from either side.
 * The soft-proof restrictions must come last, because Refresh passes its tile as enabled and would
 * undo an earlier disabling.
 */
#include "windows/DependencyVerifier.h"

#include <algorithm>

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "windows/DialogHost.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiTile.h"
#include "settings/ModelGroups.h"

namespace {

constexpr int kAnySource = 0;
constexpr int kManualFeed = 7;
constexpr int kContinuousRoll = 0;
constexpr int kSoftProofMode = 1;

template<class S>
S* StrategyOf(Model* model, const wchar_t* name)
{
    // Gives null both when the model has no such strategy and when it has one of another type, so
    // callers need a single test.
    return dynamic_cast<S*>(model->GetStrategy(name));
}

bool IsRestricted(Model* model)
{
    // Without a configuration the model counts as unrestricted, and the rules for restricted
    // printers stay off.
    vexa::IPrinterConfig* config = model->GetSettings();
    if (!config)
        return false;
    int code = config->GetPrinterModel();
    return vexa::IsCommandProtocolModel(code);
}

} // namespace

bool MustResetScaleToMediaWidth(Model* model, DialogHost* presenter)
{
    if (!IsRestricted(model) || presenter->GetMode() == kSoftProofMode)
        return false;
    SettingStrategy* scaleMode = model->GetStrategy(ui_const::kScaleMode);
    auto* mediaSize = StrategyOf<MediaSizeStrategy>(model, ui_const::kMediaSize);
    if (!scaleMode || scaleMode->GetValue() != 1 || !mediaSize)
        return false;
    // Size 0 settles the answer at once, and sizes other than 0 and 1 never force a reset; only
    // size 1 depends on what is loaded.
    int size = mediaSize->SettingStrategy::GetValue();
    if (size == 0)
        return true;
    if (size != 1)
        return false;
    vexa::IPrinterConfig* config = model->GetSettings();
    if (!config)
        return false;
    // Copies: each list is the configuration's buffer until its next call.
    std::vector<std::int32_t> sizes = config->GetMediaSizesForMediaType(0, 0);
    std::size_t dynamicSizes = config->GetDynamicMediaSizesForMediaType(0, 0).size();
    // Two or more listed sizes leave a choice, so the scale must go. A single entry of 2 stands
    // for the dynamic sizes and is a choice unless there is exactly one: {2} with three dynamic
    // sizes gives true, {2} with one gives false, and so do {5} and an empty list.
    return sizes.size() >= 2 || (sizes.size() == 1 && sizes.front() == 2 && dynamicSizes != 1);
}

dependencyVerifierBase::dependencyVerifierBase(
    Model* model, DialogHost* presenter, std::wstring settingName, bool verifyOnEveryChange)
    : m_model(model)
    , m_presenter(presenter)
    , m_settingName(std::move(settingName))
    , m_verifyOnEveryChange(verifyOnEveryChange)
{
}

// The link does not own the next verifier; the chain's vector does, so nothing is deleted here.
dependencyVerifierBase::~dependencyVerifierBase() { m_next = nullptr; }

void dependencyVerifierBase::SetSetting(const wchar_t* name, int value)
{
    m_model->UpdateSettingValue(name, value);
}

void dependencyVerifierBase::Refresh(const wchar_t* name) { m_presenter->UpdateTile(name, true, true); }

void dependencyVerifierBase::RefreshLegend(bool withDefaults)
{
    bool shown = m_presenter->IsFoldingActive();
    // The two extra conditions can only hide the legend: with folding inactive it stays off
    // whatever they say.
    if (withDefaults)
        shown = shown && !m_presenter->IsFolderAssistantActive() && !m_presenter->IsUsePrinterDefaultsOn();
    m_presenter->UpdateTile(ui_const::kLegendPosition, shown, true);
}

bool dependencyVerifierBase::IsRestrictedPrinterModel() const { return IsRestricted(m_model); }

void dependencyVerifierBase::DisableTileOrCard(const wchar_t* name)
{
    // A tile takes precedence over a card of the same name. Where neither exists the call has no
    // effect, as the result of DisablePresetCard is not used.
    if (MorvuiTile* tile = m_presenter->FindTile(name))
        tile->SetEnabled(false, false);
    else
        m_presenter->DisablePresetCard(name);
}

void dependencyVerifierBase::VerifyMediaSourceDependents()
{
    auto* source = StrategyOf<DiscreteSettingStrategy>(m_model, ui_const::kMediaSource);
    if (!source)
        return;
    // Any source (0) allows a cut size and manual feed (7) does not, both without asking the
    // printer. Other sources need a feeder of kind 0: source 3 with such a feeder enables the
    // tile, source 3 without a feeder disables it.
    int value = source->GetValue();
    if (MorvuiTile* cutSize = m_presenter->FindTile(ui_const::kCutSize)) {
        bool allowed = value == kAnySource;
        if (value != kAnySource && value != kManualFeed) {
            // A source the printer reports no feeder for is no roll: no cut size.
            vexa::IPrinterConfig* config = m_model->GetSettings();
            vexa::IFeeder* feeder = nullptr;
            // Only the missing feeder is absorbed here; other exceptions still leave the method.
            try {
                feeder = config ? config->GetFeeder(value) : nullptr;
            } catch (const vexa::ObjectNotFoundInCollection&) {
                feeder = nullptr;
            }
            allowed = feeder && feeder->getKind() == kContinuousRoll;
        }
        // The tile is touched only if the ticket check succeeds, and then only if its state
        // differs from the wanted one.
        if (m_model->CheckTicketGeneration(true, false)) {
            if (allowed && !cutSize->IsEnabled())
                cutSize->SetEnabled(true, false);
            else if (!allowed && cutSize->IsEnabled())
                cutSize->SetEnabled(false, false);
        }
    }
    // What follows takes back media size 1, which manual feed cannot keep; with another source the
    // size stays as it is.
    if (value != kManualFeed)
        return;
    auto* mediaSize = StrategyOf<MediaSizeStrategy>(m_model, ui_const::kMediaSize);
    if (mediaSize && mediaSize->SettingStrategy::GetValue() == 1) {
        SetSetting(ui_const::kMediaSize, 0);
        Refresh(ui_const::kMediaSize);
    }
    // The requested value is held apart from the current one, so it can still be 1 after the reset
    // above. It is written straight to the strategy, not through the model.
    if (m_presenter->GetMode() == kSoftProofMode && mediaSize && mediaSize->GetRequestedValue() == 1)
        mediaSize->SetValue(0);
}

void dependencyVerifierBase::ApplySoftProofRestrictions()
{
    if (MorvuiTile* colorMode = m_presenter->FindTile(ui_const::kColorMode)) {
        // A colour mode can be picked only if colour feel offers at least two values; a missing
        // strategy counts as no choice and disables the tile.
        auto* colorFeel = StrategyOf<DiscreteSettingStrategy>(m_model, ui_const::kColorFeel);
        colorMode->SetEnabled(colorFeel && colorFeel->GetSupportedValues().size() >= 2, false);
    }
    if (MorvuiTile* stamping = m_presenter->FindTile(ui_const::kStamping))
        stamping->SetEnabled(false, false);
    if (!IsRestrictedPrinterModel())
        return;
    for (const wchar_t* name : { ui_const::kRotation, ui_const::kMirror, ui_const::kScaling, ui_const::kLayoutPreset })
        DisableTileOrCard(name);
    // The media tiles are locked only while scale mode is 1, since the size and the preset then
    // bear on the scale. A missing strategy leaves them usable.
    auto* scaleMode = StrategyOf<SettingStrategy>(m_model, ui_const::kScaleMode);
    if (!scaleMode || scaleMode->GetValue() != 1)
        return;
    DisableTileOrCard(ui_const::kMediaSize);
    DisableTileOrCard(ui_const::kMediaPreset);
    vexa::IPrinterConfig* config = m_model->GetSettings();
    vexa::IDynamicDeviceConfig* device = config ? config->GetDynamicDeviceConfig() : nullptr;
    // The source tile is locked as well only when the device configuration has a host name; a null
    // and an empty name both leave it alone.
    const wchar_t* host = device ? device->getHostName() : nullptr;
    if (host && *host)
        DisableTileOrCard(ui_const::kMediaSource);
}

void dependencyVerifierPrintArea::Verify()
{
    SettingStrategy* printArea = m_model->GetStrategy(ui_const::kPrintArea);
    SettingStrategy* stamp = m_model->GetStrategy(ui_const::kStampingStamp);
    SettingStrategy* location = m_model->GetStrategy(ui_const::kStampingLocation);
    if (!printArea || !stamp || !location)
        return;
    // All three conditions must hold: print area 1, some stamp chosen (not 0) and location 1.
    // Setting the location to 0 breaks the combination, so a second run changes nothing.
    if (printArea->GetValue() != 1 || stamp->GetValue() == 0 || location->GetValue() != 1)
        return;
    SetSetting(ui_const::kStampingLocation, 0);
    // The location has no refresh of its own here; it is the stamping tile that is redrawn, then
    // the image preset, which could otherwise show the old state.
    Refresh(ui_const::kStamping);
    m_presenter->RefreshPresetTile(ui_const::kImagePreset);
}

void dependencyVerifierCopies::Verify()
{
    SettingStrategy* copies = m_model->GetStrategy(ui_const::kCopies);
    MorvuiTile* collate = m_presenter->FindTile(ui_const::kCollate);
    if (!copies || !collate)
        return;
    // One copy leaves nothing to collate: a value of 1 disables the tile, 2 enables it. Comparing
    // first avoids setting a state the tile already has.
    bool wanted = copies->GetValue() != 1;
    if (collate->IsEnabled() != wanted)
        collate->SetEnabled(wanted, false);
}

void dependencyVerifierMediaSource::Verify()
{
    RefreshLegend(true);
    VerifyMediaSourceDependents();
}

void dependencyVerifierMediaType::Verify()
{
    RefreshLegend(false);
    m_presenter->RefreshLayoutPreset();
    VerifyMediaSourceDependents();
}

void dependencyVerifierMediaSize::Verify()
{
    // Tested before the source rules below, which may themselves change the size from 1 to 0 under
    // manual feed.
    if (MustResetScaleToMediaWidth(m_model, m_presenter)) {
        SetSetting(ui_const::kScaleMode, 0);
        Refresh(ui_const::kScaleMode);
        Refresh(ui_const::kScaling);
    }
    RefreshLegend(false);
    VerifyMediaSourceDependents();
}

void dependencyVerifierOutputDelivery::Verify()
{
    auto* delivery = StrategyOf<DiscreteSettingStrategy>(m_model, ui_const::kOutputDelivery);
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    MorvuiTile* foldingTile = m_presenter->FindTile(ui_const::kFolding);
    if (!delivery || !folding || !foldingTile)
        return;
    ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
    // Whether the job is folded is judged by the text on the tile, not by the strategy's value, so
    // both wordings for no folding have to be compared in the model's language.
    std::wstring shown = foldingTile->GetText();
    bool noFold = shown == resources->Text(L"text.folding.0") || shown == resources->Text(L"text.folding.list.noFold");
    int value = delivery->GetValue();
    // The tile still names a fold although delivery is now 0, so its text may be out of date.
    if (!noFold && value == 0)
        Refresh(ui_const::kFolding);
    if (noFold && m_presenter->GetConnectOption2() && (value == 1 || value == 2)) {
        std::vector<int> supported = delivery->GetSupportedValues();
        // Delivery falls back from 1 or 2 to 0 only if 0 is supported; otherwise the current value
        // stays, even without folding.
        if (std::find(supported.begin(), supported.end(), 0) != supported.end()) {
            delivery->SetValue(0);
            Refresh(ui_const::kOutputDelivery);
        }
    }
    RefreshLegend(false);
    m_presenter->RefreshLayoutPreset();
}

void dependencyVerifierFolding::Verify()
{
    SettingStrategy* delivery = m_model->GetStrategy(ui_const::kOutputDelivery);
    SettingStrategy* folding = m_model->GetStrategy(ui_const::kFolding);
    MorvuiTile* deliveryTile = m_presenter->FindTile(ui_const::kOutputDelivery);
    if (delivery && folding && deliveryTile) {
        ResourceManager* resources = ResourceManager::GetInstance(m_model->GetLanguage());
        const int value = delivery->GetValue();
        const std::wstring key
            = L"text.outputDelivery." + delivery->TryValueToText(value).value_or(std::to_wstring(value));
        if (deliveryTile->GetText() != resources->Text(key.c_str()))
            Refresh(ui_const::kOutputDelivery);
    }
    RefreshLegend(false);
}

void dependencyVerifierFoldMethod::Verify() { Refresh(ui_const::kFolding); }

void dependencyVerifierFoldOption::Verify() { Refresh(ui_const::kFolding); }

// Same test and reset as for the media size, reached when the user picks the scale after the size.
// Once the scale is 0 the test fails, so the reset does not repeat.
void dependencyVerifierScaleMode::Verify()
{
    if (!MustResetScaleToMediaWidth(m_model, m_presenter))
        return;
    SetSetting(ui_const::kScaleMode, 0);
    Refresh(ui_const::kScaleMode);
    Refresh(ui_const::kScaling);
}

DependencyVerifierChain::DependencyVerifierChain(Model* model, DialogHost* presenter)
    : m_model(model), m_presenter(presenter)
{
    // The flag marks the verifiers that an empty name runs: copies and media source, in this
    // order.
    m_verifiers.push_back(std::make_unique<dependencyVerifierPrintArea>(model, presenter, ui_const::kPrintArea, false));
    m_verifiers.push_back(std::make_unique<dependencyVerifierCopies>(model, presenter, ui_const::kCopies, true));
    m_verifiers.push_back(
        std::make_unique<dependencyVerifierMediaSource>(model, presenter, ui_const::kMediaSource, true));
    m_verifiers.push_back(std::make_unique<dependencyVerifierMediaType>(model, presenter, ui_const::kMediaType, false));
    m_verifiers.push_back(std::make_unique<dependencyVerifierMediaSize>(model, presenter, ui_const::kMediaSize, false));
    m_verifiers.push_back(
        std::make_unique<dependencyVerifierOutputDelivery>(model, presenter, ui_const::kOutputDelivery, false));
    m_verifiers.push_back(std::make_unique<dependencyVerifierFolding>(model, presenter, ui_const::kFolding, false));
    m_verifiers.push_back(
        std::make_unique<dependencyVerifierFoldMethod>(model, presenter, ui_const::kFoldMethod, false));
    m_verifiers.push_back(
        std::make_unique<dependencyVerifierFoldOption>(model, presenter, ui_const::kFoldOption, false));
    m_verifiers.push_back(std::make_unique<dependencyVerifierScaleMode>(model, presenter, ui_const::kScaleMode, false));
    // Linking waits until the list is complete. The last verifier keeps its null link, which ends
    // the walk in Run.
    for (std::size_t i = 0; i + 1 < m_verifiers.size(); ++i)
        m_verifiers[i]->SetNext(m_verifiers[i + 1].get());
}

DependencyVerifierChain::~DependencyVerifierChain() = default;

void DependencyVerifierChain::Run(const std::wstring& name)
{
    for (dependencyVerifierBase* verifier = m_verifiers.front().get(); verifier; verifier = verifier->GetNext()) {
        // A name match ends the walk, so one named change runs one verifier. An unknown name runs
        // none, yet the soft-proof step below still takes place.
        if (verifier->GetSettingName() == name) {
            verifier->Verify();
            break;
        }
        if (verifier->VerifiesOnEveryChange() && name.empty())
            verifier->Verify();
    }
    // Example of the order: the print area verifier refreshes the stamping tile as enabled, and
    // this step then disables it again.
    if (m_presenter->GetMode() == kSoftProofMode)
        m_verifiers.front()->ApplySoftProofRestrictions();
}
