// The print settings on every shipped printer model: the families and their getters, the tree
// form, matching and applying trees, the DEVMODE round trip, templates through the printer's
// template store, reset, and construction failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "RootsTestSupport.h"
#include "device/PrinterConfig.h"
#include "families/FamilyExceptions.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/OriginalSettings.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "registry/RegistryStampBehaviorService.h"
#include "roots/PrintSettings.h"

using namespace vexa;
using Tree = PrintSettings::Tree;

namespace {

// The names come in the tree's stored order and with repeats, so comparing the result with a list
// checks the order of the children as well as their presence.
std::vector<std::wstring> ChildNames(const Tree& tree)
{
    std::vector<std::wstring> names;
    for (const auto& child : tree)
        names.push_back(child.first);
    return names;
}

// A copies value other than the current one, within the range.
int OtherCopies(const IJobSettings& job)
{
    const auto* copies = job.getCopies();
    // The wish is 3, or 4 when the value is already 3, and it is then clamped. A current value of
    // 1 gives 3; the result is sure to differ only where the range includes the wish.
    const int wanted = copies->getComputedValue() == 3 ? 4 : 3;
    return std::min(std::max(wanted, copies->getMinimum()), copies->getMaximum());
}

// Another allowed value of a discrete setting, when it has one.
template <class S>
bool ChooseOther(S* setting)
{
    // The first allowed value unlike the current one is taken, and the function returns right
    // after setting it, so the loop never goes on over the list of a setting it has just changed.
    for (const auto& value : setting->getAllowedValues()) {
        if (value != setting->getComputedValue()) {
            setting->setValue(value);
            return true;
        }
    }
    // A setting with no other value is left untouched. Callers that ignore the result still run on
    // such models, with that setting at its old value.
    return false;
}

class RootsPrintSettingsTest : public rootstest::RootsTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

TEST_P(RootsPrintSettingsTest, BuildsTheSixFamiliesAndHandsOutTheSamePointers)
{
    PrinterConfig& config = OpenModel(GetParam());
    // The bytes are a temporary that ends with this statement, so the settings have to take all
    // they need from them during construction.
    PrintSettings settings(config, DefaultBytes());
    // One object is seen through its public interface and through its base class. Both have
    // getters for the families, and the checks require them to lead to the same objects.
    IPrintSettings& root = settings;
    DriverSettings& base = settings;

    ASSERT_NE(root.GetJobSettings(), nullptr);
    EXPECT_EQ(root.GetJobSettings(), base.GetJobSettings());
    EXPECT_EQ(root.GetLayoutSettings(), base.GetLayoutSettings());
    EXPECT_EQ(root.GetMediaSettings(), base.GetMediaSettings());
    EXPECT_EQ(root.GetOriginalSettings(), base.GetOriginalSettings());
    EXPECT_EQ(root.GetImageSettings(), base.GetImageSettings());
    EXPECT_EQ(root.GetFinishingSettings(), base.GetFinishingSettings());
    // The collection hands out the concrete class under the family's name, and the cast brings it
    // to the interface type that the getters return.
    EXPECT_EQ(root.GetJobSettings(), static_cast<IJobSettings*>(base.GetCollection().get<JobSettings>("jobSettings")));
    ASSERT_NE(root.GetDependencyHandler(), nullptr);
    EXPECT_EQ(root.GetDependencyHandler(), base.GetDependencyHandler());
    // The handler keeps the root's families, where its observers find their settings.
    EXPECT_EQ(root.GetDependencyHandler()->GetSettings(), &base);
    // A handler with no observers would mean that the wiring in its constructor had attached
    // nothing.
    EXPECT_FALSE(root.GetDependencyHandler()->GetObservers().empty());
}

TEST_P(RootsPrintSettingsTest, TreeHasFamiliesThenVersionThree)
{
    PrinterConfig& config = OpenModel(GetParam());
    PrintSettings settings(config, DefaultBytes());

    Tree tree;
    // This entry must be gone afterwards: ToPtree replaces what the tree held instead of adding to
    // it.
    tree.put(L"leftover", 1);
    Tree& filled = settings.ToPtree(tree);
    // The tree passed in is also the one returned, so a call can be used directly in an
    // expression.
    EXPECT_EQ(&filled, &tree);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::wstring> { L"families", L"Version" }));
    EXPECT_EQ(tree.get<std::wstring>(L"Version"), L"3");
    const std::vector<std::wstring> families { L"jobSettings", L"layoutSettings", L"mediaSettings",
        L"originalSettings", L"imageSettings", L"finishingSettings" };
    // The order matters beyond looks, since FromPtree stops at a missing family after applying
    // those listed before it.
    EXPECT_EQ(ChildNames(tree.get_child(L"families")), families);
    // Settings are found at families, family name, settings, setting name; the other tests here
    // edit trees along the same path.
    EXPECT_EQ(tree.get<int>(L"families.jobSettings.settings.copies"),
        settings.GetJobSettings()->getCopies()->getComputedValue());

    Tree defaults;
    settings.DefaultsToPtree(defaults);
    EXPECT_EQ(ChildNames(defaults), (std::vector<std::wstring> { L"families", L"Version" }));
    EXPECT_EQ(ChildNames(defaults.get_child(L"families")), families);
    // The forms without an argument must give the same trees as those that fill a given one.
    EXPECT_EQ(settings.ToDefaultPtree(), defaults);
    EXPECT_EQ(settings.ToPtree(), tree);
}

