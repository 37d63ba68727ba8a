// Reading and writing whole documents, checked against xmllint and an XSD
// written by hand beside this file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dm/Binding.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace LtXmlLib20;

namespace {

// Namespace that Root declares as the default one, so the elements in a body belong to it without
// a prefix.
const std::string kNs = "http://www.qelkpx2.org/schema/printerSettings";
// QEL_SOURCE_DIR has to be defined by the build as a string. The schema is read from the source
// tree, so an edit to the XSD takes effect without a copy step.
const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/datamodel/schema/tests/printerSettings.xsd";

// Builds a complete document by plain concatenation. Nothing is escaped, so body must already be
// XML and extra must begin with a blank, because it follows the namespace attribute directly. The
// XML declaration and its newline take 39 characters (38 + 1), a length that
// WideAndByteInputReadAlike relies on when it cuts them off.
std::string Root(const std::string& name, const std::string& body, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + name + " xmlns=\"" + kNs + "\"" + extra + ">" + body
        + "</" + name + ">\n";
}

// One document and the verdict expected of it. The flag valid is compared with two independent
// judges, xmllint and our own reader, so a row can't record a case where the two differ unless
// askXmllint is off.
struct DocCase {
    const char* name;
    std::string xml;
    bool valid;
    // Searched for as a substring, and looked at just for rows with valid false. Valid rows hold a
    // null pointer here.
    const wchar_t* message; // part of our refusal message
    // The default lets nearly all rows stop after message. Setting it to false skips the xmllint
    // comparison alone; our reader still has to give the stated verdict.
    bool askXmllint = true;
};

// The vector is built anew on each call and returned by value, so the strings that Root makes live
// in the rows themselves.
std::vector<DocCase> Cases()
{
    // Starts with a blank because it is passed to Root as extra, or as the first part of it.
    const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // The messages show which check meets the problem first. With defaultValue ahead of
    // supportedValue, the list finds no item at its place and reports the minimum of 1, not an
    // unexpected element. With xsi:type q:BooleanSetting on a NumericSetting root, the content is
    // read as the named type, so the complaint is about supportedValue. The integer 2147483648 is
    // one more than a signed 32-bit value can hold.
    return {
        { "media list", Root("nonFoldableMediaTypes",
              "<nonFoldableMediaType>ANY</nonFoldableMediaType><nonFoldableMediaType>VELLUM_20lb</nonFoldableMediaType>"),
            true, nullptr },
        { "empty list", Root("optionalFinishers", ""), true, nullptr },
        { "mapping", Root("VRTMediaTypeMapping",
              "<VRTMediaTypeIDToMediaType><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID><MediaTypeID>CUSTOM</MediaTypeID>"
              "</VRTMediaTypeIDToMediaType><VRTMediaTypeIDToMediaType><VRTMediaTypeID>RECYCLED_70_80</VRTMediaTypeID>"
              "<MediaTypeID>RECYCLED_70_80</MediaTypeID></VRTMediaTypeIDToMediaType>"),
            true, nullptr },
        { "yes/no list", Root("BooleanOrNASetting",
              "<supportedValue>YES</supportedValue><supportedValue>NO</supportedValue><defaultValue>NO</defaultValue>"),
            true, nullptr },
        { "empty default takes the schema default", Root("AlignmentSetting",
              "<supportedValue>CENTER</supportedValue><defaultValue/>"), true, nullptr },
        { "optional integer", Root("EnhancedNumericSetting",
              "<minValue>-5</minValue><maxValue>+7</maxValue><defaultValue>3</defaultValue><specialValue>-1</specialValue>"),
            true, nullptr },
        // XML Schema collapses blanks around an int; libxml2 refuses them, so xmllint is not asked.
        { "integer with blanks", Root("NumericSetting",
              "<minValue> 0</minValue><maxValue>\n1\n</maxValue><defaultValue> 1 </defaultValue>"),
            true, nullptr, false },
        { "booleans collapse", Root("BooleanSetting",
              "<supportedValue> true </supportedValue><supportedValue>0</supportedValue><defaultValue>\n1\n</defaultValue>"),
            true, nullptr },
        { "comments and blanks", Root("NumericSetting",
              "\n  <!-- range -->\n  <minValue>0</minValue>\n  <maxValue>10</maxValue><?pi x?>\n  <defaultValue>2</defaultValue>\n"),
            true, nullptr },
        { "own xsi:type", Root("NumericSetting", "<minValue>0</minValue><maxValue>1</maxValue><defaultValue>1</defaultValue>",
              xsi + " xmlns:q=\"" + kNs + "\" xsi:type=\"q:NumericSetting\""),
            true, nullptr },
        { "wrong order of a list", Root("BooleanOrNASetting",
              "<defaultValue>NO</defaultValue><supportedValue>YES</supportedValue>"),
            false, L"The Minimum number of [supportedValue] elements allowed in this collection is 1" },
        { "wrong order of values", Root("VRTMediaTypeMapping",
              "<VRTMediaTypeIDToMediaType><MediaTypeID>CUSTOM</MediaTypeID><VRTMediaTypeID>CUSTOM2</VRTMediaTypeID>"
              "</VRTMediaTypeIDToMediaType>"),
            false, L"Failed to find the required child element [/VRTMediaTypeMapping/VRTMediaTypeIDToMediaType/VRTMediaTypeID]." },
        { "missing mandatory element", Root("NumericSetting", "<minValue>0</minValue><defaultValue>1</defaultValue>"),
            false, L"Failed to find the required child element [/NumericSetting/maxValue]." },
        { "missing mandatory enumeration", Root("BackPanelOptionSetting", "<supportedValue>COMPACT</supportedValue>"),
            false, L"Failed to find the required child element [/BackPanelOptionSetting/defaultValue]." },
        { "extra element in a list", Root("nonFoldableMediaTypes",
              "<nonFoldableMediaType>ANY</nonFoldableMediaType><other/>"),
            false, L"Unexpected element [/nonFoldableMediaTypes/other] found." },
        { "extra element after the sequence", Root("NumericSetting",
              "<minValue>0</minValue><maxValue>1</maxValue><defaultValue>1</defaultValue><specialValue>1</specialValue>"),
            false, L"Unexpected element [/NumericSetting/specialValue] found." },
        { "undeclared attribute", Root("nonFoldableMediaTypes", "", " unit=\"mm\""),
            false, L"Unexpected attribute [unit] found in element [/nonFoldableMediaTypes]." },
        { "undeclared attribute on a value", Root("nonFoldableMediaTypes",
              "<nonFoldableMediaType lang=\"en\">ANY</nonFoldableMediaType>"),
            false, L"Unexpected attribute [lang] found in element [/nonFoldableMediaTypes/nonFoldableMediaType]." },
        { "wrong case of a child", Root("nonFoldableMediaTypes", "<NonFoldableMediaType>ANY</NonFoldableMediaType>"),
            false, L"Unexpected element [/nonFoldableMediaTypes/NonFoldableMediaType] found." },
        { "wrong case of the root", Root("NonFoldableMediaTypes", ""),
            false, L"Failed load the element NonFoldableMediaTypes:http://www.qelkpx2.org/schema/printerSettings. No appropriate class" },
        { "root in another namespace", "<nonFoldableMediaTypes xmlns=\"urn:other\"/>",
            false, L"Failed load the element nonFoldableMediaTypes:urn:other." },
        { "too many values", Root("BooleanOrNASetting",
              "<supportedValue>YES</supportedValue><supportedValue>NO</supportedValue>"
              "<supportedValue>NOT_APPLICABLE</supportedValue><defaultValue>NO</defaultValue>"),
            false, L"The Maximum number of [supportedValue] elements allowed in this collection is 2" },
        { "too few values", Root("BackPanelOptionSetting", "<defaultValue>COMPACT</defaultValue>"),
            false, L"The Minimum number of [supportedValue] elements allowed in this collection is 1" },
        { "too many booleans", Root("BooleanSetting",
              "<supportedValue>true</supportedValue><supportedValue>false</supportedValue>"
              "<supportedValue>true</supportedValue><defaultValue>true</defaultValue>"),
            false, L"The Maximum number of [supportedValue] elements allowed in this collection is 2" },
        { "bad enumeration text", Root("nonFoldableMediaTypes", "<nonFoldableMediaType>any</nonFoldableMediaType>"),
            false, L"Unknown enumeration value for dm::CEnumerations::MEDIA_TYPE_ENUM [any]" },
        { "enumeration text with a blank", Root("BackPanelOptionSetting",
              "<supportedValue>COMPACT</supportedValue><defaultValue> COMPACT</defaultValue>"),
            false, L"Unknown enumeration value for dm::CEnumerations::BACK_PANEL_OPTION_ENUM [ COMPACT]" },
        { "empty enumeration without default", Root("BackPanelOptionSetting",
              "<supportedValue>COMPACT</supportedValue><defaultValue/>"),
            false, L"Unknown enumeration value for dm::CEnumerations::BACK_PANEL_OPTION_ENUM []" },
        { "bad integer", Root("NumericSetting", "<minValue>zero</minValue><maxValue>1</maxValue><defaultValue>1</defaultValue>"),
            false, L"The value [zero] is not a valid i4" },
        { "integer out of range", Root("NumericSetting",
              "<minValue>2147483648</minValue><maxValue>1</maxValue><defaultValue>1</defaultValue>"),
            false, L"The value [2147483648] is outside the range of an i4" },
        { "bad boolean", Root("BooleanSetting", "<supportedValue>yes</supportedValue><defaultValue>true</defaultValue>"),
            false, L"The value [yes] is not a valid boolean" },
        { "nil value", Root("BackPanelOptionSetting",
              "<supportedValue>COMPACT</supportedValue><defaultValue xsi:nil=\"true\"/>", xsi),
            false, L"is not nillable" },
        { "text in element content", Root("nonFoldableMediaTypes", "stray"),
            false, L"Unexpected text found in element [/nonFoldableMediaTypes]." },
        { "child inside a value", Root("nonFoldableMediaTypes", "<nonFoldableMediaType><b/>ANY</nonFoldableMediaType>"),
            false, L"may not contain child elements" },
        { "foreign xsi:type", Root("NumericSetting", "<minValue>0</minValue><maxValue>1</maxValue><defaultValue>1</defaultValue>",
              xsi + " xmlns:q=\"" + kNs + "\" xsi:type=\"q:BooleanSetting\""),
            false, L"supportedValue" },
    };
}

// Binary mode keeps newlines from being translated, so the bytes on disk are those of the string.
// The stream is closed when the function returns, which matters because callers hand the path to
// another process or to our reader right afterwards.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Single quotes stop the shell from splitting or expanding a path. The text itself must not
// contain a single quote, since none is escaped here.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

} // namespace

