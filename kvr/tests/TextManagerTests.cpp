// The text manager library loaded by path from a folder of its own, with language documents
// written by the tests.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "KvrLibrary.h"
#include "plat/test/TempRoot.h"

using namespace kvr_test;

namespace {

const char* const kCodes[] = {"CS_CZ", "DE_DE", "DA_DK", "ES_ES", "FI_FI", "FR_FR", "HU_HU", "IT_IT", "JA_JP", "KO_KR",
    "NL_NL", "NO_NO", "PL_PL", "PT_PT", "RU_RU", "SV_SE", "EN_US", "ZH_CN", "ZH_TW"};

// Binary mode and the string's own length let a test write exact bytes, zero bytes included. The
// stream closes on return, so the content is complete before the library reads it. The folder must
// already exist.
void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// The body goes in unescaped and unchecked, which lets the tests below place faulty markup inside
// an otherwise proper document.
std::string Doc(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DOC>\n" + body + "</DOC>\n";
}

// The caller escapes the text where needed: "a &amp; b" is served as "a & b", and a bare "&e;"
// reaches the parser as an entity reference.
std::string Ptxt(const std::string& id, const std::string& text)
{
    return "  <PTXT ID=\"" + id + "\">" + text + "</PTXT>\n";
}

fs::path DocumentPath(const fs::path& folder, const std::string& code)
{
    return folder / ("qelkpx2lang" + code + ".xml");
}

// The text as UTF-8, or nullopt for a null answer.
std::optional<std::string> Text(kvr::ITextManager* manager, const std::wstring& id)
{
    // The result is a copy, so it stays usable after the manager is replaced. An empty text comes
    // back as "", distinct from the nullopt of an unknown id.
    const wchar_t* text = manager->GetText(id.c_str());
    if (!text)
        return std::nullopt;
    return plat::ToUtf8(text);
}

// gtest builds a new fixture for each test, so no test sees the documents or the library copy of
// another.
class KvrTextManager : public ::testing::Test {
protected:
    KvrTextManager() : m_folder(m_root.path() / "driver") { PlaceLibrary(m_folder); }

    // Must stay declared before m_folder, whose initial value is made from this path; members are
    // initialised in order of declaration.
    plat::test::TempRoot m_root;
    fs::path m_folder;
};

} // namespace

TEST_F(KvrTextManager, LanguageIndexChoosesTheDocument)
{
    // Each document holds its own code as its text, so the answer to the id "code" tells which
    // file was opened.
    for (const char* code : kCodes)
        WriteFile(DocumentPath(m_folder, code), Doc(Ptxt("code", code)));
    KvrLibrary library(m_folder);
    Facade facade(library);

    // Indexes 0 to 19 are assigned, with 16 and 17 both English; the rest fall back to EN_US.
    // INT_MIN and INT_MAX would expose arithmetic done on the index before its range is checked.
    struct Row {
        int index;
        const char* code;
    } rows[] = {
        {0, "CS_CZ"}, {1, "DE_DE"}, {2, "DA_DK"}, {3, "ES_ES"}, {4, "FI_FI"}, {5, "FR_FR"}, {6, "HU_HU"},
        {7, "IT_IT"}, {8, "JA_JP"}, {9, "KO_KR"}, {10, "NL_NL"}, {11, "NO_NO"}, {12, "PL_PL"}, {13, "PT_PT"},
        {14, "RU_RU"}, {15, "SV_SE"}, {16, "EN_US"}, {17, "EN_US"}, {18, "ZH_CN"}, {19, "ZH_TW"}, {20, "EN_US"},
        {99, "EN_US"}, {-1, "EN_US"}, {INT_MIN, "EN_US"}, {INT_MAX, "EN_US"},
    };
    for (const Row& r : rows) {
        kvr::ITextManager* manager = facade->CreateTextManager(r.index);
        ASSERT_NE(manager, nullptr) << r.index;
        EXPECT_EQ(Text(manager, L"code"), std::optional<std::string>(r.code)) << r.index;
        // The fallback does not change the reported index: 99 serves English texts and still
        // answers 99.
        EXPECT_EQ(manager->GetLanguage(), r.index);
    }
}

