// The finishing family on every shipped printer model, with and without fold programs that the
// printer reports: DEVMODE and tree round trips, corrupt DEVMODEs, the narrowing of deposits and
// presets to the printer, the default fold program, and the tree comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "device/Media.h"
#include "device/PrinterConfig.h"
#include "families/FamilyExceptions.h"
#include "families/FinishingSettings.h"
#include "families/JobDevMode.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;
using Deposit = E::MEDIA_DEPOSIT_ENUM;
using PresetId = E::FINISHING_PRESET_ENUM;

namespace {

namespace fs = std::filesystem;

// The identifier of the family's own default program. It serves as the program's name and as the
// text that DEVMODE and tree carry for it, so the tests compare all three with this one constant.
constexpr const wchar_t* kDefaultProgram = FinishingSettings::kDefaultFoldProgramName;

// A null program is a valid value and means that none is selected, so it gets a text of its own
// instead of being dereferenced.
std::string ProgramName(const IFoldProgram* program) { return program ? plat::ToUtf8(program->getName()) : "null"; }

// Puts the computed fold values into one string, so that a single comparison covers them and a
// failure prints both sides in full. The use-default-package-size flag is left out on purpose: the
// tree does not carry it, and Snapshot adds it separately for Fold::All.
std::string FoldSnapshot(const IFoldDetails& d)
{
    std::ostringstream out;
    out << " method=" << d.getFoldMethod().getComputedValue() << " option=" << d.getFoldOption().getComputedValue()
        << " foldDeposit=" << d.getFoldDeposit().getComputedValue() << " binding=" << d.getBinding().getComputedValue()
        << " edge=" << d.getBindingEdge().getComputedValue() << " punch=" << d.getBindingEdgeForPunch().getComputedValue()
        << " packet=" << d.getFoldPacketWidth().getComputedValue() << "x" << d.getFoldPacketLength().getComputedValue();
    return out.str();
}

// Which fold values a snapshot holds: none, those of the tree (not the use-default-package-size
// flag), or all.
enum class Fold { None, Tree, All };

// Every value the finishing family keeps; the fold details only where asked.
std::string Snapshot(const FinishingSettings& f, Fold fold = Fold::All, bool withPreset = true)
{
    std::ostringstream out;
    out << "deposit=" << f.getMediaDeposit()->getComputedValue()
        << " program=" << ProgramName(f.getFoldProgram()->getComputedValue());
    // Models without fold details return null here. Their snapshot then holds the deposit, the
    // program and perhaps the preset, whatever the caller asked for.
    if (fold != Fold::None && f.getFoldDetails())
        out << FoldSnapshot(*f.getFoldDetails());
    if (fold == Fold::All && f.getFoldDetails())
        out << " packageSize=" << f.getFoldDetails()->getUseDefaultPackageSize().getComputedValue();
    // The comparisons after a tree round trip pass false here, because they check the deposit, the
    // program and the fold values and leave the preset aside. A DEVMODE round trip has to bring
    // the preset back too.
    if (withPreset)
        out << " preset=" << f.getFinishingPreset()->getComputedValue();
    return out.str();
}

// Spreads i over five evenly spaced points from the minimum to the maximum: i % 5 of 0 gives the
// low end, 4 the high end. With a range of 0 to 10 and i = 3 the value is 0 + 10 * 3 / 4 = 7.
void SetInRange(INumericSetting<int>& setting, std::size_t i)
{
    const int low = setting.getMinimum();
    // A maximum below the minimum collapses the range to the minimum, so the offset becomes 0
    // instead of negative.
    const int high = std::max(low, setting.getMaximum());
    // The difference is widened before the multiplication, so that a wide range times 4 does not
    // overflow an int.
    setting.setValue(low + static_cast<int>((static_cast<long long>(high - low) * (i % 5)) / 4));
}

// Brings the preset into line with the other settings after a test has set them directly; setting
// a deposit is not followed by this step on its own in these tests. The cast to a reference throws
// std::bad_cast if the family ever holds another kind of preset setting, so such a change fails
// loudly.
void Synchronize(FinishingSettings& f)
{
    dynamic_cast<PresetSetting<PresetId>&>(*f.getFinishingPreset()).synchronize(E::FINISHING_PRESET_ENUM_CUSTOM);
}

// Combination i of the allowed values. The folder of a printer that reports fold programs folds
// by one of them (a DEVMODE that names none moves such a job off the folder).
void Combine(FinishingSettings& f, bool programsReported, std::size_t i)
{
    // The deposit goes first, because the choice of the program below reads its computed value.
    SetAllowed(*f.getMediaDeposit(), i);
    const auto& programs = f.getFoldProgram()->getAllowedValues();
    IFoldProgram* program = nullptr;
    // The cycle has one step more than there are programs, and that extra step selects none. With
    // three allowed programs, i = 0, 1 and 2 pick them in order, i = 3 leaves null and i = 4
    // starts again at the first. An empty list leaves null as well and avoids indexing it.
    if (!programs.empty() && i % (programs.size() + 1) != programs.size())
        program = programs[i % (programs.size() + 1)];
    // Without this replacement, a combination of folder and no program would come back from the
    // DEVMODE with another deposit, and the round trip would differ. A printer with reported
    // programs has a non-empty list, so front() exists.
    if (!program && programsReported && f.getMediaDeposit()->getComputedValue() == E::MEDIA_DEPOSIT_ENUM_FOLDER)
        program = programs.front();
    f.getFoldProgram()->setValue(program);
    // Each field takes a different offset from i, so neighbouring fields do not all stand at the
    // same step of their lists or ranges in one combination. Models without fold details skip the
    // block.
    if (IFoldDetails* d = f.getFoldDetails()) {
        SetAllowed(d->getFoldMethod(), i);
        SetAllowed(d->getFoldOption(), i + 1);
        SetAllowed(d->getFoldDeposit(), i + 2);
        SetAllowed(d->getBinding(), i);
        SetInRange(d->getBindingEdge(), i);
        SetInRange(d->getBindingEdgeForPunch(), i + 1);
        SetInRange(d->getFoldPacketWidth(), i + 2);
        SetInRange(d->getFoldPacketLength(), i + 3);
        SetAllowed(d->getUseDefaultPackageSize(), i);
    }
    // Comes last, since the preset has to be judged against the final values of this combination.
    Synchronize(f);
}

// Works on a copy of the DEVMODE, so the caller can use the same base for several writes. Fields
// that the writer leaves alone keep the content of that base, which lets the tests compare whole
// structures.
PlotDevMode Written(const IFinishingSettings& f, PlotDevMode dm)
{
    writeFinishingFields(f, dm);
    return dm;
}

// The printer as its settings document describes it, with a folder it reports, or with a folder
// and fold programs.
enum class Folder { AsDocument, Reported, WithPrograms };

// One parameter of the model tests. The folder state is what the printer reports at run time,
// while programsSupported goes into its fixed settings; the two vary independently, so programs
// can be reported without support and the other way round.
struct ModelCase {
    std::wstring model;
    Folder folder;
    bool programsSupported;
};

// googletest finds this overload by the argument's type and uses it to print the parameter in
// failure messages, instead of dumping the bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* out)
{
    *out << plat::ToUtf8(c.model) << " folder=" << static_cast<int>(c.folder) << " support=" << c.programsSupported;
}

// googletest requires a unique name for each parameter, made of characters valid in an identifier.
// All three members enter the name, for example QW7000_folderPrograms_supported.
std::string CaseName(const ::testing::TestParamInfo<ModelCase>& info)
{
    // Indexed by the numeric value of Folder, so the order here has to follow the order of the
    // enumerators; a new enumerator needs a new entry.
    static const char* const folders[] = { "_document", "_folder", "_folderPrograms" };
    return plat::ToUtf8(info.param.model) + folders[static_cast<int>(info.param.folder)]
        + (info.param.programsSupported ? "_supported" : "_unsupported");
}

// The full product of models, folder states and support, which makes six cases for each model. It
// is called while googletest registers the tests, before any fixture has been set up, so it must
// not depend on an opened printer.
std::vector<ModelCase> ModelCases()
{
    std::vector<ModelCase> cases;
    for (const auto& model : modeltest::ShippedModels())
        for (Folder folder : { Folder::AsDocument, Folder::Reported, Folder::WithPrograms })
            for (bool supported : { false, true })
                cases.push_back({ model, folder, supported });
    return cases;
}

class FinishingModelTest : public modeltest::ModelTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    // Everything the printer reports has to be set here, before a test builds its
    // FinishingSettings: the family takes its allowed values at construction, and a program added
    // afterwards is not among them.
    PrinterConfig& Open()
    {
        PrinterConfig& config = OpenModel(GetParam().model, Supported());
        DynamicDeviceConfig& dynamic = *config.GetDynamicDeviceConfig();
        // This covers WithPrograms too, so reported programs come with a folder. For AsDocument
        // the ability stays as opening the model left it.
        if (GetParam().folder != Folder::AsDocument)
            dynamic.setFoldAbility(true);
        // The second name has a letter outside ASCII, so the round trips also show that names
        // survive as wide text through DEVMODE and tree.
        if (Reported()) {
            dynamic.addFoldProgram(L"Fan 210");
            dynamic.addFoldProgram(L"Cross \u00c4 297");
        }
        return config;
    }
    // Support decides whether the family appends its default fold program to the allowed ones; it
    // does not depend on whether the printer reports programs of its own.
    bool Supported() const { return GetParam().programsSupported; }
    bool Reported() const { return GetParam().folder == Folder::WithPrograms; }
};

