/*
 * Reads, changes and prints a printer's settings by building a PrintSettingsModel over a DEVMODE,
 * using the data-model library in the program's own folder. ListSettings starts from a DEVMODE
 * filled by XWBConvertDevMode and lets a Listing print the two tile tables of the UI definition.
 * The other entry points go through WithDataModel, which lends the data-model object to one
 * callback and turns a std::exception into false. For SettingValues, DescribeChanges and
 * SetSettings, ReadingConfig decides whether the device is asked and records a silent printer in
 * the caller's DeviceView, which carries that from one reading to the next.
 */
#include "SettingsListing.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "device/DynamicDeviceConfig.h"
#include "device/PrinterStatus.h"
#include "devmode/DevMode.h"
#include "model/DataModel.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/CommandLine.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiTilePresenter.h"
#include "optionswin/RegionalSettingsPresenter.h"
#include "roots/IPrintSettings.h"
#include "settings/IPrinterConfig.h"
#include "device/IUserConfig.h"
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);

std::string U(const std::wstring& text)
{
    return plat::ToUtf8(text);
}

// Whether the setting is a length, held in micrometres and shown by the dialog in the user's
// unit.
bool IsLength(SettingStrategy* strategy)
{
    // The classes are tested one by one, so a setting whose class is neither listed nor derived
    // from a listed one counts as no length. A null strategy gives false, because dynamic_cast of
    // null yields null; DescribeChanges relies on this for names the model lacks.
    return dynamic_cast<LeadingStripStrategy*>(strategy) || dynamic_cast<TrailingStripStrategy*>(strategy)
        || dynamic_cast<HorizontalShiftStrategy*>(strategy) || dynamic_cast<VerticalShiftStrategy*>(strategy)
        || dynamic_cast<CutLengthStrategy*>(strategy) || dynamic_cast<PackageWidthStrategy*>(strategy)
        || dynamic_cast<PackageLengthStrategy*>(strategy) || dynamic_cast<BindingEdgeValueStrategy*>(strategy)
        || dynamic_cast<BindingEdgeForPunchValueStrategy*>(strategy);
}

// A tile's text on one line: its lines joined by " / ", an empty last line left out.
std::wstring OneLine(const std::wstring& text)
{
    // `part` gathers the current line and `line` the result. Empty lines are dropped wherever they
    // stand, which also lets \r\n count as one break: the \r flushes the line and the \n finds
    // nothing to flush. "A\r\n\r\nB\n" gives "A / B".
    std::wstring line, part;
    const auto flush = [&] {
        if (!part.empty())
            line += (line.empty() ? L"" : L" / ") + part;
        part.clear();
    };
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n')
            flush();
        else
            part += c;
    }
    // The last line has no break after it to flush it; without this call "A\nB" would give only
    // "A".
    flush();
    return line;
}

// The tile's text as the language document holds it, line breaks written as \r and \n.
std::wstring Escaped(const std::wstring& text)
{
    // Unlike OneLine, this keeps empty lines and the difference between \r\n and \n visible; a
    // backslash already in the text passes unchanged.
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\r')
            line += L"\\r";
        else if (c == L'\n')
            line += L"\\n";
        else
            line += c;
    }
    return line;
}

// A language index in words, as the regional settings name it.
std::string LanguageWords(int index)
{
    for (const auto& choice : RegionalSettingsPresenter::kLanguageChoices)
        if (choice.language == index)
            return U(choice.name);
    // Reached when no choice carries the index: 16 still gets its name, and an unlisted index such
    // as 99 gives "language 99".
    return index == 16 ? "English" : "language " + std::to_string(index);
}

// The text keys of a setting's values: page sizes are paper formats and take the media sizes'.
std::wstring ValuePrefix(const std::wstring& name)
{
    // The value's text is appended to this prefix: mediaSource with ANY gives
    // "text.mediaSource.ANY", while a pageSize value X gives "text.mediaSize.X". Titles do not use
    // it; they stay under "text." and the setting's own name.
    return name == L"pageSize" || name == L"scalingPageSize" ? L"text.mediaSize." : L"text." + name + L".";
}

// A setting's value as the model writes it (a Pivtray name its text).
std::wstring ValueText(SettingStrategy& strategy)
{
    // The result serves three uses: it is shown, it ends the text and icon keys of a setting, and
    // it is the string by which two readings from SettingValues are compared. A change here
    // therefore affects key lookups and change detection too.
    if (auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(&strategy))
        return pivtray->GetText();
    return strategy.ValueToText(strategy.GetComputedValue());
}

