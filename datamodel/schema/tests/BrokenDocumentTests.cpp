// Broken settings documents, made from a shipped one: each is refused with the
// reader's message, xmllint refuses it too, and no object of a failed read survives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentLines.h"
#include "dm/Binding.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace LtXmlLib20;

namespace {

// Needed for the case with xsi:type, whose type name must carry a prefix bound to the schema's
// namespace.
const std::string kNs = "http://www.qelkpx2.org/schema/printerSettings";
const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/datamodel/schema/tests/printerSettings.xsd";
// The shipped document with the most optional content: folder, lists, mapping, punch edge.
const std::string kDocument = std::string(QEL_SOURCE_DIR) + "/data/printers/QW7000.xml";

// Keeps blanks and other special characters of a path away from the shell. The text itself must
// hold no single quote, as that would end the quoting.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Binary mode keeps the line ends as they are, which matters because many search texts below span
// several lines. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is closed on return, so the whole text is on disk before xmllint or the reader opens
// the file.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Reads the file as the data model does: a new root, then FromXmlFile. Returns the
// failure's message, or "" when the document was read.
std::wstring ReadAsTheDataModel(const std::string& path)
{
    try {
        // The root is declared inside the try block, so its smart pointer is gone before the
        // handler runs. The callers compare live object counts and depend on no root being held
        // here.
        CSmartPtr<dm::CPrinterSettings> root = dm::CPrinterSettings::CreateInstance(L"printerSettings");
        root->FromXmlFile(plat::FromUtf8(path));
    } catch (const CLtException& e) {
        // An empty result means success to the callers, so a failure without a message needs a
        // text of its own.
        return e.GetMessageW().empty() ? L"<empty message>" : e.GetMessageW();
    }
    return std::wstring();
}

// xmllint's verdict on many files at once: true where a file validates.
std::vector<bool> XmllintVerdicts(const std::vector<std::string>& paths)
{
    // One process checks all the files, which counts when a test writes several hundred of them.
    std::string command = "xmllint --noout --nonet --schema " + Quote(kXsd);
    for (const std::string& p : paths) {
        command += ' ';
        command += Quote(p);
    }
    // xmllint writes its verdicts to the error stream, hence the redirection into the captured
    // output.
    const std::string report = plat::test::CaptureShell(command + " 2>&1");
    std::vector<bool> verdicts;
    // A file that passes is reported as its path followed by " validates"; a file without such a
    // line counts as refused. The ending keeps similar names apart: "without1.xml validates" is
    // not found in the line for without11.xml.
    for (const std::string& p : paths)
        verdicts.push_back(report.find(p + " validates") != std::string::npos);
    return verdicts;
}

// Replaces the one occurrence of `from` (which must be there once).
std::string ReplaceOnce(const std::string& text, const std::string& from, const std::string& to)
{
    // The second search starts one character after the first hit, so overlapping occurrences count
    // as well. Throwing stops a case from quietly testing an unchanged document, or a change in
    // the wrong place, once the shipped document is edited.
    const size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
        throw std::runtime_error("not found exactly once: " + from);
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// One broken document: the name appears in failure output, xml is the complete text to write, and
// message is searched for within the reader's message, so it may leave out the parts that vary.
struct BrokenCase {
    const char* name;
    std::string xml;
    const wchar_t* message; // part of the reader's message
};

// Derives every case from the good text by a small change. It throws when an element or a search
// text is not there as expected, which fails the calling test before any file is written.
std::vector<BrokenCase> Cases(const std::string& good)
{
    const dmtest::DocumentLines lines(good);
    // Returns a copy of the first span with that path. Repeated list entries share one path, so
    // this suits only elements that occur once, such as the groups below.
    auto element = [&](const std::string& path) {
        for (const dmtest::ElementSpan& e : lines.Elements()) {
            if (e.path == path)
                return e;
        }
        throw std::runtime_error("no element " + path);
    };
    // The two groups original and media swapped.
    const dmtest::ElementSpan original = element("/printerSettings/editableSettings/original");
    const dmtest::ElementSpan media = element("/printerSettings/editableSettings/media");
    std::vector<std::string> all;
    {
        // Splits the text just as DocumentLines does, so the line numbers in the spans are valid
        // indexes into this vector.
        std::istringstream in(good);
        std::string line;
        while (std::getline(in, line))
            all.push_back(line + "\n");
    }
    std::string swapped;
    for (size_t i = 0; i < original.first; ++i)
        swapped += all[i];
    for (size_t i = media.first; i <= media.last; ++i)
        swapped += all[i];
    for (size_t i = original.first; i <= original.last; ++i)
        swapped += all[i];
    for (size_t i = media.last + 1; i < all.size(); ++i)
        swapped += all[i];

    // Declared on the root element by the two cases that use xsi:type and xsi:nil; without it
    // those documents would not even be well-formed XML with namespaces.
    const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // The opening tag is part of the search text because the value line alone may occur in other
    // settings, and ReplaceOnce accepts a single match only. The text stops after the first value,
    // so an appended one lands among the setting's values and brings their number to three, one
    // over the maximum of 2.
    const std::string https = "      <backchannelHTTPSMode>\n        <supportedValue>YES</supportedValue>\n";
    const std::string collate = "      <collate>\n        <supportedValue>true</supportedValue>\n";
    // Ends after the default value, so whatever a case appends follows the last child the reader
    // expects: a second default or an unknown element is then reported as unexpected.
    const std::string copies = "      <copies>\n        <minValue>1</minValue>\n        <maxValue>999</maxValue>\n"
                               "        <defaultValue>1</defaultValue>\n";
    // No opening tag is needed here, since this run of values has to be unique by itself. The case
    // puts back only the default, which leaves the list of allowed values empty.
    const std::string pageOrder = "        <supportedValue>FRONT_TO_BACK</supportedValue>\n"
                                  "        <supportedValue>BACK_TO_FRONT</supportedValue>\n"
                                  "        <defaultValue>FRONT_TO_BACK</defaultValue>\n";
    const std::string rotation
        = "        <supportedValue>RO_AUTO</supportedValue>\n        <defaultValue>RO_AUTO</defaultValue>";
    // Each message names the first thing the reader stumbles over, which is not always the thing
    // changed: copies in another namespace and swapped groups are both reported as a missing
    // required child. Enumeration texts are compared exactly, so a different case or a leading
    // blank is refused. The value 4294967332 is 2^32 + 36; cut to 32 bits it would turn into 36,
    // the shipped value, so the case shows that the range is checked before narrowing.
    return {
        // counts out of range
        { "three values of a yes/no setting",
            ReplaceOnce(good, https, https + "        <supportedValue>NOT_APPLICABLE</supportedValue>\n"),
            L"The Maximum number of [supportedValue] elements allowed in this collection is 2" },
        { "three values of a boolean setting",
            ReplaceOnce(good, collate, collate + "        <supportedValue>true</supportedValue>\n"),
            L"The Maximum number of [supportedValue] elements allowed in this collection is 2" },
        { "no allowed value", ReplaceOnce(good, pageOrder, "        <defaultValue>FRONT_TO_BACK</defaultValue>\n"),
            L"The Minimum number of [supportedValue] elements allowed in this collection is 1" },
        { "two defaults", ReplaceOnce(good, copies, copies + "        <defaultValue>2</defaultValue>\n"),
            L"Unexpected element [/printerSettings/editableSettings/workflow/copies/defaultValue] found." },
        { "two fixed settings", ReplaceOnce(good, "  </fixedSettings>\n", "  </fixedSettings>\n  <fixedSettings/>\n"),
            L"Unexpected element [/printerSettings/fixedSettings] found." },
        // enumeration texts
        { "unknown printer model", ReplaceOnce(good, "<printerModel>QW7000<", "<printerModel>QW7001<"),
            L"Unknown enumeration value for dm::CEnumerations::PRINTER_MODEL_ENUM [QW7001]" },
        { "protocol in lower case", ReplaceOnce(good, ">VRT<", ">vrt<"),
            L"Unknown enumeration value for dm::CEnumerations::BACKCHANNEL_PROTOCOL_ENUM [vrt]" },
        { "media type in another case",
            ReplaceOnce(good, "<supportedValue>PLAINPAPER_75G<", "<supportedValue>PLAINPAPER_75g<"),
            L"Unknown enumeration value for dm::CEnumerations::MEDIA_TYPE_ENUM [PLAINPAPER_75g]" },
        { "blank before a text",
            ReplaceOnce(good, "<fallbackFinisherOnFoldOff>TDT<", "<fallbackFinisherOnFoldOff> TDT<"),
            L"Unknown enumeration value for dm::CEnumerations::MEDIA_DEPOSIT_ENUM [ TDT]" },
        { "empty default without a schema default",
            ReplaceOnce(good, rotation, "        <supportedValue>RO_AUTO</supportedValue>\n        <defaultValue/>"),
            L"Unknown enumeration value for dm::CEnumerations::ROTATION_ENUM []" },
        { "unknown controller media id", ReplaceOnce(good, "<VRTMediaTypeID>CUSTOM2<", "<VRTMediaTypeID>CUSTOM3<"),
            L"Unknown enumeration value for dm::CEnumerations::VRT_MEDIA_TYPE_ENUM [CUSTOM3]" },
        { "unknown finisher",
            ReplaceOnce(good, "<optionalFinisher>LOWER_RECEIVING_TRAY<", "<optionalFinisher>STAPLER<"),
            L"Unknown enumeration value for dm::CEnumerations::MEDIA_DEPOSIT_ENUM [STAPLER]" },
        { "text of another enumeration", ReplaceOnce(good, "<defaultValue>DONT_CARE<", "<defaultValue>CENTER<"),
            L"Unknown enumeration value for dm::CEnumerations::LEGEND_POSITION_ENUM [CENTER]" },
        // unknown and misplaced elements
        { "unknown element after the fixed settings",
            ReplaceOnce(good, "</printerSettings>", "  <comments/>\n</printerSettings>"),
            L"Unexpected element [/printerSettings/comments] found." },
        { "unknown element in a setting", ReplaceOnce(good, copies, copies + "        <step>1</step>\n"),
            L"Unexpected element [/printerSettings/editableSettings/workflow/copies/step] found." },
        { "unknown fixed setting",
            ReplaceOnce(good, "  </fixedSettings>", "    <serialNumber>42</serialNumber>\n  </fixedSettings>"),
            L"Unexpected element [/printerSettings/fixedSettings/serialNumber] found." },
        { "unknown element in a mapping pair",
            ReplaceOnce(
                good, "<MediaTypeID>CUSTOM</MediaTypeID>", "<MediaTypeID>CUSTOM</MediaTypeID><weight>80</weight>"),
            L"Unexpected element [/printerSettings/fixedSettings/VRTMediaTypeMapping/VRTMediaTypeIDToMediaType/weight] "
            L"found." },
        { "setting in another namespace", ReplaceOnce(good, "<copies>", "<copies xmlns=\"urn:other\">"),
            L"Failed to find the required child element [/printerSettings/editableSettings/workflow/copies]." },
        { "groups in the wrong order", swapped,
            L"Failed to find the required child element [/printerSettings/editableSettings/original]." },
        { "root in another case",
            ReplaceOnce(ReplaceOnce(good, "<printerSettings ", "<PrinterSettings "), "</printerSettings>",
                "</PrinterSettings>"),
            L"does not match the expected element" },
        { "undeclared attribute", ReplaceOnce(good, "<printerSettings ", "<printerSettings version=\"2\" "),
            L"Unexpected attribute [version] found in element [/printerSettings]." },
        { "text in a group", ReplaceOnce(good, "<sorting>", "<sorting>sorted"),
            L"Unexpected text found in element [/printerSettings/editableSettings/sorting]." },
        // values
        { "bad integer", ReplaceOnce(good, "<maxValue>999<", "<maxValue>99O<"), L"The value [99O] is not a valid i4" },
        { "integer out of range", ReplaceOnce(good, "<maxPrinterWidthInInch>36<", "<maxPrinterWidthInInch>4294967332<"),
            L"The value [4294967332] is outside the range of an i4" },
        { "bad boolean", ReplaceOnce(good, "<foldProgramsSupport>true<", "<foldProgramsSupport>yes<"),
            L"The value [yes] is not a valid boolean" },
        { "setting of another type",
            ReplaceOnce(ReplaceOnce(good, "<printerSettings ", "<printerSettings" + xsi + " "), "<copies>",
                "<copies xmlns:q=\"" + kNs + "\" xsi:type=\"q:BooleanSetting\">"),
            L"supportedValue" },
        { "nil value",
            ReplaceOnce(ReplaceOnce(good, "<printerSettings ", "<printerSettings" + xsi + " "),
                "<numberOfTrays>0</numberOfTrays>", "<numberOfTrays xsi:nil=\"true\"/>"),
            L"is not nillable" },
    };
}

} // namespace

// Checks the reader against the schema: for each document with one element cut out, both must
// agree on whether it is still valid, and a refusal must name the element that is gone.
TEST(BrokenDocuments, EachElementLeftOutInTurn)
{
    plat::test::TempRoot root;
    const dmtest::DocumentLines doc = dmtest::DocumentLines::FromFile(kDocument);
    const std::vector<dmtest::ElementSpan>& elements = doc.Elements();
    // Guards against an empty proof: if the document were split into too few elements, the loops
    // below would pass while checking little.
    ASSERT_GT(elements.size(), 400u);
    std::vector<std::string> paths;
    // Starts at 1 because element 0 is the root, without which no document is left. The paths are
    // therefore shifted by one: elements[1] belongs to paths[0], the file without1.xml.
    for (size_t i = 1; i < elements.size(); ++i) {
        paths.push_back((root.tmp() / ("without" + std::to_string(i) + ".xml")).string());
        // A group is cut from its opening to its closing tag, so its children go with it.
        WriteFile(paths.back(), doc.Without(elements[i]));
    }
    const std::vector<bool> xmllint = XmllintVerdicts(paths);
    // Taken before the first read and compared after the last one, so an object kept alive by any
    // read in between, failed or not, shows up as a difference.
    const long before = CInstanceMonitor::GetTotalLiveCount();
    for (size_t i = 1; i < elements.size(); ++i) {
        const dmtest::ElementSpan& e = elements[i];
        const std::wstring message = ReadAsTheDataModel(paths[i - 1]);
        // An empty message means the reader accepted the file, so it has to match a true verdict.
        // The cast turns the proxy of vector<bool> into a plain bool for the macro.
        EXPECT_EQ(message.empty(), bool(xmllint[i - 1])) << e.path << ": " << plat::ToUtf8(message);
        // These are mandatory wherever they occur. Stating it separately catches the reader and
        // the schema both becoming too lenient, which the comparison above would let through.
        if (e.name == "defaultValue" || e.name == "minValue" || e.name == "maxValue" || e.name == "MediaTypeID") {
            EXPECT_FALSE(message.empty()) << e.path;
        }
        if (message.empty())
            continue;
        // Either a mandatory element is missing or a list fell below its minimum.
        const std::wstring missing = L"Failed to find the required child element [" + plat::FromUtf8(e.path) + L"].";
        // This message carries only the element's name, while the one for a missing child carries
        // the full path.
        const std::wstring tooFew
            = L"The Minimum number of [" + plat::FromUtf8(e.name) + L"] elements allowed in this collection is 1";
        EXPECT_TRUE(message == missing || message == tooFew) << e.path << ": " << plat::ToUtf8(message);
    }
    EXPECT_EQ(CInstanceMonitor::GetTotalLiveCount(), before);
}

// Runs each document from Cases through xmllint, the root's own reader and the class factory, and
// expects all three to refuse it.
TEST(BrokenDocuments, RefusedWithTheReadersMessage)
{
    plat::test::TempRoot root;
    const std::string good = ReadFile(kDocument);
    // The unchanged document must be readable first; otherwise a refusal below could come from
    // something other than the change made.
    ASSERT_EQ(ReadAsTheDataModel(kDocument), L"");
    const std::vector<BrokenCase> cases = Cases(good);
    std::vector<std::string> paths;
    for (size_t i = 0; i < cases.size(); ++i) {
        paths.push_back((root.tmp() / ("broken" + std::to_string(i) + ".xml")).string());
        WriteFile(paths.back(), cases[i].xml);
    }
    const std::vector<bool> xmllint = XmllintVerdicts(paths);
    const long before = CInstanceMonitor::GetTotalLiveCount();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Confirms that the case really breaks the schema, so that the reader is not merely
        // stricter than it.
        EXPECT_FALSE(xmllint[i]) << cases[i].name << ": xmllint accepts it";
        const std::wstring message = ReadAsTheDataModel(paths[i]);
        EXPECT_NE(message.find(cases[i].message), std::wstring::npos) << cases[i].name << ": " << plat::ToUtf8(message);
        // The class factory's loader gives no object either.
        EXPECT_THROW(DataModelLib::CClassFactory::FromXmlFile(plat::FromUtf8(paths[i])), CLtException) << cases[i].name;
    }
    // Covers both ways of reading, since the class factory's failed loads also fall between the
    // two counts.
    EXPECT_EQ(CInstanceMonitor::GetTotalLiveCount(), before);
}

