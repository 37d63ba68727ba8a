// The generated classes of the settings document: ids and names, the default tree,
// optional values, special values, string settings, child setters and deep copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dm/Binding.h"
#include "plat/Text.h"

using namespace LtXmlLib20;
using dm::CClassFactory;
using dm::CEnumerations;

namespace {

// Must equal the namespace recorded in the class information, and also serves as the default
// namespace of the documents written inline below.
const std::wstring kNs = L"http://www.qelkpx2.org/schema/printerSettings";
// The clone test depends on what this document holds: a punch edge setting, a VRT mapping with at
// least one pair, two optional finishers and PORTRAIT as the default orientation. Replacing it
// with another model's document needs the same content.
const std::string kDocument = std::string(QEL_SOURCE_DIR) + "/data/printers/QW7000.xml";

// Runs the call and returns the message of an exception of type E or derived from it. Any other
// exception passes through and fails the test, so E also checks the type. If nothing is thrown,
// the marker text returned matches none of the expected messages, and the comparison fails
// readably.
template <class E = CLtException> std::wstring MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.GetMessageW();
    }
    return L"<no exception>";
}

// Class ids and the element or type names they stand for.
const wchar_t* const kClassNames[] = { nullptr, L"AlignmentSetting", L"AutomaticRotationBehaviorSetting",
    L"BackPanelOptionSetting", L"BindingSetting", L"BooleanOrNASetting", L"BooleanSetting", L"ColorFeelSetting",
    L"ColorModeSetting", L"CutMethodSetting", L"DestinationSetting", L"DrawingMethodSetting", L"editableSettings",
    L"EnhancedNumericSetting", L"finishing", L"FinishingPresetIDSetting", L"fixedSettings", L"FoldDepositSetting",
    L"FoldDirectionSetting", L"FontNameSetting", L"image", L"ImagePresetIDSetting", nullptr, L"JobPresetIDSetting",
    L"layout", L"LayoutPresetIDSetting", L"LegendPositionSetting", L"media", L"MediaDepositSetting",
    L"MediaPresetIDSetting", L"MediaSizeIDSetting", L"MediaSourceSetting", L"MediaTypeSetting",
    L"nonFoldableMediaTypes", L"nonTDTableMediaTypes", L"NumericSetting", L"VRTMediaTypeIDToMediaType",
    L"VRTMediaTypeMapping", L"optionalBindingElements", L"optionalFinishers", L"optionalFoldDeposits",
    L"OrientationSetting", L"original", L"PageOrderSetting", L"PageSizeIDSetting", L"PrintAreaSetting",
    L"PrintContentSetting", L"printerSettings", L"PrintQualitySetting", L"RenderingIntentSetting", L"ResolutionSetting",
    L"RGBInputProfileSetting", L"RotationSetting", L"ScaleStrategySetting", nullptr, L"SoftProofModeSetting",
    L"sorting", L"StampBehaviorSetting", L"StampContentSetting", L"StampFontColorSetting", L"StampFontSizeSetting",
    L"StampLocationSetting", L"StampPositionSetting", L"StringSetting", L"workflow" };

// Tells the named types from the elements by the ending. "RotationSetting" qualifies, while
// "editableSettings" does not, since its last seven letters are "ettings". The size test comes
// first because size() - 7 would wrap around for shorter names.
bool IsSettingType(const std::wstring& name)
{
    return name.size() > 7 && name.compare(name.size() - 7, 7, L"Setting") == 0;
}

// The object must be of a generated class: the result of the cast is dereferenced without a test.
const LtXmlLib20Data::CParentElementInfo* InfoOf(CXmlObjectBase* object)
{
    return CGeneratedClassInspector::GetClassInfo(*dynamic_cast<CXmlGeneratedClass*>(object));
}

// Returns a new root on each call, so a test may change the tree without affecting the others.
CSmartPtr<dm::CPrinterSettings> LoadShipped()
{
    CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    root->FromXmlFile(plat::FromUtf8(kDocument));
    return root;
}

} // namespace