// Runs each row through both judges. The expectations are non-fatal, so one wrong row doesn't hide
// the results of those after it, and the case name in the output tells which row failed.
TEST(Documents, OurVerdictIsXmllintsVerdict)
{
    plat::test::TempRoot root;
    int index = 0;
    for (const DocCase& c : Cases()) {
        // The running number gives each case its own file, since the case names hold blanks and
        // slashes that don't suit a file name.
        const std::string path = (root.tmp() / ("doc" + std::to_string(index++) + ".xml")).string();
        WriteFile(path, c.xml);
        // The exit status alone is used, 0 meaning that the document is well formed and fits the
        // schema. Output is thrown away because the invalid rows would fill the log with expected
        // complaints, and --nonet keeps xmllint from fetching anything.
        const int status = plat::test::RunShell("xmllint --noout --nonet --schema " + Quote(kXsd) + " " + Quote(path)
            + " >/dev/null 2>&1");
        if (c.askXmllint) {
            // A failure here points at the table or the XSD, not at our reader: the row claims a
            // verdict that the schema doesn't give.
            EXPECT_EQ(status == 0, c.valid) << c.name << ": xmllint disagrees with the case table";
        }

        // Declared outside the try block so that the checks below can use it. It stays empty when
        // reading succeeds.
        std::wstring message;
        bool read = false;
        try {
            // The class isn't named here; the factory picks it from the root element. A null
            // result would count as not read, just as an exception does.
            CSmartPtr<CXmlObjectBase> object = DataModelLib::CClassFactory::FromXmlFile(plat::FromUtf8(path));
            read = object.Ptr() != nullptr;
        } catch (const CLtException& e) {
            // Only the library's exception base is taken as a refusal. An exception of another
            // kind leaves the loop and fails the test.
            message = e.GetMessageW();
        }
        // Printing the message explains a valid document that was refused. For an invalid one that
        // was accepted it is empty.
        EXPECT_EQ(read, c.valid) << c.name << ": " << plat::ToUtf8(message);
        if (!c.valid && c.message) {
            // The refusal must come for the expected reason. Without this check a row would pass
            // when the reader stumbles over something unrelated in the same document.
            EXPECT_NE(message.find(c.message), std::wstring::npos) << c.name << ": " << plat::ToUtf8(message);
        }
    }
}