TEST_F(KvrTextManager, WithoutDocumentEveryTextIsNull)
{
    // Only a German document exists, and it has one of the ids asked for below. The null answers
    // show that a missing English document is not replaced by another language's.
    WriteFile(DocumentPath(m_folder, "DE_DE"), Doc(Ptxt("text.general.ok", "OK")));
    KvrLibrary library(m_folder);
    Facade facade(library);
    kvr::ITextManager* manager = facade->CreateTextManager(16);
    EXPECT_EQ(manager->GetLanguage(), 16);
    for (const wchar_t* id : {L"text.general.ok", L"", L"code"})
        EXPECT_EQ(manager->GetText(id), nullptr) << plat::ToUtf8(id);
}

// The library finds its folder by its own file name; under another name it has none.
TEST_F(KvrTextManager, LibraryUnderAnotherNameFindsNoDocument)
{
    WriteFile(DocumentPath(m_folder, "EN_US"), Doc(Ptxt("text.general.ok", "OK")));
    // The EN_US document stays in the folder, so the changed file name is the one thing that
    // separates this setup from a working one. The rename comes before the load, as the name
    // counts from then on.
    fs::rename(m_folder / "qelkpx2kvr.so", m_folder / "textmanager.so");
    KvrLibrary library(m_folder, "textmanager.so");
    Facade facade(library);
    kvr::ITextManager* manager = facade->CreateTextManager(16);
    EXPECT_EQ(manager->GetText(L"text.general.ok"), nullptr);
    EXPECT_EQ(manager->GetLanguage(), 16);
}

TEST_F(KvrTextManager, LookupRules)
{
    // The document must be acceptable as a whole, since one bad item would turn every row to null.
    // That is why FILE has its START and NTE contains a PTXT here.
    WriteFile(DocumentPath(m_folder, "EN_US"),
        Doc("  <FILE NAME=\"common.xml\" START=\"1\"/>\n"
            "  <PTXT>no id</PTXT>\n"
            "  <NTE><PTXT ID=\"only.in.note\">note</PTXT></NTE>\n"
            + Ptxt("dup", "first") + Ptxt("dup", "second") + Ptxt("Case.Key", "cased") + Ptxt("blank ", "with blank")
            + "  <PTXT ID=\"empty\"/>\n"
            + Ptxt("spaced", "  two  words  ") + Ptxt("wide", "Größe 日本 \xF0\x9F\x98\x80")
            + Ptxt("escaped", "a &amp; b &lt;c&gt; &#x263A;") + "  <PTXT ID=\"mixed\" FONT=\"x\">a<NTI>n</NTI>b</PTXT>\n"
            + Ptxt("", "empty id")));
    KvrLibrary library(m_folder);
    Facade facade(library);
    kvr::ITextManager* manager = facade->CreateTextManager(17);

    // Ids match exactly, in case and in trailing blanks, and the first of two equal ids wins. A
    // PTXT inside an NTE is not served, and the NTI child is left out of "mixed", giving "ab". The
    // id "" finds "empty id" although the PTXT without an ID comes earlier, so a missing ID does
    // not count as an empty one.
    struct Row {
        const wchar_t* id;
        std::optional<std::string> text;
    } rows[] = {
        {L"dup", "first"},
        {L"only.in.note", std::nullopt},
        {L"case.key", std::nullopt},
        {L"Case.Key", "cased"},
        {L"blank", std::nullopt},
        {L"blank ", "with blank"},
        {L"empty", ""},
        {L"spaced", "  two  words  "},
        {L"wide", "Größe 日本 \xF0\x9F\x98\x80"},
        {L"escaped", "a & b <c> \xE2\x98\xBA"},
        {L"mixed", "ab"},
        {L"", "empty id"},
        {L"common.xml", std::nullopt},
    };
    // Misses are repeated as well as hits. Within a pass "case.key" and "blank" are asked before
    // "Case.Key" and "blank ", so a remembered miss must not hide a similar id.
    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from the cache
        for (const Row& r : rows)
            EXPECT_EQ(Text(manager, r.id), r.text) << plat::ToUtf8(r.id) << " pass " << pass;
    }
}

