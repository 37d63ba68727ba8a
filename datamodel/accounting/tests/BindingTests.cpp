// The generated bindings of the account-logic and the accounting-configuration documents.
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "AccountingTestSupport.h"
#include "accountingconfigurationLib/Binding.h"
#include "accountlogicLib/Binding.h"
#include "plat/Text.h"

using namespace acctest;
using namespace accountlogicLib;
using LtXmlLib20::CLtException;
using LtXmlLib20::CSmartPtr;
using E = accountlogicLib::CEnumerations;

namespace {

// Runs the action and returns the message of the CLtException it throws, or the marker text when
// it throws nothing. Tests that care just whether something failed compare with the marker.
// Exceptions of other types pass through and fail the test.
std::wstring MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CLtException& e) {
        return e.GetMessageW();
    }
    return L"<no failure>";
}

// Failures of FromXml reach the caller, so this can be wrapped in MessageOf as well as in
// EXPECT_NO_THROW.
CSmartPtr<CAccountlogic> ReadAccountLogic(const std::string& text)
{
    auto document = CAccountlogic::CreateInstance();
    document->FromXml(text);
    return document;
}

// Carries both qjt and submission, without which a ticket is refused, so a row built on it fails
// for the part that the row itself changes.
const std::string kTicket = "<ticket><qjt><setting name=\"n\" xpath=\"x\" maxlength=\"32\"/></qjt>"
                            "<submission><insamefile supported=\"simple\"/><inseparatefile supported=\"false\"/>"
                            "</submission></ticket>";
const std::string kTextMetadata = "<metadata type=\"text\"/>";

} // namespace

TEST(AccountLogicBinding, ReadsTheFixtureDocument)
{
    // The schema check comes first, so that a broken fixture is not mistaken for a broken binding.
    ASSERT_TRUE(ValidatesAgainst(kFixtures / "accountlogic.xml", "AccountLogic.xsd"));
    auto document = CAccountlogic::CreateInstance();
    document->FromXmlFile(Wide(kFixtures / "accountlogic.xml"));

    auto ticket = document->GetTicket();
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_TRUE(ticket);
    auto setting = ticket->GetQjt()->GetSetting();
    EXPECT_EQ(setting->GetName(), L"AccountInfo");
    EXPECT_EQ(setting->GetXpath(), L"/job/accounting/info");
    EXPECT_EQ(setting->GetMaxlength(), L"+64"); // a string, converted by its user
    auto separate = ticket->GetSubmission()->GetInseparatefile();
    EXPECT_EQ(separate->GetSupported(), E::InseparatefileType_Supported_true);
    EXPECT_EQ(separate->GetAccountprefix(), L"ACCT-");
    EXPECT_EQ(separate->GetJobname()->GetMaxlength(), L"32");
    EXPECT_EQ(ticket->GetSubmission()->GetInsamefile()->GetSupported(), E::InsamefileType_Supported_simple);

    auto fields = document->GetFields()->GetField();
    ASSERT_EQ(fields->GetCount(), 8);
    // Items count from zero, so this is the fourth of the eight fields.
    auto task = fields->Item(3);
    EXPECT_EQ(task->GetId(), L"task");
    EXPECT_EQ(task->GetDependsfield(), L"project");
    // An absent optional attribute is asked about through IsValid; calling its getter would throw.
    EXPECT_FALSE(task->IsValidClear());
    // The dependsvalue is what EnumField::RebuildValues compares with the current choice id of the
    // parent, here a choice of the project field.
    EXPECT_EQ(task->GetMetadata()->GetEnumeration()->Item(1)->GetDependsvalue(), L"p2");
    auto pin = fields->Item(5)->GetMetadata()->GetHashtable();
    EXPECT_TRUE(pin->IsValidEncoding()); // left out: the default
    // With this default PasswordField hashes one byte per character.
    EXPECT_EQ(pin->GetEncoding(), E::HashtableType_Encoding_iso_8859_1);
    EXPECT_EQ(pin->GetCode()->GetCount(), 2);
    // Codes without an id suit a password that depends on no field, where PasswordField tries them
    // all.
    EXPECT_FALSE(pin->GetCode()->Item(0)->IsValidId());
    auto projectPin = fields->Item(6)->GetMetadata()->GetHashtable();
    EXPECT_EQ(projectPin->GetEncoding(), E::HashtableType_Encoding_utf_16);
    // Codes with an id suit a dependent password: the id names the parent's choice for which the
    // code holds.
    EXPECT_EQ(projectPin->GetCode()->Item(0)->GetId(), L"p1");
    EXPECT_EQ(fields->Item(7)->GetClear(), E::FieldType_Clear_clear);
}

