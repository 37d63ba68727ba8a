// The generated frame: factory, value lists, property access, copies and descriptors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dm/Binding.h"

using namespace LtXmlLib20;
using dm::CClassFactory;
using dm::CEnumerations;

namespace {

// The expected exception type must be given explicitly, as it can't be deduced from the call. An
// exception that isn't an E passes through and fails the test, so a matching message also proves
// the type.
template <class E>
std::wstring MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.GetMessageW();
    }
    return L"<no exception>";
}

const std::wstring kNs = L"http://www.qelkpx2.org/schema/printerSettings";

// Gets the list from the factory instead of constructing it directly, so that name, namespace and
// the two occurrence limits are set as in real use.
CSmartPtr<dm::CMEDIA_TYPE_ENUMCol> MediaList(std::initializer_list<int> values)
{
    CSmartPtr<CXmlCollectionBase> col = CClassFactory::CreateEnumCollection(
        CClassFactory::ClsName_CMEDIA_TYPE_ENUMCol, L"nonFoldableMediaType", kNs, 0, -1);
    // The factory returns the collection base class. The cast gives access to the typed Add and to
    // iteration.
    CSmartPtr<dm::CMEDIA_TYPE_ENUMCol> list = col.DynamicCast<dm::CMEDIA_TYPE_ENUMCol>();
    // Plain numbers are cast unchecked, which keeps the expected vectors below short.
    for (int v : values)
        list->Add(static_cast<CEnumerations::MEDIA_TYPE_ENUM>(v));
    return list;
}

// Copies the values as int, so a whole list can be compared, in order, with a literal vector.
std::vector<int> Values(const dm::CMEDIA_TYPE_ENUMCol& list)
{
    return std::vector<int>(list.begin(), list.end());
}

} // namespace

// Follows one list through inserts, refused positions and removals. Each step works on the result
// of the one before, so the order of the calls matters.
TEST(ValueLists, InsertReadAndRemoveByPosition)
{
    CSmartPtr<dm::CMEDIA_TYPE_ENUMCol> list = MediaList({ 1, 2 });
    // The position may equal the count, 2 here, which appends.
    list->AddAt(2, static_cast<CEnumerations::MEDIA_TYPE_ENUM>(3));
    EXPECT_EQ(Values(*list), (std::vector<int> { 1, 2, 3 }));
    // Later items move up: inserting 9 at 0 gives 9, 1, 2, 3, and inserting 8 at 1 then gives 9,
    // 8, 1, 2, 3.
    list->AddAt(0, static_cast<CEnumerations::MEDIA_TYPE_ENUM>(9));
    list->AddAt(1, static_cast<CEnumerations::MEDIA_TYPE_ENUM>(8));
    EXPECT_EQ(Values(*list), (std::vector<int> { 9, 8, 1, 2, 3 }));
    // With five items, 5 would still be a valid place to insert, so 6 is the first position
    // refused at the upper end. Reading and removing below already refuse 5.
    for (int bad : { -1, 6 }) {
        EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] {
            list->AddAt(bad, static_cast<CEnumerations::MEDIA_TYPE_ENUM>(0));
        }), L"Index out of range");
    }
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { list->Item(5); }), L"Index 5 is out of range, use 0 - 5");
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { list->Remove(5); }), L"Index 5 is out of range, use 0 - 5");
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { list->Item(-1); }), L"Index -1 is out of range, use 0 - 5");
    // The refused calls must not have changed the list.
    EXPECT_EQ(list->GetCount(), 5);
    list->Remove(0);
    // After the first removal the list is 8, 1, 2, 3, so position 3 now means the last item.
    list->Remove(3);
    EXPECT_EQ(Values(*list), (std::vector<int> { 8, 1, 2 }));
    list->Clear();
    // Clearing an empty list is allowed and does nothing.
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { list->Item(0); }), L"Index 0 is out of range, use 0 - 0");
}

// A run of items is recognised by local name alone. The middle element lies in another namespace
// and is still taken, in its place between the other two.
TEST(ValueLists, ReadTakesTheRunInAnyNamespaceAndAppends)
{
    CSmartPtr<dm::CNonFoldableMediaTypes> owner = dm::CNonFoldableMediaTypes::CreateInstance();
    owner->FromXml(L"<nonFoldableMediaTypes xmlns='" + kNs + L"'><nonFoldableMediaType>ANY</nonFoldableMediaType>"
        L"<nonFoldableMediaType xmlns='urn:other'>CUSTOM</nonFoldableMediaType>"
        L"<nonFoldableMediaType>ANY</nonFoldableMediaType></nonFoldableMediaTypes>");
    EXPECT_EQ(Values(*owner->GetNonFoldableMediaType()), (std::vector<int> { 0, 1, 0 }));
    // A second read starts from fresh content.
    owner->FromXml(L"<nonFoldableMediaTypes xmlns='" + kNs + L"'><nonFoldableMediaType>VELLUM</nonFoldableMediaType>"
        L"</nonFoldableMediaTypes>");
    // One value, not four: reading into a used object discards what an earlier read put there.
    EXPECT_EQ(Values(*owner->GetNonFoldableMediaType()), (std::vector<int> { 8 }));
}