// Reads a file, writes the object to a second file and compares both in canonical form. Canonical
// XML drops the declaration and writes an empty element as a start and an end tag, so such
// differences don't count, but blanks inside the root do.
TEST(Documents, ReadAndWrittenBackIsTheSameDocument)
{
    plat::test::TempRoot root;
    // The bodies are indented as the writer lays them out, two blanks per level, because that
    // white space survives canonicalisation. The rows also cover an empty list, a default value
    // left empty, both limits of a 32-bit integer, and specialValue0 present while specialValue is
    // absent.
    const std::string docs[] = {
        Root("nonFoldableMediaTypes", "\n  <nonFoldableMediaType>ANY</nonFoldableMediaType>\n"
                                      "  <nonFoldableMediaType>QMK141_ILVASH_CANVAS_20LB</nonFoldableMediaType>\n"),
        Root("optionalFoldDeposits", ""),
        Root("VRTMediaTypeMapping",
            "\n  <VRTMediaTypeIDToMediaType>\n    <VRTMediaTypeID>CUSTOM2</VRTMediaTypeID>\n"
            "    <MediaTypeID>CUSTOM</MediaTypeID>\n  </VRTMediaTypeIDToMediaType>\n"),
        Root("AlignmentSetting", "\n  <supportedValue>TOP</supportedValue>\n  <supportedValue>CENTER</supportedValue>\n"
                                 "  <defaultValue/>\n"),
        Root("EnhancedNumericSetting", "\n  <minValue>-2147483648</minValue>\n  <maxValue>2147483647</maxValue>\n"
                                       "  <defaultValue>0</defaultValue>\n  <specialValue0>-1</specialValue0>\n"),
        Root("BooleanSetting", "\n  <supportedValue>true</supportedValue>\n  <defaultValue>false</defaultValue>\n"),
    };
    int index = 0;
    for (const std::string& doc : docs) {
        const std::string in = (root.tmp() / ("in" + std::to_string(index) + ".xml")).string();
        const std::string out = (root.tmp() / ("out" + std::to_string(index) + ".xml")).string();
        // Incremented after both names are made, so that input and output of one document carry
        // the same number.
        ++index;
        WriteFile(in, doc);
        CSmartPtr<CXmlObjectBase> object = DataModelLib::CClassFactory::FromXmlFile(plat::FromUtf8(in));
        object->ToXmlFile(plat::FromUtf8(out));
        const std::string original = plat::test::CaptureShell("xmllint --c14n " + Quote(in));
        const std::string written = plat::test::CaptureShell("xmllint --c14n " + Quote(out));
        // Guards the comparison below: if xmllint failed on both files, two empty strings would be
        // equal and the test would pass without comparing anything.
        EXPECT_FALSE(original.empty());
        EXPECT_EQ(written, original) << doc;
        // Canonicalising doesn't validate, so the written file is checked against the schema
        // separately.
        EXPECT_EQ(plat::test::RunShell("xmllint --noout --schema " + Quote(kXsd) + " " + Quote(out) + " 2>/dev/null"), 0)
            << doc;
    }
}

