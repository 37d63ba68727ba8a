// The default DEVMODE and the validation of a caller's DEVMODE, in the library's own process
// (printer handles are the module's own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <random>
#include <vector>

#include "DmTestSupport.h"
#include "dm/CEnumerations.h"
#include "dmtables/DevModeValueMaps.h"
#include "families/JobDevMode.h"
#include "model/DefaultDevMode.h"
#include "model/DevModeValidation.h"
#include "plat/Administrator.h"
#include "plat/DebugOutput.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "device/PivtrayConfig.h"
#include "registry/RegistryBackChannelService.h"
#include "registry/TaggedRegistryValue.h"
#include "units/FormatService.h"
#include "units/PageSizeFiltering.h"
#include "units/PaperSizeAlgorithm.h"

using namespace vexa;

namespace {

using E = dm::CEnumerations;

// A value of the model's document, read with xmllint (the first match of the path).
std::string DocumentValue(const dmtest::fs::path& document, const std::string& element, const std::string& child)
{
    // Matching on local-name() ignores the document's namespace, which a plain path would have to
    // declare. The XPath string() gives the text of the first match, or an empty string when
    // nothing matches.
    const std::string path = "string(//*[local-name()='" + element + "']/*[local-name()='" + child + "'][1])";
    std::string value
        = plat::test::CaptureShell("xmllint --xpath \"" + path + "\" '" + document.string() + "' 2>/dev/null");
    // The tool ends its output with a line break, which would spoil comparisons such as the one
    // with "true". The cast is needed because isspace is undefined for negative char values.
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}

// Gives the supported values in document order, which matters to the caller: the default page is
// the first one that fits. The output is split at line breaks and empty lines are dropped.
std::vector<std::string> DocumentValues(const dmtest::fs::path& document, const std::string& element)
{
    const std::string path = "//*[local-name()='" + element + "']/*[local-name()='supportedValue']/text()";
    const std::string text
        = plat::test::CaptureShell("xmllint --xpath \"" + path + "\" '" + document.string() + "' 2>/dev/null");
    std::vector<std::string> values;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty())
                values.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last value may come without a line break behind it, so the loop alone would lose it.
    if (!current.empty())
        values.push_back(current);
    return values;
}

// The handle returned by Open belongs to m_handle and lasts as long as the fixture holds it. A
// test that needs two printers at once opens the second through a PrinterHandle of its own.
class DmDevModeTest : public dmtest::DmTest {
protected:
    plat::HANDLE Open(const std::wstring& printer)
    {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result cannot do.
        EXPECT_EQ(m_handle.Open(printer), plat::ERROR_SUCCESS);
        return m_handle.get();
    }

    // Writes a flag for each group, not just for the ones switched on, so the stored filter is
    // complete. The groups are indexes into PageSizeFilterGroupNames: { 2 } stores 1 for the third
    // name and 0 for the others.
    static void StoreFilter(const std::wstring& printer, std::initializer_list<int> groups)
    {
        TaggedRegistryValue value(PageSizeFilterValueName);
        for (std::size_t group = 0; group < PageSizeFilterGroupNames.size(); ++group) {
            const bool on = std::find(groups.begin(), groups.end(), static_cast<int>(group)) != groups.end();
            value.SetBool(std::wstring(PageSizeFilterGroupNames[group]).c_str(), on ? 1 : 0);
        }
        WriteTaggedValue(printer.c_str(), nullptr, value);
    }

    plat::PrinterHandle m_handle;
};

class ShippedModelDefault : public DmDevModeTest, public ::testing::WithParamInterface<const wchar_t*> {
};