// Adding doesn't check the occurrence limits; writing does. The test goes from too few items to
// too many and shows that a context can switch the check off.
TEST(ValueLists, WritingChecksTheCounts)
{
    CSmartPtr<dm::CBooleanOrNASetting> yesNo = dm::CBooleanOrNASetting::CreateInstance();
    CSerializationContext lenient;
    lenient.SetIgnoreInvalidCollectionCounts(true);
    const CSerializationContext& strict = CSerializationContext::GetDefaultContext();
    // A new object holds an empty list, which is already below the minimum.
    EXPECT_EQ(MessageOf<CLtValidationException>([&] { yesNo->ToXml(); }),
        L"The Minimum number of [supportedValue] elements allowed in this collection is 1");
    // The count's answer agrees with the write: 0 and 3 refused, 1 and 2 taken (limits 1 to 2).
    const bool valid[] = { false, true, true, false };
    // The check comes before the add, so the passes see 0, 1, 2 and 3 items. No item is added in
    // the last pass, which leaves three in the list for the write below.
    for (int count = 0; count < 4; ++count) {
        EXPECT_EQ(yesNo->GetSupportedValue()->IsValidCount(strict), valid[count]) << count;
        EXPECT_TRUE(yesNo->GetSupportedValue()->IsValidCount(lenient)) << count;
        if (count < 3)
            yesNo->GetSupportedValue()->Add(CEnumerations::YES_NO_NA_ENUM_YES);
    }
    EXPECT_EQ(MessageOf<CLtValidationException>([&] { yesNo->ToXml(); }),
        L"The Maximum number of [supportedValue] elements allowed in this collection is 2");
    // With counts ignored, the same three items that were just refused are written.
    EXPECT_NE(yesNo->ToXml(lenient).find(L"<supportedValue>YES</supportedValue>"), std::wstring::npos);

    CSmartPtr<dm::COptionalFinishers> finishers = dm::COptionalFinishers::CreateInstance();
    // A list without a minimum may be empty, and its parent is then written as one self-closing
    // tag.
    EXPECT_NE(finishers->ToXml().find(L"<optionalFinishers xmlns=\"" + kNs + L"\"/>"), std::wstring::npos);
    finishers->GetOptionalFinisher()->Add(CEnumerations::MEDIA_DEPOSIT_ENUM_AUTO);
    finishers->GetOptionalFinisher()->Add(CEnumerations::MEDIA_DEPOSIT_ENUM_AUTO);
    const std::wstring xml = finishers->ToXml();
    // Equal values are kept as separate items and written on lines of their own, indented by two
    // blanks.
    EXPECT_NE(xml.find(L"<optionalFinisher>AUTO</optionalFinisher>\n  <optionalFinisher>AUTO</optionalFinisher>"),
        std::wstring::npos) << xml;
    // MEDIA_DEPOSIT_ENUM has 12 values, so 12 is the first number without a text. Add accepts it,
    // and the error appears when the writer looks for the text.
    finishers->GetOptionalFinisher()->Add(static_cast<CEnumerations::MEDIA_DEPOSIT_ENUM>(12));
    EXPECT_EQ(MessageOf<CLtInvalidValueException>([&] { finishers->ToXml(); }),
        L"Unknown enumeration value for dm::CEnumerations::MEDIA_DEPOSIT_ENUM [12]");
}

