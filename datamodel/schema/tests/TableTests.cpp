// The fixed settings element and the layout element with its setting types, written out here by
// hand row by row and compared with the generated classes' descriptors: a misreading shared by
// the generator's table and the XSD beside the tests fails here.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "dm/Binding.h"
#include "plat/Text.h"

using namespace LtXmlLib20;
using Info = LtXmlLib20Data::CElementInfo;
using dm::CEnumerations;

namespace {

// The namespace that the descriptors of the child elements are compared with. It is also handed to
// the collections built for comparison, so both sides of a check use the same text.
const std::wstring kNs = L"http://www.qelkpx2.org/schema/printerSettings";

// The descriptors of a generated object, up to the empty entry that ends them.
std::vector<const Info*> ChildrenOf(CXmlObjectBase& object)
{
    // The vector borrows the descriptors as raw pointers and nothing here frees them. An element
    // without children gives an empty vector.
    std::vector<const Info*> children;
    // The reference form of the cast throws std::bad_cast for an object that is not a generated
    // class, so a wrong type ends the test with a failure instead of yielding a null pointer.
    Info** infos = CGeneratedClassInspector::GetClassElementInfo(dynamic_cast<CXmlGeneratedClass&>(object));
    // The array carries no length. Its null entry is the one thing that stops the loop, so a table
    // without that entry would be read past its end.
    for (int i = 0; infos[i]; ++i)
        children.push_back(infos[i]);
    return children;
}

// The number of values of an enumeration, counted through its text converter.
int EnumerationSize(LtXmlLib20Data::EnumToStringFn toString)
{
    // The count is right for enumerations whose values run from 0 without gaps. With three values,
    // 0, 1 and 2 convert, 3 throws, and the result is 3; a gap would end the count early.
    int count = 0;
    try {
        // The limit ends the loop for a converter that never throws. It then reports 1000, which
        // matches no row of the tables, so the comparison fails instead of the test hanging.
        while (count < 1000) {
            // The text is discarded; what matters is whether the call throws. It has to come
            // before the increment, or the first invalid value would be counted too.
            toString(count);
            ++count;
        }
    } catch (const CLtInvalidValueException&) {
    }
    // Reached both after the exception and after the limit. An exception of a type unrelated to
    // CLtInvalidValueException is not caught here and goes on to the caller.
    return count;
}

// Selects the branch of the switch in the fixed settings test. The first three share one branch
// and differ there in item type and whitespace rule; the last two give the "values" column its
// meaning.
enum Content { Integer, Boolean, Text, Enumeration, Element };

// One expected child of "fixedSettings". The test looks the descriptor up by the row's own index,
// not by the row's place in the table.
struct FixedRow {
    // The property index, counted from 1. The descriptor sits one place lower in the vector, so
    // row 25, "nonFoldableMediaTypes", is compared with children[24]. A zero here would wrap to a
    // huge index.
    int index;
    const wchar_t* name;
    bool mandatory;
    Content content;
    // Null is itself an expectation: the descriptor must then report that it has no default. A
    // text must match the descriptor's default as written, such as "false" for a boolean.
    const wchar_t* schemaDefault; // null: none
    // Zero on an enumeration row turns off the count check, as for "printerModel". Rows of
    // primitive content leave it at zero and it is not read for them.
    int values;                   // enumeration values, or the class id of a child element
};

// "fixedSettings": 30 children, 16 of them mandatory.
const FixedRow kFixedSettings[] = {
    { 1, L"QJTMajorTicketVersion", true, Integer, nullptr, 0 },
    { 2, L"QJTMinorTicketVersion", true, Integer, nullptr, 0 },
    { 3, L"QJTMediaSizeSubKeywordEncoding", true, Enumeration, nullptr, 3 },
    { 4, L"QJTUserNameConvention", true, Enumeration, nullptr, 2 },
    { 5, L"printerModel", true, Enumeration, nullptr, 0 }, // the model list grows with the models
    { 6, L"specialMediaSupported", false, Boolean, nullptr, 0 },
    { 7, L"printerModelForEntireFamily", false, Boolean, L"false", 0 },
    { 8, L"printerModelURL", false, Text, nullptr, 0 },
    { 9, L"maxPrinterWidthInInch", true, Integer, nullptr, 0 },
    { 10, L"backchannelProtocol", true, Enumeration, nullptr, 5 },
    { 11, L"accountingQTSCompliant", false, Boolean, L"false", 0 },
    { 12, L"topMarginInMicrons", true, Integer, nullptr, 0 },
    { 13, L"bottomMarginInMicrons", true, Integer, nullptr, 0 },
    { 14, L"leftMarginInMicrons", true, Integer, nullptr, 0 },
    { 15, L"rightMarginInMicrons", true, Integer, nullptr, 0 },
    { 16, L"numberOfRolls", true, Integer, nullptr, 0 },
    { 17, L"numberOfTrays", true, Integer, nullptr, 0 },
    { 18, L"destinationMode", true, Enumeration, nullptr, 4 },
    { 19, L"pivtrayNaming", true, Enumeration, nullptr, 3 },
    { 20, L"linesThickeningThresholdInMicrons", true, Integer, nullptr, 0 },
    { 21, L"maxFoldableWidthInInch", false, Integer, nullptr, 0 },
    { 22, L"foldProgramsSupport", false, Boolean, L"false", 0 },
    { 23, L"foldDetailsSupport", false, Boolean, L"false", 0 },
    { 24, L"fallbackFinisherOnFoldOff", false, Enumeration, nullptr, 12 },
    { 25, L"nonFoldableMediaTypes", false, Element, nullptr, 33 },
    { 26, L"nonTDTableMediaTypes", false, Element, nullptr, 34 },
    { 27, L"VRTMediaTypeMapping", false, Element, nullptr, 37 },
    { 28, L"optionalFinishers", false, Element, nullptr, 39 },
    { 29, L"optionalFoldDeposits", false, Element, nullptr, 40 },
    { 30, L"optionalBindingElements", false, Element, nullptr, 38 },
};

// One wrapper element with a single repeated child. Both the wrapper and its collection are
// created by id, so a row ties two class ids to one pair of element names.
struct ListRow {
    int classId;
    const wchar_t* element;
    const wchar_t* inner;
    // Decides two things in the test: the expected kind of the inner child, and which of the two
    // collection factory functions builds the object to compare with.
    bool ofElements; // the mapping's pairs; values of an enumeration otherwise
    // The id of the collection class, not of the wrapper. Wrappers can share it: classes 33 and 34
    // both hold collection 87, which is also the value list of MediaTypeSetting further down.
    int collectionId;
};

// The six list children of "fixedSettings".
const ListRow kFixedLists[] = {
    { 33, L"nonFoldableMediaTypes", L"nonFoldableMediaType", false, 87 },
    { 34, L"nonTDTableMediaTypes", L"nonTDTableMediaType", false, 87 },
    { 39, L"optionalFinishers", L"optionalFinisher", false, 84 },
    { 40, L"optionalFoldDeposits", L"optionalFoldDeposit", false, 76 },
    { 38, L"optionalBindingElements", L"optionalBindingElement", false, 69 },
    { 37, L"VRTMediaTypeMapping", L"VRTMediaTypeIDToMediaType", true, 65 },
};

// "layout": 21 mandatory children of class type.
const std::pair<const wchar_t*, int> kLayout[] = {
    { L"layoutPresetID", 25 },
    { L"rotation", 52 },
    { L"extra180Rotation", 6 },
    { L"automaticRotationBehavior", 2 },
    { L"mirror", 6 },
    { L"mirrorEnabled", 6 },
    { L"scaleStrategy", 53 },
    { L"keepScalingAspectRatio", 6 },
    { L"xScalePercentage", 35 },
    { L"yScalePercentage", 13 },
    { L"alignment", 1 },
    { L"alignmentEnabled", 6 },
    { L"horizontalShiftInMicrons", 13 },
    { L"verticalShiftInMicrons", 13 },
    { L"shiftEnabled", 6 },
    { L"cutMethod", 9 },
    { L"cutLengthInMicrons", 35 },
    { L"leadingEdgeInMicrons", 13 },
    { L"leadingEdgeEnabled", 6 },
    { L"trailingEdgeInMicrons", 13 },
    { L"trailingEdgeEnabled", 6 },
};

// One setting type with a value list and a default. It keeps apart the default declared in the
// descriptor and the value a new object starts with, because the two are checked separately.
struct SettingTypeRow {
    const wchar_t* typeName;
    int classId;
    int listId;                  // of its value list
    int values;                  // of its enumeration
    // The number and the text below must name the same enumeration value, since the test converts
    // the number and compares the result. For AlignmentSetting, 4 converts to CENTER.
    int initDefault;             // set by Init
    const wchar_t* defaultText;  // its text
    // A null here does not mean the new object has no value. RotationSetting has no declared
    // default, yet a new one must still hold 0, which converts to RO_0.
    const wchar_t* schemaDefault; // of "defaultValue"; null: none
};

// The six enumerated setting types of the layout.
const SettingTypeRow kLayoutSettingTypes[] = {
    { L"LayoutPresetIDSetting", 25, 82, 10, 0, L"ONE_TO_ONE", nullptr },
    { L"RotationSetting", 52, 96, 10, 0, L"RO_0", nullptr },
    { L"AutomaticRotationBehaviorSetting", 2, 67, 2, 0, L"MEDIA_SAVING", nullptr },
    { L"ScaleStrategySetting", 53, 97, 4, 0, L"SCALE_CUSTOM", nullptr },
    { L"AlignmentSetting", 1, 66, 9, 4, L"CENTER", L"CENTER" },
    { L"CutMethodSetting", 9, 72, 4, 0, L"STANDARD", nullptr },
};

} // namespace