// The expected values are read from the same settings document the printer was installed with, by
// a separate tool, so the driver's own reading of the XML is checked against an independent one.
TEST_P(ShippedModelDefault, FollowsTheSettingsDocument)
{
    const dmtest::fs::path document = dmtest::ModelDocument(GetParam());
    const plat::HANDLE printer = Open(AddModelPrinter(GetParam()));
    PlotDevMode dm;
    // A pattern other than zero shows up any field the function leaves unwritten; the reserved
    // fields are expected to be 0 further down, which they can only be if they were set.
    std::memset(&dm, 0xA5, sizeof dm);
    SetDefPlotDevMode(printer, dm);

    // Header and constants.
    EXPECT_EQ(readTextField(dm.dmPublic.dmDeviceName), L"KPX2");
    EXPECT_EQ(dm.dmPublic.dmSpecVersion, 0x0401);
    EXPECT_EQ(dm.dmPublic.dmDriverVersion, 0x0400);
    EXPECT_EQ(dm.dmPublic.dmSize, 220);
    // 220 and 3780 make the 4000 bytes the DEVMODE declares. The private structure itself takes
    // 2404 of them, so the structure ends at byte 2624.
    EXPECT_EQ(dm.dmPublic.dmDriverExtra, 3780);
    EXPECT_EQ(dm.dmPublic.dmScale, 100);
    EXPECT_EQ(dm.dmPublic.dmDuplex, 1);
    EXPECT_EQ(dm.dmPublic.dmDefaultSource, 0);
    EXPECT_EQ(dm.signature, devmode::kSignature);
    // Checks the signature as bytes in memory, directly behind the 220 public ones. This ties down
    // both the byte order and the absence of padding between the two parts.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&dm) + 220, "OVRM", 4), 0);
    EXPECT_EQ(dm.version, 1u);
    EXPECT_EQ(dm.flags, 1u);
    EXPECT_EQ(dm.privateSize, 2404);
    EXPECT_EQ(dm.mirror, 9999u);
    EXPECT_EQ(dm.constant312, 5);
    EXPECT_EQ(dm.constant314, 2);
    EXPECT_EQ(dm.constant696, 22u);
    EXPECT_EQ(dm.colorAdjustment.caSize, 24);
    EXPECT_EQ(dm.colorAdjustment.caRedGamma, 10000);
    EXPECT_EQ(dm.reserved242, 0);
    EXPECT_EQ(dm.reserved436[0], 0);

    const int model = E::PRINTER_MODEL_ENUMFromString(
        plat::FromUtf8(DocumentValue(document, "fixedSettings", "printerModel")).c_str());
    // The two values differ in 0x10 alone, which is the DM_SCALE bit: only models that announce
    // scaling carry it.
    EXPECT_EQ(dm.dmPublic.dmFields, AnnouncesScale(model) ? 0x1891Fu : 0x1890Fu);

    // Values of the document's defaults.
    EXPECT_EQ(dm.dmPublic.dmCopies, std::stoi(DocumentValue(document, "copies", "defaultValue")));
    EXPECT_EQ(dm.dmPublic.dmCollate, DocumentValue(document, "collate", "defaultValue") == "true" ? 1 : 0);
    const bool color = DocumentValue(document, "colorMode", "defaultValue") == "COLOR";
    EXPECT_EQ(dm.dmPublic.dmColor, color ? 2 : 1);
    // Without colour, the settings that steer colour are cleared and do not take the document's
    // defaults.
    if (!color) {
        EXPECT_EQ(dm.colorFeel, 0u);
        EXPECT_EQ(dm.renderingIntent, 0u);
        EXPECT_EQ(dm.rgbInputProfile, 0u);
    }
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, dm.dmPublic.dmYResolution);
    // From micrometres to tenths of a millimetre by dividing by 100; a remainder is cut off, not
    // rounded.
    EXPECT_EQ(dm.maxPageWidthTenthMm,
        static_cast<plat::DWORD>(std::stoi(DocumentValue(document, "pageWidthInMicrons", "maxValue")) / 100));
    // A longer user name is cut to its first 20 characters.
    EXPECT_EQ(readTextField(dm.userName), vexa::GetWindowsUserName().substr(0, 20));

    // The image preset travels: the number written reads back as the document's default.
    const int imagePreset
        = E::IMAGE_PRESET_ENUMFromString(plat::FromUtf8(DocumentValue(document, "imagePresetID", "defaultValue")).c_str());
    EXPECT_EQ(DevModeImagePresetMap().FindReverse(static_cast<std::int32_t>(dm.imagePresetNumber)), imagePreset);

    // The page: the first supported ISO A or B format (no filter stored: those two groups).
    const StandardFormat* page = nullptr;
    // Repeats the choice of the default page outside the driver: go through the supported sizes in
    // document order and stop at the first one whose group is admitted.
    for (const std::string& text : DocumentValues(document, "pageSizeID")) {
        const int id = E::FORMAT_ID_ENUMFromString(plat::FromUtf8(text).c_str());
        // These two ids are passed over before the lookup, so GetFormat is not asked for them.
        if (id == 2 || id == 81)
            continue;
        if (FormatService::GetFormat(id).GetGroup() <= 1) {
            page = &FormatService::GetFormat(id);
            break;
        }
    }
    // Fatal, because the checks below dereference the page.
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), page->GetPortraitText());
    EXPECT_EQ(readTextField(dm.formName), page->GetPortraitText());
    // The paper number is the mapped media size plus 258. For A4 the map gives 7, hence the 265
    // expected in the filter test below.
    EXPECT_EQ(dm.dmPublic.dmPaperSize,
        static_cast<plat::SHORT>(*DevModeMediaSizeMap().FindForward(page->GetId()) + 258));
    // The public part counts in tenths of a millimetre and the private part in micrometres: A4 is
    // 2100 by 2970 here and 210000 by 297000 in pageWidth and pageLength.
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, static_cast<plat::SHORT>(page->GetSizeInMicrons().width / 100));
    EXPECT_EQ(dm.dmPublic.dmPaperLength, static_cast<plat::SHORT>(page->GetSizeInMicrons().length / 100));
    EXPECT_EQ(dm.pageWidth, static_cast<plat::LONG>(page->GetSizeInMicrons().width));
    EXPECT_EQ(dm.pageLength, static_cast<plat::LONG>(page->GetSizeInMicrons().length));
}

INSTANTIATE_TEST_SUITE_P(Dm, ShippedModelDefault,
    ::testing::Values(L"QW4000", L"QW7000", L"RCX700", L"RMX1050", L"TC52", L"TC76"),
    [](const auto& info) { return plat::ToUtf8(info.param); });

TEST_F(DmDevModeTest, DefaultPageFollowsTheStoredFilter)
{
    const std::wstring name = AddModelPrinter(L"TC52");
    // Group 2 admits the ANSI sizes, which TC52 supports from E down to A, so E is the first that
    // fits even though the ISO sizes are supported too.
    StoreFilter(name, { 2 });
    PlotDevMode dm;
    SetDefPlotDevMode(Open(name), dm);
    const StandardFormat& ansiE = FormatService::GetFormat(E::FORMAT_ID_ENUMFromString(L"E"));
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), ansiE.GetPortraitText());

    // Nothing admitted but CUSTOM: the document's default (A4).
    const std::wstring other = AddModelPrinter(L"TC52");
    StoreFilter(other, { 8 });
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(other), plat::ERROR_SUCCESS);
    // The same structure is used again, so the ANSI page of the first printer has to be
    // overwritten in full by the A4 values.
    SetDefPlotDevMode(handle.get(), dm);
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), L"A4 (210x297 mm)");
    EXPECT_EQ(readTextField(dm.formName), L"A4 (210x297 mm)");
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 265);
    EXPECT_EQ(dm.dmPublic.dmPaperWidth, 2100);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 2970);
    EXPECT_EQ(dm.pageWidth, 210000);
    EXPECT_EQ(dm.pageLength, 297000);
}