// Copies and moves of a value list: the values are the list's own, the name, namespace and counts come along.
TEST(ValueLists, CopiesAndMovesKeepTheirOwnValues)
{
    using Pos = CEnumerations::STAMP_POSITION_ENUM;
    // The limits 1 and 3 differ from those of the assignment target further down, so that a copied
    // limit can be told from one that was left alone.
    auto make = [](std::initializer_list<int> values) {
        CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> list = CClassFactory::CreateEnumCollection(
            CClassFactory::ClsName_CSTAMP_POSITION_ENUMCol, L"supportedValue", kNs, 1, 3)
                                                          .DynamicCast<dm::CSTAMP_POSITION_ENUMCol>();
        for (int v : values)
            list->Add(static_cast<Pos>(v));
        return list;
    };
    auto values = [](const dm::CSTAMP_POSITION_ENUMCol& list) { return std::vector<int>(list.begin(), list.end()); };
    auto sameFrame = [](const dm::CSTAMP_POSITION_ENUMCol& list) {
        EXPECT_EQ(list.GetElementName(), L"supportedValue");
        EXPECT_EQ(list.GetNamespace(), kNs);
        EXPECT_EQ(list.GetMinOccurs(), 1);
        EXPECT_EQ(list.GetMaxOccurs(), 3);
    };

    CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> source = make({ 0, 1, 0 });
    // The copy is handed to the smart pointer at once, which then frees it with the last
    // reference.
    CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> copy(new dm::CSTAMP_POSITION_ENUMCol(*source));
    sameFrame(*copy);
    // A fourth item exceeds the maximum of 3 and is still accepted, since limits are checked at
    // writing. It must appear in the copy alone.
    copy->Add(static_cast<Pos>(2));
    EXPECT_EQ(values(*source), (std::vector<int> { 0, 1, 0 }));
    EXPECT_EQ(values(*copy), (std::vector<int> { 0, 1, 0, 2 }));

    CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> moved(new dm::CSTAMP_POSITION_ENUMCol(std::move(*copy)));
    sameFrame(*moved);
    EXPECT_EQ(values(*moved), (std::vector<int> { 0, 1, 0, 2 }));
    // A moved-from list remains usable and is empty.
    EXPECT_EQ(copy->GetCount(), 0);

    // Name, namespace and limits all differ from the source here. Otherwise the frame check after
    // the assignment would prove nothing.
    CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> target
        = CClassFactory::CreateEnumCollection(CClassFactory::ClsName_CSTAMP_POSITION_ENUMCol, L"other", L"urn:x", 0, -1)
              .DynamicCast<dm::CSTAMP_POSITION_ENUMCol>();
    target->Add(static_cast<Pos>(1));
    *target = *source;
    sameFrame(*target);
    // Removing from the target must leave the source alone, which shows that assignment copied the
    // values instead of sharing them.
    target->Remove(0);
    EXPECT_EQ(values(*target), (std::vector<int> { 1, 0 }));
    EXPECT_EQ(values(*source), (std::vector<int> { 0, 1, 0 }));

    *target = std::move(*moved);
    EXPECT_EQ(values(*target), (std::vector<int> { 0, 1, 0, 2 }));
    EXPECT_EQ(moved->GetCount(), 0);
    // Both sides of the next two assignments are the same object. A move that emptied its source
    // without noticing this would lose all four values.
    dm::CSTAMP_POSITION_ENUMCol& alias = *target;
    *target = std::move(alias);
    *target = alias;
    EXPECT_EQ(values(*target), (std::vector<int> { 0, 1, 0, 2 }));
    // The copy writes as its source does, items in order under the stored name.
    EXPECT_EQ(MessageOf<CLtValidationException>([&] {
        // The four values assigned into this setting are more than the 3 allowed, so the write has
        // to fail with the maximum. That the setting complains shows that the assignment reached
        // the list it owns.
        CSmartPtr<dm::CStampPositionSetting> setting = dm::CStampPositionSetting::CreateInstance(L"stampPosition");
        *setting->GetSupportedValue() = *target;
        setting->ToXml();
    }),
        L"The Maximum number of [supportedValue] elements allowed in this collection is 3");
}