// Works in two stages: first the descriptors of the element itself, then its list classes, which
// are created on their own through the class factory because a new element does not hold them.
TEST(SchemaTables, FixedSettingsElement)
{
    CSmartPtr<dm::CFixedSettings> fixed = dm::CFixedSettings::CreateInstance();
    const std::vector<const Info*> children = ChildrenOf(*fixed);
    // Must stop the test on a mismatch, as the loop below indexes the vector by the row's number
    // without checking the range.
    ASSERT_EQ(children.size(), std::size(kFixedSettings));
    // Sums the flags of the table, not of the descriptors. As the loop compares the two row by
    // row, the total of 16 guards against a flag being changed in the table by mistake.
    int mandatory = 0;
    for (const FixedRow& row : kFixedSettings) {
        // Adds the element name to the messages of failures within this pass, as the checks
        // themselves would not say which row they belong to.
        SCOPED_TRACE(plat::ToUtf8(row.name));
        const Info& info = *children[static_cast<std::size_t>(row.index - 1)];
        EXPECT_EQ(info.m_name, row.name);
        EXPECT_EQ(info.m_namespace, kNs);
        EXPECT_EQ(info.m_propertyIndex, row.index);
        EXPECT_EQ(info.IsMandatory(), row.mandatory);
        EXPECT_FALSE(info.IsCollection());
        mandatory += row.mandatory ? 1 : 0;
        EXPECT_EQ(info.m_hasDefault, row.schemaDefault != nullptr);
        if (row.schemaDefault) {
            EXPECT_EQ(info.m_default, row.schemaDefault);
        }
        switch (row.content) {
        case Integer:
        case Boolean:
        case Text:
            // The kind encodes content and occurrence together, so this check and the one on
            // IsMandatory must agree on the same flag of the row.
            EXPECT_EQ(info.m_kind, row.mandatory ? Info::PrimMnd : Info::PrimOpt);
            EXPECT_EQ(info.m_itemType,
                row.content == Integer ? ItemType_i4 : row.content == Boolean ? ItemType_boolean : ItemType_string);
            // Blanks are kept in text content, as for "printerModelURL", and collapsed around
            // numbers and booleans.
            EXPECT_EQ(info.m_whitespace, row.content == Text ? WhitespaceRule_Preserve : WhitespaceRule_Collapse);
            break;
        case Enumeration:
            EXPECT_EQ(info.m_kind, row.mandatory ? Info::EnumMnd : Info::EnumOpt);
            // Has to stop the test on null, because the count below calls through this pointer.
            ASSERT_NE(info.m_toString, nullptr);
            if (row.values != 0) {
                EXPECT_EQ(EnumerationSize(info.m_toString), row.values);
            }
            break;
        case Element:
            // There is no mandatory variant in this branch: the six element rows are all optional.
            // A mandatory element row would need the kind chosen from the flag, as in the branches
            // above.
            EXPECT_EQ(info.m_kind, Info::ClsOpt);
            EXPECT_EQ(info.m_classId, row.values);
            break;
        }
    }
    EXPECT_EQ(mandatory, 16);
    for (const ListRow& row : kFixedLists) {
        SCOPED_TRACE(plat::ToUtf8(row.element));
        // The factory takes the id for the class and the name for the element, so a wrong id in
        // the row shows up below as a wrong inner name, kind or collection type.
        CSmartPtr<CXmlObjectBase> list
            = dm::CClassFactory::CreateClass(static_cast<dm::CClassFactory::dm_Classes>(row.classId), row.element);
        ASSERT_TRUE(list);
        const std::vector<const Info*> parts = ChildrenOf(*list);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->m_name, row.inner);
        EXPECT_EQ(parts[0]->m_kind, row.ofElements ? Info::ClsCol : Info::EnumCol);
        LtVariant collection;
        // Index 1 is the list's sole property. The call fills the variant with the collection the
        // wrapper already holds, so a null afterwards means that creating the wrapper did not
        // create its collection.
        CGeneratedClassInspector::AccessProperty(dynamic_cast<CXmlGeneratedClass&>(*list), 1, true, collection);
        ASSERT_NE(collection.GetXmlCollection(), nullptr);
        const auto id = static_cast<dm::CClassFactory::dm_Classes>(row.collectionId);
        // The reference object comes straight from the factory by collection id. It serves for the
        // type comparison below and is never attached to the list.
        const CSmartPtr<CXmlCollectionBase> ofId = row.ofElements
            ? dm::CClassFactory::CreateClassCollection(id, row.inner, kNs, 0, -1)
            : dm::CClassFactory::CreateEnumCollection(id, row.inner, kNs, 0, -1);
        ASSERT_TRUE(ofId);
        {
            // References are needed here: typeid on a reference to a polymorphic class gives the
            // type of the actual object, while typeid on the pointers would compare their declared
            // types and match for any two collections.
            const auto& first = *collection.GetXmlCollection();
            const auto& second = *ofId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }
    }
    // A new element holds none of the optional children.
    EXPECT_FALSE(fixed->GetOptionalFinishers() || fixed->GetVRTMediaTypeMapping() || fixed->IsValidFoldDetailsSupport());
}

