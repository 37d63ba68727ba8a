// Every typed setting built from each shipped printer model's settings document, compared with
// what xmllint reads in the document: allowed values in document order, default, range and
// special value.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "ShippedDocuments.h"
#include "devmode/DevMode.h"
#include "settings/FoldDetails.h"
#include "settings/SettingsFromDocument.h"
#include "settings/XmlManager.h"

using namespace settings_test;
using namespace vexa::document_settings;
using vexa::InvalidValue;

namespace {

// What a setting holds, in the document's texts.
struct Observed {
    std::vector<std::wstring> allowed;
    std::wstring defaultValue;
    std::optional<std::wstring> minimum;
    std::optional<std::wstring> maximum;
    std::optional<int> special;         // the setting's special value
    std::optional<int> documentSpecial; // the element's special value after the build
};

std::wstring Text(bool value)
{
    return value ? L"true" : L"false";
}

std::wstring Text(int value)
{
    return std::to_wstring(value);
}

std::wstring Text(float value)
{
    return value == std::floor(value) ? std::to_wstring(static_cast<long long>(value)) : std::to_wstring(value);
}

// A discrete setting: its lists as texts; every allowed value is accepted by setValue.
template <class S, class ToText>
Observed Discrete(S& setting, ToText toText)
{
    Observed observed;
    const auto allowed = setting.getAllowedValues();
    for (auto value : allowed)
        observed.allowed.push_back(toText(value));
    observed.defaultValue = toText(setting.getDefaultValue());
    for (auto value : allowed)
        setting.setValue(value);
    return observed;
}

template <class S>
Observed Boolean(S& setting)
{
    return Discrete(setting, [](bool value) { return Text(value); });
}

template <class T, class S>
Observed Enumeration(S& setting, const wchar_t* (*toString)(T))
{
    return Discrete(setting, [toString](T value) { return std::wstring(toString(value)); });
}

// A numeric setting: its bounds are accepted, one step outside them refused.
template <class S>
Observed Numeric(S& setting)
{
    Observed observed;
    observed.defaultValue = Text(setting.getDefaultValue());
    observed.minimum = Text(setting.getMinimum());
    observed.maximum = Text(setting.getMaximum());
    setting.setValue(setting.getMinimum());
    setting.setValue(setting.getMaximum());
    EXPECT_THROW(setting.setValue(setting.getMaximum() + 1), InvalidValue);
    EXPECT_THROW(setting.setValue(setting.getMinimum() - 1), InvalidValue);
    return observed;
}

template <class S, class Element>
Observed Special(S& setting, const Element& element)
{
    Observed observed = Numeric(setting);
    observed.special = setting.getSpecialValue();
    observed.documentSpecial = element->GetSpecialValue();
    return observed;
}

using Document = dm::CPrinterSettings;
using E = dm::CEnumerations;

struct Row {
    const char* setting;
    const char* element; // below "editableSettings"
    std::function<Observed(Document&)> build;
    const wchar_t* emptyDefault { L"" }; // what an empty "defaultValue" stands for
};

#define BOOL_ROW(Class, element)                                                                               \
    Row { #Class, element, [](Document& d) {                                                                   \
             auto s = Make##Class(d, false);                                                                    \
             return Boolean(*s);                                                                                \
         } }
#define ENUM_ROW(Class, element, ENUM)                                                                         \
    Row { #Class, element, [](Document& d) {                                                                   \
             auto s = Make##Class(d, static_cast<E::ENUM>(0));                                                  \
             return Enumeration(*s, &E::ENUM##ToString);                                                        \
         } }
#define NUMERIC_ROW(Class, element)                                                                            \
    Row { #Class, element, [](Document& d) {                                                                   \
             auto s = Make##Class(d, 0);                                                                        \
             return Numeric(*s);                                                                                \
         } }

const PlotDevMode& ZeroDevMode()
{
    static PlotDevMode devMode = [] {
        PlotDevMode d;
        std::memset(&d, 0, sizeof(d));
        return d;
    }();
    return devMode;
}

// The fold settings through the group, on a folder that can do everything.
template <class Pick>
Row FoldRow(const char* name, const char* element, Pick pick)
{
    return { name, element, [pick](Document& d) {
                vexa::FoldDetails group(LtXmlLib20::CSmartPtr<Document>(&d), { 2, true, true }, ZeroDevMode());
                return pick(group);
            } };
}

