// The document state: what the printer model can have, from its settings document.
#include <algorithm>

#include "device/DynamicDeviceConfigState.h"
#include "settings/ModelGroups.h"
#include "settings/XmlManager.h"

namespace vexa {

namespace {

// A null collection holds nothing, so callers can pass an absent part of the document without
// testing it first.
template <class Collection, class Value>
bool Holds(const Collection& collection, Value value)
{
    if (!collection)
        return false;
    return std::find(collection->begin(), collection->end(), value) != collection->end();
}

// Counts repeated entries one by one; a null collection gives 0.
template <class Collection, class Value>
int CountOf(const Collection& collection, Value value)
{
    if (!collection)
        return 0;
    return static_cast<int>(std::count(collection->begin(), collection->end(), value));
}

} // namespace

// One state object serves all configurations, created on the first call. What load learns goes
// into the config it is given, not into this object.
XmlDeviceConfigState* XmlDeviceConfigState::instance()
{
    static XmlDeviceConfigState state;
    return &state;
}

// Copies the document's abilities into config and then hands over to the backchannel state. The
// early returns come before the first setter, so a document that cannot be opened or lacks a main
// section leaves config and its current state unchanged.
void XmlDeviceConfigState::load(DynamicDeviceConfig& config)
{
    using E = dm::CEnumerations;
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> document;
    try {
        // Without the printer-settings mutex; the data file is looked up for this printer alone.
        XmlManager manager(config.getPrinterName(), config.getPrinterHandle());
        document = manager.getPrinterSettings();
    } catch (const XmlManagerConstructionFailure&) {
        return;
    }
    const auto editable = document->GetEditableSettings();
    const auto fixed = document->GetFixedSettings();
    if (!editable || !fixed)
        return;

    // Each level of the document may be absent, so it is tested before the next is read. Manual
    // feed is entered as feeder kind 2.
    const auto media = editable->GetMedia();
    if (media && media->GetMediaSource()
        && Holds(media->GetMediaSource()->GetSupportedValue(), E::MEDIA_SOURCE_ENUM_MANUAL_FEED))
        config.addFeeder(2);

    config.setDestinationMode(fixed->GetDestinationMode());

    const auto finishing = editable->GetFinishing();
    const auto optionalFinishers = fixed->GetOptionalFinishers();
    const auto optionalFinisherList = optionalFinishers ? optionalFinishers->GetOptionalFinisher() : nullptr;
    const auto deposits = finishing && finishing->GetMediaDeposit() ? finishing->GetMediaDeposit()->GetSupportedValue()
                                                                     : nullptr;
    // Supported but optional means the printer may lack it, so only a deposit outside the optional
    // list counts as present. With TDT and FOLDER supported and FOLDER optional, TDT gives true
    // and FOLDER false.
    auto depositPresent = [&](E::MEDIA_DEPOSIT_ENUM deposit) {
        return Holds(deposits, deposit) && !Holds(optionalFinisherList, deposit);
    };
    config.setTDTAbility(depositPresent(E::MEDIA_DEPOSIT_ENUM_TDT));
    config.setFoldAbility(depositPresent(E::MEDIA_DEPOSIT_ENUM_FOLDER));
    config.setCDTAbility(depositPresent(E::MEDIA_DEPOSIT_ENUM_CDT));
    config.setTwoTrayStackerAbility(depositPresent(E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER));

    const auto optionalBindings = fixed->GetOptionalBindingElements();
    const auto optionalBindingList = optionalBindings ? optionalBindings->GetOptionalBindingElement() : nullptr;
    const auto bindings = finishing && finishing->GetBinding() ? finishing->GetBinding()->GetSupportedValue() : nullptr;
    // The same rule for bindings: supported and not optional.
    auto bindingPresent = [&](E::BINDING_ENUM binding) {
        return Holds(bindings, binding) && !Holds(optionalBindingList, binding);
    };
    config.setReinforceAbility(bindingPresent(E::BINDING_ENUM_REINFORCE_STRIP));
    config.setPunchAbility(bindingPresent(E::BINDING_ENUM_PUNCHING));

    const auto foldDeposits = finishing && finishing->GetFoldDeposit() ? finishing->GetFoldDeposit()->GetSupportedValue()
                                                                       : nullptr;
    // Belts are counted instead of tested, since their number is what config needs. With BELT_1
    // and BELT_2 supported and BELT_2 optional, 2 - 1 leaves one belt.
    const int supportedBelts = CountOf(foldDeposits, E::FOLD_DEPOSIT_ENUM_BELT_1)
        + CountOf(foldDeposits, E::FOLD_DEPOSIT_ENUM_BELT_2);
    const auto optionalFoldDeposits = fixed->GetOptionalFoldDeposits();
    const auto optionalFoldDepositList = optionalFoldDeposits ? optionalFoldDeposits->GetOptionalFoldDeposit() : nullptr;
    const int optionalBelts = CountOf(optionalFoldDepositList, E::FOLD_DEPOSIT_ENUM_BELT_1)
        + CountOf(optionalFoldDepositList, E::FOLD_DEPOSIT_ENUM_BELT_2);
    // More optional than supported belts would give a negative number; the belt number is then
    // left as it was.
    if (optionalBelts <= supportedBelts)
        config.setBeltNumbers(supportedBelts - optionalBelts);

    config.setMargins(fixed->GetLeftMarginInMicrons(), fixed->GetRightMarginInMicrons(), fixed->GetTopMarginInMicrons(),
        fixed->GetBottomMarginInMicrons());
    // The validity test comes first, so a document without this value counts as not compliant.
    config.setAccountingQTSCompliant(fixed->IsValidAccountingQTSCompliant() && fixed->GetAccountingQTSCompliant());

    // No return follows this point, so the switch of state always goes with the remaining settings
    // below, which are still taken from the document.
    config.setCurrentState(BackchannelDeviceConfigState::instance());

    // The model row decides the folder type: a varnfoldFolder model sets it to true and skips the
    // legend, another model sets it to false unless keepsFolderType asks to leave it as it is.
    const PrinterModelRow model = ModelRow(fixed->GetPrinterModel());
    if (model.varnfoldFolder) {
        config.setFolderVarnfoldType(true);
    } else {
        if (!model.keepsFolderType)
            config.setFolderVarnfoldType(false);
        const auto original = editable->GetOriginal();
        const auto legend = original ? original->GetLegendPosition() : nullptr;
        // Without a legend setting, or with a default of NOT_APPLICABLE, the legend is
        // unsupported.
        config.setLegendSupported(legend && legend->GetDefaultValue() != E::LEGEND_POSITION_ENUM_NOT_APPLICABLE);
    }

    const auto mapping = fixed->GetVRTMediaTypeMapping();
    if (mapping && mapping->GetVRTMediaTypeIDToMediaType()) {
        const auto entries = mapping->GetVRTMediaTypeIDToMediaType();
        for (int i = 0; i < entries->GetCount(); ++i) {
            const auto entry = entries->Item(i);
            // Null entries are skipped, so one gap does not lose the mappings after it.
            if (entry)
                config.addMediaTypeMapping(entry->GetVRTMediaTypeID(), entry->GetMediaTypeID());
        }
    }
}

} // namespace vexa