// Checks the children by position, then creates the six setting classes directly by id, and ends
// with one value read through the typed getters of the layout itself.
TEST(SchemaTables, LayoutElementAndItsSettingTypes)
{
    CSmartPtr<dm::CLayout> layout = dm::CLayout::CreateInstance(L"layout");
    const std::vector<const Info*> children = ChildrenOf(*layout);
    // The loop uses one index for both the vector and the table, so unequal sizes must end the
    // test here.
    ASSERT_EQ(children.size(), std::size(kLayout));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(plat::ToUtf8(kLayout[i].first));
        EXPECT_EQ(children[i]->m_name, kLayout[i].first);
        // Positions count from 0 and property indexes from 1: "layoutPresetID" is 1 and
        // "trailingEdgeEnabled" is 21. The order of the table is therefore part of what is tested.
        EXPECT_EQ(children[i]->m_propertyIndex, static_cast<int>(i + 1));
        EXPECT_EQ(children[i]->m_kind, Info::ClsMnd);
        EXPECT_EQ(children[i]->m_classId, kLayout[i].second);
    }

    for (const SettingTypeRow& row : kLayoutSettingTypes) {
        SCOPED_TRACE(plat::ToUtf8(row.typeName));
        CSmartPtr<CXmlObjectBase> setting
            = dm::CClassFactory::CreateClass(static_cast<dm::CClassFactory::dm_Classes>(row.classId), row.typeName);
        ASSERT_TRUE(setting);
        // The name in the class information belongs to the type. The element name passed to the
        // factory happens to be the same text, but it is a separate value held by the object.
        EXPECT_EQ(CGeneratedClassInspector::GetClassInfo(dynamic_cast<CXmlGeneratedClass&>(*setting))->m_name,
            row.typeName);
        const std::vector<const Info*> parts = ChildrenOf(*setting);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0]->m_name, L"supportedValue");
        EXPECT_EQ(parts[0]->m_kind, Info::EnumCol);
        EXPECT_EQ(parts[1]->m_name, L"defaultValue");
        EXPECT_EQ(parts[1]->m_kind, Info::EnumMnd);
        // True for AlignmentSetting alone among these six rows.
        EXPECT_EQ(parts[1]->m_hasDefault, row.schemaDefault != nullptr);
        if (row.schemaDefault) {
            EXPECT_EQ(parts[1]->m_default, row.schemaDefault);
        }
        ASSERT_NE(parts[1]->m_toString, nullptr);
        EXPECT_EQ(EnumerationSize(parts[1]->m_toString), row.values);

        // The value list is the class of the list id, empty after Init.
        LtVariant list;
        // Index 1 is "supportedValue" and index 2 is "defaultValue", the order in which the two
        // descriptors were checked above.
        CGeneratedClassInspector::AccessProperty(dynamic_cast<CXmlGeneratedClass&>(*setting), 1, true, list);
        ASSERT_NE(list.GetXmlCollection(), nullptr);
        const CSmartPtr<CXmlCollectionBase> ofId = dm::CClassFactory::CreateEnumCollection(
            static_cast<dm::CClassFactory::dm_Classes>(row.listId), L"supportedValue", kNs, 1, -1);
        ASSERT_TRUE(ofId);
        {
            const auto& first = *list.GetXmlCollection();
            const auto& second = *ofId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }
        // The list starts empty even though the default already has a value, so a new setting does
        // not list its own default as supported.
        EXPECT_EQ(list.GetXmlCollection()->GetCount(), 0);

        // Init's default, read through the generic access path.
        LtVariant value;
        CGeneratedClassInspector::AccessProperty(dynamic_cast<CXmlGeneratedClass&>(*setting), 2, true, value);
        EXPECT_EQ(value.GetI4(), row.initDefault);
        // Compares the characters of the two texts; an equality check on plain character pointers
        // would compare addresses.
        EXPECT_STREQ(parts[1]->m_toString(value.GetI4()), row.defaultText);
    }
    // The same default as in the table, now reached through the child the layout created for
    // itself and compared with the named constant. It connects the numeric value 4 with that
    // constant.
    EXPECT_EQ(layout->GetAlignment()->GetDefaultValue(), CEnumerations::ALIGNMENT_ENUM_CENTER);
}

