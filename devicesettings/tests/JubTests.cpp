/*
 * Checks how error numbers become names, text keys and finished messages. The first tests call the
 * conversion and key functions directly and compare them with fixed tables. The next ones build an
 * ErrorDescription from a code, a text manager and arguments, then read its parts or pass it to
 * the formatters. The last one gathers the keys of all codes and has xmllint look them up in the
 * language documents on disk, so it needs the source tree and a shell.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "accounting/IAccountingConfig.h"
#include "jub/ErrorCodes.h"
#include "jub/ErrorDescription.h"
#include "kvr/IKVR.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace {

using namespace jub;

// A text manager from a table; keys without a row answer null.
class TableTexts : public kvr::ITextManager {
public:
    explicit TableTexts(std::map<std::wstring, std::wstring> texts) : m_texts(std::move(texts)) { }
    const wchar_t* GetText(const wchar_t* id) override
    {
        // The lookup builds a std::wstring from the id, so the id must not be null. The returned
        // pointer refers into the map, which is never changed after construction, and therefore
        // stays valid as long as this object lives.
        const auto found = m_texts.find(id);
        return found == m_texts.end() ? nullptr : found->second.c_str();
    }
    int GetLanguage() override { return 17; }

private:
    std::map<std::wstring, std::wstring> m_texts;
};

// Expected keys are written without their common prefix; the key functions return them with it.
std::wstring K(const wchar_t* key)
{
    return std::wstring(KeyPrefix) + key;
}

TEST(ErrorCodesTest, NamesBothWays)
{
    // 18 is skipped because it has no name, although it lies inside the range, so it could not
    // make the round trip.
    for (std::int32_t value = 0; value <= 24; ++value) {
        if (value == 18)
            continue;
        EXPECT_EQ(errorFromString(errorToString(value)), value) << value;
    }
    EXPECT_EQ(errorToString(0), L"MORVO_NO_ERROR");
    EXPECT_EQ(errorToString(19), L"ERR_1_ERR_1_7");
    for (std::int32_t unknown : {18, -1, 25})
        EXPECT_EQ(errorToString(unknown), L"(unknown MORVO_ERROR: " + std::to_wstring(unknown) + L")");
    // Text that matches no name gives 0, which is also the value of MORVO_NO_ERROR. A result of 0
    // therefore does not tell a caller that the name was recognised.
    EXPECT_EQ(errorFromString(L"err_1_err_1_1"), 0);
    EXPECT_EQ(errorFromString(L""), 0);
}

TEST(ErrorCodesTest, KeyTables)
{
    EXPECT_EQ(titleKey(5), L"");
    EXPECT_TRUE(descriptionKeys(5).empty());
    EXPECT_TRUE(descriptionKeys(5).empty());
    EXPECT_EQ(titleKey(11), K(L"communicationError"));
    EXPECT_EQ(titleKey(24), K(L"file.save"));
    // Vectors compare element by element, so this fixes the order of the advice as well as its
    // content.
    EXPECT_EQ(adviceKeys(12), (std::vector<std::wstring> {K(L"checkNetworkAccess"), K(L"problemWithDNS"),
                                  K(L"errorPersistsContactAdministrator")}));
    EXPECT_EQ(descriptionKeys(15), (std::vector<std::wstring> {K(L"printerModelMismatch"), K(L"notCurrentPrinterModel")}));
    EXPECT_TRUE(furtherAdviceKeys(13).empty());
    EXPECT_EQ(furtherAdviceKeys(14).size(), 2u);
    EXPECT_TRUE(adviceKeys(18).empty());
    // The range runs past both ends of the valid codes, so a title returned for -1 or for 25 to 30
    // would also upset the total.
    int titles = 0;
    for (std::int32_t code = -1; code <= 30; ++code)
        titles += titleKey(code).empty() ? 0 : 1;
    EXPECT_EQ(titles, 14);
}

TEST(ErrorCodesTest, StatusAndAccountingConversions)
{
    // Each pair is a printer status and its expected error. Several statuses share one error, such
    // as 4, 5 and 8 giving 17, and the unlisted values -1 and 12 are expected to give 0, as 0, 1
    // and 7 do.
    const std::pair<std::int32_t, std::int32_t> rows[] = {{0, 0}, {1, 0}, {7, 0}, {-1, 0}, {12, 0}, {2, 14}, {10, 14},
        {3, 16}, {4, 17}, {5, 17}, {8, 17}, {6, 15}, {9, 11}, {11, 18}};
    for (const auto& [status, error] : rows)
        EXPECT_EQ(errorFromPrinterStatusCode(status), error) << status;
    EXPECT_EQ(errorFromAccountingState(1), 19);
    EXPECT_EQ(errorFromAccountingState(0), 0);
    EXPECT_EQ(errorFromAccountingState(2), 0);

    // The accounting configuration reports its download state.
    struct Accounting : vexa::IAccountingConfig {
        // Public and read afresh by GetDownloadStatus, so the loop below can reuse one object for
        // all states.
        int state { 0 };
        // The list getters return references, so they need a vector that outlives the call; this
        // member serves them all.
        std::vector<const wchar_t*> none;
        void Initialize() override { }
        void StoreValues() override { }
        void RestoreValues() override { }
        void CommitValues() override { }
        int GetDownloadStatus() const override { return state; }
        int GetSubmissionMode() const override { return 0; }
        bool IsAccountingRequired() const override { return false; }
        bool IsAlwaysRequiredFieldEmpty() const override { return false; }
        bool HasClearFields() const override { return false; }
        vexa::ITicketEncoding* GetTicketEncoding() const override { return nullptr; }
        vexa::IField* GetField(const wchar_t*) const override { return nullptr; }
        const std::vector<const wchar_t*>& GetFieldIds() const override { return none; }
        const std::vector<const wchar_t*>& GetTopLevelFieldIds() const override { return none; }
        const std::vector<const wchar_t*>& GetAlwaysRequiredFieldIds() const override { return none; }
        const std::vector<const wchar_t*>& GetFilledOptionalFieldIds() override { return none; }
        void WaitingAccountingInfoDownload() override { }
        bool IsDownloading() const override { return false; }
    } accounting;
    // Only the first element names std::pair: that lets the list's element type be deduced, and
    // the bare braces then convert to it.
    for (const auto& [state, error] : { std::pair { 1, 19 }, { 0, 0 }, { 2, 0 } }) {
        accounting.state = state;
        EXPECT_EQ(errorFromAccountingConfig(accounting), error) << state;
    }
}

TEST(ErrorDescriptionTest, FormattersPerCode)
{
    TableTexts texts({{K(L"communicationError"), L"Title"}, {K(L"firewallBlocksCommunication"), L"D"},
        {K(L"contactAdministrator"), L"A"}, {K(L"port65200MustBeOpen"), L"F"},
        {K(L"informationRetrievalFailed"), L"D"}, {K(L"checkNetworkAccess"), L"A1"}, {K(L"problemWithDNS"), L"A2"},
        {K(L"errorPersistsContactAdministrator"), L"A3"}, {K(L"incorrectHostnameOrIP"), L"A0"},
        {K(L"obsoleteFirmwareVersion"), L"Old"}});
    // Expected output of both formatters. Entries of one group are split by one break and groups
    // by two, while an empty group adds no separator. Code 14 shows it: description D, advice A0
    // and A1, further advice A2 and A3. The ZWK form also puts one break in front and two behind,
    // so code 5, without any text, still yields three. The title appears in neither.
    struct Row {
        std::int32_t code;
        std::wstring win32, zwk;
    } rows[] = {
        {5, L"", L"<BR/><BR/><BR/>"},
        {11, L"D\n\nA\n\nF", L"<BR/>D<BR/><BR/>A<BR/><BR/>F<BR/><BR/>"},
        {12, L"D\n\nA1\nA2\nA3", L"<BR/>D<BR/><BR/>A1<BR/>A2<BR/>A3<BR/><BR/>"},
        {18, L"Old", L"<BR/>Old<BR/><BR/>"},
        {14, L"D\n\nA0\nA1\n\nA2\nA3", L"<BR/>D<BR/><BR/>A0<BR/>A1<BR/><BR/>A2<BR/>A3<BR/><BR/>"},
    };
    for (const auto& row : rows) {
        const ErrorDescription description(row.code, &texts, {});
        EXPECT_EQ(description.getState(), ErrorDescription::EXPANDED_TOKENS);
        EXPECT_EQ(formatWin32ErrorDescription(description), row.win32) << row.code;
        EXPECT_EQ(formatZWKErrorDescription(description), row.zwk) << row.code;
    }
    const ErrorDescription twelve(12, &texts, {});
    // The first separator goes between entries of a group, the second between groups.
    EXPECT_EQ(formatErrorDescription(twelve, L", ", L"; "), L"D; A1, A2, A3");
}

TEST(ErrorDescriptionTest, MissingTextsStayKeys)
{
    // Covers both ways a text can be missing: the title has a row with an empty text, the
    // description has no row and gets null. Either way the full key is shown.
    TableTexts empty({{K(L"file.save"), L""}});
    const ErrorDescription description(20, &empty, {});
    EXPECT_EQ(description.getTitle(), L"text.general.error.file.save");
    EXPECT_EQ(description.getDescriptions(), std::vector<std::wstring> {K(L"file.cannotSave")});
}

TEST(ErrorDescriptionTest, PlaceholdersDrawOnTheArgumentsInOrder)
{
    TableTexts texts({{K(L"communicationError"), L"Printer {0}"}, {K(L"firewallBlocksCommunication"), L"{0} and {1}"},
        {K(L"contactAdministrator"), L"{0} {0}"}, {K(L"port65200MustBeOpen"), L"{1} only"}});
    // The title uses up A, the description's {0} then takes B, and the advice finds nothing left.
    // {1} is not an index into the arguments and stays as written.
    const ErrorDescription two(11, &texts, {L"A", L"B"});
    EXPECT_EQ(two.getTitle(), L"Printer A");
    EXPECT_EQ(two.getDescriptions()[0], L"B and {1}");
    EXPECT_EQ(two.getAdvices()[0], L"{0} {0}") << "no argument left";
    const ErrorDescription one(11, &texts, {L"X"});
    EXPECT_EQ(one.getTitle(), L"Printer X");
    EXPECT_EQ(one.getDescriptions()[0], L"{0} and {1}");
    const ErrorDescription none(11, &texts, {});
    EXPECT_EQ(none.getTitle(), L"Printer {0}");

    TableTexts onlyOne({{K(L"communicationError"), L"{1} and {0} and {0}"}});
    // One argument fills one {0}, the first in the text, even though {1} stands before it.
    EXPECT_EQ(ErrorDescription(11, &onlyOne, {L"A"}).getTitle(), L"{1} and A and {0}");
    TableTexts noZero({{K(L"communicationError"), L"{1}"}});
    const ErrorDescription untouched(11, &noZero, {L"A", L"B"});
    EXPECT_EQ(untouched.getTitle(), L"{1}");
    // The state reports that expansion has run, not that a placeholder was replaced.
    EXPECT_EQ(untouched.getState(), ErrorDescription::EXPANDED_TOKENS);

    EXPECT_EQ(ErrorDescription::stateToString(1), L"UNEXPANDED_TOKENS");
    EXPECT_EQ(ErrorDescription::stateToString(3), L"(unknown ErrorDescription::ErrorDescriptionState: 3)");
    EXPECT_EQ(ErrorDescription::stateToString(-1), L"(unknown ErrorDescription::ErrorDescriptionState: -1)");
}

// Every key of the tables has a text in each language document.
TEST(ErrorDescriptionTest, EveryKeyInEachLanguageDocument)
{
    // Codes share keys, such as checkNetworkAccess for 12 and 14. The set keeps one of each, so
    // its size can serve as the expected number of matches.
    std::set<std::wstring> keys;
    for (std::int32_t code = 0; code <= 24; ++code) {
        if (!titleKey(code).empty())
            keys.insert(titleKey(code));
        for (const auto& list : {descriptionKeys(code), adviceKeys(code), furtherAdviceKeys(code)})
            keys.insert(list.begin(), list.end());
    }
    // A new key in the tables changes this number and needs a text in each document.
    ASSERT_EQ(keys.size(), 30u);
    const std::filesystem::path languages = std::filesystem::path(QEL_SOURCE_DIR) / "data" / "languages";
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(languages)) {
        ++documents;
        // For keys a and b the query becomes count(/DOC/PTXT[@ID='a' or
        // @ID='b'][string-length(normalize-space(.)) > 0]), so a text of mere white space does not
        // count.
        std::string xpath = "count(/DOC/PTXT[";
        bool first = true;
        for (const auto& key : keys) {
            xpath += (first ? "" : " or ") + std::string("@ID='") + plat::ToUtf8(key) + "'";
            first = false;
        }
        xpath += "][string-length(normalize-space(.)) > 0])";
        const std::string count
            = plat::test::CaptureShell("xmllint --xpath \"" + xpath + "\" '" + entry.path().string() + "'");
        // The newline is the one xmllint prints after the number.
        EXPECT_EQ(count, std::to_string(keys.size()) + "\n") << entry.path().filename();
    }
    // Without this an empty folder would pass, since the loop would check nothing. Every directory
    // entry counts, so adding a language means raising the number.
    EXPECT_EQ(documents, 19);
}

} // namespace