// A shipped document with some defaults replaced, written to the test's folder.
dmtest::fs::path DocumentVariant(const dmtest::fs::path& folder, const wchar_t* model,
    const std::vector<std::pair<std::string, std::string>>& defaults)
{
    // The document is edited as plain text and not parsed, which keeps everything but the replaced
    // defaults as shipped.
    std::ifstream in(dmtest::ModelDocument(model));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const auto& [element, value] : defaults) {
        // Looks for the bare opening tag, then for the first default behind it, so the element
        // must have a default of its own. When a search fails, the next one starts from npos and
        // fails too, so the test after the three covers a missing tag at any stage.
        const std::size_t at = text.find("<" + element + ">");
        const std::size_t begin = text.find("<defaultValue>", at);
        const std::size_t end = text.find("</defaultValue>", begin);
        if (at == std::string::npos || begin == std::string::npos || end == std::string::npos)
            throw std::runtime_error("no default of " + element);
        // The replaced stretch begins at the opening tag and stops before the closing one, so the
        // new text brings its own opening tag and no closing tag. For example,
        // "<defaultValue>COLOR" becomes "<defaultValue>GRAYSCALE".
        text.replace(begin, end - begin, "<defaultValue>" + value);
    }
    // Counts over the whole run, so each variant gets a file of its own and no printer sees its
    // document change under it.
    static int counter = 0;
    const dmtest::fs::path path = folder / ("variant" + std::to_string(++counter) + ".xml");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // printer is made from the path.
    std::ofstream(path) << text;
    return path;
}

TEST_F(DmDevModeTest, ConversionsOfTheDefaults)
{
    // Each row names a shipped model, the defaults to replace in its document and a check of the
    // resulting DEVMODE. Defaults that are not named keep the shipped value.
    struct Row {
        const char* what;
        const wchar_t* model;
        std::vector<std::pair<std::string, std::string>> defaults;
        std::function<bool(const PlotDevMode&)> check;
    };
    const Row rows[] = {
        { "automatic resolution, quality CHECK", L"TC52",
            { { "printQuality", "CHECK" }, { "resolutionInDpi", "RES_AUTO" } },
            [](const PlotDevMode& dm) {
                // With automatic resolution the private field keeps 999 while the public fields
                // get a real number, here 600 for the quality CHECK. In the next row there is no
                // quality to derive it from, and the public field shows 999 as well.
                return dm.dmPublic.dmPrintQuality == 600 && dm.dmPublic.dmYResolution == 600
                    && dm.resolutionInDpi == 999;
            } },
        { "automatic resolution, no quality", L"TC52",
            { { "printQuality", "NOT_APPLICABLE" }, { "resolutionInDpi", "RES_AUTO" } },
            [](const PlotDevMode& dm) { return dm.dmPublic.dmPrintQuality == 999 && dm.resolutionInDpi == 999; } },
        { "grayscale", L"TC52", { { "colorMode", "GRAYSCALE" } },
            [](const PlotDevMode& dm) {
                return dm.dmPublic.dmColor == 1 && dm.colorFeel == 0 && dm.renderingIntent == 0
                    && dm.rgbInputProfile == 0
                    && dm.colorMode == static_cast<plat::DWORD>(E::COLOR_MODE_ENUMFromString(L"GRAYSCALE"));
            } },
        { "lines thickening in full raster mode", L"QW4000",
            { { "linesThickening", "true" }, { "fullRasterMode", "true" } },
            [](const PlotDevMode& dm) {
                // Full raster mode takes the thickening threshold down to 0, although thickening
                // itself stays on. Without that mode the threshold is 150, as the next row
                // expects.
                return dm.linesThickening == 1 && dm.fullRasterMode == 1 && dm.linesThickeningThreshold == 0;
            } },
        { "lines thickening", L"QW4000", { { "linesThickening", "true" }, { "fullRasterMode", "false" } },
            [](const PlotDevMode& dm) { return dm.linesThickening == 1 && dm.linesThickeningThreshold == 150; } },
        { "landscape", L"TC52", { { "orientation", "LANDSCAPE" }, { "copies", "5" } },
            [](const PlotDevMode& dm) { return dm.dmPublic.dmOrientation == 2 && dm.dmPublic.dmCopies == 5; } },
    };
    for (const Row& row : rows) {
        plat::PrinterHandle handle;
        const auto document = DocumentVariant(m_root->path(), row.model, row.defaults);
        ASSERT_EQ(handle.Open(AddPrinter(document)), plat::ERROR_SUCCESS);
        PlotDevMode dm;
        SetDefPlotDevMode(handle.get(), dm);
        EXPECT_EQ(dm.signature, devmode::kSignature) << row.what;
        // The fallback for a document that cannot be loaded leaves the paper size at 0. Anything
        // else shows that the edited document was accepted, so a failing check points at the
        // conversion.
        EXPECT_NE(dm.dmPublic.dmPaperSize, 0) << row.what << ": the document was refused";
        EXPECT_TRUE(row.check(dm)) << row.what;
    }
}