// Classes, enumeration lists and lists of class objects have separate creating functions over one
// set of ids. Each function must refuse ids that belong to another, as well as numbers outside the
// set.
TEST(ClassFactory, CreatesByIdAndRefusesOtherIds)
{
    CSmartPtr<CXmlObjectBase> object = CClassFactory::CreateClass(CClassFactory::ClsName_CNonFoldableMediaTypes,
        L"nonFoldableMediaTypes");
    CSmartPtr<dm::CNonFoldableMediaTypes> list = object.DynamicCast<dm::CNonFoldableMediaTypes>();
    // Fatal, because the pointer is used in the next lines.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetNonFoldableMediaType()->GetCount(), 0);
    EXPECT_EQ(list->GetNonFoldableMediaType()->GetElementName(), L"nonFoldableMediaType");

    using Id = CClassFactory::dm_Classes;
    // Id 0 stands for no class and has a message of its own, distinct from that for unknown ids.
    EXPECT_EQ(MessageOf<CLtException>([] { CClassFactory::CreateClass(Id(0), L"x"); }), L"Invalid Class (NONE)");
    // 65 is a known id, but of a collection: it is refused here and accepted by
    // CreateClassCollection below.
    for (int id : { 22, 54, 65, 66, -1, 106 }) {
        EXPECT_EQ(MessageOf<CLtException>([&] { CClassFactory::CreateClass(Id(id), L"x"); }), L"Unknown Class id") << id;
    }
    EXPECT_EQ(MessageOf<CLtException>([] { CClassFactory::CreateEnumCollection(Id(0), L"x", L"", 0, -1); }),
        L"Invalid Class (NONE)");
    for (int id : { 65, 33, -1, 106 }) {
        EXPECT_EQ(MessageOf<CLtException>([&] { CClassFactory::CreateEnumCollection(Id(id), L"x", L"", 0, -1); }),
            L"Unknown Collection Class id") << id;
    }
    // The reverse of the case above: 87 is the id of an enumeration list, so the function for
    // class collections refuses it, while CreateEnumCollection takes it in the next step.
    EXPECT_EQ(MessageOf<CLtException>([] { CClassFactory::CreateClassCollection(Id(87), L"x", L"", 0, -1); }),
        L"Unknown Collection Class id");
    CSmartPtr<CXmlCollectionBase> media = CClassFactory::CreateEnumCollection(Id(87), L"nonFoldableMediaType", kNs, 0, -1);
    EXPECT_TRUE(media.DynamicCast<dm::CMEDIA_TYPE_ENUMCol>());
    EXPECT_EQ(media->GetCount(), 0);
    CSmartPtr<CXmlCollectionBase> mapping = CClassFactory::CreateClassCollection(Id(65), L"VRTMediaTypeIDToMediaType", kNs, 0, -1);
    EXPECT_TRUE(mapping.DynamicCast<dm::CVRTMediaTypeIDToMediaTypeCol>());

    // The library-wide factory refuses its own NONE in the same words.
    EXPECT_EQ(MessageOf<CLtException>([] { DataModelLib::CClassFactory::CreateClass(
                  DataModelLib::CClassFactory::ClsName_NONE, L"x"); }), L"Invalid Class (NONE)");
}

// An xsi:type attribute decides which class is created. The first part reads a whole document
// through it, the second asks the factory for a setting directly.
TEST(ClassFactory, TypeNamesChooseTheClass)
{
    // Declares kNs under the prefix d and leaves the default namespace alone, which is what makes
    // the unprefixed type name below fail.
    const std::wstring xsi = L" xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:d='" + kNs + L"'";
    CSmartPtr<CXmlObjectBase> object = DataModelLib::CClassFactory::FromXml(L"<copies xmlns='" + kNs + L"'" + xsi
        + L" xsi:type='d:NumericSetting'><minValue>1</minValue><maxValue>9</maxValue><defaultValue>2</defaultValue></copies>");
    CSmartPtr<dm::CNumericSetting> numeric = object.DynamicCast<dm::CNumericSetting>();
    ASSERT_TRUE(numeric);
    // The type chooses the class, but the object keeps the name of the element it was read from.
    EXPECT_EQ(numeric->GetElementName(), L"copies");
    EXPECT_EQ(numeric->GetMaxValue(), 9);

    // The parsed document is destroyed when the lambda returns. The created object must therefore
    // not depend on it afterwards.
    auto create = [&](const std::wstring& attributes) {
        std::unique_ptr<CXmlDocument> doc = CXmlDocument::LoadXml(L"<a" + xsi + attributes + L"/>",
            CSerializationContext::GetDefaultContext());
        return CClassFactory::ISettingCreateObject(*doc->GetDocumentElement());
    };
    // An empty pointer, not an exception, is the answer when no setting class fits: no type given,
    // the base type Setting, a type that isn't a setting, and a name without prefix. The last
    // fails because this element has no default namespace, so the name doesn't lie in kNs.
    EXPECT_FALSE(create(L""));
    EXPECT_FALSE(create(L" xsi:type='d:Setting'"));
    EXPECT_FALSE(create(L" xsi:type='d:nonFoldableMediaTypes'"));
    EXPECT_FALSE(create(L" xsi:type='NumericSetting'"));
    CSmartPtr<CXmlObjectBase> alignment = create(L" xsi:type='d:AlignmentSetting'");
    ASSERT_TRUE(alignment.DynamicCast<dm::CAlignmentSetting>());
    // Created this way, the object bears the name of its type and not that of the element, which
    // is called a.
    EXPECT_EQ(alignment->GetElementName(), L"AlignmentSetting");
}

