// The XML command ticket on a printer of a shipped command-document model with the real data
// model: every document checked by xmllint and read back with a standard XML parser, the page
// configuration against values worked out by hand, the job's framing, and the failures.
#include <gtest/gtest.h>

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "DocprocTestSupport.h"
#include "device/Media.h"
#include "docproc/DocumentSubmitter.h"
#include "docproc/PageOrderStrategy.h"
#include "families/IFinishingSettings.h"
#include "families/IImageSettings.h"
#include "families/IJobSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/DiscreteSetting.h"
#include "settings/Exceptions.h"
#include "trux/CTRUXTicket.h"
#include "trux/TRUXHeaderCommand.h"
#include "trux/CTRUXTicketGenerator.h"

namespace fs = std::filesystem;
using E = dm::CEnumerations;

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// One parsed command document. The parameters stay in a vector, not a map, so their order and
// repeated names are kept for comparison.
struct Command {
    std::string operation;
    Parameters parameters;
};

// Turns a parameter list into one line such as "jobID=00000002 format=GSRaster". Comparing these
// lines checks names, values and order at once, and a failure prints both lists whole.
std::string Join(const Parameters& parameters)
{
    std::string text;
    for (const auto& [name, value] : parameters)
        text += (text.empty() ? "" : " ") + name + "=" + value;
    return text;
}