TEST(DmDefaultFields, ScaleForSomeModels)
{
    // The models that do not announce scaling. Together with the next loop this tests both sides
    // of each border around 51 to 53: 50 and 54 do announce it.
    for (const int model : { 47, 51, 52, 53, 70 })
        EXPECT_FALSE(AnnouncesScale(model)) << model;
    for (const int model : { 48, 49, 50, 54, 60, 69 })
        EXPECT_TRUE(AnnouncesScale(model)) << model;
}

// The page fillers of a standard format: the page in tenths of a millimetre and micrometres, the
// scaling page in micrometres (as its readers take it) with its form name left alone.
TEST(DmDefaultFields, PagesFromAStandardFormat)
{
    using E = dm::CEnumerations;
    // A paper of 0 means that the row expects no particular number; it is then only compared
    // between the scaling page and the public part.
    struct Row {
        int format;
        plat::SHORT paper;
        plat::LONG width, length;
    } rows[] = {
        { E::FORMAT_ID_ENUM_A4, 265, 210000, 297000 },
        { E::FORMAT_ID_ENUM_A0, 0, 841000, 1189000 },
    };
    for (const Row& row : rows) {
        PlotDevMode dm {};
        // Written before the fillers run, so the check at the end of the loop can tell a name left
        // alone from one that was set or cleared.
        writeTextField(dm.scalingFormName, L"kept");
        // The scaling page is filled while the public paper size is still 0. Equal numbers
        // afterwards therefore mean that both fillers work out the same one, not that the first
        // copied the second.
        FillScalingPageFromFormat(dm, row.format);
        FillPageFromFormat(dm, row.format);
        EXPECT_EQ(dm.scalingPaperSize, dm.dmPublic.dmPaperSize) << row.format;
        if (row.paper) {
            EXPECT_EQ(dm.scalingPaperSize, row.paper);
        }
        EXPECT_EQ(dm.scalingPaperWidth, row.width) << row.format;
        EXPECT_EQ(dm.scalingPaperLength, row.length) << row.format;
        EXPECT_EQ(dm.pageWidth, row.width) << row.format;
        // The width appears in two units: A4 gives 210000 in the scaling page and 2100 in the
        // public part.
        EXPECT_EQ(dm.dmPublic.dmPaperWidth, row.width / 100) << row.format;
        EXPECT_EQ(readTextField(dm.scalingFormName), L"kept") << row.format;
    }
    PlotDevMode dm {};
    // CUSTOM has no fixed dimensions to fill in. The exception comes before the width is written,
    // which the next check confirms.
    EXPECT_THROW(FillScalingPageFromFormat(dm, E::FORMAT_ID_ENUM_CUSTOM), InvalidFormatID);
    EXPECT_EQ(dm.scalingPaperWidth, 0);
}

// The printer itself can be opened; it is just its settings file that does not exist. The failure
// is caught inside SetDefPlotDevMode and reported to the debug output, and the caller gets a fixed
// A0 default.
TEST_F(DmDevModeTest, FallbackWhenTheDocumentCannotBeLoaded)
{
    const plat::HANDLE printer = Open(AddPrinter(m_root->path() / "missing.xml"));
    // The capture has to exist before the call, or the message would be missed.
    plat::DebugOutputCapture debug;
    PlotDevMode dm;
    SetDefPlotDevMode(printer, dm);
    EXPECT_NE(debug.Joined().find(L"SetDefPlotDevMode catch(XmlManagerConstructionFailure&)"), std::wstring::npos);
    // This spelling, without parentheses, belongs to the fallback. Names from the format table
    // look like "A4 (210x297 mm)", so the text alone tells the two paths apart.
    EXPECT_EQ(readTextField(dm.dmPublic.dmFormName), L"A0 841x1189 mm");
    EXPECT_EQ(readTextField(dm.scalingFormName), L"A0 841x1189 mm");
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 0);
    EXPECT_EQ(dm.dmPublic.dmDefaultSource, 256);
    EXPECT_EQ(dm.dmPublic.dmPrintQuality, 300);
    EXPECT_EQ(dm.dmPublic.dmColor, 2);
    // The value without the DM_SCALE bit: with no document there is no model to ask about scaling.
    EXPECT_EQ(dm.dmPublic.dmFields, 0x1890Fu);
    EXPECT_EQ(dm.mirror, 9999u);
    EXPECT_EQ(dm.printerQuality, 9999u);
    EXPECT_EQ(dm.alignment, 4u);
    EXPECT_EQ(dm.xScalePercentage, 100.0f);
    EXPECT_EQ(dm.signature, devmode::kSignature);

    // No printer: nothing written.
    std::memset(&dm, 0x5A, sizeof dm);
    SetDefPlotDevMode(nullptr, dm);
    EXPECT_EQ(dm.dmPublic.dmSize, 0x5A5A);
}

