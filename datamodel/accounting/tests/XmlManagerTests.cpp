// The accounting XML managers: loading documents into fields, submission modes, the ticket
// encoding, and the field values stored per printer.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "AccountingTestSupport.h"
#include "accounting/AccountConsoleConfigurationXmlManager.h"
#include "accounting/AccountConsoleDialogXmlManager.h"
#include "accounting/AccountLogicXmlManager.h"
#include "accounting/AccountingExceptions.h"
#include "accounting/AccountingLimits.h"
#include "plat/Administrator.h"
#include "plat/DebugOutput.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "registry/RegistryAccountService.h"

using namespace acctest;
using namespace vexa;

namespace {

// Builds owned strings, so that EXPECT_EQ compares the text of the ids, their order and any
// repeats.
std::vector<std::wstring> Ids(const FieldIdList& list)
{
    return std::vector<std::wstring>(list.begin(), list.end());
}

// Puts same and separate into the supported attributes and separateContent, which may be empty,
// inside the inseparatefile element. The arguments are pasted in unescaped, so they must already
// be valid XML.
std::string Ticket(const std::string& same, const std::string& separate, const std::string& separateContent,
    const std::string& settingLength = "80")
{
    return "<ticket><qjt><setting name=\"Account\" xpath=\"/t/a\" maxlength=\"" + settingLength + "\"/></qjt>"
           "<submission><insamefile supported=\"" + same + "\"/><inseparatefile supported=\"" + separate + "\">"
        + separateContent + "</inseparatefile></submission></ticket>";
}

// Both parts are needed for a ticket encoding: TicketEncodingOfTheSeparateJob leaves out one at a
// time, and each time the load fails.
const std::string kSeparate = "<accountprefix>@@</accountprefix><jobname maxlength=\"20\"/>";
const std::string kText = "<metadata type=\"text\"/>";

// Adds nothing to AccountingTest; it gives these tests a suite name of their own.
class XmlManagerTest : public AccountingTest { };

} // namespace

TEST_F(XmlManagerTest, LoadsTheFixtureDocument)
{
    AccountLogicXmlManager manager;
    manager.Load(Wide(kFixtures / "accountlogic.xml").c_str());
    EXPECT_TRUE(manager.IsLoaded());
    EXPECT_EQ(manager.GetSubmissionMode(), 3);
    ITicketEncoding* encoding = manager.GetTicketEncoding();
    EXPECT_EQ(encoding->GetSettingMaxLength(), 64);
    EXPECT_EQ(encoding->GetJobNameMaxLength(), 32);
    EXPECT_STREQ(encoding->GetSettingXPath(), L"/job/accounting/info");
    EXPECT_STREQ(encoding->GetSettingName(), L"AccountInfo");
    EXPECT_STREQ(encoding->GetAccountPrefix(), L"ACCT-");

    // The full list includes dependent fields: task and projectpin stand here but are missing from
    // the top-level list checked next.
    EXPECT_EQ(Ids(manager.GetFieldIds()), (std::vector<std::wstring> { L"account", L"notes", L"project", L"task",
                                              L"department", L"pin", L"projectpin", L"session" }));
    EXPECT_EQ(Ids(manager.GetTopLevelFieldIds()),
        (std::vector<std::wstring> { L"account", L"notes", L"project", L"department", L"pin", L"session" }));
    // Being required does not depend on the level: task is in this list although it is not a
    // top-level field.
    EXPECT_EQ(Ids(manager.GetAlwaysRequiredFieldIds()), (std::vector<std::wstring> { L"account", L"task" }));
    EXPECT_TRUE(manager.HasClearFields());
    EXPECT_STREQ(manager.GetField(L"task")->GetCaption(), L"Task");
    // Look-up goes by id and is case-sensitive. "Task" is the caption of this field, not its id.
    EXPECT_THROW(manager.GetField(L"Task"), FieldNotFound);

    // The answer stays true while at least one required field is empty. With account filled, task
    // still keeps it true; filling project changes nothing by itself, and only the value for task
    // turns the answer to false.
    EXPECT_TRUE(manager.IsAlwaysRequiredFieldEmpty());
    manager.GetField(L"account")->SetCurrentValue(L"4711");
    EXPECT_TRUE(manager.IsAlwaysRequiredFieldEmpty());
    manager.GetField(L"project")->SetCurrentValue(L"Bridge");
    manager.GetField(L"task")->SetCurrentValue(L"Survey");
    EXPECT_FALSE(manager.IsAlwaysRequiredFieldEmpty());
    manager.GetField(L"department")->SetCurrentValue(L"d2");
    manager.GetField(L"projectpin")->SetCurrentValue(L"br\u00fccke");
    // The list leaves out account and task because they are required, and notes, pin and session
    // because they have no value.
    EXPECT_EQ(Ids(manager.GetFilledOptionalFieldIds()),
        (std::vector<std::wstring> { L"project", L"department", L"projectpin" }));

    manager.Clear();
    EXPECT_EQ(manager.GetSubmissionMode(), 0);
    EXPECT_TRUE(manager.GetFieldIds().empty());
    EXPECT_FALSE(manager.HasClearFields());
    EXPECT_THROW(manager.GetField(L"account"), FieldNotFound);
    EXPECT_THROW(manager.GetTicketEncoding(), InvalidTicketEncoding);
    // With no fields left there is no required one that could be empty, so false also comes from a
    // cleared manager. It does not prove that a document is loaded and filled in.
    EXPECT_FALSE(manager.IsAlwaysRequiredFieldEmpty());
}

