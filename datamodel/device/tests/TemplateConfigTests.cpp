// Job templates: saved, listed, applied, shared, exported and imported; template files checked
// with xmllint and read back with the archive library alone; hostile files refused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <stdexcept>
#include <vector>

#include <boost/archive/xml_iarchive.hpp>
#include <boost/property_tree/ptree_serialization.hpp>
#include <boost/serialization/nvp.hpp>
#include <fstream>
#include <sstream>

#include "DeviceTestSupport.h"
#include "device/TemplateConfig.h"
#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/RegistrySetService.h"

using namespace vexa;

namespace {

// Builds the tree the tests save and compare. Only the jobSettings value carries the copies; the
// other five families hold 0, so Settings(2) and Settings(3) differ in a single value. Version
// stands beside families, not under it, and a lower number than the 3 that ApplyPtree writes makes
// an older template.
SettingsTree Settings(int copies, int version = 3)
{
    SettingsTree tree;
    for (const wchar_t* family : { L"jobSettings", L"layoutSettings", L"mediaSettings", L"originalSettings",
             L"imageSettings", L"finishingSettings" })
        tree.put(std::wstring(L"families.") + family + L".value", family == std::wstring(L"jobSettings") ? copies : 0);
    tree.put(L"Version", version);
    return tree;
}

// Print settings holding one tree.
class FakeSettings : public ITemplateSettings {
public:
    // Hands out a copy, so a tree taken before an ApplyPtree keeps its values.
    SettingsTree ToPtree() override { return current; }
    SettingsTree ToDefaultPtree() override { return Settings(1); }
    bool Matches(const SettingsTree& a, const SettingsTree& b) override
    {
        // Only the families count: Settings(4, 2) matches Settings(4, 3). The get_child without a
        // default throws when a tree has no families, which is how a template can fail to compare.
        return a.get_child(L"families") == b.get_child(L"families");
    }
    void ApplyPtree(const SettingsTree& tree) override
    {
        // The check comes before any change, so a refused tree leaves both current and applied as
        // they were.
        if (!tree.get_child_optional(L"families"))
            throw std::invalid_argument("a value the settings refuse");
        current = tree;
        // Whatever version the tree had, the settings come out in form 3: applying Settings(4, 2)
        // leaves current equal to Settings(4).
        current.put(L"Version", 3);
        ++applied;
    }

    SettingsTree current { Settings(1) };
    // Counts the trees that were accepted; a refused one throws before the count goes up.
    int applied { 0 };
};

std::string ReadFile(const devtest::fs::path& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const devtest::fs::path& path, const std::string& text)
{
    // Opening truncates, so a test can write one path again and again. The stream closes at the
    // end of the function, so the text is complete before the caller imports it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class TemplateConfigTest : public devtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_printer = AddModelPrinter(L"QW7000");
    }

    // Opens a new store on the current m_printer. Tests call it a second time to see what was
    // stored and not just what the first store holds in memory.
    std::unique_ptr<TemplateConfig> Open()
    {
        auto store = std::make_unique<TemplateConfig>(m_printer.c_str(), nullptr);
        // Stores get a plain pointer to the fixture's settings, so they share them: a change to
        // m_settings.current is what the next Save or match in any open store sees. The fixture
        // must outlive the stores.
        store->SetPrintSettings(&m_settings);
        return store;
    }

    // The path lies under the test's own root and does not depend on m_printer, so a test may
    // change printers and still reach its files.
    std::wstring File(const char* name) { return plat::FromUtf8((m_root->path() / name).string()); }

    std::wstring m_printer;
    FakeSettings m_settings;
};

} // namespace

