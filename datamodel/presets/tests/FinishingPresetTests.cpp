// The finishing presets: built-in pool, apply and match with and without fold details, the
// dynamic case, availability, stored records across processes, the limit and the converter.
#include "PresetTestSupport.h"

#include "device/UserConfig.h"

using namespace vexa;
using namespace presettest;

namespace {

using Id = E::FINISHING_PRESET_ENUM;
// The eleven ids that have a built-in preset. CUSTOM and DYNAMIC are left out because the pool
// holds no preset for them: looking either up ends in PresetNotFound, as the tests below check.
const std::vector<Id> PoolOrder { E::FINISHING_PRESET_ENUM_AUTO, E::FINISHING_PRESET_ENUM_TOP_DELIVERED,
    E::FINISHING_PRESET_ENUM_FLAT_DELIVERED, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT,
    E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT,
    E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT, E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER,
    E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, E::FINISHING_PRESET_ENUM_PRINTER_DEFAULT,
    E::FINISHING_PRESET_ENUM_FRONT_DELIVERED };

// Takes its list by value, so PoolOrder, or a shortened copy of it, stays as it was for the
// caller.
std::vector<Id> WithCustomAndDynamic(std::vector<Id> ids)
{
    ids.push_back(E::FINISHING_PRESET_ENUM_CUSTOM);
    ids.push_back(E::FINISHING_PRESET_ENUM_DYNAMIC);
    return ids;
}

class FinishingPresetTest : public PresetTest {
};

} // namespace

// Runs each id of PoolOrder through select, apply and match. A fresh family per row keeps the
// values written by one preset from hiding a failure of the next.
TEST_F(FinishingPresetTest, ApplyingEachBuiltInSetsItsDepositAndMatchesItAlone)
{
    const struct {
        Id id;
        E::MEDIA_DEPOSIT_ENUM deposit;
    } rows[] = {
        { E::FINISHING_PRESET_ENUM_AUTO, E::MEDIA_DEPOSIT_ENUM_AUTO },
        { E::FINISHING_PRESET_ENUM_TOP_DELIVERED, E::MEDIA_DEPOSIT_ENUM_TDT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED, E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_LRT, E::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_EXT, E::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_IRT, E::MEDIA_DEPOSIT_ENUM_IRT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_CDT, E::MEDIA_DEPOSIT_ENUM_CDT },
        { E::FINISHING_PRESET_ENUM_FLAT_DELIVERED_DOUBLE_DECKER, E::MEDIA_DEPOSIT_ENUM_DOUBLE_DECKER },
        { E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, E::MEDIA_DEPOSIT_ENUM_FOLDER },
        { E::FINISHING_PRESET_ENUM_PRINTER_DEFAULT, E::MEDIA_DEPOSIT_ENUM_PRINTER_DEFAULT },
        { E::FINISHING_PRESET_ENUM_FRONT_DELIVERED, E::MEDIA_DEPOSIT_ENUM_FDT },
    };
    // 4 is the number the finishing records are stored under; the conversion test at the end saves
    // its old records with the same number.
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 4);
    for (const auto& row : rows) {
        FinishingFamily family;
        // Set before applying, so that the check further down can tell a preset that clears the
        // fold program from one that keeps it.
        family.foldProgram.setValue(SomeFoldProgram());
        FinishingPresetSetting setting(E::FINISHING_PRESET_ENUM_CUSTOM, E::FINISHING_PRESET_ENUM_CUSTOM,
            WithCustomAndDynamic(PoolOrder), &family, &config);
        // No row has the id CUSTOM, so selecting row.id below is a real change of the setting each
        // time.
        ASSERT_EQ(setting.getValue(), E::FINISHING_PRESET_ENUM_CUSTOM);
        setting.setValue(row.id);
        // Has to be worked out before apply() overwrites the deposit. A row whose deposit equals
        // the family's start value expects no mark at all.
        const bool depositChanges = family.mediaDeposit.getValue() != row.deposit;
        DependencyHandler handler;
        setting.apply(&handler);
        SCOPED_TRACE(row.id);
        EXPECT_EQ(family.mediaDeposit.getValue(), row.deposit);
        // The deposit is marked when the preset changed it; the fold values are nobody's here.
        EXPECT_EQ(handler.GetMarks(), (depositChanges ? Marked({ L"mediaDeposit" }) : std::map<std::wstring, int> {}));
        // Only the folder keeps the chosen fold program; the fold values are nobody's here.
        EXPECT_EQ(family.foldProgram.getValue() != nullptr, row.id == E::FINISHING_PRESET_ENUM_FOLD_DELIVERED);
        // The built-in presets, the folder one included, leave the fold details alone, so the
        // method still reads DIN after each row.
        EXPECT_EQ(family.fold->foldMethod.getValue(), E::DRAWING_METHOD_ENUM_DIN);
        // The deposit alone identifies a built-in preset here: the eleven deposits in the table
        // all differ, so just one can match.
        EXPECT_EQ(setting.getMatchingPreset()->getId(), row.id);
    }
    // DYNAMIC is among the setting's possible values and yet has no preset behind it, so a lookup
    // in the pool throws.
    EXPECT_THROW(FinishingPreset::pool().find(E::FINISHING_PRESET_ENUM_DYNAMIC), PresetPool<Id>::PresetNotFound);
}

