// The model's rules and the strategies' own behaviour, written out by hand, on three models.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <utility>

#include "DataModelFixture.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "resources/UiConstants.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "settings/DependencyHandler.h"
#include "roots/IPrintSettings.h"
#include "uimodel/PresetModel.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

namespace {

using ui_test::DataModelPrinter;

// Linear search by value. The tests use it mostly to check that a value is absent, and such a
// check also passes on a model that does not offer the value in any state.
bool Contains(const std::vector<int>& values, int value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Sets the value, or reports that the data model refuses it (a model without that choice).
bool TrySet(SettingStrategy* strategy, int value)
{
    // Only vexa::InvalidValue is turned into false; another exception leaves this function and
    // fails the test. True means no more than that SetValue did not throw, so callers that depend
    // on the value read GetComputedValue again.
    try {
        strategy->SetValue(value);
        return true;
    } catch (const vexa::InvalidValue&) {
        return false;
    }
}

// The parameter is the model's name, which each test hands to DataModelPrinter. What one printer
// refuses another may accept, so the tests guard many checks with TrySet instead of naming the
// models.
class ThreeModels : public ::testing::TestWithParam<std::wstring> {};

TEST_P(ThreeModels, ValueMappingsAndFilters)
{
    // The printer is declared before the model and so is destroyed after it. The model is built on
    // the printer's configuration and on settings that the printer makes, so keep this order.
    DataModelPrinter printer(GetParam());
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    SettingStrategy* defaults = model.GetStrategy(L"usePrinterDefaults");
    // An ASSERT rather than an EXPECT, because the loop over the printer defaults further down
    // dereferences this pointer.
    ASSERT_NE(defaults, nullptr);

    // Scale factors: UI value = factor x 1000; the text is the whole part.
    auto* scaleX = dynamic_cast<ScalingXStrategy*>(model.GetStrategy(L"scaleXCustom"));
    ASSERT_NE(scaleX, nullptr);
    // The checks inside run only where the printer's range admits 125. The UI value 125 then
    // stands for the factor 125 / 1000 = 0.125.
    if (TrySet(scaleX, 125)) {
        EXPECT_EQ(scaleX->GetComputedValue(), 125);
        EXPECT_FLOAT_EQ(scaleX->GetValue(), 0.125f);
    }
    // The text depends on the argument and not on the value set above. 500 is the factor 0.5 and
    // gives 0, 2500 is 2.5 and gives 2: the fraction is cut, not rounded.
    EXPECT_EQ(scaleX->ValueToText(500), L"0");
    EXPECT_EQ(scaleX->ValueToText(2500), L"2");
    EXPECT_EQ(scaleX->GetDefaultValue(), 0);

    // Booleans: any non-zero value is true; texts by class.
    SettingStrategy* collate = model.GetStrategy(L"collate");
    // 2 is neither of the two boolean values, so reading back 1 shows that the strategy reduces
    // its input to true or false before storing it.
    if (TrySet(collate, 2)) {
        EXPECT_EQ(collate->GetComputedValue(), 1);
    }
    EXPECT_EQ(collate->ValueToText(7), L"ON");
    // The comparison is case-sensitive. Mirror and stamp answer On and Off, while collate and
    // margins answer ON, so the spelling of a text belongs to the strategy's class and cannot be
    // unified without changing these lines.
    EXPECT_EQ(model.GetStrategy(L"mirror")->ValueToText(0), L"Off");
    EXPECT_EQ(model.GetStrategy(L"stampingStamp")->ValueToText(1), L"On");
    EXPECT_EQ(model.GetStrategy(L"margins")->ValueToText(1), L"ON");

    // Lists filtered by the printer defaults, whichever way the model allows them.
    for (int on : { 0, 1 }) {
        // A printer may refuse one of the two states. That pass is skipped, and the other one
        // still checks its half of the rules.
        if (!TrySet(defaults, on))
            continue;
        SCOPED_TRACE(on);
        // The branches below follow the value that the setting reports, not the one that was asked
        // for, so an accepted value that computes to something else does not lead to the wrong
        // expectations.
        const bool withDefaults = defaults->GetComputedValue() == 1;
        auto* rotation = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"rotation"));
        const auto rotations = rotation->GetAllowedValues();
        if (withDefaults) {
            // Rotation is filtered in both states, but differently: 4 is left out with the printer
            // defaults on, and 7, 8 and 9 are left out with them off.
            EXPECT_FALSE(Contains(rotations, 4));
        } else {
            for (int v : { 7, 8, 9 })
                EXPECT_FALSE(Contains(rotations, v)) << v;
        }
        const auto qualities = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"printQuality"))->GetAllowedValues();
        if (!withDefaults) {
            EXPECT_FALSE(Contains(qualities, 34));
        }
        const auto modes = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"scaleMode"))->GetAllowedValues();
        if (!withDefaults) {
            EXPECT_FALSE(Contains(modes, 3));
        }
        const auto sizes = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaSize"))->GetAllowedValues();
        if (withDefaults) {
            EXPECT_FALSE(Contains(sizes, 1));
        }
        const auto deliveries
            = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"outputDelivery"))->GetAllowedValues();
        // 3 and 10 must be missing whichever way the printer defaults stand, so these two checks
        // are outside the condition. 9 is ruled out only with the defaults off.
        EXPECT_FALSE(Contains(deliveries, 3));
        EXPECT_FALSE(Contains(deliveries, 10));
        if (!withDefaults) {
            EXPECT_FALSE(Contains(deliveries, 9));
        }
    }

    // Folding: [1, 0] exactly when the media deposit may be FOLDER; switching off when folding is
    // off changes nothing.
    auto* folding = dynamic_cast<FoldingStrategy*>(model.GetStrategy(L"folding"));
    ASSERT_NE(folding, nullptr);
    const auto foldingValues = folding->GetAllowedValues();
    // Vectors compare in order, so { 0, 1 } would fail here: where folding can be switched on, the
    // list must begin with 1. Any other printer offers the single value 0.
    EXPECT_TRUE(foldingValues == std::vector<int>({ 1, 0 }) || foldingValues == std::vector<int>({ 0 }));
    // Folding is already off here, so setting 0 again must not move the output delivery. The
    // delivery is read first because its value differs between printers.
    if (folding->GetComputedValue() == 0) {
        const int delivery = model.GetStrategy(L"outputDelivery")->GetComputedValue();
        folding->SetValue(0);
        EXPECT_EQ(model.GetStrategy(L"outputDelivery")->GetComputedValue(), delivery);
    }
    // Two allowed values mean that folding can be switched on. TrySet still guards the step, since
    // a listed value may be refused when it is set.
    if (foldingValues.size() == 2 && TrySet(folding, 1)) {
        EXPECT_TRUE(folding->GetValue());
        // Output delivery never reads FOLDER.
        EXPECT_NE(model.GetStrategy(L"outputDelivery")->GetComputedValue(), 3);
    }

    // Media type "CUSTOM" without reported media falls back to "ANY".
    auto* mediaType = dynamic_cast<MediaTypeStrategy*>(model.GetStrategy(L"mediaType"));
    ASSERT_NE(mediaType, nullptr);
    // These answers hold for a media type without dynamic entries; a model that has some skips the
    // block. The dynamic value must then equal a default-constructed one, and the list of them
    // must be empty.
    if (!mediaType->HasDynamicEntries()) {
        EXPECT_TRUE(mediaType->SelectsDynamicValue(1, false));
        EXPECT_FALSE(mediaType->SelectsDynamicValue(3, true));
        EXPECT_TRUE(mediaType->GetDynamicValues().empty());
        EXPECT_EQ(mediaType->GetDynamicValue(), DynamicValue {});
    }

    // Text strategies compare texts by their hash; SetValue leaves them alone.
    SettingStrategy* stampText = model.GetStrategy(L"stampingText");
    // The computed value of a text strategy is a hash of its text. A number cannot be turned back
    // into a text, so SetValue(12345) must leave the hash as it was read here.
    const int before = stampText->GetComputedValue();
    stampText->SetValue(12345);
    EXPECT_EQ(stampText->GetComputedValue(), before);
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(model.GetStrategy(L"pivtrayName"));
    ASSERT_NE(pivtray, nullptr);
    // On all three models the computed value is 0 at the start, and a number that matches no name
    // gives an empty text rather than an error.
    EXPECT_EQ(pivtray->GetComputedValue(), 0);
    EXPECT_EQ(pivtray->ValueToText(5), L"");
}