TEST(AccountLogicBinding, DocumentsThatBreakTheFormatFail)
{
    // Each row breaks one rule of the format. Where a message quotes the refused text in brackets,
    // as in [Text] or [ keep], it shows that enumeration texts are compared as written, without
    // folding case or trimming blanks. The row with fields before the ticket gets its wrong order
    // by swapping the two arguments of AccountLogic.
    struct Row {
        const char* name;
        std::string text;
        const wchar_t* message; // part of the message; null: any
    } rows[] = {
        { "type with a capital", AccountLogic("", "<fields>" + FieldItem("a", "Text", "no", kTextMetadata) + "</fields>"),
            L"Unknown enumeration value for accountlogicLib::CEnumerations::FieldType_Type [Text]" },
        { "enumeration text with a blank", AccountLogic("", "<fields>" + FieldItem("a", "text", "no", kTextMetadata,
            " clear=\" keep\"") + "</fields>"),
            L"Unknown enumeration value for accountlogicLib::CEnumerations::FieldType_Clear [ keep]" },
        { "fields before ticket", AccountLogic("<fields/>", kTicket), nullptr },
        { "ticket without submission",
            AccountLogic("<ticket><qjt><setting name=\"n\" xpath=\"x\" maxlength=\"1\"/></qjt></ticket>", ""),
            L"Failed to find the required child element" },
        { "ticket without qjt", AccountLogic("<ticket><submission><insamefile supported=\"false\"/>"
            "<inseparatefile supported=\"true\"/></submission></ticket>", ""), nullptr },
        { "field without id", AccountLogic("", "<fields><field type=\"text\" required=\"no\"><caption/>"
            "<metadata type=\"text\"/></field></fields>"), L"Failed to find the required attribute [id]" },
        { "undeclared attribute", AccountLogic("", "<fields>" + FieldItem("a", "text", "no", kTextMetadata,
            " colour=\"red\"") + "</fields>"), L"Unexpected attribute" },
        { "field without metadata", AccountLogic("", "<fields><field id=\"a\" type=\"text\" required=\"no\">"
            "<caption/></field></fields>"), nullptr },
        { "field without caption", AccountLogic("", "<fields><field id=\"a\" type=\"text\" required=\"no\">"
            "<metadata type=\"text\"/></field></fields>"), nullptr },
        { "metadata type outside the list", AccountLogic("", "<fields>" + FieldItem("a", "enum", "no",
            "<metadata type=\"list\"/>") + "</fields>"), L"MetadataType_Type [list]" },
        { "element in a namespace", AccountLogic("", "<fields xmlns=\"urn:other\"/>"), nullptr },
        { "document type declaration", "<?xml version=\"1.0\"?><!DOCTYPE accountlogic [<!ENTITY e \"x\">]>"
            "<accountlogic/>", L"document type declarations are not accepted" },
        { "not XML", "<accountlogic>", nullptr },
        { "another document element", "<accountconsole/>", nullptr },
    };
    for (const Row& r : rows) {
        // The rows share the assertions below, so a failure needs the row's name to be traced.
        SCOPED_TRACE(r.name);
        const std::wstring message = MessageOf([&] { ReadAccountLogic(r.text); });
        // For rows without an expected message this is the sole check; for the others it tells a
        // missing failure from a differing text.
        EXPECT_NE(message, L"<no failure>");
        if (r.message) {
            // Searches for a part, since the full message may hold more text around it.
            EXPECT_NE(message.find(r.message), std::wstring::npos) << plat::ToUtf8(message);
        }
    }
}

// Shows how little a document may hold and still be valid, judged by the binding and by xmllint
// alike. Code that uses the objects must therefore cope with the gaps itself:
// PasswordField::AssignValue, for example, tests for a missing hashtable, because a password field
// may come with metadata of another kind.
TEST(AccountLogicBinding, LeanDocumentsAreValid)
{
    plat::test::TempRoot temporary; // a folder of its own
    struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        { "neither ticket nor fields", AccountLogic("", "") },
        { "fields without field", AccountLogic(kTicket, "<fields/>") },
        { "metadata with neither hashtable nor enumeration", AccountLogic("", "<fields>"
            + FieldItem("a", "enum", "no", "<metadata type=\"enum\"/>") + "</fields>") },
        { "hashtable without codes, with a type that does not match",
            AccountLogic("", "<fields>" + FieldItem("a", "password", "no",
                "<metadata type=\"enum\"><hashtable/></metadata>") + "</fields>") },
        { "code without id and text", AccountLogic("", "<fields>" + FieldItem("a", "password", "no",
            "<metadata type=\"hashtable\"><hashtable><code/></hashtable></metadata>") + "</fields>") },
        { "empty maxlength, schema locations", "<accountlogic xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:noNamespaceSchemaLocation=\"a.xsd\"><ticket><qjt><setting name=\"\" xpath=\"\" maxlength=\"\"/>"
            "</qjt><submission><insamefile supported=\"embedded\"/><inseparatefile supported=\"false\"/>"
            "</submission></ticket></accountlogic>" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // EXPECT lets the row go on to the schema check, so one run shows both verdicts.
        EXPECT_NO_THROW(ReadAccountLogic(r.text));
        const fs::path path = fs::temp_directory_path() / "lean.xml";
        WriteFile(path, r.text);
        EXPECT_TRUE(ValidatesAgainst(path, "AccountLogic.xsd"));
        fs::remove(path);
    }
}