TEST_F(KvrTextManager, TextsStayPutWhileTheCacheGrows)
{
    std::string body;
    for (int i = 0; i < 600; ++i)
        body += Ptxt("id." + std::to_string(i), "text " + std::to_string(i));
    WriteFile(DocumentPath(m_folder, "EN_US"), Doc(body));
    KvrLibrary library(m_folder);
    Facade facade(library);
    kvr::ITextManager* manager = facade->CreateTextManager(16);

    // Callers keep the raw pointer that GetText returns, so this one is taken before the other
    // lookups and must survive them.
    const wchar_t* first = manager->GetText(L"id.300");
    ASSERT_NE(first, nullptr);
    // Each round asks for one known and one unknown id, 1200 different ids in all, so both kinds
    // of answer can make the cache grow. Going down from 599 runs against the document's order.
    for (int i = 599; i >= 0; --i) {
        ASSERT_NE(manager->GetText((L"id." + std::to_wstring(i)).c_str()), nullptr) << i;
        EXPECT_EQ(manager->GetText((L"missing." + std::to_wstring(i)).c_str()), nullptr);
    }
    // The same address must come back, not merely an equal text; the next line then reads through
    // the old pointer to show that its content is intact.
    EXPECT_EQ(manager->GetText(L"id.300"), first);
    EXPECT_STREQ(first, L"text 300");
}

TEST_F(KvrTextManager, FacadeReplacesItsManager)
{
    WriteFile(DocumentPath(m_folder, "DE_DE"), Doc(Ptxt("text.general.cancel", "Abbrechen")));
    WriteFile(DocumentPath(m_folder, "EN_US"), Doc(Ptxt("text.general.cancel", "Cancel")));
    KvrLibrary library(m_folder);

    // A bare pointer instead of Facade, whose constructor would set the module handle before the
    // null check below. The test therefore calls Release itself, ahead of the library's unloading
    // at the end of the scope.
    kvr::IKVR* facade = library.GetClass();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->GetModuleHandle(), nullptr);
    facade->SetModuleHandle(library.Module());
    EXPECT_EQ(facade->GetModuleHandle(), library.Module());

    kvr::ITextManager* german = facade->CreateTextManager(1);
    EXPECT_EQ(Text(german, L"text.general.cancel"), "Abbrechen");
    // This call replaces the German manager, so `german` is not used from here on.
    kvr::ITextManager* english = facade->CreateTextManager(16);
    EXPECT_EQ(Text(english, L"text.general.cancel"), "Cancel");
    EXPECT_EQ(english->GetLanguage(), 16);

    // A second facade has a manager of its own.
    kvr::IKVR* other = library.GetClass();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, facade);
    EXPECT_EQ(other->GetModuleHandle(), nullptr);
    // No module handle was set on this facade, yet the document is found: the lookup of the folder
    // does not depend on SetModuleHandle.
    kvr::ITextManager* otherGerman = other->CreateTextManager(1);
    EXPECT_EQ(Text(otherGerman, L"text.general.cancel"), "Abbrechen");
    // The English manager still answers after the other facade made a German one, so replacement
    // stays within a single facade.
    EXPECT_EQ(Text(english, L"text.general.cancel"), "Cancel");
    other->Release();
    facade->Release();
}