std::vector<Row> Rows()
{
    return {
        BOOL_ROW(Collate, "sorting/collate"),
        ENUM_ROW(PageOrder, "sorting/pageOrder", PAGEORDER_ENUM),
        NUMERIC_ROW(Copies, "workflow/copies"),
        BOOL_ROW(TicketGeneration, "workflow/ticketGeneration"),
        BOOL_ROW(UsePrinterDefaults, "workflow/usePrinterDefaults"),
        Row { "Destination", "workflow/destination",
            [](Document& d) {
                auto s = MakeDestination(d, E::DESTINATION_ENUM_INBOX_PLUS_PRINT, 2);
                return Enumeration(*s, &E::DESTINATION_ENUMToString);
            } },
        ENUM_ROW(SoftProofMode, "workflow/softProofMode", SOFT_PROOF_MODE_ENUM),
        ENUM_ROW(PageOrientation, "original/orientation", ORIENTATION_ENUM),
        ENUM_ROW(ScalingPageOrientation, "original/scalingOrientation", ORIENTATION_ENUM),
        ENUM_ROW(PrintArea, "original/printArea", PRINT_AREA_ENUM),
        BOOL_ROW(ApplyMarginsInApplication, "original/applyMarginsInApplication"),
        ENUM_ROW(PreserveBorder, "original/preserveBorder", YES_NO_NA_ENUM),
        BOOL_ROW(LineThickening, "original/linesThickening"),
        BOOL_ROW(FullRasterMode, "original/fullRasterMode"),
        ENUM_ROW(LegendPosition, "original/legendPosition", LEGEND_POSITION_ENUM),
        ENUM_ROW(Rotation, "layout/rotation", ROTATION_ENUM),
        BOOL_ROW(Extra180rotation, "layout/extra180Rotation"),
        ENUM_ROW(AutomaticRotationBehavior, "layout/automaticRotationBehavior", AUTOMATIC_ROTATION_BEHAVIOR_ENUM),
        BOOL_ROW(Mirror, "layout/mirror"),
        BOOL_ROW(UseDefaultMirror, "layout/mirrorEnabled"),
        ENUM_ROW(ScaleStrategy, "layout/scaleStrategy", SCALE_STRATEGY_ENUM),
        Row { "ScaleX", "layout/xScalePercentage",
            [](Document& d) {
                auto s = MakeScaleX(d, 100.0f);
                return Numeric(*s);
            } },
        Row { "ExplicitAlignment", "layout/alignment",
            [](Document& d) {
                auto s = MakeExplicitAlignment(d, E::ALIGNMENT_ENUM_TOP);
                return Enumeration(*s, &E::ALIGNMENT_ENUMToString);
            },
            L"CENTER" },
        BOOL_ROW(AlignmentEnabled, "layout/alignmentEnabled"),
        Row { "ShiftH", "layout/horizontalShiftInMicrons",
            [](Document& d) {
                auto s = MakeShiftH(d, 0);
                return Special(*s, d.GetEditableSettings()->GetLayout()->GetHorizontalShiftInMicrons());
            } },
        Row { "ShiftV", "layout/verticalShiftInMicrons",
            [](Document& d) {
                auto s = MakeShiftV(d, 0);
                return Special(*s, d.GetEditableSettings()->GetLayout()->GetVerticalShiftInMicrons());
            } },
        BOOL_ROW(ShiftEnabled, "layout/shiftEnabled"),
        Row { "Cut (method)", "layout/cutMethod",
            [](Document& d) {
                auto s = MakeCut(d, E::CUT_METHOD_ENUM_STANDARD, 0);
                return Enumeration(*s, &E::CUT_METHOD_ENUMToString);
            } },
        Row { "Cut (length)", "layout/cutLengthInMicrons",
            [](Document& d) {
                auto s = MakeCut(d, E::CUT_METHOD_ENUM_STANDARD, 0);
                return Numeric(*s->getCutLength());
            } },
        Row { "LeadingEdge", "layout/leadingEdgeInMicrons",
            [](Document& d) {
                auto s = MakeLeadingEdge(d, 0);
                return Special(*s, d.GetEditableSettings()->GetLayout()->GetLeadingEdgeInMicrons());
            } },
        BOOL_ROW(LeadingEdgeEnabled, "layout/leadingEdgeEnabled"),
        Row { "TrailingEdge", "layout/trailingEdgeInMicrons",
            [](Document& d) {
                auto s = MakeTrailingEdge(d, 0);
                return Special(*s, d.GetEditableSettings()->GetLayout()->GetTrailingEdgeInMicrons());
            } },
        BOOL_ROW(TrailingEdgeEnabled, "layout/trailingEdgeEnabled"),
        Row { "Resolution", "image/resolutionInDpi",
            [](Document& d) {
                auto s = MakeResolution(d, E::RES_ENUM_RES_AUTO);
                Observed o = Enumeration(*s, &E::RES_ENUMToString);
                o.special = s->getSpecialValue();
                o.documentSpecial = d.GetEditableSettings()->GetImage()->GetResolutionInDpi()->GetSpecialValue();
                return o;
            } },
        ENUM_ROW(ColorMode, "image/colorMode", COLOR_MODE_ENUM),
        Row { "PrintContent", "image/printContent",
            [](Document& d) {
                auto s = MakePrintContent(d, static_cast<E::PRINT_CONTENT_ENUM>(0));
                Observed o = Enumeration(*s, &E::PRINT_CONTENT_ENUMToString);
                o.special = s->getSpecialValue();
                o.documentSpecial = d.GetEditableSettings()->GetImage()->GetPrintContent()->GetSpecialValue();
                return o;
            } },
        ENUM_ROW(QualityMode, "image/printQuality", PRINT_QUALITY_ENUM),
        ENUM_ROW(ColorFeel, "image/colorFeel", COLOR_FEEL_ENUM),
        ENUM_ROW(RenderingIntent, "image/renderingIntent", RENDERING_INTENT_ENUM),
        ENUM_ROW(RGBProfile, "image/RGBInputProfile", RGB_PROFILE_ENUM),
        BOOL_ROW(Stamp, "image/stamp"),
        ENUM_ROW(StampContent, "image/stampContent", STAMP_CONTENT_ENUM),
        ENUM_ROW(StampFontName, "image/stampFontName", FONT_NAME_ENUM),
        ENUM_ROW(StampFontSize, "image/stampFontSize", STAMP_FONT_SIZE_ENUM),
        ENUM_ROW(StampFontColor, "image/stampFontColor", STAMP_FONT_COLOR_ENUM),
        ENUM_ROW(StampPosition, "image/stampPosition", STAMP_POSITION_ENUM),
        ENUM_ROW(StampLocation, "image/stampLocation", STAMP_LOCATION_ENUM),
        ENUM_ROW(StampBehavior, "image/stampBehavior", STAMP_BEHAVIOR_ENUM),
        Row { "folderAssistant", "finishing/OFAOption",
            [](Document& d) {
                auto s = MakeFolderAssistant(d, E::YES_NO_NA_ENUM_NOT_APPLICABLE);
                return Enumeration(*s, &E::YES_NO_NA_ENUMToString);
            } },
        FoldRow("FoldMethod", "finishing/drawingMethod",
            [](vexa::FoldDetails& g) { return Enumeration(g.getFoldMethod(), &E::DRAWING_METHOD_ENUMToString); }),
        FoldRow("FoldOption", "finishing/foldDirection",
            [](vexa::FoldDetails& g) { return Enumeration(g.getFoldOption(), &E::FOLD_DIRECTION_ENUMToString); }),
        FoldRow("FoldDeposit", "finishing/foldDeposit",
            [](vexa::FoldDetails& g) { return Enumeration(g.getFoldDeposit(), &E::FOLD_DEPOSIT_ENUMToString); }),
        FoldRow("Binding", "finishing/binding",
            [](vexa::FoldDetails& g) { return Enumeration(g.getBinding(), &E::BINDING_ENUMToString); }),
        FoldRow("BindingEdge", "finishing/bindingEdgeInMicrons",
            [](vexa::FoldDetails& g) { return Numeric(g.getBindingEdge()); }),
        FoldRow("FoldPacketWidth", "finishing/foldPacketWidthInMicrons",
            [](vexa::FoldDetails& g) { return Numeric(g.getFoldPacketWidth()); }),
        FoldRow("FoldPacketLength", "finishing/foldPacketLengthInMicrons",
            [](vexa::FoldDetails& g) { return Numeric(g.getFoldPacketLength()); }),
        FoldRow("UseDefaultPackageSize (fold details)", "finishing/useDefaultPackageSize",
            [](vexa::FoldDetails& g) { return Boolean(g.getUseDefaultPackageSize()); }),
    };
}