TEST(DmColorAdjustment, LimitsAndRepairs)
{
    // The result is 1 when the structure was fine as given and 0 when something had to be
    // repaired. Each check looks at the value after the call, because the function corrects the
    // structure in place.
    struct Row {
        const char* what;
        std::function<void(plat::COLORADJUSTMENT&)> change;
        int result;
        std::function<bool(const plat::COLORADJUSTMENT&)> check;
    };
    // The rows sit on the limits: gamma 1343 is refused and 1344 kept, contrast -101 refused and
    // -100 kept. A single bad value goes back to its own default, but a wrong size resets the
    // structure as a whole, which is why the last row also expects its contrast of 50 to be gone.
    const Row rows[] = {
        { "default", [](auto&) {}, 1, [](const auto& ca) { return ca.caRedGamma == 10000; } },
        { "red gamma 1343", [](auto& ca) { ca.caRedGamma = 1343; }, 0,
            [](const auto& ca) { return ca.caRedGamma == 10000; } },
        { "red gamma 1344", [](auto& ca) { ca.caRedGamma = 1344; }, 1,
            [](const auto& ca) { return ca.caRedGamma == 1344; } },
        { "blue gamma 65001", [](auto& ca) { ca.caBlueGamma = 65001; }, 0,
            [](const auto& ca) { return ca.caBlueGamma == 10000; } },
        { "contrast -100", [](auto& ca) { ca.caContrast = -100; }, 1,
            [](const auto& ca) { return ca.caContrast == -100; } },
        { "contrast -101", [](auto& ca) { ca.caContrast = -101; }, 0,
            [](const auto& ca) { return ca.caContrast == 0; } },
        { "tint 101", [](auto& ca) { ca.caRedGreenTint = 101; }, 0,
            [](const auto& ca) { return ca.caRedGreenTint == 0; } },
        { "white 5999", [](auto& ca) { ca.caReferenceWhite = 5999; }, 0,
            [](const auto& ca) { return ca.caReferenceWhite == 10000; } },
        { "illuminant 9", [](auto& ca) { ca.caIlluminantIndex = 9; }, 0,
            [](const auto& ca) { return ca.caIlluminantIndex == 0; } },
        { "flags not examined", [](auto& ca) { ca.caFlags = 0xFFFF; }, 1,
            [](const auto& ca) { return ca.caFlags == 0xFFFF; } },
        { "size 23", [](auto& ca) { ca.caSize = 23; ca.caContrast = 50; }, 0,
            [](const auto& ca) { return ca.caSize == 24 && ca.caContrast == 0; } },
    };
    for (const Row& row : rows) {
        // A fresh default for each row, so that no change or repair carries over into the next.
        plat::COLORADJUSTMENT ca = DefaultColorAdjustment();
        row.change(ca);
        EXPECT_EQ(CheckColorAdjustment(&ca), row.result) << row.what;
        EXPECT_TRUE(row.check(ca)) << row.what;
    }
    EXPECT_EQ(CheckColorAdjustment(nullptr), 0);
}

// Validation on TC52 (A0-A4, ANSI E-A, CUSTOM; colour).
class DmValidationTest : public DmDevModeTest {
protected:
    // The base has to run first, since the printer is added to the environment it prepares. The
    // default is taken last, through the open handle, and serves the tests both as the starting
    // input and as the expected result.
    void SetUp() override
    {
        DmDevModeTest::SetUp();
        m_name = AddModelPrinter(L"TC52");
        m_printer = Open(m_name);
        SetDefPlotDevMode(m_printer, m_default);
    }

    // The whole 4000 bytes the DEVMODE declares.
    static std::vector<std::uint8_t> Bytes(const PlotDevMode& dm)
    {
        // The structure fills 2624 bytes and the rest stays zero. Passing the structure alone
        // would declare 4000 bytes but hold fewer, and such input is refused as a whole.
        std::vector<std::uint8_t> bytes(devmode::kTotalSize, 0);
        std::memcpy(bytes.data(), &dm, sizeof dm);
        return bytes;
    }

    // Builds a paper number as a caller would send it, with extra bits such as 0x800 for
    // landscape. The format must be known to the map, as the answer of the lookup is used
    // directly.
    static std::uint16_t PaperNumber(const wchar_t* format, std::uint16_t bits)
    {
        const int number = *DevModeMediaSizeMap().FindForward(E::FORMAT_ID_ENUMFromString(format));
        return PaperSizeAlgorithm::Instance().MakePaperNumber(static_cast<std::uint16_t>(number), bits);
    }

    std::wstring m_name;
    // Borrowed from the base's m_handle, which closes it; it must not be closed here.
    plat::HANDLE m_printer { nullptr };
    PlotDevMode m_default;
};