TEST_P(ThreeModels, AvailabilityFollowsTicketGenerationAndPrinterDefaults)
{
    DataModelPrinter printer(GetParam());
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    SettingStrategy* ticket = model.GetStrategy(L"ticketGeneration");
    ASSERT_NE(ticket, nullptr);
    // Both conditions are needed: the printer may refuse to switch the ticket off, or accept the
    // value and still compute 1. In either case the rules for a missing ticket do not apply.
    if (TrySet(ticket, 0) && ticket->GetComputedValue() == 0) {
        EXPECT_FALSE(model.IsSettingAvailable(model.GetStrategy(L"copies")));
        // Page order does not depend on the ticket. The ticket setting itself must also stay
        // available, or it could not be switched on again once it is off.
        EXPECT_TRUE(model.IsSettingAvailable(model.GetStrategy(L"reverseOrder")));
        EXPECT_TRUE(model.IsSettingAvailable(ticket));
        EXPECT_FALSE(model.IsAllowedByJobOptions(true, false));
    }
    // The result is dropped on purpose, because the condition that follows reads the computed
    // value and so covers a refusal as well.
    TrySet(ticket, 1);
    SettingStrategy* defaults = model.GetStrategy(L"usePrinterDefaults");
    if (ticket->GetComputedValue() == 1 && TrySet(defaults, 1) && defaults->GetComputedValue() == 1) {
        // With the ticket on and the printer defaults in force, the soft proof mode and the legend
        // position are withdrawn while the number of copies stays available. Copies was
        // unavailable above, so this also shows that its availability comes back with the ticket.
        EXPECT_FALSE(model.IsSettingAvailable(model.GetStrategy(L"softProofMode")));
        EXPECT_FALSE(model.IsSettingAvailable(model.GetStrategy(L"legendPosition")));
        EXPECT_TRUE(model.IsSettingAvailable(model.GetStrategy(L"copies")));
    }
    // A null strategy counts as not available. GetStrategy returns null for a name it does not
    // know, so its result can be handed on without a check.
    EXPECT_FALSE(model.IsSettingAvailable(nullptr));
}

struct Line {
    int level;
    std::wstring message;
};
// Shared by Record and the test that installs it. UiLog is given a plain function, which can carry
// no state of its own, so the lines are collected at namespace scope. The test clears them before
// each step it examines.
std::vector<Line> g_lines;
plat::ULONGLONG Record(const wchar_t*, const wchar_t* message, plat::INT level)
{
    // The message is copied into a std::wstring, so the stored line does not depend on how long
    // the caller's buffer lives. The first argument is ignored.
    g_lines.push_back({ level, message });
    return 1;
}

TEST_P(ThreeModels, UpdatesReportAndRefuse)
{
    DataModelPrinter printer(GetParam());
    UiLog recorder(&Record);
    // Replace hands back the log that was in use, which is kept for the end of the test. The inner
    // block that follows builds and destroys the model while the recorder is installed, so
    // whatever the model logs in its lifetime goes to g_lines.
    UiLog* previous = UiLog::Replace(&recorder);
    {
        PrintSettingsModel model(printer.Config(), printer.NewSettings());
        // Building the model may already have logged something. Clearing here makes the next
        // checks speak of the update alone.
        g_lines.clear();
        try {
            // An unknown setting name is an error of the caller and throws; a refused value,
            // further down, is only logged. ADD_FAILURE is reached when nothing was thrown, since
            // otherwise control passes straight to the handler.
            model.UpdateSettingValue(L"noSuchSetting", 1);
            ADD_FAILURE() << "no exception";
        } catch (const MorvuiException& e) {
            EXPECT_STREQ(e.what(), "SEVERE: Cannot update the requested setting");
        }
        ASSERT_FALSE(g_lines.empty());
        // Only the last line is compared, so the update may log others before it. The log text
        // carries the prefix <MORVUI>, whereas the exception's text begins with SEVERE, though the
        // message is the same.
        EXPECT_EQ(g_lines.back().message, L"<MORVUI> Cannot update the requested setting");
        // A value the data model refuses: logged at level 1, the value stays.
        SettingStrategy* copies = model.GetStrategy(L"copies");
        // The value is read before the attempt, because the number of copies the model starts with
        // is not assumed. After the refused -5 the same number must still be there.
        const int value = copies->GetComputedValue();
        g_lines.clear();
        model.UpdateSettingValue(L"copies", -5);
        EXPECT_EQ(copies->GetComputedValue(), value);
        ASSERT_FALSE(g_lines.empty());
        EXPECT_EQ(
            g_lines.back().message, L"<MORVUI> Cannot update the requested setting, continue with the current value");
        EXPECT_EQ(g_lines.back().level, 1);
        // Presets: an unknown family and an id its preset setting refuses.
        g_lines.clear();
        // Neither preset error throws; both are told apart by the end of the message. A family
        // that is not known gives out of range, and a known family whose setting refuses the id
        // gives invalid value.
        model.UpdatePredefinedPreset(L"noSuchPreset", 1, L"", false);
        ASSERT_FALSE(g_lines.empty());
        EXPECT_EQ(g_lines.back().message, L"<MORVUI> Cannot update the requested predefined preset (out of range)");
        g_lines.clear();
        model.UpdatePredefinedPreset(L"mediaPreset", -4711, L"", false);
        ASSERT_FALSE(g_lines.empty());
        EXPECT_EQ(g_lines.back().message, L"<MORVUI> Cannot update the requested predefined preset (invalid value)");
        // A media change reports the strategies the dependency rules touched.
        auto* source = dynamic_cast<DiscreteSettingStrategy*>(model.GetStrategy(L"mediaSource"));
        // The loop looks for the first allowed source that differs from the current one, changes
        // to it once and stops. A printer with a single source passes without a change.
        for (int v : source->GetAllowedValues())
            if (v != source->GetComputedValue()) {
                const Model::Changes changes = model.UpdateSettingValue(L"mediaSource", v);
                EXPECT_EQ(source->GetComputedValue(), v);
                // Each strategy reported as changed must be one that the model finds again by its
                // setting name, so that a caller can match the changes to its controls. The state
                // that comes with it is not examined.
                for (const auto& [strategy, state] : changes)
                    EXPECT_NE(model.GetStrategy(strategy->GetSettingName()), nullptr);
                break;
            }
    }
    UiLog::Replace(previous);
}

// The user menu is wanted with ticket generation on, the user's wish for authentication and a
// printer that takes fully qualified user names (QW7000 of the three).
TEST_P(ThreeModels, UserAuthenticationNeededByTicketWishAndConvention)
{
    DataModelPrinter printer(GetParam());
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    SettingStrategy* ticket = model.GetStrategy(L"ticketGeneration");
    ASSERT_NE(ticket, nullptr);
    // The convention number 1 stands for fully qualified names. The next check ties it to one of
    // the three printers, so the expression in the loop can use this flag rather than the model's
    // name.
    const bool fullyQualified = model.GetQJTUserNameConvention() == 1;
    EXPECT_EQ(fullyQualified, GetParam() == L"QW7000");
    // The wish is read before the loop and set again after it, as the loop would otherwise leave
    // its last value, false, behind.
    const bool required = model.IsUserAuthenticationRequired();
    for (bool wish : { true, false }) {
        model.SetUserAuthenticationRequired(wish);
        for (int generation : { 1, 0 }) {
            // A printer on which the ticket cannot take this state is skipped for that
            // combination, as there is nothing to compare.
            if (!TrySet(ticket, generation) || ticket->GetComputedValue() != generation)
                continue;
            // All three conditions must hold. On QW7000 the wish true with generation 1 gives
            // true, and the other three combinations give false; on the other two printers all
            // four are false.
            EXPECT_EQ(model.IsUserAuthenticationNeeded(), fullyQualified && wish && generation == 1)
                << wish << generation;
        }
    }
    model.SetUserAuthenticationRequired(required);
}