// Reads and writes properties through their number, with an optional integer as the main case
// because it can also be absent. The third argument chooses the direction: true reads into the
// variant, false writes from it.
TEST(Frame, PropertyAccessByIndex)
{
    CSmartPtr<dm::CEnhancedNumericSetting> setting = dm::CEnhancedNumericSetting::CreateInstance(L"yScalePercentage");
    LtVariant v;
    // Numbers start at 1 and this class has five properties, so 0 and 6 are the nearest invalid
    // ones.
    for (int bad : { 0, 6 }) {
        EXPECT_EQ(MessageOf<CLtException>([&] { CGeneratedClassInspector::AccessProperty(*setting, bad, true, v); }),
            L"Unknown Property Index");
    }
    CGeneratedClassInspector::AccessProperty(*setting, 4, true, v);
    // An optional value that isn't set is reported as an invalid variant, not as 0.
    EXPECT_FALSE(v.IsValid());
    v.SetI4(-1);
    CGeneratedClassInspector::AccessProperty(*setting, 4, false, v);
    EXPECT_TRUE(setting->IsValidSpecialValue());
    EXPECT_EQ(setting->GetSpecialValue(), -1);
    // Writing an invalid variant removes the value, so the getter throws again as it would on a
    // new object.
    v.SetInvalid();
    CGeneratedClassInspector::AccessProperty(*setting, 4, false, v);
    EXPECT_EQ(MessageOf<CLtInvalidStateException>([&] { setting->GetSpecialValue(); }),
        L"The Property GetSpecialValue is not valid. SetSpecialValue must be called first");
    setting->SetSpecialValue(7);
    setting->SetValidSpecialValue(true); // unchanged flag: the value stays
    EXPECT_EQ(setting->GetSpecialValue(), 7);
    // Switching validity off and on again doesn't bring the old value back: 7 has become 0.
    setting->SetValidSpecialValue(false);
    setting->SetValidSpecialValue(true);
    EXPECT_EQ(setting->GetSpecialValue(), 0);

    CSmartPtr<dm::CNonFoldableMediaTypes> list = dm::CNonFoldableMediaTypes::CreateInstance();
    CGeneratedClassInspector::AccessProperty(*list, 1, true, v);
    // Reading a list property hands out the object's own list, not a copy, so changes made through
    // the variant would reach the object.
    EXPECT_EQ(v.GetXmlCollection(), list->GetNonFoldableMediaType().Ptr());
    // The list belongs to its object for good. Its content can be changed, but it can't be
    // replaced through this access.
    EXPECT_EQ(MessageOf<CLtException>([&] { CGeneratedClassInspector::AccessProperty(*list, 1, false, v); }),
        L"Collections can not be set");
}

TEST(Frame, DescriptorsAreBuiltOnceAndFreedByTheFactory)
{
    CSmartPtr<dm::CVRTMediaTypeIDToMediaType> entry = dm::CVRTMediaTypeIDToMediaType::CreateInstance();
    // The first request builds the descriptor array, and the next one must return the same
    // address. Callers share it and must not free it.
    LtXmlLib20Data::CElementInfo** first = CGeneratedClassInspector::GetClassElementInfo(*entry);
    EXPECT_EQ(CGeneratedClassInspector::GetClassElementInfo(*entry), first);
    ASSERT_NE(first[0], nullptr);
    EXPECT_EQ(first[0]->m_name, L"VRTMediaTypeID");
    // Property numbers count from 1, while the array counts from 0, so the second entry carries 2.
    EXPECT_EQ(first[1]->m_propertyIndex, 2);
    // A null pointer ends the array, as no length is supplied with it.
    EXPECT_EQ(first[2], nullptr);
    // A class without attributes still has an array, holding just the end mark.
    EXPECT_EQ(CGeneratedClassInspector::GetClassAttributeInfo(*entry)[0], nullptr);
    const LtXmlLib20Data::CParentElementInfo* info = CGeneratedClassInspector::GetClassInfo(*entry);
    EXPECT_EQ(info->m_name, L"VRTMediaTypeIDToMediaType");
    EXPECT_FALSE(info->m_namedType);
    // The temporary object lives until the end of this statement, long enough to read the flag
    // from its descriptor.
    EXPECT_TRUE(CGeneratedClassInspector::GetClassInfo(*dm::CNumericSetting::CreateInstance())->m_namedType);

    // From here on, first and info point to freed memory and must not be used.
    CClassFactory::CleanMetaData();
    // Asking again after the clean-up rebuilds the descriptors. The new address isn't compared
    // with the old one, because the allocator may hand out the same memory again.
    LtXmlLib20Data::CElementInfo** rebuilt = CGeneratedClassInspector::GetClassElementInfo(*entry);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt[0]->m_name, L"VRTMediaTypeID");
}