// What the document says of the element, as xmllint reads it.
Observed Expected(const fs::path& document, const Row& row)
{
    const XmlChildren element = ReadChildren(document, std::string("editableSettings/") + row.element);
    EXPECT_TRUE(element.present) << row.element;
    Observed expected;
    expected.allowed = element.All("supportedValue");
    expected.defaultValue = element.One("defaultValue").value_or(L"");
    if (expected.defaultValue.empty())
        expected.defaultValue = row.emptyDefault;
    expected.minimum = element.One("minValue");
    expected.maximum = element.One("maxValue");
    return expected;
}

// The special value the document gives, or 0 (empty element: the schema default 0; none: the
// family writes 0).
int ExpectedSpecial(const fs::path& document, const char* element)
{
    const auto text = ReadText(document, std::string("editableSettings/") + element + "/specialValue");
    return text && !text->empty() ? std::stoi(*text) : 0;
}

} // namespace

class ShippedDocumentSettings : public ::testing::TestWithParam<fs::path> {
protected:
    plat::test::TempRoot m_root;
};

TEST_P(ShippedDocumentSettings, EveryTypedSettingFollowsTheDocument)
{
    const fs::path path = GetParam();
    vexa::XmlManager manager(vexa::XmlManager::DataFile { path.wstring() });
    const auto document = manager.getPrinterSettings();
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.setting);
        Observed observed;
        ASSERT_NO_THROW(observed = row.build(*document));
        const Observed expected = Expected(path, row);
        EXPECT_EQ(observed.allowed, expected.allowed);
        EXPECT_EQ(observed.defaultValue, expected.defaultValue);
        EXPECT_EQ(observed.minimum, expected.minimum);
        EXPECT_EQ(observed.maximum, expected.maximum);
        if (observed.special) {
            EXPECT_EQ(*observed.special, ExpectedSpecial(path, row.element));
            EXPECT_EQ(observed.documentSpecial, observed.special);
        }
    }
}