// GoogleTest allows only letters, digits and underscores in a parameter's test name, which these
// model names satisfy. They are converted because the name generator must return a std::string. A
// model added here has to keep to the same characters.
INSTANTIATE_TEST_SUITE_P(Models, ThreeModels, ::testing::Values(L"QW7000", L"RCX700", L"TC76"),
    [](const auto& info) { return plat::ToUtf8(info.param); });

// A printer configuration of a given model code, destination mode and Pivtray naming, that
// records the status requests it gets.
class PrinterOfModel final : public vexa::IPrinterConfig {
public:
    PrinterOfModel(int code, int state, int naming) : m_code(code), m_state(state), m_naming(naming) {}
    int GetPrinterModel() override { return m_code; }
    // This printer has no feeders, so a model built on it must not need one for what the tests ask
    // of it.
    vexa::IFeeder* GetFeeder(int) override { return nullptr; }
    int GetDeviceState() const override { return m_state; }
    unsigned GetPivtrayNaming() const override { return static_cast<unsigned>(m_naming); }
    // One row is stored per call, with the three arguments in order, so a test can check both how
    // often the printer was asked and with what.
    void RefreshStatus(int first, int second, int third) override { refreshes.push_back({ first, second, third }); }
    std::vector<std::vector<int>> refreshes;

private:
    int m_code, m_state, m_naming;
};

// The model's own part, without print settings.
class ConfigModel final : public Model {
public:
    // The configuration may be null. Several tests build this model without a printer to see what
    // Model answers on its own.
    explicit ConfigModel(vexa::IPrinterConfig* config) : Model(config) {}
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
};

// A printer's finishing family whose fold-details group lacks one setting (its getter throws, as
// the data model's group does for a setting it does not hold), or that has no such group.
class FoldDetailsWithout final : public vexa::IFoldDetails {
public:
    // Both the wrapped group and the name are fixed at construction. Only a reference to the group
    // is kept, so the real settings must outlive this object.
    FoldDetailsWithout(vexa::IFoldDetails& real, const std::wstring& missing) : m_real(real), m_missing(missing) { }
    const vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() const override
    {
        return m_real.getFoldMethod();
    }
    // Getters that do not go through Check forward unconditionally. A name other than Binding,
    // BindingEdge or BindingEdgeForPunch therefore makes nothing fail.
    vexa::IDiscreteSetting<E::DRAWING_METHOD_ENUM>& getFoldMethod() override { return m_real.getFoldMethod(); }
    const vexa::IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() const override
    {
        return m_real.getFoldOption();
    }
    vexa::IDiscreteSetting<E::FOLD_DIRECTION_ENUM>& getFoldOption() override { return m_real.getFoldOption(); }
    const vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() const override
    {
        return m_real.getFoldDeposit();
    }
    vexa::IDiscreteSetting<E::FOLD_DEPOSIT_ENUM>& getFoldDeposit() override { return m_real.getFoldDeposit(); }
    const vexa::IDiscreteSetting<E::BINDING_ENUM>& getBinding() const override { return m_real.getBinding(); }
    // The failure is built into the non-const overload only; the const one above forwards as it
    // is. The same holds for the two binding edge getters below.
    vexa::IDiscreteSetting<E::BINDING_ENUM>& getBinding() override { return Check(L"Binding", m_real.getBinding()); }
    const vexa::INumericSetting<int>& getBindingEdge() const override { return m_real.getBindingEdge(); }
    vexa::INumericSetting<int>& getBindingEdge() override { return Check(L"BindingEdge", m_real.getBindingEdge()); }
    const vexa::INumericSetting<int>& getBindingEdgeForPunch() const override
    {
        return m_real.getBindingEdgeForPunch();
    }
    vexa::INumericSetting<int>& getBindingEdgeForPunch() override
    {
        return Check(L"BindingEdgeForPunch", m_real.getBindingEdgeForPunch());
    }
    const vexa::INumericSetting<int>& getFoldPacketWidth() const override { return m_real.getFoldPacketWidth(); }
    vexa::INumericSetting<int>& getFoldPacketWidth() override { return m_real.getFoldPacketWidth(); }
    const vexa::INumericSetting<int>& getFoldPacketLength() const override { return m_real.getFoldPacketLength(); }
    vexa::INumericSetting<int>& getFoldPacketLength() override { return m_real.getFoldPacketLength(); }
    const vexa::IDiscreteSetting<bool>& getUseDefaultPackageSize() const override
    {
        return m_real.getUseDefaultPackageSize();
    }
    vexa::IDiscreteSetting<bool>& getUseDefaultPackageSize() override { return m_real.getUseDefaultPackageSize(); }

private:
    using E = dm::CEnumerations;
    // The real getter runs first, since its result is the argument, and the name is compared
    // afterwards. The comparison is of texts, because m_missing is a std::wstring. S is deduced,
    // so one function serves the discrete and the numeric settings.
    template <class S>
    S& Check(const wchar_t* name, S& setting)
    {
        if (m_missing == name)
            throw vexa::ObjectNotFoundInCollection();
        return setting;
    }
    vexa::IFoldDetails& m_real;
    std::wstring m_missing;
};

// Stands in for the family while FinishingStrategiesFollowTheFoldDetailsGroup varies the details
// and the dependency handler test replaces the preset. The details may be null, which plays a
// printer without the group. None of the pointers is owned.
class FinishingWith final : public vexa::IFinishingSettings {
public:
    // With a preset setting given, the family answers with it instead of its own.
    FinishingWith(vexa::IFinishingSettings& real, vexa::IFoldDetails* details,
        vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* preset = nullptr)
        : m_real(real), m_details(details), m_preset(preset)
    {
    }
    const vexa::IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() const override
    {
        // A const method does not make the object behind a reference const, so m_real would pick
        // its non-const overload here. std::as_const selects the const one, whose pointer type
        // matches the return type. The other wrappers do the same.
        return std::as_const(m_real).getMediaDeposit();
    }
    vexa::IDiscreteSetting<E::MEDIA_DEPOSIT_ENUM>* getMediaDeposit() override { return m_real.getMediaDeposit(); }
    const vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() const override
    {
        return std::as_const(m_real).getFinishingPreset();
    }
    vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* getFinishingPreset() override
    {
        // A null replacement is the default and means that the wrapped family's own preset setting
        // is used.
        return m_preset ? m_preset : m_real.getFinishingPreset();
    }
    const vexa::IFoldProgramSetting* getFoldProgram() const override { return std::as_const(m_real).getFoldProgram(); }
    vexa::IFoldProgramSetting* getFoldProgram() override { return m_real.getFoldProgram(); }
    // Both overloads give out the details as they were passed, null included, and do not fall back
    // to those of the wrapped family.
    const vexa::IFoldDetails* getFoldDetails() const override { return m_details; }
    vexa::IFoldDetails* getFoldDetails() override { return m_details; }
    vexa::ISetting<vexa::IFoldProgram*>* getFoldProgramSetting() override { return m_real.getFoldProgramSetting(); }
    bool getFoldProgramsSupport() const override { return m_real.getFoldProgramsSupport(); }
    void resetToDefaults() override { m_real.resetToDefaults(); }

private:
    vexa::IFinishingSettings& m_real;
    vexa::IFoldDetails* m_details;
    vexa::IPresetSetting<E::FINISHING_PRESET_ENUM>* m_preset;
};

using E = dm::CEnumerations;