// Covers a list of class objects: renaming on insertion, refusal of null, creation in place, and
// keeping of pairs that share a key.
TEST(Frame, ClassChildrenTakeTheirPositionsName)
{
    CSmartPtr<dm::CVRTMediaTypeMapping> mapping = dm::CVRTMediaTypeMapping::CreateInstance();
    CSmartPtr<dm::CVRTMediaTypeIDToMediaType> entry = dm::CVRTMediaTypeIDToMediaType::CreateInstance(L"whatever");
    entry->SetVRTMediaTypeID(CEnumerations::VRT_MEDIA_TYPE_ENUM_CUSTOM2);
    // Adding gives the object the list's element name. Without that, the name it was created with,
    // whatever, would end up in the XML.
    mapping->GetVRTMediaTypeIDToMediaType()->Add(entry.Ptr());
    EXPECT_EQ(entry->GetElementName(), L"VRTMediaTypeIDToMediaType");
    // MediaTypeID was not set, so it is written with the first value of its enumeration, ANY.
    const std::wstring xml = mapping->ToXml();
    EXPECT_NE(xml.find(L"<VRTMediaTypeIDToMediaType>\n    <VRTMediaTypeID>CUSTOM2</VRTMediaTypeID>\n"
                       L"    <MediaTypeID>ANY</MediaTypeID>"), std::wstring::npos) << xml;
    EXPECT_EQ(MessageOf<CLtInvalidParamException>([&] { mapping->GetVRTMediaTypeIDToMediaType()->Add(nullptr); }),
        L"The Property [VRTMediaTypeIDToMediaType] is mandatory, it may node be NULL");
    // Without an argument, Add creates the object, appends it and returns it. The pointer is the
    // stored object itself, so it can be filled in afterwards.
    CSmartPtr<dm::CVRTMediaTypeIDToMediaType> added = mapping->GetVRTMediaTypeIDToMediaType()->Add();
    EXPECT_EQ(mapping->GetVRTMediaTypeIDToMediaType()->GetCount(), 2);
    EXPECT_EQ(mapping->GetVRTMediaTypeIDToMediaType()->Item(1).Ptr(), added.Ptr());
    // A pair nobody set holds the first value of each enumeration.
    const std::wstring both = mapping->ToXml();
    EXPECT_NE(both.find(L"<VRTMediaTypeIDToMediaType>\n    <VRTMediaTypeID>PLAINPAPER_WEIGHT_64_SPECIALTY_ANY"
                        L"</VRTMediaTypeID>\n    <MediaTypeID>ANY</MediaTypeID>\n  </VRTMediaTypeIDToMediaType>\n"
                        L"</VRTMediaTypeMapping>"),
        std::wstring::npos)
        << both;

    // Pairs with the same VRT media type are all kept, in document order, and written back.
    mapping->FromXml(L"<VRTMediaTypeMapping xmlns='" + kNs
        + L"'><VRTMediaTypeIDToMediaType><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID><MediaTypeID>CUSTOM</MediaTypeID>"
          L"</VRTMediaTypeIDToMediaType><VRTMediaTypeIDToMediaType><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID>"
          L"<MediaTypeID>VELLUM</MediaTypeID></VRTMediaTypeIDToMediaType></VRTMediaTypeMapping>");
    // The two pairs come from the document alone; those added before the read are gone, or the
    // count would be 4.
    CSmartPtr<dm::CVRTMediaTypeIDToMediaTypeCol> pairs = mapping->GetVRTMediaTypeIDToMediaType();
    ASSERT_EQ(pairs->GetCount(), 2);
    EXPECT_EQ(pairs->Item(0)->GetMediaTypeID(), CEnumerations::MEDIA_TYPE_ENUM_CUSTOM);
    EXPECT_EQ(pairs->Item(1)->GetMediaTypeID(), CEnumerations::MEDIA_TYPE_ENUM_VELLUM);
    const std::wstring repeated = mapping->ToXml();
    // Comparing the two positions in the text shows that the order of the pairs is kept on
    // writing.
    EXPECT_LT(repeated.find(L"<MediaTypeID>CUSTOM</MediaTypeID>"), repeated.find(L"<MediaTypeID>VELLUM</MediaTypeID>"))
        << repeated;
}