// Two whitespace rules live side by side. The id and dependsfield of a field are collapsed: outer
// blanks go and inner runs become one blank. Captions, code texts and the ids of codes and choices
// stay as they are.
TEST(AccountLogicBinding, WhitespaceRulesOnReadingAndSetting)
{
    auto lean = ReadAccountLogic(AccountLogic("", "<fields><field id=\" a\t\n b  c \" type=\"enum\" required=\"no\" "
        "dependsfield=\"  p  q \"><caption> Two  words </caption><metadata type=\"hashtable\"><hashtable>"
        "<code id=\" i \"> c </code></hashtable><enumeration dependsvalue=\"\"><enumvalue id=\" x  y \">"
        "<caption> X </caption></enumvalue></enumeration></metadata></field></fields>"));
    auto field = lean->GetFields()->GetField()->Item(0);
    // The tab, the line break and the doubled blanks all shrink: \" a\\t\\n b  c \" becomes \"a b
    // c\".
    EXPECT_EQ(field->GetId(), L"a b c");
    EXPECT_EQ(field->GetDependsfield(), L"p q");
    EXPECT_EQ(field->GetCaption(), L" Two  words ");
    auto metadata = field->GetMetadata();
    // The blanks stay in the code, so a digest written with blanks around it would not equal the
    // one PasswordField computes.
    EXPECT_EQ(metadata->GetHashtable()->GetCode()->Item(0)->GetPrimitiveValue(), L" c ");
    EXPECT_EQ(metadata->GetHashtable()->GetCode()->Item(0)->GetId(), L" i ");
    auto enumeration = metadata->GetEnumeration()->Item(0);
    // Present and empty differs from absent: EnumField::RebuildValues can match an empty
    // dependsvalue with an empty parent id, but skips an enumeration that has none.
    EXPECT_TRUE(enumeration->IsValidDependsvalue()); // present and empty
    EXPECT_EQ(enumeration->GetDependsvalue(), L"");
    EXPECT_EQ(enumeration->GetEnumvalue()->Item(0)->GetId(), L" x  y ");

    auto item = CFieldType::CreateInstance();
    // No XML parser is involved here, so the collapsing must come from the setter itself.
    item->SetId(L"  one  two ");
    EXPECT_EQ(item->GetId(), L"one two");
    auto value = CEnumvalueType::CreateInstance();
    // The counterpart: this setter leaves the same text untouched.
    value->SetId(L"  one  two ");
    EXPECT_EQ(value->GetId(), L"  one  two ");
}

TEST(AccountLogicBinding, StoredValuesDocument)
{
    // Reading the stored-values document uses the type class under its type's name.
    auto stored = CFieldsType::CreateInstance(L"fieldsType");
    EXPECT_NO_THROW(stored->FromXml(std::string("<fieldsType><field id=\"a\" type=\"text\" required=\"no\">"
                                                "<caption>v</caption><metadata type=\"text\"/></field></fieldsType>")));
    EXPECT_EQ(stored->GetField()->GetCount(), 1);
    // The object was created under the name fieldsType, so a root element named fields is refused
    // although the class is the one used for it elsewhere.
    EXPECT_NE(MessageOf([&] { stored->FromXml(std::string("<fields/>")); }), L"<no failure>");
}