TEST_P(FinishingModelTest, CombinationsSurviveDevModeAndTree)
{
    PrinterConfig& config = Open();
    const PlotDevMode base = modeltest::HeaderOnlyDevMode();
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Every round starts from a new family and the same base, so no value set in an earlier
        // combination can hide a field that was lost.
        FinishingSettings original(config, base);
        Combine(original, Reported(), i);
        const std::string expected = Snapshot(original);

        const PlotDevMode dm = Written(original, base);
        // Reads through the byte constructor, the one that also checks size and header, and
        // compares everything including the preset and the package size flag.
        FinishingSettings fromDevMode(config, modeltest::ToBytes(dm));
        EXPECT_EQ(Snapshot(fromDevMode), expected);
        // Written again, the same bytes.
        const PlotDevMode again = Written(fromDevMode, base);
        // Comparing the bytes of the whole structure also catches a field that the snapshot does
        // not show but the writer sets differently the second time.
        EXPECT_EQ(std::memcmp(&again, &dm, sizeof dm), 0);

        // The tree carries the fold details only for the folder.
        FinishingSettings fromTree(config, base);
        // The receiving family is built from the base, not from the DEVMODE written above, so the
        // values it ends up with can come from the tree alone or from its own start state.
        const Tree tree = original.toTree();
        fromTree.fromTree(tree);
        const bool folder = original.getMediaDeposit()->getComputedValue() == E::MEDIA_DEPOSIT_ENUM_FOLDER;
        const Fold fold = folder ? Fold::Tree : Fold::None;
        // For another deposit the fold details of the two families may differ, because the tree
        // does not transport them; comparing them here would fail without a real loss.
        EXPECT_EQ(Snapshot(fromTree, fold, false), Snapshot(original, fold, false));
        EXPECT_EQ(tree.get_child_optional(L"foldDetails").has_value(), folder && original.getFoldDetails());
        EXPECT_EQ(fromTree.toTree(), tree);
        EXPECT_TRUE(fromTree.isEquivalent(tree, fromTree.toTree()));
        // A folder tree matches through the fold details only.
        EXPECT_EQ(fromTree.matchesCurrentValues(tree), !folder || fromTree.getFoldDetails());
    }
}

TEST_P(FinishingModelTest, DefaultsTreeHoldsTheDefaultsAndResetLeavesThePreset)
{
    PrinterConfig& config = Open();
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    // Moves the settings away from their start values first, so that the reset below has something
    // to undo.
    Combine(f, Reported(), 3);
    // Taken after Combine has synchronized the preset and before the reset, which must change the
    // other settings without touching this one.
    const auto preset = f.getFinishingPreset()->getComputedValue();
    // Built while the settings still hold combination 3. Comparing it with the tree after the
    // reset shows that it describes the defaults and not the current values.
    const Tree defaults = f.defaultsToTree();
    // The fold program's default is none.
    EXPECT_FALSE(defaults.get_optional<std::wstring>(L"settings.foldProgram.name"));
    f.resetToDefaults();
    EXPECT_EQ(f.toTree(), defaults);
    EXPECT_EQ(f.getFoldProgram()->getComputedValue(), nullptr);
    EXPECT_EQ(f.getFinishingPreset()->getComputedValue(), preset);
}