// Clone duplicates the whole tree, while the copy constructor duplicates the parent and shares
// what hangs below it.
TEST(Frame, CloneIsDeepAndCopyIsShallow)
{
    CSmartPtr<dm::CVRTMediaTypeMapping> source = dm::CVRTMediaTypeMapping::CreateInstance();
    source->GetVRTMediaTypeIDToMediaType()->Add()->SetMediaTypeID(CEnumerations::MEDIA_TYPE_ENUM_VELLUM);
    CSmartPtr<dm::CVRTMediaTypeMapping> clone = source->Clone();
    ASSERT_EQ(clone->GetVRTMediaTypeIDToMediaType()->GetCount(), 1);
    EXPECT_NE(clone->GetVRTMediaTypeIDToMediaType()->Item(0).Ptr(), source->GetVRTMediaTypeIDToMediaType()->Item(0).Ptr());
    // A change in the clone's child must not show in the source, which still holds VELLUM
    // afterwards.
    clone->GetVRTMediaTypeIDToMediaType()->Item(0)->SetMediaTypeID(CEnumerations::MEDIA_TYPE_ENUM_ANY);
    EXPECT_EQ(source->GetVRTMediaTypeIDToMediaType()->Item(0)->GetMediaTypeID(), CEnumerations::MEDIA_TYPE_ENUM_VELLUM);

    CSmartPtr<dm::CVRTMediaTypeMapping> copy(new dm::CVRTMediaTypeMapping(*source));
    // The copy points to the very same list, so adding through one parent would change both.
    EXPECT_EQ(copy->GetVRTMediaTypeIDToMediaType().Ptr(), source->GetVRTMediaTypeIDToMediaType().Ptr());

    CSmartPtr<dm::CAlignmentSetting> alignment = dm::CAlignmentSetting::CreateInstance(L"alignment");
    alignment->GetSupportedValue()->Add(CEnumerations::ALIGNMENT_ENUM_TOP);
    // Clone of a setting is typed as the ISetting base, so the concrete class has to be recovered
    // by a cast. The clone must still be a full CAlignmentSetting with its name and values.
    CSmartPtr<dm::ISetting> settingClone = alignment->Clone();
    CSmartPtr<dm::CAlignmentSetting> typed = settingClone.DynamicCast<dm::CAlignmentSetting>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetElementName(), L"alignment");
    EXPECT_EQ(typed->GetSupportedValue()->Item(0), CEnumerations::ALIGNMENT_ENUM_TOP);
    EXPECT_NE(typed->GetSupportedValue().Ptr(), alignment->GetSupportedValue().Ptr());
}

// Copy construction and assignment share children and lists, copy the values, and drop what they replace.
TEST(Frame, CopiesAndAssignmentsShareChildrenAndLists)
{
    CSmartPtr<dm::CStampPositionSetting> position = dm::CStampPositionSetting::CreateInstance(L"stampPosition");
    position->GetSupportedValue()->Add(CEnumerations::STAMP_POSITION_ENUM_BOTTOM);
    position->SetDefaultValue(CEnumerations::STAMP_POSITION_ENUM(1));
    CSmartPtr<dm::CStampPositionSetting> copy(new dm::CStampPositionSetting(*position));
    EXPECT_EQ(copy->GetElementName(), L"stampPosition");
    EXPECT_EQ(copy->GetDefaultValue(), CEnumerations::STAMP_POSITION_ENUM(1));
    copy->GetSupportedValue()->Add(CEnumerations::STAMP_POSITION_ENUM(1));
    // The value was added through the copy, yet the original counts two, because both hold one
    // list.
    EXPECT_EQ(position->GetSupportedValue()->GetCount(), 2);

    CSmartPtr<dm::CStampPositionSetting> assigned = dm::CStampPositionSetting::CreateInstance();
    CSmartPtr<dm::CSTAMP_POSITION_ENUMCol> replaced = assigned->GetSupportedValue();
    // One reference from the object and one from this variable. Holding the list here makes it
    // possible to see below that assignment releases it.
    EXPECT_EQ(replaced->GetRefCount(), 2);
    *assigned = *position;
    // Down to this variable's own reference: the assigned object has let go of its old list, which
    // would otherwise leak.
    EXPECT_EQ(replaced->GetRefCount(), 1);
    EXPECT_EQ(assigned->GetElementName(), L"stampPosition");
    EXPECT_EQ(assigned->GetSupportedValue().Ptr(), position->GetSupportedValue().Ptr());
    EXPECT_EQ(assigned->GetDefaultValue(), CEnumerations::STAMP_POSITION_ENUM(1));
    // Assigning an object to itself must not release the list it holds. Both values are still
    // there afterwards.
    dm::CStampPositionSetting& self = *assigned;
    *assigned = self;
    EXPECT_EQ(assigned->GetSupportedValue()->GetCount(), 2);

    CSmartPtr<dm::CEnhancedNumericSetting> edge = dm::CEnhancedNumericSetting::CreateInstance(L"leadingEdgeInMicrons");
    edge->SetMaxValue(9);
    // Sets just one of the two optional values. The copy has to carry over the absence of
    // specialValue as well as the -1 of specialValue0.
    edge->SetSpecialValue0(-1);
    CSmartPtr<dm::CEnhancedNumericSetting> edgeCopy = dm::CEnhancedNumericSetting::CreateInstance();
    *edgeCopy = *edge;
    EXPECT_EQ(edgeCopy->GetMaxValue(), 9);
    EXPECT_FALSE(edgeCopy->IsValidSpecialValue());
    EXPECT_EQ(edgeCopy->GetSpecialValue0(), -1);

    // A group: the copy shares every child, so a change made through it shows in the source.
    CSmartPtr<dm::CLayout> layout = dm::CLayout::CreateInstance(L"layout");
    CSmartPtr<dm::CLayout> shallow(new dm::CLayout(*layout));
    // The change is made through the copy and then looked for in the source.
    shallow->GetRotation()->SetDefaultValue(CEnumerations::ROTATION_ENUM(2));
    EXPECT_EQ(layout->GetRotation()->GetDefaultValue(), CEnumerations::ROTATION_ENUM(2));
    CSmartPtr<dm::CLayout> other = dm::CLayout::CreateInstance(L"other");
    // Keeps the child that is about to be replaced alive, so its reference count can be read after
    // the assignment.
    CSmartPtr<dm::CRotationSetting> oldRotation = other->GetRotation();
    *other = *layout;
    EXPECT_EQ(oldRotation->GetRefCount(), 1);
    EXPECT_EQ(other->GetElementName(), L"layout");
    EXPECT_EQ(other->GetRotation().Ptr(), layout->GetRotation().Ptr());
    EXPECT_EQ(other->GetTrailingEdgeEnabled().Ptr(), layout->GetTrailingEdgeEnabled().Ptr());
    // Setting the child a parent already holds keeps it alive.
    dm::CRotationSetting* held = layout->GetRotation().Ptr();
    // Dropping both other layouts leaves layout as the single owner of the rotation object, as the
    // count of 1 confirms. The raw pointer held adds no reference.
    other = nullptr;
    shallow = nullptr;
    EXPECT_EQ(held->GetRefCount(), 1);
    // With a count of 1, releasing the old child before taking a reference to the new one would
    // destroy the object that is being set. The value read afterwards shows it survived.
    layout->SetRotation(held);
    EXPECT_EQ(layout->GetRotation()->GetDefaultValue(), CEnumerations::ROTATION_ENUM(2));
}