// A preset setting that answers as the one it wraps and records the dependency handler passed to
// each apply; for the image family it also records the values of each stamp query.
template <class E>
class PresetSpy : public virtual vexa::IPresetSetting<E> {
public:
    // The base is virtual so that a class joining this spy with another interface that derives
    // virtually from the same base has one such base, served by the overrides here. The spy keeps
    // a reference, so the wrapped setting has to outlive it.
    explicit PresetSpy(vexa::IPresetSetting<E>& real) : m_real(real) { }
    E getComputedValue() const override { return m_real.getComputedValue(); }
    E getPreviousValue() const override { return m_real.getPreviousValue(); }
    E getValue() const override { return m_real.getValue(); }
    void setValue(E value) override { m_real.setValue(value); }
    void setComputedValue(E value) override { m_real.setComputedValue(value); }
    E getDefaultValue() const override { return m_real.getDefaultValue(); }
    void resetToDefault() override { m_real.resetToDefault(); }
    void restorePrevious() override { m_real.restorePrevious(); }
    const std::vector<E>& getAllowedValues() const override { return m_real.getAllowedValues(); }
    void apply(vexa::IDependencyHandler* handler) override
    {
        // The handler is recorded before the call is passed on, so an apply that throws is counted
        // too. The real preset is still applied, and the settings behind it change as they would
        // without the spy.
        applied.push_back(handler);
        m_real.apply(handler);
    }
    void savePreset(const std::wstring& name) override { m_real.savePreset(name); }
    void deletePreset(const std::wstring& name) override { m_real.deletePreset(name); }
    void setPresetName(const std::wstring& name) override { m_real.setPresetName(name); }
    const wchar_t* getPresetName() override { return m_real.getPresetName(); }
    vexa::IPreset<E>* getMatchingPreset() override { return m_real.getMatchingPreset(); }
    const std::list<std::wstring>& getCustomPresetNames() const override { return m_real.getCustomPresetNames(); }
    vexa::IPreset<E>* getCustomPreset(const std::wstring& name) const override { return m_real.getCustomPreset(name); }
    bool isCustomPresetLimitReached() const override { return m_real.isCustomPresetLimitReached(); }
    bool isPresetAvailable(E id, bool allowed) override { return m_real.isPresetAvailable(id, allowed); }
    bool isCustomPresetAvailable(const std::wstring& name, bool allowed) override
    {
        return m_real.isCustomPresetAvailable(name, allowed);
    }

    std::vector<vexa::IDependencyHandler*> applied;

protected:
    vexa::IPresetSetting<E>& m_real;
};

class ImagePresetSpy final : public PresetSpy<E::IMAGE_PRESET_ENUM>, public vexa::IImagePreset {
public:
    using PresetSpy::PresetSpy;
    // Stamp queries are not forwarded. The spy answers with its own list, so a result equal to
    // that list shows that the model passes the answer through unchanged.
    const std::vector<Id>& getStampCompatiblePresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror) override
    {
        // The thirteen arguments are stored in the order of the parameters, with enumerations and
        // flags as integers, so a test can compare a whole query with a plain list of numbers.
        // Index 2 is the stamp flag and index 12 the default mirror.
        queries.push_back({ resolution, colorMode, stamp, stampFontName, stampFontSize, stampFontColor, stampLocation,
            stampPosition, stampTextHash, colorFeel, renderingIntent, rgbProfile, useDefaultMirror });
        return ids;
    }
    const std::list<std::wstring>& getStampCompatibleCustomPresets(int resolution, int colorMode, bool stamp,
        E::FONT_NAME_ENUM stampFontName, E::STAMP_FONT_SIZE_ENUM stampFontSize, E::STAMP_FONT_COLOR_ENUM stampFontColor,
        E::STAMP_LOCATION_ENUM stampLocation, E::STAMP_POSITION_ENUM stampPosition, int stampTextHash, int colorFeel,
        int renderingIntent, int rgbProfile, bool useDefaultMirror) override
    {
        // Stored in the same list as the other query, so a test sees the calls of both kinds in
        // the order in which they were made.
        queries.push_back({ resolution, colorMode, stamp, stampFontName, stampFontSize, stampFontColor, stampLocation,
            stampPosition, stampTextHash, colorFeel, renderingIntent, rgbProfile, useDefaultMirror });
        return names;
    }

    // The lists are members because both queries return references, which stay valid for as long
    // as the spy lives. By default one preset is offered and no custom name.
    std::vector<std::vector<int>> queries;
    std::vector<Id> ids { E::IMAGE_PRESET_ENUM_FAST_BW };
    std::list<std::wstring> names;
};

// The media family with its preset setting replaced.
class MediaWith final : public vexa::IMediaSettings {
public:
    // The replacement is not optional here: both overloads of getMediaPreset give out this
    // pointer, and a null would be given out too.
    MediaWith(vexa::IMediaSettings& real, vexa::IPresetSetting<E::MEDIA_PRESET_ENUM>* preset)
        : m_real(real), m_preset(preset)
    {
    }
    const vexa::IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() const override
    {
        return std::as_const(m_real).getMediaSize();
    }
    vexa::IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() override { return m_real.getMediaSize(); }
    const vexa::IDynamicMediaSize* getDynamicMediaSize() const override
    {
        return std::as_const(m_real).getDynamicMediaSize();
    }
    vexa::IDynamicMediaSize* getDynamicMediaSize() override { return m_real.getDynamicMediaSize(); }
    const vexa::IMediaType* getMediaType() const override { return std::as_const(m_real).getMediaType(); }
    vexa::IMediaType* getMediaType() override { return m_real.getMediaType(); }
    const vexa::IDynamicMediaType* getDynamicMediaType() const override
    {
        return std::as_const(m_real).getDynamicMediaType();
    }
    vexa::IDynamicMediaType* getDynamicMediaType() override { return m_real.getDynamicMediaType(); }
    const vexa::IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() const override
    {
        return std::as_const(m_real).getMediaSource();
    }
    vexa::IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() override { return m_real.getMediaSource(); }
    const vexa::IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() const override { return m_preset; }
    vexa::IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() override { return m_preset; }
    void resetToDefaults() override { m_real.resetToDefaults(); }

private:
    vexa::IMediaSettings& m_real;
    vexa::IPresetSetting<E::MEDIA_PRESET_ENUM>* m_preset;
};

// A dependency handler of the test's own: its marks only.
class Marks final : public vexa::IDependencyHandler {
public:
    std::map<std::wstring, int>& GetMarks() override { return m_marks; }
    void ClearMarks() override { m_marks.clear(); }
    // emplace leaves an existing entry alone, so when a name is marked twice the first value stays
    // until ClearMarks.
    void Mark(const wchar_t* name, int value) override { m_marks.emplace(name, value); }
    // No observers are reported, so the models under test work without any from this handler.
    std::vector<vexa::Base*> GetObservers() const override { return {}; }

private:
    std::map<std::wstring, int> m_marks;
};

// A model over a printer whose dependency handler is the test's own.
class HandlerModel final : public Model {
public:
    explicit HandlerModel(vexa::IPrinterConfig* config) : Model(config) { }
    // The address of the member is returned, so each call gives the same pointer. The tests
    // compare the recorded handlers with the address of this member, which is why it is public.
    vexa::IDependencyHandler* GetDependencyHandler() override { return &handler; }
    void ApplyDefaultTemplate() override { }
    vexa::IOriginalSettings* GetOriginalSettings() override { return nullptr; }
    Marks handler;
};