TEST_P(RootsPrintSettingsTest, MatchesIgnoresTheVersionButNotASetting)
{
    PrinterConfig& config = OpenModel(GetParam());
    PrintSettings settings(config, DefaultBytes());
    const Tree current = settings.ToPtree();

    EXPECT_TRUE(settings.Matches(current, settings.ToPtree()));
    Tree otherVersion = current;
    // put overwrites the existing entry, so this tree differs from the current one in the version
    // alone.
    otherVersion.put(L"Version", 2);
    EXPECT_TRUE(settings.Matches(current, otherVersion));

    Tree otherCopies = current;
    otherCopies.put(L"families.jobSettings.settings.copies", OtherCopies(*settings.GetJobSettings()));
    EXPECT_FALSE(settings.Matches(current, otherCopies));

    Tree missing = current;
    // A family missing from the compared tree is an error and not a mismatch, so a caller that
    // compares incomplete trees has to expect an exception rather than false.
    missing.get_child(L"families").erase(L"mediaSettings");
    EXPECT_THROW(settings.Matches(current, missing), ConstructionFailure);
}

TEST_P(RootsPrintSettingsTest, FromPtreeWithoutTheImageFamilyStopsThere)
{
    PrinterConfig& config = OpenModel(GetParam());
    PrintSettings source(config, DefaultBytes());
    // Both roots start from the same default DEVMODE, so the changes made to source below are the
    // ones that can show up in target.
    PrintSettings target(config, DefaultBytes());

    const int copies = OtherCopies(*source.GetJobSettings());
    source.GetJobSettings()->getCopies()->setValue(copies);
    // False on a model whose mirror setting offers no second value; the last check is skipped
    // there because the image family would not differ.
    const bool imageChanged = ChooseOther(source.GetImageSettings()->getMirror());
    Tree tree = source.ToPtree();
    // The subtrees are copied by value, since the tree they come from is a temporary.
    const Tree imageBefore = target.ToPtree().get_child(L"families.imageSettings");
    const Tree finishingBefore = target.ToPtree().get_child(L"families.finishingSettings");

    Tree withoutImage = tree;
    withoutImage.get_child(L"families").erase(L"imageSettings");
    // Applying is not all or nothing. The job family comes before the missing one, so its copies
    // value is already in place when the exception leaves, and nothing is rolled back.
    EXPECT_THROW(target.FromPtree(withoutImage), ConstructionFailure);
    EXPECT_EQ(target.GetJobSettings()->getCopies()->getComputedValue(), copies);
    EXPECT_EQ(target.ToPtree().get_child(L"families.imageSettings"), imageBefore);
    // The finishing family is present in the tree, yet it stays as it was because it comes after
    // the missing one.
    EXPECT_EQ(target.ToPtree().get_child(L"families.finishingSettings"), finishingBefore);

    // A target left half changed by the failed call still takes a complete tree.
    target.FromPtree(tree);
    EXPECT_EQ(target.ToPtree(), tree);
    if (imageChanged) {
        EXPECT_NE(target.ToPtree().get_child(L"families.imageSettings"), imageBefore);
    }
}

