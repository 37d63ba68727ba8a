// The generated binding of the language document: reading, writing, the item choice and the
// factory, with the verdicts checked against xmllint and the XSD beside this file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "tsLib/Binding.h"

using namespace LtXmlLib20;
using namespace tsLib;

namespace {

// The path goes into a shell command between single quotes, so a source folder with a single quote
// in its name would break that command.
const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/kvr/tests/ts.xsd";

// Refusal shows only as an exception from FromXml, which passes through to the caller; a returned
// pointer means the whole text was accepted.
CSmartPtr<CDOC> ReadDoc(const std::string& xml)
{
    CSmartPtr<CDOC> doc = CDOC::CreateInstance();
    doc->FromXml(xml);
    return doc;
}

// The attributes follow "<DOC" directly, so a caller must bring the leading blank: Doc("", "
// LOCALE=\"DE_DE\"") gives a root of <DOC LOCALE="DE_DE">, while without the blank the element
// name itself would change.
std::string Doc(const std::string& body, const std::string& attributes = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOC" + attributes + ">" + body + "</DOC>\n";
}

// xmllint's verdict on the text as a document of the XSD.
bool XmllintAccepts(const plat::test::TempRoot& root, const std::string& xml)
{
    const auto file = root.path() / "doc.xml";
    // The stream is a temporary that is closed at the end of this statement, so the text is fully
    // on disk before xmllint opens it. Each call overwrites the same file, which lets one root
    // serve a whole loop of cases.
    std::ofstream(file, std::ios::binary) << xml;
    // Only the result 0 counts as acceptance, so an xmllint that fails for some other reason looks
    // like a refusal. The cases expected to be valid are the ones that would reveal this.
    return plat::test::RunShell("xmllint --noout --nonet --schema '" + kXsd + "' '" + file.string() + "' 2>/dev/null")
        == 0;
}

// One name per item, in collection order; an item without a chosen alternative contributes an
// empty string.
std::vector<std::wstring> Choices(const CDOC& doc)
{
    std::vector<std::wstring> names;
    // The smart pointer returned here is a temporary. The loop relies on the document holding the
    // collection itself, so the caller must keep the document alive.
    for (const CSmartPtr<CDOC_Group> item : *doc.GetDOC_Group())
        names.push_back(item->GetChoiceSelectedElement());
    return names;
}

// There is one expected verdict for both readers: `valid` is compared with the binding and with
// xmllint, so a row cannot record a disagreement between them. The name is the only label in a
// failure message and should stay unique.
struct DocCase {
    const char* name;
    std::string xml;
    bool valid;
};

// Each refused document breaks a single rule, so its verdict can be traced to that rule. The
// accepted ones mark the limits: a PTXT needs neither ID nor text, and the required NAME and START
// of a FILE may be empty as long as they are present.
std::vector<DocCase> Cases()
{
    // A valid item to set beside a fault. With it the unknown element is tried both as the last
    // child and between two good items, so a reader that stops checking after the first or last
    // known item is noticed.
    const std::string ptxt = "<PTXT ID=\"a\">A</PTXT>";
    return {
        {"empty document", Doc(""), true},
        {"items in any order", Doc("<PTXT ID=\"a\">A</PTXT><FILE NAME=\"n\" START=\"s\"/><NTE><PTXT>x</PTXT></NTE>"
                                   "<PTXT/><FILE NAME=\"\" START=\"\"/>", " LOCALE=\"EN_US\""),
            true},
        {"every attribute and NTI children", Doc("<PTXT ID=\"a\" VER=\"1\" LEN=\"2\" WIDTH=\"3\" HEIGHT=\"4\" FONT=\"f\" "
                                                 "FONTSIZE=\"9\" ALIGNMENT=\"l\" CONTEXT=\"c\">t<NTI>one</NTI>u<NTI/></PTXT>"),
            true},
        {"unknown attribute on DOC", Doc(ptxt, " LANG=\"x\""), false},
        {"unknown attribute on PTXT", Doc("<PTXT ID=\"a\" COLOR=\"red\">A</PTXT>"), false},
        {"unknown attribute on FILE", Doc("<FILE NAME=\"n\" START=\"s\" END=\"e\"/>"), false},
        {"unknown attribute on NTE", Doc("<NTE ID=\"a\"><PTXT>x</PTXT></NTE>"), false},
        {"attribute on NTI", Doc("<PTXT ID=\"a\">A<NTI ID=\"x\">n</NTI></PTXT>"), false},
        {"FILE without NAME", Doc("<FILE START=\"s\"/>"), false},
        {"FILE without START", Doc("<FILE NAME=\"n\"/>"), false},
        {"NTE without PTXT", Doc("<NTE/>"), false},
        {"NTE with two PTXT", Doc("<NTE><PTXT>x</PTXT><PTXT>y</PTXT></NTE>"), false},
        {"unknown element after items", Doc(ptxt + "<TEXT>x</TEXT>"), false},
        {"unknown element between items", Doc(ptxt + "<TEXT>x</TEXT>" + ptxt), false},
        {"NTI out of place", Doc(ptxt + "<NTI>x</NTI>"), false},
        {"element inside NTI", Doc("<PTXT ID=\"a\"><NTI><b/></NTI></PTXT>"), false},
        {"text directly in DOC", Doc("hello" + ptxt), false},
        {"item in a namespace", Doc("<PTXT xmlns=\"urn:x\" ID=\"a\">A</PTXT>"), false},
        {"wrong document element", "<TEXTS><PTXT ID=\"a\">A</PTXT></TEXTS>", false},
    };
}

} // namespace