TEST_F(TemplateConfigTest, SavedTemplatesAreListedAppliedAndReloaded)
{
    plat::SetAdministratorOverride(true);
    {
        auto store = Open();
        m_settings.current = Settings(2);
        store->Save(L"two", false);
        m_settings.current = Settings(3);
        // The blanks around the name are part of it: the store lists and finds " three ", not
        // "three". Only a name made wholly of white space is refused, as the next line shows.
        store->Save(L" three ", true);
        EXPECT_THROW(store->Save(L" \t\r\n", false), EmptyName);
        EXPECT_EQ(store->GetLocalTemplates(), (ITemplateConfig::Names { L"two" }));
        EXPECT_EQ(store->GetSharedTemplates(), (ITemplateConfig::Names { L" three " }));
        // Saving under a shared name without the flag keeps it shared and writes a local entry.
        store->Save(L" three ", false);
        EXPECT_TRUE(store->IsShared(L" three "));
    }
    // The first store is gone by now, so both names can only come from what was stored.
    auto store = Open();
    EXPECT_TRUE(store->Exists(L"two"));
    EXPECT_TRUE(store->Exists(L" three "));
    store->Apply(L"two");
    EXPECT_EQ(m_settings.current.get<int>(L"families.jobSettings.value"), 2);
    // Wrapped in std::wstring so that the text is compared.
    EXPECT_EQ(std::wstring(store->GetMatchingTemplate()), L"two");
    // Nine copies match neither the 2 nor the 3 that were saved, and no match is reported as an
    // empty name, not as a failure.
    m_settings.current = Settings(9);
    EXPECT_EQ(std::wstring(store->GetMatchingTemplate()), L"");
    EXPECT_FALSE(store->IsDefault());
    // One copy is what ToDefaultPtree gives, so these settings count as the default.
    m_settings.current = Settings(1);
    EXPECT_TRUE(store->IsDefault());
}

TEST_F(TemplateConfigTest, RemovingRenumbersTheStoredValues)
{
    auto store = Open();
    for (const wchar_t* name : { L"a", L"b", L"c" })
        store->Save(name, false);
    // The middle one of three goes, which would leave a gap in the numbering if the value after it
    // stayed where it was.
    store->Remove(L"b");
    // The stored set is read through the registry service and not through the store, so the check
    // does not rest on the store's own list.
    RegistrySetService set(m_printer.c_str(), nullptr);
    const auto& stored = set.GetLocalSet(L"template");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.begin()->first, L"a");
    EXPECT_EQ(std::next(stored.begin())->first, L"c");
    EXPECT_FALSE(Open()->Exists(L"b"));
}

TEST_F(TemplateConfigTest, OlderTemplatesAreSavedAgainWhenApplied)
{
    auto store = Open();
    // Version 2 is saved as it stands, since Save takes the tree from ToPtree.
    m_settings.current = Settings(4, 2);
    store->Save(L"old", false);
    // Applying turns the settings into form 3, and the store then writes the template again. The
    // new store below therefore finds Version 3 where 2 was saved.
    store->Apply(L"old");
    EXPECT_EQ(Open()->Find(L"old")->get<int>(L"Version"), 3);
}