TEST_F(XmlManagerTest, SubmissionModes)
{
    // "embedded" gives mode 4 whatever the separate flag says. Otherwise a supported separate file
    // gives 3, even beside "simple"; "simple" alone gives 2, and a document that supports neither
    // is refused.
    struct Row {
        const char* same;
        const char* separate;
        int mode; // 0: the document is refused
    } rows[] = {
        { "false", "false", 0 },
        { "false", "true", 3 },
        { "simple", "true", 3 },
        { "simple", "false", 2 },
        { "embedded", "false", 4 },
        { "embedded", "true", 4 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.same) + "/" + r.separate);
        AccountLogicXmlManager manager;
        // The separate content is the same in every row, so the two flags alone decide the
        // outcome. The fields argument is empty, which does not keep a document from loading.
        const std::wstring path = Document("modes.xml", AccountLogic(Ticket(r.same, r.separate, kSeparate), ""));
        if (r.mode == 0) {
            EXPECT_THROW(manager.Load(path.c_str()), InvalidAccountLogicXmlFile);
            EXPECT_FALSE(manager.IsLoaded());
            continue;
        }
        manager.Load(path.c_str());
        EXPECT_EQ(manager.GetSubmissionMode(), r.mode);
        // The encoding exists in mode 3 only. The embedded/true row carries the same prefix and
        // job name in its document, yet asking for the encoding throws because mode 4 won.
        if (r.mode == 3)
            EXPECT_STREQ(manager.GetTicketEncoding()->GetAccountPrefix(), L"@@");
        else
            EXPECT_THROW(manager.GetTicketEncoding(), InvalidTicketEncoding);
    }
}