// Covers a family whose current values fit none of the offered presets: the setting then stands on
// DYNAMIC, there is no preset to return, and applying must not disturb the values.
TEST_F(FinishingPresetTest, DynamicFoldingKeepsTheValueAndApplyingItChangesNothing)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 4);
    FinishingFamily family(false);
    family.mediaDeposit.setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    family.foldProgram.setValue(SomeFoldProgram());
    std::vector<Id> noFolder = PoolOrder;
    // FOLDER is the deposit of FOLD_DELIVERED only, so with that id gone no offered built-in fits
    // the family. The erase relies on the id being in PoolOrder, since erasing at end() is
    // undefined.
    noFolder.erase(std::find(noFolder.begin(), noFolder.end(), E::FINISHING_PRESET_ENUM_FOLD_DELIVERED));
    FinishingPresetSetting setting(E::FINISHING_PRESET_ENUM_DYNAMIC, E::FINISHING_PRESET_ENUM_CUSTOM,
        WithCustomAndDynamic(noFolder), &family, &config);
    EXPECT_EQ(setting.getValue(), E::FINISHING_PRESET_ENUM_DYNAMIC);
    // The dynamic case has an exception type of its own, apart from NoPresetIsMatching, so callers
    // can tell the two outcomes apart.
    EXPECT_THROW(setting.getMatchingPreset(), IPreset<Id>::DynamicPresetIsMatching);
    setting.apply(nullptr);
    // The fold program would be lost if DYNAMIC were applied like a built-in preset other than
    // FOLD_DELIVERED, because those clear it.
    EXPECT_EQ(family.foldProgram.getValue(), SomeFoldProgram());
    EXPECT_EQ(family.mediaDeposit.getValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
}

