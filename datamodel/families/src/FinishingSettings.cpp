/*
 * Builds the finishing settings from the printer's document, its reported abilities and a DEVMODE,
 * then writes them to trees, loads them from trees and compares them with trees. The build first
 * narrows the supported deposits and presets to what the printer can serve, and only then picks
 * defaults and stores the settings. The fold details are optional, and the tree code deals with
 * them only while the deposit is the folder. Row types, resets and getters all come from one
 * table, which is included once for each purpose.
 */
#include "families/FinishingSettings.h"

#include <algorithm>
#include <initializer_list>

#include <boost/property_tree/exceptions.hpp>

#include "device/Media.h"
#include "device/PrinterConfig.h"
#include "families/DevModeConversions.h"
#include "families/JobDevMode.h"

#include "FamilyRows.h"
#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;
using Deposit = E::MEDIA_DEPOSIT_ENUM;
using PresetId = E::FINISHING_PRESET_ENUM;

constexpr const wchar_t* kFamily = L"FinishingSettings";

// A type per row of the family's setting table.
namespace rows {
// The row types need a namespace of their own because names such as MediaDeposit and FoldDetails
// are also classes in vexa. In the build below, rows::MediaDeposit names the row while plain
// MediaDeposit names the setting's class.
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#define FAMILY_GROUP QEL_FAMILY_GROUP_TYPE
#include "FinishingSettings.inc"
#undef FAMILY_GROUP
#undef FAMILY_SETTING
} // namespace rows