namespace {

// One expected child of a group. It holds no index: its position in the group's list stands for
// it, so a row moved or inserted shifts the expected index of those after it.
struct ChildRow {
    const wchar_t* name;
    int classId;
    // False for a single row, "bindingEdgeForPunchInMicrons" in "finishing". It selects the
    // expected kind and also whether a new parent must already contain the child.
    bool mandatory;
};

// A group and its children in order. A class id may occur under several names, such as 35 for
// "copies" and "pageWidthInMicrons", so names and ids have to be checked separately.
struct GroupRow {
    int classId;
    const wchar_t* element;
    std::vector<ChildRow> children;
};

// The document root, the editable settings and six of their groups (the layout is above).
const GroupRow kGroups[] = {
    { 47, L"printerSettings", { { L"editableSettings", 12, true }, { L"fixedSettings", 16, true } } },
    { 12, L"editableSettings",
        { { L"sorting", 56, true }, { L"workflow", 64, true }, { L"original", 42, true }, { L"media", 27, true },
            { L"layout", 24, true }, { L"image", 20, true }, { L"finishing", 14, true } } },
    { 56, L"sorting", { { L"jobPresetID", 23, true }, { L"collate", 6, true }, { L"pageOrder", 43, true } } },
    { 64, L"workflow",
        { { L"copies", 35, true }, { L"ticketGeneration", 6, true }, { L"usePrinterDefaults", 6, true },
            { L"destination", 10, true }, { L"softProofMode", 55, true }, { L"backchannelHTTPSMode", 5, true } } },
    { 42, L"original",
        { { L"pageSizeID", 44, true }, { L"scalingPageSizeID", 44, true }, { L"pageWidthInMicrons", 35, true },
            { L"pageLengthInMicrons", 35, true }, { L"orientation", 41, true }, { L"scalingOrientation", 41, true },
            { L"printArea", 45, true }, { L"applyMarginsInApplication", 6, true }, { L"preserveBorder", 5, true },
            { L"linesThickening", 6, true }, { L"fullRasterMode", 6, true }, { L"legendPosition", 26, true } } },
    { 27, L"media",
        { { L"mediaPresetID", 29, true }, { L"mediaSizeID", 30, true }, { L"mediaTypeID", 32, true },
            { L"mediaSource", 31, true } } },
    { 20, L"image",
        { { L"imagePresetID", 21, true }, { L"resolutionInDpi", 50, true }, { L"colorMode", 8, true },
            { L"printContent", 46, true }, { L"printQuality", 48, true }, { L"colorFeel", 7, true },
            { L"renderingIntent", 49, true }, { L"RGBInputProfile", 51, true }, { L"stamp", 6, true },
            { L"stampContent", 58, true }, { L"stampFontName", 19, true }, { L"stampFontSize", 60, true },
            { L"stampFontColor", 59, true }, { L"stampPosition", 62, true }, { L"stampLocation", 61, true },
            { L"stampBehavior", 57, true } } },
    { 14, L"finishing",
        { { L"finishingPresetID", 15, true }, { L"mediaDeposit", 28, true }, { L"drawingMethod", 11, true },
            { L"foldDirection", 18, true }, { L"backPanelOption", 3, true }, { L"foldDeposit", 17, true },
            { L"binding", 4, true }, { L"bindingEdgeInMicrons", 35, true },
            { L"bindingEdgeForPunchInMicrons", 35, false }, { L"foldPacketWidthInMicrons", 35, true },
            { L"foldPacketLengthInMicrons", 35, true }, { L"OFAOption", 5, true },
            { L"useDefaultPackageSize", 6, true } } },
};

struct EnumeratedTypeRow {
    const wchar_t* typeName;
    int classId;
    int listId;
    // With null the text conversions are skipped, but the default must still be the value 0.
    const wchar_t* initText; // the text of Init's default, value 0; null: not checked here
    // Raises the expected number of parts from two to three. It is set for ResolutionSetting and
    // PrintContentSetting.
    bool specialValue; // an optional "specialValue" after the default
    // Compared directly with the collection's maximum. BooleanOrNASetting is the one row with a
    // limit, 2.
    int maxCount; // of the value list; -1: none
};

// The enumerated setting types outside the layout.
const EnumeratedTypeRow kEnumeratedTypes[] = {
    { L"BooleanOrNASetting", 5, 105, L"NOT_APPLICABLE", false, 2 },
    { L"DestinationSetting", 10, 73, L"INBOX_PLUS_PRINT", false, -1 },
    { L"SoftProofModeSetting", 55, 98, L"ALWAYS", false, -1 },
    { L"JobPresetIDSetting", 23, 81, L"SORT_BY_SET", false, -1 },
    { L"PageOrderSetting", 43, 89, L"FRONT_TO_BACK", false, -1 },
    { L"PageSizeIDSetting", 44, 79, nullptr, false, -1 },
    { L"OrientationSetting", 41, 88, nullptr, false, -1 },
    { L"PrintAreaSetting", 45, 90, nullptr, false, -1 },
    { L"LegendPositionSetting", 26, 83, nullptr, false, -1 },
    { L"ImagePresetIDSetting", 21, 80, L"CUSTOM", false, -1 },
    { L"ResolutionSetting", 50, 94, L"RES_AUTO", true, -1 },
    { L"ColorModeSetting", 8, 71, L"COLOR", false, -1 },
    { L"PrintContentSetting", 46, 91, L"NOT_APPLICABLE", true, -1 },
    { L"PrintQualitySetting", 48, 92, L"NOT_APPLICABLE", false, -1 },
    { L"ColorFeelSetting", 7, 70, L"NOT_APPLICABLE", false, -1 },
    { L"RenderingIntentSetting", 49, 93, L"NOT_APPLICABLE", false, -1 },
    { L"RGBInputProfileSetting", 51, 95, L"NOT_APPLICABLE", false, -1 },
    { L"StampContentSetting", 58, 100, L"DRAFT", false, -1 },
    { L"FontNameSetting", 19, 78, L"ARIAL", false, -1 },
    { L"StampFontSizeSetting", 60, 102, L"10_PT", false, -1 },
    { L"StampFontColorSetting", 59, 101, L"Black", false, -1 },
    { L"StampPositionSetting", 62, 104, L"BOTTOM", false, -1 },
    { L"StampLocationSetting", 61, 103, L"INSIDE_PAGE", false, -1 },
    { L"StampBehaviorSetting", 57, 99, L"NONE", false, -1 },
    { L"BackPanelOptionSetting", 3, 68, L"NOT_APPLICABLE", false, -1 },
    { L"BindingSetting", 4, 69, L"NONE", false, -1 },
    { L"DrawingMethodSetting", 11, 74, L"NOT_APPLICABLE", false, -1 },
    { L"FinishingPresetIDSetting", 15, 75, L"TOP_DELIVERED", false, -1 },
    { L"FoldDepositSetting", 17, 76, L"NOT_APPLICABLE", false, -1 },
    { L"FoldDirectionSetting", 18, 77, L"NOT_APPLICABLE", false, -1 },
    { L"MediaDepositSetting", 28, 84, L"TDT", false, -1 },
    { L"MediaPresetIDSetting", 29, 85, L"ANY_LOADED", false, -1 },
    { L"MediaSizeIDSetting", 30, 79, L"ANY", false, -1 },
    { L"MediaTypeSetting", 32, 87, L"ANY", false, -1 },
    { L"MediaSourceSetting", 31, 86, L"ANY", false, -1 },
};

// Lets the tables hold class ids as plain numbers. No generated constant is named in the lookup,
// so a class that changed its number would be found as the wrong type.
CSmartPtr<CXmlObjectBase> Create(int classId, const wchar_t* name)
{
    return dm::CClassFactory::CreateClass(static_cast<dm::CClassFactory::dm_Classes>(classId), name);
}

// A primitive child: kind, item type, whitespace rule, default text; never nillable, never restricted.
void ExpectPrimitive(const Info& info, Info::Kind kind, ItemType type, const wchar_t* schemaDefault)
{
    // These checks do not stop at the first mismatch, so one call can report several wrong fields
    // and the caller goes on with its next part.
    EXPECT_EQ(info.m_kind, kind);
    EXPECT_EQ(info.m_namespace, kNs);
    EXPECT_EQ(info.m_itemType, type);
    EXPECT_EQ(info.m_whitespace, type == ItemType_string ? WhitespaceRule_Preserve : WhitespaceRule_Collapse);
    EXPECT_FALSE(info.m_nillable);
    EXPECT_EQ(info.m_hasDefault, schemaDefault != nullptr);
    if (schemaDefault) {
        EXPECT_EQ(info.m_default, schemaDefault);
    }
}

} // namespace

