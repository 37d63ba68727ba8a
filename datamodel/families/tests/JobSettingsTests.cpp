// The job family on every shipped printer model: DEVMODE and tree round trips, the destination
// modes and stored destinations, users and the given name, corrupt DEVMODEs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "families/JobSettings.h"
#include "modeltest/AllowedValues.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelTest.h"
#include "plat/Text.h"
#include "plat/test/ScopedEnv.h"
#include "registry/TaggedRegistryValue.h"

using namespace vexa;
using modeltest::AllowedOrDefault;
using modeltest::SetAllowed;
using E = dm::CEnumerations;
using Tree = boost::property_tree::wptree;

namespace {

std::string Snapshot(const JobSettings& j)
{
    std::ostringstream out;
    out << "copies=" << j.getCopies()->getComputedValue() << " collate=" << j.getCollate()->getComputedValue()
        << " pageOrder=" << j.getPageOrder()->getComputedValue()
        << " ticket=" << j.getTicketGeneration()->getComputedValue()
        << " printerDefaults=" << j.getUsePrinterDefaults()->getComputedValue()
        << " softProof=" << j.getSoftProofMode()->getComputedValue()
        << " destination=" << j.getDestination()->getComputedValue()
        << " pivtray=" << plat::ToUtf8(j.getPivtraySetting()->getComputedValue())
        << " prioritize=" << j.getPrioritizeAccounting()->getComputedValue()
        << " folderAssistant=" << j.getFolderAssistant()->getComputedValue()
        << " preset=" << j.getJobPreset()->getComputedValue();
    return out.str();
}

void Combine(JobSettings& j, std::size_t i)
{
    const int low = j.getCopies()->getMinimum();
    const int high = std::min(j.getCopies()->getMaximum(), 32767);
    j.getCopies()->setValue(i % 3 == 0 ? low : i % 3 == 1 ? high : low + (high - low) / 2);
    SetAllowed(j.getCollate(), i);
    SetAllowed(j.getPageOrder(), i + 1);
    SetAllowed(j.getTicketGeneration(), i);
    SetAllowed(j.getUsePrinterDefaults(), i + 1);
    SetAllowed(j.getSoftProofMode(), i);
    SetAllowed(j.getDestination(), i + 1);
    SetAllowed(j.getPivtraySetting(), i);
    SetAllowed(j.getPrioritizeAccounting(), i + 1);
    SetAllowed(j.getFolderAssistant(), i);
    // The preset follows its members, as the preset's observers keep it.
    dynamic_cast<PresetSetting<E::JOB_PRESET_ENUM>&>(*j.getJobPreset()).synchronize(E::JOB_PRESET_ENUM_CUSTOM);
}

class JobModelTest : public modeltest::ModelTest, public ::testing::WithParamInterface<std::wstring> {
};

} // namespace

TEST_P(JobModelTest, CombinationsSurviveTheDevModeAndTheTree)
{
    PrinterConfig& config = OpenModel(GetParam());
    const PlotDevMode header = modeltest::HeaderOnlyDevMode();
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<JobSettings> written = std::make_unique<JobSettings>(config, header);
        Combine(*written, i);
        const std::string expected = Snapshot(*written);
        const Tree tree = written->toTree();

        std::vector<std::byte> bytes = modeltest::ToBytes(header);
        Converter({ .job = written.get() }).toDevMode(bytes);
        written.reset();
        const JobSettings read(config, std::span<const std::byte>(bytes));
        EXPECT_EQ(Snapshot(read), expected);

        JobSettings loaded(config, header);
        loaded.fromTree(tree);
        EXPECT_EQ(loaded.toTree(), tree);
        EXPECT_TRUE(loaded.isEquivalent(loaded.toTree(), tree));
    }
}