// A new object starts with its mandatory children and defaults in place and its optional parts
// absent. The test then follows how optional values are switched on and off, what null does to a
// child, and whether a document survives being written and read again.
TEST(AccountLogicBinding, NewObjectsAndTheirWrittenForm)
{
    plat::test::TempRoot temporary; // a folder of its own
    auto item = CFieldType::CreateInstance(L"field");
    EXPECT_EQ(item->GetType(), E::FieldType_Type_text);
    EXPECT_EQ(item->GetRequired(), E::FieldType_Required_no);
    EXPECT_TRUE(item->GetMetadata());
    // Reading an absent optional value throws instead of giving a default, which is why Field's
    // constructor and PasswordField ask IsValid before such a getter.
    EXPECT_EQ(MessageOf([&] { item->GetClear(); }), L"GetClear is not valid. Call SetValidClear(true), or SetClear(..) first");
    EXPECT_EQ(MessageOf([&] { item->GetDependsfield(); }),
        L"The Property GetDependsfield is not valid. SetDependsfield must be called first");
    const std::wstring written = item->ToXml();
    // The fragment fixes the order of the attributes as well as their values; the empty id is
    // written too.
    EXPECT_NE(written.find(L"<field id=\"\" type=\"text\" required=\"no\">"), std::wstring::npos) << plat::ToUtf8(written);
    EXPECT_NE(written.find(L"<metadata type=\"text\""), std::wstring::npos);
    // Absent optional attributes must leave no trace in the written text.
    EXPECT_EQ(written.find(L"clear"), std::wstring::npos);
    EXPECT_EQ(written.find(L"dependsfield"), std::wstring::npos);

    auto hashtable = CHashtableType::CreateInstance();
    // The encoding has a default, so it is valid from the start and is written without having been
    // set; clear has none and starts out invalid.
    EXPECT_TRUE(hashtable->IsValidEncoding());
    EXPECT_NE(hashtable->ToXml().find(L"encoding=\"iso-8859-1\""), std::wstring::npos);
    hashtable->SetValidEncoding(false);
    EXPECT_EQ(MessageOf([&] { hashtable->GetEncoding(); }),
        L"GetEncoding is not valid. Call SetValidEncoding(true), or SetEncoding(..) first");
    hashtable->SetValidEncoding(true);
    // Becoming valid again brings back the default value.
    EXPECT_EQ(hashtable->GetEncoding(), E::HashtableType_Encoding_iso_8859_1);

    item->SetClear(E::FieldType_Clear_clear);
    // Validating a value that is already valid leaves it alone, so clear survives this call.
    item->SetValidClear(true);
    EXPECT_EQ(item->GetClear(), E::FieldType_Clear_clear);
    // Invalidation forgets the value: after false and then true the attribute reads keep, not the
    // clear that was set before.
    item->SetValidClear(false);
    item->SetValidClear(true);
    EXPECT_EQ(item->GetClear(), E::FieldType_Clear_keep);

    auto ticket = CTicketType::CreateInstance();
    // Mandatory children are created along with their parent, down through both levels, so these
    // chains need no null test.
    EXPECT_TRUE(ticket->GetQjt()->GetSetting());
    EXPECT_TRUE(ticket->GetSubmission()->GetInsamefile());
    EXPECT_TRUE(ticket->GetSubmission()->GetInseparatefile());
    auto root = CAccountlogic::CreateInstance();
    // The two children of the root are optional and stay null until they are set or read.
    EXPECT_FALSE(root->GetTicket());
    EXPECT_FALSE(root->GetFields());

    auto metadata = item->GetMetadata();
    EXPECT_NE(MessageOf([&] { item->SetMetadata(nullptr); }), L"<no failure>");
    // The refused call must leave the old child in place. Ptr compares identity, so an equal new
    // object would not pass.
    EXPECT_EQ(item->GetMetadata().Ptr(), metadata.Ptr());
    auto separate = CInseparatefileType::CreateInstance();
    separate->SetJobname(CJobnameType::CreateInstance());
    // For an optional child null is allowed and removes it, unlike the mandatory metadata above.
    separate->SetJobname(nullptr);
    EXPECT_FALSE(separate->GetJobname());

    // The fixture written back still follows the schema.
    auto document = CAccountlogic::CreateInstance();
    document->FromXmlFile(Wide(kFixtures / "accountlogic.xml"));
    const fs::path copy = fs::temp_directory_path() / "accountlogic-written.xml";
    // Two checks follow. The schema shows that the output is well formed for other readers;
    // reading it back and comparing both ToXml texts shows that nothing the binding keeps was lost
    // on the way.
    document->ToXmlFile(Wide(copy));
    EXPECT_TRUE(ValidatesAgainst(copy, "AccountLogic.xsd"));
    auto again = CAccountlogic::CreateInstance();
    again->FromXmlFile(Wide(copy));
    EXPECT_EQ(again->ToXml(), document->ToXml());
    fs::remove(copy);
}

// The third argument chooses the direction: true reads the property into the variant, false writes
// it from there. For a CFieldType this file uses index 2 for the type, 4 for clear and 7 for the
// metadata.
TEST(AccountLogicBinding, PropertyAccessByIndex)
{
    using LtXmlLib20::CGeneratedClassInspector;
    auto item = CFieldType::CreateInstance();
    LtXmlLib20::LtVariant value;
    // Index 8 lies just past the metadata at 7 and is refused.
    EXPECT_EQ(MessageOf([&] { CGeneratedClassInspector::AccessProperty(*item, 8, true, value); }),
        L"Unknown Property Index");
    CGeneratedClassInspector::AccessProperty(*item, 4, true, value);
    // By index an absent optional attribute gives an invalid variant, whereas GetClear would
    // throw.
    EXPECT_FALSE(value.IsValid());
    auto fields = CFieldsType::CreateInstance();
    // A collection cannot be replaced as a whole; its contents change through its own calls, such
    // as Add and AddAt.
    EXPECT_EQ(MessageOf([&] { CGeneratedClassInspector::AccessProperty(*fields, 1, false, value); }),
        L"Collections can not be set");
    // A child of another class counts as null: refused for the mandatory metadata.
    LtXmlLib20::LtVariant other;
    other.SetXmlObject(CHashtableType::CreateInstance());
    EXPECT_NE(MessageOf([&] { CGeneratedClassInspector::AccessProperty(*item, 7, false, other); }), L"<no failure>");
}

