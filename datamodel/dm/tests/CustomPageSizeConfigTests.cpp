/*
 * Exercises a printer's store of custom page sizes, from adding and numbering entries through
 * sharing to export and import. Tests usually change the store through one CustomPageSizeConfig
 * and then build another with Open(), or ask a helper process through Probe, so that the persisted
 * state is checked as well as the object in memory. Some tests write entries straight through
 * RegistryCustomPaperService to get past the checks of the store, and the import tests compose
 * their files by hand. Sizes are in micrometres throughout, except in the legacy file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "DmTestSupport.h"
#include "device/UserConfig.h"
#include "device/CustomPageSizeConfig.h"
#include "plat/Administrator.h"
#include "plat/Text.h"
#include "settings/RegistryCustomPaperService.h"
#include "settings/LegacyCustomPaperFile.h"

using namespace vexa;

namespace {

// The TC52 document: widths 100000-914000 µm, lengths 100000-18000000 µm.
constexpr double MinWidth = 100000;
constexpr double MaxWidth = 914000;
constexpr double MinLength = 100000;

class DmCustomPageSizes : public dmtest::DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        m_printer = AddModelPrinter(L"TC52");
    }

    // Each call builds a new object from what is stored, so a second Open() in a test shows what
    // the first object really persisted.
    std::unique_ptr<CustomPageSizeConfig> Open() const
    {
        return std::make_unique<CustomPageSizeConfig>(m_printer.c_str(), nullptr);
    }

    // The store takes pointers to the two sizes; this lets the tests pass plain numbers.
    static void Add(ICustomPageSizeConfig& store, const wchar_t* name, double width, double length)
    {
        store.Add(name, &width, &length);
    }

    // Returns a copy, so the list under comparison does not depend on the store object it came
    // from.
    static std::vector<std::wstring> Names(const std::vector<std::wstring>& names) { return names; }

    static std::string ReadFile(const std::wstring& path)
    {
        std::ifstream in(plat::ToUtf8(path), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What xmllint answers for the expression, without its line end.
    static std::string XPath(const std::string& path, const std::string& expression)
    {
        // Expression and path are put between single quotes for the shell, so neither may contain
        // one. An error message of xmllint becomes part of the answer and shows up in the failed
        // comparison.
        std::string answer = plat::test::CaptureShell("xmllint --xpath '" + expression + "' '" + path + "' 2>&1");
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    std::wstring WriteFile(const std::string& name, const std::string& text) const
    {
        const std::wstring path = TempFile(name);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes as given, which the
        // scrambled legacy file needs.
        std::ofstream(plat::ToUtf8(path), std::ios::binary) << text;
        return path;
    }

    // An export file of the given items, written as the archive writes it.
    static std::string Archive(const std::string& items, long count, const std::string& inner = "")
    {
        // The count is written as given and need not match the items, which lets a test state a
        // wrong one. The first "<item>" (6 characters) is replaced by one carrying the class
        // attributes, as the archive describes a class only where it first occurs; non-empty items
        // must therefore contain that exact tag. The inner text lands after the list but still
        // inside the config element.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
               "<boost_serialization signature=\"serialization::archive\" version=\"19\">\n"
               "<config class_id=\"0\" tracking_level=\"0\" version=\"0\">\n"
               "<m_customPageSizeList class_id=\"1\" tracking_level=\"0\" version=\"0\">\n<count>"
            + std::to_string(count) + "</count>\n<item_version>0</item_version>\n"
            + (items.empty() ? ""
                             : items.substr(0, items.find("<item>"))
                          + "<item class_id=\"2\" tracking_level=\"0\" version=\"0\">"
                          + items.substr(items.find("<item>") + 6))
            + "</m_customPageSizeList>\n" + inner + "</config>\n</boost_serialization>\n";
    }

    std::wstring m_printer;
};

TEST_F(DmCustomPageSizes, AddedEntriesPersistWithIndexesAndNameOrder)
{
    {
        // The block ends the first object's life before the second one reads the store.
        auto store = Open();
        EXPECT_EQ(store->GetCount(), 0u);
        EXPECT_EQ(store->GetMaximumCount(), 565u);
        EXPECT_DOUBLE_EQ(store->GetMinWidth(), MinWidth);
        EXPECT_DOUBLE_EQ(store->GetMaxWidth(), MaxWidth);
        EXPECT_DOUBLE_EQ(store->GetMinLength(), MinLength);
        EXPECT_DOUBLE_EQ(store->GetMaxLength(), 18000000);
        Add(*store, L"b", 200000, 300000);
        Add(*store, L"A", 210000, 297000);
        // Stored names compare without case: "a" is the entry "A", in memory as in the store.
        Add(*store, L"a", 400000, 500000);
        // The list is sorted by name while the indexes follow the order of adding: "b" came first
        // and has 201, "A" has 202. Adding "a" changed the size of "A" and used up no index, which
        // is why 203 is not found below.
        EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"A", L"b" }));
        EXPECT_EQ(store->GetCustomPageSize(L"b")->GetIndex(), 201);
        EXPECT_EQ(store->GetCustomPageSize(L"A")->GetIndex(), 202);
        EXPECT_DOUBLE_EQ(store->GetCustomPageSize(L"A")->GetWidth(), 400000);
        EXPECT_THROW(store->GetCustomPageSizeByIndex(203), CustomPageSizeNotFound);
        // Looking up is stricter than adding: "B" does not find the entry "b", although adding "B"
        // would have changed it.
        EXPECT_THROW(store->GetCustomPageSize(L"B"), CustomPageSizeNotFound);
    }
    auto again = Open();
    EXPECT_EQ(Names(again->GetLocalNames()), (std::vector<std::wstring> { L"A", L"b" }));
    EXPECT_TRUE(again->GetSharedNames().empty());
    const ICustomPageSize* a = again->GetCustomPageSize(L"A");
    EXPECT_DOUBLE_EQ(a->GetWidth(), 400000);
    EXPECT_DOUBLE_EQ(a->GetLength(), 500000);
    EXPECT_EQ(a->GetFormatId(), 2);
    EXPECT_FALSE(a->IsShared());
    // Indexes are assigned anew in the order of the stored list, each unique.
    std::set<std::uint16_t> indexes;
    for (const auto& name : again->GetLocalNames())
        indexes.insert(again->GetCustomPageSize(name.c_str())->GetIndex());
    EXPECT_EQ(indexes, (std::set<std::uint16_t> { 201, 202 }));
}

TEST_F(DmCustomPageSizes, NamesAreOrderedByUtf16Units)
{
    auto store = Open();
    // U+1F600 is a surrogate pair in UTF-16 and sorts before U+FF21.
    Add(*store, L"\uFF21", 200000, 300000);
    // By code point this name would come last, as 0x1F600 is above 0xFF21. Its first UTF-16 unit
    // is 0xD83D, which is below 0xFF21, so comparing 32-bit wchar_t values directly would give a
    // different order.
    Add(*store, L"\U0001F600", 200000, 300000);
    Add(*store, L"z", 200000, 300000);
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"z", L"\U0001F600", L"\uFF21" }));
}

TEST_F(DmCustomPageSizes, NamesTheStoreCannotHoldAreRefused)
{
    auto store = Open();
    Add(*store, L"kept", 200000, 300000);
    const std::wstring longest(CustomPageSizeConfig::MaximumNameLength, L'n');
    struct Row {
        const char* what;
        std::wstring name;
        bool stored;
    };
    // The limit counts UTF-16 units, not wchar_t elements. 258 letters and a character above
    // U+FFFF make 260 units and are refused, while 257 letters and the same character make 259 and
    // fit. The last two names have no valid UTF-16 form at all, whatever their length.
    const Row rows[] = {
        { "259 units", longest, true },
        { "258 units and a surrogate pair", longest.substr(1) + L"\U0001F600", false },
        { "257 units and a surrogate pair", longest.substr(2) + L"\U0001F600", true },
        { "260 units", longest + L"n", false },
        { "300 units", std::wstring(300, L'x'), false },
        { "a lone surrogate", std::wstring { L'a', wchar_t(0xD800), L'b' }, false },
        { "past U+10FFFF", std::wstring { L'a', wchar_t(0x110000), L'b' }, false },
    };
    // Starts at 1 for the entry "kept".
    std::uint32_t count = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const double width = 250000, length = 350000;
        // Takes a pointer to member, so that Add, Modify and Save are tried with the same name and
        // sizes.
        const auto call = [&](auto member) { (store.get()->*member)(row.name.c_str(), &width, &length); };
        if (row.stored) {
            EXPECT_NO_THROW(call(&CustomPageSizeConfig::Add));
            // The entry exists by now, so Modify changes it and the count goes up by one for the
            // row, not two.
            EXPECT_NO_THROW(call(&CustomPageSizeConfig::Modify));
            ++count;
        } else {
            EXPECT_THROW(call(&CustomPageSizeConfig::Add), InvalidName);
            EXPECT_THROW(call(&CustomPageSizeConfig::Modify), InvalidName);
            EXPECT_THROW(call(&CustomPageSizeConfig::Save), InvalidName);
            EXPECT_FALSE(store->Exists(row.name.c_str()));
        }
        EXPECT_EQ(store->GetCount(), count);
    }
    auto again = Open();
    EXPECT_EQ(again->GetCount(), count);
    EXPECT_TRUE(again->Exists(longest.c_str()));
}

TEST_F(DmCustomPageSizes, AStoredNameTooLongToListHidesNothingAfterIt)
{
    auto store = Open();
    Add(*store, L"B1", 200000, 300000);
    // Written past the checks, as an older program or another writer could have.
    CustomPageSize tooLong(std::wstring(300, L'x').c_str(), 200000, 300000);
    RegistryCustomPaperService(m_printer.c_str(), nullptr).SaveCustomPaper(tooLong);
    // Stored after the overlong name, so a reading that gave up at that name could lose these two
    // and still show "B1".
    Add(*store, L"B2", 200000, 300000);
    Add(*store, L"B3", 200000, 300000);
    // A new object is asked, so the list comes from the stored entries and not from what the first
    // object holds in memory.
    EXPECT_EQ(Names(Open()->GetLocalNames()), (std::vector<std::wstring> { L"B1", L"B2", L"B3" }));
}

TEST_F(DmCustomPageSizes, ImportSkipsNamesTheStoreCannotHold)
{
    // Id 0 writes the full description of class 3 and the other ids refer back to it, so an
    // archive built from these items has to begin with id 0.
    const auto item = [](const std::string& name, int id) {
        return "<item><first>" + name + "</first><second class_id" + (id == 0 ? "=\"3\" tracking_level=\"1\" version=\"0\"" : "_reference=\"3\"")
            + " object_id=\"_" + std::to_string(id) + "\"><m_name>" + name
            + "</m_name><m_width>2.0e+05</m_width><m_length>3.0e+05</m_length></second></item>\n";
    };
    // Names with a NUL (which would cut the name short) or a tab are left out when read.
    const std::string items = item("first", 0) + item(std::string(300, 'x'), 1) + item("cut&#0;short", 2)
        + item("tab&#9;name", 3) + item("last", 4);
    const std::wstring file = WriteFile("long.cpsz", Archive(items, 5));
    auto store = Open();
    // Of the five items, those with the NUL and the tab are dropped in reading, which leaves
    // three. The name of 300 characters is still counted here and falls out only when Import tries
    // to store it, so two entries remain.
    ASSERT_EQ(store->GetImportCount(file.c_str()), 3u);
    store->Import(file.c_str());
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"first", L"last" }));
    EXPECT_EQ(Names(Open()->GetLocalNames()), (std::vector<std::wstring> { L"first", L"last" }));
}

TEST_F(DmCustomPageSizes, SaveChecksNameSizeAndStandardFormats)
{
    auto store = Open();
    // Ordinary comparisons with NaN are false, so a range check that only asks "below the minimum
    // or above the maximum" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const wchar_t* name;
        double width;
        double length;
        enum { Added, Ignored, Invalid, Standard } outcome;
    };
    // The limits themselves are allowed and one micrometre beyond is not. A name of nothing but
    // white space is dropped without an exception. Whether an entry clashes with a standard format
    // is decided by its name and not its size: "A4 (210x297 mm)" is refused, while "A4" with the
    // same dimensions is stored.
    const Row rows[] = {
        { L"min", MinWidth, MinLength, Row::Added },
        { L"max", MaxWidth, 18000000, Row::Added },
        { L"narrow", MinWidth - 1, MinLength, Row::Invalid },
        { L"wide", MaxWidth + 1, MinLength, Row::Invalid },
        { L"short", MinWidth, MinLength - 1, Row::Invalid },
        { L"nan", nan, MinLength, Row::Invalid },
        { L"   ", 200000, 300000, Row::Ignored },
        { L"\t\r\n", 200000, 300000, Row::Ignored },
        { L"", 200000, 300000, Row::Ignored },
        { L" \u3000 ", 200000, 300000, Row::Added }, // no white space above 255
        { L"A4 (210x297 mm)", 210000, 297000, Row::Standard },
        { L"A4", 210000, 297000, Row::Added },
    };
    std::uint32_t count = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.name));
        switch (row.outcome) {
        case Row::Added:
            EXPECT_NO_THROW(Add(*store, row.name, row.width, row.length));
            ++count;
            break;
        case Row::Ignored:
            EXPECT_NO_THROW(Add(*store, row.name, row.width, row.length));
            break;
        case Row::Invalid:
            EXPECT_THROW(Add(*store, row.name, row.width, row.length), InvalidSize);
            break;
        case Row::Standard:
            EXPECT_THROW(Add(*store, row.name, row.width, row.length), StandardFormatName);
            break;
        }
        // Checked after each row, so a refused or ignored entry that slipped into the store is
        // reported under its own name.
        EXPECT_EQ(store->GetCount(), count);
    }
    // Absent sizes are answered like sizes out of range, with an exception the caller already has
    // to handle.
    EXPECT_THROW(store->Save(L"null", nullptr, nullptr), InvalidSize);
    EXPECT_EQ(Open()->GetCount(), count);
}

TEST_F(DmCustomPageSizes, NewEntryTakesTheLowestFreeIndex)
{
    auto store = Open();
    for (const wchar_t* name : { L"p1", L"p2", L"p3", L"p4" })
        Add(*store, name, 200000, 300000);
    // Frees 203. The object does not renumber the entries that remain, so "p4" keeps 204 and the
    // next new entry fills the gap.
    store->DeleteLocal({ L"p3" });
    EXPECT_EQ(store->GetCustomPageSize(L"p4")->GetIndex(), 204);
    Add(*store, L"p5", 200000, 300000);
    EXPECT_EQ(store->GetCustomPageSize(L"p5")->GetIndex(), 203);
    EXPECT_FALSE(Open()->Exists(L"p3"));
}

TEST_F(DmCustomPageSizes, LimitOf565)
{
    auto store = Open();
    for (int i = 0; i < 565; ++i)
        Add(*store, (L"size " + std::to_wstring(i)).c_str(), 200000 + i, 300000);
    EXPECT_EQ(store->GetCount(), 565u);
    EXPECT_THROW(Add(*store, L"one more", 200000, 300000), MaximumNumberReached);
    // In a full store Add is refused even for a name that exists and would need no new place.
    // Modify is the way to change an entry there, but a name it does not find counts as a new
    // entry and meets the same limit.
    EXPECT_THROW(Add(*store, L"size 0", 200000, 300000), MaximumNumberReached);
    const double width = 250000;
    const double length = 350000;
    EXPECT_NO_THROW(store->Modify(L"size 0", &width, &length));
    EXPECT_THROW(store->Modify(L"one more", &width, &length), MaximumNumberReached);

    auto again = Open();
    EXPECT_EQ(again->GetCount(), 565u);
    EXPECT_DOUBLE_EQ(again->GetCustomPageSize(L"size 0")->GetWidth(), 250000);
    std::set<std::uint16_t> indexes;
    for (const auto& name : again->GetLocalNames())
        indexes.insert(again->GetCustomPageSize(name.c_str())->GetIndex());
    EXPECT_EQ(indexes.size(), 565u);
    EXPECT_EQ(*indexes.begin(), 201);
    // 201 + 565 - 1 = 765: with 565 different indexes between these two ends, there is neither a
    // gap nor a duplicate.
    EXPECT_EQ(*indexes.rbegin(), 765);
}

TEST_F(DmCustomPageSizes, ShareUnshareAndDeleteAcrossProcesses)
{
    {
        auto store = Open();
        Add(*store, L"poster", 600000, 900000);
        Add(*store, L"banner", 300000, 5000000);
        // A name that is not in the store is passed over and does not keep the others from being
        // shared.
        store->Share({ L"poster", L"absent" });
        EXPECT_EQ(Names(store->GetSharedNames()), (std::vector<std::wstring> { L"poster" }));
        EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"banner" }));
        EXPECT_TRUE(store->GetCustomPageSize(L"poster")->IsShared());
    }
    // Another process sees the shared entry and adds one of its own.
    const std::string printer = plat::ToUtf8(m_printer);
    // A line holds L for local or S for shared, then name, width, length and index. Local entries
    // are listed first although the shared ones have the lower indexes.
    EXPECT_EQ(Probe("list '" + printer + "'"), "L banner 300000 5000000 202\nS poster 600000 900000 201\n");
    EXPECT_EQ(Probe("add '" + printer + "' roll 914000 1000000"), "ok\n");
    EXPECT_EQ(Probe("share '" + printer + "' roll"), "ok\n");

    auto store = Open();
    EXPECT_EQ(Names(store->GetSharedNames()), (std::vector<std::wstring> { L"poster", L"roll" }));
    // Shared entries take their indexes first, in the order of the printer's list.
    EXPECT_EQ(store->GetCustomPageSize(L"poster")->GetIndex(), 201);
    EXPECT_EQ(store->GetCustomPageSize(L"roll")->GetIndex(), 202);
    // "banner" had 202 in the listing above and moves to 203 because "roll" is now shared and
    // numbered before it. An index is therefore no lasting identifier of an entry; the name is.
    EXPECT_EQ(store->GetCustomPageSize(L"banner")->GetIndex(), 203);

    store->UnShare({ L"poster" });
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"banner", L"poster" }));
    store->DeleteShared({ L"roll" });
    EXPECT_FALSE(store->Exists(L"roll"));
    // With no shared entry left, numbering starts at the local ones, and "banner" is now 201.
    EXPECT_EQ(Probe("list '" + printer + "'"), "L banner 300000 5000000 201\nL poster 600000 900000 202\n");

    store->DeleteLocal({ L"banner", L"poster" });
    EXPECT_EQ(store->GetCount(), 0u);
    EXPECT_EQ(Probe("list '" + printer + "'"), "");
}

TEST_F(DmCustomPageSizes, ShareWithoutTheRightKeepsTheEntryLocal)
{
    const std::string printer = plat::ToUtf8(m_printer);
    EXPECT_EQ(Probe("add '" + printer + "' mine 600000 900000", false), "ok\n");
    // The command still answers "ok", since a missing right is no error for the caller. Only the
    // listing shows that the entry stayed local.
    EXPECT_EQ(Probe("share '" + printer + "' mine", false), "ok\n");
    EXPECT_EQ(Probe("list '" + printer + "'"), "L mine 600000 900000 201\n");

    // The same case inside this process. The override stays in force until it is lifted with
    // nullopt below, so it must not be left set.
    plat::SetAdministratorOverride(false);
    auto store = Open();
    store->Share({ L"mine" });
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"mine" }));
    EXPECT_FALSE(store->GetCustomPageSize(L"mine")->IsShared());
    plat::SetAdministratorOverride(std::nullopt);
    EXPECT_EQ(Names(Open()->GetLocalNames()), (std::vector<std::wstring> { L"mine" }));
}

TEST_F(DmCustomPageSizes, ExportWritesTheArchiveAndImportReadsIt)
{
    auto store = Open();
    // The characters & < > have to be escaped in the XML and the umlaut in the next name has to be
    // encoded, so both names would come back changed if either step were left out.
    Add(*store, L"A & <B>", 210000, 297000);
    Add(*store, L"\u00C4rger", 914000, 18000000);
    const std::wstring file = TempFile("sizes.cpsz");
    store->Export(file.c_str());

    const std::string text = ReadFile(file);
    const std::string path = plat::ToUtf8(file);
    auto xpath = [&](const std::string& expression) { return XPath(path, expression); };
    EXPECT_EQ(xpath("string(/boost_serialization/config/m_customPageSizeList/count)"), "2");
    EXPECT_EQ(xpath("string(//m_customPageSizeList/@class_id)"), "1");
    EXPECT_EQ(xpath("string(//item[1]/@class_id)"), "2");
    // Class attributes appear only where a class first occurs. The second item therefore has none,
    // and its pointer names class 3 by reference but carries an object id of its own.
    EXPECT_EQ(xpath("count(//item[2]/@class_id)"), "0");
    EXPECT_EQ(xpath("string(//item[1]/second/@tracking_level)"), "1");
    EXPECT_EQ(xpath("string(//item[1]/second/@object_id)"), "_0");
    EXPECT_EQ(xpath("string(//item[2]/second/@class_id_reference)"), "3");
    EXPECT_EQ(xpath("string(//item[2]/second/@object_id)"), "_1");
    EXPECT_EQ(xpath("string(//item[1]/first)"), "A & <B>");
    // 17 digits after the point are enough to read a double back without loss.
    EXPECT_EQ(xpath("string(//item[1]/second/m_width)"), "2.10000000000000000e+05");
    EXPECT_EQ(xpath("string(//item[2]/second/m_name)"), "\xC3\x84rger");
    // The XML declaration is not part of what XPath can reach, so the text itself is searched.
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos);

    const std::wstring other = AddModelPrinter(L"TC52");
    CustomPageSizeConfig target(other.c_str(), nullptr);
    EXPECT_EQ(target.GetImportCount(file.c_str()), 2u);
    target.Import(file.c_str());
    EXPECT_EQ(Names(target.GetLocalNames()), (std::vector<std::wstring> { L"A & <B>", L"\u00C4rger" }));
    EXPECT_DOUBLE_EQ(target.GetCustomPageSize(L"\u00C4rger")->GetLength(), 18000000);
    // A further object for the same printer finds both entries, so Import has stored them and not
    // just loaded them into memory.
    EXPECT_EQ(CustomPageSizeConfig(other.c_str(), nullptr).GetCount(), 2u);
}

TEST_F(DmCustomPageSizes, EmptyExportImportsNothing)
{
    auto store = Open();
    const std::wstring file = TempFile("empty.cpsz");
    store->Export(file.c_str());
    EXPECT_EQ(XPath(plat::ToUtf8(file), "string(//count)"), "0");
    EXPECT_EQ(XPath(plat::ToUtf8(file), "string(//item_version)"), "0");
    EXPECT_EQ(XPath(plat::ToUtf8(file), "count(//item)"), "0");
    // A file that cannot be written is logged and reported to the caller.
    const std::wstring folder = plat::FromUtf8(m_root->tmp().string());
    const std::wstring missing = folder + L"/no such folder/sizes.cpsz";
    // Four ways to be unwritable: a path that is a folder, one inside a folder that does not
    // exist, an empty path and a null pointer. They end in the same exception, and the absent
    // folder is not created on the way.
    for (const wchar_t* path : { folder.c_str(), missing.c_str(), L"", static_cast<const wchar_t*>(nullptr) }) {
        SCOPED_TRACE(path ? plat::ToUtf8(path) : "null");
        EXPECT_THROW(store->Export(path), ExportFailure);
    }
    EXPECT_FALSE(std::filesystem::exists(plat::ToUtf8(missing)));
    // With an entry present, the import below also shows that it adds to the store and does not
    // replace it: importing an empty file leaves "kept" where it is.
    Add(*store, L"kept", 200000, 300000);
    EXPECT_EQ(store->GetImportCount(file.c_str()), 0u);
    store->Import(file.c_str());
    EXPECT_EQ(store->GetCount(), 1u);
}

TEST_F(DmCustomPageSizes, ImportOverwritesSharedEntriesAndStopsAtTheLimit)
{
    auto source = Open();
    Add(*source, L"a shared one", 300000, 400000);
    for (int i = 0; i < 4; ++i)
        Add(*source, (L"new " + std::to_wstring(i)).c_str(), 200000, 300000);
    // One letter more than the standard format's name, which is enough for the store to accept it.
    Add(*source, L"A4 (210x297 mm)x", 210000, 297000);
    const std::wstring file = TempFile("five.cpsz");
    source->Export(file.c_str());
    // Source and target are the same printer, so the entries are removed once they are in the
    // file; otherwise the import would find them already there.
    source->DeleteLocal({ L"a shared one", L"new 0", L"new 1", L"new 2", L"new 3", L"A4 (210x297 mm)x" });

    auto store = Open();
    // A size different from the exported one, so that overwriting can be seen.
    Add(*store, L"a shared one", 500000, 600000);
    store->Share({ L"a shared one" });
    // 561 entries and the shared one make 562, which leaves three places. The import fills them
    // with "A4 (210x297 mm)x", "new 0" and "new 1", while "a shared one" needs none. Reaching the
    // limit ends in no exception for the caller.
    for (int i = 0; i < 561; ++i)
        store->AddWithoutRefresh((L"fill " + std::to_wstring(i)).c_str(), &MinWidth, &MinLength);
    EXPECT_EQ(store->GetCount(), 562u);
    store->Import(file.c_str());
    // In name order: "A4 ...x" is added, "a shared one" overwritten and made local, two new
    // entries fit and the rest are refused.
    EXPECT_EQ(store->GetCount(), 565u);
    EXPECT_FALSE(store->GetCustomPageSize(L"a shared one")->IsShared());
    EXPECT_DOUBLE_EQ(store->GetCustomPageSize(L"a shared one")->GetWidth(), 300000);
    EXPECT_TRUE(store->Exists(L"A4 (210x297 mm)x"));
    EXPECT_TRUE(store->Exists(L"new 1"));
    EXPECT_FALSE(store->Exists(L"new 2"));
    EXPECT_TRUE(store->GetSharedNames().empty());
}

TEST_F(DmCustomPageSizes, UntrustedImportFilesAddNothing)
{
    const std::string entry = "<item><first>x</first><second class_id=\"3\" tracking_level=\"1\" version=\"0\" "
                              "object_id=\"_0\"><m_name>x</m_name><m_width>2.0e+05</m_width>"
                              "<m_length>3.0e+05</m_length></second></item>\n";
    std::string deep;
    // 40 levels of an element the format does not have, placed behind an otherwise valid empty
    // list.
    for (int i = 0; i < 40; ++i)
        deep += "<a>";
    for (int i = 0; i < 40; ++i)
        deep += "</a>";
    std::string version1 = Archive(entry, 1);
    // The search text includes "object_id" so that the attribute of the entry is hit and not one
    // of the earlier version attributes; 11 is the length of version="0".
    version1.replace(version1.find("version=\"0\" object_id"), 11, "version=\"1\"");
    std::string entity = Archive(entry, 1);
    // 30 is the length of the plain DOCTYPE text. The entity is declared but not used anywhere, so
    // the declaration alone has to be enough for refusal.
    entity.replace(entity.find("<!DOCTYPE boost_serialization>"), 30,
        "<!DOCTYPE boost_serialization [<!ENTITY e \"x\">]>");
    struct Row {
        const char* what;
        std::string text;
    } rows[] = {
        { "a class version above 0", version1 },
        { "an entity declaration", entity },
        { "a huge count", Archive(entry, 999999999) },
        { "a count beyond the items", Archive(entry, 3) },
        { "deep nesting", Archive("", 0, deep) },
        { "not XML at all", "\x01\x02garbage" },
        { "a class of another name",
            Archive("<item><first>x</first><second class_id=\"4\" class_name=\"evil\" tracking_level=\"1\" "
                    "version=\"0\" object_id=\"_0\"></second></item>\n",
                1) },
        { "a pointer to the item class",
            Archive("<item><first>x</first><second class_id_reference=\"2\" object_id=\"_0\"></second></item>\n", 1) },
        { "a reference to no object",
            Archive("<item><first>x</first><second class_id_reference=\"3\" object_id_reference=\"_7\"></second>"
                    "</item>\n",
                1) },
    };
    // The same store serves all rows, so an entry that got in would also show in the rows after
    // it.
    auto store = Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::wstring file = WriteFile("bad.cpsz", row.text);
        EXPECT_EQ(store->GetImportCount(file.c_str()), 0u);
        store->Import(file.c_str());
        EXPECT_EQ(store->GetCount(), 0u);
    }
    // The well-formed one is accepted, as a check on the fixture.
    const std::wstring good = WriteFile("good.cpsz", Archive(entry, 1));
    EXPECT_EQ(store->GetImportCount(good.c_str()), 1u);
}

TEST_F(DmCustomPageSizes, OneEntryUnderTwoNamesIsFreedOnce)
{
    // "y" points to the object already read for "x", and the third item repeats the key "x" with a
    // null pointer (class id -1). Two keys remain, hence the count of 2. Because both can lead to
    // one object, cleaning up per key would delete it twice.
    const std::string items = "<item><first>x</first><second class_id=\"3\" tracking_level=\"1\" version=\"0\" "
                              "object_id=\"_0\"><m_name>x</m_name><m_width>2.0e+05</m_width>"
                              "<m_length>3.0e+05</m_length></second></item>\n"
                              "<item><first>y</first><second class_id_reference=\"3\" object_id_reference=\"_0\">"
                              "</second></item>\n"
                              "<item><first>x</first><second class_id=\"-1\"></second></item>\n";
    const std::wstring file = WriteFile("twice.cpsz", Archive(items, 3));
    auto store = Open();
    EXPECT_EQ(store->GetImportCount(file.c_str()), 2u);
    store->Import(file.c_str());
    // The entry is stored under its m_name, so what was listed as "y" is stored as "x" too.
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"x" }));
}

TEST_F(DmCustomPageSizes, LegacyFileIsImportedInTenthsOfMillimetres)
{
    // Despite the element names, the values are tenths of a millimetre: 2100 * 100 = 210000
    // micrometres, or 210 mm.
    const std::wstring plain = L"<CustomPapers><CustomPaper><PaperName>Old</PaperName><WidthMm>2100</WidthMm>"
                               L"<LengthMm>2970</LengthMm></CustomPaper>"
                               L"<CustomPaper><PaperName>No length</PaperName><WidthMm>2100</WidthMm></CustomPaper>"
                               L"</CustomPapers>";
    std::vector<std::uint8_t> bytes = plat::ToUtf16LeBytes(plain, false);
    // The scrambled file is made by running the descrambling over plain text, which relies on a
    // second pass restoring the bytes.
    DescrambleBuffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    const std::wstring file = WriteFile("old.dat", std::string(bytes.begin(), bytes.end()));
    auto store = Open();
    // The paper without a length is still counted here and left out only when importing.
    EXPECT_EQ(store->GetImportCount(file.c_str()), 2u);
    store->Import(file.c_str());
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"Old" }));
    EXPECT_DOUBLE_EQ(store->GetCustomPageSize(L"Old")->GetWidth(), 210000);
    EXPECT_DOUBLE_EQ(store->GetCustomPageSize(L"Old")->GetLength(), 297000);
}

TEST_F(DmCustomPageSizes, ImportFromAnotherProcess)
{
    auto store = Open();
    Add(*store, L"exported", 600000, 700000);
    const std::wstring file = TempFile("from-here.cpsz");
    store->Export(file.c_str());
    const std::wstring other = AddModelPrinter(L"TC52");
    // The helper prints the number of entries. They go to the other printer, whose own store was
    // empty, so numbering there begins at 201.
    EXPECT_EQ(Probe("import '" + plat::ToUtf8(other) + "' '" + plat::ToUtf8(file) + "'"), "1\n");
    EXPECT_EQ(Probe("list '" + plat::ToUtf8(other) + "'"), "L exported 600000 700000 201\n");
}

TEST_F(DmCustomPageSizes, StoredEntriesThatCannotBeTakenOverAreSkipped)
{
    {
        auto store = Open();
        Add(*store, L"good", 200000, 300000);
    }
    // Entries written by someone else: a standard format's name, a size out of range.
    plat::SetAdministratorOverride(true);
    {
        CustomPageSize standard(L"A4 (210x297 mm)", 210000, 297000);
        CustomPageSize huge(L"huge", 9e9, 300000);
        RegistryCustomPaperService service(m_printer.c_str(), nullptr);
        // Goes past the checks of Save, which would have refused both; writing shared entries is
        // why the administrator override is set above. The new object has to skip them one by one
        // and still be built with "good" in it.
        service.AppendSharedCustomPapers({ &standard, &huge });
    }
    plat::SetAdministratorOverride(std::nullopt);
    auto store = Open();
    EXPECT_EQ(Names(store->GetLocalNames()), (std::vector<std::wstring> { L"good" }));
    EXPECT_TRUE(store->GetSharedNames().empty());
}

TEST_F(DmCustomPageSizes, PrinterWithoutSettingsDocumentFailsToBuild)
{
    // A printer whose settings document does not exist and a printer that is itself unknown fail
    // in the same way, before there is an object to use.
    const std::wstring missing = AddPrinter(m_root->path() / "nothing.xml");
    EXPECT_THROW(CustomPageSizeConfig(missing.c_str(), nullptr), ConstructionFailure);
    EXPECT_THROW(CustomPageSizeConfig(L"No such printer", nullptr), ConstructionFailure);
}

} // namespace

namespace {

TEST_F(DmCustomPageSizes, UserConfigurationHoldsTheStore)
{
    // The temporary store is gone at the end of this statement, so the user configuration can only
    // find the entry in what was persisted.
    Add(*Open(), L"from before", 200000, 300000);
    UserConfig user(m_printer.c_str(), nullptr);
    ICustomPageSizeConfig& store = user.GetCustomPageSizeConfig();
    EXPECT_TRUE(store.Exists(L"from before"));
    Add(store, L"through the user", 300000, 400000);
    // Counted while the user configuration still exists: an entry added through it is stored at
    // once and not when it is destroyed.
    EXPECT_EQ(Open()->GetCount(), 2u);
}

} // namespace