TEST_P(RootsPrintSettingsTest, DevModeRoundTripKeepsTheTree)
{
    PrinterConfig& config = OpenModel(GetParam());
    // The bytes need a name here because they are used twice: to build the settings and as the
    // buffer ToDevMode writes into.
    std::vector<std::byte> devmode = DefaultBytes();
    PrintSettings written(config, devmode);
    written.GetJobSettings()->getCopies()->setValue(OtherCopies(*written.GetJobSettings()));
    ChooseOther(written.GetJobSettings()->getCollate());
    ChooseOther(written.GetLayoutSettings()->getExplicitAlignment());
    ChooseOther(written.GetImageSettings()->getMirror());
    // The tree is recorded before the write, so the bytes are judged by the settings as chosen and
    // not by any effect the write has on them.
    const Tree expected = written.ToPtree();

    written.ToDevMode(devmode);
    // A second object built from the bytes alone shows that each change travelled through the
    // DEVMODE.
    PrintSettings read(config, devmode);
    EXPECT_EQ(read.ToPtree(), expected);
    EXPECT_TRUE(read.Matches(read.ToPtree(), expected));
}

TEST_P(RootsPrintSettingsTest, ToDevModeRefusesAShortDevModeAndLeavesIt)
{
    PrinterConfig& config = OpenModel(GetParam());
    PrintSettings settings(config, DefaultBytes());
    // The settings themselves are built from good bytes; only the buffer to be written is too
    // short, so the refusal comes from ToDevMode and not from construction.
    std::vector<std::byte> shortDevMode = rootstest::ToBytes(rootstest::HeaderOnlyDevMode(), 1000);
    const std::vector<std::byte> before = shortDevMode;
    EXPECT_THROW(settings.ToDevMode(shortDevMode), InvalidDevMode);
    // A refused write must not leave a partly changed buffer, so the whole of it is compared with
    // the copy.
    EXPECT_EQ(shortDevMode, before);
}

TEST_P(RootsPrintSettingsTest, ResetToDefaultsGivesTheDefaultTree)
{
    PrinterConfig& config = OpenModel(GetParam());
    PrintSettings settings(config, DefaultBytes());
    settings.GetJobSettings()->getCopies()->setValue(OtherCopies(*settings.GetJobSettings()));
    ChooseOther(settings.GetLayoutSettings()->getExplicitAlignment());
    ChooseOther(settings.GetImageSettings()->getMirror());

    settings.ResetToDefaults();
    Tree current;
    Tree defaults;
    settings.ToPtree(current);
    settings.DefaultsToPtree(defaults);
    // The job family is compared whole, the layout and image families just in the setting that was
    // changed above.
    EXPECT_EQ(current.get_child(L"families.jobSettings"), defaults.get_child(L"families.jobSettings"));
    EXPECT_EQ(current.get_child(L"families.layoutSettings.settings.explicitAlignment"),
        defaults.get_child(L"families.layoutSettings.settings.explicitAlignment"));
    EXPECT_EQ(current.get_child(L"families.imageSettings.settings.mirror"),
        defaults.get_child(L"families.imageSettings.settings.mirror"));
}