// Prints tiles to standard output in two forms that Table chooses between: SettingInWords and
// ComposedInWords for a reader, Setting and Composed with keys and icon numbers. It holds only
// references, so the model and the resource manager must outlive it.
class Listing {
public:
    Listing(Model& model, ResourceManager& resources) : m_model(model), m_resources(resources) {}

    // A text key, its text quoted.
    std::string Text(const std::wstring& key)
    {
        // There is no fallback here, unlike in Words: an empty text is printed as "" after its
        // key, so a gap in the language document shows.
        return U(key) + " \"" + U(m_resources.Text(key.c_str())) + "\"";
    }

    // The text of a key as the dialog shows it, on one line; the fallback when it has none.
    std::string Words(const std::wstring& key, const std::wstring& fallback)
    {
        const std::wstring text = m_resources.Text(key.c_str());
        return U(OneLine(text.empty() ? fallback : text));
    }

    // A setting as a user reads it: "Media source: Any source [mediaSource ANY]", its choices
    // below, or a number's range.
    void SettingInWords(const std::wstring& name)
    {
        // Looked up before the strategy is tested, so that a setting this printer lacks is still
        // named in words.
        const std::string title = Words(L"text." + name, name);
        SettingStrategy* strategy = m_model.GetStrategy(name);
        if (!strategy) {
            std::printf("%s: not a setting of this printer [%s]\n", title.c_str(), U(name).c_str());
            return;
        }
        // The strategy's class chooses the form: a discrete setting shows its value's text and its
        // choices, a numeric one its number and range, and one of another class its text alone.
        auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(strategy);
        const std::wstring valuePrefix = ValuePrefix(name);
        const std::wstring valueText = ValueText(*strategy);
        if (discrete) {
            std::printf("%s: %s [%s %s]\n", title.c_str(), Words(valuePrefix + valueText, valueText).c_str(),
                U(name).c_str(), U(valueText).c_str());
            std::string choices;
            for (int value : discrete->GetAllowedValues()) {
                const std::wstring text = discrete->ValueToText(value);
                choices += (choices.empty() ? "" : ", ") + Words(valuePrefix + text, text);
            }
            // Dynamic values bring their own name, so no text key is looked up for them; they
            // follow the allowed values in the same list.
            for (const DynamicValue& entry : discrete->GetDynamicValues())
                choices += (choices.empty() ? "" : ", ") + U(OneLine(entry.name));
            if (!choices.empty())
                std::printf("  choices: %s\n", choices.c_str());
        } else if (auto* numeric = dynamic_cast<NumericSettingStrategy*>(strategy)) {
            // The number is shown as the model writes it; a length is not turned into the user's
            // unit here, as DescribeChanges does.
            std::printf("%s: %s, from %d to %d [%s]\n", title.c_str(), U(valueText).c_str(), numeric->GetMinimum(),
                numeric->GetMaximum(), U(name).c_str());
        } else {
            std::printf("%s: %s [%s]\n", title.c_str(), U(OneLine(valueText)).c_str(), U(name).c_str());
        }
    }

    // A composed tile as a user reads it: its title and its summary (or the not-applicable text).
    void ComposedInWords(const std::wstring& name, const LtXmlLib20::CstringCol& members)
    {
        // One applicable member is enough for the tile to show its summary; the presenter is asked
        // only in that case.
        const bool applicable = AnyApplicable(members);
        const std::string title = Words(L"text." + name, name);
        if (!applicable) {
            std::printf("%s: %s [%s]\n", title.c_str(),
                Words(L"text.qjtSetting.NOT_APPLICABLE", L"not applicable").c_str(), U(name).c_str());
            return;
        }
        const MorvuiTilePresenter tiles(m_model);
        std::printf(
            "%s: %s [%s]\n", title.c_str(), U(OneLine(tiles.GetTileTitle(name, false))).c_str(), U(name).c_str());
    }