TEST_F(XmlManagerTest, TicketEncodingOfTheSeparateJob)
{
    // A length must be a signed decimal int from the first character to the last: "+12" gives 12,
    // while "12 " fails on its blank, "0x10" on its x, and 2147483648 is one more than a 32-bit
    // int can hold. Negative lengths are accepted, as the -3 shows, so the markers for failure lie
    // well away from the lengths used here.
    struct Row {
        const char* name;
        std::string settingLength;
        std::string separateContent;
        int settingMax; // -1000: InvalidTicketEncoding; -2000: the document is refused
        int jobNameMax;
    } rows[] = {
        { "plain", "80", kSeparate, 80, 20 },
        { "leading plus and minus", "+12", "<accountprefix/><jobname maxlength=\"-3\"/>", 12, -3 },
        { "trailing blank", "12 ", kSeparate, -1000, 0 },
        { "empty", "", kSeparate, -1000, 0 },
        { "beyond int", "2147483648", kSeparate, -1000, 0 },
        { "job name length not a number", "80", "<accountprefix/><jobname maxlength=\"0x10\"/>", -1000, 0 },
        { "no job name", "80", "<accountprefix>p</accountprefix>", -1000, 0 },
        { "no account prefix", "80", "<jobname maxlength=\"20\"/>", -2000, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AccountLogicXmlManager manager;
        // The flags false/true select mode 3, the mode that has an encoding to read. The one valid
        // field lets the checks after a failed load show that no field is left behind.
        const std::wstring path = Document("ticket.xml", AccountLogic(Ticket("false", "true", r.separateContent,
            r.settingLength), "<fields>" + FieldItem("a", "text", "no", kText) + "</fields>"));
        if (r.settingMax == -1000) {
            EXPECT_THROW(manager.Load(path.c_str()), InvalidTicketEncoding);
        } else if (r.settingMax == -2000) {
            // EXPECT_THROW also accepts classes derived from the one it names, so it could not
            // tell the two failures apart. Here InvalidTicketEncoding is caught first and fails
            // the row; any other AccountLogicXmlManagerFailure passes it.
            try {
                manager.Load(path.c_str());
                ADD_FAILURE() << "loaded";
            } catch (const InvalidTicketEncoding&) {
                ADD_FAILURE() << "taken for a missing encoding";
            } catch (const AccountLogicXmlManagerFailure&) {
            }
        } else {
            manager.Load(path.c_str());
            EXPECT_EQ(manager.GetTicketEncoding()->GetSettingMaxLength(), r.settingMax);
            EXPECT_EQ(manager.GetTicketEncoding()->GetJobNameMaxLength(), r.jobNameMax);
            continue;
        }
        // Only the rows whose load threw get here. A failed load must leave the manager empty, not
        // partly filled with what was read before the error.
        EXPECT_FALSE(manager.IsLoaded());
        EXPECT_EQ(manager.GetSubmissionMode(), 0);
        EXPECT_TRUE(manager.GetFieldIds().empty());
    }
}

TEST_F(XmlManagerTest, FilingFieldsByTheirDependencies)
{
    // Fields are filed in document order, and a parent must come before its dependents. "late"
    // names twin before any twin has been read, so it is dropped without an error; "child" comes
    // after the first twin and is filed under it.
    const std::string fields = "<fields>" + FieldItem("late", "text", "no", kText, " dependsfield=\"twin\"")
        + FieldItem("twin", "text", "always", kText) + FieldItem("child", "text", "always", kText, " dependsfield=\"twin\"")
        + "<field id=\"twin\" type=\"textarea\" required=\"no\"><caption>Second twin</caption>" + kText + "</field>"
        + FieldItem("grandchild", "text", "no", kText, " dependsfield=\"child\"") + "</fields>";
    AccountLogicXmlManager manager;
    manager.Load(Document("tree.xml", AccountLogic(Ticket("simple", "false", ""), fields)).c_str());
    // The grandchild's parent hangs under the twin that the later one replaced: out of reach, so
    // the grandchild joins nothing.
    EXPECT_EQ(Ids(manager.GetFieldIds()), (std::vector<std::wstring> { L"twin", L"child", L"twin" }));
    // Both twins stay in the lists, since replacing a field in the map does not remove its earlier
    // list entry.
    EXPECT_EQ(Ids(manager.GetTopLevelFieldIds()), (std::vector<std::wstring> { L"twin", L"twin" }));
    // This twin is the earlier one: it was declared as always required, the later one was not.
    EXPECT_EQ(Ids(manager.GetAlwaysRequiredFieldIds()), (std::vector<std::wstring> { L"twin", L"child" }));
    EXPECT_STREQ(manager.GetField(L"twin")->GetCaption(), L"Second twin"); // the map keeps the later field
    EXPECT_THROW(manager.GetField(L"late"), FieldNotFound);
    // The earlier twin is unreachable, but the lists that point into it stay readable.
    EXPECT_STREQ(manager.GetFieldIds()[0], L"twin");
    // An id taken from the lists is no promise that GetField finds it. The search goes through the
    // fields that can be reached from the map, and child hangs under the replaced twin.
    EXPECT_THROW(manager.GetField(L"child"), FieldNotFound);

    // A chain of dependent fields deeper than the bound stops at the bound.
    const auto id = [](int n) {
        std::string text(1, 'f');
        text += std::to_string(n);
        return text;
    };
    // Builds f0 to f69, each field depending on the one before, so every field adds one level.
    std::string chain = FieldItem("f0", "text", "no", kText);
    for (int i = 1; i < 70; ++i) {
        std::string depends = " dependsfield=\"";
        depends += id(i - 1);
        depends += '"';
        chain += FieldItem(id(i), "text", "no", kText, depends);
    }
    // Loading again replaces the fields of the previous document; otherwise the count below would
    // include them.
    manager.Load(Document("chain.xml", AccountLogic(Ticket("simple", "false", ""), "<fields>" + chain + "</fields>")).c_str());
    // f0 counts as the first level. Deeper fields are left out without an exception, so the count
    // equals the bound. The chain of 70 has to stay longer than MaxFieldDepth, or this no longer
    // exercises the limit.
    EXPECT_EQ(manager.GetFieldIds().size(), static_cast<std::size_t>(accounting_limits::MaxFieldDepth));
}

TEST_F(XmlManagerTest, DocumentsThatCannotBeLoaded)
{
    // The padding comment alone has MaxDocumentBytes characters, so with the markup around it the
    // document exceeds the bound whatever its value is.
    const std::string big = AccountLogic("", "<fields>" + FieldItem("a", "text", "no", kText) + "</fields><!--"
        + std::string(accounting_limits::MaxDocumentBytes, 'x') + "-->");
    // All documents are written while this array is initialised, before the first row runs, so
    // each needs its own file name.
    struct Row {
        const char* name;
        std::wstring path;
    } rows[] = {
        { "missing file", Wide(tmp() / "none.xml") },
        { "not XML", Document("bad.xml", "<accountlogic><fields>") },
        { "another document", Document("other.xml", "<configuration/>") },
        { "entity declarations", Document("dtd.xml", "<!DOCTYPE accountlogic [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                                     "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><accountlogic/>") },
        { "larger than the bound", Document("big.xml", big) },
        { "field out of order", Document("order.xml", AccountLogic("", "<fields><field id=\"a\" type=\"text\" "
                                                                       "required=\"no\"><metadata type=\"text\"/>"
                                                                       "<caption/></field></fields>")) },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        AccountLogicXmlManager logic;
        // A good document is loaded first, so that the checks after the failure prove the old mode
        // and fields were dropped and not merely never set.
        logic.Load(Wide(kFixtures / "accountlogic.xml").c_str());
        EXPECT_THROW(logic.Load(r.path.c_str()), AccountLogicXmlManagerFailure);
        EXPECT_FALSE(logic.IsLoaded());
        EXPECT_EQ(logic.GetSubmissionMode(), 0);
        EXPECT_TRUE(logic.GetFieldIds().empty());
        AccountConsoleDialogXmlManager dialog;
        EXPECT_THROW(dialog.Load(r.path.c_str()), AccountLogicXmlManagerFailure);
        AccountConsoleConfigurationXmlManager configuration;
        EXPECT_THROW(configuration.Load(r.path.c_str()), AccountLogicXmlManagerFailure);
        EXPECT_FALSE(configuration.IsLoaded());
    }
    // Read through a link planted in the file's place: refused.
    fs::create_symlink(kFixtures / "accountlogic.xml", tmp() / "link.xml");
    AccountLogicXmlManager manager;
    // The link points to the fixture that loads elsewhere in this test, so the link itself is the
    // reason for the refusal, not the content.
    EXPECT_THROW(manager.Load(Wide(tmp() / "link.xml").c_str()), AccountLogicXmlManagerFailure);
    // The same document without a ticket is of no use to the account-logic manager.
    EXPECT_THROW(manager.Load(Wide(kFixtures / "console-dialog.xml").c_str()), InvalidAccountLogicXmlFile);
}

TEST_F(XmlManagerTest, ConsoleManagers)
{
    AccountConsoleConfigurationXmlManager configuration;
    configuration.Load(Wide(kFixtures / "console-configuration.xml").c_str());
    EXPECT_EQ(configuration.GetSubmissionMode(), 4);
    EXPECT_TRUE(configuration.IsLoaded());
    // A configuration document supplies a mode but no fields.
    EXPECT_TRUE(configuration.GetFieldIds().empty());
    const std::string notValidated = "<configuration><printsystem><type/></printsystem><dialog><version>1</version>"
                                     "</dialog><logdata><version>1</version></logdata><printjob><validation>false"
                                     "</validation></printjob></configuration>";
    configuration.Load(Document("configuration.xml", notValidated).c_str());
    // A configuration with validation set to false is read without an exception but does not count
    // as loaded. Callers must ask IsLoaded; neither the missing exception nor the mode, which is
    // still 4, tells them.
    EXPECT_FALSE(configuration.IsLoaded());
    EXPECT_EQ(configuration.GetSubmissionMode(), 4);

    AccountConsoleDialogXmlManager dialog;
    dialog.Load(Wide(kFixtures / "console-dialog.xml").c_str());
    EXPECT_EQ(Ids(dialog.GetFieldIds()), (std::vector<std::wstring> { L"user", L"costcentre", L"comment" }));
    EXPECT_EQ(dialog.GetSubmissionMode(), 0);
    // For the dialog manager IsLoaded is false and the mode 0 even after a successful load, so its
    // fields are the sign that a document was read.
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_TRUE(dialog.HasClearFields());
    // The dialog manager reads the fields of a full account-logic document and ignores its ticket.
    dialog.Load(Wide(kFixtures / "accountlogic.xml").c_str());
    // These are the eight fields the account-logic manager finds in the same fixture; the three of
    // the previous document are gone.
    EXPECT_EQ(dialog.GetFieldIds().size(), 8u);
    EXPECT_THROW(dialog.GetTicketEncoding(), InvalidTicketEncoding);
}

TEST_F(XmlManagerTest, LineBreakEncoding)
{
    // Only the pair CR LF is encoded, and a lone CR or LF stays as it is. In the fourth row the
    // first CR is followed by another CR and is kept, the second CR forms a pair with the LF after
    // it, and the last LF is kept.
    struct Row {
        std::wstring text;
        std::wstring encoded;
    } rows[] = {
        { L"one\r\ntwo\r\nthree", L"one&#xD;&#xA;two&#xD;&#xA;three" },
        { L"\r\n\r\n", L"&#xD;&#xA;&#xD;&#xA;" },
        { L"lone\rcr and lone\nlf", L"lone\rcr and lone\nlf" },
        { L"\r\r\n\n", L"\r&#xD;&#xA;\n" },
        { L"", L"" },
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AccountingXmlManager::EncodeLineBreaks(r.text), r.encoded);
        // Decoding must give back the exact text, because values are encoded when stored and
        // decoded when restored.
        EXPECT_EQ(AccountingXmlManager::DecodeLineBreaks(r.encoded), r.text);
    }
}

TEST_F(XmlManagerTest, StoresAndRestoresValuesPerPrinter)
{
    {
        // The block ends the manager and its service before anything is read back, so the values
        // restored below can only come from the registry.
        AccountLogicXmlManager manager;
        manager.Load(Wide(kFixtures / "accountlogic.xml").c_str());
        manager.GetField(L"account")->SetCurrentValue(L"4711");
        manager.GetField(L"notes")->SetCurrentValue(L"first line\r\nsecond line\r\n & <more>");
        // A choice can be set by its id: p1 is read back further down as its caption, Bridge.
        manager.GetField(L"project")->SetCurrentValue(L"p1");
        manager.GetField(L"task")->SetCurrentValue(L"Survey");
        manager.GetField(L"pin")->SetCurrentValue(L"1234");
        manager.GetField(L"session")->SetCurrentValue(L"temporary");
        RegistryAccountService service(printer().c_str(), nullptr);
        manager.StoreValuesToRegistry(service);
    }
    const auto stored = StoredValue();
    // A fatal check, since the lines below dereference the value.
    ASSERT_TRUE(stored);
    // Passwords and fields with a clear attribute are not stored; line breaks are encoded.
    EXPECT_NE(stored->find("<caption>4711</caption>"), std::string::npos);
    // Two encodings lie on top of each other. The line break first becomes character references as
    // plain text, then writing the XML escapes their ampersands, so a parser returns the
    // references as text and does not turn them into line breaks itself.
    EXPECT_NE(stored->find("first line&amp;#xD;&amp;#xA;second line&amp;#xD;&amp;#xA; &amp; &lt;more&gt;"),
        std::string::npos) << *stored;
    EXPECT_EQ(stored->find("1234"), std::string::npos);
    EXPECT_EQ(stored->find("temporary"), std::string::npos);
    EXPECT_EQ(stored->compare(0, 5, "<?xml"), 0);
    WriteFile(tmp() / "stored.xml", *stored);
    EXPECT_TRUE(ValidatesAgainst(tmp() / "stored.xml", "AccountLogic.xsd"));
    // The stored fields keep the order of the document. department was never set and has no entry.
    const std::string order = plat::test::CaptureShell("xmllint --xpath '//field/@id' " + (tmp() / "stored.xml").string());
    EXPECT_EQ(order, " id=\"account\"\n id=\"notes\"\n id=\"project\"\n id=\"task\"\n");

    AccountLogicXmlManager restored;
    restored.Load(Wide(kFixtures / "accountlogic.xml").c_str());
    RegistryAccountService service(printer().c_str(), nullptr);
    // The document must be loaded first: the stored values are put into fields that already exist,
    // matched by id.
    restored.setCurrentValuesFromRegistry(service);
    EXPECT_STREQ(restored.GetField(L"account")->GetCurrentValue(), L"4711");
    EXPECT_STREQ(restored.GetField(L"notes")->GetCurrentValue(), L"first line\r\nsecond line\r\n & <more>");
    EXPECT_STREQ(restored.GetField(L"project")->GetCurrentValue(), L"Bridge");
    EXPECT_STREQ(restored.GetField(L"task")->GetCurrentValue(), L"Survey");
    EXPECT_TRUE(restored.GetField(L"pin")->IsEmpty());
    // Both required fields, account and task, came back from the registry, so nothing required is
    // missing.
    EXPECT_FALSE(restored.IsAlwaysRequiredFieldEmpty());
    // The restored values are the remembered ones.
    restored.GetField(L"account")->SetCurrentValue(L"0815");
    restored.RestoreValues();
    EXPECT_STREQ(restored.GetField(L"account")->GetCurrentValue(), L"4711");
    restored.GetField(L"account")->SetCurrentValue(L"0815");
    // RestoreValues goes back to the remembered values, and CommitValues makes the current ones
    // the remembered ones. Without the commit 0815 fell back to 4711; after it 0815 survives the
    // restore.
    restored.CommitValues();
    restored.RestoreValues();
    EXPECT_STREQ(restored.GetField(L"account")->GetCurrentValue(), L"0815");
}

TEST_F(XmlManagerTest, RestoreSkipsWhatNoLongerFits)
{
    const std::string item = "<field id=\"%s\" type=\"text\" required=\"no\"><caption>%v</caption>"
                             "<metadata type=\"text\"/></field>";
    // Works on a copy, so item can serve the next call. Both marks must be present, since replace
    // throws std::out_of_range when find returns npos.
    auto field = [&](const std::string& id, const std::string& value) {
        std::string text = item;
        text.replace(text.find("%s"), 2, id);
        text.replace(text.find("%v"), 2, value);
        return text;
    };
    // A single entry that does not fit is skipped and the others are still restored: Zeppelin
    // leaves project empty, but account becomes 1. A document that is refused as a whole, for its
    // syntax, root element or size, restores nothing, even if it holds a usable account entry.
    struct Row {
        const char* name;
        std::string stored; // empty: nothing stored
        const wchar_t* account;
        const wchar_t* project;
    } rows[] = {
        { "nothing stored yet", "", L"", L"" },
        { "a choice that is gone", "<fieldsType>" + field("account", "1") + field("project", "Zeppelin")
                + "</fieldsType>", L"1", L"" },
        { "a field that is gone", "<fieldsType>" + field("gone", "x") + field("project", "p2") + "</fieldsType>",
            L"", L"Tunnel" },
        { "not XML", "<fieldsType><field", L"", L"" },
        { "another document", "<fields>" + field("account", "1") + "</fields>", L"", L"" },
        { "larger than the bound", "<fieldsType>" + field("account", "1") + "<!--"
                + std::string(accounting_limits::MaxDocumentBytes, 'x') + "--></fieldsType>", L"", L"" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        plat::RegKey key;
        ASSERT_EQ(key.Create(plat::HKEY_CURRENT_USER, L"Printers\\Information\\qPrint\\{7E2C-fixture}",
                      plat::KEY_ALL_ACCESS), plat::ERROR_SUCCESS);
        // The rows share one registry value, so the document of the previous row has to go first.
        // There may be none yet, and the result is not checked.
        key.DeleteValue(L"Accounting");
        if (!r.stored.empty())
            SetStoredValue(r.stored);
        AccountLogicXmlManager manager;
        manager.Load(Wide(kFixtures / "accountlogic.xml").c_str());
        plat::DebugOutputCapture debug;
        RegistryAccountService service(printer().c_str(), nullptr);
        // Stored data that is missing or unusable must not stop the caller; the fields are then
        // simply left empty.
        EXPECT_NO_THROW(manager.setCurrentValuesFromRegistry(service));
        EXPECT_STREQ(manager.GetField(L"account")->GetCurrentValue(), r.account);
        EXPECT_STREQ(manager.GetField(L"project")->GetCurrentValue(), r.project);
        EXPECT_EQ(manager.GetField(L"project")->IsEmpty(), std::wstring(r.project).empty());
        // Only a missing value takes the registry failure path with this exact log text. For the
        // other rows the check merely says that the output differs from it; they may log something
        // else.
        const bool registryFailure = r.stored.empty();
        EXPECT_EQ(debug.Joined() == L"\r\ncatch(RegistryOperationFailure& - setCurrentValuesFromRegistry\r\n)",
            registryFailure) << plat::ToUtf8(debug.Joined());
    }
}

TEST_F(XmlManagerTest, StoringAnEmptyManagerAndAFailedWrite)
{
    // This manager never loads a document and so has no fields. Storing it still writes a valid
    // document, a fieldsType root without children.
    AccountConsoleDialogXmlManager manager;
    RegistryAccountService service(printer().c_str(), nullptr);
    manager.StoreValuesToRegistry(service);
    const auto stored = StoredValue();
    ASSERT_TRUE(stored);
    WriteFile(tmp() / "empty.xml", *stored);
    EXPECT_TRUE(ValidatesAgainst(tmp() / "empty.xml", "AccountLogic.xsd"));
    EXPECT_EQ(plat::test::CaptureShell("xmllint --xpath 'count(/fieldsType/*)' " + (tmp() / "empty.xml").string()), "0\n");

    // Without its unique id the printer has no place for the values: the store fails.
    RemoveUniqueId();
    // A fatal failure inside a helper only returns from that helper. This check ends the test if
    // the id could not be removed.
    ASSERT_FALSE(HasFatalFailure());
    // Created after the removal, so this service never sees the printer with its id. The failure
    // is expected from the store, not from the constructor.
    RegistryAccountService orphan(printer().c_str(), nullptr);
    EXPECT_THROW(manager.StoreValuesToRegistry(orphan), AccountLogicXmlManagerFailure);
}