// A document that cannot be read leaves a manager that answers null; nothing of it is served,
// also not the texts before a fault late in the file.
TEST_F(KvrTextManager, UnreadableDocumentsServeNothing)
{
    // In the cases built from it these texts stand before the fault, so a reader that kept what it
    // had parsed so far would answer "A" for the id "a" and fail the test.
    const std::string good = Ptxt("a", "A") + Ptxt("b", "B");
    struct Case {
        const char* name;
        std::string content; // ignored when kind is not 0
        int kind;            // 0 file, 1 folder, 2 oversized file
    } cases[] = {
        {"not well-formed", "<DOC>" + good, 0},
        {"internal entity", "<?xml version=\"1.0\"?><!DOCTYPE DOC [<!ENTITY e \"E\">]><DOC>" + good
                                + "<PTXT ID=\"c\">&e;</PTXT></DOC>",
            0},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE DOC [<!ENTITY e SYSTEM \"/etc/hostname\">]><DOC>" + good
                                + "<PTXT ID=\"c\">&e;</PTXT></DOC>",
            0},
        {"undefined entity", Doc(good + Ptxt("c", "&e;")), 0},
        {"unknown attribute late in the file", Doc(good + "<PTXT ID=\"c\" COLOR=\"red\">C</PTXT>"), 0},
        {"unknown element late in the file", Doc(good + "<TEXT ID=\"c\">C</TEXT>"), 0},
        {"NTE without PTXT", Doc(good + "<NTE/>"), 0},
        {"FILE without START", Doc(good + "<FILE NAME=\"x\"/>"), 0},
        {"other document element", "<TEXTS>" + good + "</TEXTS>", 0},
        {"empty file", "", 0},
        {"binary garbage", std::string("\xFF\xFE\x00<\x00D", 6), 0},
        {"folder of the document's name", "", 1},
        {"oversized file", "", 2},
    };
    for (const Case& c : cases) {
        const fs::path document = DocumentPath(m_folder, "EN_US");
        // The previous round may have left a file or a folder under this name; remove_all handles
        // both, and also the first round, where there is nothing. A folder left in place would
        // keep WriteFile from opening the path.
        fs::remove_all(document);
        if (c.kind == 0) {
            WriteFile(document, c.content);
        } else if (c.kind == 1) {
            fs::create_directory(document);
        } else {
            WriteFile(document, Doc(good));
            // Stretches a file that begins with a complete, proper document to 41,943,040 bytes,
            // so that its opening part alone would have been readable.
            fs::resize_file(document, 40u * 1024u * 1024u);
        }
        KvrLibrary library(m_folder);
        Facade facade(library);
        kvr::ITextManager* manager = facade->CreateTextManager(16);
        // The fault shows in the texts and not in the call: a manager is still made and keeps its
        // index.
        ASSERT_NE(manager, nullptr) << c.name;
        EXPECT_EQ(manager->GetLanguage(), 16) << c.name;
        // "c" is the id of the faulty item in several cases; for the entity cases it is where the
        // entity's text would appear.
        for (const wchar_t* id : {L"a", L"b", L"c"})
            EXPECT_EQ(manager->GetText(id), nullptr) << c.name << " " << plat::ToUtf8(id);
    }
}

TEST_F(KvrTextManager, DocumentIsReadOnceWhenTheManagerIsMade)
{
    const fs::path document = DocumentPath(m_folder, "EN_US");
    WriteFile(document, Doc(Ptxt("a", "before")));
    KvrLibrary library(m_folder);
    Facade facade(library);
    kvr::ITextManager* manager = facade->CreateTextManager(16);
    WriteFile(document, Doc(Ptxt("a", "after") + Ptxt("b", "new")));
    // The id "a" was not asked for before the file changed, so "before" comes from the document
    // read at creation and not from an earlier lookup.
    EXPECT_EQ(Text(manager, L"a"), "before");
    EXPECT_EQ(Text(manager, L"b"), std::nullopt);
    // A new manager from the same facade reads the file again, so the content is not held over by
    // the loaded library.
    EXPECT_EQ(Text(facade->CreateTextManager(16), L"b"), "new");
}