// Reaches each class in three ways, by numeric id, by the root element's name and by xsi:type, and
// requires that they lead to the same C++ type.
TEST(SchemaClasses, EveryClassByIdByNameAndByType)
{
    // The table is indexed by class id: entry 0 is a filler and entries 1 to 64 are the ids. An
    // entry added or lost in the middle would shift all later names, and the size check catches
    // that at compile time.
    static_assert(sizeof(kClassNames) / sizeof(kClassNames[0]) == 65);
    // The documents parsed by name below are bare root elements such as <layout/>. With the
    // default context, missing children or empty lists would raise a validation error before the
    // type could be compared.
    CSerializationContext lenient;
    lenient.SetIgnoreMissingMandatoryElements(true);
    lenient.SetIgnoreInvalidCollectionCounts(true);
    int settingTypes = 0;
    for (int id = 1; id <= 64; ++id) {
        const auto classId = static_cast<CClassFactory::dm_Classes>(id);
        // Two ids in the range, 22 and 54, have no class. Creating them must throw, not return
        // null.
        if (!kClassNames[id]) {
            EXPECT_EQ(MessageOf([&] { CClassFactory::CreateClass(classId, L"x"); }), L"Unknown Class id") << id;
            continue;
        }
        const std::wstring name = kClassNames[id];
        SCOPED_TRACE(plat::ToUtf8(name));
        // The name "x" is deliberately unlike any class name: the object must take its element
        // name from the caller, while its class information keeps the schema name.
        CSmartPtr<CXmlObjectBase> byId = CClassFactory::CreateClass(classId, L"x");
        ASSERT_TRUE(byId);
        EXPECT_EQ(byId->GetElementName(), L"x");
        EXPECT_EQ(InfoOf(byId)->m_name, name);
        EXPECT_EQ(InfoOf(byId)->m_namespace, kNs);
        EXPECT_EQ(InfoOf(byId)->m_namedType, IsSettingType(name));
        EXPECT_EQ(CGeneratedClassInspector::GetClassAttributeInfo(*dynamic_cast<CXmlGeneratedClass*>(byId.Ptr()))[0],
            nullptr);

        // The loader of the library finds the class by the name of a document's root.
        CSmartPtr<CXmlObjectBase> byName
            = DataModelLib::CClassFactory::FromXml(L"<" + name + L" xmlns='" + kNs + L"'/>", lenient);
        {
            // typeid on a dereferenced object gives its dynamic type. Applied to the smart
            // pointers themselves, it would compare two equal pointer types and prove nothing.
            const auto& first = *byName.Ptr();
            const auto& second = *byId.Ptr();
            EXPECT_EQ(typeid(first), typeid(second));
        }

        // A type name in xsi:type chooses a setting class; element names choose nothing.
        std::unique_ptr<CXmlDocument> typed
            = CXmlDocument::LoadXml(L"<a xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'"
                                    L" xmlns:d='"
                    + kNs + L"' xsi:type='d:" + name + L"'/>",
                CSerializationContext::GetDefaultContext());
        // The element is called "a", so only the xsi:type attribute can decide the class. For a
        // name such as "layout", which is an element and not a type, the result is null.
        CSmartPtr<CXmlObjectBase> byType = CClassFactory::ISettingCreateObject(*typed->GetDocumentElement());
        EXPECT_EQ(bool(byType), IsSettingType(name));
        // This factory function must return null for each name, including the setting types that
        // the one above accepts.
        EXPECT_FALSE(CClassFactory::CSettingCreateObject(*typed->GetDocumentElement()));
        if (byType) {
            ++settingTypes;
            {
                const auto& first = *byType.Ptr();
                const auto& second = *byId.Ptr();
                EXPECT_EQ(typeid(first), typeid(second));
            }
            // An object made this way is named after its type, not after the element "a" it was
            // chosen for.
            EXPECT_EQ(byType->GetElementName(), name);
            EXPECT_TRUE(byType.DynamicCast<dm::ISetting>());
        }
    }
    // Of the 64 ids two are unused, which leaves 62 classes; 17 of them belong to elements and 45
    // to setting types.
    EXPECT_EQ(settingTypes, 45);
    CClassFactory::CleanMetaData();
}

