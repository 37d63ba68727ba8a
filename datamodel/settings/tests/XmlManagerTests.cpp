/*
 * Checks the values that XmlManager derives from a printer's settings document, using the shipped
 * documents and edited copies of them. For each shipped document, xmllint serves as a second
 * reader whose results must agree with the manager's. The edited copies then bring out single
 * rules: which width counts, what replaces an absent element, and which documents are refused. The
 * last tests reach the documents through installed printers, where a name or an open handle leads
 * to the driver's data file, and use managers from two threads at once.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "ShippedDocuments.h"
#include "settings/XmlManager.h"
#include "units/FormatService.h"

using namespace settings_test;
using vexa::XmlManager;
using vexa::XmlManagerConstructionFailure;
using E = dm::CEnumerations;

namespace {

// The temporary root is a member, so it exists before SetUp initialises the store and lasts until
// the test is over.
class XmlManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS); }

    plat::test::TempRoot m_root;
};

// The DataFile wrapper picks the constructor that reads a given path; the other one used here
// takes a printer name and a handle.
XmlManager Load(const fs::path& path)
{
    return XmlManager(XmlManager::DataFile { path.wstring() });
}

// An absent element becomes -1, so it cannot be mistaken for a number 0 written in the document.
int Number(const std::optional<std::wstring>& text)
{
    return text ? std::stoi(*text) : -1;
}

// Turns enumeration values into the names the documents use, keeping their order, so that a
// comparison with xmllint's texts also checks the order.
template <class T>
std::vector<std::wstring> Texts(const std::vector<T>& values, const wchar_t* (*toString)(T))
{
    std::vector<std::wstring> texts;
    for (T value : values)
        texts.emplace_back(toString(value));
    return texts;
}

// Removes every occurrence of the given texts and keeps the rest in order. The list is taken by
// value, so the caller's own stays whole.
std::vector<std::wstring> Without(std::vector<std::wstring> values, std::initializer_list<const wchar_t*> left)
{
    for (const wchar_t* text : left)
        values.erase(std::remove(values.begin(), values.end(), text), values.end());
    return values;
}

const fs::path kQW7000 = PrintersFolder() / "QW7000.xml";
const fs::path kQW4000 = PrintersFolder() / "QW4000.xml";

} // namespace

// Opens its documents by path alone, so unlike XmlManagerTest it does not initialise the store.
class ShippedDocumentManager : public ::testing::TestWithParam<fs::path> {
protected:
    plat::test::TempRoot m_root;
};

// Every value the manager derives agrees with what xmllint reads in the document.
TEST_P(ShippedDocumentManager, DerivesTheDocumentsValues)
{
    const fs::path doc = GetParam();
    XmlManager manager = Load(doc);
    // Each call starts xmllint anew, which keeps the expected values independent of the code under
    // test.
    const auto fixed = [&](const char* name) { return ReadText(doc, std::string("fixedSettings/") + name); };
    const XmlChildren cut = ReadChildren(doc, "editableSettings/layout/cutLengthInMicrons");

    EXPECT_EQ(manager.maxCutLengthInMicrons(), Number(cut.One("maxValue")));
    EXPECT_EQ(manager.minCutLengthInMicrons(), Number(cut.One("minValue")));
    EXPECT_EQ(manager.topMarginInMicrons(), Number(fixed("topMarginInMicrons")));
    EXPECT_EQ(manager.bottomMarginInMicrons(), Number(fixed("bottomMarginInMicrons")));
    EXPECT_EQ(manager.leftMarginInMicrons(), Number(fixed("leftMarginInMicrons")));
    EXPECT_EQ(manager.rightMarginInMicrons(), Number(fixed("rightMarginInMicrons")));
    EXPECT_EQ(manager.numberOfRolls(), Number(fixed("numberOfRolls")));
    EXPECT_EQ(manager.numberOfTrays(), Number(fixed("numberOfTrays")));
    // Reading through the optional relies on the element being there. Elements that a document may
    // leave out are read with value_or or tested first.
    EXPECT_EQ(E::PRINTER_MODEL_ENUMToString(static_cast<E::PRINTER_MODEL_ENUM>(manager.printerModel())),
        *fixed("printerModel"));
    // A document must be named after the model it describes, as QW7000.xml is.
    EXPECT_EQ(doc.stem().wstring(), *fixed("printerModel"));
    EXPECT_EQ(E::BACKCHANNEL_PROTOCOL_ENUMToString(static_cast<E::BACKCHANNEL_PROTOCOL_ENUM>(manager.backchannelProtocol())),
        *fixed("backchannelProtocol"));
    EXPECT_EQ(E::PIVTRAY_NAMING_ENUMToString(static_cast<E::PIVTRAY_NAMING_ENUM>(manager.pivtrayNaming())),
        *fixed("pivtrayNaming"));
    EXPECT_EQ(manager.printerModelURL(), fixed("printerModelURL").value_or(L""));

    // The foldable width comes first, and the printer's width counts only when there is none. The
    // micrometres follow from the inches: 36 inches are 36 * 25400 = 914400.
    const auto foldable = fixed("maxFoldableWidthInInch");
    const int inches = foldable ? Number(foldable) : Number(fixed("maxPrinterWidthInInch"));
    EXPECT_EQ(manager.maxWidthInInch(), inches);
    EXPECT_EQ(manager.maxWidthInMicrons(), inches * 25400);
    EXPECT_EQ(manager.foldProgramsSupport(), fixed("foldProgramsSupport").value_or(L"") == L"true");
    // Without an explicit fallback finisher, the default of the media deposit setting takes its
    // place.
    const auto fallback = fixed("fallbackFinisherOnFoldOff");
    EXPECT_EQ(E::MEDIA_DEPOSIT_ENUMToString(static_cast<E::MEDIA_DEPOSIT_ENUM>(manager.fallbackFinisherOnFoldOff())),
        fallback ? *fallback : *ReadText(doc, "editableSettings/finishing/mediaDeposit/defaultValue"));

    EXPECT_EQ(Texts(manager.optionalFinishers(), &E::MEDIA_DEPOSIT_ENUMToString),
        ReadChildren(doc, "fixedSettings/optionalFinishers").All("optionalFinisher"));
    EXPECT_EQ(Texts(manager.optionalFoldDeposits(), &E::FOLD_DEPOSIT_ENUMToString),
        ReadChildren(doc, "fixedSettings/optionalFoldDeposits").All("optionalFoldDeposit"));
    EXPECT_EQ(Texts(manager.optionalBindingElements(), &E::BINDING_ENUMToString),
        ReadChildren(doc, "fixedSettings/optionalBindingElements").All("optionalBindingElement"));

    // The three entries left out name no particular size. The size checks 0 and 2 give all
    // remaining sizes; only 1 filters them by width.
    const auto sizes = ReadChildren(doc, "editableSettings/media/mediaSizeID").All("supportedValue");
    const auto allSizes = Without(sizes, { L"ANY", L"ANY_LOADED", L"CUSTOM" });
    EXPECT_EQ(Texts(manager.getSupportedMediaSizes(0), &E::FORMAT_ID_ENUMToString), allSizes);
    EXPECT_EQ(Texts(manager.getSupportedMediaSizes(2), &E::FORMAT_ID_ENUMToString), allSizes);
    for (E::FORMAT_ID_ENUM size : manager.getSupportedMediaSizes(1)) {
        // The width is measured in hundredths of an inch, so a limit of 36 inches is compared as
        // 3600.
        EXPECT_LE(FormatService::GetFormat(size).GetSize(Inch_100_Strategy()).width, inches * 100.0) << size;
    }
    const auto types = ReadChildren(doc, "editableSettings/media/mediaTypeID").All("supportedValue");
    EXPECT_EQ(Texts(manager.getSupportedMediaTypes(), &E::MEDIA_TYPE_ENUMToString), Without(types, { L"ANY", L"CUSTOM" }));
    // Orientations are handed on as the document lists them, with nothing left out.
    EXPECT_EQ(Texts(manager.getSupportedOrientations(), &E::ORIENTATION_ENUMToString),
        ReadChildren(doc, "editableSettings/original/orientation").All("supportedValue"));

    // Both lists name exceptions: a media type is foldable, or fit for the TD table, when it is
    // not found in the list.
    const auto nonFoldable = ReadChildren(doc, "fixedSettings/nonFoldableMediaTypes").All("nonFoldableMediaType");
    const auto nonTDTable = ReadChildren(doc, "fixedSettings/nonTDTableMediaTypes").All("nonTDTableMediaType");
    for (const std::wstring& text : types) {
        const int type = E::MEDIA_TYPE_ENUMFromString(text.c_str());
        EXPECT_EQ(manager.isFoldableMediaType(type),
            std::find(nonFoldable.begin(), nonFoldable.end(), text) == nonFoldable.end()) << text;
        EXPECT_EQ(manager.isTDTableMediaType(type),
            std::find(nonTDTable.begin(), nonTDTable.end(), text) == nonTDTable.end()) << text;
    }
}

// The file's stem becomes part of the test's name, so it has to be unique and made of characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Models, ShippedDocumentManager, ::testing::ValuesIn(ShippedDocuments()),
    [](const auto& info) { return info.param.stem().string(); });

TEST_F(XmlManagerTest, WidthComesFromTheFoldableWidthWhenThereIsOne)
{
    // Raising the printer's width to 42 while the foldable width stays at 36 makes it visible
    // which of the two was used.
    const fs::path both = WriteVariant(kQW7000,
        { { "<maxPrinterWidthInInch>36</maxPrinterWidthInInch>", "<maxPrinterWidthInInch>42</maxPrinterWidthInInch>" } },
        "both.xml");
    XmlManager foldable = Load(both);
    EXPECT_EQ(foldable.maxWidthInInch(), 36);
    EXPECT_EQ(foldable.maxWidthInMicrons(), 914400);
    // The limit itself is still printable; one micrometre more is not.
    EXPECT_TRUE(foldable.isWidthPrintable(914400));
    EXPECT_FALSE(foldable.isWidthPrintable(914401));

    // This starts from the variant above and not from the shipped document, so 42 is the width
    // that remains once the foldable one is gone.
    const fs::path printerOnly = WriteVariant(both, { { "    <maxFoldableWidthInInch>36</maxFoldableWidthInInch>\n", "" } },
        "printer-only.xml");
    XmlManager printer = Load(printerOnly);
    EXPECT_EQ(printer.maxWidthInInch(), 42);
    EXPECT_EQ(printer.maxWidthInMicrons(), 1066800);

    // A width the conversion refuses leaves the micrometres at 0: nothing positive is printable.
    const fs::path huge = WriteVariant(printerOnly,
        { { "<maxPrinterWidthInInch>42</maxPrinterWidthInInch>", "<maxPrinterWidthInInch>2000000</maxPrinterWidthInInch>" } },
        "huge.xml");
    // 2000000 inches would be 50800000000 micrometres, far more than a 32-bit int can hold.
    XmlManager tooWide = Load(huge);
    EXPECT_EQ(tooWide.maxWidthInMicrons(), 0);
    EXPECT_TRUE(tooWide.isWidthPrintable(0));
    EXPECT_FALSE(tooWide.isWidthPrintable(1));
}

// Releasing the root early keeps the values read from it and the references handed out; the
// lists that read the document are empty from then on.
TEST_F(XmlManagerTest, ReleasingTheDocumentKeepsItsValues)
{
    XmlManager manager = Load(kQW7000);
    const int width = manager.maxWidthInMicrons();
    // Taken before the release, this reference keeps the document's root alive for the test after
    // the manager has given up its own.
    auto root = manager.getPrinterSettings();
    ASSERT_TRUE(root);
    ASSERT_FALSE(manager.getSupportedMediaSizes(0).empty());
    manager.releasePrinterSettings();
    EXPECT_FALSE(manager.getPrinterSettings());
    EXPECT_TRUE(root->GetEditableSettings());
    EXPECT_EQ(manager.maxWidthInMicrons(), width);
    EXPECT_TRUE(manager.getSupportedMediaSizes(0).empty());
    EXPECT_TRUE(manager.getSupportedMediaTypes().empty());
    EXPECT_TRUE(manager.getSupportedOrientations().empty());
    // With no document there is no list of exceptions to look in, so the answer is the one for a
    // type that is not listed.
    EXPECT_TRUE(manager.isFoldableMediaType(1));
    manager.releasePrinterSettings(); // nothing left to release
}

TEST_F(XmlManagerTest, StandardFormatsAgainstTheMaximumWidth)
{
    // A standard format whose width is a whole number of inches: exactly that wide fits.
    int exact = 0;
    int inches = 0;
    // Searches the ids 3 to 80 and stops at the first match. Widths are in hundredths of an inch,
    // so a match is at least 100, has no fraction and divides by 100; a width of 1100 would give
    // 11 inches.
    for (int id = 3; id <= 80 && !exact; ++id) {
        const double width = FormatService::GetFormat(id).GetSize(Inch_100_Strategy()).width;
        if (width >= 100 && static_cast<int>(width) % 100 == 0 && width == static_cast<int>(width)) {
            exact = id;
            inches = static_cast<int>(width) / 100;
        }
    }
    // Without a match the checks below would run on id 0, which is accepted at any width and would
    // prove nothing about the limit.
    ASSERT_NE(exact, 0);
    const std::string narrow = "<maxFoldableWidthInInch>" + std::to_string(inches) + "</maxFoldableWidthInInch>";
    XmlManager atWidth = Load(WriteVariant(kQW7000, { { "<maxFoldableWidthInInch>36</maxFoldableWidthInInch>", narrow } },
        "exact.xml"));
    EXPECT_TRUE(atWidth.fitsMaxWidth(exact));
    // One inch less than the format's width is enough to turn the answer round.
    const std::string less = "<maxFoldableWidthInInch>" + std::to_string(inches - 1) + "</maxFoldableWidthInInch>";
    XmlManager below = Load(WriteVariant(kQW7000, { { "<maxFoldableWidthInInch>36</maxFoldableWidthInInch>", less } },
        "below.xml"));
    EXPECT_FALSE(below.fitsMaxWidth(exact));
    // These ids lie outside the range searched above. They must pass every check, even on a
    // printer that is too narrow for the format found.
    for (int unknown : { 0, 1, 2, 81, 4711, -5 }) {
        EXPECT_TRUE(below.fitsMaxWidth(unknown)) << unknown;
        EXPECT_TRUE(below.acceptsAnySize(unknown));
        EXPECT_TRUE(below.checkMediaSize(unknown, 1));
    }
    // Only the size check 1 looks at the width. The checks 0 and 2, and the unlisted 7, accept the
    // same format that 1 refuses.
    EXPECT_FALSE(below.checkMediaSize(exact, 1));
    EXPECT_TRUE(below.checkMediaSize(exact, 2));
    EXPECT_TRUE(below.checkMediaSize(exact, 0));
    EXPECT_TRUE(below.checkMediaSize(exact, 7));
}

TEST_F(XmlManagerTest, SizeFilterOfANarrowFolder)
{
    // 17 inches: A1 (594 mm) and A0 (841 mm) are wider, A2 (420 mm) fits.
    XmlManager manager = Load(WriteVariant(kQW7000,
        { { "<maxFoldableWidthInInch>36</maxFoldableWidthInInch>", "<maxFoldableWidthInInch>17</maxFoldableWidthInInch>" } },
        "narrow.xml"));
    // 17 inches are 431.8 mm, which leaves room for A2's 420 mm but not for A1's 594 mm.
    const auto all = manager.getSupportedMediaSizes(0);
    const auto fitting = manager.getSupportedMediaSizes(1);
    EXPECT_LT(fitting.size(), all.size());
    EXPECT_EQ(std::count(fitting.begin(), fitting.end(), E::FORMAT_ID_ENUM_A0), 0);
    EXPECT_EQ(std::count(fitting.begin(), fitting.end(), E::FORMAT_ID_ENUM_A2), 1);
    EXPECT_EQ(std::count(fitting.begin(), fitting.end(), E::FORMAT_ID_ENUM_A1), 0);
    // Each query gives the whole list again.
    EXPECT_EQ(manager.getSupportedMediaSizes(0), all);
    const auto orientations = manager.getSupportedOrientations();
    EXPECT_EQ(manager.getSupportedOrientations(), orientations);
    EXPECT_EQ(orientations.size(), 2u);
}

TEST_F(XmlManagerTest, OptionalElementsFallBack)
{
    // The shipped fallback finisher is TDT, and so is the default of the media deposit. The last
    // edit changes that default, since otherwise a result of TDT would not show where it came
    // from. Its search text runs on to the closing tag because WriteVariant replaces the first
    // match only, and other settings may have the same default.
    const fs::path bare = WriteVariant(kQW7000,
        { { "    <printerModelURL>https://www.qelkpx2.org/printers/QW7000</printerModelURL>\n", "" },
            { "    <foldProgramsSupport>true</foldProgramsSupport>\n", "" },
            { "    <fallbackFinisherOnFoldOff>TDT</fallbackFinisherOnFoldOff>\n", "" },
            { "<defaultValue>TDT</defaultValue>\n      </mediaDeposit>",
                "<defaultValue>LOWER_RECEIVING_TRAY</defaultValue>\n      </mediaDeposit>" } },
        "bare.xml");
    XmlManager manager = Load(bare);
    EXPECT_EQ(manager.printerModelURL(), L"");
    EXPECT_FALSE(manager.foldProgramsSupport());
    EXPECT_EQ(manager.fallbackFinisherOnFoldOff(), E::MEDIA_DEPOSIT_ENUM_LOWER_RECEIVING_TRAY);

    // Without the list, and with an empty one, every media type is foldable.
    const std::string list = ReadFile(kQW7000).substr(ReadFile(kQW7000).find("    <nonFoldableMediaTypes>"));
    // The 25 is the length of the closing tag with its line break, so the cut takes the block's
    // last line whole.
    const std::string block = list.substr(0, list.find("</nonFoldableMediaTypes>\n") + 25);
    XmlManager without = Load(WriteVariant(kQW7000, { { block, "" } }, "no-list.xml"));
    XmlManager empty = Load(WriteVariant(kQW7000, { { block, "    <nonFoldableMediaTypes/>\n" } }, "empty-list.xml"));
    XmlManager shipped = Load(kQW7000);
    EXPECT_FALSE(shipped.isFoldableMediaType(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G));
    EXPECT_TRUE(without.isFoldableMediaType(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G));
    EXPECT_TRUE(empty.isFoldableMediaType(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G));
    // The TD table has a list of its own, which these edits leave alone, so its answers do not
    // change.
    EXPECT_TRUE(without.isTDTableMediaType(E::MEDIA_TYPE_ENUM_PLAINPAPER_64G));
    EXPECT_FALSE(without.isTDTableMediaType(E::MEDIA_TYPE_ENUM_POLYESTER_4_5MIL));
}

TEST_F(XmlManagerTest, RefusedDocumentsLoadNothing)
{
    // The first edit takes away the root's closing tag; the second renames an opening tag while
    // its closing tag keeps the old name.
    const fs::path broken = WriteVariant(kQW4000, { { "</printerSettings>", "" } }, "broken.xml");
    const fs::path invalid = WriteVariant(kQW4000, { { "<numberOfRolls>", "<numberOfRollz>" } }, "invalid.xml");
    // A missing file and an empty path must fail just as a broken document does, with the same
    // exception from the manager and from the function that loads the settings.
    for (const fs::path& path : { broken, invalid, fs::temp_directory_path() / "missing.xml", fs::path() }) {
        EXPECT_THROW(Load(path), XmlManagerConstructionFailure) << path;
        EXPECT_THROW(vexa::loadPrinterSettings(path.wstring()), XmlManagerConstructionFailure) << path;
    }
    try {
        Load(broken);
    } catch (const vexa::ConstructionFailure& e) {
        EXPECT_STREQ(e.what(), "XmlManager construction failure");
    }
}

TEST_F(XmlManagerTest, SettingsDocumentsOverTheLimitAreRefused)
{
    const std::string shipped = ReadFile(kQW4000);
    struct Row {
        const char* what;
        std::size_t size;
        bool loads;
    };
    // The limit is inclusive: a document of exactly that many bytes loads, and a single byte more
    // is refused.
    const Row rows[] = {
        { "at the limit", vexa::MaxSettingsDocumentBytes, true },
        { "one byte over", vexa::MaxSettingsDocumentBytes + 1, false },
        { "16 MiB", 16u * 1024 * 1024, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Padded with one long comment after the document element.
        const std::string pad = "<!--" + std::string(row.size - shipped.size() - 7, 'x') + "-->";
        // The 7 bytes taken off the padding are the comment's opening and closing marks, four and
        // three characters, so the file comes out at exactly row.size. This needs a limit well
        // above the shipped document's size, as the unsigned subtraction would wrap otherwise.
        const fs::path path = WriteVariant(kQW4000, { { "</printerSettings>", "</printerSettings>" + pad } }, "big.xml");
        // Were the size off by even one byte, the rows at the limit and just over it would no
        // longer test the boundary.
        ASSERT_EQ(fs::file_size(path), row.size);
        if (row.loads) {
            EXPECT_NO_THROW(Load(path));
        } else {
            EXPECT_THROW(Load(path), XmlManagerConstructionFailure);
        }
    }
}

TEST_F(XmlManagerTest, PrintersFindTheirDocumentsThroughTheSpooler)
{
    InstallPrinter(L"Small", kQW4000);
    InstallPrinter(L"Folding", kQW7000);
    EXPECT_EQ(vexa::lookupDriverDataFile(L"Small", nullptr), kQW4000.wstring());

    // With no handle given, the name alone leads to the printer's driver and its data file.
    XmlManager byName(L"Folding", nullptr);
    EXPECT_EQ(byName.printerModel(), E::PRINTER_MODEL_ENUM_QW7000);
    plat::PrinterHandle handle;
    // The handle belongs to one printer and the name below to the other, so the model shows which
    // of them was followed.
    ASSERT_EQ(handle.Open(L"Small"), plat::ERROR_SUCCESS);
    // With a handle the name is not looked at.
    XmlManager byHandle(L"Folding", handle.get());
    EXPECT_EQ(byHandle.printerModel(), E::PRINTER_MODEL_ENUM_QW4000);
    EXPECT_EQ(byHandle.getPrinterSettings()->GetFixedSettings()->GetPrinterModel(), E::PRINTER_MODEL_ENUM_QW4000);
}

// A printer whose data file cannot be found loads nothing, in particular not the document of
// the printer looked up before it.
TEST_F(XmlManagerTest, AnUnresolvedPrinterNeverGetsTheLastDocument)
{
    InstallPrinter(L"Folding", kQW7000);
    // This lookup has to succeed first, so that there is an earlier document which the failing
    // lookups could wrongly return.
    XmlManager first(L"Folding", nullptr);
    EXPECT_EQ(first.printerModel(), E::PRINTER_MODEL_ENUM_QW7000);

    EXPECT_THROW(XmlManager(L"Nobody", nullptr), XmlManagerConstructionFailure);
    EXPECT_THROW(XmlManager(L"", nullptr), XmlManagerConstructionFailure);
    EXPECT_THROW(XmlManager(nullptr, nullptr), XmlManagerConstructionFailure);
    // The lookup itself reports an unknown printer with an empty path and does not throw; the
    // exception comes when a manager is constructed.
    EXPECT_EQ(vexa::lookupDriverDataFile(L"Nobody", nullptr), L"");
    EXPECT_EQ(vexa::lookupDriverDataFile(L"", nullptr), L"");

    // A printer removed after its handle was opened: the handle no longer reads a driver.
    InstallPrinter(L"Gone", kQW4000);
    plat::PrinterHandle handle;
    ASSERT_EQ(handle.Open(L"Gone"), plat::ERROR_SUCCESS);
    // The override is set just for the removal and withdrawn right after it, so the construction
    // below runs without it.
    plat::SetAdministratorOverride(true);
    ASSERT_EQ(plat::RemovePrinter(L"Gone"), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
    // Folding is still installed and would load by its name. The exception shows that a handle
    // which leads nowhere is not replaced by a lookup of the name.
    EXPECT_THROW(XmlManager(L"Folding", handle.get()), XmlManagerConstructionFailure);
}

TEST_F(XmlManagerTest, ConstructionsOnTwoThreadsEachLoadTheirOwnPrinter)
{
    // Both printers are installed before the threads start, so the threads only look printers up
    // and never change them.
    InstallPrinter(L"Small", kQW4000);
    InstallPrinter(L"Folding", kQW7000);
    std::atomic<int> wrong { 0 };
    // The threads count mismatches in an atomic and leave the judging to the main thread. Each of
    // the 20 rounds constructs a new manager, so the two lookups have many chances to overlap.
    const auto run = [&](const wchar_t* name, int model) {
        for (int i = 0; i < 20; ++i) {
            XmlManager manager(name, nullptr);
            if (manager.printerModel() != model)
                ++wrong;
        }
    };
    std::thread a(run, L"Small", E::PRINTER_MODEL_ENUM_QW4000);
    std::thread b(run, L"Folding", E::PRINTER_MODEL_ENUM_QW7000);
    // Both threads must have ended before the count is read and before the captured locals go out
    // of scope.
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

// One manager serves a job's processor and its soft-proof window at once: the lists each thread
// gets are whole, whatever the other asks meanwhile.
TEST_F(XmlManagerTest, ListsAskedOnTwoThreadsAtOnceAreWhole)
{
    // The expected lists are taken while only one thread is running, so they can serve as the
    // measure for the later answers.
    const XmlManager manager = Load(kQW7000);
    const auto all = manager.getSupportedMediaSizes(0);
    const auto fitting = manager.getSupportedMediaSizes(1);
    const auto types = manager.getSupportedMediaTypes();
    const auto orientations = manager.getSupportedOrientations();
    std::atomic<int> wrong { 0 };
    // The size check differs between the threads, so results gathered in a place common to both
    // would show up as a list that is mixed, doubled or cut short. Media types and orientations
    // are asked for in the same way by both.
    const auto run = [&](int sizeCheck, const XmlManager::FormatIds& expected) {
        for (int i = 0; i < 200; ++i) {
            if (manager.getSupportedMediaSizes(sizeCheck) != expected || manager.getSupportedMediaTypes() != types
                || manager.getSupportedOrientations() != orientations)
                ++wrong;
        }
    };
    // std::thread copies its arguments, so each thread compares with its own copy of the expected
    // sizes.
    std::thread a(run, 0, all);
    std::thread b(run, 1, fitting);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}