// Covers internal and external entities, an external DTD, nested entities and an undeclared one.
// Refusal must come as a parse exception from both ways of reading, the factory and an existing
// object.
TEST(Documents, DocumentTypeDeclarationsAndEntitiesAreRefused)
{
    plat::test::TempRoot root;
    const std::string secret = (root.tmp() / "secret.txt").string();
    // The file holds a text that MEDIA_TYPE_ENUM accepts. If the external entity were resolved,
    // the document would read without error and the test would notice; other content might be
    // refused later for the wrong reason.
    WriteFile(secret, "ANY");
    // Written without Root because a document type declaration must stand before the root element,
    // and here it is simply put in front.
    const std::string root1 = "<nonFoldableMediaTypes xmlns=\"" + kNs + "\"><nonFoldableMediaType>&e;</nonFoldableMediaType></nonFoldableMediaTypes>";
    // The third document refers to no entity at all, so it shows that the declaration itself is
    // enough for a refusal. In the fourth, c would expand to 6 x 8 x 8 = 384 characters.
    const std::string docs[] = {
        "<!DOCTYPE nonFoldableMediaTypes [<!ENTITY e \"ANY\">]>" + root1,
        "<!DOCTYPE nonFoldableMediaTypes [<!ENTITY e SYSTEM \"file://" + secret + "\">]>" + root1,
        "<!DOCTYPE nonFoldableMediaTypes SYSTEM \"file://" + secret + "\"><nonFoldableMediaTypes xmlns=\"" + kNs + "\"/>",
        "<!DOCTYPE a [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>" + root1,
        root1, // an entity that nothing declares
    };
    for (const std::string& doc : docs) {
        EXPECT_THROW(DataModelLib::CClassFactory::FromXml(plat::FromUtf8(doc)), CLtXmlParseException) << doc;
        // A new object for each document, so that the count below can't be affected by an earlier
        // read.
        CSmartPtr<dm::CNonFoldableMediaTypes> list = dm::CNonFoldableMediaTypes::CreateInstance();
        EXPECT_THROW(list->FromXml(plat::FromUtf8(doc)), CLtXmlParseException) << doc;
        // A refused document must leave no item behind in the object it was read into.
        EXPECT_EQ(list->GetNonFoldableMediaType()->GetCount(), 0);
    }
    // That this call throws is established by the loop above. The block looks at the wording
    // alone, and would pass without checking anything if no exception came.
    try {
        DataModelLib::CClassFactory::FromXml(plat::FromUtf8(docs[1]));
    } catch (const CLtException& e) {
        EXPECT_NE(e.GetMessageW().find(L"document type declarations are not accepted"), std::wstring::npos);
    }
}