// Covers the ways the factory picks a class: by numeric id, by the name of the root element and by
// an xsi:type attribute. The failures are checked by their full text, so a change of wording
// breaks this test.
TEST(AccountLogicBinding, FactoryAndConverters)
{
    EXPECT_EQ(MessageOf([] { CClassFactory::CreateClass(CClassFactory::ClsName_NONE, L"x"); }), L"Invalid Class (NONE)");
    // The casts here and below make ids for which the factory has no class.
    EXPECT_EQ(MessageOf([] { CClassFactory::CreateClass(static_cast<CClassFactory::accountlogicLib_Classes>(18), L"x"); }),
        L"Unknown Class id");
    EXPECT_EQ(MessageOf([] {
        CClassFactory::CreateClassCollection(static_cast<CClassFactory::accountlogicLib_Classes>(34), L"x", L"", 0, -1);
    }),
        L"Unknown Collection Class id");
    // The id is a member of the enumeration but names a collection of objects, so this function
    // answers as it does for an unknown id.
    EXPECT_EQ(MessageOf([] {
        CClassFactory::CreateEnumCollection(CClassFactory::ClsName_CFieldTypeCol, L"x", L"", 0, -1);
    }),
        L"Unknown Collection Class id");

    // The element name alone selects the class. FromXml returns a general pointer, and DynamicCast
    // gives null for another class, so a true result proves the type.
    auto console = CClassFactory::FromXml(L"<accountconsole>" + plat::FromUtf8(kTicket) + L"</accountconsole>");
    auto typed = console.DynamicCast<CAccountconsole>();
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetElementName(), L"accountconsole");
    EXPECT_TRUE(typed->GetTicket().DynamicCast<CTicketType>());
    // No class belongs to an element called anything; here xsi:type decides.
    auto byType = CClassFactory::FromXml(std::wstring(L"<anything xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                      L"xsi:type=\"fieldType\" id=\"a\" type=\"text\" required=\"no\">"
                                                      L"<caption/><metadata type=\"text\"/></anything>"));
    EXPECT_TRUE(byType.DynamicCast<CFieldType>());
    // The namespace is part of the lookup. The message gives name and namespace with a colon
    // between them, which is why the next case, without a namespace, ends its name in a bare
    // colon.
    EXPECT_EQ(MessageOf([] { CClassFactory::FromXml(std::wstring(L"<accountlogic xmlns=\"urn:x\"/>")); }),
        L"Failed load the element accountlogic:urn:x. No appropriate class exists to load the data into. Ensure that "
        L"the XML document complies with the schema.");
    // Element names are case-sensitive, so the capital letter is enough to miss the class.
    EXPECT_EQ(MessageOf([] { CClassFactory::FromXml(std::wstring(L"<Accountlogic/>")); }),
        L"Failed load the element Accountlogic:. No appropriate class exists to load the data into. Ensure that the "
        L"XML document complies with the schema.");

    // Three cases for a place that expects the base type: an xsi:type naming a derived class
    // creates that class, no xsi:type creates the base class, and an unrelated type such as
    // fieldType gives null instead of an exception.
    auto element = LtXmlLib20::CXmlDocument::LoadXml(L"<x xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                     L"xsi:type=\"accountconsole\"/>",
        LtXmlLib20::CSerializationContext::GetDefaultContext());
    EXPECT_TRUE(CClassFactory::CAccountlogicTypeCreateObject(*element->GetDocumentElement()).DynamicCast<CAccountconsole>());
    auto plain = LtXmlLib20::CXmlDocument::LoadXml(L"<x/>", LtXmlLib20::CSerializationContext::GetDefaultContext());
    EXPECT_TRUE(CClassFactory::CAccountlogicTypeCreateObject(*plain->GetDocumentElement()).DynamicCast<CAccountlogicType>());
    auto other = LtXmlLib20::CXmlDocument::LoadXml(L"<x xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                   L"xsi:type=\"fieldType\"/>",
        LtXmlLib20::CSerializationContext::GetDefaultContext());
    EXPECT_FALSE(CClassFactory::CAccountlogicTypeCreateObject(*other->GetDocumentElement()));

    EXPECT_EQ(E::Field_ClearFromString(L"clear"), E::Field_Clear_clear);
    // Parsing is case-sensitive: Keep is not keep.
    EXPECT_EQ(MessageOf([] { E::Field_ClearFromString(L"Keep"); }),
        L"Unknown enumeration value for accountlogicLib::CEnumerations::Field_Clear [Keep]");
    // A code outside the list has no text, so the message shows its number.
    EXPECT_EQ(MessageOf([] { E::Field_RequiredToString(static_cast<E::Field_Required>(3)); }),
        L"Unknown enumeration value for accountlogicLib::CEnumerations::Field_Required [3]");

    // The interface reaches the children of all three implementers.
    CSmartPtr<IaccountlogicType> logic = CAccountlogic::CreateInstance().Ptr();
    // A child takes the element name of the place it is put in: created as x, it answers fields
    // afterwards.
    logic->SetFields(CFieldsType::CreateInstance(L"x"));
    EXPECT_EQ(logic->GetFields()->GetElementName(), L"fields");
}