// Copies the buffer's contents by its stated size, so a zero byte does not end the text. An empty
// buffer returns before its data pointer is used.
std::string Bytes(IBuffer* buffer)
{
    if (buffer->GetSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

// A value the data model refuses for this printer is made allowed first: the tests reach
// every row of the translation tables on the shipped models.
template <typename T> void Force(vexa::IDiscreteSetting<T>* setting, T value, bool set = false)
{
    // The list of allowed values is reached through the concrete setting class, hence the cast.
    // When it fails, the ASSERT leaves this helper but not the calling test, which then runs on
    // with the setting unchanged.
    auto* discrete = dynamic_cast<vexa::DiscreteSetting<T>*>(setting);
    ASSERT_NE(discrete, nullptr);
    // Extends the list only if the value is missing, so repeated calls add no duplicates. The
    // default value is passed back as it was.
    if (!discrete->isAllowed(value)) {
        auto values = discrete->getAllowedValues();
        values.push_back(value);
        discrete->setAllowedValues(values, discrete->getDefaultValue());
    }
    // A setting holds a set value and a computed value, and this chooses which one is written.
    // Rows that depend on the difference call Force twice, once for each.
    if (set)
        setting->setValue(value);
    else
        setting->setComputedValue(value);
}

class TruxTicket : public doctest::DocumentTest {
protected:
    // A document of the pages on a printer of the model, every page's settings built.
    void Open(const std::vector<std::string>& pages, const std::wstring& model = L"TC52", int modelValue = -1)
    {
        m_model = model;
        OpenDocument(pages, L"", false, modelValue);
        // Asking for a page's settings builds them. Page() below merely finds them, so Base() and
        // the rows rely on this loop having run.
        for (std::uint32_t page = 1; page <= pages.size(); ++page)
            m_document->GetDocumentSettings()->GetPageSettings(page);
    }

    vexa::IPageSettings* Page(std::uint32_t page) { return m_document->GetDocumentSettings()->FindPageSettings(page); }

    // The settings every configuration row starts from: A0 portrait at 100 % on roll 1, cut to
    // the page's length.
    void Base(std::uint32_t page)
    {
        vexa::IPageSettings* settings = Page(page);
        auto* media = settings->GetMediaSettings();
        auto* layout = settings->GetLayoutSettings();
        auto* image = settings->GetImageSettings();
        auto* original = settings->GetOriginalSettings();
        Force(original->getPageSize(), E::FORMAT_ID_ENUM(3));
        Force(original->getPageOrientation(), E::ORIENTATION_ENUM(0));
        Force(layout->getScaleStrategy(), E::SCALE_STRATEGY_ENUM(0), true);
        Force<E::ROTATION_ENUM>(layout->getRotation(), E::ROTATION_ENUM(0), true);
        layout->getScaleX()->setComputedValue(100.0f);
        Force(layout->getAlignmentEnabled(), false);
        Force(layout->getCut(), E::CUT_METHOD_ENUM(0));
        // Lengths go in at ten times the unit the printer gets: 1189000 here is expected as
        // papersize_custom_height 118900. The paper height follows this cut length and not the
        // page size, which is why it stays 118900 in the rows that turn or scale the page.
        layout->getCut()->getCutLength()->setComputedValue(1189000);
        Force(media->getMediaSource(), E::MEDIA_SOURCE_ENUM(1));
        Force<E::MEDIA_TYPE_ENUM>(media->getMediaType(), E::MEDIA_TYPE_ENUM(249));
        // Clears any medium taken from the printer, so that the rows start from the media type
        // alone. A row that needs a named medium puts its own pointer here.
        Force<vexa::IMedia*>(media->getDynamicMediaType(), nullptr);
        // Has to come after the medium, because the data model moves the quality when the medium
        // changes. Set earlier, the expected "normal" could be lost.
        Force(image->getQualityMode(), E::PRINT_QUALITY_ENUM(4));
        Force(image->getPrintContent(), E::PRINT_CONTENT_ENUM(1));
        Force(image->getColorMode(), E::COLOR_MODE_ENUM(0));
        Force(image->getRenderingIntent(), E::RENDERING_INTENT_ENUM(3));
        Force(settings->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM(0));
    }

    // The command documents of a block: each one well-formed for xmllint, then read back.
    std::vector<Command> Documents(const std::string& bytes)
    {
        // Cuts the block at each XML declaration. With declarations at 0 and 400, the first text
        // is bytes 0 to 399 and the second runs to the end. Input without a declaration, such as
        // an empty header, gives an empty list.
        std::vector<Command> commands;
        const std::string declaration = "<?xml";
        for (std::size_t at = bytes.find(declaration); at != std::string::npos;) {
            const std::size_t next = bytes.find(declaration, at + 1);
            const std::string text = bytes.substr(at, next == std::string::npos ? std::string::npos : next - at);
            at = next;
            // The running number gives each document its own file, command0.xml, command1.xml and
            // so on. It belongs to the fixture object, so it goes on counting when a test calls
            // TearDown and SetUp between its rows.
            const fs::path file = DataFolder() / ("command" + std::to_string(m_documentCount++) + ".xml");
            // The stream is a temporary that is destroyed at the end of this statement. That
            // flushes and closes the file before xmllint opens it.
            std::ofstream(file, std::ios::binary) << text;
            // EXPECT is needed here because gtest's ASSERT macros return without a value, which a
            // function returning a vector cannot do. The text is printed on failure so the broken
            // document can be seen.
            EXPECT_EQ(plat::test::RunShell("xmllint --noout '" + file.string() + "'"), 0) << text;
            commands.push_back(Parse(text));
        }
        return commands;
    }

    // Looks elements up by namespace and local name, so the prefix used in the document does not
    // matter but a wrong namespace does. Text that the parser rejects ends in an exception from
    // Poco.
    static Command Parse(const std::string& text)
    {
        Command command;
        Poco::XML::DOMParser parser;
        // Poco hands over the document and the node lists with a reference the caller must
        // release, which AutoPtr does.
        Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
        Poco::AutoPtr<Poco::XML::NodeList> operations = document->getElementsByTagNameNS(kTruxCommonNamespace, "operation");
        // The name is taken when there is exactly one operation element. With none or several it
        // stays empty, and the comparison in the test fails.
        if (operations->length() == 1)
            command.operation = operations->item(0)->innerText();
        Poco::AutoPtr<Poco::XML::NodeList> sets = document->getElementsByTagNameNS(kTruxCommonNamespace, "param_set");
        // Likewise, a missing or repeated param_set yields a command without parameters instead of
        // a mixture of several sets.
        if (sets->length() != 1)
            return command;
        // Walks the children in document order instead of looking up known names, so an
        // unexpected, repeated or misplaced parameter shows up in the joined text.
        for (Poco::XML::Node* node = sets->item(0)->firstChild(); node; node = node->nextSibling())
            command.parameters.emplace_back(node->localName(), node->innerText());
        return command;
    }

    // A parameter's value in one document as xmllint reads it.
    std::string XmllintValue(const std::string& document, const std::string& name)
    {
        // The same file is overwritten on each call. The text must be a single document, so
        // callers cut a longer block at its second declaration first.
        const fs::path file = DataFolder() / "value.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << document;
        // The XPath string() of a node set takes the first match in document order, and
        // local-name() leaves the prefix aside. Entities and CDATA come back as plain text, and a
        // missing element gives an empty string.
        std::string read = plat::test::CaptureShell(
            "xmllint --xpath \"string(//*[local-name()='" + name + "'])\" '" + file.string() + "'");
        // Takes off one line end, the one xmllint prints after its result. Further line ends would
        // belong to the value and stay.
        if (!read.empty() && read.back() == '\n')
            read.pop_back();
        return read;
    }

    // Gives the command names of a block in order, for example "SetConfiguration SendData", and an
    // empty string for an empty block.
    std::string Operations(const std::string& bytes)
    {
        std::string names;
        for (const Command& command : Documents(bytes))
            names += (names.empty() ? "" : " ") + command.operation;
        return names;
    }

    int m_documentCount { 0 };
};

// What a page prepared by Base() must produce, in the order the parameters are written. The print
// area is the paper less 300 on each side: 84100 - 600 = 83500 wide and 118900 - 600 = 118300
// high. A change to Base() needs the matching change here.
const Parameters kBase = {
    { "jobID", "00000002" },
    { "media_center", "OFF" },
    { "inputbin", "inputbin_p2" },
    { "printquality", "normal" },
    { "print_purpose", "auto" },
    { "printcolormode", "color" },
    { "printcolormode_intent", "PRO" },
    { "papertype", "custom-media-type-duvak-custom" },
    { "custom_papertype", "custom-media-type-duvak-00000000-0000-0000-0000-000000000044" },
    { "papersize", "UserDefinitionSize" },
    { "papersize_custom_width", "84100" },
    { "papersize_custom_height", "118900" },
    { "printarea_left", "300" },
    { "printarea_top", "300" },
    { "printarea_width", "83500" },
    { "printarea_height", "118300" },
    { "borderlessprint", "OFF" },
    { "cutting_type", "cut" },
    { "cutspeed", "auto" },
};

// The base parameters with values replaced, removed ("-") or added after a given one.
Parameters Expected(const Parameters& changes)
{
    // Works in two passes: the first edits or removes base parameters, the second adds the two
    // that the base does not have.
    Parameters expected = kBase;
    for (const auto& [name, value] : changes) {
        // The lambda gets its own reference named name because C++17 does not let a lambda capture
        // a structured binding directly.
        const auto at
            = std::find_if(expected.begin(), expected.end(), [&name = name](const auto& p) { return p.first == name; });
        // rollfit and outputbin end up here, as they are not in the base list, and are left to the
        // second loop.
        if (at == expected.end())
            continue;
        // A dash removes the parameter altogether, while an empty string keeps it with an empty
        // value. The row for the model without limits needs the latter.
        if (value == "-")
            expected.erase(at);
        else
            at->second = value;
    }
    for (const auto& [name, value] : changes) {
        // The place matters since the comparison is ordered: rollfit goes directly after
        // papersize, outputbin to the very end. papersize is searched for by name, so a row with
        // rollfit must not remove it.
        if (name == "rollfit")
            expected.insert(std::find_if(expected.begin(), expected.end(), [](const auto& p) { return p.first == "papersize"; }) + 1,
                { name, value });
        if (name == "outputbin")
            expected.emplace_back(name, value);
    }
    return expected;
}

// One case of the configuration table. change edits the page after Base() and may be empty;
// changes lists how the result differs from kBase, in the notation that Expected() reads.
struct ConfigurationRow {
    const char* name;
    const wchar_t* model;
    int modelValue;
    std::function<void(vexa::IPageSettings*)> change;
    Parameters changes;
};

// Each row starts from the same base page and alters one aspect, so the listed differences are the
// whole effect of that aspect. The configuration is built directly, without a ticket, and
// therefore without the comparison against the page before.
TEST_F(TruxTicket, PageConfigurationsCarryTheSettingsInTheProtocolsTerms)
{
    // Static because the page settings keep a pointer to it and the fixture is torn down after the
    // test body has ended. The name contains markup characters, a CDATA end mark and a non-ASCII
    // letter.
    static vexa::Media namedMedium(L"Matt & <Bond> ]]> \u00e9", L"qjt", false, false, {});
    auto media = [](vexa::IPageSettings* s) { return s->GetMediaSettings(); };
    auto layout = [](vexa::IPageSettings* s) { return s->GetLayoutSettings(); };
    auto image = [](vexa::IPageSettings* s) { return s->GetImageSettings(); };
    // Turns the page into one of custom size and lets the cut follow its length, so that width and
    // height of the result both come from the arguments. A width of 700000 stands for 70000 in the
    // printer's unit.
    auto custom = [](vexa::IPageSettings* s, double width, double length) {
        Force(s->GetOriginalSettings()->getPageSize(), E::FORMAT_ID_ENUM(2));
        s->GetOriginalSettings()->getCustomPageSize()->SetWidth(width);
        s->GetOriginalSettings()->getCustomPageSize()->SetLength(length);
        s->GetLayoutSettings()->getCut()->getCutLength()->setComputedValue(static_cast<int>(length));
    };
    // Limits apply to the paper size but not to the print area. A custom width of 700000 becomes
    // 70000 and is held to 61000, yet the print area is 70000 - 600 = 69400. On model 51, 10000 is
    // raised to 20320 while the area stays 9400. Feeding by hand takes 2300 off the height instead
    // of 600: 118900 - 2300 = 116600.
    const ConfigurationRow rows[] = {
        { "A0 on roll 1", L"TC52", -1, nullptr, {} },
        { "fed by hand", L"TC52", -1, [&](auto* s) { Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(7)); },
            { { "inputbin", "inputbin_p1" }, { "printarea_height", "116600" } } },
        { "landscape, set rotation 0", L"TC52", -1,
            [&](auto* s) { Force(s->GetOriginalSettings()->getPageOrientation(), E::ORIENTATION_ENUM(1)); },
            { { "papersize_custom_width", "118900" }, { "printarea_width", "118300" } } },
        { "portrait turned by 90", L"TC52", -1,
            [&](auto* s) { Force<E::ROTATION_ENUM>(layout(s)->getRotation(), E::ROTATION_ENUM(1)); },
            { { "papersize_custom_width", "118900" }, { "printarea_width", "118300" } } },
        // The set rotation alone turns the page; the computed one stays 0.
        { "long edge first", L"TC52", -1,
            [&](auto* s) {
                // The third argument matters: this writes the set value, and the next line writes
                // the computed one. Swapping the two would test something else.
                Force<E::ROTATION_ENUM>(layout(s)->getRotation(), E::ROTATION_ENUM(6), true);
                Force<E::ROTATION_ENUM>(layout(s)->getRotation(), E::ROTATION_ENUM(0));
            },
            { { "papersize_custom_width", "118900" }, { "printarea_width", "118300" } } },
        { "half the width", L"TC52", -1, [&](auto* s) { layout(s)->getScaleX()->setComputedValue(50.0f); },
            { { "papersize_custom_width", "42050" }, { "printarea_width", "41450" } } },
        { "scale to the width of an A1 roll", L"TC52", -1,
            [&](auto* s) {
                Force(layout(s)->getScaleStrategy(), E::SCALE_STRATEGY_ENUM(1), true);
                Force(media(s)->getMediaSize(), E::FORMAT_ID_ENUM(4));
                // This scale would make the page 42050 wide. The expected 59400 shows that with
                // this strategy the width comes from the roll's media size, and the print area
                // follows it: 59400 - 600 = 58800.
                layout(s)->getScaleX()->setComputedValue(50.0f);
            },
            { { "rollfit", "ON" }, { "papersize_custom_width", "59400" }, { "printarea_width", "58800" } } },
        { "custom size wider than the model", L"TC52", -1, [&](auto* s) { custom(s, 700000, 500000); },
            { { "papersize_custom_width", "61000" }, { "papersize_custom_height", "50000" },
                { "printarea_width", "69400" }, { "printarea_height", "49400" } } },
        { "custom size narrower than model 51", L"TC52", 51, [&](auto* s) { custom(s, 100000, 500000); },
            { { "papersize_custom_width", "20320" }, { "papersize_custom_height", "50000" },
                { "printarea_width", "9400" }, { "printarea_height", "49400" } } },
        // By hand the length is the page's own, held to the model's range for the manual feed.
        { "custom size fed by hand on model 51", L"TC52", 51,
            [&](auto* s) {
                custom(s, 500000, 2500000);
                // The cut length would give a height of 100000, so the expected values show that
                // it is not used here. The page's 2500000 becomes 250000 and is held to 160000 for
                // the paper, while the print area keeps the full length: 250000 - 2300 = 247700.
                s->GetLayoutSettings()->getCut()->getCutLength()->setComputedValue(1000000);
                Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(7));
            },
            { { "inputbin", "inputbin_p1" }, { "papersize_custom_width", "50000" },
                { "papersize_custom_height", "160000" }, { "printarea_width", "49400" },
                { "printarea_height", "247700" } } },
        { "custom size on a model without limits", L"TC52", 70, [&](auto* s) { custom(s, 700000, 500000); },
            { { "papersize_custom_width", "" }, { "papersize_custom_height", "" }, { "printarea_width", "69400" },
                { "printarea_height", "49400" } } },
        { "medium CUSTOM without a printer medium", L"TC52", -1,
            [&](auto* s) { Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(1)); },
            { { "custom_papertype", "-" } } },
        { "medium CUSTOM named by the printer", L"TC52", -1,
            [&](auto* s) {
                Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(1));
                // With a printer medium present its name is sent as it stands. The row before has
                // the same media type and no medium, and there the parameter is missing.
                Force<vexa::IMedia*>(media(s)->getDynamicMediaType(), &namedMedium);
            },
            { { "custom_papertype", "Matt & <Bond> ]]> \xc3\xa9" } } },
        { "photo gloss", L"TC52", -1,
            [&](auto* s) { Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(83)); },
            { { "papertype", "photographic" }, { "custom_papertype", "custom-media-type-duvak-" } } },
        { "any medium", L"TC52", -1,
            [&](auto* s) {
                Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(0));
                // The data model moves the quality with the medium; the row keeps the base's.
                Force(image(s)->getQualityMode(), E::PRINT_QUALITY_ENUM(4));
            },
            { { "papertype", "auto" }, { "custom_papertype", "-" } } },
        { "table G row 250", L"TC52", -1,
            [&](auto* s) { Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(250)); },
            { { "custom_papertype", "custom-media-type-duvak-00000000-0000-0000-0000-000000002107" } } },
        { "a medium without a row", L"TC52", -1,
            [&](auto* s) { Force<E::MEDIA_TYPE_ENUM>(media(s)->getMediaType(), E::MEDIA_TYPE_ENUM(3)); },
            { { "custom_papertype", "custom-media-type-duvak-" } } },
        { "true black and white vectors", L"TC52", -1,
            [&](auto* s) {
                // The colour mode decides the intent parameter here: the rendering intent is still
                // the base's 3, which gives "PRO" in colour, but the expected value is
                // mono_bilevel. Mode 1 in the next row gives monochrome for both parameters.
                Force(image(s)->getColorMode(), E::COLOR_MODE_ENUM(2));
                Force(image(s)->getPrintContent(), E::PRINT_CONTENT_ENUM(7));
            },
            { { "print_purpose", "cad" }, { "printcolormode", "monochrome" },
                { "printcolormode_intent", "mono_bilevel" } } },
        { "grey proof", L"TC52", -1,
            [&](auto* s) {
                Force(image(s)->getColorMode(), E::COLOR_MODE_ENUM(1));
                Force(image(s)->getPrintContent(), E::PRINT_CONTENT_ENUM(2));
            },
            { { "print_purpose", "proof" }, { "printcolormode", "monochrome" },
                { "printcolormode_intent", "monochrome" } } },
        { "poster photo, fast draft", L"TC52", -1,
            [&](auto* s) {
                // Three independent translations in one row: content 3 becomes photo, intent 4
                // becomes Poster and quality 14 becomes fast_draft.
                Force(image(s)->getPrintContent(), E::PRINT_CONTENT_ENUM(3));
                Force(image(s)->getRenderingIntent(), E::RENDERING_INTENT_ENUM(4));
                Force(image(s)->getQualityMode(), E::PRINT_QUALITY_ENUM(14));
            },
            { { "printquality", "fast_draft" }, { "print_purpose", "photo" }, { "printcolormode_intent", "Poster" } } },
        { "lines and text, best, relative intent", L"TC52", -1,
            [&](auto* s) {
                // Content 4 gives the same print_purpose, cad, as content 7 above, so two
                // different settings share one printer term.
                Force(image(s)->getPrintContent(), E::PRINT_CONTENT_ENUM(4));
                Force(image(s)->getRenderingIntent(), E::RENDERING_INTENT_ENUM(2));
                Force(image(s)->getQualityMode(), E::PRINT_QUALITY_ENUM(21));
            },
            { { "printquality", "best" }, { "print_purpose", "cad" }, { "printcolormode_intent", "auto" } } },
        { "custom cut", L"TC52", -1, [&](auto* s) { Force(layout(s)->getCut(), E::CUT_METHOD_ENUM(2)); },
            { { "cutting_type", "none" } } },
        { "synchro cut", L"TC52", -1, [&](auto* s) { Force(layout(s)->getCut(), E::CUT_METHOD_ENUM(1)); }, {} },
        { "centred", L"TC52", -1,
            [&](auto* s) {
                Force(layout(s)->getAlignmentEnabled(), true);
                Force(layout(s)->getExplicitAlignment(), E::ALIGNMENT_ENUM(4));
            },
            { { "media_center", "ON" } } },
        { "tray 1", L"TC52", -1, [&](auto* s) { Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(8)); },
            { { "inputbin", "roll_auto" } } },
        { "roll 3", L"TC52", -1, [&](auto* s) { Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(3)); },
            { { "inputbin", "auto" } } },
        { "roll 2 on TC76", L"TC76", -1, [&](auto* s) { Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(2)); },
            { { "inputbin", "inputbin_p3" }, { "outputbin", "outputbin_p1" } } },
        { "model 61, deposit FDT", L"TC76", 61,
            [&](auto* s) { Force(s->GetFinishingSettings()->getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM(8)); },
            { { "outputbin", "outputbin_p2" } } },
        { "model 61, TDT fed by hand", L"TC76", 61,
            [&](auto* s) { Force(media(s)->getMediaSource(), E::MEDIA_SOURCE_ENUM(7)); },
            { { "inputbin", "inputbin_p1" }, { "printarea_height", "116600" }, { "outputbin", "auto" } } },
        { "model 64", L"TC76", 64, nullptr, {} },
    };
    for (const ConfigurationRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives each row a fresh document and printer. gtest has already called SetUp once and
        // will call TearDown at the end, so tearing down first keeps the calls paired.
        TearDown();
        SetUp();
        Open({ "<1>" }, row.model, row.modelValue);
        Base(1);
        if (row.change)
            row.change(Page(1));
        const auto command = CTRUXTicket::BuildPageConfiguration(m_document.get(), 1);
        ASSERT_NE(command, nullptr);
        std::string text;
        ASSERT_TRUE(command->Serialize(text));
        const auto documents = Documents(text);
        // ASSERT because the first element is read next. A failure ends the whole test here,
        // including the rows that follow.
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_EQ(documents[0].operation, "SetConfiguration");
        // Compares the full lists, so a parameter that a row does not mention must still have its
        // base value and position.
        EXPECT_EQ(Join(documents[0].parameters), Join(Expected(row.changes)));
    }
}