TEST(KvrBinding, ReadingAgreesWithTheSchema)
{
    plat::test::TempRoot root;
    for (const DocCase& c : Cases()) {
        // Stays true unless reading throws. Only the binding's own exception type counts as a
        // refusal; another type would leave the loop and fail the test.
        bool read = true;
        try {
            ReadDoc(c.xml);
        } catch (const CLtException&) {
            read = false;
        }
        // Both verdicts are held against the same flag with non-fatal checks, so one wrong case
        // does not hide the rest and the output shows which of the two readers deviates.
        EXPECT_EQ(read, c.valid) << c.name;
        EXPECT_EQ(XmllintAccepts(root, c.xml), c.valid) << c.name;
    }
}

TEST(KvrBinding, ItemsKeepDocumentOrderAndTheirChoice)
{
    CSmartPtr<CDOC> doc = ReadDoc(Doc("<PTXT ID=\"first\"> two  blanks </PTXT><FILE NAME=\"n.txt\" START=\"7\"/>"
                                      "<NTE><PTXT ID=\"inner\">in</PTXT></NTE><PTXT ID=\"x\" CONTEXT=\"menu\">a<NTI>b</NTI>c"
                                      "<NTI>d</NTI></PTXT><PTXT/>",
        " LOCALE=\"DE_DE\""));
    EXPECT_EQ(doc->GetLOCALE(), L"DE_DE");
    EXPECT_EQ(Choices(*doc), (std::vector<std::wstring> {L"PTXT", L"FILE", L"NTE", L"PTXT", L"PTXT"}));

    CSmartPtr<CDOC_GroupCol> items = doc->GetDOC_Group();
    CSmartPtr<CPTXTType> first = items->Item(0)->GetPTXT();
    EXPECT_EQ(first->GetID(), L"first");
    // Leading, doubled and trailing blanks come back as written; the reader does not normalise the
    // text of a PTXT.
    EXPECT_EQ(first->GetPrimitiveValue(), L" two  blanks ");
    EXPECT_FALSE(first->IsValidVER());
    EXPECT_EQ(first->GetElementName(), L"PTXT");

    CSmartPtr<CDOC_Group> file = items->Item(1);
    // An alternative that was not chosen reads as a null pointer, not as an empty object, so
    // callers must test the pointer before using it.
    EXPECT_FALSE(file->GetPTXT());
    EXPECT_FALSE(file->GetNTE());
    EXPECT_EQ(file->GetFILE()->GetNAME(), L"n.txt");
    EXPECT_EQ(file->GetFILE()->GetSTART(), L"7");

    // A PTXT inside an NTE is reachable only through the NTE; the item's own GetPTXT stays null.
    // The text lookup of XMLTextManager depends on this to pass over notes.
    EXPECT_EQ(items->Item(2)->GetNTE()->GetPTXT()->GetID(), L"inner");
    EXPECT_FALSE(items->Item(2)->GetPTXT());

    CSmartPtr<CPTXTType> withNti = items->Item(3)->GetPTXT();
    EXPECT_EQ(withNti->GetCONTEXT(), L"menu");
    // The direct text pieces around the child elements are joined: a<NTI>b</NTI>c<NTI>d</NTI>
    // gives "ac" as the value, while "b" and "d" go to the NTI list.
    EXPECT_EQ(withNti->GetPrimitiveValue(), L"ac");
    // Fatal on purpose of the next access: Item(1) is the second entry, counted from zero, and
    // needs a list of two.
    ASSERT_EQ(withNti->GetNTI()->GetCount(), 2);
    EXPECT_EQ(withNti->GetNTI()->Item(1), L"d");

    CSmartPtr<CPTXTType> bare = items->Item(4)->GetPTXT();
    EXPECT_EQ(bare->GetPrimitiveValue(), L"");
    // An absent ID is an error to read, unlike absent text, which is just empty. This is why
    // FindText asks IsValidID before GetID. A try block is used because the message is checked
    // along with the type.
    try {
        bare->GetID();
        ADD_FAILURE() << "GetID of a PTXT without ID";
    } catch (const CLtInvalidStateException& e) {
        EXPECT_EQ(e.GetMessageW(), L"The Property GetID is not valid. SetID must be called first");
    }
}

