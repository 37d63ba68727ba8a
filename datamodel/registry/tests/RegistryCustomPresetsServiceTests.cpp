/*
 * Checks saving, loading and deleting of custom presets, which are kept as packed tagged texts in
 * the user's key of a printer, in one subkey per family. A preset's name is also the name of its
 * registry value, so saving, replacing and deleting all depend on it. The tests compare loaded
 * presets with the stored bytes and look at absent, empty and overlong entries.
 */
#include "RegistryTestSupport.h"
#include "registry/RegistryCustomPresetsService.h"

using namespace plat;
using namespace regtest;

namespace {

class CustomPresetsTest : public PrinterTest { };

// The name serves both as value name and as a field inside. The id tells apart two presets that
// share a name.
TaggedRegistryValue Preset(const wchar_t* name, std::int32_t id)
{
    TaggedRegistryValue preset(name);
    preset.SetInt(L"id", id);
    preset.SetString(L"name", name);
    return preset;
}

} // namespace

TEST_F(CustomPresetsTest, SavedPresetsLoadPerFamily)
{
    struct Row {
        std::int32_t family;
        const wchar_t* subkey;
    };
    const Row rows[] = {
        { 0, L"CustomPresets\\Media" }, { 1, L"CustomPresets\\Layout" }, { 2, L"CustomPresets\\Job" },
        { 3, L"CustomPresets\\Image" }, { 4, L"CustomPresets\\Finishing" },
        { 9, L"CustomPresets" }, // a family without a section: values directly in "CustomPresets"
    };
    std::wstring printer = AddPrinter();
    RegistryCustomPresetsService service(printer.c_str(), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family);
        // Every family gets the same name but its own id, so a preset read from the wrong section
        // would differ in its packed text.
        TaggedRegistryValue preset = Preset(L"Photo \u00e9", row.family);
        service.SavePreset(row.family, preset);
        auto stored = User(L"{A}", L"Photo \u00e9", row.subkey);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, REG_BINARY);
        // The packed text is stored without a terminator.
        EXPECT_EQ(stored->data, Utf16(preset.GetPackedText(), false));

        const auto& loaded = service.LoadPresets(row.family);
        // For family 9 this also shows that subkeys are not searched: the five presets saved
        // before lie below "CustomPresets" and are not counted.
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0]->GetName(), L"Photo \u00e9");
        EXPECT_EQ(loaded[0]->GetPackedText(), preset.GetPackedText());
    }
}

TEST_F(CustomPresetsTest, LoadingFailsWithoutPresetsAndSkipsEmptyOnes)
{
    std::wstring printer = AddPrinter();
    RegistryCustomPresetsService service(printer.c_str(), nullptr);
    // The family's subkey does not exist yet, which is a failure. Once it exists, an empty result
    // is a valid answer.
    EXPECT_THROW(service.LoadPresets(3), RegistryOperationFailure);

    SetUser(L"{A}", L"Empty", {}, REG_BINARY, L"CustomPresets\\Image");
    EXPECT_TRUE(service.LoadPresets(3).empty()) << "only empty values: an empty list, no failure";

    service.SavePreset(3, Preset(L"B", 1));
    service.SavePreset(3, Preset(L"A", 2));
    service.SavePreset(3, Preset(L"B", 3)); // replaces B
    const auto& loaded = service.LoadPresets(3);
    ASSERT_EQ(loaded.size(), 2u);
    // Replacing a preset keeps its place in the list, so B stays ahead of A.
    EXPECT_EQ(loaded[0]->GetName(), L"B");
    // Starts at 0, a value none of the saved presets uses, so an id that could not be read would
    // be noticed.
    std::int32_t id = 0;
    loaded[0]->GetInt(L"id", id);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(loaded[1]->GetName(), L"A");

    service.DeletePreset(3, Preset(L"Missing", 0));
    // Only the name counts: the id passed is 0 while the stored preset has 3.
    service.DeletePreset(3, Preset(L"B", 0));
    ASSERT_EQ(service.LoadPresets(3).size(), 1u);
    // Presets of family 3 do not bring the subkey of family 2 into being.
    EXPECT_THROW(service.LoadPresets(2), RegistryOperationFailure);
}

TEST_F(CustomPresetsTest, PresetsBelongToTheUserKeyOfTheirPrinter)
{
    std::wstring printer = AddPrinter(L"{P}");
    std::wstring other = AddPrinter(L"{Q}");
    RegistryCustomPresetsService writer(printer.c_str(), nullptr);
    writer.SavePreset(0, Preset(L"Roll", 1));

    // A separate object has to find the preset in the registry, not in the memory of the one that
    // saved it.
    RegistryCustomPresetsService reader(printer.c_str(), nullptr);
    EXPECT_EQ(reader.LoadPresets(0).size(), 1u);
    RegistryCustomPresetsService otherPrinter(other.c_str(), nullptr);
    EXPECT_THROW(otherPrinter.LoadPresets(0), RegistryOperationFailure);
    EXPECT_FALSE(Shared(printer, L"Roll")) << "never in the shared data";
}

TEST_F(CustomPresetsTest, NameTooLongForTheListingIsSkipped)
{
    std::wstring printer = AddPrinter();
    RegistryCustomPresetsService service(printer.c_str(), nullptr);
    service.SavePreset(1, Preset(L"first", 1));
    // Saving accepts the 260 characters. It is the listing that leaves the value out, and it must
    // still reach "after".
    service.SavePreset(1, Preset(std::wstring(260, L'n').c_str(), 2));
    service.SavePreset(1, Preset(L"after", 3));
    const auto& loaded = service.LoadPresets(1);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->GetName(), L"first");
    EXPECT_EQ(loaded[1]->GetName(), L"after");
}