// The default value of an alignment is CENTER from the start. The test shows how writing and
// reading treat a value equal to that default.
TEST(Frame, SchemaDefaultOfAlignment)
{
    CSmartPtr<dm::CAlignmentSetting> alignment = dm::CAlignmentSetting::CreateInstance();
    EXPECT_EQ(alignment->GetDefaultValue(), CEnumerations::ALIGNMENT_ENUM_CENTER);
    alignment->GetSupportedValue()->Add(CEnumerations::ALIGNMENT_ENUM_CENTER);
    // A value equal to the default is written as an empty element, which reads back as CENTER. The
    // context option below writes the text in full.
    EXPECT_NE(alignment->ToXml().find(L"<defaultValue/>"), std::wstring::npos);
    CSerializationContext full;
    full.SetWriteDefaultValues(true);
    EXPECT_NE(alignment->ToXml(full).find(L"<defaultValue>CENTER</defaultValue>"), std::wstring::npos);
    CSerializationContext typed;
    typed.SetWriteXsiType(true);
    // Under this name, the element no longer says which class it belongs to, so reading it back
    // depends on the type attribute.
    alignment->SetElementName(L"alignment");
    const std::wstring xml = alignment->ToXml(typed);
    // The type name carries no prefix. It still resolves, since the written root declares the
    // schema namespace as its default.
    EXPECT_NE(xml.find(L"xsi:type=\"AlignmentSetting\""), std::wstring::npos) << xml;
    CSmartPtr<CXmlObjectBase> back = DataModelLib::CClassFactory::FromXml(xml);
    EXPECT_TRUE(back.DynamicCast<dm::CAlignmentSetting>());
}

TEST(Frame, ObjectsAreFreedWithTheirLastReference)
{
    // The count at the start is the reference, not 0, because other objects may be alive when this
    // test runs.
    const long before = CInstanceMonitor::GetTotalLiveCount();
    {
        CSmartPtr<CXmlObjectBase> object = DataModelLib::CClassFactory::FromXml(L"<VRTMediaTypeMapping xmlns='" + kNs
            + L"'><VRTMediaTypeIDToMediaType><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID><MediaTypeID>ANY</MediaTypeID>"
              L"</VRTMediaTypeIDToMediaType></VRTMediaTypeMapping>");
        // The clone is a second full tree with its own children, so both trees must be released at
        // the end of the block.
        CSmartPtr<CXmlObjectBase> clone = object.DynamicCast<dm::CVRTMediaTypeMapping>()->Clone();
        EXPECT_GT(CInstanceMonitor::GetTotalLiveCount(), before);
        // The pair lacks its MediaTypeID, so reading fails after some objects have been created.
        // Those must be freed while the exception passes, or the final count will be too high.
        EXPECT_THROW(DataModelLib::CClassFactory::FromXml(L"<VRTMediaTypeMapping xmlns='" + kNs
            + L"'><VRTMediaTypeIDToMediaType><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID></VRTMediaTypeIDToMediaType>"
              L"</VRTMediaTypeMapping>"), CLtValidationException);
    }
    // Compared after the block has ended, because object and clone hold their trees until then.
    EXPECT_EQ(CInstanceMonitor::GetTotalLiveCount(), before);
}