TEST_P(RootsPrintSettingsTest, TemplateSavedAndAppliedThroughTheStore)
{
    PrinterConfig& config = OpenModel(GetParam());
    TemplateConfig& store = config.GetUserConfig()->GetTemplateConfig();
    // Save, Apply and GetMatchingTemplate take no settings argument. They work on the print
    // settings registered with the store, so this object has to exist before the first of them is
    // called.
    PrintSettings settings(config, DefaultBytes());
    IJobSettings& job = *settings.GetJobSettings();

    const int saved = OtherCopies(job);
    job.getCopies()->setValue(saved);
    store.Save(L"Three copies", false);
    ASSERT_TRUE(store.Exists(L"Three copies"));
    EXPECT_STREQ(store.GetMatchingTemplate(), L"Three copies");

    // The value is moved off the saved one: 3 becomes 4 and anything else becomes 3.
    job.getCopies()->setValue(saved == 3 ? 4 : 3);
    // An empty string, not null, says that no template equals the current settings. The match is
    // worked out from the present values, so it is gone as soon as one setting differs.
    EXPECT_STREQ(store.GetMatchingTemplate(), L"");
    store.Apply(L"Three copies");
    EXPECT_EQ(job.getCopies()->getComputedValue(), saved);
    EXPECT_STREQ(store.GetMatchingTemplate(), L"Three copies");
    EXPECT_FALSE(store.IsDefault());

    // The reset changes the settings and not the store, whose answer follows because it compares
    // against the registered settings.
    settings.ResetToDefaults();
    EXPECT_TRUE(store.IsDefault());
}

// "0" is a name a user can give a custom page size; a template holding it brings it back into the
// printer's store and the page size.
TEST_P(RootsPrintSettingsTest, TemplateKeepsACustomPageSizeNamedZero)
{
    using F = dm::CEnumerations;
    const double width = 420000;
    const double length = 594000;
    {
        // The scope ends the first settings before the model is reopened, so the second half
        // cannot draw on their state.
        PrinterConfig& config = OpenModel(GetParam());
        TemplateConfig& templates = config.GetUserConfig()->GetTemplateConfig();
        auto& sizes = config.GetUserConfig()->GetCustomPageSizeConfig();
        PrintSettings settings(config, DefaultBytes());
        IOriginalSettings& original = *settings.GetOriginalSettings();
        sizes.Add(L"0", &width, &length);
        // The refresh has to come between adding the size and reading the allowed values, which
        // are then searched for the custom format.
        original.refreshPageSizes();
        IPageSize& page = *original.getPageSize();
        const auto& allowed = page.getAllowedValues();
        if (std::find(allowed.begin(), allowed.end(), F::FORMAT_ID_ENUM_CUSTOM) == allowed.end())
            GTEST_SKIP() << "no custom page sizes on this model";
        // An ordinary format is needed to switch away to, hence neither the custom nor the
        // user-defined one.
        const auto standard = std::find_if(allowed.begin(), allowed.end(),
            [](auto format) { return format != F::FORMAT_ID_ENUM_CUSTOM && format != F::FORMAT_ID_ENUM_USER_DEFINED; });
        ASSERT_NE(standard, allowed.end());
        // The value is copied because the iterator points into the setting's own list, which the
        // following changes may alter.
        const auto other = *standard;
        page.setValue(F::FORMAT_ID_ENUM_CUSTOM);
        ICustomPageSize& custom = *original.getCustomPageSize();
        custom.SetName(L"0");
        custom.SetWidth(width);
        custom.SetLength(length);
        templates.Save(L"Zero", false);
        ASSERT_TRUE(templates.Exists(L"Zero"));

        // Everything the template should bring back is taken away first: the chosen format, the
        // size's name and the entry in the printer's store.
        page.setValue(other);
        custom.SetName(L"");
        sizes.DeleteLocal({ L"0" });
        ASSERT_FALSE(sizes.Exists(L"0"));
        templates.Apply(L"Zero");
        EXPECT_EQ(page.getComputedValue(), F::FORMAT_ID_ENUM_CUSTOM);
        EXPECT_STREQ(custom.GetName(), L"0");
        EXPECT_EQ(custom.GetWidth(), width);
        ASSERT_TRUE(sizes.Exists(L"0"));
        // The size must return to the store with its dimensions and not just its name.
        EXPECT_EQ(sizes.GetCustomPageSize(L"0")->GetLength(), length);
        EXPECT_STREQ(templates.GetMatchingTemplate(), L"Zero");
        // The entry is deleted once more, so that in the second half it can only come from the
        // stored template.
        sizes.DeleteLocal({ L"0" });
    }

    // The same from the stored templates, read again by another configuration of the printer.
    PrinterConfig& again = ReopenModel();
    ASSERT_FALSE(again.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"0"));
    // Apply acts on live print settings, so they must be built from the new configuration before
    // the template is applied.
    PrintSettings reread(again, DefaultBytes());
    again.GetUserConfig()->GetTemplateConfig().Apply(L"Zero");
    EXPECT_EQ(reread.GetOriginalSettings()->getPageSize()->getComputedValue(), F::FORMAT_ID_ENUM_CUSTOM);
    EXPECT_STREQ(reread.GetOriginalSettings()->getCustomPageSize()->GetName(), L"0");
    EXPECT_TRUE(again.GetUserConfig()->GetCustomPageSizeConfig().Exists(L"0"));
}