    // Each line begins with `indent`. The title line comes before the strategy test, so a setting
    // without a strategy still shows its title key, then "(no strategy)" and nothing more.
    void Setting(const std::wstring& name, const char* indent)
    {
        SettingStrategy* strategy = m_model.GetStrategy(name);
        std::printf("%stitle: %s\n", indent, Text(L"text." + name).c_str());
        if (!strategy) {
            std::printf("%svalue: (no strategy)\n", indent);
            return;
        }
        auto* discrete = dynamic_cast<DiscreteSettingStrategy*>(strategy);
        // Page sizes are paper formats: their texts are those of the media sizes.
        const std::wstring valuePrefix = ValuePrefix(name);
        const std::wstring valueText = ValueText(*strategy);
        // Discrete values show the text of their key; numbers and texts show themselves.
        if (discrete)
            std::printf("%svalue: %s %s\n", indent, U(valueText).c_str(), Text(valuePrefix + valueText).c_str());
        else
            std::printf("%svalue: [%s]\n", indent, U(valueText).c_str());
        // Built from the setting's own name, not from ValuePrefix: a page size takes its text from
        // "text.mediaSize." but its icon from "icon.pageSize.".
        const std::wstring icon = L"icon." + name + L"." + valueText;
        std::printf("%sicon: %s %u\n", indent, U(icon).c_str(), m_resources.GetIconId(icon.c_str()));
        if (discrete) {
            std::printf("%sentries:", indent);
            for (int value : discrete->GetAllowedValues()) {
                const std::wstring text = discrete->ValueToText(value);
                std::printf(" %s %s;", U(text).c_str(), Text(valuePrefix + text).c_str());
            }
            // The id is printed because a dynamic value has no key text that would identify it.
            for (const DynamicValue& entry : discrete->GetDynamicValues())
                std::printf(" dynamic %d \"%s\";", entry.id, U(entry.name).c_str());
            // Ends the line begun with "entries:", so a discrete setting without values leaves
            // that word alone on its line.
            std::printf("\n");
        } else if (auto* numeric = dynamic_cast<NumericSettingStrategy*>(strategy)) {
            std::printf("%sentries: %d to %d\n", indent, numeric->GetMinimum(), numeric->GetMaximum());
        }
    }

    // A composed tile as the preferences dialog shows it: its title, the summary of its settings
    // as the value (the not-applicable text when none of them applies) and the summary's icon.
    void Composed(const std::wstring& name, const LtXmlLib20::CstringCol& members)
    {
        std::printf("  title: %s\n", Text(L"text." + name).c_str());
        const bool applicable = AnyApplicable(members);
        if (!applicable) {
            // Without an applicable member both text and icon come from these fixed keys instead
            // of the tile presenter.
            const std::wstring icon = L"icon.qjtSetting.NOT_APPLICABLE";
            std::printf("  value: %s\n", Text(L"text.qjtSetting.NOT_APPLICABLE").c_str());
            std::printf("  icon: %s %u\n", U(icon).c_str(), m_resources.GetIconId(icon.c_str()));
            return;
        }
        const MorvuiTilePresenter tiles(m_model);
        // Escaped rather than OneLine, so that the summary's own line breaks can be checked in the
        // output.
        std::printf("  value: \"%s\"\n", U(Escaped(tiles.GetTileTitle(name, false))).c_str());
        // The presenter answers with the icon's number directly, so there is no key to print as in
        // the other branch.
        std::printf("  icon: %u\n", tiles.GetTileIcon(name, false));
    }

    void Table(const char* pane, LtXmlLib20::CSmartPtr<ui::CQelanTileTable> table, bool verbose)
    {
        if (!verbose) {
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn())
                for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile()) {
                    // A composed tile has an ID of its own and a list of member settings; for
                    // other tiles the first entry of that list is the setting, so the list needs
                    // at least one entry.
                    if (tile->GetType() == ui::CEnumerations::TileType_ComposedTile)
                        ComposedInWords(tile->GetComposedSettingID(), *tile->GetSettingID());
                    else
                        SettingInWords(tile->GetSettingID()->Item(0));
                }
            return;
        }
        // Counted from 1 within one call, so each pane starts again at column 1.
        int columnNumber = 0;
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn()) {
            ++columnNumber;
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile()) {
                const bool composed = tile->GetType() == ui::CEnumerations::TileType_ComposedTile;
                const std::wstring name = composed ? tile->GetComposedSettingID() : tile->GetSettingID()->Item(0);
                std::printf("tile %s (%s column %d, %s, %s)\n", U(name).c_str(), pane, columnNumber,
                    U(ui::CEnumerations::TileTypeToString(tile->GetType())).c_str(),
                    U(ui::CEnumerations::VisibilityToString(tile->GetVisibility())).c_str());
                if (!composed) {
                    Setting(name, "  ");
                    continue;
                }
                Composed(name, *tile->GetSettingID());
            }
        }
    }