// A root that a failed read left half filled reads the next document as a new root would.
TEST(BrokenDocuments, AFailedReadLeavesNothingForTheNextRead)
{
    const std::string good = ReadFile(kDocument);
    CSmartPtr<dm::CPrinterSettings> fresh = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    fresh->FromXml(good);
    // The reference is the writer's output for a fresh root, not the file's text, so differences
    // in layout between the file and the writer play no part.
    const std::wstring expected = fresh->ToXml();

    CSmartPtr<dm::CPrinterSettings> reused = dm::CPrinterSettings::CreateInstance(L"printerSettings");
    // Fills the root completely before the failures, so content left from a good read is put to
    // the test as well as content from a broken one.
    reused->FromXml(good);
    // Broken deep inside: the editable settings are read, the fixed settings only in part.
    EXPECT_THROW(
        reused->FromXml(ReplaceOnce(good, "<printerModel>QW7000<", "<printerModel>QW7001<")), CLtInvalidValueException);
    // Fails at a different point and in a different way: a malformed number raises
    // CLtValidationException, while the unknown enumeration text above raises
    // CLtInvalidValueException. The root goes into the last read in the state this failure leaves.
    EXPECT_THROW(reused->FromXml(ReplaceOnce(good, "<maxValue>999<", "<maxValue>x<")), CLtValidationException);
    reused->FromXml(good);
    // A list that kept its old entries, or a value left from a failed read, would make the two
    // texts differ.
    EXPECT_EQ(reused->ToXml(), expected);
}