// Creating the root alone builds the mandatory children at all levels, each under its element name
// and with its schema default. Optional children stay null, and the lists of supported values
// start empty.
TEST(SchemaClasses, ANewRootHoldsTheWholeDefaultTree)
{
    CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    CSmartPtr<dm::CEditableSettings> editable = root->GetEditableSettings();
    ASSERT_TRUE(editable);
    ASSERT_TRUE(root->GetFixedSettings());
    CSmartPtr<dm::CFinishing> finishing = editable->GetFinishing();
    // The punch edge setting is optional, so a new tree does not contain it.
    EXPECT_FALSE(finishing->GetBindingEdgeForPunchInMicrons());
    EXPECT_EQ(finishing->GetBackPanelOption()->GetElementName(), L"backPanelOption");
    EXPECT_EQ(finishing->GetFinishingPresetID()->GetDefaultValue(), CEnumerations::FINISHING_PRESET_ENUM_TOP_DELIVERED);
    EXPECT_EQ(finishing->GetMediaDeposit()->GetDefaultValue(), CEnumerations::MEDIA_DEPOSIT_ENUM_TDT);
    EXPECT_EQ(finishing->GetBinding()->GetDefaultValue(), CEnumerations::BINDING_ENUM_NONE);
    EXPECT_EQ(finishing->GetFoldDirection()->GetDefaultValue(), CEnumerations::FOLD_DIRECTION_ENUM_NOT_APPLICABLE);
    EXPECT_EQ(editable->GetMedia()->GetMediaPresetID()->GetDefaultValue(), CEnumerations::MEDIA_PRESET_ENUM_ANY_LOADED);
    EXPECT_EQ(editable->GetMedia()->GetMediaSource()->GetElementName(), L"mediaSource");
    EXPECT_EQ(editable->GetLayout()->GetAlignment()->GetDefaultValue(), CEnumerations::ALIGNMENT_ENUM_CENTER);
    EXPECT_EQ(editable->GetLayout()->GetRotation()->GetDefaultValue(), CEnumerations::ROTATION_ENUM_RO_0);
    EXPECT_EQ(editable->GetImage()->GetStampFontName()->GetElementName(), L"stampFontName");
    EXPECT_EQ(editable->GetImage()->GetRGBInputProfile()->GetSupportedValue()->GetCount(), 0);
    // A special value is absent at first, even though the setting that would carry it exists.
    EXPECT_FALSE(editable->GetImage()->GetResolutionInDpi()->IsValidSpecialValue());
    EXPECT_EQ(editable->GetWorkflow()->GetDestination()->GetSupportedValue()->GetMaxOccurs(), -1);
    EXPECT_EQ(editable->GetWorkflow()->GetBackchannelHTTPSMode()->GetSupportedValue()->GetMaxOccurs(), 2);
    EXPECT_EQ(editable->GetOriginal()->GetScalingOrientation()->GetElementName(), L"scalingOrientation");

    // Nothing of a new root can be written before its lists hold values; the first is sorting's.
    EXPECT_EQ(MessageOf<CLtValidationException>([&] { root->ToXml(); }),
        L"The Minimum number of [supportedValue] elements allowed in this collection is 1");
    // Ignoring the counts lets the same tree be written with its empty lists, so that the order
    // and the absence of elements can be seen in the text.
    CSerializationContext counts;
    counts.SetIgnoreInvalidCollectionCounts(true);
    const std::wstring xml = root->ToXml(counts);
    EXPECT_LT(xml.find(L"<jobPresetID>"), xml.find(L"<collate>"));
    // An optional child that is null leaves no trace in the output, not even an empty element.
    EXPECT_EQ(xml.find(L"bindingEdgeForPunchInMicrons"), std::wstring::npos);
    EXPECT_EQ(xml.find(L"optionalFinishers"), std::wstring::npos);
}