// Each row saves the current folding as a custom preset, changes at most one fold value and asks
// whether the saved preset still matches. Which values count depends on the fold option and the
// binding. With a cross fold and PUNCHING, for example, a new bindingEdge of 25 is ignored, while
// a new bindingEdgeForPunch of 31 breaks the match.
TEST_F(FinishingPresetTest, FoldValuesOfCustomPresetsDecideTheMatch)
{
    // Saved from the current fold values, then one member changed.
    const struct {
        // Printed when the row fails, since the loop carries no other trace of the row.
        const char* what;
        E::FOLD_DIRECTION_ENUM option;
        E::BINDING_ENUM binding;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(TestFoldDetails&);
        // Rows with an empty change that still expect false show bindings that rule out a match by
        // themselves, even against values saved a moment before.
        bool matches;
    } rows[] = {
        { "fan fold, unchanged", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE, [](TestFoldDetails&) { }, true },
        { "fan fold ignores the deposit", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            [](TestFoldDetails& f) { f.foldDeposit.setValue(E::FOLD_DEPOSIT_ENUM_BELT_1); }, true },
        { "fan fold compares the width", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_NONE,
            [](TestFoldDetails& f) { f.foldPacketWidth.setValue(190); }, false },
        { "fan fold with punching never", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_PUNCHING,
            [](TestFoldDetails&) { }, false },
        { "fan fold with reinforce never", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_REINFORCE_STRIP,
            [](TestFoldDetails&) { }, false },
        { "fan fold strip compares its edge", E::FOLD_DIRECTION_ENUM_FAN_FOLD, E::BINDING_ENUM_BINDING_STRIP,
            [](TestFoldDetails& f) { f.bindingEdge.setValue(25); }, false },
        { "cross fold reinforce", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_REINFORCE_STRIP,
            [](TestFoldDetails& f) { f.bindingEdge.setValue(25); }, true },
        { "cross fold compares the length", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE,
            [](TestFoldDetails& f) { f.foldPacketLength.setValue(300); }, false },
        { "cross fold punching, same punch", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PUNCHING,
            [](TestFoldDetails& f) { f.bindingEdge.setValue(25); }, true },
        { "cross fold punching, other punch", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PUNCHING,
            [](TestFoldDetails& f) { f.bindingEdgeForPunch.setValue(31); }, false },
        { "cross fold printer default never", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_PRINTER_DEFAULT,
            [](TestFoldDetails&) { }, false },
        { "package size is not compared", E::FOLD_DIRECTION_ENUM_CROSS_FOLD, E::BINDING_ENUM_NONE,
            [](TestFoldDetails& f) { f.useDefaultPackageSize.setValue(true); }, true },
    };
    for (const auto& row : rows) {
        PresetConfig<Id> config(m_printer.c_str(), nullptr, 4);
        FinishingFamily family;
        // Deposit, option and binding must be in place before savePreset(), which stores the
        // family's values as they are at that moment.
        family.mediaDeposit.setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
        family.fold->foldOption.setValue(row.option);
        family.fold->binding.setValue(row.binding);
        // The built-in folder preset would match any folding and be found first, so only CUSTOM is
        // offered and the saved preset has to match on its own fold values.
        const std::vector<Id> customOnly { E::FINISHING_PRESET_ENUM_CUSTOM };
        FinishingPresetSetting setting(
            E::FINISHING_PRESET_ENUM_CUSTOM, E::FINISHING_PRESET_ENUM_CUSTOM, customOnly, &family, &config);
        setting.savePreset(L"Fold");
        row.change(*family.fold);
        bool matched = false;
        try {
            // A missing match arrives as an exception, so matched keeps its false. Any other
            // exception type is not caught here and fails the test.
            matched = std::wstring(setting.getMatchingPreset()->getName()) == L"Fold";
        } catch (const IPreset<Id>::NoPresetIsMatching&) {
        }
        EXPECT_EQ(matched, row.matches) << row.what;
        // All rows save under one name for the same printer, so the record has to go before the
        // next row builds its config.
        setting.deletePreset(L"Fold");
    }
}

// Checks the second argument of the availability queries: false rules out presets that carry a
// printer default value, and true lets them through. The folder preset depends on the family's
// fold program support as well.
TEST_F(FinishingPresetTest, AvailabilityAgainstPrinterDefaultsAndFoldPrograms)
{
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 4);
    FinishingFamily family;
    FinishingPresetSetting setting(E::FINISHING_PRESET_ENUM_CUSTOM, E::FINISHING_PRESET_ENUM_CUSTOM,
        WithCustomAndDynamic(PoolOrder), &family, &config);
    EXPECT_FALSE(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_PRINTER_DEFAULT, false));
    EXPECT_TRUE(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_PRINTER_DEFAULT, true));
    EXPECT_TRUE(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, true));
    // Switched on after the setting was built, and the next query already sees it: FOLD_DELIVERED,
    // available with true a line earlier, is now refused with true and offered with false.
    family.foldProgramsSupport = true;
    EXPECT_FALSE(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, true));
    EXPECT_TRUE(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_FOLD_DELIVERED, false));
    // An id without a built-in preset throws instead of answering false; custom presets are asked
    // for by name below.
    EXPECT_THROW(setting.isPresetAvailable(E::FINISHING_PRESET_ENUM_CUSTOM, true), PresetPool<Id>::PresetNotFound);

    family.mediaDeposit.setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // One printer default among the stored fold values is enough to make the custom preset
    // unavailable when the argument is false.
    family.fold->foldMethod.setValue(E::DRAWING_METHOD_ENUM_PRINTER_DEFAULT);
    setting.savePreset(L"Default fold");
    EXPECT_FALSE(setting.isCustomPresetAvailable(L"Default fold", false));
    EXPECT_TRUE(setting.isCustomPresetAvailable(L"Default fold", true));
}