TEST_F(DmValidationTest, PublicAndPrivateFields)
{
    struct Row {
        const char* what;
        std::function<void(PlotDevMode&)> change;
        // The bits the validation is expected to answer. Not each rejected value has one: collate,
        // colour and orientation report their DM_ flag, whereas copies of 1000 are dropped
        // silently with a mask of 0.
        plat::DWORD mask;
        std::function<bool(const PlotDevMode& out, const PlotDevMode& def)> check;
    };
    // Compares the whole structure, including its last byte. The row that flips byte 2623
    // therefore expects both that the change goes unnoticed and that it does not reach the output.
    const auto unchanged = [](const PlotDevMode& out, const PlotDevMode& def) {
        return std::memcmp(&out, &def, sizeof out) == 0;
    };
    const Row rows[] = {
        { "the default itself", [](auto&) {}, 0, unchanged },
        { "copies 1000 dropped", [](auto& dm) { dm.dmPublic.dmCopies = 1000; }, 0,
            [](const auto& out, const auto& def) { return out.dmPublic.dmCopies == def.dmPublic.dmCopies; } },
        { "copies 5 taken", [](auto& dm) { dm.dmPublic.dmCopies = 5; }, 0,
            [](const auto& out, const auto&) { return out.dmPublic.dmCopies == 5; } },
        { "copies without their flag",
            [](auto& dm) {
                dm.dmPublic.dmCopies = 5;
                // A public value counts only with its flag in dmFields. The 5 is within range, but
                // without DM_COPIES the default stays.
                dm.dmPublic.dmFields &= ~plat::DM_COPIES;
            },
            0, [](const auto& out, const auto& def) { return out.dmPublic.dmCopies == def.dmPublic.dmCopies; } },
        { "collate 2", [](auto& dm) { dm.dmPublic.dmCollate = 2; }, plat::DM_COLLATE,
            [](const auto& out, const auto& def) { return out.dmPublic.dmCollate == def.dmPublic.dmCollate; } },
        { "colour 3", [](auto& dm) { dm.dmPublic.dmColor = 3; }, plat::DM_COLOR,
            [](const auto& out, const auto& def) { return out.dmPublic.dmColor == def.dmPublic.dmColor; } },
        { "colour 1 taken", [](auto& dm) { dm.dmPublic.dmColor = 1; }, 0,
            [](const auto& out, const auto&) { return out.dmPublic.dmColor == 1; } },
        { "default source without range test",
            [](auto& dm) { dm.dmPublic.dmDefaultSource = 7; dm.dmPublic.dmFields |= plat::DM_DEFAULTSOURCE; }, 0,
            [](const auto& out, const auto&) {
                // The default does not announce a paper source, so the flag in the output shows
                // that it was taken over together with the value.
                return out.dmPublic.dmDefaultSource == 7 && (out.dmPublic.dmFields & plat::DM_DEFAULTSOURCE);
            } },
        { "scale always taken", [](auto& dm) { dm.dmPublic.dmScale = 50; }, 0,
            [](const auto& out, const auto&) { return out.dmPublic.dmScale == 50; } },
        { "orientation 3 refused", [](auto& dm) { dm.dmPublic.dmOrientation = 3; }, plat::DM_ORIENTATION,
            [](const auto& out, const auto& def) { return out.dmPublic.dmOrientation == def.dmPublic.dmOrientation; } },
        { "landscape bit wins",
            [](auto& dm) {
                // The paper number says landscape and the orientation field says portrait; the
                // number wins.
                dm.dmPublic.dmPaperSize = static_cast<plat::SHORT>(PaperNumber(L"A3", 0x800));
                dm.dmPublic.dmOrientation = 1;
            },
            0,
            [](const auto& out, const auto&) {
                // The sizes keep the portrait measure even in landscape: A3 stays 2970 wide and
                // 420000 long, and the turn is expressed by the orientation alone. The paper
                // number also keeps its landscape bit.
                return out.dmPublic.dmOrientation == 2 && readTextField(out.dmPublic.dmFormName) == L"A3 (297x420 mm)"
                    && out.dmPublic.dmPaperWidth == 2970 && out.pageLength == 420000
                    && out.dmPublic.dmPaperSize == static_cast<plat::SHORT>(PaperNumber(L"A3", 0x800));
            } },
        { "free size wider than long",
            [](auto& dm) {
                // With paper size 0 the dimensions speak for themselves: 2970 wide and 2100 long
                // is landscape, which overrides the orientation of 1 sent with them.
                dm.dmPublic.dmPaperSize = 0;
                dm.dmPublic.dmPaperLength = 2100;
                dm.dmPublic.dmPaperWidth = 2970;
                dm.dmPublic.dmOrientation = 1;
            },
            0, [](const auto& out, const auto&) { return out.dmPublic.dmOrientation == 2; } },
        { "a number without a format, resolved by form name",
            [](auto& dm) {
                // Mapped numbers start at 258, so 257 names no format and the form name decides:
                // A1 with a width of 594000 micrometres.
                dm.dmPublic.dmPaperSize = 257;
                writeTextField(dm.dmPublic.dmFormName, L"A1 (594x841 mm)");
            },
            0,
            [](const auto& out, const auto&) {
                return readTextField(out.formName) == L"A1 (594x841 mm)" && out.pageWidth == 594000;
            } },
        { "an unknown custom number falls back to the offered page",
            [](auto& dm) {
                // Neither the number nor the name leads to a format here, so both ways of finding
                // a page have failed before the fallback applies.
                dm.dmPublic.dmPaperSize = 258 + 300;
                writeTextField(dm.dmPublic.dmFormName, L"nowhere");
            },
            0,
            [](const auto& out, const auto& def) {
                return readTextField(out.dmPublic.dmFormName) == readTextField(def.dmPublic.dmFormName);
            } },
        { "red gamma 1343 repaired", [](auto& dm) { dm.colorAdjustment.caRedGamma = 1343; }, kColorAdjustmentRepaired,
            [](const auto& out, const auto&) { return out.colorAdjustment.caRedGamma == 10000; } },
        { "red gamma 1344 kept", [](auto& dm) { dm.colorAdjustment.caRedGamma = 1344; }, 0,
            [](const auto& out, const auto&) { return out.colorAdjustment.caRedGamma == 1344; } },
        { "last byte not compared", [](auto& dm) { reinterpret_cast<std::uint8_t*>(&dm)[2623] ^= 0xFF; }, 0,
            unchanged },
        { "private fields carried",
            [](auto& dm) {
                // The flags are merged and not replaced: the default's 1 and the caller's 2 give
                // 3. The other private fields are taken over as sent.
                dm.stampFontSize = 3;
                dm.flags = 2;
                writeTextField(dm.stampText, L"DRAFT");
                dm.dmPublic.dmPrintQuality = 600;
            },
            0,
            [](const auto& out, const auto&) {
                return out.stampFontSize == 3u && readTextField(out.stampText) == L"DRAFT" && out.flags == 3u
                    && out.dmPublic.dmPrintQuality == 600;
            } },
        { "signature, version and form-name copy not carried",
            [](auto& dm) {
                // The font size is changed to show that the private part was accepted at all. The
                // constant nevertheless stays at 2, and the form name follows the page that was
                // chosen, not the text the caller put there.
                dm.stampFontSize = 3;
                dm.constant314 = 7;
                writeTextField(dm.formName, L"elsewhere");
            },
            0,
            [](const auto& out, const auto& def) {
                return out.stampFontSize == 3u && out.constant314 == 2
                    && readTextField(out.formName) == readTextField(def.formName);
            } },
        { "wrong signature ignored", [](auto& dm) { dm.signature = 0x12345678; dm.dmPublic.dmCopies = 5; }, 0,
            unchanged },
        { "wrong private version ignored", [](auto& dm) { dm.version = 2; dm.dmPublic.dmCopies = 5; }, 0,
            unchanged },
    };
    for (const Row& row : rows) {
        // Each input differs from the default just by the row's change, so a difference in the
        // output can be traced to it. With a wrong signature or private version even the public
        // copies of 5 are ignored.
        PlotDevMode input = m_default;
        row.change(input);
        // Left uninitialised, because the validation has to fill the structure completely.
        PlotDevMode output;
        EXPECT_EQ(ValidatePlotDevMode(m_printer, Bytes(input), &output, nullptr), row.mask) << row.what;
        EXPECT_TRUE(row.check(output, m_default)) << row.what;
    }
}

