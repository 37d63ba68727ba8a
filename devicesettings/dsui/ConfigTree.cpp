// The Config tree built from the printer configuration and written back into
// its device configuration. The one unit that instantiates the property tree's
// building and reading.
#include "dsui/ConfigTree.h"

#include <boost/property_tree/ptree.hpp>

#include <exception>
#include <optional>
#include <vector>

#include "device/PrinterConfig.h"
#include "dm/CEnumerations.h"
#include "kvr/IKVR.h"
#include "settings/Exceptions.h"
#include "settings/ModelGroups.h"

namespace dsui {

namespace {

using E = dm::CEnumerations;
using Ints = std::vector<std::int32_t>;

// Indexed by the device's feed preference number, so the order matters: 1 is
// FEED_PREFERENCE_ROLL_THEN_SHEET. FeedPreferenceToName and FeedPreferenceFromName both depend on
// these positions.
constexpr const wchar_t* FeedPreferenceNames[]
    = { L"FEED_PREFERENCE_UNKNOWN", L"FEED_PREFERENCE_ROLL_THEN_SHEET", L"FEED_PREFERENCE_SHEET_THEN_ROLL" };
// Indexed by feeder kind, 0 for rolls and 1 for trays. The text goes into the tree as the feeder's
// type and is matched exactly on the way back, so it must stay untranslated.
constexpr const wchar_t* FeederKindTexts[] = { L"Continuous Roll Feeder", L"Cut Sheet Feeder" };
// Feeder orientation code → ORIENTATION_ENUM value, by code.
constexpr int OrientationByCode[] = { 0, 1 };

// A printer model with a folder of its own (either kind) has no feed preference.
bool HasFeedPreference(int printerModel)
{
    const vexa::PrinterModelRow row = vexa::ModelRow(printerModel);
    return !row.varnfoldFolder && !row.keepsFolderType;
}

// Ends in a dot, ready for the last part of the key. Adding a string literal needs a std::wstring
// wrapped around one side, since two pointers cannot be added.
constexpr const wchar_t* SysInfo = L"text.configurePrintSystemInformation.";

// Writes the same spellings that ReadTruth accepts.
const wchar_t* Truth(bool value) { return value ? L"true" : L"false"; }

// The id is stored under the property tree's name for XML attributes, while the name becomes a
// child element.
ConfigTree Item(const std::wstring& id, const std::wstring& name)
{
    ConfigTree item;
    item.put(L"<xmlattr>.id", id);
    item.put(L"name", name);
    return item;
}

ConfigTree CheckItem(const std::wstring& id, const std::wstring& name, bool checked)
{
    ConfigTree item = Item(id, name);
    item.put(L"isChecked", Truth(checked));
    return item;
}

// Uses push_back because lists repeat one key, such as several feeder entries; put would overwrite
// the first entry with that key.
void Append(ConfigTree& parent, const wchar_t* key, ConfigTree child) { parent.push_back({ key, std::move(child) }); }

void AppendValue(ConfigTree& parent, const wchar_t* key, const std::wstring& value)
{
    parent.push_back({ key, ConfigTree(value) });
}

// `<xmlattr>.count` = count, then the list under key.
ConfigTree CountedList(std::size_t count, const wchar_t* key, ConfigTree list)
{
    ConfigTree node;
    node.put(L"<xmlattr>.count", count);
    Append(node, key, std::move(list));
    return node;
}

ConfigTree Dependencies()
{
    ConfigTree dependency;
    AppendValue(dependency, L"id", L"FOLDER");
    ConfigTree node;
    Append(node, L"dependency", std::move(dependency));
    return node;
}

// Enum is deduced from the converter passed in, which lets the plain integers of the configuration
// be cast to the type that converter takes.
template <typename Enum> std::wstring NameOf(const wchar_t* (*toString)(Enum), int value)
{
    return toString(static_cast<Enum>(value));
}

// Searches the table backwards from value to code. A value that is not in the table becomes code
// 0.
int OrientationCodeFor(int orientation)
{
    for (int code = 0; code < static_cast<int>(std::size(OrientationByCode)); ++code)
        if (OrientationByCode[code] == orientation)
            return code;
    return 0;
}

} // namespace

// Throws when isChecked is missing as well as when its text is neither form; the match is
// case-sensitive, so TRUE is rejected. Both errors derive from std::exception, which the
// write-back loops catch to skip just that entry.
bool ReadTruth(const ConfigTree& item)
{
    const std::wstring text = item.get<std::wstring>(L"isChecked");
    if (text == L"true" || text == L"1")
        return true;
    if (text == L"false" || text == L"0")
        return false;
    throw boost::property_tree::ptree_bad_data("isChecked is not a truth value", text);
}

// A number outside 0 to 2 gives an empty name.
std::wstring FeedPreferenceToName(int preference)
{
    if (preference < 0 || preference >= static_cast<int>(std::size(FeedPreferenceNames)))
        return {};
    return FeedPreferenceNames[preference];
}

// Any name other than entries 0 and 2, the empty one included, becomes 1. A device preference of 5
// is thus shown as an empty name and written back as 1.
int FeedPreferenceFromName(const std::wstring& name)
{
    if (name == FeedPreferenceNames[2])
        return 2;
    if (name == FeedPreferenceNames[0])
        return 0;
    return 1;
}

const wchar_t* FeederKindText(int kind)
{
    return kind >= 0 && kind < static_cast<int>(std::size(FeederKindTexts)) ? FeederKindTexts[kind] : L"";
}

// The -1 for an unknown text makes WriteBackFeeders drop the entry.
int FeederKindFromText(const std::wstring& text)
{
    for (int kind = 0; kind < static_cast<int>(std::size(FeederKindTexts)); ++kind)
        if (text == FeederKindTexts[kind])
            return kind;
    return -1;
}

ConfigContext::ConfigContext(kvr::ITextManager& texts, vexa::PrinterConfig& config, std::wstring helpPath)
    : m_texts(texts)
    , m_config(config)
    , m_helpPath(std::move(helpPath))
    , m_tree(std::make_unique<ConfigTree>())
{
}

// Defined in this unit because deleting the tree through its unique_ptr needs the complete
// property tree type.
ConfigContext::~ConfigContext() = default;

// A null translation becomes an empty string, since a std::wstring cannot be built from a null
// pointer. BuildCatalog asks the text manager directly because it has to tell a missing text from
// an empty one.
std::wstring ConfigContext::Text(const std::wstring& key) const
{
    const wchar_t* text = m_texts.GetText(key.c_str());
    return text ? text : L"";
}

// Nothing is put between path and topic: the topics passed in bring their own separator at the
// front.
std::wstring ConfigContext::Help(const wchar_t* topic) const { return m_helpPath + topic + L".html"; }

// The new tree is completed in a local variable first, so an exception from any section leaves the
// previous tree as it was.
void ConfigContext::BuildConfigTree()
{
    ConfigTree config;
    AppendValue(config, L"title", Text(L"text.configurePrintSysInfo.header"));
    ConfigTree buttons;
    Append(buttons, L"button", Item(L"BTN_OK", Text(L"text.general.ok")));
    Append(buttons, L"button", Item(L"BTN_CANCEL", Text(L"text.general.cancel")));
    Append(config, L"Buttons", std::move(buttons));
    Append(config, L"MediaConfig", BuildMediaConfig());
    // A section the printer does not support comes back empty but is still appended. For finishers
    // and folders, write-back then finds no list below it and leaves the device's values alone.
    Append(config, L"FinisherConfig", BuildFinisherConfig());
    Append(config, L"FoldProgramConfig", BuildFoldProgramConfig());
    Append(config, L"FolderConfig", BuildFolderConfig());
    // Destroys the nodes of the previous tree, so references into it must not be used after a
    // rebuild.
    m_tree->clear();
    Append(*m_tree, L"Config", std::move(config));
}

namespace {

// `<xmlattr>.count` = all values; `Items` only those with a translation.
template <typename Enum>
ConfigTree BuildCatalog(
    const Ints& values, const std::wstring& name, const wchar_t* (*toString)(Enum), kvr::ITextManager& texts)
{
    ConfigTree catalog;
    catalog.put(L"<xmlattr>.count", values.size());
    ConfigTree items;
    for (int value : values) {
        // The enum name serves both as the item's id and as the end of its translation key: for
        // the media types the key is text.mediaType. followed by the id.
        const std::wstring id = NameOf(toString, value);
        const std::wstring key = L"text." + name + L"." + id;
        if (const wchar_t* text = texts.GetText(key.c_str()))
            Append(items, name.c_str(), Item(id, text));
    }
    Append(catalog, L"Items", std::move(items));
    return catalog;
}

} // namespace

ConfigTree ConfigContext::BuildMediaConfig()
{
    ConfigTree media;
    AppendValue(media, L"title", Text(std::wstring(SysInfo) + L"mediaSection"));
    AppendValue(media, L"help", Help(L"::/GUID-E82CADCA-2DB7-4FC7-B65B-4B289DEDE257"));
    AppendValue(media, L"infoHeader", Text(std::wstring(SysInfo) + L"media.help"));
    ConfigTree header;
    AppendValue(header, L"source", Text(std::wstring(SysInfo) + L"source"));
    AppendValue(header, L"type", Text(std::wstring(SysInfo) + L"type"));
    AppendValue(header, L"size", Text(std::wstring(SysInfo) + L"size"));
    AppendValue(header, L"orientation", Text(std::wstring(SysInfo) + L"orientation"));
    Append(media, L"FeederHeader", std::move(header));
    // The catalogue ids come from the same converters as the mediaTypeID, mediaSizeID and
    // orientation of each feeder below, so a feeder's value can be matched to its catalogue entry
    // by comparing strings.
    Append(media, L"MediaTypeCatalog",
        BuildCatalog(m_config.GetSupportedMediaTypes(), L"mediaType", &E::MEDIA_TYPE_ENUMToString, m_texts));
    Append(media, L"MediaSizeCatalog",
        BuildCatalog(m_config.GetSupportedMediaSizes(0), L"mediaSize", &E::FORMAT_ID_ENUMToString, m_texts));
    Append(media, L"MediaOrientationCatalog",
        BuildCatalog(m_config.GetSupportedOrientations(), L"feederOrientation", &E::ORIENTATION_ENUMToString, m_texts));

    const int rolls = m_config.GetNumberOfRolls();
    const int trays = m_config.GetNumberOfTrays();
    ConfigTree feeders;
    // One id, such as ROLL_1, is used three ways: as the attribute that write-back reads, as the
    // end of the translation key and as the enum name that finds the loaded feeder.
    auto addFeeder = [&](int kind, const std::wstring& id) {
        ConfigTree feeder;
        feeder.put(L"<xmlattr>.id", id);
        AppendValue(feeder, L"name", Text(L"text.mediaSource." + id));
        AppendValue(feeder, L"type", FeederKindText(kind));
        // Declared outside the try so that a feeder missing from the collection is still listed,
        // with empty strings. WriteBackFeeders skips such entries.
        std::wstring type, size, orientation;
        try {
            const vexa::IFeeder* loaded = m_config.GetFeeder(E::MEDIA_SOURCE_ENUMFromString(id.c_str()));
            type = NameOf(&E::MEDIA_TYPE_ENUMToString, loaded->getMediaType());
            size = NameOf(&E::FORMAT_ID_ENUMToString, loaded->getMediaSize());
            const int code = loaded->getOrientation();
            // A code outside the table is shown as code 0: code 5 reads OrientationByCode[0].
            const bool known = code >= 0 && code < static_cast<int>(std::size(OrientationByCode));
            orientation = NameOf(&E::ORIENTATION_ENUMToString, OrientationByCode[known ? code : 0]);
        } catch (const vexa::ObjectNotFoundInCollection&) {
        }
        AppendValue(feeder, L"mediaTypeID", type);
        AppendValue(feeder, L"mediaSizeID", size);
        // Only trays get an orientation node. WriteBackFeeders relies on the difference between a
        // missing node, which is normal for a roll, and an empty one, which marks an incomplete
        // tray.
        if (kind == 1)
            AppendValue(feeder, L"orientation", orientation);
        Append(feeders, L"feeder", std::move(feeder));
    };
    // Feeder numbers start at 1. Two rolls and one tray give ROLL_1, ROLL_2 and TRAY_1, with a
    // count of 3.
    for (int n = 1; n <= rolls; ++n)
        addFeeder(0, L"ROLL_" + std::to_wstring(n));
    for (int n = 1; n <= trays; ++n)
        addFeeder(1, L"TRAY_" + std::to_wstring(n));
    // The sum is clamped before the cast because a negative int would turn into a huge unsigned
    // count.
    Append(media, L"FeederConfig",
        CountedList(static_cast<std::size_t>(std::max(rolls + trays, 0)), L"Feeders", std::move(feeders)));

    ConfigTree preference;
    preference.put(L"<xmlattr>.count", 2);
    ConfigTree items;
    // A model without a feed preference gets no choices, but feedPreferenceID is still written
    // below, so WriteBackFeedPreference finds its value.
    if (HasFeedPreference(m_config.GetPrinterModel())) {
        Append(items, L"feedPreference",
            Item(FeedPreferenceNames[1], Text(L"text.deviceSettings.feedpreference.ROLL_SHEET")));
        Append(items, L"feedPreference",
            Item(FeedPreferenceNames[2], Text(L"text.deviceSettings.feedpreference.SHEET_ROLL")));
    }
    Append(preference, L"Items", std::move(items));
    AppendValue(
        preference, L"feedPreferenceID", FeedPreferenceToName(m_config.GetDynamicDeviceConfig()->getFeedPreference()));
    Append(media, L"feedPreferenceCatalog", std::move(preference));
    AppendValue(media, L"FeedPreferenceText", Text(L"text.deviceSettings.feedpreference.name"));
    return media;
}

ConfigTree ConfigContext::BuildFinisherConfig()
{
    ConfigTree section;
    const Ints finishers = m_config.GetOptionalFinishers();
    if (finishers.empty())
        return section;
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    AppendValue(section, L"title", Text(L"text.configurePrintSysInfo.finishersSection"));
    AppendValue(section, L"infoHeader", Text(L"text.configurePrintSysInfo.finishers.help"));
    AppendValue(section, L"help", Help(L"::/GUID-D8E013BE-C11E-4568-A91B-738C8E5D4F44"));
    ConfigTree list;
    for (int value : finishers) {
        bool checked = false;
        // The tick for each finisher comes from a different ability, two held by the printer
        // configuration and two by the device configuration. WriteBackFinishers switches on the
        // same values, so a new finisher has to be added in both places; a value without a case is
        // listed unticked.
        switch (value) {
        case 0:
            checked = m_config.GetTDTAbility();
            break;
        case 3:
            checked = m_config.GetFoldAbility();
            break;
        case 6:
            checked = device.getCDTAbility();
            break;
        case 7:
            checked = device.getTwoTrayStackerAbility();
            break;
        default:
            break;
        }
        const std::wstring id = NameOf(&E::MEDIA_DEPOSIT_ENUMToString, value);
        Append(list, L"finisher", CheckItem(id, Text(SysInfo + id), checked));
    }
    Append(section, L"Finishers", CountedList(finishers.size(), L"Finishers", std::move(list)));
    return section;
}

ConfigTree ConfigContext::BuildFoldProgramConfig()
{
    ConfigTree section;
    if (!m_config.GetFoldProgramsSupport())
        return section;
    AppendValue(section, L"title", Text(L"text.configurePrintSysInfo.foldTemplatesSection"));
    AppendValue(section, L"infoHeader", Text(L"text.configurePrintSysInfo.foldTemplates.help"));
    AppendValue(section, L"help", Help(L"::/GUID-79ABE96A-FF7D-4C72-983F-5AFC62F8A7B3"));
    ConfigTree error;
    AppendValue(error, L"title", Text(std::wstring(SysInfo) + L"FoldProgramDuplicateEntryError.title"));
    AppendValue(error, L"message", Text(std::wstring(SysInfo) + L"FoldProgramDuplicateEntryError.message"));
    Append(section, L"ErrorMessage", std::move(error));
    Append(section, L"Dependencies", Dependencies());
    const auto& programs = m_config.GetDynamicDeviceConfig()->getFoldPrograms();
    ConfigTree list;
    for (const auto& program : programs) {
        const std::wstring name = program->getName();
        // The placeholder is left out of the list but remains in the count: three programs with
        // one placeholder give a count of 3 and two entries. Write-back goes by the name alone, so
        // the ID- prefix stays inside the tree.
        if (name != FoldProgramPlaceholder)
            Append(list, L"foldProgram", Item(L"ID-" + name, name));
    }
    Append(section, L"FoldPrograms", CountedList(programs.size(), L"FoldPrograms", std::move(list)));
    return section;
}

ConfigTree ConfigContext::BuildFolderConfig()
{
    ConfigTree section;
    const Ints deposits = m_config.GetOptionalFoldDeposits();
    const Ints bindings = m_config.GetOptionalBindingElements();
    // Either kind of option is enough for the section to exist; the other list is then present
    // with a count of 0.
    if (deposits.empty() && bindings.empty())
        return section;
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    const int belt = device.getBeltNumbers();
    Append(section, L"Dependencies", Dependencies());

    ConfigTree depositForm;
    // Fewer than two deposits are shown as a check box, two or more as a choice between belts.
    // WriteBackFoldDeposits reads the count written below to know which of the two forms it has.
    if (deposits.size() < 2) {
        for (int value : deposits) {
            const std::wstring id = NameOf(&E::FOLD_DEPOSIT_ENUMToString, value);
            Append(depositForm, L"foldDeposit", CheckItem(id, Text(SysInfo + id), belt > 0));
        }
    } else {
        ConfigTree belts;
        // The extra entry for no belt is not part of the count: two deposits give a count of 2 and
        // three belt entries.
        Append(belts, L"belt", Item(L"NO_BELT", Text(std::wstring(SysInfo) + L"NO_BELT")));
        for (int value : deposits) {
            const std::wstring id = NameOf(&E::FOLD_DEPOSIT_ENUMToString, value);
            // Deposit 2 has a separate label when it is one of several choices; as a lone check
            // box it uses the plain key.
            Append(belts, L"belt", Item(id, Text(SysInfo + id + (value == 2 ? L"_BIS" : L""))));
        }
        Append(depositForm, L"BeltCatalog", CountedList(deposits.size(), L"BeltCatalog", std::move(belts)));
        // Belt numbers other than 1 and 2 select NO_BELT.
        AppendValue(depositForm, L"beltID", belt == 1 ? L"BELT_1" : belt == 2 ? L"BELT_2" : L"NO_BELT");
    }
    Append(section, L"FoldDeposits", CountedList(deposits.size(), L"FoldDeposits", std::move(depositForm)));

    ConfigTree elements;
    for (int value : bindings) {
        // Values 2 and 3 are tied to a device ability, as in WriteBackFoldBindingElements; other
        // elements are listed unticked.
        const bool checked = value == 2 ? device.getReinforceAbility() : value == 3 ? device.getPunchAbility() : false;
        const std::wstring id = NameOf(&E::BINDING_ENUMToString, value);
        Append(elements, L"foldBindingElements", CheckItem(id, Text(SysInfo + id), checked));
    }
    Append(section, L"FoldBindingElements", CountedList(bindings.size(), L"FoldBindingElements", std::move(elements)));
    return section;
}

// Writing back. Each operation catches the tree's and the conversions' errors
// around its body and around each entry.

void ConfigContext::WriteBackFeeders()
{
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    // The device's feeders are rebuilt from the tree, not updated in place. An entry skipped below
    // therefore ends up with no feeder on the device, and a tree without a Feeders node leaves
    // none at all.
    device.clearFeeders();
    try {
        for (const auto& [key, child] : m_tree->get_child(L"Config.MediaConfig.FeederConfig.Feeders")) {
            (void)key;
            try {
                // Everything is read and converted first: a bad entry adds no feeder.
                const std::wstring type = child.get<std::wstring>(L"mediaTypeID");
                const std::wstring size = child.get<std::wstring>(L"mediaSizeID");
                const std::wstring kindText = child.get<std::wstring>(L"type");
                const std::wstring orientation = child.get<std::wstring>(L"orientation", std::wstring());
                // The default above makes a missing orientation look like an empty one, so
                // presence is checked separately. A roll passes without the node, while a tray
                // whose orientation is empty is skipped.
                const bool hasOrientation = child.get_child_optional(L"orientation").has_value();
                if (type.empty() || size.empty() || kindText.empty() || (hasOrientation && orientation.empty()))
                    continue;
                const int kind = FeederKindFromText(kindText);
                if (kind < 0)
                    continue;
                const int source = E::MEDIA_SOURCE_ENUMFromString(child.get<std::wstring>(L"<xmlattr>.id").c_str());
                const int mediaType = E::MEDIA_TYPE_ENUMFromString(type.c_str());
                const int mediaSize = E::FORMAT_ID_ENUMFromString(size.c_str());
                // Stays unset for an entry without an orientation, and setOrientation is then not
                // called on the new feeder.
                std::optional<int> orientationCode;
                if (!orientation.empty())
                    orientationCode = OrientationCodeFor(E::ORIENTATION_ENUMFromString(orientation.c_str()));
                vexa::IFeeder* feeder = device.addFeeder(kind);
                if (!feeder)
                    continue;
                feeder->setState(1);
                feeder->setMediaSource(source);
                feeder->setMediaType(mediaType);
                feeder->setMediaSize(mediaSize);
                feeder->setMediaTypeText(L"");
                feeder->setMediaQjtName(L"");
                if (orientationCode)
                    feeder->setOrientation(*orientationCode);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

void ConfigContext::WriteBackFinishers()
{
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    try {
        // The name occurs twice because CountedList puts the list inside a node that also carries
        // the count attribute, and both levels use the same key. Looping over the inner one visits
        // just the entries.
        for (const auto& [key, child] : m_tree->get_child(L"Config.FinisherConfig.Finishers.Finishers")) {
            (void)key;
            try {
                const int value = E::MEDIA_DEPOSIT_ENUMFromString(child.get<std::wstring>(L"<xmlattr>.id").c_str());
                // Read before the switch, so an unreadable tick throws before any setter is
                // called. Finishers absent from the tree keep their current ability.
                const bool checked = ReadTruth(child);
                switch (value) {
                case 3:
                    device.setFoldAbility(checked);
                    break;
                case 0:
                    device.setTDTAbility(checked);
                    break;
                case 6:
                    device.setCDTAbility(checked);
                    break;
                case 7:
                    device.setTwoTrayStackerAbility(checked);
                    break;
                default:
                    break;
                }
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

void ConfigContext::WriteBackFoldPrograms()
{
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    // Cleared first, as the programs are added again by name in tree order. The placeholder was
    // not put in the tree by BuildFoldProgramConfig, so it does not return from there.
    device.clearFoldPrograms();
    try {
        for (const auto& [key, child] : m_tree->get_child(L"Config.FoldProgramConfig.FoldPrograms.FoldPrograms")) {
            (void)key;
            // An entry without a name is passed over. An exception from adding one ends the loop,
            // and the programs added before it remain.
            if (auto name = child.get_optional<std::wstring>(L"name"))
                device.addFoldProgram(name->c_str());
        }
    } catch (const std::exception&) {
    }
}

void ConfigContext::WriteBackFoldDeposits()
{
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    try {
        // Picks the form that BuildFolderConfig built. An empty section has no count, so this
        // throws and the belt number stays as it is.
        const int count = m_tree->get<int>(L"Config.FolderConfig.FoldDeposits.<xmlattr>.count");
        if (count < 2) {
            for (const auto& [key, child] : m_tree->get_child(L"Config.FolderConfig.FoldDeposits.FoldDeposits")) {
                (void)key;
                try {
                    const int value = E::FOLD_DEPOSIT_ENUMFromString(child.get<std::wstring>(L"<xmlattr>.id").c_str());
                    // In the check box form only deposit 2 controls the belt: ticked stores 1,
                    // unticked stores 0. Another deposit leaves the number unchanged.
                    if (value == 2)
                        device.setBeltNumbers(ReadTruth(child) ? 1 : 0);
                } catch (const std::exception&) {
                }
            }
            return;
        }
        const std::wstring belt = m_tree->get<std::wstring>(L"Config.FolderConfig.FoldDeposits.FoldDeposits.beltID");
        // The conversion has a try of its own because a failure here is an answer, no belt,
        // whereas a missing beltID goes to the outer handler and changes nothing.
        int value = -1;
        try {
            value = E::FOLD_DEPOSIT_ENUMFromString(belt.c_str());
        } catch (const std::exception&) {
            device.setBeltNumbers(0); // "NO_BELT" is no deposit
            return;
        }
        // Deposit values are one above belt numbers: 2 is stored as belt 1 and 3 as belt 2. Any
        // other deposit leaves the number alone.
        if (value == 2)
            device.setBeltNumbers(1);
        else if (value == 3)
            device.setBeltNumbers(2);
    } catch (const std::exception&) {
    }
}

void ConfigContext::WriteBackFoldBindingElements()
{
    vexa::IDynamicDeviceConfig& device = *m_config.GetDynamicDeviceConfig();
    try {
        for (const auto& [key, child] :
            m_tree->get_child(L"Config.FolderConfig.FoldBindingElements.FoldBindingElements")) {
            (void)key;
            try {
                const int value = E::BINDING_ENUMFromString(child.get<std::wstring>(L"<xmlattr>.id").c_str());
                // The tick is read only for the two values that have a setter, so a bad tick on
                // another element does not matter.
                if (value == 2)
                    device.setReinforceAbility(ReadTruth(child));
                else if (value == 3)
                    device.setPunchAbility(ReadTruth(child));
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

void ConfigContext::WriteBackFeedPreference()
{
    try {
        // A missing node throws and keeps the device's preference, while a name that is present
        // but unknown is stored as 1.
        const std::wstring name
            = m_tree->get<std::wstring>(L"Config.MediaConfig.feedPreferenceCatalog.feedPreferenceID");
        m_config.GetDynamicDeviceConfig()->setFeedPreference(FeedPreferenceFromName(name));
    } catch (const std::exception&) {
    }
}

// Needs a tree filled by BuildConfigTree: with an empty one, the feeders and fold programs would
// be cleared and stored that way. The steps swallow errors from reading the tree, so whatever
// could be applied is stored even when some entries were skipped. The store comes last so that one
// call covers all six.
void ConfigContext::WriteBackAndStore()
{
    WriteBackFeeders();
    WriteBackFinishers();
    WriteBackFoldPrograms();
    WriteBackFoldDeposits();
    WriteBackFoldBindingElements();
    WriteBackFeedPreference();
    m_config.GetDynamicDeviceConfig()->store();
}

} // namespace dsui