// Follows the optional values through absent, made valid, set, cleared and made valid again, then
// through writing and reading. The steps build on one object, so later expectations depend on the
// state left by earlier ones.
TEST(SchemaClasses, OptionalFixedValues)
{
    CSmartPtr<dm::CFixedSettings> fixed = dm::CFixedSettings::CreateInstance();
    // The lambdas refer to the object and run only in the loop after the document has been read.
    // They therefore show that reading a document without these elements leaves the values unset.
    const std::pair<std::function<void()>, const wchar_t*> absent[] = {
        { [&] { fixed->GetSpecialMediaSupported(); },
            L"The Property GetSpecialMediaSupported is not valid. SetSpecialMediaSupported must be called first" },
        { [&] { fixed->GetPrinterModelForEntireFamily(); },
            L"The Property GetPrinterModelForEntireFamily is not valid. SetPrinterModelForEntireFamily must be called "
            L"first" },
        { [&] { fixed->GetPrinterModelURL(); },
            L"The Property GetPrinterModelURL is not valid. SetPrinterModelURL must be called first" },
        { [&] { fixed->GetAccountingQTSCompliant(); },
            L"The Property GetAccountingQTSCompliant is not valid. SetAccountingQTSCompliant must be called first" },
        { [&] { fixed->GetMaxFoldableWidthInInch(); },
            L"The Property GetMaxFoldableWidthInInch is not valid. SetMaxFoldableWidthInInch must be called first" },
        { [&] { fixed->GetFoldProgramsSupport(); },
            L"The Property GetFoldProgramsSupport is not valid. SetFoldProgramsSupport must be called first" },
        { [&] { fixed->GetFoldDetailsSupport(); },
            L"The Property GetFoldDetailsSupport is not valid. SetFoldDetailsSupport must be called first" },
        { [&] { fixed->GetFallbackFinisherOnFoldOff(); },
            L"GetFallbackFinisherOnFoldOff is not valid. Call SetValidFallbackFinisherOnFoldOff(true), or "
            L"SetFallbackFinisherOnFoldOff(..) first" },
    };
    // A document with the sixteen mandatory values only.
    fixed->FromXml(L"<fixedSettings xmlns='" + kNs
        + L"'><QJTMajorTicketVersion>2</QJTMajorTicketVersion>"
          L"<QJTMinorTicketVersion>0</QJTMinorTicketVersion><QJTMediaSizeSubKeywordEncoding>USE_width"
          L"</QJTMediaSizeSubKeywordEncoding><QJTUserNameConvention>STANDARD</QJTUserNameConvention>"
          L"<printerModel>QW4000</printerModel><maxPrinterWidthInInch>36</maxPrinterWidthInInch>"
          L"<backchannelProtocol>NONE</backchannelProtocol><topMarginInMicrons>1</topMarginInMicrons>"
          L"<bottomMarginInMicrons>2</bottomMarginInMicrons><leftMarginInMicrons>3</leftMarginInMicrons>"
          L"<rightMarginInMicrons>4</rightMarginInMicrons><numberOfRolls>1</numberOfRolls><numberOfTrays>0</"
          L"numberOfTrays>"
          L"<destinationMode>INBOX_DISABLED</destinationMode><pivtrayNaming>NOT_APPLICABLE</pivtrayNaming>"
          L"<linesThickeningThresholdInMicrons>150</linesThickeningThresholdInMicrons></fixedSettings>");
    EXPECT_EQ(fixed->GetPrinterModel(), CEnumerations::PRINTER_MODEL_ENUM_QW4000);
    EXPECT_EQ(fixed->GetRightMarginInMicrons(), 4);
    // The messages are compared in full. The one for the fallback finisher is worded differently
    // from the others, so it cannot be built from a common pattern.
    for (const auto& [getter, message] : absent)
        EXPECT_EQ(MessageOf<CLtInvalidStateException>(getter), message);
    EXPECT_FALSE(fixed->IsValidFallbackFinisherOnFoldOff());
    // Absent groups are reported by a null pointer instead of an exception, so plain tests are
    // enough.
    EXPECT_FALSE(fixed->GetNonFoldableMediaTypes() || fixed->GetNonTDTableMediaTypes()
        || fixed->GetVRTMediaTypeMapping() || fixed->GetOptionalFinishers() || fixed->GetOptionalFoldDeposits()
        || fixed->GetOptionalBindingElements());

    // Marking a value valid without setting it makes it readable with its initial value: false
    // here, 0 for the width and TDT for the finisher.
    fixed->SetValidFoldProgramsSupport(true);
    EXPECT_FALSE(fixed->GetFoldProgramsSupport());
    fixed->SetValidMaxFoldableWidthInInch(true);
    EXPECT_EQ(fixed->GetMaxFoldableWidthInInch(), 0);
    fixed->SetValidFallbackFinisherOnFoldOff(true);
    EXPECT_EQ(fixed->GetFallbackFinisherOnFoldOff(), CEnumerations::MEDIA_DEPOSIT_ENUM_TDT);
    fixed->SetFoldDetailsSupport(true);
    // Marking a value valid that already is must not reset it, so the true set just before has to
    // survive.
    fixed->SetValidFoldDetailsSupport(true);
    EXPECT_TRUE(fixed->GetFoldDetailsSupport());
    // Marking it invalid discards the value: after true, invalid and valid again, the getter
    // returns false and not the earlier true.
    fixed->SetValidFoldDetailsSupport(false);
    EXPECT_FALSE(fixed->IsValidFoldDetailsSupport());
    fixed->SetValidFoldDetailsSupport(true);
    EXPECT_FALSE(fixed->GetFoldDetailsSupport());
    // The setter turns "\r\n" and a lone "\r" into "\n", as an XML parser does with line ends, and
    // leaves all spaces alone, including those at both ends.
    fixed->SetPrinterModelURL(L"  http://printer/ a\r\nb\rc  ");
    EXPECT_EQ(fixed->GetPrinterModelURL(), L"  http://printer/ a\nb\nc  ");
    // Strings are reset in the same way: the address set above is gone, and the value is empty.
    fixed->SetValidPrinterModelURL(false);
    fixed->SetValidPrinterModelURL(true);
    EXPECT_EQ(fixed->GetPrinterModelURL(), L"");

    // A list child takes its position's name; null removes it.
    CSmartPtr<dm::CNonFoldableMediaTypes> list = dm::CNonFoldableMediaTypes::CreateInstance(L"x");
    fixed->SetNonFoldableMediaTypes(list);
    EXPECT_EQ(list->GetElementName(), L"nonFoldableMediaTypes");
    // A group that is present but has no items is written as an empty element, which keeps it
    // distinct from a group that is absent.
    fixed->SetOptionalFinishers(dm::COptionalFinishers::CreateInstance(L"y"));
    EXPECT_NE(fixed->ToXml().find(L"<optionalFinishers/>"), std::wstring::npos);
    fixed->SetOptionalFinishers(nullptr);
    EXPECT_FALSE(fixed->GetOptionalFinishers());
    const std::wstring xml = fixed->ToXml();
    EXPECT_EQ(xml.find(L"optionalFinishers"), std::wstring::npos);
    // The width is still valid from the step above, so its 0 is written out. A zero does not count
    // as absent.
    EXPECT_NE(xml.find(L"<maxFoldableWidthInInch>0</maxFoldableWidthInInch>"), std::wstring::npos);
    // false is the schema default of these two: written as empty elements, read back as false.
    EXPECT_NE(xml.find(L"<foldProgramsSupport/>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<foldDetailsSupport/>"), std::wstring::npos);
    // An empty element must come back as present and false, not as absent. If reading confused the
    // two, the second writing would lose the elements and the texts would differ.
    CSmartPtr<dm::CFixedSettings> back = dm::CFixedSettings::CreateInstance();
    back->FromXml(xml);
    EXPECT_TRUE(back->IsValidFoldDetailsSupport());
    EXPECT_FALSE(back->GetFoldDetailsSupport());
    EXPECT_EQ(back->ToXml(), xml);
}