private:
    // Whether any setting of a composed tile applies.
    bool AnyApplicable(const LtXmlLib20::CstringCol& members)
    {
        // Names without a strategy are passed over. An empty list gives false, which makes the
        // tile show as not applicable.
        for (const std::wstring& member : members)
            if (SettingStrategy* strategy = m_model.GetStrategy(member);
                strategy && m_model.IsSettingApplicable(strategy))
                return true;
        return false;
    }

    Model& m_model;
    ResourceManager& m_resources;
};

} // namespace

// Gives plat::ExitFailed when the libraries, the DEVMODE or the data-model object cannot be had,
// and 2 when the UI definition is missing or a std::exception ends the listing. A negative
// `language` takes the model's own.
int ListSettings(const std::wstring& printer, int language, bool verbose)
{
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    if (!self)
        return plat::ExitFailed;
    const fs::path folder = self->parent_path();
    // The UI library beside the program, loaded as the preferences entry loads it: the texts
    // and the UI definition are found beside it.
    plat::ScopedLibrary uiLibrary(folder / "qelkpx2ui.so");
    // Both libraries must stay in scope until after object->Release(), since the object and the
    // function pointers below come from this one.
    plat::ScopedLibrary dm(folder / "qelkpx2dm.so");
    auto convert = dm.Export<Convert>("XWBConvertDevMode");
    auto getClass = dm.Export<GetClassFn>("GetClass");
    if (!uiLibrary.get() || !convert || !getClass) {
        std::fputs("qelkpx2ui.so or qelkpx2dm.so not usable beside the program\n", stderr);
        return plat::ExitFailed;
    }
    std::vector<std::uint8_t> devMode(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(devMode.size());
    // No source DEVMODE is given, only the zeroed buffer to fill and the address of its size.
    if (!convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4)) {
        std::fprintf(stderr, "no DEVMODE for \"%s\"\n", U(printer).c_str());
        return plat::ExitFailed;
    }
    vexa::IDataModel* object = getClass(printer.c_str());
    if (!object) {
        std::fprintf(stderr, "no data-model object for \"%s\"\n", U(printer).c_str());
        return plat::ExitFailed;
    }
    // From here on a failure sets `status` instead of returning, so that control still reaches
    // object->Release().
    int status = 0;
    try {
        // The same four arguments that ReadingConfig passes when the device is taken as stored.
        vexa::IPrinterConfig* config = object->CreatePrinterConfig(false, false, false, false);
        vexa::IPrintSettings* settings = object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        {
            // The inner block ends the model's life before the resource manager is destroyed and
            // `object` is released; `config` and `settings`, which it works on, were created by
            // that object.
            PrintSettingsModel model(config, settings);
            // 0 is a language index too, hence the test for >= 0 and not for > 0.
            const int index = language >= 0 ? language : model.GetLanguage();
            ResourceManager* resources = ResourceManager::GetInstance(index);
            if (verbose)
                std::printf("printer: %s\nlanguage: %d\n", U(printer).c_str(), index);
            else
                std::printf("printer: %s, its settings as the printing preferences show them in %s (language %d)\n",
                    U(printer).c_str(), LanguageWords(index).c_str(), index);
            auto definition = model.GetUIDefinition();
            // The heading has been printed by now, so a missing definition leaves it standing
            // alone on standard output.
            if (!definition) {
                std::fputs("no UI definition\n", stderr);
                status = 2;
            } else {
                Listing listing(model, *resources);
                listing.Table("south-west", definition->GetSouthWestTable(), verbose);
                listing.Table("south-east", definition->GetSouthEastTable(), verbose);
            }
        }
        // Has to follow the listing, which holds a reference to this instance.
        ResourceManager::DestroyInstance();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "settings: %s\n", failure.what());
        status = 2;
    }
    object->Release();
    return status;
}

namespace {

// The data model of the printer beside the program, for one call.
template <class F>
bool WithDataModel(const std::wstring& printer, F&& use)
{
    // True only when `use` ran to its end. False can mean that it was never called (no library,
    // export or object) or that it threw partway, so a caller's variables may then hold partial
    // results. The object is valid only during the call.
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    if (!self)
        return false;
    const fs::path folder = self->parent_path();
    plat::ScopedLibrary uiLibrary(folder / "qelkpx2ui.so");
    plat::ScopedLibrary dm(folder / "qelkpx2dm.so");
    auto getClass = dm.Export<GetClassFn>("GetClass");
    if (!uiLibrary.get() || !getClass)
        return false;
    vexa::IDataModel* object = getClass(printer.c_str());
    if (!object)
        return false;
    bool done = false;
    try {
        use(*object);
        done = true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "data model: %s\n", failure.what());
    }
    // Reached after a normal return and after a caught exception alike, while the libraries are
    // still in scope.
    object->Release();
    return done;
}

} // namespace