TEST_P(FinishingModelTest, AllowedValuesFollowThePrinter)
{
    PrinterConfig& config = Open();
    // The fixed settings decide, and only 1 counts.
    ASSERT_EQ(config.GetFoldProgramsSupport(), Supported() ? 1 : 0);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    EXPECT_EQ(f.getFoldProgramsSupport(), Supported());
    const auto& programs = f.getFoldProgram()->getAllowedValues();
    const auto& reported = config.GetDynamicDeviceConfig()->getFoldPrograms();
    // An assertion that ends the test, because the loop below indexes programs by the positions of
    // the reported list. Two reported programs with support make three allowed ones: the two in
    // the printer's order, then the family's default at the end.
    ASSERT_EQ(programs.size(), reported.size() + (Supported() ? 1 : 0));
    // The pointers themselves are compared: the family offers the printer's program objects, not
    // copies with the same name.
    for (std::size_t i = 0; i < reported.size(); ++i)
        EXPECT_EQ(programs[i], reported[i].get());
    if (Supported()) {
        EXPECT_STREQ(programs.back()->getName(), kDefaultProgram);
    }

    const auto& presets = f.getFinishingPreset()->getAllowedValues();
    const bool foldPreset
        = std::find(presets.begin(), presets.end(), E::FINISHING_PRESET_ENUM_FOLD_DELIVERED) != presets.end();
    const auto& deposits = f.getMediaDeposit()->getAllowedValues();
    const bool folder = std::find(deposits.begin(), deposits.end(), E::MEDIA_DEPOSIT_ENUM_FOLDER) != deposits.end();
    // The implication runs one way. A folder among the deposits requires the fold ability, but a
    // printer with that ability may be of a model whose document offers no folder.
    if (folder) {
        EXPECT_TRUE(config.GetFoldAbility());
    }
    // Reported fold programs take the fold delivery preset away, whether or not the fixed settings
    // support programs.
    if (Reported()) {
        EXPECT_FALSE(foldPreset);
    }
    EXPECT_EQ(f.getPrinterModel(), SettingsFamily::kNotApplicableModel);
}

TEST_P(FinishingModelTest, FuzzedDevModesBuildAllowedValuesAndWriteBackStable)
{
    PrinterConfig& config = Open();
    // The fixed seed gives the same sequence in every run and for every parameter, so a failing
    // round named by the trace can be repeated.
    std::mt19937 random(1703);
    const wchar_t* const names[] = { L"Fan 210", L"fan 210", kDefaultProgram, L"" };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        // Every third round uses the full range of the generator, the others a small range from 0
        // to 13, so that many rounds hit known codes or codes just beyond them and not merely huge
        // ones. The preset does the same with a period of four, which mixes the two kinds.
        dm.mediaDeposit = round % 3 ? random() % 14 : random();
        dm.finishingPresetId = round % 4 ? random() % 14 : random();
        // Names without terminator and of random units, or names that mean something.
        if (round % 2) {
            // Rounds 3, 9, 15 and so on fill the field with the letter F up to its last unit; the
            // other odd rounds fill it with random units. A reader must therefore stop at the
            // field's end without relying on a terminator.
            for (auto& c : dm.foldProgramName)
                c = static_cast<char16_t>(round % 3 ? random() : u'F');
        } else {
            // Even rounds walk through the four names: round 0 takes the first, 2 the second, 4
            // the third, 6 the fourth, and 8 the first again. The second differs from a reported
            // program in case alone, and names are compared with case.
            writeTextField(dm.foldProgramName, names[(round / 2) % 4]);
        }
        dm.drawingMethod = random() % 8;
        dm.foldDirection = round % 5 ? random() % 5 : random();
        dm.foldDeposit = random() % 6;
        dm.binding = random() % 6;
        dm.bindingEdge = random();
        dm.bindingEdgeForPunch = static_cast<plat::LONG>(random());
        dm.foldPacketWidth = random() % 400000;
        dm.foldPacketLength = random() % 400000;
        dm.useDefaultPackageSize = random() % 3;

        // With an intact header, no field value may make the constructor throw; what does not fit
        // is replaced by an allowed value or the setting's default.
        FinishingSettings f(config, modeltest::ToBytes(dm));
        EXPECT_TRUE(AllowedOrDefault(*f.getMediaDeposit()));
        EXPECT_TRUE(AllowedOrDefault(*f.getFoldProgram()));
        EXPECT_TRUE(AllowedOrDefault(*f.getFinishingPreset()));
        if (const IFoldDetails* d = f.getFoldDetails()) {
            EXPECT_TRUE(AllowedOrDefault(d->getFoldMethod()));
            EXPECT_TRUE(AllowedOrDefault(d->getFoldOption()));
            EXPECT_TRUE(AllowedOrDefault(d->getFoldDeposit()));
            EXPECT_TRUE(AllowedOrDefault(d->getBinding()));
            EXPECT_TRUE(AllowedOrDefault(d->getUseDefaultPackageSize()));
        }
        // The folder of a printer with fold programs never starts without one.
        if (Reported() && f.getMediaDeposit()->getComputedValue() == E::MEDIA_DEPOSIT_ENUM_FOLDER) {
            EXPECT_NE(f.getFoldProgram()->getComputedValue(), nullptr);
        }

        // The result may differ from the fuzzed DEVMODE, because values that were not accepted are
        // written as what replaced them. What has to hold is that a second reading and writing
        // changes nothing more. Both writes start from the same dm, so fields outside the family
        // are equal and the comparison judges the writer alone.
        const PlotDevMode once = Written(f, dm);
        FinishingSettings reread(config, once);
        EXPECT_EQ(Snapshot(reread), Snapshot(f));
        const PlotDevMode twice = Written(reread, dm);
        EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
    }
}

TEST_P(FinishingModelTest, ShortAndForeignDevModesAreRefused)
{
    PrinterConfig& config = Open();
    const PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    // The sizes run from nothing to one byte less than the full DEVMODE, so a buffer that is
    // almost complete is refused as well and no partial reading takes place.
    for (std::size_t size : { std::size_t { 0 }, std::size_t { 220 }, std::size_t { 2000 }, devmode::kTotalSize - 1 })
        EXPECT_THROW(FinishingSettings(config, modeltest::ToBytes(dm, size)), FinishingSettingsConstructionFailure)
            << size;
    // The two copies each change a single header field of a DEVMODE that is otherwise accepted, so
    // the exception can be traced to that field.
    PlotDevMode foreign = dm;
    foreign.signature = 0x12345678;
    EXPECT_THROW(FinishingSettings(config, modeltest::ToBytes(foreign)), FinishingSettingsConstructionFailure);
    PlotDevMode oldVersion = dm;
    oldVersion.version = 2;
    EXPECT_THROW(FinishingSettings(config, modeltest::ToBytes(oldVersion)), FinishingSettingsConstructionFailure);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, FinishingModelTest, ::testing::ValuesIn(ModelCases()), CaseName);

// A printer whose settings document offers the given deposits and presets (the rest of QW7000).
struct Offer {
    std::vector<std::wstring> deposits;
    // Written to the document as an element of its own, independent of the list, so a case can
    // name a default that the narrowing later removes.
    std::wstring depositDefault;
    std::vector<std::wstring> presets;
    std::wstring presetDefault;
};

struct Abilities {
    // The defaults describe a printer with TDT and folder but without CDT and stacker. A case
    // names just the abilities in which it differs.
    bool tdt { true };
    bool fold { true };
    bool cdt { false };
    bool stacker { false };
};

