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

const std::wstring kNs = L"http://www.qelkpx2.org/schema/printerSettings";

// The descriptors of a generated object, up to the empty entry that ends them.
std::vector<const Info*> ChildrenOf(CXmlObjectBase& object)
{
    std::vector<const Info*> children;
    Info** infos = CGeneratedClassInspector::GetClassElementInfo(dynamic_cast<CXmlGeneratedClass&>(object));
    for (int i = 0; infos[i]; ++i)
        children.push_back(infos[i]);
    return children;
}

// The number of values of an enumeration, counted through its text converter.
int EnumerationSize(LtXmlLib20Data::EnumToStringFn toString)
{
    int count = 0;
    try {
        while (count < 1000) {
            toString(count);
            ++count;
        }
    } catch (const CLtInvalidValueException&) {
    }
    return count;
}

enum Content { Integer, Boolean, Text, Enumeration, Element };

struct FixedRow {
    int index;
    const wchar_t* name;
    bool mandatory;
    Content content;
    const wchar_t* schemaDefault; // null: none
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

struct ListRow {
    int classId;
    const wchar_t* element;
    const wchar_t* inner;
    bool ofElements; // the mapping's pairs; values of an enumeration otherwise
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

struct SettingTypeRow {
    const wchar_t* typeName;
    int classId;
    int listId;                  // of its value list
    int values;                  // of its enumeration
    int initDefault;             // set by Init
    const wchar_t* defaultText;  // its text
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

TEST(SchemaTables, FixedSettingsElement)
{
    CSmartPtr<dm::CFixedSettings> fixed = dm::CFixedSettings::CreateInstance();
    const std::vector<const Info*> children = ChildrenOf(*fixed);
    ASSERT_EQ(children.size(), std::size(kFixedSettings));
    int mandatory = 0;
    for (const FixedRow& row : kFixedSettings) {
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
            EXPECT_EQ(info.m_kind, row.mandatory ? Info::PrimMnd : Info::PrimOpt);
            EXPECT_EQ(info.m_itemType,
                row.content == Integer ? ItemType_i4 : row.content == Boolean ? ItemType_boolean : ItemType_string);
            EXPECT_EQ(info.m_whitespace, row.content == Text ? WhitespaceRule_Preserve : WhitespaceRule_Collapse);
            break;
        case Enumeration:
            EXPECT_EQ(info.m_kind, row.mandatory ? Info::EnumMnd : Info::EnumOpt);
            ASSERT_NE(info.m_toString, nullptr);
            if (row.values != 0) {
                EXPECT_EQ(EnumerationSize(info.m_toString), row.values);
            }
            break;
        case Element:
            EXPECT_EQ(info.m_kind, Info::ClsOpt);
            EXPECT_EQ(info.m_classId, row.values);
            break;
        }
    }
    EXPECT_EQ(mandatory, 16);
    for (const ListRow& row : kFixedLists) {
        SCOPED_TRACE(plat::ToUtf8(row.element));
        CSmartPtr<CXmlObjectBase> list
            = dm::CClassFactory::CreateClass(static_cast<dm::CClassFactory::dm_Classes>(row.classId), row.element);
        ASSERT_TRUE(list);
        const std::vector<const Info*> parts = ChildrenOf(*list);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0]->m_name, row.inner);
        EXPECT_EQ(parts[0]->m_kind, row.ofElements ? Info::ClsCol : Info::EnumCol);
        LtVariant collection;
        CGeneratedClassInspector::AccessProperty(dynamic_cast<CXmlGeneratedClass&>(*list), 1, true, collection);
        ASSERT_NE(collection.GetXmlCollection(), nullptr);
        const auto id = static_cast<dm::CClassFactory::dm_Classes>(row.collectionId);
        const CSmartPtr<CXmlCollectionBase> ofId = row.ofElements
            ? dm::CClassFactory::CreateClassCollection(id, row.inner, kNs, 0, -1)
            : dm::CClassFactory::CreateEnumCollection(id, row.inner, kNs, 0, -1);
        ASSERT_TRUE(ofId);
        {
            const auto& first = *collection.GetXmlCollection();
            const auto& second = *ofId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }
    }
    // A new element holds none of the optional children.
    EXPECT_FALSE(fixed->GetOptionalFinishers() || fixed->GetVRTMediaTypeMapping() || fixed->IsValidFoldDetailsSupport());
}

TEST(SchemaTables, LayoutElementAndItsSettingTypes)
{
    CSmartPtr<dm::CLayout> layout = dm::CLayout::CreateInstance(L"layout");
    const std::vector<const Info*> children = ChildrenOf(*layout);
    ASSERT_EQ(children.size(), std::size(kLayout));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(plat::ToUtf8(kLayout[i].first));
        EXPECT_EQ(children[i]->m_name, kLayout[i].first);
        EXPECT_EQ(children[i]->m_propertyIndex, static_cast<int>(i + 1));
        EXPECT_EQ(children[i]->m_kind, Info::ClsMnd);
        EXPECT_EQ(children[i]->m_classId, kLayout[i].second);
    }

    for (const SettingTypeRow& row : kLayoutSettingTypes) {
        SCOPED_TRACE(plat::ToUtf8(row.typeName));
        CSmartPtr<CXmlObjectBase> setting
            = dm::CClassFactory::CreateClass(static_cast<dm::CClassFactory::dm_Classes>(row.classId), row.typeName);
        ASSERT_TRUE(setting);
        EXPECT_EQ(CGeneratedClassInspector::GetClassInfo(dynamic_cast<CXmlGeneratedClass&>(*setting))->m_name,
            row.typeName);
        const std::vector<const Info*> parts = ChildrenOf(*setting);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[0]->m_name, L"supportedValue");
        EXPECT_EQ(parts[0]->m_kind, Info::EnumCol);
        EXPECT_EQ(parts[1]->m_name, L"defaultValue");
        EXPECT_EQ(parts[1]->m_kind, Info::EnumMnd);
        EXPECT_EQ(parts[1]->m_hasDefault, row.schemaDefault != nullptr);
        if (row.schemaDefault) {
            EXPECT_EQ(parts[1]->m_default, row.schemaDefault);
        }
        ASSERT_NE(parts[1]->m_toString, nullptr);
        EXPECT_EQ(EnumerationSize(parts[1]->m_toString), row.values);

        // The value list is the class of the list id, empty after Init.
        LtVariant list;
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
        EXPECT_EQ(list.GetXmlCollection()->GetCount(), 0);

        // Init's default, read through the generic access path.
        LtVariant value;
        CGeneratedClassInspector::AccessProperty(dynamic_cast<CXmlGeneratedClass&>(*setting), 2, true, value);
        EXPECT_EQ(value.GetI4(), row.initDefault);
        EXPECT_STREQ(parts[1]->m_toString(value.GetI4()), row.defaultText);
    }
    EXPECT_EQ(layout->GetAlignment()->GetDefaultValue(), CEnumerations::ALIGNMENT_ENUM_CENTER);
}