// The special value is an optional extra of these two settings. It is tested through its typed
// accessors and through AccessProperty, where index 3 addresses it, true reads and false writes.
TEST(SchemaClasses, SpecialValuesOfResolutionAndPrintContent)
{
    CSmartPtr<dm::CImage> image = dm::CImage::CreateInstance();
    CSmartPtr<dm::CResolutionSetting> resolution = dm::CResolutionSetting::CreateInstance();
    EXPECT_EQ(resolution->GetElementName(), L"ResolutionSetting");
    // Placing the setting in the image replaces its type name with the name of the position.
    image->SetResolutionInDpi(resolution);
    EXPECT_EQ(resolution->GetElementName(), L"resolutionInDpi");
    // The list needs at least one value, otherwise each ToXml call below would fail on the count.
    resolution->GetSupportedValue()->Add(CEnumerations::RES_ENUM_RES_AUTO);

    EXPECT_EQ(MessageOf<CLtInvalidStateException>([&] { resolution->GetSpecialValue(); }),
        L"The Property GetSpecialValue is not valid. SetSpecialValue must be called first");
    LtVariant v;
    // Reading an absent value by index gives an invalid variant, while the typed getter above
    // throws.
    CGeneratedClassInspector::AccessProperty(*resolution, 3, true, v);
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(resolution->ToXml().find(L"specialValue"), std::wstring::npos);
    // The expected text also fixes the place of the element, directly after defaultValue.
    resolution->SetSpecialValue(-1);
    EXPECT_NE(resolution->ToXml().find(L"<defaultValue>RES_AUTO</defaultValue>\n  <specialValue>-1</specialValue>"),
        std::wstring::npos);
    resolution->SetValidSpecialValue(true);
    EXPECT_EQ(resolution->GetSpecialValue(), -1);
    // Switching validity off and on again drops the -1, so the value starts over at 0.
    resolution->SetValidSpecialValue(false);
    resolution->SetValidSpecialValue(true);
    EXPECT_EQ(resolution->GetSpecialValue(), 0);

    CSmartPtr<dm::CPrintContentSetting> content = image->GetPrintContent();
    // Writing a variant by index both sets the value and makes it valid.
    v.SetI4(7);
    CGeneratedClassInspector::AccessProperty(*content, 3, false, v);
    EXPECT_EQ(content->GetSpecialValue(), 7);
    // Clone is called on the concrete setting but returned as the common interface. The special
    // value and the element name must both come along.
    CSmartPtr<dm::ISetting> clone = content->Clone();
    EXPECT_EQ(clone.DynamicCast<dm::CPrintContentSetting>()->GetSpecialValue(), 7);
    EXPECT_EQ(clone->GetElementName(), L"printContent");
    // Writing an invalid variant is the counterpart of reading one: it removes the value.
    v.SetInvalid();
    CGeneratedClassInspector::AccessProperty(*content, 3, false, v);
    EXPECT_FALSE(content->IsValidSpecialValue());
    // The colour mode setting has no special value, so the index accepted by the two settings
    // above is refused here.
    EXPECT_EQ(MessageOf([&] { CGeneratedClassInspector::AccessProperty(*image->GetColorMode(), 3, true, v); }),
        L"Unknown Property Index");
    EXPECT_EQ(
        MessageOf([&] { CGeneratedClassInspector::AccessProperty(*image, 17, true, v); }), L"Unknown Property Index");
}