TEST_P(JobModelTest, DestinationFollowsTheDestinationMode)
{
    PrinterConfig& config = OpenModel(GetParam());
    const int mode = config.GetDestinationMode();
    for (int stored = 0; stored <= 3; ++stored) {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.destination = stored;
        JobSettings job(config, dm);
        const auto* destination = job.getDestination();
        const auto& allowed = destination->getAllowedValues();
        SCOPED_TRACE(stored);
        switch (mode) {
        case 0:
            EXPECT_EQ(destination->getDefaultValue(), E::DESTINATION_ENUM_INBOX_PLUS_PRINT);
            EXPECT_EQ(destination->getComputedValue(), E::DESTINATION_ENUM_INBOX_PLUS_PRINT);
            break;
        case 1:
            EXPECT_EQ(destination->getDefaultValue(), E::DESTINATION_ENUM_INBOX_ONLY);
            EXPECT_TRUE(destination->getComputedValue() == E::DESTINATION_ENUM_INBOX_ONLY
                || destination->getComputedValue() == E::DESTINATION_ENUM_PASSWORD_PRINT);
            break;
        case 3:
            EXPECT_EQ(allowed, std::vector<E::DESTINATION_ENUM> { E::DESTINATION_ENUM_DIRECTPRINT_ONLY });
            EXPECT_EQ(destination->getComputedValue(), E::DESTINATION_ENUM_DIRECTPRINT_ONLY);
            break;
        default: {
            const bool known = std::find(allowed.begin(), allowed.end(), stored) != allowed.end();
            EXPECT_EQ(destination->getComputedValue(), known ? stored : destination->getDefaultValue());
        }
        }
        // The printer configuration applies later modes to this family's setting.
        EXPECT_EQ(config.GetDynamicDeviceConfig()->getDestinationSetting(), job.getDestination());
        EXPECT_EQ(config.GetUserConfig()->GetDestination(), stored);
    }
    EXPECT_EQ(config.GetDynamicDeviceConfig()->getDestinationSetting(), nullptr);
}

TEST_P(JobModelTest, FlagsCountOnlyAsOneAndUnknownNamesGiveTheUser)
{
    PrinterConfig& config = OpenModel(GetParam());
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    dm.ticketGeneration = 2;
    dm.usePrinterDefaults = 0xFFFFFFFF;
    dm.prioritizeAccounting = 2;
    writeTextField(dm.userName, L"nobody-listed");
    JobSettings job(config, dm);
    EXPECT_FALSE(job.getTicketGeneration()->getValue() && dm.ticketGeneration != 1);
    EXPECT_FALSE(job.getPrioritizeAccounting()->getComputedValue());
    EXPECT_EQ(std::wstring(job.getPivtraySetting()->getComputedValue()), PrinterConfig::getUserName());
    EXPECT_EQ(std::wstring(job.getLoggedUser()->getComputedValue()), PrinterConfig::getUserName());
    // No stored given name: empty, with the qualified name as default.
    EXPECT_EQ(std::wstring(job.getFullyQualifiedGivenName()->getValue()), L"");
    EXPECT_EQ(std::wstring(job.getFullyQualifiedGivenName()->getDefaultValue()),
        std::wstring(job.getFullyQualifiedLoggedUser()->getComputedValue()));
    EXPECT_EQ(job.getPrinterModel(), 70);
}

// The fully qualified user is the principal name; without one it is the user name. The logged
// user stays the user name either way.
TEST_P(JobModelTest, FullyQualifiedUserIsThePrincipalName)
{
    PrinterConfig& config = OpenModel(GetParam());
    const PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    struct Row {
        const char* principal; // "": the platform has none for the user
        std::wstring qualified;
    } rows[] = {
        { "jane.doe@example.org", L"jane.doe@example.org" },
        { "", PrinterConfig::getUserName() },
    };
    for (const auto& r : rows) {
        testing_support::ScopedEnv principal("QEL_PLATFORM_PRINCIPAL", r.principal);
        JobSettings job(config, dm);
        EXPECT_EQ(std::wstring(job.getFullyQualifiedLoggedUser()->getComputedValue()), r.qualified) << r.principal;
        EXPECT_EQ(std::wstring(job.getFullyQualifiedLoggedUser()->getDefaultValue()), r.qualified) << r.principal;
        EXPECT_EQ(std::wstring(job.getLoggedUser()->getComputedValue()), PrinterConfig::getUserName());
        EXPECT_EQ(std::wstring(job.getFullyQualifiedGivenName()->getDefaultValue()), r.qualified) << r.principal;
    }
}