// The printer's own default DEVMODE lies over the driver's; one it cannot read is ignored.
TEST_F(DmValidationTest, ThePrintersOwnDefault)
{
    // Installs a printer with the TC52 document, so its driver default equals m_default apart from
    // what the stored DEVMODE adds. The driver name is derived from the printer's, which keeps the
    // two installations apart.
    auto install = [&](const std::wstring& name, std::vector<std::uint8_t> devMode) {
        plat::DriverInfo driver;
        driver.name = L"Driver of " + name;
        driver.driverPath = L"/opt/qel/qelkpx2.so";
        driver.dataFile = plat::FromUtf8(dmtest::ModelDocument(L"TC52").string());
        driver.configFile = L"/opt/qel/qelkpx2mui.so";
        plat::PrinterInfo printer;
        printer.name = name;
        printer.driverName = driver.name;
        printer.portName = L"FILE:";
        printer.devMode = std::move(devMode);
        // The override covers just the installation and is lifted straight after it, so the
        // validation runs without it.
        plat::SetAdministratorOverride(true);
        EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
        plat::SetAdministratorOverride(std::nullopt);
        plat::PrinterHandle handle;
        EXPECT_EQ(handle.Open(name), plat::ERROR_SUCCESS);
        return handle;
    };
    PlotDevMode own = m_default;
    own.dmPublic.dmCopies = 3;
    own.stampFontSize = 2;
    const plat::PrinterHandle printer = install(L"With a default", Bytes(own));
    PlotDevMode output;
    // With no input from the caller, the 3 copies and the font size of 2 can only come from the
    // printer's own default. This also shows that the private part of that default is used.
    EXPECT_EQ(ValidatePlotDevMode(printer.get(), {}, &output, nullptr), 0u);
    EXPECT_EQ(output.dmPublic.dmCopies, 3);
    EXPECT_EQ(output.stampFontSize, 2u);
    // The caller's DEVMODE comes last.
    PlotDevMode input = m_default;
    input.dmPublic.dmCopies = 4;
    EXPECT_EQ(ValidatePlotDevMode(printer.get(), Bytes(input), &output, nullptr), 0u);
    EXPECT_EQ(output.dmPublic.dmCopies, 4);

    std::vector<std::uint8_t> foreign(220, 0x11);
    const plat::WORD size = 220;
    const plat::WORD extra = 0;
    // Offsets 68 and 70 are dmSize and dmDriverExtra in the DEVMODEW layout. Declaring 220 and 0
    // matches the buffer, so it is not turned down for its length and its contents are looked at.
    std::memcpy(foreign.data() + 68, &size, 2);
    std::memcpy(foreign.data() + 70, &extra, 2);
    const plat::PrinterHandle other = install(L"With a foreign default", foreign);
    // The filler bytes also land in the public fields, so refusals of orientation, colour or
    // collation are tolerated. Any other bit fails the test.
    EXPECT_EQ(ValidatePlotDevMode(other.get(), {}, &output, nullptr) & ~(plat::DM_ORIENTATION | plat::DM_COLOR
                  | plat::DM_COLLATE),
        0u);
    EXPECT_EQ(output.signature, devmode::kSignature);
    EXPECT_EQ(output.stampFontSize, m_default.stampFontSize);
}

TEST_F(DmValidationTest, PrintableAreaWithTheStoredMargins)
{
    // The margins are in micrometres, like the page, and are stored under this printer's name,
    // where the validation finds them.
    RegistryBackChannelService(m_name.c_str(), nullptr).SetMargins({ 5000, 5000, 4000, 6000 });
    PlotDevMode input = m_default;
    // The area is computed with the page, when the public part differs from the default's.
    input.dmPublic.dmPaperSize = static_cast<plat::SHORT>(PaperNumber(L"A0", 0));
    input.dmPublic.dmCopies = 2;
    PrintableArea area {};
    PlotDevMode output;
    EXPECT_EQ(ValidatePlotDevMode(m_printer, Bytes(input), &output, &area), 0u);
    // Until the application asks for margins, the area is the full page and the stored margins
    // have no effect: A0 from 0, 0 to 841000, 1189000.
    const PrintableArea full { 841000, 1189000, 0, 0, 841000, 1189000 };
    EXPECT_EQ(std::memcmp(&area, &full, sizeof area), 0);

    input.applyMarginsInApplication = 1;
    EXPECT_EQ(ValidatePlotDevMode(m_printer, Bytes(input), &output, &area), 0u);
    // The edges move inwards: the left to 5000, the top to 4000, the right to 841000 - 5000 =
    // 836000 and the bottom to 1189000 - 6000 = 1183000. The page size in the first two fields
    // stays as it was.
    const PrintableArea reduced { 841000, 1189000, 5000, 4000, 836000, 1183000 };
    EXPECT_EQ(std::memcmp(&area, &reduced, sizeof area), 0);
}