// A string setting has a default value but no list of supported values, so index 1 is its only
// property. The test changes one object step by step, and then reads the type from documents.
TEST(SchemaClasses, StringSetting)
{
    CSmartPtr<dm::CStringSetting> text = dm::CStringSetting::CreateInstance();
    EXPECT_EQ(text->GetElementName(), L"StringSetting");
    EXPECT_EQ(text->GetDefaultValue(), L"");
    text->SetDefaultValue(L"  first\r\nsecond\rthird  ");
    EXPECT_EQ(text->GetDefaultValue(), L"  first\nsecond\nthird  ");

    LtVariant v;
    CGeneratedClassInspector::AccessProperty(*text, 1, true, v);
    EXPECT_EQ(v.GetString(), L"  first\nsecond\nthird  ");
    // Writing by index normalises line ends just like the typed setter: "a\r\nb" is stored as
    // "a\nb".
    v.SetString(L"a\r\nb");
    CGeneratedClassInspector::AccessProperty(*text, 1, false, v);
    EXPECT_EQ(text->GetDefaultValue(), L"a\nb");
    // Property indexes start at 1, so 0 is refused as well as the first index past the end.
    for (int bad : { 0, 2 })
        EXPECT_EQ(MessageOf([&] { CGeneratedClassInspector::AccessProperty(*text, bad, true, v); }),
            L"Unknown Property Index");

    CSmartPtr<dm::ISetting> clone = text->Clone();
    // The original is changed after cloning, so a clone that shared the string would show
    // "changed".
    text->SetDefaultValue(L"changed");
    EXPECT_EQ(clone.DynamicCast<dm::CStringSetting>()->GetDefaultValue(), L"a\nb");

    // A document of its own, and a setting element that names the type.
    CSmartPtr<CXmlObjectBase> root = DataModelLib::CClassFactory::FromXml(
        L"<StringSetting xmlns='" + kNs + L"'><defaultValue> kept  as is </defaultValue></StringSetting>");
    ASSERT_TRUE(root.DynamicCast<dm::CStringSetting>());
    // The spaces at the ends and the double space inside must survive reading; collapsing them
    // would change the user's text.
    EXPECT_EQ(root.DynamicCast<dm::CStringSetting>()->GetDefaultValue(), L" kept  as is ");
    CSmartPtr<CXmlObjectBase> typed = DataModelLib::CClassFactory::FromXml(L"<note xmlns='" + kNs
        + L"' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:d='" + kNs
        + L"' xsi:type='d:StringSetting'><defaultValue/></note>");
    ASSERT_TRUE(typed.DynamicCast<dm::CStringSetting>());
    // Through the loader the object keeps the name of the document's element and takes only its
    // class from xsi:type. The empty defaultValue is enough to satisfy the mandatory child.
    EXPECT_EQ(typed->GetElementName(), L"note");
    // Without a lenient context, leaving defaultValue out altogether is an error, unlike leaving
    // it empty.
    EXPECT_THROW(
        DataModelLib::CClassFactory::FromXml(L"<StringSetting xmlns='" + kNs + L"'/>"), CLtValidationException);
}