// Builds an element with one supportedValue child for each value in the given order, followed by
// one defaultValue child. The order matters, because the narrowing tests expect the allowed values
// in document order. Texts go in without escaping, so they must not contain characters that are
// special in XML.
std::string Element(const wchar_t* name, const std::vector<std::wstring>& values, const std::wstring& fallback)
{
    std::string text = "<" + plat::ToUtf8(name) + ">";
    for (const auto& value : values)
        text += "<supportedValue>" + plat::ToUtf8(value) + "</supportedValue>";
    return text + "<defaultValue>" + plat::ToUtf8(fallback) + "</defaultValue></" + plat::ToUtf8(name) + ">";
}

// Replaces the first element of that name, both tags included; an empty replacement removes it.
// The opening tag is searched literally, so an element with attributes is not found.
void ReplaceElement(std::string& document, const std::string& name, const std::string& replacement)
{
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const std::size_t first = document.find(open);
    // If the opening tag is missing, the search starts at npos and finds nothing either. The
    // assertions then leave the function before replace is called with a position outside the
    // text, but they end this helper and not the calling test.
    const std::size_t last = document.find(close, first);
    ASSERT_NE(first, std::string::npos) << name;
    ASSERT_NE(last, std::string::npos) << name;
    document.replace(first, last + close.size() - first, replacement);
}

class FinishingRulesTest : public modeltest::ModelTest {
protected:
    // Installs a printer of QW7000 whose finishing offer is replaced, and sets its abilities.
    PrinterConfig& OpenOffer(const Offer& offer, const Abilities& abilities = {})
    {
        // The offer is captured by reference, which is fine because OpenEdited runs the edit
        // before it returns and does not keep it.
        return OpenEdited([&](std::string& document) {
            ReplaceElement(
                document, "finishingPresetID", Element(L"finishingPresetID", offer.presets, offer.presetDefault));
            ReplaceElement(document, "mediaDeposit", Element(L"mediaDeposit", offer.deposits, offer.depositDefault));
        }, abilities);
    }

    // Installs a printer of QW7000 whose settings document the edit changes.
    template <class Edit>
    PrinterConfig& OpenEdited(Edit edit, const Abilities& abilities = {})
    {
        // Each type of edit has a counter of its own. Repeated calls with the same lambda, as in
        // the loop over the narrowing cases, get 1, 2, 3 and so on, and with it a separate file,
        // printer and driver name for each case.
        static int counter = 0;
        // Binary mode on both sides keeps line ends and encoding as they are, so the edit is the
        // only difference from the shipped document.
        std::ifstream in(modeltest::ModelDocument(L"QW7000"), std::ios::binary);
        std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        edit(document);
        const fs::path file = m_root->path() / ("edited" + std::to_string(++counter) + ".xml");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the installation below uses it.
        std::ofstream(file, std::ios::binary) << document;

        const std::wstring name = L"Edited plotter " + std::to_wstring(counter);
        // EXPECT and not ASSERT, because an ASSERT needs a function that returns void and this one
        // returns a reference.
        EXPECT_EQ(modeltest::InstallPrinter(name, L"QEL Edited Driver " + std::to_wstring(counter), file),
            plat::ERROR_SUCCESS);
        // Replaces the configuration the fixture held. A reference returned by an earlier call,
        // and any family built on it, must not be used after this point.
        m_config = modeltest::OpenConfig(name);
        SetAbilities(abilities);
        return *m_config;
    }

    // Sets all four abilities, the absent ones too, so a case does not depend on the state in
    // which the configuration was opened. It works on m_config, which therefore has to be assigned
    // before.
    void SetAbilities(const Abilities& abilities)
    {
        DynamicDeviceConfig& dynamic = *m_config->GetDynamicDeviceConfig();
        dynamic.setTDTAbility(abilities.tdt);
        dynamic.setFoldAbility(abilities.fold);
        dynamic.setCDTAbility(abilities.cdt);
        dynamic.setTwoTrayStackerAbility(abilities.stacker);
    }

    // QW7000, whose fixed settings say whether it runs fold programs.
    PrinterConfig& OpenFolder(bool programs, bool supported)
    {
        PrinterConfig& config = OpenModel(L"QW7000", supported);
        // The optional folder is there.
        config.GetDynamicDeviceConfig()->setFoldAbility(true);
        // The order of the two programs counts: tests take front() of the allowed values as Fan
        // 210, and with support the default program follows both.
        if (programs) {
            config.GetDynamicDeviceConfig()->addFoldProgram(L"Fan 210");
            config.GetDynamicDeviceConfig()->addFoldProgram(L"Cross 297");
        }
        return config;
    }
};

// Turns enumeration values into their document texts, so the expected lists can be written in the
// same words as the offers and failures stay readable. The type is deduced from both arguments and
// has to agree. The function must return a text for every value, since a wstring cannot be built
// from null.
template <class T>
std::vector<std::wstring> Texts(const std::vector<T>& values, const wchar_t* (*toText)(T))
{
    std::vector<std::wstring> texts;
    for (T value : values)
        texts.emplace_back(toText(value));
    return texts;
}

struct NarrowingCase {
    const char* what;
    Offer offer;
    Abilities abilities;
    // Reported programs are not part of Abilities, because they are added by name once the printer
    // has been opened.
    bool programsReported;
    std::vector<std::wstring> deposits;
    // May name a value that is missing from the allowed ones: when nothing suitable is left to
    // take over, the document's default stays even though the printer cannot deliver it.
    std::wstring depositDefault;
    std::vector<std::wstring> presets;
    std::wstring presetDefault;
};

