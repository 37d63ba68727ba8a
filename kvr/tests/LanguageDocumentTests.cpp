// The language documents shipped with the driver: valid against the XSD beside this file, the
// same ids in every language, and served through the built library from the deliverables' folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KvrLibrary.h"
#include "plat/test/TempRoot.h"
#include "tsLib/Binding.h"

using namespace kvr_test;
using namespace LtXmlLib20;

namespace {

// The source tree's documents, which Texts reads directly. The installed copies beside the library
// are tied to them by the byte comparison in the first test.
const fs::path kShipped = fs::path(QEL_SOURCE_DIR) / "data" / "languages";
const std::string kXsd = std::string(QEL_SOURCE_DIR) + "/kvr/tests/ts.xsd";

// Positions here are not language indexes throughout: EN_US sits at 16 and is index 16, but index
// 17 is English again, so ZH_CN at position 17 has index 18. Use the list for walking the
// documents, not for looking up an index.
const char* const kCodes[] = {"CS_CZ", "DE_DE", "DA_DK", "ES_ES", "FI_FI", "FR_FR", "HU_HU", "IT_IT", "JA_JP", "KO_KR",
    "NL_NL", "NO_NO", "PL_PL", "PT_PT", "RU_RU", "SV_SE", "EN_US", "ZH_CN", "ZH_TW"};

std::string FileName(const std::string& code)
{
    return "qelkpx2lang" + code + ".xml";
}

// Binary mode keeps line endings as stored, so two files compare byte for byte. A file that can't
// be opened gives an empty string rather than an exception, which still differs from a source
// document that has content.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The id -> text pairs of a document, read with the binding; a repeated id fails the test.
std::map<std::wstring, std::wstring> Texts(const std::string& code)
{
    CSmartPtr<tsLib::CDOC> doc = tsLib::CDOC::CreateInstance();
    doc->FromXmlFile(plat::FromUtf8((kShipped / FileName(code)).string()));
    // The checks in this function are EXPECT, since gtest's ASSERT needs a function returning
    // void. After a failure it therefore goes on and returns the texts it could gather. This one
    // catches a document copied from another language with its old LOCALE left in.
    EXPECT_EQ(doc->GetLOCALE(), plat::FromUtf8(code));
    std::map<std::wstring, std::wstring> texts;
    for (const CSmartPtr<tsLib::CDOC_Group> item : *doc->GetDOC_Group()) {
        // The pointer is null for the other kinds of item a document may hold, such as FILE or
        // NTE. The shipped documents must hold texts alone, and the item is skipped because the
        // checks below dereference the pointer.
        CSmartPtr<tsLib::CPTXTType> text = item->GetPTXT();
        if (!text) {
            ADD_FAILURE() << code << ": an item that is not a text";
            continue;
        }
        EXPECT_TRUE(text->IsValidID()) << code;
        EXPECT_FALSE(text->GetPrimitiveValue().empty()) << code << " " << plat::ToUtf8(text->GetID());
        // emplace keeps the entry already there and reports false for a repeated id, so the map
        // holds the first text, as the manager does for duplicates.
        EXPECT_TRUE(texts.emplace(text->GetID(), text->GetPrimitiveValue()).second)
            << code << ": " << plat::ToUtf8(text->GetID()) << " twice";
    }
    return texts;
}

// The numbered placeholders of a text, in order of appearance.
std::vector<std::wstring> Placeholders(const std::wstring& text)
{
    // Digits alone count: "{0}" and "{12}" match, "{name}" does not. The braces are escaped
    // because they would otherwise start a repeat count. Repeats are kept, so "{0} of {0}" gives
    // two entries.
    static const std::wregex placeholder(L"\\{[0-9]+\\}");
    std::vector<std::wstring> found;
    for (auto it = std::wsregex_iterator(text.begin(), text.end(), placeholder); it != std::wsregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

} // namespace

TEST(KvrLanguageDocuments, EveryShippedDocumentValidatesAndIsInstalled)
{
    for (const char* code : kCodes) {
        const fs::path source = kShipped / FileName(code);
        // ASSERT ends the whole test at the first missing document, while the EXPECT checks below
        // let the remaining languages be tried.
        ASSERT_TRUE(fs::is_regular_file(source)) << source;
        // xmllint returns 0 when the document is well-formed and fits the schema, and --nonet
        // keeps it off the network. Both paths stand in single quotes for the shell, so blanks in
        // them do no harm, but neither may contain a single quote.
        EXPECT_EQ(plat::test::RunShell("xmllint --noout --nonet --schema '" + kXsd + "' '" + source.string() + "'"), 0)
            << source;
        const fs::path installed = fs::path(QEL_BIN_DIR) / FileName(code);
        EXPECT_EQ(ReadAll(installed), ReadAll(source)) << installed;
    }
}

TEST(KvrLanguageDocuments, EveryLanguageHasTheEnglishIds)
{
    const std::map<std::wstring, std::wstring> english = Texts("EN_US");
    // Without this, an English document that gave no texts would leave the loops over it with
    // nothing to check.
    ASSERT_FALSE(english.empty());
    for (const auto& [id, text] : english) {
        // A template fills each placeholder once; a repeated one would stay in the text.
        const std::vector<std::wstring> own = Placeholders(text);
        // The set drops repeats, so "{0} of {0}" compares 1 with 2 and fails. Checking English is
        // enough, as the comparison below holds the other languages to the same placeholders.
        EXPECT_EQ(std::set<std::wstring>(own.begin(), own.end()).size(), own.size()) << plat::ToUtf8(id);
    }
    for (const char* code : kCodes) {
        const std::map<std::wstring, std::wstring> texts = Texts(code);
        // The loop below finds ids that a language lacks; the size finds those it has in excess.
        // With 3 English ids, a document with the same 3 and one more passes the loop but fails
        // here, 4 against 3.
        EXPECT_EQ(texts.size(), english.size()) << code;
        for (const auto& [id, text] : english) {
            const auto found = texts.find(id);
            if (found == texts.end()) {
                ADD_FAILURE() << code << " lacks " << plat::ToUtf8(id);
                continue;
            }
            std::vector<std::wstring> expected = Placeholders(text);
            std::vector<std::wstring> actual = Placeholders(found->second);
            // Word order differs between languages, so "{1} ... {0}" must count as equal to "{0}
            // ... {1}". Sorted vectors also keep the number of repeats, which sets would lose.
            std::sort(expected.begin(), expected.end());
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(actual, expected) << code << " " << plat::ToUtf8(id);
        }
    }
}

TEST(KvrLanguageDocuments, BuiltLibraryServesEachLanguage)
{
    plat::test::TempRoot root;
    KvrLibrary library(QEL_BIN_DIR);
    // Declared after the library so that it is destroyed first: its Release has to run while the
    // library's code is still loaded.
    Facade facade(library);

    // It takes all three words to tell some languages apart. Rows 2 and 11 share "Advarsel", rows
    // 11 and 15 share "Avbryt", and rows 18 and 19 differ in the OK text alone. Rows 16, 17 and -1
    // all expect English.
    struct Row {
        int index;
        const char* ok;
        const char* cancel;
        const char* warning;
    } rows[] = {
        {0, "OK", "Storno", "Upozornění"}, {1, "OK", "Abbrechen", "Warnung"}, {2, "OK", "Annuller", "Advarsel"},
        {3, "Aceptar", "Cancelar", "Advertencia"}, {4, "OK", "Peruuta", "Varoitus"}, {5, "OK", "Annuler", "Avertissement"},
        {6, "OK", "Mégse", "Figyelmeztetés"}, {7, "OK", "Annulla", "Avviso"}, {8, "OK", "キャンセル", "警告"},
        {9, "확인", "취소", "경고"}, {10, "OK", "Annuleren", "Waarschuwing"}, {11, "OK", "Avbryt", "Advarsel"},
        {12, "OK", "Anuluj", "Ostrzeżenie"}, {13, "OK", "Cancelar", "Aviso"}, {14, "ОК", "Отмена", "Предупреждение"},
        {15, "OK", "Avbryt", "Varning"}, {16, "OK", "Cancel", "Warning"}, {17, "OK", "Cancel", "Warning"},
        {18, "确定", "取消", "警告"}, {19, "確定", "取消", "警告"}, {-1, "OK", "Cancel", "Warning"},
    };
    for (const Row& r : rows) {
        kvr::ITextManager* manager = facade->CreateTextManager(r.index);
        ASSERT_NE(manager, nullptr) << r.index;
        // The manager reports the index it was asked for, not that of the document it chose: -1
        // stays -1 although the texts are English.
        EXPECT_EQ(manager->GetLanguage(), r.index);
        const struct {
            const wchar_t* id;
            const char* text;
        } expected[] = {{L"text.general.ok", r.ok}, {L"text.general.cancel", r.cancel},
            {L"text.general.title.warning", r.warning}};
        for (const auto& e : expected) {
            const wchar_t* text = manager->GetText(e.id);
            ASSERT_NE(text, nullptr) << r.index << " " << plat::ToUtf8(e.id);
            EXPECT_EQ(plat::ToUtf8(text), e.text) << r.index << " " << plat::ToUtf8(e.id);
        }
        EXPECT_EQ(manager->GetText(L"text.no.such.id"), nullptr) << r.index;
    }

    kvr::ITextManager* english = facade->CreateTextManager(16);
    // These texts show that the manager passes them on as written: placeholders stay unfilled and
    // the blank at the end of "Legend position: " is kept.
    struct {
        const wchar_t* id;
        const char* text;
    } samples[] = {
        {L"text.deviceSettings", "Device settings"},
        {L"text.customPageSize.warning.deleteAll", "Do you want to delete the {0} selected custom page sizes?"},
        {L"text.legendPosition.link", "Legend position: "},
        {L"text.mediaSize.A0", "A0 (841x1189 mm)"},
        {L"text.general.error.printerModelMismatch", "The printer {0} is not a {1}."},
    };
    for (const auto& s : samples) {
        const wchar_t* text = english->GetText(s.id);
        ASSERT_NE(text, nullptr) << plat::ToUtf8(s.id);
        EXPECT_EQ(plat::ToUtf8(text), s.text);
    }
}