TEST_F(TruxTicket, APageWithoutSettingsGetsNoConfiguration)
{
    m_model = L"TC52";
    // Calls OpenDocument directly because Open() would build the settings of both pages. Here page
    // 2 must stay without any.
    OpenDocument({ "<1>", "<2>" }, L"", false);
    m_document->GetDocumentSettings()->GetPageSettings(1);
    EXPECT_EQ(CTRUXTicket::BuildPageConfiguration(m_document.get(), 2), nullptr);
    CTRUXTicket ticket(m_document.get());
    EXPECT_EQ(Operations(Bytes(ticket.GetPageHeader(1))), "SetConfiguration SendData");
    // The missing configuration does not hold back the page itself: its data is still announced.
    EXPECT_EQ(Operations(Bytes(ticket.GetPageHeader(2))), "SendData");
}


// Returns the first parameter of that name. The marker "(none)" keeps a missing parameter apart
// from one that is present but empty.
std::string Value(const Command& command, const std::string& name)
{
    for (const auto& [key, value] : command.parameters)
        if (key == name)
            return value;
    return "(none)";
}

// Three copies are requested in each row. With two uncollated pages jobcopies is absent, because
// in that case the submission repeats the pages itself and a count in the job would multiply them
// again. The ticket generation setting separately switches paper_size_detection between auto and
// OFF.
TEST_F(TruxTicket, JobCopiesGoToThePrinterWhenItCollatesOrThereIsOnePage)
{
    struct Row {
        int pages;
        bool collate;
        bool ticketGeneration;
        std::string expected;
    };
    const Row rows[] = {
        { 1, false, true, "jobID=00000002 mismatch_mode=auto paper_size_detection=auto jobcopies=3" },
        { 2, false, true, "jobID=00000002 mismatch_mode=auto paper_size_detection=auto" },
        { 2, true, false, "jobID=00000002 mismatch_mode=auto paper_size_detection=OFF jobcopies=3" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.pages) + (row.collate ? " collated" : " uncollated"));
        TearDown();
        SetUp();
        Open(std::vector<std::string>(static_cast<std::size_t>(row.pages), "<p>"));
        Job()->getCopies()->setValue(3);
        Job()->getCollate()->setValue(row.collate);
        Job()->getTicketGeneration()->setValue(row.ticketGeneration);
        CTRUXTicket ticket(m_document.get());
        const auto documents = Documents(Bytes(ticket.GetDocumentHeader()));
        // The job's opening block is two documents, the start of the job and its configuration, in
        // that order. The closing block below is a single one.
        ASSERT_EQ(documents.size(), 2u);
        EXPECT_EQ(documents[0].operation, "StartJob");
        EXPECT_EQ(documents[1].operation, "SetJobConfiguration");
        EXPECT_EQ(Join(documents[1].parameters), row.expected);
        const auto end = Documents(Bytes(ticket.GetDocumentTrailer()));
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].operation, "EndJob");
        EXPECT_EQ(Join(end[0].parameters), "jobID=00000002");
    }
}