// Mandatory children can be replaced but not removed. A refused call must leave the old child in
// place, and an accepted one gives the new child the element name of its position.
TEST(SchemaClasses, ChildSettersRefuseNullAndRenameTheChild)
{
    CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    CSmartPtr<dm::CEditableSettings> editable = root->GetEditableSettings();
    const std::pair<std::function<void()>, const wchar_t*> nulls[] = {
        { [&] { root->SetFixedSettings(nullptr); }, L"fixedSettings" },
        { [&] { root->SetEditableSettings(nullptr); }, L"editableSettings" },
        { [&] { editable->SetSorting(nullptr); }, L"sorting" },
        { [&] { editable->GetImage()->SetColorMode(nullptr); }, L"colorMode" },
        { [&] { editable->GetMedia()->SetMediaSource(nullptr); }, L"mediaSource" },
        { [&] { editable->GetFinishing()->SetBinding(nullptr); }, L"binding" },
        { [&] { editable->GetLayout()->SetTrailingEdgeEnabled(nullptr); }, L"trailingEdgeEnabled" },
        { [&] { editable->GetOriginal()->SetPageSizeID(nullptr); }, L"pageSizeID" },
    };
    // These pointers are taken before the refused calls and compared afterwards, which shows that
    // the setters reject null before they touch the member.
    CSmartPtr<dm::CFixedSettings> fixed = root->GetFixedSettings();
    CSmartPtr<dm::CColorModeSetting> colorMode = editable->GetImage()->GetColorMode();
    for (const auto& [call, name] : nulls) {
        EXPECT_EQ(MessageOf<CLtInvalidParamException>(call),
            std::wstring(L"The Property [") + name + L"] is mandatory, it may node be NULL");
    }
    EXPECT_EQ(root->GetFixedSettings().Ptr(), fixed.Ptr());
    EXPECT_EQ(editable->GetImage()->GetColorMode().Ptr(), colorMode.Ptr());

    // An object of another class given through the runtime's path counts as null.
    LtVariant v;
    // Property 4 of the workflow is the destination, which a boolean setting cannot fill. The
    // error is therefore the same as for null, not a separate type error.
    v.SetXmlObject(dm::CBooleanSetting::CreateInstance());
    EXPECT_EQ(MessageOf<CLtInvalidParamException>(
                  [&] { CGeneratedClassInspector::AccessProperty(*editable->GetWorkflow(), 4, false, v); }),
        L"The Property [destination] is mandatory, it may node be NULL");

    CSmartPtr<dm::CBooleanSetting> collate = dm::CBooleanSetting::CreateInstance(L"x");
    editable->GetSorting()->SetCollate(collate);
    EXPECT_EQ(collate->GetElementName(), L"collate");
    // The punch edge is the contrast to the calls above: it is optional, so null is accepted and
    // removes it.
    CSmartPtr<dm::CNumericSetting> punch = dm::CNumericSetting::CreateInstance();
    editable->GetFinishing()->SetBindingEdgeForPunchInMicrons(punch);
    EXPECT_EQ(punch->GetElementName(), L"bindingEdgeForPunchInMicrons");
    editable->GetFinishing()->SetBindingEdgeForPunchInMicrons(nullptr);
    EXPECT_FALSE(editable->GetFinishing()->GetBindingEdgeForPunchInMicrons());
}