// For each group this compares the descriptors, then the child objects a new group contains, and
// last the behaviour at property indexes just outside the range.
TEST(SchemaTables, GroupsAndTheirChildren)
{
    for (const GroupRow& group : kGroups) {
        SCOPED_TRACE(plat::ToUtf8(group.element));
        CSmartPtr<CXmlObjectBase> object = Create(group.classId, group.element);
        ASSERT_TRUE(object);
        auto& generated = dynamic_cast<CXmlGeneratedClass&>(*object);
        const LtXmlLib20Data::CParentElementInfo* info = CGeneratedClassInspector::GetClassInfo(generated);
        EXPECT_EQ(info->m_name, group.element);
        // False here and true for the setting types below: a group's class information carries an
        // element name, a setting's carries the name of a type.
        EXPECT_FALSE(info->m_namedType);
        EXPECT_EQ(info->m_groupType, 0);
        EXPECT_EQ(info->m_textPropertyIndex, -1);
        const std::vector<const Info*> children = ChildrenOf(*object);
        ASSERT_EQ(children.size(), group.children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const ChildRow& row = group.children[i];
            SCOPED_TRACE(plat::ToUtf8(row.name));
            EXPECT_EQ(children[i]->m_name, row.name);
            EXPECT_EQ(children[i]->m_namespace, kNs);
            EXPECT_EQ(children[i]->m_propertyIndex, static_cast<int>(i + 1));
            EXPECT_EQ(children[i]->m_kind, row.mandatory ? Info::ClsMnd : Info::ClsOpt);
            EXPECT_EQ(children[i]->m_classId, row.classId);
            EXPECT_EQ(children[i]->m_xmlElementType, 0);
            // Init made the mandatory child, of the row's class and under the row's name; the optional one is absent.
            LtVariant child;
            // Reads the child of the new group by the same index its descriptor has, which shows
            // that the descriptor table and the property access agree on the order.
            CGeneratedClassInspector::AccessProperty(generated, static_cast<int>(i + 1), true, child);
            CXmlObjectBase* made = child.GetXmlObject();
            if (!row.mandatory) {
                EXPECT_EQ(made, nullptr);
                // The checks below use the child object, which is expected to be null for an
                // optional row.
                continue;
            }
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetElementName(), row.name);
            // A second object built from the row's id gives the expected type. The two are
            // different objects; their types are compared, not their contents.
            const CSmartPtr<CXmlObjectBase> ofId = Create(row.classId, row.name);
            const auto& first = *made;
            const auto& second = *ofId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }
        LtVariant none;
        // The two indexes next to the valid range. For "sorting", with three children, these are 0
        // and 4.
        for (int bad : { 0, static_cast<int>(children.size()) + 1 }) {
            try {
                CGeneratedClassInspector::AccessProperty(generated, bad, true, none);
                // Reached when the access did not throw. Without it a silently accepted index
                // would pass, as the check of the message sits in the handler.
                ADD_FAILURE() << bad;
            } catch (const CLtException& e) {
                EXPECT_EQ(e.GetMessageW(), L"Unknown Property Index");
            }
        }
    }
}