TEST(AccountLogicBinding, CloneIsDeep)
{
    auto fields = CFieldsType::CreateInstance();
    // Add without an argument creates the item, appends it and returns it, so the id can be set in
    // the same expression.
    fields->GetField()->Add()->SetId(L"first");
    fields->GetField()->Add()->SetId(L"second");
    auto copy = fields->Clone();
    ASSERT_EQ(copy->GetField()->GetCount(), 2);
    EXPECT_EQ(copy->GetField()->Item(1)->GetId(), L"second");
    // The copy is changed at two depths, in the field and in its metadata. If the clone shared
    // either object with the source, the checks below would see the change there.
    copy->GetField()->Item(0)->SetId(L"changed");
    copy->GetField()->Item(0)->GetMetadata()->SetType(E::MetadataType_Type_enum);
    EXPECT_EQ(fields->GetField()->Item(0)->GetId(), L"first");
    EXPECT_EQ(fields->GetField()->Item(0)->GetMetadata()->GetType(), E::MetadataType_Type_text);
}

// Reading into an object that was read before starts from the new-object state; a child left
// over in a sequence fails.
TEST(AccountLogicBinding, ReadingAgainStartsFromANewObject)
{
    // The first document sets the ticket, clear and dependsfield, all of which the second one
    // lacks, so a leftover from the first reading would show.
    auto document = ReadAccountLogic(AccountLogic(kTicket,
        "<fields>" + FieldItem("a", "enum", "always", kTextMetadata, " clear=\"clear\" dependsfield=\"b\"")
            + "</fields>"));
    auto field = document->GetFields()->GetField()->Item(0);
    // Without this the later checks for absence could pass on a document that was never read
    // properly.
    ASSERT_TRUE(field->IsValidClear());
    document->FromXml(AccountLogic("", "<fields>" + FieldItem("c", "text", "no", kTextMetadata) + "</fields>"));
    EXPECT_FALSE(document->GetTicket());
    // One item, not two: the second reading replaces the contents of the collection and does not
    // append to them.
    ASSERT_EQ(document->GetFields()->GetField()->GetCount(), 1);
    // Fetched anew, because the pointer taken before the second reading need not be the item that
    // is in the collection now.
    field = document->GetFields()->GetField()->Item(0);
    EXPECT_EQ(field->GetId(), L"c");
    EXPECT_FALSE(field->IsValidClear());
    EXPECT_FALSE(field->IsValidDependsfield());

    auto separate = CInseparatefileType::CreateInstance(L"inseparatefile");
    separate->FromXml(std::string("<inseparatefile supported=\"true\"><accountprefix>P</accountprefix>"
                                  "<jobname maxlength=\"8\"/></inseparatefile>"));
    // The same guard as above: the prefix must have been there before its absence means anything.
    ASSERT_TRUE(separate->IsValidAccountprefix());
    separate->FromXml(std::string("<inseparatefile supported=\"false\"/>"));
    EXPECT_EQ(separate->GetSupported(), E::InseparatefileType_Supported_false);
    EXPECT_FALSE(separate->IsValidAccountprefix());
    // Optional children go the same way as optional attributes.
    EXPECT_FALSE(separate->GetJobname());

    // The rows are well-formed XML with an unknown child, a known child in the wrong place and a
    // repeated child. Children are read in a fixed order, so a caption that follows the metadata
    // is no longer expected.
    struct Row {
        const char* name;
        std::string text;
    } leftovers[] = {
        { "an element the field does not have",
            AccountLogic("",
                "<fields><field id=\"a\" type=\"text\" required=\"no\"><caption/>" + kTextMetadata
                    + "<note/></field></fields>") },
        { "caption after metadata",
            AccountLogic("",
                "<fields><field id=\"a\" type=\"text\" required=\"no\">" + kTextMetadata
                    + "<caption/></field></fields>") },
        { "a second ticket", AccountLogic(kTicket + kTicket, "") },
    };
    for (const Row& r : leftovers) {
        SCOPED_TRACE(r.name);
        EXPECT_NE(MessageOf([&] { ReadAccountLogic(r.text); }), L"<no failure>");
    }
}