// The media and finishing preset models hand the model's dependency handler to their preset
// setting with every preset applied; the image, job and layout models hand it none.
TEST(ModelRegistry, PresetsAreAppliedWithTheModelsDependencyHandlerForMediaAndFinishing)
{
    DataModelPrinter printer(L"QW7000");
    vexa::IPrintSettings* settings = printer.NewSettings();
    // The spies wrap the settings of a real printer, so the presets applied below are checked by
    // the data model as usual and the spies only watch.
    PresetSpy<E::MEDIA_PRESET_ENUM> media(*settings->GetMediaSettings()->getMediaPreset());
    PresetSpy<E::FINISHING_PRESET_ENUM> finishing(*settings->GetFinishingSettings()->getFinishingPreset());
    // The family must answer with the spy and not with its own preset setting. That way the calls
    // are recorded whether the model uses the pointer it is handed or asks the family again.
    MediaWith mediaFamily(*settings->GetMediaSettings(), &media);
    FinishingWith finishingFamily(
        *settings->GetFinishingSettings(), settings->GetFinishingSettings()->getFoldDetails(), &finishing);
    HandlerModel model(printer.Config());
    model.InitJobSettings(settings->GetJobSettings(), settings->GetJobSettings()->getJobPreset());
    model.InitMediaSettings(settings->GetJobSettings(), &mediaFamily, mediaFamily.getMediaPreset());
    model.InitFinishingSettings(settings->GetJobSettings(), &finishingFamily, finishingFamily.getFinishingPreset());
    // Three ways lead to an apply: the preset model directly, an update by preset number and an
    // update by preset name. Each must pass the handler, and each adds one entry to the spy's
    // list.
    for (const wchar_t* family : { L"mediaPreset", L"finishingPreset" }) {
        PresetModel* presets = model.FindPredefinedPreset(family);
        ASSERT_NE(presets, nullptr);
        presets->ApplyPreset();
        model.UpdatePredefinedPreset(family, presets->GetSupportedValues().front(), L"", true);
        // The name is obtained from the first supported value, so the same preset is found again
        // by its text and no name has to be written out for the printer.
        ASSERT_TRUE(model.ApplyPreset(family, presets->ValueToName(presets->GetSupportedValues().front())));
    }
    // Three copies of one pointer. The comparison covers the count and each handler, and since the
    // spies were in place before the initialisation, it also shows that initialising these two
    // families applies neither preset.
    const std::vector<vexa::IDependencyHandler*> three(3, &model.handler);
    EXPECT_EQ(media.applied, three);
    EXPECT_EQ(finishing.applied, three);

    ImagePresetSpy image(*settings->GetImageSettings()->getImagePreset());
    PresetSpy<E::JOB_PRESET_ENUM> job(*settings->GetJobSettings()->getJobPreset());
    PresetSpy<E::LAYOUT_PRESET_ENUM> layout(*settings->GetLayoutSettings()->getLayoutPreset());
    // These preset models are built alone, with an empty set of strategies, and live for a single
    // call.
    ImagePresetModel(&image, {}, nullptr).ApplyPreset();
    JobPresetModel(&job, {}, nullptr).ApplyPreset();
    LayoutPresetModel(&layout, {}, nullptr).ApplyPreset();
    // One element that is null, not an empty list: the preset was applied exactly once, and
    // without a handler.
    const std::vector<vexa::IDependencyHandler*> none(1, nullptr);
    EXPECT_EQ(image.applied, none);
    EXPECT_EQ(job.applied, none);
    EXPECT_EQ(layout.applied, none);
}

// The job family without its folder-assistant setting: the getter throws as the data model's
// family does for a setting it does not hold.
class JobWithoutFolderAssistant final : public vexa::IJobSettings {
public:
    // Only a reference is kept; all getters but the two for the folder assistant pass straight
    // through to the wrapped family.
    explicit JobWithoutFolderAssistant(vexa::IJobSettings& real) : m_real(real) { }
    const vexa::INumericSetting<int>* getCopies() const override { return std::as_const(m_real).getCopies(); }
    vexa::INumericSetting<int>* getCopies() override { return m_real.getCopies(); }
    const vexa::IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() const override
    {
        return std::as_const(m_real).getPageOrder();
    }
    vexa::IDiscreteSetting<E::PAGEORDER_ENUM>* getPageOrder() override { return m_real.getPageOrder(); }
    const vexa::IDiscreteSetting<bool>* getCollate() const override { return std::as_const(m_real).getCollate(); }
    vexa::IDiscreteSetting<bool>* getCollate() override { return m_real.getCollate(); }
    const vexa::IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() const override
    {
        return std::as_const(m_real).getSoftProofMode();
    }
    vexa::IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>* getSoftProofMode() override { return m_real.getSoftProofMode(); }
    const vexa::IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() const override
    {
        return std::as_const(m_real).getDestination();
    }
    vexa::IDiscreteSetting<E::DESTINATION_ENUM>* getDestination() override { return m_real.getDestination(); }
    const vexa::ISetting<const wchar_t*>* getLoggedUser() const override
    {
        return std::as_const(m_real).getLoggedUser();
    }
    const vexa::ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() const override
    {
        return std::as_const(m_real).getFullyQualifiedLoggedUser();
    }
    const vexa::ISetting<const wchar_t*>* getFullyQualifiedGivenName() const override
    {
        return std::as_const(m_real).getFullyQualifiedGivenName();
    }
    vexa::ISetting<const wchar_t*>* getLoggedUser() override { return m_real.getLoggedUser(); }
    vexa::ISetting<const wchar_t*>* getFullyQualifiedLoggedUser() override
    {
        return m_real.getFullyQualifiedLoggedUser();
    }
    vexa::ISetting<const wchar_t*>* getFullyQualifiedGivenName() override
    {
        return m_real.getFullyQualifiedGivenName();
    }
    const vexa::IDiscreteSetting<bool>* getTicketGeneration() const override
    {
        return std::as_const(m_real).getTicketGeneration();
    }
    vexa::IDiscreteSetting<bool>* getTicketGeneration() override { return m_real.getTicketGeneration(); }
    const vexa::IDiscreteSetting<bool>* getUsePrinterDefaults() const override
    {
        return std::as_const(m_real).getUsePrinterDefaults();
    }
    vexa::IDiscreteSetting<bool>* getUsePrinterDefaults() override { return m_real.getUsePrinterDefaults(); }
    E::SOFT_PROOF_MODE_ENUM getEffectiveSoftProofMode() override { return m_real.getEffectiveSoftProofMode(); }
    const vexa::IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() const override
    {
        return std::as_const(m_real).getJobPreset();
    }
    vexa::IPresetSetting<E::JOB_PRESET_ENUM>* getJobPreset() override { return m_real.getJobPreset(); }
    const vexa::IDiscreteSetting<std::wstring>* getPivtraySetting() const override
    {
        return std::as_const(m_real).getPivtraySetting();
    }
    vexa::IDiscreteSetting<std::wstring>* getPivtraySetting() override { return m_real.getPivtraySetting(); }
    const vexa::IDiscreteSetting<bool>* getPrioritizeAccounting() const override
    {
        return std::as_const(m_real).getPrioritizeAccounting();
    }
    vexa::IDiscreteSetting<bool>* getPrioritizeAccounting() override { return m_real.getPrioritizeAccounting(); }
    const vexa::IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() const override
    {
        // Both overloads throw, so the setting is missing whichever way the family is asked.
        throw vexa::ObjectNotFoundInCollection();
    }
    vexa::IDiscreteSetting<E::YES_NO_NA_ENUM>* getFolderAssistant() override
    {
        throw vexa::ObjectNotFoundInCollection();
    }
    void resetToDefaults() override { m_real.resetToDefaults(); }

private:
    vexa::IJobSettings& m_real;
};

// The job preset model is filed in its row, after the Pivtray name: a setting missing from the
// family further on fails the initialisation with the data model's error and leaves the preset
// model filed with the strategies before it.
TEST(ModelRegistry, AJobSettingMissingAfterThePresetRowLeavesTheJobPresetFiled)
{
    DataModelPrinter printer(L"QW7000");
    vexa::IPrintSettings* settings = printer.NewSettings();
    JobWithoutFolderAssistant job(*settings->GetJobSettings());
    ConfigModel model(printer.Config());
    // The wrapper forwards getJobPreset, so the preset setting handed over is a real one and the
    // throw can come only from the folder assistant.
    EXPECT_THROW(model.InitJobSettings(&job, job.getJobPreset()), vexa::ObjectNotFoundInCollection);
    // The model object stays usable after the failed initialisation. What was filed before the
    // throw is not rolled back, and the lookups here depend on that.
    EXPECT_NE(model.FindPredefinedPreset(L"jobPreset"), nullptr);
    for (const wchar_t* name : { L"reverseOrder", L"collate", L"pivtrayName", L"piroritizeAccount" })
        EXPECT_NE(model.GetStrategy(name), nullptr) << plat::ToUtf8(name);
    // A strategy that was not created is reported as null by the lookup, without an exception.
    EXPECT_EQ(model.GetStrategy(L"folderAssistantSetting"), nullptr);
}