namespace {

// The printer configuration of a reading, as `device` says; notes an unanswered printer.
vexa::IPrinterConfig* ReadingConfig(vexa::IDataModel& object, DeviceView& device)
{
    // When asking, the third argument is true; PrinterAnswers leaves it false and calls connect
    // itself. The result may be null and is handed back as it is.
    vexa::IPrinterConfig* config = device.ask ? object.CreatePrinterConfig(true, false, true, false)
                                              : object.CreatePrinterConfig(false, false, false, false);
    // `unanswered` is only ever set here, never cleared, so one DeviceView passed through several
    // readings remembers a silent printer even when later ones take the stored device.
    if (device.ask && config) {
        vexa::IDynamicDeviceConfig* dynamic = config->GetDynamicDeviceConfig();
        const wchar_t* host = dynamic ? dynamic->getHostName() : nullptr;
        const vexa::IPrinterStatus* status = config->GetPrinterStatus();
        // A connection state of 0 counts as answered. A printer without a host, or a configuration
        // without a status, is not noted as unanswered.
        if (host && *host && status && status->getConnectionState() != 0)
            device.unanswered = true;
    }
    return config;
}

} // namespace

// The result of WithDataModel is not needed: `answered` starts false, so a data model that cannot
// be reached counts as no answer. Without a host `asking` is not called at all.
bool PrinterAnswers(const std::wstring& printer, const std::function<void()>& asking)
{
    bool answered = false;
    WithDataModel(printer, [&](vexa::IDataModel& object) {
        // Built first, connected then, as the configuration created connected is.
        vexa::IPrinterConfig* config = object.CreatePrinterConfig(true, false, false, false);
        vexa::IDynamicDeviceConfig* dynamic = config ? config->GetDynamicDeviceConfig() : nullptr;
        const wchar_t* host = dynamic ? dynamic->getHostName() : nullptr;
        if (!host || !*host) {
            answered = true;
            return;
        }
        // Copied, so that the name does not depend on the configuration's own pointer while
        // connect works on that same configuration.
        const std::wstring name = host;
        // Called right before connect, so that a caller can time the query apart from the loading:
        // DeviceForReadings in main.cpp starts its shorter wait at this signal.
        if (asking)
            asking();
        config->connect(name.c_str());
        const vexa::IPrinterStatus* status = config->GetPrinterStatus();
        // A missing status counts as no answer here, whereas ReadingConfig leaves its flag alone
        // in that case.
        answered = status && status->getConnectionState() == 0;
    });
    return answered;
}

// `devMode` is only read. If a std::exception ends the reading, the values gathered up to then are
// returned.
std::map<std::wstring, std::wstring> SettingValues(
    const std::wstring& printer, const std::vector<std::uint8_t>& devMode, DeviceView& device)
{
    std::map<std::wstring, std::wstring> values;
    WithDataModel(printer, [&](vexa::IDataModel& object) {
        // The printer's device as the dialog sees it (its back channel when it has a host): what
        // the device offers decides which values the settings can hold.
        vexa::IPrinterConfig* config = ReadingConfig(object, device);
        // No length goes with the pointer, so the vector must hold a complete DEVMODE.
        vexa::IPrintSettings* settings
            = object.CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        PrintSettingsModel model(config, settings);
        for (const auto& [name, strategy] : model.GetStrategies()) {
            values[name] = ValueText(*strategy);
        }
    });
    return values;
}

