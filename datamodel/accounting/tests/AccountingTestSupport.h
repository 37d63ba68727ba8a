#pragma once
// A printer of the store for each test, the back-channel stand-in beside a data-model
// placeholder, a fixture printer on loopback, documents in the temporary folder, digests by
// md5sum, and the log lines of a run of the test program beside the logging library.
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "plat/Loader.h"
#include "plat/test/TempRoot.h"
#include "standin/FixturePrinter.h"

namespace acctest {

namespace fs = std::filesystem;

inline const fs::path kTestSources = fs::path(QEL_SOURCE_DIR) / "datamodel" / "accounting" / "tests";
inline const fs::path kFixtures = kTestSources / "fixtures";

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);
std::wstring Wide(const fs::path& path);

// MD5 digest by md5sum of the text (UTF-8 here) in the encoding iconv names ("UTF-16LE",
// "ISO-8859-1"), as 32 lowercase digits.
std::string Md5sum(const std::string& utf8, const char* encoding);

// xmllint's verdict on a document against one of the schemas beside the tests.
bool ValidatesAgainst(const fs::path& document, const char* schema);

// The text between <root> and </root> of an account-logic document made of the parts.
std::string AccountLogic(const std::string& ticket, const std::string& fields);
// One field item.
std::string FieldItem(const std::string& id, const std::string& type, const std::string& required,
    const std::string& metadata, const std::string& extraAttributes = "");

class AccountingTest : public ::testing::Test {
public:
    // The unique id of the printer; each test has a printer of its own.
    static constexpr const wchar_t* kUniqueId = L"{7E2C-fixture}";

protected:
    void SetUp() override;
    void TearDown() override;

    const std::wstring& printer() const { return m_printer; }
    fs::path tmp() const { return m_root->tmp(); }
    const fs::path& folder() const { return m_folder; }

    // A document written into the temporary folder; its path.
    std::wstring Document(const std::string& name, const std::string& text);

    // The printer's stored "Accounting" value, read around the services.
    std::optional<std::string> StoredValue() const;
    void SetStoredValue(const std::string& bytes) const;
    // Deletes the printer's "UniqueID" (as an administrator).
    void RemoveUniqueId() const;

    // Loads the back-channel stand-in's folder (placeholder as the data-model library).
    void Install();

    std::optional<plat::test::TempRoot> m_root;
    std::wstring m_printer;
    fs::path m_folder;
    plat::HMODULE m_placeholder { nullptr };
};

// Runs this test program again as "qelkpx2dp" beside the logging library (level 3), with
// QEL_ACCOUNTING_CHILD set, running only `test`; returns the log lines (" <caller> message").
std::vector<std::string> ChildLogLines(const std::string& test);
// True in that second run.
bool IsChildRun();

} // namespace acctest
