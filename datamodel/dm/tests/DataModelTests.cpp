// The data-model object in the library's own process, where printer handles are the module's own:
// objects made from a handle, and DEVMODEs written by print settings checked by the validation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DmTestSupport.h"
#include "families/IJobSettings.h"
#include "families/IOriginalSettings.h"
#include "model/Caps.h"
#include "model/DataModel.h"
#include "model/DefaultDevMode.h"
#include "model/DevModeValidation.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryCustomPresetsService.h"
#include "registry/TaggedRegistryValue.h"
#include "roots/IPrintSettings.h"

using namespace vexa;

namespace {

// The structure is shorter than the buffer, so the bytes behind it stay zero. The result is as
// long as the DEVMODE declares itself to be, which the validation compares with the bytes it is
// given.
std::vector<std::uint8_t> DefaultBytes(plat::HANDLE printer)
{
    PlotDevMode dm;
    SetDefPlotDevMode(printer, dm);
    std::vector<std::uint8_t> bytes(devmode::kTotalSize, 0);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    return bytes;
}

// A view into the caller's vector, not a copy: the pointer ends with the vector, so a temporary
// passed here lasts just for the statement that makes the call.
const plat::DEVMODEW* Of(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<const plat::DEVMODEW*>(bytes.data());
}

// Copied out instead of cast, which gives a snapshot that later writes to the bytes do not change.
PlotDevMode Fields(const std::vector<std::uint8_t>& bytes)
{
    PlotDevMode dm;
    std::memcpy(&dm, bytes.data(), sizeof dm);
    return dm;
}

class WrittenDevMode : public dmtest::DmTest, public ::testing::WithParamInterface<const wchar_t*> {
};

// A DEVMODE the print settings wrote after a change survives the validation unchanged in what
// the validation reads.
TEST_P(WrittenDevMode, SurvivesValidation)
{
    const std::wstring name = AddModelPrinter(GetParam());
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(name), plat::ERROR_SUCCESS);
    const auto defaults = DefaultBytes(handle.get());

    // Built from a handle, the object has no printer name to give and answers an empty one. The
    // tests further down build it from a name instead.
    DataModel object(handle.get());
    EXPECT_TRUE(object.GetPrinterName().empty());
    // The configuration has to come first: print settings asked for without one end in
    // PrinterConfigNeeded.
    ASSERT_NE(object.CreatePrinterConfig(false, false, false, false), nullptr);
    IPrintSettings* settings = object.CreatePrintSettings(Of(defaults));
    auto* copies = settings->GetJobSettings()->getCopies();
    // Stays within the model's own range: a maximum of 1 gives 1, a maximum of 99 gives 12.
    copies->setValue(std::min(copies->getMaximum(), 12));
    auto* orientation = settings->GetOriginalSettings()->getPageOrientation();
    const auto& orientations = orientation->getAllowedValues();
    // Taken from the model's list, so the value is one the setting allows whichever model is
    // running. The list must not be empty.
    orientation->setValue(orientations.back());
    std::vector<std::uint8_t> written = defaults;
    // ToDevMode writes over a copy of the defaults, so whatever it leaves alone still holds its
    // default.
    settings->ToDevMode(std::as_writable_bytes(std::span(written)));
    const PlotDevMode before = Fields(written);
    EXPECT_EQ(before.dmPublic.dmCopies, copies->getValue());

    PlotDevMode output;
    // A mask of 0 alone is not enough, because some values, such as copies out of range, are
    // dropped without a bit. The comparisons that follow show that nothing was replaced.
    EXPECT_EQ(ValidatePlotDevMode(handle.get(), written, &output, nullptr), 0u);
    EXPECT_EQ(output.dmPublic.dmCopies, before.dmPublic.dmCopies);
    EXPECT_EQ(output.dmPublic.dmOrientation, before.dmPublic.dmOrientation);
    EXPECT_EQ(output.dmPublic.dmPaperSize, before.dmPublic.dmPaperSize);
    EXPECT_EQ(output.pageWidth, before.pageWidth);
    EXPECT_EQ(output.dmPublic.dmColor, before.dmPublic.dmColor);
    EXPECT_EQ(output.resolutionInDpi, before.resolutionInDpi);
    EXPECT_EQ(output.mediaTypeId, before.mediaTypeId);

    // The validated DEVMODE builds print settings again, with the same values.
    std::vector<std::uint8_t> validated(devmode::kTotalSize, 0);
    std::memcpy(validated.data(), &output, sizeof output);
    IPrintSettings* again = object.CreatePrintSettings(Of(validated));
    EXPECT_EQ(again->GetJobSettings()->getCopies()->getValue(), before.dmPublic.dmCopies);
    EXPECT_TRUE(object.CreateCaps()->GetMaxCopies() >= 1u);
}