// The old and new values come from `changes`; `devMode` only sets up the model that supplies
// strategies, language and unit. The lines follow the map's order, by setting name.
std::vector<std::string> DescribeChanges(const std::wstring& printer, const std::vector<std::uint8_t>& devMode,
    const std::map<std::wstring, std::pair<std::wstring, std::wstring>>& changes, DeviceView& device)
{
    std::vector<std::string> lines;
    // Makes both the bracketed end of a described line and the whole line of the fallback, so the
    // two forms agree.
    const auto internal = [](const std::wstring& name, const std::pair<std::wstring, std::wstring>& change) {
        return U(name) + " " + U(change.first) + " -> " + U(change.second);
    };
    // Without changes the libraries are not loaded at all; the fallback loop below then has
    // nothing to add and the result is empty.
    const bool described = !changes.empty() && WithDataModel(printer, [&](vexa::IDataModel& object) {
        vexa::IPrinterConfig* config = ReadingConfig(object, device);
        vexa::IPrintSettings* settings
            = object.CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        PrintSettingsModel model(config, settings);
        {
            // The lease ends with the inner block, before DestroyInstance is called.
            const ResourceManager::Lease resources(model.GetLanguage());
            for (const auto& [name, change] : changes) {
                std::wstring title = resources.Text((L"text." + name).c_str());
                if (title.empty())
                    title = name;
                // Discrete values show their texts (page sizes those of the media sizes); numbers
                // and free texts show themselves.
                // Lengths show as the dialog shows them, in the user's unit.
                SettingStrategy* strategy = model.GetStrategy(name);
                // A name without a strategy gives false here and for `length`, so its values are
                // shown as they stand.
                const bool discrete = dynamic_cast<DiscreteSettingStrategy*>(strategy) != nullptr;
                const bool length = IsLength(strategy);
                const std::wstring unit = resources.Text(model.IsMetric() ? L"text.general.mm" : L"text.general.inch");
                const std::wstring prefix = ValuePrefix(name);
                const auto shown = [&](const std::wstring& value) {
                    if (length) {
                        try {
                            std::size_t used = 0;
                            // Only a value that is a number to its last character is formatted as
                            // a length: "5000" uses 4 of 4 characters, while "12ab" stops after 2
                            // and goes on to the general case. Text without a leading number, or
                            // one too large for int, throws and ends there too.
                            const int microns = std::stoi(value, &used);
                            if (used == value.size())
                                return U(model.FormatLength(microns, 1) + L" " + unit);
                        } catch (const std::exception&) {
                        }
                    }
                    const std::wstring text = discrete ? resources.Text((prefix + value).c_str()) : std::wstring();
                    // The plain value stands in when the key has no text, when the text says the
                    // same, or when the setting is not discrete.
                    return text.empty() || text == value ? U(value) : U(OneLine(text));
                };
                lines.push_back(U(OneLine(title)) + ": " + shown(change.first) + " -> " + shown(change.second) + " ["
                    + internal(name, change) + "]");
            }
        }
        ResourceManager::DestroyInstance();
    });
    if (!described) {
        // An exception may have left some described lines behind; without clearing them those
        // changes would be listed twice.
        lines.clear();
        for (const auto& [name, change] : changes)
            lines.push_back(internal(name, change));
    }
    return lines;
}

// `devMode` is written only after each pair has been applied, so an unknown name leaves it as it
// was. Pairs are applied in the order given; a name given twice is set twice, the later value
// last.
bool SetSettings(const std::wstring& printer, const std::vector<std::pair<std::wstring, int>>& settings,
    std::vector<std::uint8_t>& devMode, DeviceView& device)
{
    return WithDataModel(printer, [&](vexa::IDataModel& object) {
        vexa::IPrinterConfig* config = ReadingConfig(object, device);
        vexa::IPrintSettings* printSettings
            = object.CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        PrintSettingsModel model(config, printSettings);
        for (const auto& [name, value] : settings) {
            SettingStrategy* strategy = model.GetStrategy(name);
            if (!strategy)
                throw std::runtime_error("no setting " + U(name));
            // The number is not compared with the allowed values here; main.cpp reads the DEVMODE
            // back and prints what each setting then holds.
            strategy->SetValue(value);
        }
        // Writes in place over the vector's present size; the vector is not resized.
        printSettings->ToDevMode(std::as_writable_bytes(std::span(devMode)));
    });
}

// The language goes to the user configuration, not into a DEVMODE, so a reading of an unchanged
// DEVMODE can differ afterwards. The device is not asked.
bool StoreUserLanguage(const std::wstring& printer, int language)
{
    return WithDataModel(printer, [&](vexa::IDataModel& object) {
        vexa::IPrinterConfig* config = object.CreatePrinterConfig(false, false, false, false);
        vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
        // Throwing is what makes WithDataModel give false and print the reason; a plain return
        // from the callback would count as success.
        if (!user)
            throw std::runtime_error("no user configuration");
        user->SetLanguage(language);
    });
}