// Each case offers a set of deposits and presets, gives the printer some abilities and states what
// remains and which defaults result. The lists are compared in order, so the narrowing has to
// remove entries without rearranging the others.
TEST_F(FinishingRulesTest, DepositsPresetsAndDefaultsAreNarrowedToThePrinter)
{
    // Without a TDT, the default deposit passes to the lower receiving tray, then the external
    // output, then the back output; the folder is no substitute. A present CDT or two-tray stacker
    // takes the back output away, and the CDT is preferred when both are there. In the first case
    // TDT and FOLDER drop out, the tray becomes the default, TOP_DELIVERED and FOLD_DELIVERED go
    // with their deposits, and of the three flat deliveries left the LRT one becomes the preset
    // default.
    const std::vector<NarrowingCase> cases {
        { "neither TDT nor folder: LOWER_RECEIVING_TRAY wins over the external output",
            { { L"TDT", L"BACK_OUTPUT", L"EXTERNAL_OUTPUT", L"FOLDER", L"LOWER_RECEIVING_TRAY" }, L"TDT",
                { L"TOP_DELIVERED", L"FOLD_DELIVERED", L"FLAT_DELIVERED", L"FLAT_DELIVERED_EXT",
                    L"FLAT_DELIVERED_LRT", L"CUSTOM" },
                L"TOP_DELIVERED" },
            { .tdt = false, .fold = false }, false, { L"BACK_OUTPUT", L"EXTERNAL_OUTPUT", L"LOWER_RECEIVING_TRAY" },
            L"LOWER_RECEIVING_TRAY",
            { L"FLAT_DELIVERED", L"FLAT_DELIVERED_EXT", L"FLAT_DELIVERED_LRT", L"CUSTOM" }, L"FLAT_DELIVERED_LRT" },
        { "no TDT: the external output before the back output",
            { { L"TDT", L"BACK_OUTPUT", L"EXTERNAL_OUTPUT" }, L"TDT", { L"TOP_DELIVERED", L"FLAT_DELIVERED" },
                L"TOP_DELIVERED" },
            { .tdt = false }, false, { L"BACK_OUTPUT", L"EXTERNAL_OUTPUT" }, L"EXTERNAL_OUTPUT",
            { L"FLAT_DELIVERED" }, L"FLAT_DELIVERED" },
        { "no TDT: the back output gives way to the CDT",
            { { L"TDT", L"BACK_OUTPUT", L"CDT" }, L"TDT",
                { L"TOP_DELIVERED", L"FLAT_DELIVERED", L"FLAT_DELIVERED_CDT" }, L"TOP_DELIVERED" },
            { .tdt = false, .cdt = true }, false, { L"CDT" }, L"CDT", { L"FLAT_DELIVERED_CDT" },
            L"FLAT_DELIVERED_CDT" },
        { "no TDT and no deposit to fall back on: TDT stays the default",
            { { L"TDT", L"FOLDER" }, L"TDT", { L"TOP_DELIVERED", L"FOLD_DELIVERED" }, L"TOP_DELIVERED" },
            { .tdt = false }, false, { L"FOLDER" }, L"TDT", { L"FOLD_DELIVERED" }, L"TOP_DELIVERED" },
        { "back output default with a CDT",
            { { L"TDT", L"BACK_OUTPUT", L"CDT", L"DOUBLE_DECKER" }, L"BACK_OUTPUT",
                { L"TOP_DELIVERED", L"FLAT_DELIVERED", L"FLAT_DELIVERED_CDT" }, L"TOP_DELIVERED" },
            { .cdt = true, .stacker = true }, false, { L"TDT", L"CDT", L"DOUBLE_DECKER" }, L"CDT",
            { L"TOP_DELIVERED", L"FLAT_DELIVERED_CDT" }, L"TOP_DELIVERED" },
        { "back output default with a two-tray stacker and no CDT",
            { { L"BACK_OUTPUT", L"CDT", L"DOUBLE_DECKER" }, L"BACK_OUTPUT",
                { L"FLAT_DELIVERED", L"FLAT_DELIVERED_CDT", L"FLAT_DELIVERED_DOUBLE_DECKER" }, L"FLAT_DELIVERED" },
            { .stacker = true }, false, { L"DOUBLE_DECKER" }, L"DOUBLE_DECKER", { L"FLAT_DELIVERED_DOUBLE_DECKER" },
            L"FLAT_DELIVERED" },
        { "back output default without CDT or stacker stays",
            { { L"TDT", L"BACK_OUTPUT", L"CDT" }, L"BACK_OUTPUT", { L"TOP_DELIVERED", L"FLAT_DELIVERED" },
                L"TOP_DELIVERED" },
            {}, false, { L"TDT", L"BACK_OUTPUT" }, L"BACK_OUTPUT", { L"TOP_DELIVERED", L"FLAT_DELIVERED" },
            L"TOP_DELIVERED" },
        { "TDT and folder offered: no flat delivery",
            { { L"TDT", L"FOLDER" }, L"TDT",
                { L"TOP_DELIVERED", L"FOLD_DELIVERED", L"FLAT_DELIVERED", L"FLAT_DELIVERED_EXT",
                    L"FLAT_DELIVERED_LRT", L"FLAT_DELIVERED_IRT", L"FLAT_DELIVERED_CDT",
                    L"FLAT_DELIVERED_DOUBLE_DECKER", L"CUSTOM" },
                L"TOP_DELIVERED" },
            { .cdt = true, .stacker = true }, false, { L"TDT", L"FOLDER" }, L"TDT",
            { L"TOP_DELIVERED", L"FOLD_DELIVERED", L"CUSTOM" }, L"TOP_DELIVERED" },
        { "no TDT: the flat delivery of highest priority becomes the preset default",
            { { L"TDT", L"BACK_OUTPUT" }, L"BACK_OUTPUT",
                { L"TOP_DELIVERED", L"FLAT_DELIVERED", L"FLAT_DELIVERED_LRT", L"FLAT_DELIVERED_IRT" },
                L"TOP_DELIVERED" },
            { .tdt = false }, false, { L"BACK_OUTPUT" }, L"BACK_OUTPUT",
            { L"FLAT_DELIVERED", L"FLAT_DELIVERED_LRT", L"FLAT_DELIVERED_IRT" }, L"FLAT_DELIVERED_IRT" },
        { "reported fold programs take the fold delivery away, with a folder",
            { { L"TDT", L"FOLDER" }, L"TDT", { L"TOP_DELIVERED", L"FOLD_DELIVERED", L"FLAT_DELIVERED" },
                L"TOP_DELIVERED" },
            {}, true, { L"TDT", L"FOLDER" }, L"TDT", { L"TOP_DELIVERED" }, L"TOP_DELIVERED" },
        { "a removed document default is passed on",
            { { L"TDT", L"FOLDER" }, L"FOLDER", { L"TOP_DELIVERED", L"FOLD_DELIVERED" }, L"FOLD_DELIVERED" },
            { .fold = false }, false, { L"TDT" }, L"FOLDER", { L"TOP_DELIVERED" }, L"FOLD_DELIVERED" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterConfig& config = OpenOffer(c.offer, c.abilities);
        // Has to happen between opening the printer and building the family, which reads the
        // reported programs when it is constructed.
        if (c.programsReported)
            config.GetDynamicDeviceConfig()->addFoldProgram(L"Fan 210");
        FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
        EXPECT_EQ(Texts(f.getMediaDeposit()->getAllowedValues(), &E::MEDIA_DEPOSIT_ENUMToString), c.deposits);
        EXPECT_EQ(E::MEDIA_DEPOSIT_ENUMToString(f.getMediaDeposit()->getDefaultValue()), c.depositDefault);
        EXPECT_EQ(Texts(f.getFinishingPreset()->getAllowedValues(), &E::FINISHING_PRESET_ENUMToString), c.presets);
        EXPECT_EQ(E::FINISHING_PRESET_ENUMToString(f.getFinishingPreset()->getDefaultValue()), c.presetDefault);
    }
}

struct StartCase {
    const char* what;
    Abilities abilities;
    bool programsReported;
    // The raw code as the DEVMODE stores it, so that a case can hold a code that matches no
    // deposit. The cases that ask for the folder use 3.
    plat::DWORD deposit;
    const wchar_t* programName;
    Deposit expectedDeposit;
    const wchar_t* expectedProgram; // null: none
};

TEST_F(FinishingRulesTest, StartDepositAndFoldProgramFromTheDevMode)
{
    // The default deposit differs from TDT on purpose. A result of BACK_OUTPUT then shows that the
    // start value fell back to the default, while TDT shows the separate treatment of codes that
    // name no deposit of this printer.
    const Offer offer { { L"TDT", L"BACK_OUTPUT", L"FOLDER" }, L"BACK_OUTPUT", { L"TOP_DELIVERED", L"CUSTOM" },
        L"TOP_DELIVERED" };
    // The folder is kept if the named program is found, or if the printer reports no programs at
    // all. With Fan 210 and Cross 297 reported, code 3 with "cross 297" finds nothing because of
    // the small letter, so the job starts on BACK_OUTPUT without a program; "Cross 297" keeps the
    // folder and selects the program.
    const std::vector<StartCase> cases {
        { "folder without a known program, programs reported", {}, true, 3, L"Unknown", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT,
            nullptr },
        { "folder without a known program, no programs reported", {}, false, 3, L"Unknown", E::MEDIA_DEPOSIT_ENUM_FOLDER,
            nullptr },
        { "folder with a reported program", {}, true, 3, L"Cross 297", E::MEDIA_DEPOSIT_ENUM_FOLDER, L"Cross 297" },
        { "names are compared case by case", {}, true, 3, L"cross 297", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT, nullptr },
        { "folder with the default fold program", {}, true, 3, kDefaultProgram, E::MEDIA_DEPOSIT_ENUM_FOLDER,
            kDefaultProgram },
        { "folder on a printer without folder", { .fold = false }, false, 3, L"", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT,
            nullptr },
        { "deposit code 10", {}, false, 10, L"", E::MEDIA_DEPOSIT_ENUM_TDT, nullptr },
        { "deposit code 12", {}, false, 12, L"", E::MEDIA_DEPOSIT_ENUM_TDT, nullptr },
        { "deposit code 12 without TDT", { .tdt = false }, false, 12, L"", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT,
            nullptr },
        { "deposit code far out of range", {}, false, 0xFFFFFFFF, L"", E::MEDIA_DEPOSIT_ENUM_TDT, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterConfig& config = OpenOffer(offer, c.abilities);
        if (c.programsReported) {
            config.GetDynamicDeviceConfig()->addFoldProgram(L"Fan 210");
            config.GetDynamicDeviceConfig()->addFoldProgram(L"Cross 297");
        }
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.mediaDeposit = c.deposit;
        writeTextField(dm.foldProgramName, c.programName);
        FinishingSettings f(config, dm);
        EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), c.expectedDeposit);
        // The previous value starts out equal to the computed one, so the deposit that was read
        // counts as the start and not as a change made from some other value.
        EXPECT_EQ(f.getMediaDeposit()->getPreviousValue(), c.expectedDeposit);
        const IFoldProgram* program = f.getFoldProgram()->getComputedValue();
        // Both sides use the text "null" for no program, which lets one comparison serve the cases
        // with and without an expected program.
        EXPECT_EQ(ProgramName(program), c.expectedProgram ? plat::ToUtf8(c.expectedProgram) : "null");
    }
}

