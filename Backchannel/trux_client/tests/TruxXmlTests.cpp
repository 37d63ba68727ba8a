// Commands and readers of the command protocol, checked against xmllint and iconv.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "standin/TruxPrinter.h"
#include "trux/Communication.h"
#include "trux/TruxXml.h"

using namespace CComm;

namespace {

// Checks the texts, readers and connection codes of the command protocol by setting the library's
// results beside those of outside tools or hand-written expectations. Commands are built as wide
// templates, have their placeholders filled, are turned to UTF-8 and are given to an in-process
// TruxPrinter, whose replies go back through fromUtf8 into the readers. Reply wraps hand-written
// parameters in the common frame for cases the fixture doesn't supply, and WriteTemp puts bytes on
// disk for xmllint and iconv. A printer must load the fixture before it is asked for a reply.
const std::string kFixture = std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/tc52.txt";

// Expected values are widened with plat::FromUtf8, while printer replies reach the readers through
// fromUtf8, the decoder tested at the end.
std::wstring W(const std::string& s)
{
    return plat::FromUtf8(s);
}

// The parameters are pasted in raw, so the caller must supply well-formed, already escaped XML.
// The trux prefix is bound to a different URI from the one the commands send, yet the readers
// accept these replies, so they don't depend on that URI.
std::wstring Reply(const std::string& params, const std::string& operation = "GetStatusResponse")
{
    return W("<?xml version=\"1.0\"?><cmd xmlns:trux=\"http://x/ns/cmd/2008/07/common/\"><trux:contents>"
             "<trux:operation>" + operation + "</trux:operation><trux:param_set>" + params
             + "</trux:param_set></trux:contents></cmd>");
}

std::string WriteTemp(const plat::test::TempRoot& root, const std::string& name, const std::string& text)
{
    // Reusing a name replaces the earlier file, so a caller that needs several files at once must
    // number them.
    const auto path = root.path() / name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before a shell tool opens the path. Binary mode keeps malformed
    // sequences and line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

} // namespace

// Compares whole strings, so even the optional space before the closing of the XML declaration
// counts: the device and endResource texts have it, the outputTray and startResource texts don't.
// The endResource text is a template and must keep its literal %s for the job.
TEST(TruxCommands, AreTheExactTexts)
{
    const std::wstring ns = L"<cmd xmlns:trux=\"http://www.duvak.com/ns/cmd/2008/07/common/\">";
    const struct {
        std::function<std::wstring()> command;
        std::wstring text;
    } rows[] = {
        { deviceCapabilityCommand,
          L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>" + ns + L"<trux:contents><trux:operation>GetCapability</trux:operation>"
          L"<trux:param_set servicetype=\"device\"></trux:param_set></trux:contents></cmd>" },
        { outputTrayCommand,
          L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + ns + L"<trux:contents><trux:operation>GetCapability</trux:operation>"
          L"<trux:param_set servicetype=\"print\"></trux:param_set></trux:contents></cmd>" },
        { endResourceCommand,
          L"<?xml version=\"1.0\" encoding=\"utf-8\" ?>" + ns + L"<trux:contents><trux:operation>EndResource</trux:operation>"
          L"<trux:param_set servicetype=\"media\"><trux:jobID>%s</trux:jobID><trux:job_description><![CDATA[]]>"
          L"</trux:job_description></trux:param_set></trux:contents></cmd>" },
        { startResourceCommand,
          L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + ns + L"<trux:contents><trux:operation>StartResource</trux:operation>"
          L"<trux:param_set servicetype=\"media\"><trux:bidi>1</trux:bidi></trux:param_set></trux:contents></cmd>" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.command(), row.text);
}

// The base is read when a command is built. A value kept from an earlier call in the same process
// would make this fail. The rest of the namespace path is appended to the base without a further
// slash.
TEST(TruxCommands, NamespaceBaseIsASetting)
{
    setenv("QEL_TRUX_NAMESPACE_BASE", "https://printers.example", 1);
    EXPECT_NE(deviceCapabilityCommand().find(L"xmlns:trux=\"https://printers.example/ns/cmd/2008/07/common/\""),
              std::wstring::npos);
    // Later tests in the same process expect the default namespace. The check above is an EXPECT,
    // which lets the test go on to this line even when it fails.
    unsetenv("QEL_TRUX_NAMESPACE_BASE");
}

// Sends each filled command to the printer and has xmllint parse both directions. Exit status 0
// means the file parsed, so a machine without xmllint fails here too.
TEST(TruxCommands, EveryCommandAndFixtureReplyIsWellFormedForXmllint)
{
    plat::test::TempRoot root;
    standin::TruxPrinter printer("127.0.0.1");
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(kFixture, error)) << error;
    const std::function<std::wstring()> commands[] = { deviceCapabilityCommand, printerStatusCommand, inkStatusCommand,
        mediaSourceCommand, mediaSizesCommand, outputTrayCommand, paperTypeListCommand, startResourceCommand,
        mediaNameCommand, mediaQualityCommand, endResourceCommand };
    int n = 0;
    for (const auto& command : commands) {
        std::wstring text = command();
        // The results are ignored on purpose: a command without the placeholder gives false and
        // stays unchanged, so one loop can serve templates and fixed texts alike.
        replacePlaceholder(text, L"%paperType", L"plain");
        replacePlaceholder(text, L"%jobId", L"17");
        const std::string utf8 = toUtf8(text);
        const std::string file = WriteTemp(root, "c" + std::to_string(n) + ".xml", utf8);
        EXPECT_EQ(plat::test::RunShell("xmllint --noout " + file + " 2>/dev/null"), 0) << utf8;
        const std::string reply = printer.ReplyFor(utf8);
        // The counter advances only here, after the command file was named, so a pair shares its
        // number: c0.xml goes with r0.xml.
        const std::string replyFile = WriteTemp(root, "r" + std::to_string(n++) + ".xml", reply);
        EXPECT_EQ(plat::test::RunShell("xmllint --noout " + replyFile + " 2>/dev/null"), 0) << reply;
    }
}

TEST(TruxReaders, ReturnWhatXmllintExtracts)
{
    plat::test::TempRoot root;
    standin::TruxPrinter printer("127.0.0.1");
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(kFixture, error)) << error;
    // Queries match on local-name() because xmllint has no binding for the trux prefix on its
    // command line. The expression is placed inside double quotes for the shell, so it must itself
    // use single quotes.
    auto xpath = [&](const std::string& reply, const std::string& expression) {
        const std::string file = WriteTemp(root, "x.xml", reply);
        std::string value = plat::test::CaptureShell("xmllint --xpath \"" + expression + "\" " + file + " 2>/dev/null");
        // xmllint ends a string result with a newline that isn't part of the value. Just one is
        // removed, so line ends belonging to the text survive.
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        return plat::FromUtf8(value);
    };
    const std::string identity = printer.ReplyFor(toUtf8(deviceCapabilityCommand()));
    const PrinterInfo info = readPrinterInfo(fromUtf8(identity));
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.model, xpath(identity, "string(//*[local-name()='model'])"));
    EXPECT_EQ(info.firmwareVersion, xpath(identity, "string(//*[local-name()='firmver'])"));

    const std::string status = printer.ReplyFor(toUtf8(printerStatusCommand()));
    const PrinterStatusInfo state = readPrinterStatusInfo(fromUtf8(status));
    // This must stop the test, since front() and back() on an empty list are undefined.
    ASSERT_EQ(state.statusCodes.size(), 2u);
    // The parentheses matter: (//x)[1] is the first match in the document, while //x[1] would be
    // the first within each parent.
    EXPECT_EQ(state.statusCodes.front(), xpath(status, "string((//*[local-name()='error_code'])[1])"));
    EXPECT_EQ(state.statusCodes.back(), xpath(status, "string((//*[local-name()='error_code'])[2])"));
    // One status reply feeds three readers: status codes, ink levels and media sources each pick
    // their own elements out of the same text.
    const PrinterInkInfo inks = readPrinterInkInfo(fromUtf8(status));
    EXPECT_EQ(std::to_wstring(inks.levelC),
              xpath(status, "string(//*[local-name()='marker'][*[local-name()='color']='C']/*[local-name()='level'])"));
    const MediaSourceInfo bins = readMediaSourceInfo(fromUtf8(status));
    ASSERT_EQ(bins.sources.size(), 2u);
    EXPECT_EQ(bins.sources[0].paperSize,
              xpath(status, "string(//*[local-name()='currentpapersize'][@physicalinputbin='inputbin_p1'])"));

    std::wstring nameCommand = mediaNameCommand();
    replacePlaceholder(nameCommand, L"%paperType", L"coated");
    const std::string names = printer.ReplyFor(toUtf8(nameCommand));
    // medianame_item carries no prefix, so it can be named directly in the query. Indexing with []
    // gives an empty name when FR is absent, which then fails the comparison instead of throwing.
    EXPECT_EQ(readMediaNames(fromUtf8(names))[L"FR"], xpath(names, "string(//medianame_item[@language='FR'])"));
}