// Each family's preset model wraps the preset setting its initialisation is handed, not the one
// its family would answer with.
TEST(ModelRegistry, EachPresetModelWrapsThePresetSettingItIsHanded)
{
    DataModelPrinter printer(L"QW7000");
    vexa::IPrintSettings* settings = printer.NewSettings();
    vexa::IJobSettings* job = settings->GetJobSettings();
    // The families passed below are the real ones and know nothing of these spies. A call recorded
    // by a spy can therefore come only from the pointer given as the last argument.
    PresetSpy<E::JOB_PRESET_ENUM> jobPreset(*job->getJobPreset());
    PresetSpy<E::MEDIA_PRESET_ENUM> mediaPreset(*settings->GetMediaSettings()->getMediaPreset());
    PresetSpy<E::LAYOUT_PRESET_ENUM> layoutPreset(*settings->GetLayoutSettings()->getLayoutPreset());
    ImagePresetSpy imagePreset(*settings->GetImageSettings()->getImagePreset());
    PresetSpy<E::FINISHING_PRESET_ENUM> finishingPreset(*settings->GetFinishingSettings()->getFinishingPreset());
    HandlerModel model(printer.Config());
    model.InitJobSettings(job, &jobPreset);
    model.InitMediaSettings(job, settings->GetMediaSettings(), &mediaPreset);
    model.InitLayoutSettings(job, settings->GetLayoutSettings(), &layoutPreset);
    model.InitImageSettings(job, settings->GetImageSettings(), &imagePreset);
    model.InitFinishingSettings(job, settings->GetFinishingSettings(), &finishingPreset);
    // The job preset is brought up to date once at its initialisation.
    EXPECT_EQ(jobPreset.applied.size(), 1u);
    // The rows hold references to the spies' lists, not copies, so the sizes read in the loop
    // follow the calls made there.
    const struct {
        const wchar_t* family;
        const std::vector<vexa::IDependencyHandler*>& applied;
    } rows[] = {
        { L"jobPreset", jobPreset.applied },
        { L"mediaPreset", mediaPreset.applied },
        { L"layoutPreset", layoutPreset.applied },
        { L"imagePreset", imagePreset.applied },
        { L"finishingPreset", finishingPreset.applied },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.family));
        PresetModel* presets = model.FindPredefinedPreset(row.family);
        ASSERT_NE(presets, nullptr);
        // The count is compared with the one before the call because the job preset already stands
        // at 1, so its list must grow to 2.
        const std::size_t before = row.applied.size();
        presets->ApplyPreset();
        EXPECT_EQ(row.applied.size(), before + 1);
    }
    // Even an empty filter leads to one query of the image preset setting, here answered by the
    // spy.
    model.FindPredefinedPreset(L"imagePreset")->GetFilteredSupportedValues({});
    EXPECT_EQ(imagePreset.queries.size(), 1u);
}

// The image model's filters ask the image preset setting with the thirteen filter values: the
// stamp and the default mirror as flags, colour feel, rendering intent and RGB profile as 0.
TEST(ModelRegistry, ImagePresetFiltersPassTheirThirteenValues)
{
    DataModelPrinter printer(L"QW7000");
    vexa::IPrintSettings* settings = printer.NewSettings();
    ImagePresetSpy image(*settings->GetImageSettings()->getImagePreset());
    ImagePresetModel model(&image, {}, nullptr);
    // The values are chosen to tell changed positions from unchanged ones. The third, 7, must
    // arrive as 1 and the last, 9, also as 1; the tenth to twelfth, 6, 2 and 1, must arrive as 0.
    // The other eight pass as they are, the negative text hash included.
    const PresetModel::Filter filter { 4, 1, 7, 2, 3, 1, 1, 5, -77, 6, 2, 1, 9 };
    EXPECT_EQ(model.GetFilteredSupportedValues(filter), std::vector<int> { E::IMAGE_PRESET_ENUM_FAST_BW });
    EXPECT_TRUE(model.GetFilteredCustomPresets(filter).empty());
    const std::vector<int> asked { 4, 1, 1, 2, 3, 1, 1, 5, -77, 0, 0, 0, 1 };
    // Two entries, one from the supported values and one from the custom presets: both filters
    // must translate their input in the same way.
    EXPECT_EQ(image.queries, (std::vector<std::vector<int>> { asked, asked }));
    // The counterpart with both flags at 0: they stay 0, while colour feel, rendering intent and
    // profile are again replaced by 0.
    const PresetModel::Filter without { 4, 1, 0, 2, 3, 1, 1, 5, -77, 6, 2, 1, 0 };
    model.GetFilteredSupportedValues(without);
    EXPECT_EQ(image.queries.back(), (std::vector<int> { 4, 1, 0, 2, 3, 1, 1, 5, -77, 0, 0, 0, 0 }));
}

// The fold-detail strategies exist only with the group; the ones after a setting the group lacks
// are left out, the ones before it stay and the finishing preset tracks exactly those created.
TEST(ModelRegistry, FinishingStrategiesFollowTheFoldDetailsGroup)
{
    // Held outside the loop because the settings of the model that is found are used to the end of
    // the test. Assigning the next printer destroys the one before it.
    std::unique_ptr<DataModelPrinter> printer;
    vexa::IPrintSettings* settings = nullptr;
    for (const std::wstring& name : DataModelPrinter::ShippedModels()) {
        printer = std::make_unique<DataModelPrinter>(name);
        settings = printer->NewSettings();
        if (Model::HasFoldDetails(settings->GetFinishingSettings()))
            break;
        // Reset for each model without fold details, so that null after the loop means none was
        // found and the pointer does not refer to a printer that has been replaced.
        settings = nullptr;
    }
    ASSERT_NE(settings, nullptr) << "no shipped model with fold details";
    vexa::IFinishingSettings& real = *settings->GetFinishingSettings();
    // The order is the order of creation, and the counts in the table rely on it. Without Binding
    // the first five names exist, up to foldDeposit; without BindingEdge there are six and without
    // BindingEdgeForPunch seven.
    const std::vector<std::wstring> finishing
        = { L"outputDelivery", L"folding", L"foldMethod", L"foldOption", L"foldDeposit", L"binding", L"bindingEdge",
              L"bindingEdgeForPunch", L"foldPackageWidth", L"foldPackageLength", L"printerDefaultFoldPackageSize" };
    struct Row {
        bool group;
        std::wstring missing;
        std::size_t created; // the first `created` names of `finishing` exist
    } rows[] = {
        { false, L"", 2 },
        { true, L"", 11 },
        { true, L"Binding", 5 },
        { true, L"BindingEdge", 6 },
        { true, L"BindingEdgeForPunch", 7 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "group " << row.group << " without " << plat::ToUtf8(row.missing));
        FoldDetailsWithout details(*real.getFoldDetails(), row.missing);
        // Without the group the family gets a null pointer, and only the output delivery and
        // folding remain.
        FinishingWith family(real, row.group ? &details : nullptr);
        ConfigModel model(printer->Config());
        model.InitJobSettings(settings->GetJobSettings(), settings->GetJobSettings()->getJobPreset());
        // Unlike a missing job setting, a missing fold detail must not leave the initialisation as
        // an exception. It merely ends the creation of the fold-detail strategies.
        ASSERT_NO_THROW(model.InitFinishingSettings(settings->GetJobSettings(), &family, family.getFinishingPreset()));
        std::set<std::wstring> tracked;
        PresetModel* preset = model.FindPredefinedPreset(L"finishingPreset");
        ASSERT_NE(preset, nullptr);
        // Sets are compared, so the order in which the preset model holds its strategies does not
        // matter, but one too many fails as well as one too few.
        for (const auto& [name, strategy] : preset->GetSettingStrategies())
            tracked.insert(name);
        std::set<std::wstring> expectedTracked;
        for (std::size_t i = 0; i < finishing.size(); ++i) {
            const bool created = i < row.created;
            EXPECT_EQ(model.GetStrategy(finishing[i]) != nullptr, created) << plat::ToUtf8(finishing[i]);
            // The default package size has a strategy but is not tracked by the preset. With the
            // complete group, eleven strategies exist and ten of them are tracked.
            if (created && finishing[i] != L"printerDefaultFoldPackageSize")
                expectedTracked.insert(finishing[i]);
        }
        EXPECT_EQ(tracked, expectedTracked);
    }
}