TEST(KvrBinding, EmptyDocumentHasNoLocale)
{
    CSmartPtr<CDOC> doc = ReadDoc(Doc(""));
    // A document without items still has a collection, with count 0, so code may iterate it
    // without a null test.
    EXPECT_EQ(doc->GetDOC_Group()->GetCount(), 0);
    // An absent LOCALE is kept apart from an empty one: the flag is false and the getter throws.
    EXPECT_FALSE(doc->IsValidLOCALE());
    try {
        doc->GetLOCALE();
        ADD_FAILURE() << "GetLOCALE without LOCALE";
    } catch (const CLtInvalidStateException& e) {
        EXPECT_EQ(e.GetMessageW(), L"The Property GetLOCALE is not valid. SetLOCALE must be called first");
    }
}

TEST(KvrBinding, DocumentTypeDeclarationsAreRefused)
{
    // Apart from its document type declaration this text would be a valid document with the value
    // "boom", so the refusal comes from the declaration and not from the content.
    const std::string withEntity = "<?xml version=\"1.0\"?>\n<!DOCTYPE DOC [<!ENTITY e \"boom\">]>\n"
                                   "<DOC><PTXT ID=\"a\">&e;</PTXT></DOC>\n";
    // Here the declaration has an external identifier and the body is a plain empty DOC. Both
    // forms must end in the parse exception, before any document is handed out.
    const std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE DOC SYSTEM \"file:///etc/passwd\">\n<DOC/>\n";
    for (const std::string& xml : {withEntity, external})
        EXPECT_THROW(ReadDoc(xml), CLtXmlParseException) << xml;
}