// First compares the text of both trees, then the identity of objects at several depths, and last
// changes the clone and looks at the source.
TEST(SchemaClasses, CloneOfALoadedDocumentSharesNothing)
{
    CSmartPtr<dm::CPrinterSettings> source = LoadShipped();
    CSmartPtr<dm::CPrinterSettings> clone = source->Clone();
    // Equal text at the start ensures that the difference found further down comes only from the
    // changes made to the clone.
    EXPECT_EQ(clone->ToXml(), source->ToXml());

    CSmartPtr<dm::CEditableSettings> a = source->GetEditableSettings();
    CSmartPtr<dm::CEditableSettings> b = clone->GetEditableSettings();
    // Different addresses are required for an ordinary child, an optional child and an item inside
    // a list, as each could be left shared on its own. The optional child must exist in the
    // source, since two null pointers would compare as equal.
    EXPECT_NE(a.Ptr(), b.Ptr());
    EXPECT_NE(a->GetFinishing()->GetBindingEdgeForPunchInMicrons().Ptr(),
        b->GetFinishing()->GetBindingEdgeForPunchInMicrons().Ptr());
    EXPECT_NE(source->GetFixedSettings()->GetVRTMediaTypeMapping()->GetVRTMediaTypeIDToMediaType()->Item(0).Ptr(),
        clone->GetFixedSettings()->GetVRTMediaTypeMapping()->GetVRTMediaTypeIDToMediaType()->Item(0).Ptr());
    // Three kinds of change are made to the clone only: a value is replaced, a list grows and a
    // list is emptied.
    b->GetOriginal()->GetOrientation()->SetDefaultValue(CEnumerations::ORIENTATION_ENUM_LANDSCAPE);
    b->GetMedia()->GetMediaSizeID()->GetSupportedValue()->Add(CEnumerations::FORMAT_ID_ENUM_A4);
    clone->GetFixedSettings()->GetOptionalFinishers()->GetOptionalFinisher()->Clear();
    // The source must keep its PORTRAIT default and, below, both optional finishers, although the
    // clone's list was cleared.
    EXPECT_EQ(a->GetOriginal()->GetOrientation()->GetDefaultValue(), CEnumerations::ORIENTATION_ENUM_PORTRAIT);
    EXPECT_NE(clone->ToXml(), source->ToXml());
    EXPECT_EQ(source->GetFixedSettings()->GetOptionalFinishers()->GetOptionalFinisher()->GetCount(), 2);

    // The copy constructor shares the children instead.
    CSmartPtr<dm::COriginal> shallow(new dm::COriginal(*a->GetOriginal()));
    // The same address in both objects means that a change to the orientation made through one is
    // seen through the other. Code that needs an independent tree has to call Clone.
    EXPECT_EQ(shallow->GetOrientation().Ptr(), a->GetOriginal()->GetOrientation().Ptr());
}