// The saving half of the next test, which starts it in a process of its own, so that the preset
// can reach the parent only through the stored record.
TEST_F(FinishingPresetTest, ChildSavesACustomPreset)
{
    // In an ordinary run this must not execute, or the parent process itself would store the
    // preset.
    if (!IsChild())
        GTEST_SKIP() << "runs in the child process only";
    UserConfig user(m_printer.c_str(), nullptr);
    FinishingFamily family;
    family.mediaDeposit.setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // The values from here on differ from the family's start values, so that applying the preset
    // in the parent changes and marks them. The default package size flag is the exception: it is
    // stored but not applied.
    family.fold->foldOption.setValue(E::FOLD_DIRECTION_ENUM_CROSS_FOLD);
    family.fold->binding.setValue(E::BINDING_ENUM_PUNCHING);
    family.fold->foldDeposit.setValue(E::FOLD_DEPOSIT_ENUM_BELT_2);
    family.fold->foldMethod.setValue(E::DRAWING_METHOD_ENUM_AFNOR);
    family.fold->bindingEdgeForPunch.setValue(44);
    family.fold->foldPacketLength.setValue(310);
    family.fold->useDefaultPackageSize.setValue(true);
    FinishingPresetSetting setting(E::FINISHING_PRESET_ENUM_CUSTOM, E::FINISHING_PRESET_ENUM_CUSTOM,
        WithCustomAndDynamic(PoolOrder), &family, &user.finishingPresets());
    setting.savePreset(L"Punched");
}