TEST(KvrBinding, ItemChoiceReleasesTheOtherAlternatives)
{
    CSmartPtr<CDOC> doc = CDOC::CreateInstance();
    // Add both creates the item and puts it in the collection; until a setter is called the item
    // has no alternative and its choice name is empty.
    CSmartPtr<CDOC_Group> item = doc->GetDOC_Group()->Add();
    EXPECT_EQ(item->GetChoiceSelectedElement(), L"");

    CSmartPtr<CFILEType> file = CFILEType::CreateInstance();
    item->SetFILE(file.Ptr());
    EXPECT_EQ(item->GetChoiceSelectedElement(), L"FILE");
    EXPECT_EQ(file->GetElementName(), L"FILE");
    // The count now includes the item's reference and the local pointer's. It is remembered
    // instead of written as a fixed number, so the check below rests on the difference alone.
    const long held = file->GetRefCount();

    CSmartPtr<CPTXTType> text = CPTXTType::CreateInstance();
    item->SetPTXT(text.Ptr());
    EXPECT_EQ(item->GetChoiceSelectedElement(), L"PTXT");
    EXPECT_EQ(text->GetElementName(), L"PTXT");
    EXPECT_FALSE(item->GetFILE());
    // Choosing PTXT makes the item drop exactly its one reference to the FILE. The local pointer
    // keeps the object alive, which is what makes the count still readable here.
    EXPECT_EQ(file->GetRefCount(), held - 1);

    // Setting any alternative first clears the others, even with null: the item held a PTXT, and a
    // null NTE leaves it with no choice at all.
    item->SetNTE(nullptr);
    EXPECT_EQ(item->GetChoiceSelectedElement(), L"");
    EXPECT_FALSE(item->GetPTXT());
    EXPECT_FALSE(item->GetNTE());

    CSmartPtr<CNTEType> note = CNTEType::CreateInstance();
    // In contrast to an item's alternatives, the PTXT of an NTE is required, so null is refused
    // instead of clearing it.
    EXPECT_THROW(note->SetPTXT(nullptr), CLtInvalidParamException);
}