TEST(SchemaTables, EnumeratedSettingTypes)
{
    for (const EnumeratedTypeRow& row : kEnumeratedTypes) {
        SCOPED_TRACE(plat::ToUtf8(row.typeName));
        CSmartPtr<CXmlObjectBase> setting = Create(row.classId, row.typeName);
        ASSERT_TRUE(setting);
        auto& generated = dynamic_cast<CXmlGeneratedClass&>(*setting);
        const LtXmlLib20Data::CParentElementInfo* info = CGeneratedClassInspector::GetClassInfo(generated);
        EXPECT_EQ(info->m_name, row.typeName);
        EXPECT_TRUE(info->m_namedType);
        // The pointer form of the cast gives null for a class without the interface, so this is a
        // plain failed check; the reference form used for the clone below would throw.
        EXPECT_TRUE(dynamic_cast<dm::ISetting*>(setting.Ptr()));
        const std::vector<const Info*> parts = ChildrenOf(*setting);
        ASSERT_EQ(parts.size(), row.specialValue ? 3u : 2u);
        EXPECT_EQ(parts[0]->m_name, L"supportedValue");
        EXPECT_EQ(parts[0]->m_kind, Info::EnumCol);
        EXPECT_EQ(parts[1]->m_name, L"defaultValue");
        EXPECT_EQ(parts[1]->m_kind, Info::EnumMnd);
        EXPECT_FALSE(parts[1]->m_nillable);
        // These types declare no default in the descriptor, unlike AlignmentSetting in the layout.
        // The value 0 read further down comes from creating the object.
        EXPECT_FALSE(parts[1]->m_hasDefault);
        ASSERT_NE(parts[1]->m_toString, nullptr);
        ASSERT_NE(parts[1]->m_fromString, nullptr);
        if (row.specialValue) {
            EXPECT_EQ(parts[2]->m_name, L"specialValue");
            EXPECT_EQ(parts[2]->m_propertyIndex, 3);
            // The special value is an optional integer with the declared default "0", and it does
            // not use the enumeration's converters.
            ExpectPrimitive(*parts[2], Info::PrimOpt, ItemType_i4, L"0");
        }

        // The value list: the class of the list id, empty, at least one value and at most the row's maximum.
        LtVariant list;
        CGeneratedClassInspector::AccessProperty(generated, 1, true, list);
        CXmlCollectionBase* values = list.GetXmlCollection();
        ASSERT_NE(values, nullptr);
        const CSmartPtr<CXmlCollectionBase> ofId = dm::CClassFactory::CreateEnumCollection(
            static_cast<dm::CClassFactory::dm_Classes>(row.listId), L"supportedValue", kNs, 1, -1);
        {
            const auto& first = *values;
            const auto& second = *ofId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }
        EXPECT_EQ(values->GetCount(), 0);
        EXPECT_EQ(values->GetElementName(), L"supportedValue");
        EXPECT_EQ(values->GetNamespace(), kNs);
        // The minimum of 1 is a property of the list and is not enforced on creation, as the count
        // of 0 above shows.
        EXPECT_EQ(values->GetMinOccurs(), 1);
        EXPECT_EQ(values->GetMaxOccurs(), row.maxCount);

        // Init's default is value 0, and the default converts with the list's enumeration.
        LtVariant value;
        CGeneratedClassInspector::AccessProperty(generated, 2, true, value);
        EXPECT_EQ(value.GetI4(), 0);
        if (row.initText) {
            // Checks both directions of the conversion: for ResolutionSetting, 0 must give
            // RES_AUTO and RES_AUTO must give 0 again.
            EXPECT_STREQ(parts[1]->m_toString(0), row.initText);
            EXPECT_EQ(parts[1]->m_fromString(row.initText), 0);
        }
        EXPECT_EQ(setting->GetElementName(), row.typeName);
        // The clone must keep the element name given at creation, not just the type.
        EXPECT_EQ(dynamic_cast<dm::ISetting&>(*setting).Clone()->GetElementName(), row.typeName);
    }
}