INSTANTIATE_TEST_SUITE_P(Dm, WrittenDevMode,
    ::testing::Values(L"QW4000", L"QW7000", L"RCX700", L"RMX1050", L"TC52", L"TC76"),
    [](const auto& info) { return plat::ToUtf8(info.param); });

using DmDataModelObject = dmtest::DmTest;

TEST_F(DmDataModelObject, ANewPrinterConfigurationTakesTheRootsBuiltOnTheOldOne)
{
    const std::wstring name = AddModelPrinter(L"TC52");
    DataModel object(name.c_str());
    EXPECT_THROW(object.CreatePrintSettings(nullptr), PrinterConfigNeeded);
    // The handler for PrinterConfigNeeded stands first, so that this exception fails the test even
    // where it is itself a kind of ConstructionFailure.
    try {
        object.CreateCaps();
        ADD_FAILURE();
    } catch (const PrinterConfigNeeded&) {
        ADD_FAILURE() << "the capabilities answer with a plain construction failure";
    } catch (const ConstructionFailure&) {
    }
    ASSERT_NE(object.CreatePrinterConfig(false, false, false, false), nullptr);
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(name), plat::ERROR_SUCCESS);
    ASSERT_NE(object.CreatePrintSettings(Of(DefaultBytes(handle.get()))), nullptr);
    ASSERT_NE(object.CreateCaps(), nullptr);
    // The print settings and capabilities used the first configuration: they go with it, and
    // asking again needs the new one.
    ASSERT_NE(object.CreatePrinterConfig(false, false, true, false), nullptr);
    ASSERT_NE(object.CreatePrintSettings(Of(DefaultBytes(handle.get()))), nullptr);
}

// A printer last used with an older driver: making its configuration converts the presets stored
// in the old form (from version 2.90 on) and records this driver's version for the printer, so
// that the upgrade is not made again.
TEST_F(DmDataModelObject, APrinterConfigurationAfterAnUpgradeConvertsThePresetsOnce)
{
    // The stored numbers turned into names: id 1 becomes SORT_BY_PAGE and pageOrder 1 becomes
    // BACK_TO_FRONT, while collate stays 1.
    const std::wstring converted = L"<id>SORT_BY_PAGE</id><collate>1</collate><pageOrder>BACK_TO_FRONT</pageOrder>";
    // In the first row the preset is converted, but the printer's version stays at 2.90, still
    // behind the driver's 3.00, so an upgrade is still reported. In the second row 2.20 lies below
    // 2.90: the preset keeps its old form, the version moves up to 2.21.0, and nothing more is
    // needed.
    const struct {
        const char* what;
        const wchar_t* driverVersion;
        const wchar_t* printerVersion;
        bool presetConverted;
        const wchar_t* printerVersionAfter; // never lowered
        bool neededAfter;
    } rows[] = {
        { "from 2.90", L"3.00", L"2.90", true, L"2.90", true },
        { "from an older version", L"2.21.0", L"2.20", false, L"2.21.0", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring name = AddModelPrinter(L"TC52");
        {
            // The versions are written in a scope of their own, before the data model exists. The
            // assertion at its end confirms the starting state the case depends on.
            DriverVersionService versions(name.c_str());
            versions.setDriverVersion(row.driverVersion);
            versions.setPrinterVersion(row.printerVersion);
            versions.setUpgradeInfo(true);
            ASSERT_TRUE(versions.isUpgradeNeeded());
        }
        RegistryCustomPresetsService store(name.c_str(), nullptr);
        TaggedRegistryValue old(L"old");
        old.SetInt(L"id", 1);
        old.SetBool(L"collate", 1);
        old.SetInt(L"pageOrder", 1);
        store.SavePreset(2, old);
        // Reads the store anew on each call, so the same lambda gives the text before and after
        // the configuration. Empty text means that no preset named "old" was found.
        const auto packed = [&] {
            for (const auto& record : store.LoadPresets(2)) {
                if (record->GetName() == L"old") {
                    return record->GetPackedText();
                }
            }
            return std::wstring();
        };
        const std::wstring before = packed();
        // Were the two texts equal from the start, the comparison after the configuration could
        // not tell a conversion from none.
        ASSERT_NE(before, converted);

        DataModel object(name.c_str());
        ASSERT_NE(object.CreatePrinterConfig(false, false, false, false), nullptr);
        EXPECT_EQ(packed(), row.presetConverted ? converted : before);
        // A second service object, made after the configuration, so that its answers cannot come
        // from the state of the first.
        DriverVersionService after(name.c_str());
        EXPECT_EQ(after.getPrinterVersion(), row.printerVersionAfter);
        EXPECT_EQ(after.isUpgradeNeeded(), row.neededAfter);
    }
}

} // namespace