// The vertical scale starts as the horizontal one when its special value is -1.
TEST_P(ShippedDocumentSettings, VerticalScale)
{
    const fs::path path = GetParam();
    vexa::XmlManager manager(vexa::XmlManager::DataFile { path.wstring() });
    const auto document = manager.getPrinterSettings();
    const int special = ExpectedSpecial(path, "layout/yScalePercentage");
    const XmlChildren from = ReadChildren(path, special == -1 ? "editableSettings/layout/xScalePercentage"
                                                               : "editableSettings/layout/yScalePercentage");
    auto scale = MakeScaleY(*document, 80.0f, 150.0f);
    EXPECT_EQ(scale->getValue(), special == -1 ? 150.0f : 80.0f);
    EXPECT_EQ(scale->getSpecialValue(), special);
    EXPECT_EQ(scale->getKind(), 0);
    EXPECT_EQ(Text(scale->getDefaultValue()), *from.One("defaultValue"));
    EXPECT_EQ(Text(scale->getMinimum()), *from.One("minValue"));
    EXPECT_EQ(Text(scale->getMaximum()), *from.One("maxValue"));
}

// The punch edge is optional: without it the group's setting has default and range 0.
TEST_P(ShippedDocumentSettings, BindingEdgeForPunch)
{
    const fs::path path = GetParam();
    vexa::XmlManager manager(vexa::XmlManager::DataFile { path.wstring() });
    vexa::FoldDetails group(manager.getPrinterSettings(), { 2, true, true }, ZeroDevMode());
    const XmlChildren element = ReadChildren(path, "editableSettings/finishing/bindingEdgeForPunchInMicrons");
    const auto& punch = group.getBindingEdgeForPunch();
    EXPECT_EQ(Text(punch.getDefaultValue()), element.One("defaultValue").value_or(L"0"));
    EXPECT_EQ(Text(punch.getMinimum()), element.One("minValue").value_or(L"0"));
    EXPECT_EQ(Text(punch.getMaximum()), element.One("maxValue").value_or(L"0"));
    const auto bindings = group.getBinding().getAllowedValues();
    const auto listed = ReadChildren(path, "editableSettings/finishing/binding").All("supportedValue");
    const bool punching = element.present && std::find(listed.begin(), listed.end(), L"PUNCHING") != listed.end();
    EXPECT_EQ(std::find(bindings.begin(), bindings.end(), E::BINDING_ENUM_PUNCHING) != bindings.end(), punching);
}

INSTANTIATE_TEST_SUITE_P(Models, ShippedDocumentSettings, ::testing::ValuesIn(ShippedDocuments()),
    [](const auto& info) { return info.param.stem().string(); });

namespace {

// A variant of the folding model's document, loaded.
LtXmlLib20::CSmartPtr<Document> Variant(const std::vector<std::pair<std::string, std::string>>& edits,
    const std::string& name)
{
    return vexa::loadPrinterSettings(WriteVariant(PrintersFolder() / "QW7000.xml", edits, name).wstring());
}

} // namespace