// Covers the settings whose values are not enumerations: boolean, the two integer forms and
// string. Their parts are primitives, so most checks go through ExpectPrimitive.
TEST(SchemaTables, ScalarSettingKinds)
{
    CSmartPtr<dm::CBooleanSetting> boolean = dm::CBooleanSetting::CreateInstance();
    std::vector<const Info*> parts = ChildrenOf(*boolean);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->m_name, L"supportedValue");
    EXPECT_EQ(parts[0]->m_kind, Info::PrimCol);
    EXPECT_EQ(parts[1]->m_name, L"defaultValue");
    ExpectPrimitive(*parts[1], Info::PrimMnd, ItemType_boolean, nullptr);
    EXPECT_EQ(boolean->GetSupportedValue()->GetMinOccurs(), 1);
    // Two occurrences are enough to list both boolean values.
    EXPECT_EQ(boolean->GetSupportedValue()->GetMaxOccurs(), 2);
    EXPECT_EQ(boolean->GetSupportedValue()->GetElementName(), L"supportedValue");
    EXPECT_EQ(boolean->GetSupportedValue()->GetCount(), 0);
    EXPECT_FALSE(boolean->GetDefaultValue());

    // The names in property order. The shorter integer type is checked against the first three,
    // the longer one against all five.
    const wchar_t* const numeric[] = { L"minValue", L"maxValue", L"defaultValue", L"specialValue", L"specialValue0" };
    for (bool enhanced : { false, true }) {
        SCOPED_TRACE(enhanced);
        // Class 13 has the two special values and class 35 does not. The element name is arbitrary
        // because only the descriptors are read from this object.
        CSmartPtr<CXmlObjectBase> setting = Create(enhanced ? 13 : 35, L"x");
        parts = ChildrenOf(*setting);
        ASSERT_EQ(parts.size(), enhanced ? 5u : 3u);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(parts[i]->m_name, numeric[i]);
            EXPECT_EQ(parts[i]->m_propertyIndex, static_cast<int>(i + 1));
            // One position decides both expectations: the first three parts are mandatory without
            // a default, the last two optional with the default "0".
            ExpectPrimitive(*parts[i], i < 3 ? Info::PrimMnd : Info::PrimOpt, ItemType_i4, i < 3 ? nullptr : L"0");
        }
    }

    CSmartPtr<dm::CStringSetting> text = dm::CStringSetting::CreateInstance();
    parts = ChildrenOf(*text);
    // A string setting has no list of supported values, so the default is its first property here,
    // not its second as in the boolean and enumerated types.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->m_name, L"defaultValue");
    ExpectPrimitive(*parts[0], Info::PrimMnd, ItemType_string, nullptr);
}