// Broken text, empty text and a file that doesn't exist are all reported with the same exception
// type, so a caller can handle them in one place.
TEST(Documents, MalformedAndMissingFilesFailCleanly)
{
    plat::test::TempRoot root;
    EXPECT_THROW(DataModelLib::CClassFactory::FromXml(L"<nonFoldableMediaTypes"), CLtXmlParseException);
    EXPECT_THROW(DataModelLib::CClassFactory::FromXml(L""), CLtXmlParseException);
    EXPECT_THROW(DataModelLib::CClassFactory::FromXmlFile(plat::FromUtf8((root.tmp() / "none.xml").string())),
        CLtXmlParseException);
    CSmartPtr<dm::COptionalFinishers> list = dm::COptionalFinishers::CreateInstance();
    // This text is well formed, so parsing succeeds and the refusal comes from the class comparing
    // the root with its own name and namespace. Hence the other exception type.
    EXPECT_THROW(list->FromXml(L"<optionalFinishers xmlns=\"urn:other\"/>"), CLtValidationException);
}

// Feeds one document first as a wide string and then as UTF-16 bytes to the same object, and
// expects the same single value from both.
TEST(Documents, WideAndByteInputReadAlike)
{
    // Cutting 39 characters removes exactly the declaration and newline that Root writes, leaving
    // the new UTF-16 declaration as the only one. A change to the declaration in Root must be
    // matched here, or the text is no longer well formed.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + Root("nonFoldableMediaTypes",
        "<nonFoldableMediaType>VELLUM</nonFoldableMediaType>").substr(39);
    CSmartPtr<dm::CNonFoldableMediaTypes> list = dm::CNonFoldableMediaTypes::CreateInstance();
    list->FromXml(plat::FromUtf8(doc)); // the wide form ignores the declared encoding
    // Fatal on failure, since Item(0) below would throw on an empty list.
    ASSERT_EQ(list->GetNonFoldableMediaType()->GetCount(), 1);
    EXPECT_EQ(list->GetNonFoldableMediaType()->Item(0), dm::CEnumerations::MEDIA_TYPE_ENUM_VELLUM);

    const std::vector<std::uint8_t> utf16 = plat::ToUtf16LeBytes(plat::FromUtf8(doc), false);
    // FF FE is the byte order mark of little-endian UTF-16 and has to precede the text, matching
    // the byte order of the conversion above.
    std::vector<unsigned char> bytes { 0xFF, 0xFE };
    bytes.insert(bytes.end(), utf16.begin(), utf16.end());
    list->FromXmlStream(bytes.data(), bytes.size());
    // Still one item: the second read replaces the content of the first, where appending would
    // give two.
    ASSERT_EQ(list->GetNonFoldableMediaType()->GetCount(), 1);
    EXPECT_EQ(list->GetNonFoldableMediaType()->Item(0), dm::CEnumerations::MEDIA_TYPE_ENUM_VELLUM);
}