// The shared templates of one printer copied as stored into another's shared data by the
// platform itself, so that no store has asked the right for the other printer yet (the answer
// is kept per printer once asked).
void CopySharedTemplates(const std::wstring& from, const std::wstring& to)
{
    // An ASSERT in this helper returns from the helper alone and the calling test goes on, so the
    // caller has to check the copied templates itself.
    plat::PrinterHandle source;
    plat::PrinterHandle target;
    ASSERT_EQ(source.Open(from), plat::ERROR_SUCCESS);
    // The target is written to and needs full access; the source is only read.
    ASSERT_EQ(target.Open(to, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
    int copied = 0;
    // Shared values are numbered without gaps from 0, so the first number that is missing ends the
    // copy.
    for (;; ++copied) {
        const std::wstring name = RegistrySetService::ValueName(L"template", copied);
        plat::DWORD type = 0;
        plat::DWORD needed = 0;
        // With no buffer the call reports ERROR_MORE_DATA and the size needed for a value that
        // exists. Any other answer is taken as the end.
        if (plat::GetPrinterDataW(source.get(), name.c_str(), &type, nullptr, 0, &needed) != plat::ERROR_MORE_DATA)
            break;
        std::vector<plat::BYTE> data(needed);
        ASSERT_EQ(plat::GetPrinterDataW(source.get(), name.c_str(), &type, data.data(), needed, &needed), plat::ERROR_SUCCESS);
        ASSERT_EQ(plat::SetPrinterDataW(target.get(), name.c_str(), type, data.data(), needed), plat::ERROR_SUCCESS);
    }
    // A copy of nothing would let the caller's checks run against an empty printer.
    ASSERT_GT(copied, 0);
}

// An administrator shares; anyone else is refused every change of a shared template and the
// store stays as it was, in memory and stored; local templates remain theirs to change.
TEST_F(TemplateConfigTest, SharedTemplatesChangeOnlyWithTheRightToWriteSharedData)
{
    plat::SetAdministratorOverride(true);
    const std::wstring file = File("site.tmpl");
    {
        auto store = Open();
        store->Save(L"mine", false);
        store->Share({ L"mine" });
        EXPECT_TRUE(store->IsShared(L"mine"));
        store->Unshare({ L"mine" });
        EXPECT_FALSE(Open()->IsShared(L"mine"));
        // Saved in the older form so that the end of the test can show what applying it does
        // without the right to write shared data.
        m_settings.current = Settings(4, 2);
        store->Save(L"site", true);
        // The file holds the shared template "site", which is what makes the import row below a
        // change of shared data.
        store->Export(file.c_str());
    }
    const std::wstring seeded = m_printer;
    // From here on Open works on this second printer; the first serves only as the source of the
    // copy.
    m_printer = AddModelPrinter(L"QW7000");
    CopySharedTemplates(seeded, m_printer);
    // The right is withdrawn only after the copy, which has to write shared data itself.
    plat::SetAdministratorOverride(false);

    using Names = ITemplateConfig::Names;
    auto store = Open();
    store->Save(L"mine", false);
    // Also stops the test if the copy above broke off, since its ASSERTs do not end this test.
    ASSERT_EQ(store->GetSharedTemplates(), (Names { L"site" }));
    const struct {
        const char* what;
        std::function<void(ITemplateConfig&)> change;
    } rows[] = {
        { "save shared", [](ITemplateConfig& s) { s.Save(L"new", true); } },
        { "save over a shared name", [](ITemplateConfig& s) { s.Save(L"site", false); } },
        { "remove", [](ITemplateConfig& s) { s.Remove(L"site"); } },
        { "remove shared", [](ITemplateConfig& s) { s.RemoveShared({ L"site" }); } },
        { "share", [](ITemplateConfig& s) { s.Share({ L"mine" }); } },
        { "unshare", [](ITemplateConfig& s) { s.Unshare({ L"site" }); } },
        { "import replacing shared", [&](ITemplateConfig& s) { s.Import(file.c_str(), true); } },
    };
    // Nine copies, so that a save which got through would show as 9 where "site" must still hold
    // 4.
    m_settings.current = Settings(9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_THROW(row.change(*store), SharedTemplatesRefused);
        const auto reopened = Open();
        // The store that was refused is checked for its memory, the new one for what is stored.
        // The rows share one store, so a change left behind by one row would also show in the
        // next.
        for (const TemplateConfig* seen : { store.get(), reopened.get() }) {
            EXPECT_EQ(seen->GetSharedTemplates(), (Names { L"site" }));
            EXPECT_EQ(seen->GetLocalTemplates(), (Names { L"mine" }));
            EXPECT_EQ(seen->Find(L"site")->get<int>(L"families.jobSettings.value"), 4);
        }
    }
    // An older shared template is applied all the same and keeps its form.
    store->Apply(L"site");
    EXPECT_EQ(m_settings.current.get<int>(L"families.jobSettings.value"), 4);
    EXPECT_EQ(Open()->Find(L"site")->get<int>(L"Version"), 2);
    // "site" is still in the older form when the search runs. However the store compares it, the
    // caller's nine copies must be in place afterwards.
    m_settings.current = Settings(9);
    EXPECT_EQ(std::wstring(store->GetMatchingTemplate()), L"");
    EXPECT_EQ(m_settings.current.get<int>(L"families.jobSettings.value"), 9) << "the settings come back";
    // The user's own templates and an import that keeps the shared ones.
    store->Import(file.c_str(), false);
    EXPECT_EQ(store->GetLocalTemplates(), (Names { L"mine" }));
    store->Remove(L"mine");
    EXPECT_FALSE(Open()->Exists(L"mine"));
}

TEST_F(TemplateConfigTest, ExportedFileIsWellFormedAndReadsWithTheArchiveLibrary)
{
    auto store = Open();
    m_settings.current = Settings(5);
    // A dot separates the levels of a property tree path, so this name would become two levels if
    // it were not escaped.
    store->Save(L"a.b", false);
    store->Save(L"plain", false);
    const std::wstring path = File("templates.xml");
    store->Export(path.c_str());

    const std::string text = ReadFile(plat::ToUtf8(path));
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    // The name is escaped twice: the store turns a.b into a&#46;b, and the XML archive then writes
    // the ampersand as &amp;, giving a&amp;#46;b.
    EXPECT_NE(text.find("<first>a&amp;#46;b</first>"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(plat::test::RunShell("xmllint --noout '" + plat::ToUtf8(path) + "'"), 0);

    // Stock archive library, no help from the store.
    std::istringstream in(text);
    // The exported text has no XML declaration or archive header, and no_header keeps the library
    // from looking for them.
    boost::archive::xml_iarchive archive(in, boost::archive::no_header);
    SettingsTree root;
    archive >> boost::serialization::make_nvp("config", root);
    EXPECT_EQ(root.get<std::wstring>(L"printerModel"), L"QW7000");
    EXPECT_EQ(root.get_child(L"templates").size(), 2u);

    // And back, into a store that has nothing.
    store->RemoveLocal({ L"a.b", L"plain" });
    EXPECT_FALSE(store->Exists(L"a.b"));
    store->Import(path.c_str(), false);
    // Find is dereferenced on the next line, so a missing template must end the test here.
    ASSERT_TRUE(store->Exists(L"a.b"));
    EXPECT_EQ(store->Find(L"a.b")->get<int>(L"families.jobSettings.value"), 5);
}

TEST_F(TemplateConfigTest, ImportReplacesSharedTemplatesOnlyWhenAllowed)
{
    auto store = Open();
    m_settings.current = Settings(6);
    store->Save(L"both", false);
    const std::wstring path = File("one.xml");
    store->Export(path.c_str());
    // The local entry goes before the shared one is saved, so "both" exists with 6 copies only in
    // the file and with 7 only in the store.
    store->Remove(L"both");
    m_settings.current = Settings(7);
    store->Save(L"both", true);

    store->Import(path.c_str(), false);
    EXPECT_TRUE(store->IsShared(L"both"));
    EXPECT_EQ(store->Find(L"both")->get<int>(L"families.jobSettings.value"), 7);
    // The file's template takes the place of the shared one and is a local template afterwards,
    // now with 6 copies.
    store->Import(path.c_str(), true);
    EXPECT_FALSE(store->IsShared(L"both"));
    EXPECT_EQ(store->Find(L"both")->get<int>(L"families.jobSettings.value"), 6);
}

TEST_F(TemplateConfigTest, ImportStopsAtTheLimit)
{
    SettingsTree root;
    root.put(L"printerModel", L"QW7000");
    // Numbering from 1000 gives names of equal length, t1000 to t1304, whose text order is their
    // number order. The first 300 are thus t1000 to t1299, and the last five are left out.
    for (int i = 0; i < 305; ++i)
        root.put_child(SettingsTree::path_type(L"templates.t" + std::to_wstring(1000 + i), L'.'), Settings(i));
    const std::wstring path = File("many.xml");
    // The file is written directly from a tree, because a store does not take this many templates.
    WriteFile(plat::ToUtf8(path), TemplateConfig::WriteArchive(root));
    auto store = Open();
    store->Import(path.c_str(), false);
    EXPECT_EQ(store->GetLocalTemplates().size(), 300u);
    EXPECT_TRUE(store->Exists(L"t1299"));
    EXPECT_FALSE(store->Exists(L"t1300"));
    EXPECT_EQ(Open()->GetLocalTemplates().size(), 300u);
    // At the limit a new name is refused by Save with an exception, whereas Import simply stops
    // adding.
    EXPECT_THROW(store->Save(L"new", false), MaximumNumberReached);
    store->Save(L"t1000", false); // an existing name is still replaced
}

TEST_F(TemplateConfigTest, ForeignAndHostileFilesAreRefused)
{
    SettingsTree good;
    good.put(L"printerModel", L"QW7000");
    good.put_child(SettingsTree::path_type(L"templates.ok", L'.'), Settings(2));
    const std::string valid = TemplateConfig::WriteArchive(good);
    SettingsTree foreign = good;
    foreign.put(L"printerModel", L"QW4000");

    // Changes the first match only. The root has two children, printerModel and templates, so its
    // count is the first "<count>2</count>" in the text. If nothing matched, the text would stay
    // valid, its import would succeed and the row would fail.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t pos = text.find(from);
        return pos == std::string::npos ? text : text.replace(pos, from.size(), to);
    };
    std::string deep = "<config class_id=\"0\" tracking_level=\"0\" version=\"0\">";
    // Each round opens one more item inside the last one's second element and closes nothing,
    // which nests 5000 levels deep.
    for (int i = 0; i < 5000; ++i)
        deep += "<count>1</count><item_version>0</item_version><item><first>x</first><second>";
    // The garbage row gives its length of 10 because the text begins with a NUL, at which a plain
    // literal would end.
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        { "other model", TemplateConfig::WriteArchive(foreign) },
        { "huge count", replace(valid, "<count>2</count>", "<count>4000000000</count>") },
        { "count just over the bound", replace(valid, "<count>2</count>", "<count>100001</count>") },
        { "deep nesting", deep },
        { "wrong type", replace(valid, "<count>2</count>", "<count>two</count>") },
        { "negative count", replace(valid, "<count>2</count>", "<count>-1</count>") },
        { "truncated", valid.substr(0, valid.size() / 2) },
        { "entity", "<!DOCTYPE config [<!ENTITY a \"aaaaaaaa\">]>" + valid },
        { "garbage", std::string("\0\1\2\xff<<<>>>", 10) },
        { "empty", "" },
        { "no templates", replace(valid, "templates", "templatez") },
    };
    auto store = Open();
    for (const auto& row : rows) {
        const std::wstring path = File("hostile.xml");
        WriteFile(plat::ToUtf8(path), row.text);
        // A refused file is no exception to the caller: Import returns and the store has gained
        // nothing.
        store->Import(path.c_str(), true);
        EXPECT_TRUE(store->GetLocalTemplates().empty()) << row.name;
        const std::wstring after = File("after.xml");
        WriteFile(plat::ToUtf8(after), valid);
        // The same store must still take a valid file after each bad one. Removing "ok" again lets
        // the next row start from an empty store.
        store->Import(after.c_str(), true);
        EXPECT_TRUE(store->Exists(L"ok")) << "a good file after " << row.name;
        store->Remove(L"ok");
    }
    EXPECT_FALSE(TemplateConfig::IsReadableArchive(std::string(TemplateConfig::MaximumArchiveBytes + 1, ' ')));
}

// The file picked for an import: a link is followed to its template file; a FIFO is refused
// without waiting for a writer, which would hang the dialog.
TEST_F(TemplateConfigTest, ImportFollowsALinkAndDoesNotWaitForAFifo)
{
    SettingsTree good;
    good.put(L"printerModel", L"QW7000");
    good.put_child(SettingsTree::path_type(L"templates.ok", L'.'), Settings(2));
    const std::wstring target = File("good.xml");
    WriteFile(plat::ToUtf8(target), TemplateConfig::WriteArchive(good));
    const std::wstring link = File("link.xml");
    devtest::fs::create_symlink(plat::ToUtf8(target), plat::ToUtf8(link));
    auto store = Open();
    store->Import(link.c_str(), false);
    EXPECT_TRUE(store->Exists(L"ok"));
    // Removed so that the empty list at the end speaks for the FIFO alone.
    store->Remove(L"ok");

    const std::wstring fifo = File("fifo.xml");
    // Nobody opens the FIFO for writing, so a plain blocking open for reading would never return.
    ASSERT_EQ(::mkfifo(plat::ToUtf8(fifo).c_str(), 0600), 0);
    std::atomic<bool> returned { false }, waited { false };
    std::thread watchdog([&] {
        // Waits up to 100 times 50 ms, about five seconds, and ends early once the import has
        // returned.
        for (int i = 0; i < 100 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A reader still blocked in open is let go by a writer that opens and closes.
        const int fd = returned ? -1 : ::open(plat::ToUtf8(fifo).c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing succeeds only if a reader is there, and otherwise fails.
        // A valid descriptor therefore proves that the import was stuck waiting.
        if (fd >= 0) {
            waited = true;
            ::close(fd);
        }
    });
    store->Import(fifo.c_str(), false);
    returned = true;
    // The thread uses local variables by reference and may still set waited, so it must end before
    // waited is read.
    watchdog.join();
    EXPECT_FALSE(waited);
    EXPECT_TRUE(store->GetLocalTemplates().empty());
}

// Files an XML parser refuses never reach the archive library, which loops for ever on a
// reference to a character XML forbids and reads past its own text on a closing tag that does not
// match; xmllint says which fixtures are well-formed. A reference the archive library would cut
// to a NUL (&#x100;) refuses the file too. Names with control characters (a tab, a line break) are
// left out, the rest stays.
TEST_F(TemplateConfigTest, FilesAnXmlParserRefusesAndNamesWithControlCharactersAreNotImported)
{
    const devtest::fs::path fixtures = devtest::fs::path(QEL_SOURCE_DIR) / "datamodel/device/tests/fixtures";
    // A file can be well-formed and still give nothing: the third row passes xmllint but holds no
    // template that may be imported.
    const struct {
        const char* file;
        bool wellFormed;
        ITemplateConfig::Names imported;
    } rows[] = {
        { "template-nul-reference.xml", false, {} },
        { "template-mismatched-tag.xml", false, {} },
        { "template-nul-name.xml", true, {} },
        { "template-control-names.xml", true, { L"ok" } },
    };
    auto store = Open();
    RegistrySetService set(m_printer.c_str(), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const devtest::fs::path file = fixtures / row.file;
        // Holds the fixture to its row: the exit status of xmllint must be 0 exactly for the files
        // marked well-formed.
        EXPECT_EQ(plat::test::RunShell("xmllint --noout '" + file.string() + "' 2>/dev/null") == 0, row.wellFormed);
        store->Import(plat::FromUtf8(file.string()).c_str(), false);
        EXPECT_EQ(store->GetLocalTemplates(), row.imported);
        EXPECT_EQ(Open()->GetLocalTemplates(), row.imported);
        // Clears what this row imported, since the store and the printer serve all the rows.
        store->RemoveLocal(row.imported);

        // The same text stored as a template's value is passed over too.
        const std::string text = ReadFile(file);
        set.AddLocalMember(L"template", L"stored", reinterpret_cast<const plat::BYTE*>(text.data()),
            static_cast<std::uint32_t>(text.size()));
        // The last fixture is a readable archive, so as a stored value it counts as a template
        // whatever names it holds inside. The other three are skipped.
        EXPECT_EQ(Open()->Exists(L"stored"), !row.imported.empty());
        // Left in place, "stored" would turn up in the next row's list from a new store.
        set.RemoveLocalMember(L"template", L"stored");
    }
}

TEST_F(TemplateConfigTest, HostileStoredValuesAreSkipped)
{
    RegistrySetService set(m_printer.c_str(), nullptr);
    const std::string hostile = "<config><count>99999999999</count></config>";
    // The size is that of the text alone, without a terminating NUL. The value is in place before
    // the store opens, beside a good one that must still be found.
    set.AddLocalMember(L"template", L"bad", reinterpret_cast<const plat::BYTE*>(hostile.data()),
        static_cast<std::uint32_t>(hostile.size()));
    const std::string good = TemplateConfig::WriteArchive(Settings(3));
    set.AddLocalMember(L"template", L"good", reinterpret_cast<const plat::BYTE*>(good.data()),
        static_cast<std::uint32_t>(good.size()));
    auto store = Open();
    EXPECT_FALSE(store->Exists(L"bad"));
    EXPECT_TRUE(store->Exists(L"good"));
}

TEST(TemplateNames, EscapedDotsAndUtf8Bytes)
{
    // The ampersand itself is not escaped, so a name that already contains &#46; keeps its form as
    // a key and comes back with a dot: the first two names share one key. In the last row é
    // becomes its two UTF-8 bytes, C3 and A9, each held in a wide character of its own.
    const struct {
        std::wstring name;
        std::wstring key;
        std::wstring back;
    } rows[] = {
        { L"a.b", L"a&#46;b", L"a.b" },
        { L"a&#46;b", L"a&#46;b", L"a.b" },
        { L"..", L"&#46;&#46;", L".." },
        { L"\u00e9", std::wstring { 0xC3, 0xA9 }, L"\u00e9" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TemplateConfig::EncodeName(row.name), row.key);
        EXPECT_EQ(TemplateConfig::DecodeName(row.key), row.back);
    }
}

TEST(TemplateNames, FailureTypesAndTexts)
{
    const vexa::TemplateConfig::InvalidTemplate invalid;
    EXPECT_STREQ(invalid.what(), "Invalid template");
    const vexa::TemplateConfig::TemplateConfigException& base = invalid;
    EXPECT_STREQ(base.what(), "Invalid template");
    // A handler for ConfigExceptions does not catch InvalidTemplate; it has to be caught as
    // TemplateConfigException or std::exception.
    EXPECT_EQ(dynamic_cast<const vexa::ConfigExceptions*>(static_cast<const std::exception*>(&invalid)), nullptr);
}

// A stored template the settings cannot compare or apply is passed over; the others still count.
TEST_F(TemplateConfigTest, TemplatesTheSettingsRefuseArePassedOver)
{
    auto store = Open();
    // A tree without families makes both Matches and ApplyPtree throw. Save does not look into the
    // tree, so it can be stored all the same.
    m_settings.current = SettingsTree();
    m_settings.current.put(L"Version", 3);
    store->Save(L"broken", false);
    m_settings.current = Settings(2);
    store->Save(L"two", false);

    EXPECT_EQ(std::wstring(store->GetMatchingTemplate()), L"two");
    // The refusal does not reach the caller. The settings keep their 2 copies, and the count of 0
    // shows that the search above applied nothing either.
    store->Apply(L"broken");
    EXPECT_EQ(m_settings.current.get<int>(L"families.jobSettings.value"), 2);
    EXPECT_EQ(m_settings.applied, 0);
}