TEST_F(FinishingRulesTest, EmptyNameIsNoFoldProgram)
{
    // A printer may report a program without a name; the DEVMODE's empty name still means none.
    PrinterConfig& config = OpenFolder(false, false);
    config.GetDynamicDeviceConfig()->addFoldProgram(L"");
    config.GetDynamicDeviceConfig()->addFoldProgram(L"Fan 210");
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    EXPECT_EQ(f.getFoldProgram()->getComputedValue(), nullptr);
    // This printer reports programs and none is selected, so a job left on the folder would be
    // moved to another deposit on reading, and the two snapshots would differ for that reason.
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    Synchronize(f);
    const PlotDevMode dm = Written(f, modeltest::HeaderOnlyDevMode());
    FinishingSettings reread(config, dm);
    EXPECT_EQ(Snapshot(reread), Snapshot(f));
    Tree t;
    t.put(L"settings.mediaDeposit", L"BACK_OUTPUT");
    t.put(L"settings.foldProgram.name", L"");
    // Selects a program first, so that the null found after fromTree proves that the reader
    // cleared it.
    f.getFoldProgram()->setValue(f.getFoldProgram()->getAllowedValues().back());
    f.fromTree(t);
    EXPECT_EQ(f.getFoldProgram()->getComputedValue(), nullptr);
}

TEST_F(FinishingRulesTest, DefaultFoldProgramOnlyWithSupport)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    writeTextField(dm.foldProgramName, kDefaultProgram);
    Tree tree;
    {
        // The inner block ends the families built on this configuration before OpenFolder is
        // called again below and replaces it. The tree is declared outside, because it is applied
        // to the second printer as well.
        PrinterConfig& config = OpenFolder(true, true);
        FinishingSettings supported(config, dm);
        EXPECT_TRUE(supported.getFoldProgramsSupport());
        ASSERT_NE(supported.getFoldProgram()->getComputedValue(), nullptr);
        EXPECT_STREQ(supported.getFoldProgram()->getComputedValue()->getName(), kDefaultProgram);
        // It is the family's own: the printer's list never holds it.
        EXPECT_EQ(config.GetDynamicDeviceConfig()->findFoldProgram(kDefaultProgram), nullptr);
        // The DEVMODE names it by its identifier.
        EXPECT_EQ(readTextField(Written(supported, modeltest::HeaderOnlyDevMode()).foldProgramName), kDefaultProgram);

        // Its tree selects it again on a family that offers it.
        tree = supported.toTree();
        EXPECT_EQ(tree.get<std::wstring>(L"settings.foldProgram.name"), kDefaultProgram);
        FinishingSettings other(config, modeltest::HeaderOnlyDevMode());
        other.fromTree(tree);
        // Compared with the last allowed value of this same family: the name in the tree is
        // resolved to the receiver's own object, not to that of the family that wrote the tree.
        EXPECT_EQ(other.getFoldProgram()->getComputedValue(), other.getFoldProgram()->getAllowedValues().back());
    }

    // A printer whose fixed settings say it runs no fold programs: the same DEVMODE and tree
    // select nothing.
    PrinterConfig& config = OpenFolder(true, false);
    ASSERT_EQ(config.GetFoldProgramsSupport(), 0);
    FinishingSettings unsupported(config, dm);
    EXPECT_FALSE(unsupported.getFoldProgramsSupport());
    EXPECT_EQ(unsupported.getFoldProgram()->getComputedValue(), nullptr);
    // The two reported programs and nothing more. With support there would be a third, the default
    // program.
    EXPECT_EQ(unsupported.getFoldProgram()->getAllowedValues().size(), 2u);
    // Without a selected program to begin with, a reader that ignored the name would pass the
    // check below too.
    unsupported.getFoldProgram()->setValue(unsupported.getFoldProgram()->getAllowedValues().front());
    unsupported.fromTree(tree);
    EXPECT_EQ(unsupported.getFoldProgram()->getComputedValue(), nullptr);
}