// Reads back what the child stored and applies it to a family still on its start values, then
// fills the store up to its limit.
TEST_F(FinishingPresetTest, CustomPresetSavedByAnotherProcessIsListedAndApplied)
{
    // The text must name the child test exactly. It runs before UserConfig is built, and the
    // assertion stops the test if nothing was saved, as the remaining checks depend on the record.
    ASSERT_EQ(RunChild("FinishingPresetTest.ChildSavesACustomPreset"), 0);
    UserConfig user(m_printer.c_str(), nullptr);
    FinishingFamily family;
    // Gives apply() something to clear: a custom preset with fold values takes the place of a
    // chosen fold program, which is expected to be null afterwards.
    family.foldProgram.setValue(SomeFoldProgram());
    FinishingPresetSetting setting(E::FINISHING_PRESET_ENUM_CUSTOM, E::FINISHING_PRESET_ENUM_CUSTOM,
        WithCustomAndDynamic(PoolOrder), &family, &user.finishingPresets());
    ASSERT_EQ(setting.getCustomPresetNames(), (std::list<std::wstring> { L"Punched" }));
    // A cast to a reference throws std::bad_cast if the listed preset is of another type, so no
    // null check is needed.
    const auto& stored = dynamic_cast<const FinishingPreset&>(*setting.getCustomPreset(L"Punched"));
    ASSERT_TRUE(stored.getFoldValues());
    // The record does carry the flag, which shows that the false found in the family after apply()
    // comes from applying and not from a lost field.
    EXPECT_TRUE(stored.getFoldValues()->useDefaultPackageSize);
    setting.setPresetName(L"Punched");
    DependencyHandler handler;
    setting.apply(&handler);
    // The six values the preset changed are marked; the others were the preset's already.
    EXPECT_EQ(handler.GetMarks(),
        Marked({ L"mediaDeposit", L"foldOption", L"binding", L"foldDeposit", L"foldMethod", L"bindingEdgeForPunchSize",
            L"foldPacketLength" }));
    EXPECT_EQ(family.mediaDeposit.getValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    EXPECT_EQ(family.fold->foldOption.getValue(), E::FOLD_DIRECTION_ENUM_CROSS_FOLD);
    EXPECT_EQ(family.fold->binding.getValue(), E::BINDING_ENUM_PUNCHING);
    EXPECT_EQ(family.fold->foldDeposit.getValue(), E::FOLD_DEPOSIT_ENUM_BELT_2);
    EXPECT_EQ(family.fold->foldMethod.getValue(), E::DRAWING_METHOD_ENUM_AFNOR);
    EXPECT_EQ(family.fold->bindingEdgeForPunch.getValue(), 44);
    EXPECT_EQ(family.fold->foldPacketLength.getValue(), 310);
    EXPECT_FALSE(family.fold->useDefaultPackageSize.getValue()); // never written
    EXPECT_EQ(family.foldProgram.getValue(), nullptr);
    // The built-in folder preset matches any folding and comes before custom presets.
    EXPECT_EQ(setting.getMatchingPreset()->getId(), E::FINISHING_PRESET_ENUM_FOLD_DELIVERED);
    // The chosen name outlives the built-in match above: the preset was selected by name and the
    // family still has its values.
    EXPECT_STREQ(setting.getPresetName(), L"Punched");
    // 45 differs from the stored 44, so the saved preset no longer fits the family once its name
    // has been cleared.
    family.fold->bindingEdgeForPunch.setValue(45);
    setting.setPresetName(L"");
    EXPECT_STREQ(setting.getPresetName(), L""); // no longer its values

    // With the preset from the child these four make five, the most that can be stored; the sixth
    // is refused.
    for (const wchar_t* name : { L"2", L"3", L"4", L"5" })
        setting.savePreset(name);
    EXPECT_THROW(setting.savePreset(L"6"), IPresetSetting<Id>::InvalidSaving);
    // A newly built config reads the store again, so the count covers what was really written:
    // five records and nothing of the refused one.
    EXPECT_EQ(PresetConfig<Id>(m_printer.c_str(), nullptr, 4).size(), 5u);
}

// Old records hold their id and deposit as numbers of an older numbering. The rows pair each old
// number with the name expected after conversion, for example deposit 7 with TDT. Comparing names
// keeps the expectation independent of today's numeric values.
TEST_F(FinishingPresetTest, OlderRecordsAreConvertedWithTheOlderDepositNumbers)
{
    const struct {
        int id;
        int deposit;
        const wchar_t* idText;
        const wchar_t* depositText;
    } rows[] = {
        { 1, 2, L"FLAT_DELIVERED", L"LOWER_RECEIVING_TRAY" },
        { 2, 7, L"CUSTOM", L"TDT" },
        { 11, 3, L"PRINTER_DEFAULT", L"PRINTER_DEFAULT" },
    };
    // Writing through the store puts the raw fields down as given, which saving a FinishingPreset
    // would not do with old numbers.
    RegistryCustomPresetsService store(m_printer.c_str(), nullptr);
    for (const auto& row : rows) {
        TaggedRegistryValue old(L"P" + std::to_wstring(row.id));
        old.SetInt(L"id", row.id);
        old.SetInt(L"mediaDeposit", row.deposit);
        store.SavePreset(4, old);
    }
    // Must come before the config below looks the records up, or their numbers would be taken in
    // today's numbering.
    convertCustomPresets(store, L"3.0", L"2.90");
    PresetConfig<Id> config(m_printer.c_str(), nullptr, 4);
    for (const auto& row : rows) {
        // Conversion keeps the record names, so P1, P2 and P11 still lead to their rows.
        const auto& preset = dynamic_cast<const FinishingPreset&>(*config.find(L"P" + std::to_wstring(row.id)));
        EXPECT_STREQ(E::FINISHING_PRESET_ENUMToString(preset.getId()), row.idText);
        EXPECT_STREQ(E::MEDIA_DEPOSIT_ENUMToString(preset.getMediaDeposit()), row.depositText);
        // The old records have no fold fields, and the loaded preset reports that as no fold
        // values instead of inventing defaults.
        EXPECT_FALSE(preset.getFoldValues());
    }
}