TEST_P(RootsPrintSettingsTest, TemplateStoreNeverKeepsPrintSettingsThatWent)
{
    PrinterConfig& config = OpenModel(GetParam());
    TemplateConfig& store = config.GetUserConfig()->GetTemplateConfig();
    // Held by pointer so that the test can end its life at a chosen moment while the store lives
    // on.
    auto first = std::make_unique<PrintSettings>(config, DefaultBytes());
    first->GetJobSettings()->getCopies()->setValue(OtherCopies(*first->GetJobSettings()));
    store.Save(L"First", false);
    // The template stays in the store, but the settings it was saved from must withdraw from the
    // store as they go, or the next calls would reach a destroyed object.
    first.reset();

    // Nothing to work on: no template is saved, applied or matched, and nothing is touched.
    store.Save(L"Ghost", false);
    EXPECT_FALSE(store.Exists(L"Ghost"));
    store.Apply(L"First");
    EXPECT_STREQ(store.GetMatchingTemplate(), L"");

    // An older print settings going does not withdraw a newer one.
    auto older = std::make_unique<PrintSettings>(config, DefaultBytes());
    PrintSettings newer(config, DefaultBytes());
    // The newer object took over the registration when it was built, so the older one may withdraw
    // only if it is still the one registered.
    older.reset();
    store.Apply(L"First");
    EXPECT_STREQ(store.GetMatchingTemplate(), L"First");

    // A failed construction leaves the registration as it was.
    EXPECT_THROW(PrintSettings(config, rootstest::ToBytes(rootstest::HeaderOnlyDevMode(), 100)),
        PrintSettingsConstructionFailure);
    EXPECT_STREQ(store.GetMatchingTemplate(), L"First");
}