TEST_F(FinishingRulesTest, TreeReaderResolvesProgramsAtReadingTime)
{
    PrinterConfig& config = OpenFolder(true, true);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    f.getFoldProgram()->setValue(f.getFoldProgram()->getAllowedValues().front());

    // A missing or empty name, and a name the printer does not report: no fold program.
    for (const wchar_t* name : { static_cast<const wchar_t*>(nullptr), L"", L"Gone" }) {
        // Repeated in each round, because the round before has cleared the program. For the null
        // entry the tree gets no name node at all.
        f.getFoldProgram()->setValue(f.getFoldProgram()->getAllowedValues().front());
        Tree t;
        t.put(L"settings.mediaDeposit", L"TDT");
        if (name)
            t.put(L"settings.foldProgram.name", name);
        f.fromTree(t);
        EXPECT_EQ(f.getFoldProgram()->getComputedValue(), nullptr);
    }

    // A program the printer reports only now is not among the family's allowed values.
    config.GetDynamicDeviceConfig()->addFoldProgram(L"Late");
    Tree late;
    late.put(L"settings.mediaDeposit", L"TDT");
    late.put(L"settings.foldProgram.name", L"Late");
    // The reader looks the name up in the printer's current list, where it is found now, and then
    // tries to set it. The allowed values date from the construction of the family, so the setting
    // refuses it. A name that is not found at all, like "Gone" above, selects none without an
    // error.
    EXPECT_THROW(f.fromTree(late), ConstructionFailure);
}

TEST_F(FinishingRulesTest, FoldDetailsTravelWithTheFolderOnly)
{
    // No programs are reported, so the folder can be selected here without naming one.
    PrinterConfig& config = OpenFolder(false, false);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    ASSERT_NE(f.getFoldDetails(), nullptr);
    IFoldDetails& details = *f.getFoldDetails();

    // Computed FOLDER, default TDT: toTree holds the fold details, defaultsToTree does not.
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    details.getFoldOption().setValue(E::FOLD_DIRECTION_ENUM_FAN_FOLD);
    // The header-only DEVMODE's packet sizes of 0 lie outside the document's ranges.
    details.getFoldPacketWidth().setValue(200000);
    details.getFoldPacketLength().setValue(297000);
    // The checks below rely on this default: were it the folder, the defaults tree would contain
    // fold details as well.
    ASSERT_EQ(f.getMediaDeposit()->getDefaultValue(), E::MEDIA_DEPOSIT_ENUM_TDT);
    const Tree folded = f.toTree();
    ASSERT_TRUE(folded.get_child_optional(L"foldDetails"));
    EXPECT_EQ(folded.get<std::wstring>(L"foldDetails.foldOption"), L"FAN_FOLD");
    EXPECT_FALSE(f.defaultsToTree().get_child_optional(L"foldDetails"));
    // The fold details are a sibling of the settings.
    EXPECT_FALSE(folded.get_child_optional(L"settings.foldDetails"));

    // Another deposit: no fold details in the tree, and a tree without them leaves them alone.
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    EXPECT_FALSE(f.toTree().get_child_optional(L"foldDetails"));
    FinishingSettings other(config, modeltest::HeaderOnlyDevMode());
    const std::string before = FoldSnapshot(*other.getFoldDetails());
    Tree withStray = f.toTree();
    // Adds the fold details of the folder tree to a tree for the back output. The reader decides
    // by the deposit it has read and ignores them.
    withStray.put_child(L"foldDetails", folded.get_child(L"foldDetails"));
    other.fromTree(withStray);
    EXPECT_EQ(other.getMediaDeposit()->getComputedValue(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    EXPECT_EQ(FoldSnapshot(*other.getFoldDetails()), before);

    // The folder's tree brings them.
    other.fromTree(folded);
    EXPECT_EQ(FoldSnapshot(*other.getFoldDetails()), FoldSnapshot(details));
}

// The reader sets the deposit and the fold program before it looks for the fold details, and it
// does not roll back. After the exception the family therefore holds FOLDER and Cross 297 with its
// old fold values, and a caller that catches it has a partly updated family.
TEST_F(FinishingRulesTest, FolderTreeWithoutFoldDetailsFailsAfterTheDeposit)
{
    PrinterConfig& config = OpenFolder(true, true);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    const std::string fold = FoldSnapshot(*f.getFoldDetails());
    Tree t;
    t.put(L"settings.mediaDeposit", L"FOLDER");
    t.put(L"settings.foldProgram.name", L"Cross 297");
    EXPECT_THROW(f.fromTree(t), ConstructionFailure);
    EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    EXPECT_EQ(ProgramName(f.getFoldProgram()->getComputedValue()), "Cross 297");
    EXPECT_EQ(FoldSnapshot(*f.getFoldDetails()), fold);
}

TEST_F(FinishingRulesTest, TreeReaderRefusesWhatIsNotAllowed)
{
    PrinterConfig& config = OpenFolder(false, false);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    // The first text is a deposit that exists but is not allowed on this printer, the second is no
    // deposit at all. Both end in the same exception before the current deposit is changed.
    for (const wchar_t* text : { L"CDT", L"NO_SUCH_DEPOSIT" }) {
        SCOPED_TRACE(plat::ToUtf8(text));
        Tree t;
        t.put(L"settings.mediaDeposit", text);
        EXPECT_THROW(f.fromTree(t), ConstructionFailure);
        EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    }
    // A tree without settings keeps the deposit and clears the fold program.
    f.fromTree(Tree());
    EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    EXPECT_EQ(f.getFoldProgram()->getComputedValue(), nullptr);
}

TEST_F(FinishingRulesTest, FoldDetailsOnlyWhenTheModelSupportsThem)
{
    for (const char* support : { "<foldDetailsSupport>false</foldDetailsSupport>", "" }) {
        SCOPED_TRACE(support);
        PrinterConfig& config = OpenEdited([&](std::string& document) {
            ReplaceElement(document, "foldDetailsSupport", support);
        });
        FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
        EXPECT_EQ(f.getFoldDetails(), nullptr);
        // The folder can be set even without fold details, and writing the tree has to cope with
        // the null and leave the branch out.
        f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
        EXPECT_FALSE(f.toTree().get_child_optional(L"foldDetails"));
    }
}

TEST_F(FinishingRulesTest, ModelWithoutFoldDetails)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    // Arbitrary marks in two fold fields, which the writer must hand through unchanged when the
    // family has no fold details to put there.
    dm.drawingMethod = 77;
    dm.foldPacketWidth = 4242;
    FinishingSettings f(config, dm);
    EXPECT_EQ(f.getFoldDetails(), nullptr);
    // The const overload is a separate function and has to return null as well; readers of a const
    // family depend on it.
    EXPECT_EQ(static_cast<const FinishingSettings&>(f).getFoldDetails(), nullptr);
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    f.resetToDefaults();
    EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), f.getMediaDeposit()->getDefaultValue());

    // The fold fields keep what they held.
    const PlotDevMode written = Written(f, dm);
    EXPECT_EQ(written.drawingMethod, 77u);
    EXPECT_EQ(written.foldPacketWidth, 4242u);
}