// A page's configuration is compared with that of the page before it in the document. The printer
// keeps the last one it received, so leaving out an equal one is possible when the pages arrive in
// that order.
TEST_F(TruxTicket, ARepeatedConfigurationIsLeftOutFrontToBackOnly)
{
    struct Row {
        const char* name;
        bool backToFront;
        bool secondDiffers;
        std::vector<std::string> headers;
    };
    const Row rows[] = {
        { "same pages, front to back", false, false, { "SetConfiguration SendData", "SendData", "SendData" } },
        { "same pages, back to front", true, false,
            { "SetConfiguration SendData", "SetConfiguration SendData", "SetConfiguration SendData" } },
        { "page 3 compared with page 2", false, true,
            { "SetConfiguration SendData", "SetConfiguration SendData", "SetConfiguration SendData" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Open({ "<1>", "<2>", "<3>" });
        for (std::uint32_t page = 1; page <= 3; ++page)
            Base(page);
        // Page 3 then equals page 1 but not page 2, and must get its configuration again.
        // Comparing with just any earlier page would wrongly leave it out.
        if (row.secondDiffers)
            Force(Page(2)->GetMediaSettings()->getMediaSource(), E::MEDIA_SOURCE_ENUM(2));
        Force(Job()->getPageOrder(), E::PAGEORDER_ENUM(row.backToFront ? 1 : 0));
        CTRUXTicket ticket(m_document.get());
        // The headers are requested in the order 1, 2, 3 for back to front as well, so the outcome
        // depends on the page-order setting and not on the order of the calls.
        for (std::int32_t page = 1; page <= 3; ++page)
            EXPECT_EQ(Operations(Bytes(ticket.GetPageHeader(page))), row.headers[static_cast<std::size_t>(page - 1)])
                << "page " << page;
        // Compares addresses: a page trailer is the shared empty buffer itself, not another buffer
        // that happens to be empty.
        EXPECT_EQ(ticket.GetPageTrailer(1), &EmptyBuffer());
        EXPECT_EQ(ticket.GetPageTrailer(3), &EmptyBuffer());
    }
}

// The continue value of a page depends on how many data commands are still to come, so the same
// page can give ON for one copy and OFF for the next. For two uncollated copies of two pages the
// requests 1, 1, 2, 2 give ON ON ON OFF.
TEST_F(TruxTicket, OnlyTheLastDataCommandTheJobWritesSaysOff)
{
    struct Row {
        const char* name;
        std::vector<std::string> pages;
        bool backToFront;
        int copies;
        bool collate;
        // The pages in the order the page-order strategy asks for their headers.
        std::vector<std::int32_t> written;
        std::string expected;
    };
    // Collated copies are made by the printer, so each page is requested once. In the last row
    // page 3 is empty and has no data command, which makes page 2 the one that says OFF.
    const Row rows[] = {
        { "front to back", { "<1>", "<2>", "<3>" }, false, 1, true, { 1, 2, 3 }, "ON ON OFF" },
        { "back to front", { "<1>", "<2>", "<3>" }, true, 1, true, { 3, 2, 1 }, "ON ON OFF" },
        { "uncollated copies", { "<1>", "<2>" }, false, 2, false, { 1, 1, 2, 2 }, "ON ON ON OFF" },
        { "uncollated copies back to front", { "<1>", "<2>" }, true, 3, false, { 2, 2, 2, 1, 1, 1 },
            "ON ON ON ON ON OFF" },
        { "collated copies", { "<1>", "<2>" }, false, 2, true, { 1, 2 }, "ON OFF" },
        { "an empty last page", { "<1>", "<2>", "" }, false, 1, true, { 1, 2, 3 }, "ON OFF" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Open(row.pages);
        Force(Job()->getPageOrder(), E::PAGEORDER_ENUM(row.backToFront ? 1 : 0));
        Job()->getCopies()->setValue(row.copies);
        Job()->getCollate()->setValue(row.collate);
        CTRUXTicket ticket(m_document.get());
        std::string continues;
        // The order and the number of requests must match what the submission does, since the
        // ticket finds the last data command from them.
        for (const std::int32_t page : row.written)
            for (const Command& command : Documents(Bytes(ticket.GetPageHeader(page))))
                if (command.operation == "SendData")
                    continues += (continues.empty() ? "" : " ") + Value(command, "continue");
        EXPECT_EQ(continues, row.expected);
    }
}

TEST_F(TruxTicket, DataCommandsAnnounceEachPagesWholeSize)
{
    Open({ "<1>", "", "<3>" });
    // A page of 3 GiB (a sparse file): its size does not fit 32 bits.
    const fs::path big = plat::ToUtf8(m_document->GetPage(3)->GetPageFile());
    // The cast to a 64-bit type comes before the shift: 3 << 30 is 3221225472, above the largest
    // signed 32-bit value of 2147483647. The file is resized before the ticket is made, because
    // the constructor reads the page sizes.
    fs::resize_file(big, std::uintmax_t { 3 } << 30);
    CTRUXTicket ticket(m_document.get());
    const auto first = Documents(Bytes(ticket.GetPageHeader(1)));
    // Page 1 has a configuration in front, so its data command is the second document. Its file
    // holds the three characters "<1>", hence datasize=3.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(Join(first[1].parameters), "jobID=00000002 format=GSRaster datasize=3 continue=ON");
    // An empty page announces nothing and repeats the configuration before it.
    EXPECT_EQ(ticket.GetPageHeader(2)->GetSize(), 0u);
    // A page with nothing to send still returns a buffer with a usable data pointer, just of size
    // zero.
    EXPECT_NE(ticket.GetPageHeader(2)->GetData(), nullptr);
    const auto third = Documents(Bytes(ticket.GetPageHeader(3)));
    // One document, since the configuration equals the one before and is left out.
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(Join(third[0].parameters), "jobID=00000002 format=GSRaster datasize=3221225472 continue=OFF");
}

TEST_F(TruxTicket, APageWhoseSizeCannotBeReadFailsTheTicket)
{
    Open({ "<1>", "<2>" });
    fs::remove(plat::ToUtf8(m_document->GetPage(2)->GetPageFile()));
    // The error appears while the ticket is constructed, before any header could be written to a
    // job. The generator below passes the same exception on to its caller.
    EXPECT_THROW(CTRUXTicket ticket(m_document.get()), std::runtime_error);
    ITicketGenerator* generator = CreateTicketGenerator(1);
    ASSERT_NE(generator, nullptr);
    EXPECT_THROW(generator->CreateTicket(m_document.get()), std::runtime_error);
    ReleaseTicketGenerator(generator);
}

TEST_F(TruxTicket, TheGeneratorMakesTheSameTicketForEveryKind)
{
    Open({ "<1>" });
    ITicketGenerator* generator = CreateTicketGenerator(1);
    ASSERT_NE(generator, nullptr);
    EXPECT_NE(dynamic_cast<CTRUXTicketGenerator*>(generator), nullptr);
    // The kind, the accounting object and the flag make no difference to the result: each call
    // gives a CTRUXTicket with the same opening commands.
    for (const std::int32_t kind : { ticket_kind::Accounting, ticket_kind::EmbeddedAccounting, ticket_kind::Last }) {
        ITicket* ticket = generator->CreateTicket(m_document.get(), kind, &m_accounting, true);
        ASSERT_NE(dynamic_cast<CTRUXTicket*>(ticket), nullptr);
        EXPECT_EQ(Operations(Bytes(ticket->GetDocumentHeader())), "StartJob SetJobConfiguration");
    }
    ReleaseTicketGenerator(generator);
    // The factory answers an argument it does not support with a null pointer and not with an
    // exception, so callers have to check the result.
    EXPECT_EQ(CreateTicketGenerator(2), nullptr);
    EXPECT_EQ(CreateTicketGenerator(-1), nullptr);
}

TEST_F(TruxTicket, NamesReachThePrinterUnchanged)
{
    Open({ "<1>" });
    // Chosen to break careless output: & and < would start markup, ]]> would end a CDATA section,
    // and the last two characters need two and three bytes in UTF-8. The user name adds the case
    // of several brackets before the end mark.
    const std::wstring jobName = L"R&D <plan> ]]> \"q\" 'x' \u00e9\u56f3";
    const std::wstring user = L"o'Neil & <Co> ]]]]>";
    m_document->GetDocumentSettings()->SetDocumentText(jobName.c_str());
    Job()->getLoggedUser()->setValue(user.c_str());
    CTRUXTicket ticket(m_document.get());
    const auto start = Documents(Bytes(ticket.GetDocumentHeader())).at(0);
    EXPECT_EQ(Value(start, "jobname"), plat::ToUtf8(jobName));
    EXPECT_EQ(Value(start, "username"), plat::ToUtf8(user));
    // xmllint reads the same values.
    const std::string header = Bytes(ticket.GetDocumentHeader());
    // The header holds two documents and xmllint accepts one per file. The search starts at 1 to
    // pass over the declaration at 0 and find the second, where the text is cut.
    EXPECT_EQ(XmllintValue(header.substr(0, header.find("<?xml", 1)), "jobname"), plat::ToUtf8(jobName));
    EXPECT_EQ(XmllintValue(header.substr(0, header.find("<?xml", 1)), "username"), plat::ToUtf8(user));
    EXPECT_EQ(Value(start, "bidi"), "0");
    // The array is zeroed and one byte is held back from the call, so the name is terminated even
    // if gethostname cuts it short.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    // The computer name is sent with at most 15 characters: "printserver-lab-01" would arrive as
    // "printserver-lab".
    EXPECT_EQ(Value(start, "computername"), std::string(host).substr(0, 15));
    EXPECT_EQ(Value(start, "job_description"), plat::ToUtf8(m_document->GetDocumentSettings()->GetDriverVersion()));
    EXPECT_EQ(Value(start, "jkey1"), CTRUXTicket::kDefaultJobKey);
}

// What XML 1.0 cannot hold never reaches the printer: controls are dropped, bytes that are not
// UTF-8 (the low bytes of wide text), surrogates and U+FFFE/U+FFFF become U+FFFD; in CDATA and in
// escaped text alike, every document stays well-formed for xmllint.
TEST_F(TruxTicket, TextXmlCannotHoldIsDroppedOrReplaced)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // Literals are split after a control code because \x would take a following b or c as another
    // hex digit. The number of replacements follows the decoder: C0 can never begin a sequence, so
    // C0 AF gives two, while the overlong F0 80 80 80, the surrogate ED A0 80 and the cut-off E2
    // 82 each give one. DEL, tab and line feed are legal in XML and stay.
    const std::pair<std::string, std::string> rows[] = {
        { std::string("a\x01" "b\x1f" "c\x0b" "d\x7f", 8), "abcd\x7f" },
        { "tab\tline\nend", "tab\tline\nend" },
        { "\xE9t\xE9", fffd + "t" + fffd },
        { "\xED\xA0\x80x", fffd + "x" },
        { "\xEF\xBF\xBE\xEF\xBF\xBF", fffd + fffd },
        { "\xC0\xAF", fffd + fffd },
        { "\xF0\x80\x80\x80", fffd },
        { "end\xE2\x82", "end" + fffd },
        { "\xC3\xA9 \xE5\x9B\xB3 \xF0\x9F\x98\x80", "\xC3\xA9 \xE5\x9B\xB3 \xF0\x9F\x98\x80" },
    };
    for (const auto& [value, read] : rows) {
        SCOPED_TRACE(value);
        // The commands are built directly, without a ticket, so that raw bytes reach them that no
        // wide text from the data model would contain.
        TRUXHeaderCommand start("StartJob");
        start.Add("jobname", value);
        TRUXHeaderCommand configuration("SetConfiguration");
        configuration.Add("custom_papertype", value);
        for (auto [command, name] : { std::pair<TRUXHeaderCommand*, const char*> { &start, "jobname" },
                 { &configuration, "custom_papertype" } }) {
            std::string text;
            ASSERT_TRUE(command->Serialize(text));
            // Also runs the document through xmllint's well-formedness check and the Poco parser
            // before the value itself is compared.
            ASSERT_EQ(Documents(text).size(), 1u);
            EXPECT_EQ(XmllintValue(text, name), read) << name;
        }
    }
    // A job name with controls, through the ticket.
    Open({ "<1>" });
    // The three control characters vanish without a replacement, while the space between them
    // stays, which gives "Plan 7".
    m_document->GetDocumentSettings()->SetDocumentText(L"Plan\x01\x02 7\x1b");
    CTRUXTicket ticket(m_document.get());
    const auto start = Documents(Bytes(ticket.GetDocumentHeader())).at(0);
    EXPECT_EQ(Value(start, "jobname"), "Plan 7");
}

TEST_F(TruxTicket, APrinterMediumNameReachesThePrinterUnchanged)
{
    Open({ "<1>" });
    Base(1);
    vexa::Media medium(L"Matt & <Bond> 90g", L"qjt", false, false, {});
    Force<E::MEDIA_TYPE_ENUM>(Page(1)->GetMediaSettings()->getMediaType(), E::MEDIA_TYPE_ENUM(1));
    Force<vexa::IMedia*>(Page(1)->GetMediaSettings()->getDynamicMediaType(), &medium);
    std::string text;
    ASSERT_TRUE(CTRUXTicket::BuildPageConfiguration(m_document.get(), 1)->Serialize(text));
    EXPECT_EQ(XmllintValue(text, "custom_papertype"), "Matt & <Bond> 90g");
    // The medium is a local object and is gone before the fixture's TearDown runs, so the settings
    // must not keep pointing to it.
    Force<vexa::IMedia*>(Page(1)->GetMediaSettings()->getDynamicMediaType(), nullptr);
}

// The key is read from the printer's stored data. Among these rows, the one of eight characters
// with capital letters is used. Lower case, seven or nine characters and markup all lead to the
// default key, so such text never gets into the document.
TEST_F(TruxTicket, TheJobKeyIsThePrintersSetting)
{
    struct Row {
        const wchar_t* stored;
        std::string expected;
    };
    const Row rows[] = {
        { L"0123ABCD", "0123ABCD" },
        { L"0123abcd", CTRUXTicket::kDefaultJobKey },
        { L"0123ABC", CTRUXTicket::kDefaultJobKey },
        { L"0123ABCDE", CTRUXTicket::kDefaultJobKey },
        { L"</vyq:jkey1><x>", CTRUXTicket::kDefaultJobKey },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.stored));
        TearDown();
        SetUp();
        Open({ "<1>" });
        {
            // The handle lives in its own block and is gone before the ticket is made.
            plat::PrinterHandle printer;
            ASSERT_EQ(printer.Open(m_printer, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
            // The value is stored as UTF-16 bytes, so the size of this vector is already the byte
            // count that the call takes, not a number of characters.
            const std::vector<std::uint8_t> key = plat::ToUtf16LeBytes(row.stored, true);
            ASSERT_EQ(plat::SetPrinterDataW(printer.get(), CTRUXTicket::kJobKeyValue, plat::REG_SZ, key.data(),
                          static_cast<plat::DWORD>(key.size())),
                plat::ERROR_SUCCESS);
        }
        CTRUXTicket ticket(m_document.get());
        EXPECT_EQ(Value(Documents(Bytes(ticket.GetDocumentHeader())).at(0), "jkey1"), row.expected);
    }
}

// The job description is the driver's version narrowed to the low byte of each code unit.
TEST_F(TruxTicket, TheJobDescriptionKeepsTheLowByteOfEachUnit)
{
    // Has to be filled before Open(), which sets up the printer data that the driver version comes
    // from.
    m_printerTexts = { { L"DriverVersion", L"2.\u0141\u4E32b" } };
    Open({ "<1>" });
    // Confirms that the data model still holds the wide text, so the narrowing seen below happens
    // in the ticket. U+0141 keeps 41, the letter A, and U+4E32 keeps 32, the digit 2, which gives
    // "2.A2b".
    ASSERT_EQ(std::wstring(m_document->GetDocumentSettings()->GetDriverVersion()), L"2.\u0141\u4E32b");
    CTRUXTicket ticket(m_document.get());
    EXPECT_EQ(Value(Documents(Bytes(ticket.GetDocumentHeader())).at(0), "job_description"), "2.A2b");
}

// The whole job as the submission writes it into a spool job with the real generator, read
// back by the job checker: documents well-formed, each announced size followed by its page.
TEST_F(TruxTicket, TheSubmissionFramesEveryPageWithItsCommands)
{
    struct Row {
        const char* name;
        const wchar_t* model;
        bool backToFront;
        int copies;
        bool collate;
        std::string checkOptions;
        std::string operations;
    };
    const std::string page = "SetConfiguration SendData";
    // The job has four pages and the third is empty. Front to back, page 1 brings configuration
    // and data, page 2 data, page 3 nothing and page 4 data. With two uncollated copies each of
    // these headers appears twice, so page 1 sends its configuration again with the second copy.
    const Row rows[] = {
        { "TC52 front to back", L"TC52", false, 1, true, "",
            "StartJob SetJobConfiguration " + page + " SendData SendData EndJob" },
        // Back to front every page has its configuration, the empty page 3 nothing else.
        { "TC76 back to front", L"TC76", true, 1, true, "--order back",
            "StartJob SetJobConfiguration " + page + " SetConfiguration " + page + " " + page + " EndJob" },
        // Each copy gets the page's whole header.
        { "TC52 uncollated copies", L"TC52", false, 2, false, "--page-copies 2",
            "StartJob SetJobConfiguration " + page + " " + page + " SendData SendData SendData SendData EndJob" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // The second page has 70000 bytes, more than a 16-bit count can hold, and the third checks
        // that an empty page leaves the framing intact.
        Open({ "IN;PU0,0;", std::string(70000, 'x'), "", "IN;PD10,10;" }, row.model);
        Job()->getTicketGeneration()->setValue(true);
        // The setting and the strategy passed to Submit must agree: the ticket decides by the
        // setting which configurations to leave out, and the strategy decides the order in which
        // the pages are written.
        Force(Job()->getPageOrder(), E::PAGEORDER_ENUM(row.backToFront ? 1 : 0));
        Job()->getCopies()->setValue(row.copies);
        Job()->getCollate()->setValue(row.collate);
        {
            DocumentSubmitter submitter(CreateTicketGenerator);
            FrontToBackStrategy front;
            BackToFrontStrategy back;
            // The cast gives the conditional a common type, because pointers to the two strategy
            // classes do not convert to each other.
            submitter.Submit(m_document.get(), row.backToFront ? static_cast<PageOrderStrategy*>(&back) : &front,
                &m_accounting);
        }
        const fs::path empty = DataFolder() / "checked";
        fs::create_directories(empty);
        std::string command = "'" + (fs::path(QEL_BIN_DIR) / "qeljobchecker").string() + "' --printer '"
            + plat::ToUtf8(m_printer) + "' --commands xml --data-path '" + empty.string() + "' --unique-id x "
            + row.checkOptions;
        // The page files are passed in document order in each row. A different order or repeated
        // copies are told to the checker through the row's options.
        for (std::uint32_t p = 1; p <= 4; ++p)
            command += " '" + plat::ToUtf8(m_document->GetPage(p)->GetPageFile()) + "'";
        const fs::path report = DataFolder() / "report.txt";
        // The checker's output and errors go to the report file, which is printed if the exit code
        // is not 0.
        EXPECT_EQ(plat::test::RunShell(command + " > '" + report.string() + "' 2>&1"), 0) << doctest::ReadFile(report);
        // The line end is part of the search text, so further commands after the expected ones
        // make the check fail.
        EXPECT_NE(doctest::ReadFile(report).find("command documents: " + row.operations + "\n"), std::string::npos)
            << doctest::ReadFile(report);
    }
}

} // namespace