TEST_P(JobModelTest, FuzzedDevModesStayWithinTheRules)
{
    PrinterConfig& config = OpenModel(GetParam());
    std::mt19937 random(4711);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        auto* raw = reinterpret_cast<unsigned char*>(&dm);
        for (std::size_t at = offsetof(plat::DEVMODEW, dmOrientation); at < sizeof dm; ++at)
            if (random() % 3 == 0)
                raw[at] = static_cast<unsigned char>(random() % 4 == 0 ? random() : random() % 5);
        dm.dmPublic.dmSize = devmode::kPublicSize;
        dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
        std::unique_ptr<JobSettings> job = std::make_unique<JobSettings>(config, dm);
        EXPECT_TRUE(AllowedOrDefault(job->getPageOrder()));
        EXPECT_TRUE(AllowedOrDefault(job->getSoftProofMode()));
        EXPECT_TRUE(AllowedOrDefault(job->getDestination()));
        EXPECT_TRUE(AllowedOrDefault(job->getPivtraySetting()));
        EXPECT_TRUE(AllowedOrDefault(job->getFolderAssistant()));
        EXPECT_TRUE(AllowedOrDefault(job->getJobPreset()));

        PlotDevMode again = dm;
        Converter({ .job = job.get() }).toDevMode(again);
        const std::string expected = Snapshot(*job);
        job.reset();
        const JobSettings reread(config, again);
        EXPECT_EQ(Snapshot(reread), expected);
    }
    std::vector<std::byte> bytes = modeltest::ToBytes(modeltest::HeaderOnlyDevMode(), 2000);
    EXPECT_THROW(JobSettings(config, std::span<const std::byte>(bytes)), JobSettingsConstructionFailure);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, JobModelTest, ::testing::ValuesIn(modeltest::ShippedModels()),
    [](const auto& info) { return plat::ToUtf8(info.param); });

class JobTreeTest : public modeltest::ModelTest {
};

TEST_F(JobTreeTest, StoredDestinationsFromTheEarlierEnumeration)
{
    PrinterConfig& config = OpenModel(L"QW4000");
    JobSettings job(config, modeltest::HeaderOnlyDevMode());
    const auto& allowed = job.getDestination()->getAllowedValues();
    struct Row {
        const wchar_t* text;
        E::DESTINATION_ENUM upgraded;
    };
    const Row rows[] = {
        { L"DIRECT_PRINT", E::DESTINATION_ENUM_INBOX_PLUS_PRINT },
        { L"PIVTRAY_LOGIN_NAME", E::DESTINATION_ENUM_INBOX_ONLY },
        { L"PIVTRAY_CUSTOM_NAME", E::DESTINATION_ENUM_DIRECTPRINT_ONLY },
    };
    for (const Row& r : rows) {
        Tree tree = job.toTree();
        tree.put(L"settings.destination", r.text);
        tree.put(L"settings.copies", 2);
        const bool allowedValue = std::find(allowed.begin(), allowed.end(), r.upgraded) != allowed.end();
        if (allowedValue) {
            job.fromTree(tree);
            EXPECT_EQ(job.getDestination()->getComputedValue(), r.upgraded) << plat::ToUtf8(r.text);
            EXPECT_EQ(job.getCopies()->getComputedValue(), 2);
        } else {
            EXPECT_THROW(job.fromTree(tree), ConstructionFailure) << plat::ToUtf8(r.text);
        }
    }
    // Neither a text of the enumeration nor an earlier one: unchanged, and the rest is read.
    const auto destination = job.getDestination()->getComputedValue();
    Tree tree = job.toTree();
    tree.put(L"settings.destination", L"SOMEWHERE");
    tree.put(L"settings.copies", L"abc");
    tree.put(L"settings.collate", L"1");
    const int copies = job.getCopies()->getComputedValue();
    if (std::find(job.getCollate()->getAllowedValues().begin(), job.getCollate()->getAllowedValues().end(), true)
        != job.getCollate()->getAllowedValues().end()) {
        job.fromTree(tree);
        EXPECT_EQ(job.getDestination()->getComputedValue(), destination);
        EXPECT_EQ(job.getCopies()->getComputedValue(), copies);
        EXPECT_TRUE(job.getCollate()->getComputedValue());
    }
    tree.put(L"settings.pageOrder", L"SIDEWAYS");
    EXPECT_THROW(job.fromTree(tree), ConstructionFailure);
}