TEST(ModelPrinter, PivtrayNamingDeviceStateAndStatusRefresh)
{
    // Where naming is possible, the expected number is the printer's own naming value: 51 with
    // naming 1 gives 1. Device state 3 gives 0 for model 10 although 2 is set, and the codes 48,
    // 50, 54 and 69 give 0 even in state 2.
    struct Row {
        int code, state, naming, expected;
    } rows[] = {
        { 10, 2, 2, 2 }, { 10, 0, 1, 1 }, { 10, 3, 2, 0 }, // the inbox switched off names nothing
        { 47, 2, 2, 2 }, { 48, 2, 2, 0 }, { 50, 2, 1, 0 }, { 51, 2, 1, 1 }, { 53, 1, 2, 2 },
        { 54, 2, 2, 0 }, { 69, 2, 2, 0 }, { 70, 2, 2, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "model " << row.code << " state " << row.state);
        PrinterOfModel printer(row.code, row.state, row.naming);
        ConfigModel model(&printer);
        EXPECT_EQ(model.GetDeviceState(), row.state);
        // Despite its name this returns the naming number and not just a flag, and it agrees with
        // GetPivtrayNaming in each row.
        EXPECT_EQ(model.IsPivtrayNamingEnabled(), row.expected);
        EXPECT_EQ(model.GetPivtrayNaming(), row.expected);
        model.RefreshPrinterStatus(1, 0, 7);
        // Exactly one request, with the three numbers in the order given. The printer is new for
        // each row, so nothing carries over.
        EXPECT_EQ(printer.refreshes, (std::vector<std::vector<int>> { { 1, 0, 7 } }));
    }
    // Without a printer the model answers with fixed values: device state 2 and no naming.
    ConfigModel without(nullptr);
    EXPECT_EQ(without.GetDeviceState(), 2);
    EXPECT_EQ(without.IsPivtrayNamingEnabled(), 0);
    without.RefreshPrinterStatus(1, 0, 7); // no printer: nothing to ask
}

// The printers' documents: the device state is the printer's destination mode.
TEST(ModelPrinter, DeviceStateIsTheDocumentsDestinationMode)
{
    // std::pair deduces a pointer and an int from each literal and number. The three elements thus
    // have one type although the literals differ in length, as the braced list needs.
    for (const auto& [name, mode] : { std::pair { L"QW4000", 0 }, std::pair { L"QW7000", 2 }, std::pair { L"TC76", 0 } }) {
        SCOPED_TRACE(plat::ToUtf8(name));
        DataModelPrinter printer(name);
        EXPECT_EQ(ConfigModel(printer.Config()).GetDeviceState(), mode);
    }
}

TEST(ModelDefinition, ComposedSettingsOfTheUiDefinition)
{
    DataModelPrinter printer(L"QW7000");
    // The UI library beside the deliverables, with the definition file beside it.
    plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
    // The library is loaded before the model and, being declared first, is unloaded after the
    // model is destroyed. The definition is read while it is loaded.
    ASSERT_NE(ui.get(), nullptr);
    PrintSettingsModel model(printer.Config(), printer.NewSettings());
    ASSERT_TRUE(model.GetUIDefinition());
    // The mapping works both ways. A part of a composed setting leads to the composed name, and
    // that name to its parts in order. A setting that belongs to none answers with itself, so
    // callers need no special case.
    EXPECT_EQ(model.GetComposedSettingId(L"scaleXCustom"), L"scaling");
    EXPECT_EQ(model.GetComposedSettingId(L"copies"), L"copies");
    EXPECT_EQ(model.GetComposedSettings(L"scaling"),
        (std::vector<std::wstring> { L"scaleMode", L"scaleXCustom", L"scaleYCustom" }));
    EXPECT_EQ(model.GetComposedSettings(L"copies"), (std::vector<std::wstring> { L"copies" }));
    EXPECT_EQ(model.GetSettingId(L"folding"), 603);
    // Every setting that a tile names has a strategy.
    for (const auto& table : { model.GetUIDefinition()->GetSouthWestTable(), model.GetUIDefinition()->GetSouthEastTable() })
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn())
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile())
                for (const std::wstring& id : *tile->GetSettingID()) {
                    // A missing strategy is reported and the loop goes on to the remaining tiles.
                    // That needs no further check, because dynamic_cast of a null pointer gives
                    // null and the range test is then skipped.
                    SettingStrategy* strategy = model.GetStrategy(id);
                    EXPECT_NE(strategy, nullptr) << plat::ToUtf8(id);
                    // Numeric tiles only for ranges a 16-bit spinner holds.
                    if (tile->GetType() == ui::CEnumerations::TileType_NumericTile)
                        if (auto* numeric = dynamic_cast<NumericSettingStrategy*>(strategy)) {
                            EXPECT_GE(numeric->GetMinimum(), -32768);
                            EXPECT_LE(numeric->GetMaximum(), 32767);
                        }
                }
}

// Every setting a tile of the definition the dialog loads names, and every composed setting, has
// an id; every setting a tile names has a strategy on every shipped model, the fold method and
// fold option where the printer's finishing has fold details.
TEST(ModelDefinition, EveryTileSettingHasAnIdAndAStrategy)
{
    const std::wstring file = plat::FromUtf8(QEL_BIN_DIR) + L"/" + ui_const::kUiDefinitionFile;
    XMLManager manager(file);
    LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition = manager.GetDefinition();
    ASSERT_TRUE(definition);
    // The tiles do not depend on the printer, so they are collected once and used for every
    // shipped model below.
    std::vector<LtXmlLib20::CSmartPtr<ui::CQelanTile>> tiles;
    for (const auto& table : { definition->GetSouthWestTable(), definition->GetSouthEastTable() })
        for (const LtXmlLib20::CSmartPtr<ui::CQelanTableColumn> column : *table->GetColumn())
            for (const LtXmlLib20::CSmartPtr<ui::CQelanTile> tile : *column->GetTile())
                tiles.push_back(tile);
    // Without this check an empty definition would let all the loops below pass without testing
    // anything.
    ASSERT_FALSE(tiles.empty()) << plat::ToUtf8(file);
    for (const auto& tile : tiles) {
        // Only a composed tile has a name of its own to look up. The settings named on a tile are
        // checked for every type of tile.
        if (tile->GetType() == ui::CEnumerations::TileType_ComposedTile) {
            const std::wstring composed = tile->GetComposedSettingID();
            // GetSettingId answers 0 for a name without an id, so 0 must not be given to a
            // setting.
            EXPECT_NE(manager.GetSettingId(composed), 0) << plat::ToUtf8(composed);
        }
        for (const std::wstring& id : *tile->GetSettingID())
            EXPECT_NE(manager.GetSettingId(id), 0) << plat::ToUtf8(id);
    }

    // The only two names excused, and only on a printer without fold details. Any other setting on
    // a tile must have a strategy on every shipped model.
    const std::set<std::wstring> foldDetails = { ui_const::kFoldMethod, ui_const::kFoldOption };
    bool anyFoldDetails = false;
    for (const std::wstring& name : DataModelPrinter::ShippedModels()) {
        SCOPED_TRACE(plat::ToUtf8(name));
        DataModelPrinter printer(name);
        vexa::IPrintSettings* settings = printer.NewSettings();
        const bool fold = Model::HasFoldDetails(settings->GetFinishingSettings());
        anyFoldDetails = anyFoldDetails || fold;
        PrintSettingsModel model(printer.Config(), settings);
        for (const auto& tile : tiles)
            for (const std::wstring& id : *tile->GetSettingID())
                if (fold || foldDetails.count(id) == 0) {
                    EXPECT_NE(model.GetStrategy(id), nullptr) << plat::ToUtf8(id);
                }
    }
    // At least one shipped model must have fold details, or the strategies for these two names
    // would not have been checked anywhere.
    EXPECT_TRUE(anyFoldDetails);
}

} // namespace