TEST_F(DmValidationTest, MissingArgumentsAndShortInputs)
{
    PlotDevMode output;
    // The two functions answer missing arguments differently: ValidatePlotDevMode returns 0, while
    // ValidateDevModeInto reports all fields as refused. A caller cannot take 0 from the first as
    // proof that something was validated.
    EXPECT_EQ(ValidatePlotDevMode(nullptr, Bytes(m_default), &output, nullptr), 0u);
    EXPECT_EQ(ValidatePlotDevMode(m_printer, Bytes(m_default), nullptr, nullptr), 0u);
    EXPECT_EQ(ValidateDevModeInto(m_printer, {}, &output, nullptr), kAllFieldsRefused);
    EXPECT_EQ(ValidateDevModeInto(nullptr, Bytes(m_default), &output, nullptr), kAllFieldsRefused);

    // No input: the default.
    EXPECT_EQ(ValidatePlotDevMode(m_printer, {}, &output, nullptr), 0u);
    EXPECT_EQ(std::memcmp(&output, &m_default, sizeof output), 0);

    // A public part alone (an application's DEVMODE): its public fields count.
    std::vector<std::uint8_t> publicOnly(220);
    std::memcpy(publicOnly.data(), &m_default, 220);
    plat::DEVMODEW header;
    std::memcpy(&header, publicOnly.data(), sizeof header);
    // Without this the copy would still announce 3780 private bytes that are not there and would
    // be refused like the 300-byte input below. With 0, the declared size is exactly the 220 bytes
    // held.
    header.dmDriverExtra = 0;
    header.dmCopies = 4;
    std::memcpy(publicOnly.data(), &header, sizeof header);
    EXPECT_EQ(ValidatePlotDevMode(m_printer, publicOnly, &output, nullptr), 0u);
    EXPECT_EQ(output.dmPublic.dmCopies, 4);
    // The private part, which the input lacks, is filled from the driver's default.
    EXPECT_EQ(output.signature, devmode::kSignature);

    // Declaring more than it holds: refused as a whole.
    std::vector<std::uint8_t> lying(300);
    // The header still declares 220 + 3780 = 4000 bytes while 300 are there. The refusal is not
    // visible in the mask, which is 0; it shows in the output being the plain default.
    std::memcpy(lying.data(), &m_default, lying.size());
    EXPECT_EQ(ValidatePlotDevMode(m_printer, lying, &output, nullptr), 0u);
    EXPECT_EQ(std::memcmp(&output, &m_default, sizeof output), 0);
}

// Garbage of every size never leads outside the bytes given, and answers only known bits.
TEST_F(DmValidationTest, GarbageInputs)
{
    // A fixed seed repeats the same bytes in each run, so a failure reported by size and round can
    // be reproduced.
    std::mt19937 random(20261217);
    // Sizes lie on and around the borders: 220 for the public part, 2624 for the structure, 4000
    // for the declared total. None may be below 72, because the header fields written below reach
    // up to that byte.
    const std::size_t sizes[] = { 72, 100, 188, 219, 220, 221, 500, 2400, 2623, 2624, 4000 };
    constexpr plat::DWORD known = plat::DM_ORIENTATION | plat::DM_COLOR | plat::DM_COLLATE | kColorAdjustmentRepaired;
    for (const std::size_t size : sizes) {
        for (int round = 0; round < 8; ++round) {
            std::vector<std::uint8_t> input(size);
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(random());
            // Half of them declare sizes within the buffer, some keep the driver's signature.
            if (round % 2 == 0) {
                // Splits the buffer into sizes that add up to it: 500 bytes declare 220 and 280,
                // 100 bytes declare 100 and 0. Input like this passes the length check, so the
                // garbage gets further into the validation; the odd rounds keep random sizes.
                const plat::WORD publicSize = static_cast<plat::WORD>(std::min<std::size_t>(size, 220));
                const plat::WORD extra = static_cast<plat::WORD>(size - publicSize);
                std::memcpy(input.data() + 68, &publicSize, 2);
                std::memcpy(input.data() + 70, &extra, 2);
                const plat::WORD specVersion = 0x0401;
                std::memcpy(input.data() + 64, &specVersion, 2);
            }
            // Rounds 0 and 4 are also even, so the signature goes with matching sizes and the
            // random private fields get examined. The limit of 228 leaves room for the signature
            // and the version, 4 bytes each behind the public part.
            if (round % 4 == 0 && size >= 228) {
                std::memcpy(input.data() + 220, &devmode::kSignature, 4);
                std::memcpy(input.data() + 224, &devmode::kPrivateVersion, 4);
            }
            PlotDevMode output;
            const plat::DWORD mask = ValidatePlotDevMode(m_printer, input, &output, nullptr);
            // The mask may hold just the three DM_ flags and the repair bit, whatever the input
            // was.
            EXPECT_EQ(mask & ~known, 0u) << size << " " << round;
            EXPECT_EQ(output.signature, devmode::kSignature);
            EXPECT_EQ(output.dmPublic.dmSize, 220);
            // The check finds nothing left to repair, so a random colour adjustment was either
            // corrected or not taken over.
            EXPECT_EQ(CheckColorAdjustment(&output.colorAdjustment), 1) << size << " " << round;
        }
    }
}

} // namespace