// Pins what each reader does with empty, duplicate, unknown or missing values. The readers differ
// here, so a rule seen in one can't be carried over to another.
TEST(TruxReaders, EdgeCases)
{
    const std::string identity = "<trux:response>OK</trux:response><trux:manufacturer>D</trux:manufacturer>"
                                 "<trux:model>TC52</trux:model><trux:serialnumber>1</trux:serialnumber>"
                                 "<trux:product_serialnumber>2</trux:product_serialnumber>";
    // Validity needs both a filled firmver and the GetCapabilityResponse operation: emptying the
    // first or changing the second alone turns the result invalid.
    EXPECT_TRUE(readPrinterInfo(Reply(identity + "<trux:firmver>3</trux:firmver>", "GetCapabilityResponse")).valid);
    EXPECT_FALSE(readPrinterInfo(Reply(identity + "<trux:firmver></trux:firmver>", "GetCapabilityResponse")).valid);
    EXPECT_FALSE(readPrinterInfo(Reply(identity + "<trux:firmver>3</trux:firmver>", "GetStatusResponse")).valid);

    const auto status = readPrinterStatusInfo(Reply(
        "<trux:response>NG</trux:response><trux:status>Ready</trux:status><trux:status_detail_list>"
        "<a><trux:error_code>1051</trux:error_code></a><b><trux:error_code></trux:error_code></b>"
        "<c><trux:error_code>D103</trux:error_code></c></trux:status_detail_list>"));
    // An NG response still gives a valid status. Validity says that the reply could be read, and
    // responseOk carries the printer's answer. The empty error_code between the two filled ones is
    // dropped.
    EXPECT_TRUE(status.valid);
    EXPECT_EQ(status.responseOk, 0);
    EXPECT_EQ(status.printerState, 0); // case counts
    EXPECT_EQ(status.statusCodes, (std::list<std::wstring> { L"1051", L"D103" }));

    const auto inks = readPrinterInkInfo(Reply(
        "<trux:marker_info><m><trux:color>BK</trux:color><trux:level>40</trux:level></m>"
        "<m><trux:color>BK</trux:color><trux:level> 55 </trux:level></m>"
        "<m><trux:color>C</trux:color><trux:level>7</trux:level></m>"
        "<m><trux:color>C</trux:color><trux:level>seven</trux:level></m></trux:marker_info>"));
    // The last entry for a colour wins, with spaces around the number allowed: BK goes from 40 to
    // 55. An unreadable later level also replaces a good one, so C goes from 7 to -1.
    EXPECT_EQ(inks.levelBK, 55);
    EXPECT_EQ(inks.levelC, -1);
    // Unlike printer identity, ink information counts as valid even for empty text, so a caller
    // has to look at the levels themselves.
    EXPECT_TRUE(readPrinterInkInfo(L"").valid);

    const auto trays = readOutputTrayInfo(Reply("<trux:outputbin>outputbin_p1, outputbin_p2</trux:outputbin>"));
    EXPECT_TRUE(trays.outputBinP1Available);
    // The list is split at commas without trimming, so the second item is " outputbin_p2" with its
    // leading space and matches no bin.
    EXPECT_FALSE(trays.outputBinP2Available);

    const auto bins = readMediaSourceInfo(Reply(
        "<trux:inputbin_status><b physicalinputbin=\"inputbin_p1\"><trux:detection>detected</trux:detection></b>"
        "<b><trux:detection>detected</trux:detection></b></trux:inputbin_status>"
        "<trux:currentpapersize physicalinputbin=\"inputbin_p9\">x</trux:currentpapersize>"
        "<trux:current_papersize_width physicalinputbin=\"inputbin_p1\">91440</trux:current_papersize_width>"));
    // Sources come from inputbin_status entries that name their bin. The unnamed entry is skipped,
    // and the paper size for inputbin_p9 creates no source of its own.
    ASSERT_EQ(bins.sources.size(), 1u);
    EXPECT_TRUE(bins.sources[0].mediaDetected);
    EXPECT_EQ(bins.sources[0].paperSize, L"");
    // The width is joined to its source by bin name. Fields nobody supplied keep their defaults:
    // an empty size and a height of -1.
    EXPECT_EQ(bins.sources[0].paperWidth, 91440);
    EXPECT_EQ(bins.sources[0].paperHeight, -1);

    const auto widths = readRollMediaWidths(Reply(
        "<trux:response>OK</trux:response><trux:roll_media_width>custom_duvak_36in,nothing,,custom_duvak_36in,"
        "custom_duvak_300mm</trux:roll_media_width>"));
    // Five items give two entries: the unknown name and the empty item are dropped, and the
    // repeated 36in collapses into one key.
    ASSERT_EQ(widths.size(), 2u);
    // Keys sort as text, so 300mm comes before 36in because '0' is less than '6'.
    EXPECT_EQ(widths.begin()->first, L"custom_duvak_300mm");
    // The width follows from the name: 36 inches times 2540 is 91440 hundredths of a millimetre.
    EXPECT_EQ(widths.at(L"custom_duvak_36in"), std::make_pair(91440, 121920));
    EXPECT_TRUE(readRollMediaWidths(Reply("<trux:response>NG</trux:response><trux:roll_media_width>"
                                          "custom_duvak_36in</trux:roll_media_width>")).empty());

    const std::wstring media = Reply("<x outputbin=\"outputbin_p1\" custom_papertype=\"a\"/><y outputbin=\"outputbin_p2\" "
                                     "custom_papertype=\"b\"/>");
    EXPECT_EQ(readCustomPaperTypes(media), (std::list<std::wstring> { L"a" }));
    // The second call guards against results piling up between calls. Only the type on
    // outputbin_p1 is listed.
    EXPECT_EQ(readCustomPaperTypes(media), (std::list<std::wstring> { L"a" }));

    const auto types = readPaperTypeList(Reply("<trux:papertype_info_list><p id=\"a\"><trux:checksum>1</trux:checksum>"
        "<trux:visible>on</trux:visible></p><p id=\"b\"><trux:checksum>2</trux:checksum></p></trux:papertype_info_list>"));
    // Type b has a checksum but no visible element, and is left out: absence doesn't count as
    // "on".
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types.front().id, L"a");

    const auto names = readMediaNames(L"<medianame><medianame_item language=\"EN\">One</medianame_item>"
                                      L"<medianame_item language=\"EN\">Two</medianame_item></medianame>");
    // For a repeated language the first name is kept, the reverse of the ink levels. This reader
    // also takes a bare medianame root without the command frame.
    EXPECT_EQ(names.at(L"EN"), L"One");
}