TEST_F(FinishingRulesTest, WriterCutsTheProgramNameAndEmptiesItForNone)
{
    PrinterConfig& config = OpenModel(L"QW7000", false);
    const std::wstring longName(200, L'p');
    config.GetDynamicDeviceConfig()->addFoldProgram(longName.c_str());
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    f.getFoldProgram()->setValue(f.getFoldProgram()->getAllowedValues().front());
    PlotDevMode dm = Written(f, modeltest::HeaderOnlyDevMode());
    // The field keeps the first 127 of the 200 letters, so the cut name still ends inside the
    // field and reads back cleanly.
    EXPECT_EQ(readTextField(dm.foldProgramName), longName.substr(0, 127));
    f.getFoldProgram()->setValue(nullptr);
    // Written over the DEVMODE that already holds the long name, so letters left behind by the
    // writer would show up in the check of every unit below.
    dm = Written(f, dm);
    EXPECT_EQ(readTextField(dm.foldProgramName), L"");
    // Every unit of the field after the name is zero.
    for (char16_t c : dm.foldProgramName)
        EXPECT_EQ(c, u'\0');
}

TEST_F(FinishingRulesTest, TreesCompareByDepositAndFoldDetails)
{
    PrinterConfig& config = OpenFolder(true, true);
    FinishingSettings f(config, modeltest::HeaderOnlyDevMode());
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);

    Tree mine;
    mine.put(L"settings.mediaDeposit", L"TDT");
    Tree stored;
    // Names the current deposit but also a program that is not selected and a key the family does
    // not know. For a deposit other than the folder neither counts in the comparison.
    stored.put(L"settings.mediaDeposit", L"BACK_OUTPUT");
    stored.put(L"settings.foldProgram.name", L"Fan 210");
    stored.put(L"settings.somethingElse", L"1");
    // Equal trees are equivalent whatever they say.
    EXPECT_TRUE(f.isEquivalent(mine, mine));
    // Different trees: the second names the current deposit.
    EXPECT_TRUE(f.isEquivalent(mine, stored));
    // The order of the arguments matters: unless both trees are equal, the second one is held
    // against the current values. Here it names TDT while the family stands on BACK_OUTPUT.
    EXPECT_FALSE(f.isEquivalent(stored, mine));
    // No deposit in the stored tree: the current one stands.
    EXPECT_TRUE(f.matchesCurrentValues(Tree()));

    // The folder compares the fold details.
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    f.getFoldDetails()->getFoldOption().setValue(E::FOLD_DIRECTION_ENUM_CROSS_FOLD);
    const Tree current = f.toTree();
    EXPECT_TRUE(f.matchesCurrentValues(current));
    Tree otherFold = current;
    // Changes one fold value and leaves the deposit alone, so the mismatch can come from the fold
    // details alone.
    otherFold.put(L"foldDetails.foldOption", L"FAN_FOLD");
    EXPECT_FALSE(f.matchesCurrentValues(otherFold));
    EXPECT_FALSE(f.isEquivalent(current, otherFold));
    // A stored folder tree without fold details is an error of the stored tree.
    Tree noFold;
    noFold.put(L"settings.mediaDeposit", L"FOLDER");
    // The comparison lets the property tree's own exception through and does not turn it into
    // ConstructionFailure as fromTree does, so callers have to expect a different type.
    EXPECT_THROW(f.matchesCurrentValues(noFold), boost::property_tree::ptree_bad_path);
}

TEST_F(FinishingRulesTest, FolderTreeNeverMatchesWithoutFoldDetails)
{
    PrinterConfig& plain = OpenModel(L"RMX1050");
    plain.GetDynamicDeviceConfig()->setFoldAbility(true);
    FinishingSettings g(plain, modeltest::HeaderOnlyDevMode());
    ASSERT_EQ(g.getFoldDetails(), nullptr);
    g.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // Even the tree the family has just written does not match, because a folder is compared
    // through fold details and this model has none. The next check still succeeds, since equal
    // trees are accepted before any value is compared.
    EXPECT_FALSE(g.matchesCurrentValues(g.toTree()));
    EXPECT_TRUE(g.isEquivalent(g.toTree(), g.toTree()));
}

TEST_F(FinishingRulesTest, PresetReadsTheFamily)
{
    PrinterConfig& config = OpenFolder(false, false);
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.finishingPresetId = E::FINISHING_PRESET_ENUM_TOP_DELIVERED;
    FinishingSettings f(config, dm);
    // The built-in top delivery puts the job on the TDT.
    EXPECT_EQ(f.getMediaDeposit()->getComputedValue(), E::MEDIA_DEPOSIT_ENUM_TDT);
    EXPECT_EQ(f.getFinishingPreset()->getComputedValue(), E::FINISHING_PRESET_ENUM_TOP_DELIVERED);
    // Setting the deposit contradicts the preset, which puts the job on the TDT. Once
    // synchronized, the preset is no longer TOP_DELIVERED.
    f.getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    Synchronize(f);
    EXPECT_NE(f.getFinishingPreset()->getComputedValue(), E::FINISHING_PRESET_ENUM_TOP_DELIVERED);
    // Written and read back, the preset stays what it was.
    const auto preset = f.getFinishingPreset()->getComputedValue();
    // The base dm still holds the id of the top delivery, so reading back the changed preset shows
    // that the writer has replaced the id and that the reader does not apply the old one again.
    FinishingSettings reread(config, Written(f, dm));
    EXPECT_EQ(reread.getFinishingPreset()->getComputedValue(), preset);
}

} // namespace