TEST(DocumentSettings, DestinationsFollowTheDestinationMode)
{
    plat::test::TempRoot root;
    using V = std::vector<E::DESTINATION_ENUM>;
    const auto all = Variant({}, "all.xml");
    const auto noPassword = Variant({ { "        <supportedValue>PASSWORD_PRINT</supportedValue>\n", "" } }, "nopw.xml");
    struct Row {
        int mode;
        bool password;
        E::DESTINATION_ENUM defaultValue;
        V allowed;
    } rows[] = {
        { 0, true, E::DESTINATION_ENUM_INBOX_PLUS_PRINT,
            { E::DESTINATION_ENUM_INBOX_PLUS_PRINT, E::DESTINATION_ENUM_PASSWORD_PRINT } },
        { 0, false, E::DESTINATION_ENUM_INBOX_PLUS_PRINT, { E::DESTINATION_ENUM_INBOX_PLUS_PRINT } },
        { 1, true, E::DESTINATION_ENUM_INBOX_ONLY, { E::DESTINATION_ENUM_INBOX_ONLY, E::DESTINATION_ENUM_PASSWORD_PRINT } },
        { 1, false, E::DESTINATION_ENUM_INBOX_ONLY, { E::DESTINATION_ENUM_INBOX_ONLY } },
        { 3, true, E::DESTINATION_ENUM_DIRECTPRINT_ONLY, { E::DESTINATION_ENUM_DIRECTPRINT_ONLY } },
        { 2, true, E::DESTINATION_ENUM_INBOX_PLUS_PRINT,
            { E::DESTINATION_ENUM_INBOX_PLUS_PRINT, E::DESTINATION_ENUM_INBOX_ONLY, E::DESTINATION_ENUM_DIRECTPRINT_ONLY,
                E::DESTINATION_ENUM_PASSWORD_PRINT } },
        { 2, false, E::DESTINATION_ENUM_INBOX_PLUS_PRINT,
            { E::DESTINATION_ENUM_INBOX_PLUS_PRINT, E::DESTINATION_ENUM_INBOX_ONLY,
                E::DESTINATION_ENUM_DIRECTPRINT_ONLY } },
    };
    for (const Row& r : rows) {
        auto destination = MakeDestination(*(r.password ? all : noPassword), E::DESTINATION_ENUM_PASSWORD_PRINT, r.mode);
        EXPECT_EQ(destination->getDefaultValue(), r.defaultValue) << r.mode << r.password;
        EXPECT_EQ(destination->getAllowedValues(), r.allowed) << r.mode << r.password;
        // A stored destination the mode does not allow gives way to the mode's default.
        const bool kept = std::find(r.allowed.begin(), r.allowed.end(), E::DESTINATION_ENUM_PASSWORD_PRINT)
            != r.allowed.end();
        EXPECT_EQ(destination->getValue(), kept ? E::DESTINATION_ENUM_PASSWORD_PRINT : r.defaultValue)
            << r.mode << r.password;
    }
}

TEST(DocumentSettings, SpecialValuesOfTheLayout)
{
    plat::test::TempRoot root;
    const std::string ySpecial = "\n        <specialValue>-1</specialValue>";
    struct Row {
        const char* what;
        std::string replacement; // of the vertical scale's special value
        float value;
        int special;
        float minimum;
    } rows[] = {
        { "-1: as the horizontal scale", ySpecial, 150.0f, -1, 10.0f },
        { "0: its own", "\n        <specialValue>0</specialValue>", 80.0f, 0, 20.0f },
        { "none: its own, and 0 in the document", "", 80.0f, 0, 20.0f },
    };
    for (const Row& r : rows) {
        const auto document = Variant({ { ySpecial, r.replacement },
                                          { "<yScalePercentage>\n        <minValue>10</minValue>",
                                              "<yScalePercentage>\n        <minValue>20</minValue>" } },
            "scale.xml");
        auto scale = MakeScaleY(*document, 80.0f, 150.0f);
        EXPECT_EQ(scale->getValue(), r.value) << r.what;
        EXPECT_EQ(scale->getSpecialValue(), r.special) << r.what;
        EXPECT_EQ(scale->getMinimum(), r.minimum) << r.what;
        EXPECT_EQ(document->GetEditableSettings()->GetLayout()->GetYScalePercentage()->GetSpecialValue(), r.special)
            << r.what;
        // A stored horizontal scale outside the range still stands.
        auto horizontal = MakeScaleX(*document, 5000.0f);
        EXPECT_EQ(horizontal->getValue(), 5000.0f);
        EXPECT_THROW(horizontal->setValue(5000.0f), InvalidValue);
    }
}