namespace {

// A typed length is the whole text as a decimal number: blanks around it, the hexadecimal forms
// and words for infinity or no number are refused as unreadable.
TEST(ModelLengths, TypedTextIsReadWhole)
{
    DataModelPrinter printer(L"QW7000");
    {
        // The units are read when a model is built. They are therefore stored through a first
        // model, which is gone before the one under test reads them.
        PrintSettingsModel setup(printer.Config(), printer.NewSettings());
        setup.SetMetricUnits();
    }
    PrintSettingsModel metric(printer.Config(), printer.NewSettings());
    ASSERT_TRUE(metric.IsMetric());
    // Lengths are typed in millimetres and returned in microns, cut to whole millimetres: 12,7
    // gives 12000, .5 gives 0 and 1e1 gives 10000. INT_MIN stands for unreadable text, which also
    // covers two separators, a sign alone and 1e400, beyond the range of a double.
    const struct {
        const wchar_t* text;
        int microns;
    } rows[] = {
        { L"12", 12000 },
        { L"12,7", 12000 },
        { L"-3", -3000 },
        { L"+4", 4000 },
        { L"1e1", 10000 },
        { L".5", 0 },
        { L" 12", INT_MIN },
        { L"12 ", INT_MIN },
        { L"\t5", INT_MIN },
        { L"5\n", INT_MIN },
        { L"0x10", INT_MIN },
        { L"0x1p4", INT_MIN },
        { L"1.5,0", INT_MIN },
        { L"inf", INT_MIN },
        { L"nan", INT_MIN },
        { L"+", INT_MIN },
        { L"5-", INT_MIN },
        { L"1e400", INT_MIN },
    };
    for (const auto& row : rows)
        EXPECT_EQ(metric.ParseLength(row.text), row.microns) << plat::ToUtf8(row.text);
}

// One entry of the page-size filter is changed and the filter stored: a later model of the same
// printer reads it; the regional window's names answer the same.
TEST(ModelUserConfiguration, PageSizeFilterValuesAreStored)
{
    DataModelPrinter printer(L"QW7000");
    const struct {
        int formatId;
        bool on;
    } rows[] = { { 0, false }, { 3, true }, { 10, true }, { 3, false } };
    // Format 3 is switched on and later off again, so a stored value must also be overwritten and
    // not merely added.
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.formatId << " " << row.on);
        {
            // The setter is destroyed before the reader is built, so the value that the reader
            // finds can only come from what was stored.
            PrintSettingsModel setter(printer.Config(), printer.NewSettings());
            setter.SetPageSizeFilterValue(row.formatId, row.on);
            EXPECT_EQ(setter.GetPageSizeFilterValue(row.formatId), row.on);
        }
        PrintSettingsModel reader(printer.Config(), printer.NewSettings());
        EXPECT_EQ(reader.GetPageSizeFilterValue(row.formatId), row.on);
        EXPECT_EQ(reader.GetPageSizeFilter(row.formatId), row.on);
    }
    PrintSettingsModel both(printer.Config(), printer.NewSettings());
    // The loop left format 10 switched on, so reading false through the other name shows that both
    // names reach the same entry.
    both.SetPageSizeFilter(10, false);
    EXPECT_FALSE(both.GetPageSizeFilterValue(10));
    ConfigModel without(nullptr);
    without.SetPageSizeFilterValue(3, true); // no printer: nothing to store
    // Without a printer the filter reads as off, even for the entry that was just switched on.
    EXPECT_FALSE(without.GetPageSizeFilterValue(3));
}

TEST(ModelLengths, MetricAndInchUnitsOfTheUserConfiguration)
{
    DataModelPrinter printer(L"QW7000");
    {
        PrintSettingsModel setup(printer.Config(), printer.NewSettings());
        // Units and language are both set explicitly, so the test does not depend on what an
        // earlier model stored.
        setup.SetMetricUnits();
        setup.SetLanguage(17);
    }
    {
        PrintSettingsModel metric(printer.Config(), printer.NewSettings());
        ASSERT_TRUE(metric.IsMetric());
        // Formatting rounds where parsing cuts: 12500 microns become 13, but the text 12,7 is read
        // as 12 mm. The two decimals asked for have no effect in metric units.
        EXPECT_EQ(metric.FormatLength(12345, 2), L"12");
        EXPECT_EQ(metric.FormatLength(12500, 2), L"13");
        // Comma and point are both accepted as decimal separator under the same language setting.
        EXPECT_EQ(metric.ParseLength(L"12,7"), 12000);
        EXPECT_EQ(metric.ParseLength(L"12.7"), 12000);
        EXPECT_EQ(metric.ParseLength(L"abc"), INT_MIN);
        EXPECT_EQ(metric.ParseLength(L"12e"), INT_MIN);
        EXPECT_EQ(metric.ParseLength(L"12 mm"), INT_MIN);
        // 99999999 mm would be about 100 thousand million microns, far beyond the largest int, so
        // it is answered like unreadable text instead of wrapping round.
        EXPECT_EQ(metric.ParseLength(L"99999999"), INT_MIN);
        EXPECT_EQ(metric.ParseLength(L""), INT_MIN);
        EXPECT_EQ(metric.ToDisplayLengthInt(38100), 38);
        // The metric result is whole even as a float: 1.27 mm gives 1.0. The same length in inches
        // keeps its fraction, as seen below.
        EXPECT_FLOAT_EQ(metric.ToDisplayLength(1270), 1.0f);
        // Stored for the next model, while this one goes on in millimetres. Code that changes the
        // units has to build a new model to see them.
        metric.SetInchUnits();
        EXPECT_TRUE(metric.IsMetric()) << "the model keeps the units it read";
    }
    {
        PrintSettingsModel inch(printer.Config(), printer.NewSettings());
        ASSERT_FALSE(inch.IsMetric());
        EXPECT_EQ(inch.FormatLength(25400, 2), L"1.00");
        // One inch is 25400 microns. In inches the fraction counts, so 0,5 gives 12700, whereas
        // metric input loses it.
        EXPECT_EQ(inch.ParseLength(L"1"), 25400);
        EXPECT_EQ(inch.ParseLength(L"0,5"), 12700);
        EXPECT_FLOAT_EQ(inch.ToDisplayLength(1270), 0.05f);
        // 38100 / 25400 is 1.5, and the integer form cuts it to 1.
        EXPECT_EQ(inch.ToDisplayLengthInt(38100), 1);
        // Read by the next model, which then writes the decimal separator as a comma.
        inch.SetLanguage(1);
    }
    PrintSettingsModel german(printer.Config(), printer.NewSettings());
    EXPECT_EQ(german.GetLanguage(), 1);
    EXPECT_EQ(german.FormatLength(25400, 2), L"1,00");
    // Puts back the units and the language that the test set at its start, so that the inches and
    // language 1 do not stay in the stored configuration.
    german.SetMetricUnits();
    german.SetLanguage(17);
}

} // namespace