// Writing the DEVMODE stores the stamp as the printer's for a user who may change the printer's
// data, and stores nothing for one who may not.
TEST_P(RootsPrintSettingsTest, DevModeWriteStoresThePrintersStampForAnAdministratorOnly)
{
    // The registry is read directly and not through the driver's services. A value that is absent
    // stays nullopt, so the comparison below also notices one that was newly created.
    auto stored = [](const std::wstring& printer) {
        std::optional<plat::BYTE> behavior;
        std::optional<std::vector<plat::BYTE>> stamp;
        plat::RegKey key;
        if (key.Open(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(printer), plat::KEY_READ)
            == plat::ERROR_SUCCESS) {
            plat::DWORD type = 0;
            std::vector<plat::BYTE> data;
            if (key.QueryValue(L"StampBehavior", &type, data) == plat::ERROR_SUCCESS && !data.empty())
                behavior = data[0];
            if (key.QueryValue(L"StampSettings", &type, data) == plat::ERROR_SUCCESS)
                stamp = data;
        }
        return std::pair { behavior, stamp };
    };
    for (const bool administrator : { true, false }) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        PrinterConfig& config = OpenModel(GetParam());
        // The override covers both construction and the write, and is lifted before the results
        // are read so that it does not reach into other tests.
        plat::SetAdministratorOverride(administrator);
        PrintSettings settings(config, DefaultBytes());
        IImageSettings& image = *settings.GetImageSettings();
        ChooseOther(image.getStamp());
        ChooseOther(image.getStampBehavior());
        image.getStampText()->setValue(L"Office copy");
        // The snapshot is taken after the setters and before ToDevMode, so a difference can be due
        // to the write alone.
        const auto before = stored(config.GetPrinterName());
        std::vector<std::byte> bytes = DefaultBytes();
        settings.ToDevMode(bytes);
        plat::SetAdministratorOverride(std::nullopt);

        if (!administrator) {
            EXPECT_EQ(stored(config.GetPrinterName()), before);
            continue;
        }
        RegistryStampBehaviorService service(config.GetPrinterName(), nullptr);
        EXPECT_EQ(service.GetStampBehavior(), image.getStampBehavior()->getComputedValue());
        StampRecord record;
        service.ReadStampSettings(record);
        EXPECT_STREQ(record.text, L"Office copy");
        // The record holds a number where the setting holds a truth value, hence the conversion to
        // 1 or 0.
        EXPECT_EQ(record.available, image.getStamp()->getComputedValue() ? 1 : 0);
        EXPECT_EQ(record.content, image.getStampContent()->getComputedValue());
        EXPECT_EQ(record.position, image.getStampPosition()->getComputedValue());
    }
}

TEST_P(RootsPrintSettingsTest, FailedConstructionReleasesTheFamiliesBuilt)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode devmode = DefaultDevMode();
    // The image family refuses it, after the job, layout, media and original families were built.
    devmode.resolutionInDpi = 720;
    EXPECT_THROW(PrintSettings(config, rootstest::ToBytes(devmode)), ConvertPrintSettingToDevModeFailure);

    // The job family left the printer's stores as it went: they go on working.
    config.GetUserConfig()->GetPivtrayConfig().AddName(L"After the failure");
    PrintSettings settings(config, DefaultBytes());
    // A name added later is listed last, and seeing it here shows that the store still passes its
    // names on to a newly built job family.
    EXPECT_EQ(settings.GetJobSettings()->getPivtraySetting()->getAllowedValues().back(), L"After the failure");
}

TEST_P(RootsPrintSettingsTest, ForeignOrShortDevModeFailsAsPrintSettingsFailure)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode foreign = rootstest::HeaderOnlyDevMode();
    foreign.signature = 0x12345678;
    // Three ways to be unusable: no bytes at all, a DEVMODE cut to 2000 bytes, and one of full
    // length with a foreign signature.
    const std::vector<std::vector<std::byte>> refused { {}, rootstest::ToBytes(rootstest::HeaderOnlyDevMode(), 2000),
        rootstest::ToBytes(foreign) };
    for (const auto& devmode : refused) {
        SCOPED_TRACE(devmode.size());
        // Written as try and catch instead of EXPECT_THROW because the message is checked too. An
        // exception of another type is not caught here and fails the test.
        try {
            PrintSettings settings(config, devmode);
            ADD_FAILURE() << "built";
        } catch (const PrintSettingsConstructionFailure& failure) {
            EXPECT_STREQ(failure.what(), "Print settings construction failure");
        }
    }
}

// Each test of the suite runs once per shipped model, and the model's name becomes part of the
// test's name, so a failure shows which printer it concerns.
INSTANTIATE_TEST_SUITE_P(Models, RootsPrintSettingsTest, ::testing::ValuesIn(rootstest::ShippedModels()),
    [](const ::testing::TestParamInfo<std::wstring>& info) {
        return std::string(info.param.begin(), info.param.end());
    });