TEST(TruxReaders, MediaQualities)
{
    const std::wstring reply =
        L"<medium><printcolormode type=\"color\"><borderlessprint><availableprint_purpose>photo</availableprint_purpose>"
        L"<print_purpose type=\"all\"><printquality_rgb threeposition=\"1\" type=\"1\"><availableresolution>600"
        L"</availableresolution></printquality_rgb><printquality_rgb threeposition=\"none\" type=\"5\">"
        L"<availableresolution>300</availableresolution></printquality_rgb><printquality_rgb threeposition=\"none\" "
        L"type=\"4\"><availableresolution>150</availableresolution></printquality_rgb></print_purpose>"
        L"<print_purpose type=\"cad\"></print_purpose></borderlessprint></printcolormode></medium>";
    const QualityMap qualities = readMediaQualities(reply);
    ASSERT_EQ(qualities.size(), 1u);
    // The outer key is the availableprint_purpose text, not the type of print_purpose, so the
    // "all" block is filed under photo and the empty cad block adds nothing. The inner map goes
    // from threeposition to resolution. Two entries share "none", and the earlier 300 stays over
    // the later 150.
    EXPECT_EQ(qualities.at(L"photo"), (std::map<std::wstring, std::wstring> { { L"1", L"600" }, { L"none", L"300" } }));
}