// Each destination mode on a document that offers every destination (or all but the password
// print): the default, the allowed values and the value a DEVMODE's destination ends as.
TEST_F(JobTreeTest, DestinationModesOfTheDocument)
{
    using D = E::DESTINATION_ENUM;
    const D plus = E::DESTINATION_ENUM_INBOX_PLUS_PRINT, inbox = E::DESTINATION_ENUM_INBOX_ONLY,
            direct = E::DESTINATION_ENUM_DIRECTPRINT_ONLY, password = E::DESTINATION_ENUM_PASSWORD_PRINT;
    struct Row {
        const char* mode;
        bool passwordOffered;
        D fromDevMode;
        D defaultValue;
        std::vector<D> allowed;
        D computed;
    };
    const Row rows[] = {
        { "FORCE_TO_DIRECT_PRINT", true, password, plus, { plus, password }, plus },
        { "FORCE_TO_DIRECT_PRINT", false, password, plus, { plus }, plus },
        { "FORCE_TO_PIVTRAY", true, password, inbox, { inbox, password }, password },
        { "FORCE_TO_PIVTRAY", true, plus, inbox, { inbox, password }, inbox },
        { "FORCE_TO_PIVTRAY", false, password, inbox, { inbox }, inbox },
        { "INBOX_DISABLED", true, plus, direct, { direct }, direct },
        { "AS_IN_TICKET", true, inbox, plus, { plus, inbox, direct, password }, inbox },
        { "AS_IN_TICKET", false, password, plus, { plus, inbox, direct }, plus },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mode) + (r.passwordOffered ? " with" : " without") + " password print, "
            + std::to_string(r.fromDevMode));
        std::vector<modeltest::DocumentChange> changes { { "<destinationMode>AS_IN_TICKET<",
            std::string("<destinationMode>") + r.mode + "<" } };
        if (!r.passwordOffered)
            changes.push_back({ "<supportedValue>PASSWORD_PRINT</supportedValue>", "" });
        const modeltest::InstalledPrinter printer = modeltest::InstallChangedModel(L"QW7000", changes);
        ASSERT_EQ(printer.error, plat::ERROR_SUCCESS);
        const std::unique_ptr<PrinterConfig> config = modeltest::OpenConfig(printer.name);
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        dm.destination = r.fromDevMode;
        const JobSettings job(*config, dm);
        EXPECT_EQ(job.getDestination()->getDefaultValue(), r.defaultValue);
        EXPECT_EQ(job.getDestination()->getAllowedValues(), r.allowed);
        EXPECT_EQ(job.getDestination()->getComputedValue(), r.computed);
        // The user configuration hears the DEVMODE's destination, not the one the mode chose.
        EXPECT_EQ(config->GetUserConfig()->GetDestination(), r.fromDevMode);
    }
}

TEST_F(JobTreeTest, GivenNameIsStoredWithTheDevModeAndReadBack)
{
    PrinterConfig& config = OpenModel(L"TC76");
    PlotDevMode dm = modeltest::HeaderOnlyDevMode();
    {
        JobSettings job(config, dm);
        job.getFullyQualifiedGivenName()->setValue(L"Ada Lovelace");
        Converter({ .job = &job, .config = &config }).toDevMode(dm);
    }
    JobSettings again(config, dm);
    EXPECT_EQ(std::wstring(again.getFullyQualifiedGivenName()->getComputedValue()), L"Ada Lovelace");
}

TEST_F(JobTreeTest, ResetKeepsPresetTicketAndAccounting)
{
    PrinterConfig& config = OpenModel(L"RCX700");
    JobSettings job(config, modeltest::HeaderOnlyDevMode());
    const Tree defaults = job.defaultsToTree();
    Combine(job, 4);
    const auto preset = job.getJobPreset()->getComputedValue();
    const bool ticket = job.getTicketGeneration()->getComputedValue();
    const bool prioritize = job.getPrioritizeAccounting()->getComputedValue();
    job.resetToDefaults();
    EXPECT_EQ(job.toTree(), defaults);
    EXPECT_EQ(job.getFolderAssistant()->getComputedValue(), job.getFolderAssistant()->getDefaultValue());
    EXPECT_EQ(job.getPivtraySetting()->getComputedValue(), job.getPivtraySetting()->getDefaultValue());
    EXPECT_EQ(job.getJobPreset()->getComputedValue(), preset);
    EXPECT_EQ(job.getTicketGeneration()->getComputedValue(), ticket);
    EXPECT_EQ(job.getPrioritizeAccounting()->getComputedValue(), prioritize);
    if (!ticket) {
        EXPECT_EQ(job.getEffectiveSoftProofMode(), E::SOFT_PROOF_MODE_ENUM_OFF);
    }
}

// The names a stored template or preset holds the job settings under.
TEST_F(JobTreeTest, TreeHoldsEachSettingUnderItsStoredName)
{
    PrinterConfig& config = OpenModel(L"RCX700");
    JobSettings job(config, modeltest::HeaderOnlyDevMode());
    Combine(job, 3);
    const Tree tree = job.toTree();
    std::vector<std::wstring> names;
    for (const auto& [name, value] : tree.get_child(L"settings"))
        names.push_back(name);
    // Stored templates are compared as trees: the order is theirs too.
    EXPECT_EQ(names,
        (std::vector<std::wstring> {
            L"copies", L"collate", L"pageOrder", L"softProofMode", L"destination", L"usePrinterDefaults" }));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::wstring> {
            L"collate", L"copies", L"destination", L"pageOrder", L"softProofMode", L"usePrinterDefaults" }));
}