// An element class converts with the enumerations named after the element; an enumeration code
// outside its list is stored and fails only when written; the other optional strings refuse
// their getter with their own names; a collection names the items it is given.
TEST(AccountLogicBinding, ElementClassesAndOptionalValues)
{
    // Here field is the root, so the factory builds the element class and the message says
    // Field_Clear. The same kind of error inside an accountlogic document says FieldType_Clear, as
    // the test of broken documents shows, so the name tells which path read the value.
    const std::wstring element = MessageOf([] {
        CClassFactory::FromXml(std::wstring(L"<field id=\"a\" type=\"text\" required=\"no\" clear=\"Keep\">"
                                            L"<caption/><metadata type=\"text\"/></field>"));
    });
    EXPECT_NE(element.find(L"accountlogicLib::CEnumerations::Field_Clear [Keep]"), std::wstring::npos)
        << plat::ToUtf8(element);

    auto item = CFieldType::CreateInstance();
    // Neither setter nor getter checks the code; ToXml is where it needs a text and fails.
    item->SetType(static_cast<E::FieldType_Type>(7));
    EXPECT_EQ(item->GetType(), 7);
    EXPECT_EQ(MessageOf([&] { item->ToXml(); }),
        L"Unknown enumeration value for accountlogicLib::CEnumerations::FieldType_Type [7]");
    // Sets a listed code again, which the access by index below reads back.
    item->SetType(E::FieldType_Type_password);

    EXPECT_EQ(MessageOf([] { CCodeType::CreateInstance()->GetId(); }),
        L"The Property GetId is not valid. SetId must be called first");
    EXPECT_EQ(MessageOf([] { CEnumerationType::CreateInstance()->GetDependsvalue(); }),
        L"The Property GetDependsvalue is not valid. SetDependsvalue must be called first");
    EXPECT_EQ(MessageOf([] { CInseparatefileType::CreateInstance()->GetAccountprefix(); }),
        L"The Property GetAccountprefix is not valid. SetAccountprefix must be called first");

    // Through the property index: the code of an enumeration; an invalid variant clears an
    // optional attribute.
    using LtXmlLib20::CGeneratedClassInspector;
    LtXmlLib20::LtVariant value;
    CGeneratedClassInspector::AccessProperty(*item, 2, true, value);
    // The variant carries the numeric code, not the text password.
    EXPECT_EQ(value.GetI4(), E::FieldType_Type_password);
    // Gives the attribute a value first, so that clearing it below has an effect to see.
    item->SetClear(E::FieldType_Clear_clear);
    LtXmlLib20::LtVariant none;
    CGeneratedClassInspector::AccessProperty(*item, 4, false, none);
    EXPECT_FALSE(item->IsValidClear());

    auto fields = CFieldsType::CreateInstance();
    auto second = CFieldType::CreateInstance(L"other");
    second->SetId(L"second");
    // Added first but expected second: AddAt with position 0 puts the other item in front of it.
    fields->GetField()->Add(second.Ptr());
    auto first = CFieldType::CreateInstance(L"other");
    first->SetId(L"first");
    fields->GetField()->AddAt(0, first.Ptr());
    // Both items were created as other and take the collection's item name on being added,
    // whichever call adds them.
    EXPECT_EQ(first->GetElementName(), L"field");
    EXPECT_EQ(second->GetElementName(), L"field");
    ASSERT_EQ(fields->GetField()->GetCount(), 2);
    EXPECT_EQ(fields->GetField()->Item(0)->GetId(), L"first");
    const std::wstring written = fields->ToXml();
    // Were the first item missing, find would return npos, the largest value, and the comparison
    // would fail.
    EXPECT_LT(written.find(L"<field id=\"first\""), written.find(L"<field id=\"second\"")) << plat::ToUtf8(written);
    EXPECT_EQ(written.find(L"other"), std::wstring::npos);

    // An xsi:type names a class only in the empty namespace; the failure names the element itself.
    const wchar_t* xsi = L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" ";
    // The local name fieldType would fit, but the prefix puts it in urn:o. The lookup then has
    // just the element name x left, for which there is no class.
    EXPECT_EQ(MessageOf([&] {
        CClassFactory::FromXml(std::wstring(L"<x ") + xsi + L"xmlns:o=\"urn:o\" xsi:type=\"o:fieldType\"/>");
    }),
        L"Failed load the element x:. No appropriate class exists to load the data into. Ensure that the XML "
        L"document complies with the schema.");
    // The type name is in the empty namespace but unknown, which ends in the same message.
    EXPECT_EQ(MessageOf([&] { CClassFactory::FromXml(std::wstring(L"<x ") + xsi + L"xsi:type=\"nothing\"/>"); }),
        L"Failed load the element x:. No appropriate class exists to load the data into. Ensure that the XML "
        L"document complies with the schema.");
}