// A reply that is not well-formed reads as an empty one; an outside entity is never fetched.
TEST(TruxReaders, BadRepliesReadAsEmpty)
{
    // Both elements are left open, so the readers give their defaults: invalid, -1 and no sources.
    const std::wstring broken = L"<cmd><trux:contents>";
    EXPECT_FALSE(readPrinterInfo(broken).valid);
    EXPECT_EQ(readPrinterInkInfo(broken).levelBK, -1);
    EXPECT_TRUE(readMediaSourceInfo(broken).sources.empty());

    const std::wstring outside =
        L"<?xml version=\"1.0\"?><!DOCTYPE cmd [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><cmd><trux:contents>"
        L"<trux:operation>GetCapabilityResponse</trux:operation><trux:param_set><trux:response>OK</trux:response>"
        L"<trux:manufacturer>D</trux:manufacturer><trux:model>&x;</trux:model><trux:serialnumber>1</trux:serialnumber>"
        L"<trux:product_serialnumber>2</trux:product_serialnumber><trux:firmver>3</trux:firmver></trux:param_set>"
        L"</trux:contents></cmd>";
    const PrinterInfo info = readPrinterInfo(outside);
    // The check looks only at the model text, so it holds whether the reader refuses the whole
    // reply or leaves the entity unexpanded.
    EXPECT_EQ(info.model.find(L"root:"), std::wstring::npos);
}