TEST(KvrBinding, WritingPutsNoElementForAnItem)
{
    CSmartPtr<CDOC> doc = CDOC::CreateInstance();
    doc->SetLOCALE(L"FR_FR");
    CSmartPtr<CPTXTType> text = CPTXTType::CreateInstance();
    text->SetID(L"text.general.ok");
    // The value has characters that need escaping in XML as well as outer blanks, so the round
    // trip below checks both escaping and whitespace.
    text->SetPrimitiveValue(L" D'accord & <fin> ");
    text->GetNTI()->Add(L"n");
    doc->GetDOC_Group()->Add()->SetPTXT(text.Ptr());
    // START is left unset on purpose of the later checks: as a required attribute it must still be
    // written, empty, or the schema would refuse the document.
    CSmartPtr<CFILEType> file = CFILEType::CreateInstance();
    file->SetNAME(L"a.xml");
    doc->GetDOC_Group()->Add()->SetFILE(file.Ptr());
    CSmartPtr<CNTEType> note = CNTEType::CreateInstance();
    // A new NTE already holds its PTXT, so it can be filled without creating one first.
    note->GetPTXT()->SetPrimitiveValue(L"note");
    doc->GetDOC_Group()->Add()->SetNTE(note.Ptr());

    // Formatted writing must not add blanks to the text of a PTXT.
    const std::string xml = plat::ToUtf8(doc->ToXml(CSerializationContext::GetDefaultContext()));
    // The group exists only in the object model. Were its name written as an element, the items
    // would sit one level too deep and the document would not fit the schema.
    EXPECT_EQ(xml.find("DOC_Group"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("VER="), std::string::npos) << "absent optional attributes are not written\n" << xml;

    plat::test::TempRoot root;
    EXPECT_TRUE(XmllintAccepts(root, xml)) << xml;

    CSmartPtr<CDOC> back = ReadDoc(xml);
    EXPECT_EQ(Choices(*back), (std::vector<std::wstring> {L"PTXT", L"FILE", L"NTE"}));
    CSmartPtr<CPTXTType> read = back->GetDOC_Group()->Item(0)->GetPTXT();
    EXPECT_EQ(read->GetPrimitiveValue(), L" D'accord & <fin> ");
    EXPECT_EQ(read->GetID(), L"text.general.ok");
    EXPECT_EQ(back->GetDOC_Group()->Item(1)->GetFILE()->GetSTART(), L"");
    EXPECT_EQ(back->GetDOC_Group()->Item(2)->GetNTE()->GetPTXT()->GetPrimitiveValue(), L"note");

    // An item with no alternative chosen cannot be written.
    doc->GetDOC_Group()->Add();
    // This must come after the successful write and the round trip's text, because the fourth item
    // leaves `doc` unwritable from here on. The document read back is separate and unaffected.
    EXPECT_THROW(doc->ToXml(), CLtException);
}

TEST(KvrBinding, CloneIsDeepCopyIsShared)
{
    CSmartPtr<CDOC> doc = ReadDoc(Doc("<PTXT ID=\"a\">A</PTXT><NTE><PTXT>n</PTXT></NTE>"));

    // Clone copies the items too: changing a text or removing an item in the clone leaves the
    // source with "A" and both its items.
    CSmartPtr<CDOC> clone = doc->Clone();
    EXPECT_EQ(Choices(*clone), Choices(*doc));
    clone->GetDOC_Group()->Item(0)->GetPTXT()->SetPrimitiveValue(L"changed");
    clone->GetDOC_Group()->Remove(1);
    EXPECT_EQ(doc->GetDOC_Group()->Item(0)->GetPTXT()->GetPrimitiveValue(), L"A");
    EXPECT_EQ(doc->GetDOC_Group()->GetCount(), 2);

    // The copy constructor duplicates only the outer object; both documents then refer to the same
    // items, so a change through one shows in the other. Use Clone where independent content is
    // needed.
    CSmartPtr<CDOC> copy(new CDOC(*doc));
    copy->GetDOC_Group()->Item(0)->GetPTXT()->SetPrimitiveValue(L"shared");
    EXPECT_EQ(doc->GetDOC_Group()->Item(0)->GetPTXT()->GetPrimitiveValue(), L"shared");
}

TEST(KvrBinding, FactoryCreatesAndLoadsByName)
{
    struct Row {
        CClassFactory::tsLib_Classes id;
        const wchar_t* root; // the element name the class reads as a document
    } rows[] = {
        {CClassFactory::ClsName_CDOC, L"DOC"}, {CClassFactory::ClsName_CDOC_Group, L"DOC_Group"},
        {CClassFactory::ClsName_CFILE, L"FILE"}, {CClassFactory::ClsName_CFILEType, L"FILEType"},
        {CClassFactory::ClsName_CNTE, L"NTE"}, {CClassFactory::ClsName_CNTEType, L"NTEType"},
        {CClassFactory::ClsName_CNTI, L"NTI"}, {CClassFactory::ClsName_CPTXT, L"PTXT"},
        {CClassFactory::ClsName_CPTXTType, L"PTXTType"},
    };
    // The ids must run from 1 to 9 in the order of the rows, followed by 10 for the collection. A
    // class inserted in the middle shifts the later ids and fails here.
    int expectedId = 1;
    for (const Row& r : rows) {
        EXPECT_EQ(static_cast<int>(r.id), expectedId++) << plat::ToUtf8(r.root);
        CSmartPtr<CXmlObjectBase> object = CClassFactory::CreateClass(r.id, r.root);
        EXPECT_EQ(object->GetElementName(), r.root);
    }
    EXPECT_EQ(static_cast<int>(CClassFactory::ClsName_CDOC_GroupCol), 10);
    EXPECT_EQ(CClassFactory::CreateClassCollection(CClassFactory::ClsName_CDOC_GroupCol, L"DOC_Group", L"", 0, -1)
                  ->GetCount(),
        0);

    // Gives the message of the binding's exception, or a fixed text when nothing was thrown, so a
    // missing failure shows up as a plain mismatch. Both returns must deduce the same type, hence
    // the explicit std::wstring instead of a bare literal.
    auto message = [](auto call) {
        try {
            call();
        } catch (const CLtException& e) {
            return e.GetMessageW();
        }
        return std::wstring(L"no failure");
    };
    EXPECT_EQ(message([] { CClassFactory::CreateClass(CClassFactory::ClsName_NONE, L"x"); }), L"Invalid Class (NONE)");
    // 11 is the first number after the last id, 10, so this row has to move when an id is added.
    EXPECT_EQ(message([] { CClassFactory::CreateClass(static_cast<CClassFactory::tsLib_Classes>(11), L"x"); }),
        L"Unknown Class id");
    // The id is a known one, but it names a single class; the collection factory accepts
    // collection ids only.
    EXPECT_EQ(message([] {
        CClassFactory::CreateClassCollection(CClassFactory::ClsName_CDOC, L"x", L"", 0, -1);
    }),
        L"Unknown Collection Class id");
    EXPECT_EQ(message([] { CClassFactory::CreateEnumCollection(CClassFactory::ClsName_NONE, L"x", L"", 0, -1); }),
        L"Invalid Class (NONE)");
    // The message joins element name and namespace with a colon, here TEXT and urn:t.
    EXPECT_EQ(message([] { CClassFactory::FromXml(L"<TEXT xmlns=\"urn:t\"/>"); }),
        L"Failed load the element TEXT:urn:t. No appropriate class exists to load the data into. Ensure that the XML "
        L"document complies with the schema.");

    CSmartPtr<CXmlObjectBase> text = CClassFactory::FromXml(L"<PTXT ID=\"k\">v</PTXT>");
    // Fatal, because the next line dereferences the same cast. The root's element name selects the
    // class, so the caller gets the base type and must cast to find out which one it has.
    ASSERT_TRUE(dynamic_cast<CPTXT*>(text.Ptr()));
    EXPECT_EQ(dynamic_cast<CPTXT*>(text.Ptr())->GetPrimitiveValue(), L"v");
    CSmartPtr<CXmlObjectBase> note = CClassFactory::FromXml(L"<NTI>only</NTI>");
    ASSERT_TRUE(dynamic_cast<CNTI*>(note.Ptr()));
    EXPECT_EQ(dynamic_cast<CNTI*>(note.Ptr())->GetPrimitiveValue(), L"only");
    CSmartPtr<CXmlObjectBase> doc = CClassFactory::FromXml(L"<DOC><FILE NAME=\"a\" START=\"b\"/></DOC>");
    ASSERT_TRUE(dynamic_cast<CDOC*>(doc.Ptr()));
    EXPECT_EQ(dynamic_cast<CDOC*>(doc.Ptr())->GetDOC_Group()->Item(0)->GetChoiceSelectedElement(), L"FILE");
}

TEST(KvrBinding, PropertiesByIndex)
{
    CSmartPtr<CPTXT> text = CPTXT::CreateInstance();
    const wchar_t* names[] = {L"ID", L"VER", L"LEN", L"WIDTH", L"HEIGHT", L"FONT", L"FONTSIZE", L"ALIGNMENT", L"CONTEXT"};
    // The indices follow the order of `names` and start at 1, since 0 stands for the element's own
    // text. Each property receives its own name as value: index 7 stores names[6], "FONTSIZE", so
    // a shifted index would show in the getters below.
    for (int index = 1; index <= 9; ++index) {
        LtVariant value;
        value.SetString(names[index - 1]);
        CGeneratedClassInspector::AccessProperty(*text, index, false, value);
    }
    EXPECT_EQ(text->GetID(), L"ID");
    EXPECT_EQ(text->GetFONTSIZE(), L"FONTSIZE");
    EXPECT_EQ(text->GetCONTEXT(), L"CONTEXT");

    LtVariant value;
    value.SetString(L"body");
    // The third argument selects the direction: false writes the variant into the property, true
    // reads the property into the variant.
    CGeneratedClassInspector::AccessProperty(*text, 0, false, value);
    EXPECT_EQ(text->GetPrimitiveValue(), L"body");

    // Writing an invalid variant unsets the attribute; VER had a value from the loop above.
    // Reading it back by index yields an invalid variant, whereas the named getter would throw.
    value.SetInvalid();
    CGeneratedClassInspector::AccessProperty(*text, 2, false, value);
    EXPECT_FALSE(text->IsValidVER());
    LtVariant read;
    CGeneratedClassInspector::AccessProperty(*text, 2, true, read);
    EXPECT_FALSE(read.IsValid());

    LtVariant list;
    CGeneratedClassInspector::AccessProperty(*text, 10, true, list);
    // The variant refers to the object's own collection, not to a copy. Such a property can be
    // read but not replaced, so writing index 10 throws, as does index 11, which is past the last
    // property.
    EXPECT_EQ(list.GetXmlCollection(), text->GetNTI().Ptr());
    EXPECT_THROW(CGeneratedClassInspector::AccessProperty(*text, 10, false, list), CLtException);
    EXPECT_THROW(CGeneratedClassInspector::AccessProperty(*text, 11, true, read), CLtException);

    CSmartPtr<CDOC> doc = CDOC::CreateInstance();
    LtVariant items;
    CGeneratedClassInspector::AccessProperty(*doc, 2, true, items);
    EXPECT_EQ(items.GetXmlCollection(), doc->GetDOC_Group().Ptr());
    EXPECT_THROW(CGeneratedClassInspector::AccessProperty(*doc, 2, false, items), CLtException);
}

// Each optional attribute refuses its getter with its own name until set; a change of the
// validity flag drops the value; the required attributes read empty; a new NTE holds a PTXT.
TEST(KvrBinding, AttributesAndTheirFlags)
{
    // Member pointers let one loop put all nine optional attributes through the same steps. A row
    // must name the four members of one attribute; mixed-up members would be reported under the
    // name in the row.
    struct Attribute {
        const wchar_t* name;
        std::wstring (CPTXTType::*get)() const;
        void (CPTXTType::*set)(const std::wstring&);
        bool (CPTXTType::*valid)() const;
        void (CPTXTType::*setValid)(bool);
    };
    const Attribute attributes[] = {
        { L"ID", &CPTXTType::GetID, &CPTXTType::SetID, &CPTXTType::IsValidID, &CPTXTType::SetValidID },
        { L"VER", &CPTXTType::GetVER, &CPTXTType::SetVER, &CPTXTType::IsValidVER, &CPTXTType::SetValidVER },
        { L"LEN", &CPTXTType::GetLEN, &CPTXTType::SetLEN, &CPTXTType::IsValidLEN, &CPTXTType::SetValidLEN },
        { L"WIDTH", &CPTXTType::GetWIDTH, &CPTXTType::SetWIDTH, &CPTXTType::IsValidWIDTH, &CPTXTType::SetValidWIDTH },
        { L"HEIGHT", &CPTXTType::GetHEIGHT, &CPTXTType::SetHEIGHT, &CPTXTType::IsValidHEIGHT,
            &CPTXTType::SetValidHEIGHT },
        { L"FONT", &CPTXTType::GetFONT, &CPTXTType::SetFONT, &CPTXTType::IsValidFONT, &CPTXTType::SetValidFONT },
        { L"FONTSIZE", &CPTXTType::GetFONTSIZE, &CPTXTType::SetFONTSIZE, &CPTXTType::IsValidFONTSIZE,
            &CPTXTType::SetValidFONTSIZE },
        { L"ALIGNMENT", &CPTXTType::GetALIGNMENT, &CPTXTType::SetALIGNMENT, &CPTXTType::IsValidALIGNMENT,
            &CPTXTType::SetValidALIGNMENT },
        { L"CONTEXT", &CPTXTType::GetCONTEXT, &CPTXTType::SetCONTEXT, &CPTXTType::IsValidCONTEXT,
            &CPTXTType::SetValidCONTEXT },
    };
    for (const Attribute& a : attributes) {
        SCOPED_TRACE(plat::ToUtf8(a.name));
        CSmartPtr<CPTXTType> text = CPTXTType::CreateInstance();
        const CPTXTType& read = *text;
        EXPECT_FALSE((read.*a.valid)());
        std::wstring message = L"no failure";
        try {
            (read.*a.get)();
        } catch (const CLtInvalidStateException& e) {
            message = e.GetMessageW();
        }
        // The expected message is assembled from the attribute name: for VER it reads "The
        // Property GetVER is not valid. SetVER must be called first".
        EXPECT_EQ(message,
            std::wstring(L"The Property Get") + a.name + L" is not valid. Set" + a.name + L" must be called first");
        ((*text).*a.set)(L" v  w ");
        EXPECT_TRUE((read.*a.valid)());
        EXPECT_EQ((read.*a.get)(), L" v  w ");
        ((*text).*a.setValid)(false);
        EXPECT_FALSE((read.*a.valid)());
        // The equals sign belongs to the search: "FONT=" cannot be found inside "FONTSIZE=", so
        // the two attributes do not disturb each other's check.
        EXPECT_EQ(text->ToXml().find(std::wstring(a.name) + L"="), std::wstring::npos);
        // Cleared and set again, the attribute is present and empty.
        ((*text).*a.setValid)(true);
        EXPECT_EQ((read.*a.get)(), L"");
    }

    CSmartPtr<CFILEType> file = CFILEType::CreateInstance();
    // Required attributes read as empty before they are set, where the optional ones throw.
    EXPECT_EQ(file->GetNAME(), L"");
    EXPECT_EQ(file->GetSTART(), L"");

    CSmartPtr<CNTEType> note = CNTEType::CreateInstance();
    ASSERT_TRUE(note->GetPTXT());
    CSmartPtr<CPTXTType> other = CPTXTType::CreateInstance(L"other");
    // The NTE takes the very object it is given and renames it: created as "other", it becomes
    // "PTXT", the only name under which it may be written there.
    note->SetPTXT(other.Ptr());
    EXPECT_EQ(other->GetElementName(), L"PTXT");
    EXPECT_EQ(note->GetPTXT().Ptr(), other.Ptr());
}

// Property indices of the other classes, the remaining factory refusals, and a root chosen by
// its xsi:type or refused for a name in other letters.
TEST(KvrBinding, IndicesFactoryAndTypedRoots)
{
    CSmartPtr<CDOC_Group> item = CDOC_Group::CreateInstance();
    CSmartPtr<CNTEType> note = CNTEType::CreateInstance();
    item->SetNTE(note.Ptr());
    LtVariant value;
    CGeneratedClassInspector::AccessProperty(*item, 2, true, value);
    EXPECT_EQ(value.GetXmlObject(), note.Ptr());
    // The variant still holds the NTE from the previous read, so a null object here shows that
    // reading an alternative that is not chosen overwrites it and does not throw.
    CGeneratedClassInspector::AccessProperty(*item, 3, true, value);
    EXPECT_EQ(value.GetXmlObject(), nullptr);
    EXPECT_THROW(CGeneratedClassInspector::AccessProperty(*item, 4, true, value), CLtException);

    CSmartPtr<CFILEType> file = CFILEType::CreateInstance();
    value.SetString(L"s");
    CGeneratedClassInspector::AccessProperty(*file, 2, false, value);
    EXPECT_EQ(file->GetSTART(), L"s");
    CGeneratedClassInspector::AccessProperty(*note, 1, true, value);
    EXPECT_EQ(value.GetXmlObject(), note->GetPTXT().Ptr());
    CSmartPtr<CNTI> nti = CNTI::CreateInstance();
    value.SetString(L"t");
    CGeneratedClassInspector::AccessProperty(*nti, 0, false, value);
    EXPECT_EQ(nti->GetPrimitiveValue(), L"t");
    // An NTI has its text at index 0 and no further properties, so 1 is already out of range.
    EXPECT_THROW(CGeneratedClassInspector::AccessProperty(*nti, 1, true, value), CLtException);

    auto message = [](auto call) {
        try {
            call();
        } catch (const CLtException& e) {
            return e.GetMessageW();
        }
        return std::wstring(L"no failure");
    };
    EXPECT_EQ(message([] { CClassFactory::CreateClassCollection(CClassFactory::ClsName_NONE, L"x", L"", 0, -1); }),
        L"Invalid Class (NONE)");
    // The id belongs to a collection class, yet the enum factory refuses it with the same message
    // as any id it does not know.
    EXPECT_EQ(
        message([] { CClassFactory::CreateEnumCollection(CClassFactory::ClsName_CDOC_GroupCol, L"x", L"", 0, -1); }),
        L"Unknown Collection Class id");

    // The element name x matches no class; the xsi:type attribute alone selects CPTXTType, and the
    // remaining attributes and the text are then read as usual.
    CSmartPtr<CXmlObjectBase> typed = CClassFactory::FromXml(
        L"<x xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"PTXTType\" ID=\"k\">v</x>");
    auto* text = dynamic_cast<CPTXTType*>(typed.Ptr());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetID(), L"k");
    EXPECT_EQ(text->GetPrimitiveValue(), L"v");
    // Element names are matched with regard to case, so "doc" does not find DOC. Without a
    // namespace, nothing follows the colon in the message.
    EXPECT_EQ(message([] { CClassFactory::FromXml(L"<doc/>"); }),
        L"Failed load the element doc:. No appropriate class exists to load the data into. Ensure that the XML "
        L"document complies with the schema.");
}