// Drops every occurrence and keeps the order of the rest; a value that is not in the list changes
// nothing. The value is taken by copy, so it stays intact even if the caller passes an element of
// the same list.
template <class T>
void Remove(std::vector<T>& list, T value)
{
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

template <class T>
void Remove(std::vector<T>& list, std::initializer_list<T> values)
{
    for (T value : values)
        Remove(list, value);
}

// What the printer has takes away the deposits and presets it cannot serve.
void ApplyCapabilityFilters(PrinterConfig& config, std::vector<Deposit>& deposits, std::vector<PresetId>& presets)
{
    const DynamicDeviceConfig& dynamic = *config.GetDynamicDeviceConfig();
    if (!config.GetTDTAbility()) {
        Remove(deposits, E::MEDIA_DEPOSIT_ENUM_TDT);
        Remove(presets, E::FINISHING_PRESET_ENUM_TOP_DELIVERED);
    }
    if (!config.GetFoldAbility()) {
        Remove(deposits, E::MEDIA_DEPOSIT_ENUM_FOLDER);
        Remove(presets, E::FINISHING_PRESET_ENUM_FOLD_DELIVERED);
    }
    if (!dynamic.getCDTAbility()) {
        Remove(deposits, E::MEDIA_DEPOSIT_ENUM_CDT);
        Remove(presets, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT);
    }
    if (!dynamic.getTwoTrayStackerAbility()) {
        Remove(deposits, E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER);
        Remove(presets, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER);
    }
    // Must follow the ability checks, since it depends on which presets survived them. With both
    // abilities, FLAT_DELIVERED, TOP_DELIVERED and FOLD_DELIVERED shrink to the last two; without
    // the fold ability, FLAT_DELIVERED and TOP_DELIVERED both stay.
    if (Contains(presets, E::FINISHING_PRESET_ENUM_FOLD_DELIVERED)
        && Contains(presets, E::FINISHING_PRESET_ENUM_TOP_DELIVERED))
        Remove(presets,
            { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT,
                E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT,
                E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER });
}

// The default deposit when the document's is not on the printer; may shorten both lists.
Deposit ChooseDefaultDeposit(Deposit documentDefault, std::vector<Deposit>& deposits, std::vector<PresetId>& presets)
{
    Deposit chosen = documentDefault;
    if (chosen == E::MEDIA_DEPOSIT_ENUM_TDT && !Contains(deposits, E::MEDIA_DEPOSIT_ENUM_TDT)) {
        if (Contains(deposits, E::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT))
            chosen = E::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT;
        else if (Contains(deposits, E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT))
            chosen = E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT;
        // The lower receiving tray wins over both outputs above, and the early return leaves the
        // two lists as they were.
        if (Contains(deposits, E::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY))
            return E::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY;
    }
    // Reached for a document default of BACK_OUTPUT as well as for one that replaced TDT. For
    // example, a default of TDT with only BACK_OUTPUT and CDT on offer first becomes BACK_OUTPUT,
    // then CDT; BACK_OUTPUT leaves the deposits and FLAT_DELIVERED leaves the presets. CDT is
    // preferred when the double decker is there too.
    if (chosen == E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT) {
        const bool cdt = Contains(deposits, E::MEDIA_DEPOSIT_ENUM_CDT);
        if (cdt || Contains(deposits, E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER)) {
            chosen = cdt ? E::MEDIA_DEPOSIT_ENUM_CDT : E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER;
            Remove(deposits, E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
            Remove(presets, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED);
        }
    }
    return chosen;
}

// A document default of TOP_DELIVERED that the printer cannot serve: the flat delivery of
// highest priority that is still offered.
PresetId ChooseDefaultPreset(PresetId documentDefault, const std::vector<PresetId>& presets)
{
    if (documentDefault != E::FINISHING_PRESET_ENUM_TOP_DELIVERED
        || Contains(presets, E::FINISHING_PRESET_ENUM_TOP_DELIVERED))
        return documentDefault;
    PresetId chosen = documentDefault;
    // The candidates run from lowest to highest priority and the loop does not stop at a match, so
    // the last one offered wins: with FLAT_DELIVERED_EXT and FLAT_DELIVERED_CDT in the list the
    // result is FLAT_DELIVERED_CDT. If none is offered, the document's default is returned.
    for (PresetId candidate : { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT,
             E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT,
             E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER })
        if (Contains(presets, candidate))
            chosen = candidate;
    return chosen;
}

bool HasFoldDetailsSupport(const CSmartPtr<dm::CPrinterSettings>& document)
{
    const auto fixed = document->GetFixedSettings();
    // The validity check comes before the read, so a document that leaves the element out counts
    // as having no support.
    return fixed && fixed->IsValidFoldDetailsSupport() && fixed->GetFoldDetailsSupport();
}

} // namespace

FinishingSettings::FinishingSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : FinishingSettings(config, readFamilyDevMode<FinishingSettingsConstructionFailure>(kFamily, devmode))
{
}

// Keeps only a pointer to the configuration, which must therefore outlive this object. The support
// flag is set before build runs, because build reads it.
FinishingSettings::FinishingSettings(PrinterConfig& config, const PlotDevMode& devmode)
    : m_config(&config), m_foldProgramsSupported(config.GetFoldProgramsSupport() == 1)
{
    build(devmode);
}

FinishingSettings::~FinishingSettings() = default;

// Turns a stored name into a program object that the caller does not own: it belongs to the device
// configuration or to m_defaultFoldProgram. A program reported by the printer takes precedence
// over the built-in default of the same name, and an unknown name gives null, just like an empty
// one.
IFoldProgram* FinishingSettings::resolveFoldProgram(const std::wstring& name) const
{
    // The DEVMODE and the tree hold an empty name for no fold program, also where the printer
    // reports a program without a name.
    if (name.empty())
        return nullptr;
    if (IFoldProgram* reported = m_config->GetDynamicDeviceConfig()->findFoldProgram(name.c_str()))
        return reported;
    if (m_defaultFoldProgram && name == m_defaultFoldProgram->getName())
        return m_defaultFoldProgram.get();
    return nullptr;
}

void FinishingSettings::build(const PlotDevMode& dm)
{
    try {
        // Our own reference to the document while the settings are built.
        const CSmartPtr<dm::CPrinterSettings> document
            = Need(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
        DynamicDeviceConfig& dynamic = *m_config->GetDynamicDeviceConfig();
        const auto finishing = Need(Need(document->GetEditableSettings())->GetFinishing());
        const auto depositElement = Need(finishing->GetMediaDeposit());
        const auto presetElement = Need(finishing->GetFinishingPresetID());

        std::vector<Deposit> deposits = Supported<Deposit>(depositElement);
        std::vector<PresetId> presets = Supported<PresetId>(presetElement);
        ApplyCapabilityFilters(*m_config, deposits, presets);
        // Runs before any setting is stored because it may still shorten both lists, and the
        // settings are created from them.
        const Deposit depositDefault = ChooseDefaultDeposit(depositElement->GetDefaultValue(), deposits, presets);

        Deposit deposit = static_cast<Deposit>(mediaDepositFromDevMode(static_cast<std::int32_t>(dm.mediaDeposit)));
        // Has to exist before the name is resolved on the next line, or a DEVMODE that names the
        // default program would resolve to none.
        if (m_foldProgramsSupported)
            m_defaultFoldProgram = std::make_shared<FoldProgram>(kDefaultFoldProgramName);
        IFoldProgram* program = resolveFoldProgram(readTextField(dm.foldProgramName));
        const IDynamicDeviceConfig::FoldPrograms& reported = dynamic.getFoldPrograms();
        if (!reported.empty()) {
            // Done before the preset's default is chosen and its setting is created, so neither
            // sees this preset as supported.
            Remove(presets, E::FINISHING_PRESET_ENUM_FOLD_DELIVERED);
            // The folder of such a printer folds by a program.
            if (!program && deposit == E::MEDIA_DEPOSIT_ENUM_FOLDER)
                deposit = depositDefault;
        }
        store<rows::MediaDeposit>(std::make_unique<MediaDeposit>(deposit, depositDefault, deposits));

        FoldProgramSetting::Objects programs(reported.begin(), reported.end());
        if (m_defaultFoldProgram)
            programs.push_back(m_defaultFoldProgram);
        store<rows::FoldProgram>(std::make_unique<FoldProgramSetting>(program, nullptr, programs));

        // This condition is why the group can be absent: foldDetailsGroup then gives null, and
        // each user of it checks for that.
        if (HasFoldDetailsSupport(document))
            store<rows::FoldDetails>(std::make_unique<FoldDetails>(document, FolderAbilitiesOf(dynamic), dm));

        const PresetId presetDefault = ChooseDefaultPreset(presetElement->GetDefaultValue(), presets);
        // Stored last: it is handed this family, whose other rows are in the collection by then.
        store<rows::FinishingPreset>(
            std::make_unique<FinishingPresetSetting>(static_cast<PresetId>(dm.finishingPresetId), presetDefault,
                presets, this, &m_config->GetUserConfig()->finishingPresets()));
    } catch (...) {
        rethrowBuildFailure<FinishingSettingsConstructionFailure>(kFamily);
    }
}

// The table expands to one block per setting, in table order, so the order of its rows is the
// order of the resets. A group is reset only if the family holds it.
void FinishingSettings::resetToDefaults() {
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#define FAMILY_GROUP QEL_FAMILY_GROUP_RESET
#include "FinishingSettings.inc"
#undef FAMILY_GROUP
#undef FAMILY_SETTING
}

SettingsFamily::Tree FinishingSettings::writeTree(bool defaults) const
{
    const SettingValue value { defaults };
    // Read once and used twice, so the deposit written to the tree and the decision about the fold
    // details below cannot disagree.
    const Deposit deposit = value(getMediaDeposit());
    const IFoldProgram* program = value(getFoldProgram());
    Tree tree;
    try {
        putRow<rows::MediaDeposit>(tree, deposit);
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
    // Without a program the path is left out, and fromTree reads a missing path as an empty name,
    // hence as no program.
    if (program)
        tree.put(rows::FoldProgram::path, std::wstring(program->getName()));
    FoldDetails* details = foldDetailsGroup();
    // The details follow the same choice of default or computed values as the rest of the tree. A
    // FOLDER deposit without the group writes no fold subtree.
    if (details && deposit == E::MEDIA_DEPOSIT_ENUM_FOLDER)
        tree.add_child(
            rows::FoldDetails::path, defaults ? details->defaultValuesToTree() : details->computedValuesToTree());
    return tree;
}

SettingsFamily::Tree FinishingSettings::toTree() const { return writeTree(false); }

SettingsFamily::Tree FinishingSettings::defaultsToTree() const { return writeTree(true); }

// Loads the deposit first, then the fold program, and last the fold details, which are read only
// if the loaded deposit is FOLDER. If the fold part fails, the deposit and the program have
// already been set.
void FinishingSettings::fromTree(const Tree& t)
{
    Deposit deposit {};
    try {
        deposit = treeValue<rows::MediaDeposit>(t);
        getMediaDeposit()->setValue(deposit);

        const std::wstring name = t.get<std::wstring>(rows::FoldProgram::path, L"");
        getFoldProgram()->setValue(resolveFoldProgram(name));
    } catch (...) {
        rethrowLoadFailure(kFamily, L"FinishingSettings: load of finishing settings cannot be done.");
    }

    FoldDetails* details = foldDetailsGroup();
    if (!details || deposit != E::MEDIA_DEPOSIT_ENUM_FOLDER)
        return;
    // Points into the caller's tree, so no copy is made. The lookup has its own try block so that
    // only a missing subtree is translated here.
    const Tree* foldTree = nullptr;
    try {
        foldTree = &t.get_child(rows::FoldDetails::path);
    } catch (const boost::property_tree::ptree_error&) {
        rethrowTreeFailure(kFamily);
    }
    // Failures of the group's own reader pass on as they are.
    details->loadFromTree(*foldTree);
}

bool FinishingSettings::isEquivalent(const Tree& first, const Tree& second) const
{
    // Boost's tree comparison also looks at the order of the children, so trees with the same
    // values in another order are not equal by it. In that case the second tree alone is checked
    // against the current settings.
    return first == second || matchesCurrentValues(second);
}

// Compares the deposit first; fold details count only for FOLDER, so for another deposit an equal
// value is enough. A FOLDER tree does not match a family without the group.
bool FinishingSettings::matchesCurrentValues(const Tree& t) const
{
    const Deposit stored = treeValue<rows::MediaDeposit>(t);
    if (stored != getMediaDeposit()->getComputedValue())
        return false;
    if (stored != E::MEDIA_DEPOSIT_ENUM_FOLDER)
        return true;
    const FoldDetails* details = foldDetailsGroup();
    if (!details)
        return false;
    // get_child throws if the subtree is missing, and that exception goes to the caller
    // untranslated.
    return details->matches(t.get_child(rows::FoldDetails::path));
}

// The table's rows do not name the family, so these wrappers put the class name in front of each
// row's arguments. Each row then yields a const and a non-const getter.
#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(FinishingSettings, __VA_ARGS__)
#define FAMILY_GROUP(...) QEL_FAMILY_GROUP_GETTERS(FinishingSettings, __VA_ARGS__)
#include "FinishingSettings.inc"
#undef FAMILY_GROUP
#undef FAMILY_SETTING

FoldDetails* FinishingSettings::foldDetailsGroup() const { return optionalRowSetting<rows::FoldDetails>(); }

// Hands out the same object as getFoldProgram, seen through the general setting interface.
ISetting<IFoldProgram*>* FinishingSettings::getFoldProgramSetting() { return getFoldProgram(); }

} // namespace vexa