// Nesting and element count are bounded before a tree is built: a reply past either reads as
// empty (4000 levels used to overflow the thread's stack inside the parser).
TEST(TruxReaders, DepthAndElementBounds)
{
    const std::string identity = "<trux:response>OK</trux:response><trux:manufacturer>D</trux:manufacturer>"
                                 "<trux:model>TC52</trux:model><trux:serialnumber>1</trux:serialnumber>"
                                 "<trux:product_serialnumber>2</trux:product_serialnumber><trux:firmver>3</trux:firmver>";
    // The quoted '>' in the default opening tag is legal inside an attribute value, so a depth
    // count that ends tags at the first '>' would misread it. An empty close string leaves the
    // elements open.
    auto nest = [](int levels, const std::string& open = "<a x='>'>", const std::string& close = "</a>") {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        for (int i = 0; i < levels; ++i)
            text += close;
        return text;
    };
    auto many = [](std::size_t count, const std::string& element) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += element;
        return text;
    };
    // The frame of a reply holds 4 levels (cmd, contents, param_set, the field).
    const struct {
        const char* name;
        // Inserted beside the identity fields, hence inside three levels. nest(kReplyDepthLimit -
        // 3) reaches exactly the limit and is read; one more level is refused. For the count,
        // kReplyElementLimit empty elements plus the ten of the frame and identity go past the
        // bound, while 5000 must stay within it.
        std::string extra;
        bool readable;
    } rows[] = {
        { "levels up to the bound", nest(kReplyDepthLimit - 3), true },
        { "one level past", nest(kReplyDepthLimit - 2), false },
        { "4000 levels", nest(4000), false },
        { "4000 levels unclosed", nest(4000, "<a>", ""), false },
        { "empty elements do not nest", many(5000, "<e/>"), true },
        { "markup inside comments and CDATA", "<!--" + nest(100) + "--><b><![CDATA[" + nest(100) + "]]></b>", true },
        { "elements past the count", many(kReplyElementLimit, "<e/>"), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring reply = Reply(identity + row.extra, "GetCapabilityResponse");
        EXPECT_EQ(readPrinterInfo(reply).valid, row.readable);
    }
    // The padding alone is one character over kReplyLimit, so the total is too long whatever the
    // length of the reply behind it.
    EXPECT_FALSE(readPrinterInfo(std::wstring(kReplyLimit + 1, L' ') + Reply(identity, "GetCapabilityResponse")).valid);
}