// Reads the console's configuration fixture, then holds the binding and the schema to the same
// verdict on small variants, and ends with the state of new objects.
TEST(AccountingConfigurationBinding, ReadsTheFixtureAndChecksValues)
{
    plat::test::TempRoot temporary; // a folder of its own
    using namespace accountingconfigurationLib;
    ASSERT_TRUE(ValidatesAgainst(kFixtures / "console-configuration.xml", "AccountingConfiguration.xsd"));
    auto configuration = CConfiguration::CreateInstance();
    configuration->FromXmlFile(Wide(kFixtures / "console-configuration.xml"));
    // The blanks around the type are kept, so code that compares it must allow for them.
    EXPECT_EQ(configuration->GetPrintsystem()->GetType(), L" console 7 ");
    EXPECT_EQ(configuration->GetDialog()->GetVersion().ToString(), L"12");
    // This version has 21 digits, more than a 64-bit integer can hold. It is kept exactly, and
    // ToInt64 reports the overflow by returning false.
    EXPECT_EQ(configuration->GetLogdata()->GetVersion().ToString(), L"123456789012345678901");
    std::int64_t small = 0;
    EXPECT_FALSE(configuration->GetLogdata()->GetVersion().ToInt64(small));
    EXPECT_TRUE(configuration->GetPrintjob()->GetValidation());
    // The fixture has no copyjob, which reads as null; its scanjob exists and says false. Callers
    // must tell these two states apart.
    EXPECT_FALSE(configuration->GetCopyjob());
    ASSERT_TRUE(configuration->GetScanjob());
    EXPECT_FALSE(configuration->GetScanjob()->GetValidation());

    // The common start of the rows, left open after logdata: a row adds its jobs and the closing
    // tag.
    const std::string head = "<configuration><printsystem><type/></printsystem><dialog><version>1</version></dialog>"
                             "<logdata><version>2</version></logdata>";
    struct Row {
        const char* name;
        std::string text;
        // The verdict expected from both the binding and the schema.
        bool valid;
    } rows[] = {
        { "lean", head + "<printjob><validation>false</validation></printjob></configuration>", true },
        { "no printjob", head + "</configuration>", false },
        { "validation not a boolean", head + "<printjob><validation>yes</validation></printjob></configuration>",
            false },
        { "version not an integer", "<configuration><printsystem><type/></printsystem><dialog><version>1.0</version>"
                                    "</dialog><logdata><version>2</version></logdata><printjob><validation>1"
                                    "</validation></printjob></configuration>",
            false },
        { "scanjob before copyjob", head + "<printjob><validation>1</validation></printjob><scanjob><validation>1"
                                           "</validation></scanjob><copyjob><validation>1</validation></copyjob>"
                                           "</configuration>",
            false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto document = CConfiguration::CreateInstance();
        // Invalid rows must fail with the library's own exception type; another type would fail
        // the test.
        if (r.valid)
            EXPECT_NO_THROW(document->FromXml(r.text));
        else
            EXPECT_THROW(document->FromXml(r.text), CLtException);
        const fs::path path = fs::temp_directory_path() / "configuration.xml";
        WriteFile(path, r.text);
        // Compared with the same flag as the reading above, so the two judges cannot drift apart
        // unnoticed.
        EXPECT_EQ(ValidatesAgainst(path, "AccountingConfiguration.xsd"), r.valid);
        fs::remove(path);
    }

    auto fresh = CConfiguration::CreateInstance();
    // New mandatory children are there at once, with version 0 and validation false.
    EXPECT_EQ(fresh->GetDialog()->GetVersion().ToString(), L"0");
    EXPECT_FALSE(fresh->GetPrintjob()->GetValidation());
    // The printjob is mandatory and refuses null; the optional copyjob below accepts it as
    // removal.
    EXPECT_THROW(fresh->SetPrintjob(nullptr), CLtException);
    fresh->SetCopyjob(CCopyjob::CreateInstance());
    fresh->SetCopyjob(nullptr);
    EXPECT_FALSE(fresh->GetCopyjob());
    using Factory = accountingconfigurationLib::CClassFactory;
    EXPECT_EQ(MessageOf([] { Factory::CreateClass(static_cast<Factory::accountingconfigurationLib_Classes>(8), L"x"); }),
        L"Unknown Class id");
    // An inner element can be read on its own through this factory, and a negative version is a
    // valid integer.
    EXPECT_TRUE(Factory::FromXml(std::wstring(L"<dialog><version>-5</version></dialog>")).DynamicCast<CDialog>());
}

// Parse accepts an optional sign followed by digits and brings them to one canonical form: the
// plus sign and leading zeros go, so -007 becomes -7, and -0 loses its sign. Empty text, a lone
// sign, a second sign, inner blanks and exponents are refused.
TEST(AccountingConfigurationBinding, IntegersOfAnySize)
{
    using accountingconfigurationLib::CBigInteger;
    struct Row {
        const wchar_t* text;
        const wchar_t* canonical; // null: refused
    } rows[] = {
        { L"0", L"0" }, { L"+0", L"0" }, { L"-0", L"0" }, { L"-007", L"-7" }, { L"+42", L"42" },
        { L"99999999999999999999999", L"99999999999999999999999" }, { L"", nullptr }, { L"+", nullptr },
        { L"1 2", nullptr }, { L"1e3", nullptr }, { L"--1", nullptr },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(plat::ToUtf8(r.text));
        if (r.canonical)
            EXPECT_EQ(CBigInteger::Parse(r.text).ToString(), r.canonical);
        else
            EXPECT_THROW(CBigInteger::Parse(r.text), LtXmlLib20::CLtInvalidValueException);
    }
    std::int64_t value = 0;
    // The smallest 64-bit value is a case of its own: its magnitude, 9223372036854775808, does not
    // fit a positive int64, so converting the digits first and negating afterwards would overflow.
    EXPECT_TRUE(CBigInteger::Parse(L"-9223372036854775808").ToInt64(value));
    EXPECT_EQ(value, INT64_MIN);
    EXPECT_TRUE(CBigInteger::Parse(L"9223372036854775807").ToInt64(value));
    EXPECT_EQ(value, INT64_MAX);
    // One above the largest 64-bit value; the caller must look at the returned flag before using
    // the number.
    EXPECT_FALSE(CBigInteger::Parse(L"9223372036854775808").ToInt64(value));
    // Equality goes by value, so the leading zero makes no difference.
    EXPECT_EQ(CBigInteger(-12), CBigInteger::Parse(L"-012"));
}