// Client codes become the caller's result codes; a port other than 0 or 1 leaves no client.
TEST(TruxCommunication, ResultCodesAndPortSelection)
{
    // The mapping can't be reduced to one formula. Code -8 gives 10, but -9 falls to the catch-all
    // 24, so -10 gives 11 and the offset shifts by one from there. Codes -18, -34 and the unlisted
    // positive 2 also end at 24.
    const std::pair<int, int> rows[] = { { 0, 0 }, { 1, 1 }, { 101, 2 }, { -1, 3 }, { -2, 4 }, { -3, 5 }, { -4, 6 },
        { -5, 7 }, { -6, 8 }, { -7, 9 }, { -8, 10 }, { -9, 24 }, { -10, 11 }, { -11, 12 }, { -12, 13 }, { -13, 14 },
        { -14, 15 }, { -15, 16 }, { -16, 17 }, { -17, 18 }, { -18, 24 }, { -30, 19 }, { -31, 20 }, { -32, 21 },
        { -33, 22 }, { -34, 24 }, { 10001, 23 }, { 2, 24 } };
    for (const auto& [client, result] : rows) {
        EXPECT_EQ(toCommunicationResult(client), result) << client;
    }

    Communication communication(L"127.0.0.1");
    // Closing a connection that was never opened counts as success, so cleanup code may call it
    // unconditionally.
    EXPECT_EQ(communication.closeConnection(), 0);
    communication.setPort(2);
    // setPort reports nothing; the bad port shows up only on opening, as 3, the same result that
    // client code -1 maps to.
    EXPECT_EQ(communication.openConnection(), 3);
    EXPECT_FALSE(communication.isOpen());
    communication.setPort(1);
    // A failed open leaves the object usable: choosing a valid port and opening again succeeds.
    // The test starts no listener, so success here doesn't show that a printer is answering.
    EXPECT_EQ(communication.openConnection(), 0);
    EXPECT_TRUE(communication.isOpen());
    EXPECT_EQ(communication.closeConnection(), 0);
    EXPECT_FALSE(communication.isOpen());
}

TEST(TruxText, SplitAndPlaceholders)
{
    // Empty items are dropped, in the middle and at the end, while spaces are kept, so " c" stays
    // distinct from "c".
    EXPECT_EQ(splitList(L"a,,b, c,", L","), (std::list<std::wstring> { L"a", L"b", L" c" }));
    std::wstring text = L"x %s y %s";
    // Only the first occurrence is replaced, so a template with two %s needs two calls in order.
    // The return value tells whether a placeholder was found.
    EXPECT_TRUE(replacePlaceholder(text, L"%s", L"1"));
    EXPECT_EQ(text, L"x 1 y %s");
    EXPECT_FALSE(replacePlaceholder(text, L"%jobId", L"1"));
    EXPECT_EQ(text, L"x 1 y %s");
}

// The decoder refuses exactly what iconv refuses.
TEST(TruxText, Utf8DecoderAgreesWithIconv)
{
    plat::test::TempRoot root;
    // Refused forms include a lead byte cut short, c0 af (an overlong 2f), ed a0 80 (surrogate
    // D800), f4 90 80 80 (110000, just past the last code point 10FFFF) and a stray continuation
    // byte. The two-, three- and four-byte characters are well formed.
    const std::string rows[] = { "plain", "caf\xc3\xa9", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                 "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xfe", "a\x80" };
    for (const auto& row : rows) {
        const std::string file = WriteTemp(root, "u.txt", row);
        const bool iconvAccepts = plat::test::RunShell("iconv -f UTF-8 -t UTF-32 " + file + " >/dev/null 2>&1") == 0;
        // An empty result is the decoder's only sign of refusal here, so no row may itself be
        // empty. The last row shows that a good prefix isn't returned: "a" followed by a bad byte
        // gives nothing.
        EXPECT_EQ(!fromUtf8(row).empty(), iconvAccepts) << row;
    }
    // The encoder follows the same rule in the other direction: a lone surrogate has no UTF-8
    // form, so the result is empty.
    EXPECT_TRUE(toUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))).empty());
}
