// The accounting and print-password windows, run headless: rows that wait for their parent,
// refused values, the values stored on OK, close requests from another thread, the stored
// digest against sha512sum, and the windows' pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "DataModelFixture.h"
#include "GoldenPicture.h"
#include "ScriptedModal.h"
#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"
#include "accounting/AccountingExceptions.h"
#include "accountingwin/AccountingPresenter.h"
#include "accounting/IAccountingConfig.h"
#include "accountingwin/PasswordPrintPresenter.h"
#include "FakeAccounting.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/windows/Tooltip.h"
#include "device/IUserConfig.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "plat/Text.h"
#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"
#include "plat/mfc/AfxWnd.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "toolkit/windows/SettingsDialog.h"

namespace {

using namespace accounting_test;
namespace fs = std::filesystem;
// The folder name ends in a slash, so a picture's name is appended to it directly. It lies in the
// source tree, while the pictures taken during a run go to the temporary folder.
const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/accountingwin/tests/golden/";

using F = vexa::IField;

// project (list) <- task (mandatory list) <- note (text); project <- pin (password).
std::vector<FieldDefinition> ChainFields()
{
    // Each row gives name, type, requirement, parent and permitted values; an empty parent makes a
    // root and an empty list permits free text. Several tests rely on these names and values:
    // Harbour is refused as a project only because the list here holds just Bridge and Tunnel.
    return {
        { L"project", F::TypeEnum, F::RequiredNo, L"", { L"Bridge", L"Tunnel" } },
        { L"task", F::TypeEnum, F::RequiredAlways, L"project", { L"Design", L"Survey" } },
        { L"note", F::TypeText, F::RequiredNo, L"task", {} },
        { L"pin", F::TypePassword, F::RequiredNo, L"project", {} },
    };
}

// ---- running windows ----

using uitestkit::RunScripted;

// Drains the message queue three times rather than once, so that work one round leaves for a later
// one is also done before a script reads or pictures the window.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        plat::ui::PumpUntilIdle();
}

using uitestkit::FindControl;

// Clicks the OK button as a user does, so that its action decides.
void PressOk(plat::HWND window)
{
    // The window is brought to rest first, so the button is found and clicked where it finally
    // lies. A failed ASSERT here returns from this helper only; the calling script goes on, so it
    // still has to check the outcome itself.
    Pump();
    plat::HWND ok = FindControl(window, plat::IDOK);
    ASSERT_NE(ok, nullptr);
    uitestkit::ClickCentre(ok);
    Pump();
}

// The name serves twice: for the picture taken now and for the stored one it is compared with. It
// must therefore be unique among these tests, or one test's picture would overwrite another's in
// the temporary folder.
void ExpectGolden(plat::HWND window, const std::string& name)
{
    Pump();
    const std::string png = (fs::temp_directory_path() / ("qel_accounting_" + name + ".png")).string();
    uitestkit::ExpectGolden(window, png, kGoldens + name + ".png");
}

// The folder is made on the first call and is never deleted, so it stays valid for all tests and
// for whatever still reads texts while the process ends. The expected strings in the tests repeat
// these texts, with {0} filled in: warning1 becomes "At least 4 characters." A changed text has to
// be changed in both places.
ui_test::UiFolder& Folder()
{
    static ui_test::UiFolder* folder = [] {
        auto* made = new ui_test::UiFolder(true);
        const std::vector<std::pair<std::string, std::string>> texts {
            { "text.general.accounting", "Accounting" },
            { "text.accounting.complete.descr", "The accounting is complete." },
            { "text.accounting.incomplete", "Fill in the marked fields." },
            { "text.accounting.first.define", "First define" },
            { "text.accounting.cancel.print", "Cancel print" },
            { "text.general.ok", "OK" },
            { "text.general.cancel", "Cancel" },
            { "text.general.accounting.onDeviceFieldTypeMessage", "Entered at the printer" },
            { "text.general.accounting.clearFieldTypeMessage", "Entered for each job" },
            { "text.general.accounting.tooltip.mandatory", "Mandatory" },
            { "text.general.accounting.tooltip.invalid", "Invalid" },
            { "text.docBoxDestination.PASSWORD_PRINT", "Password print" },
            { "text.general.password", "Password" },
            { "text.general.error.communicationError", "Communication error" },
            { "text.general.password.warning1", "At least {0} characters." },
            { "text.general.password.warning2", "Allowed:" },
            { "text.general.error.cannotRetrieveAccountingConfiguration",
                "The accounting configuration of the printer {0} cannot be retrieved." },
        };
        made->WriteEveryLanguage(texts);
        return made;
    }();
    return *folder;
}

// GoogleTest runs an environment's SetUp before the first test, so the texts are in place before a
// fixture or a window asks for them.
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Folder(); }
};
// Registration happens while the globals are initialised, thus before the tests start. GoogleTest
// takes ownership of the environment and deletes it, so nothing here may delete it; the variable
// exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const g_folder = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

// Base of both groups of window tests. It gives each test the texts, a fresh toolkit, a clock
// under the test's control and a fixed colour mode, so that pictures and timed effects do not
// depend on the machine or on the test before.
class WindowTest : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        Folder();
        ToolkitTest::SetUp();
        // Time stands still unless a test moves it with AdvanceClock, as the tooltip test does;
        // without this, timed behaviour would depend on how fast the machine runs.
        plat::ui::UseVirtualClock(1000);
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    }
    void TearDown() override
    {
        // The shared text manager goes before the toolkit is taken down, so the next test starts
        // with a new instance instead of one left over from this test.
        ResourceManager::DestroyInstance();
        ToolkitTest::TearDown();
    }
};

// ---- accounting ----

class Accounting : public WindowTest {
protected:
    // Gives a presenter whose rows exist but whose window is not running, which is enough to apply
    // values and read statuses. It points at the fixture's config, so it must not outlive the
    // test.
    std::unique_ptr<AccountingPresenter> Make(bool jobMode, bool completionRequired = false)
    {
        auto presenter = std::make_unique<AccountingPresenter>(
            &config, jobMode, completionRequired, L"Accounting", 0, nullptr, nullptr);
        presenter->Build();
        return presenter;
    }
    int Status(AccountingPresenter& p, const wchar_t* name) { return p.GetView().GetStatus(name); }
    // The component is used without a null check, so the name must belong to a field that got a
    // row; a field of an unsupported type has none.
    bool Enabled(AccountingPresenter& p, const wchar_t* name) { return p.GetView().GetComponent(name)->IsEnabled(); }

    // GoogleTest makes a new fixture object for each test, so values and store counts start afresh
    // every time.
    FakeConfig config { ChainFields() };
};

// A configuration that names a field it does not have: the communication error opens centred on
// the window the accounting window opens from, not at the screen's corner.
TEST_F(Accounting, ConfigurationErrorIsCentredOnTheWindowItOpensFrom)
{
    // The missing field makes Build open the communication error as a modal box. That is why Build
    // is called below from inside the opener's own modal run, where there is a visible window to
    // centre on.
    config.AddMissingRoot(L"ghost");
    qelan::StackedSettingsDialog opener(
        0, 0, L"Preferences", 0, L"Preferences", plat::RECT {}, plat::RECT {}, nullptr, true);
    opener.SetButtonBarVisible(true);
    plat::RECT openerRect {}, warningRect {};
    std::wstring title;
    RunScripted([&] { return opener.ShowModal(); },
        [&](plat::HWND active) {
            // The opener is moved off the origin; otherwise a box placed at the screen's corner
            // could be hard to tell from one centred on its owner.
            plat::SetWindowPos(active, nullptr, 300, 250, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
            plat::GetWindowRect(active, &openerRect);
            // Has to exist before Build is called: Build does not return until the box is closed,
            // so the script that reads the box and lets it end must already be waiting. Place and
            // title are copied out because the box is gone afterwards.
            uitestkit::ScriptedModal warning([&](plat::HWND box) {
                plat::GetWindowRect(box, &warningRect);
                title = plat::mfc::CWnd::FromHandle(box)->GetWindowText();
            });
            AccountingPresenter presenter(&config, false, false, L"Accounting", 0, nullptr, &opener);
            presenter.Build();
        });
    EXPECT_EQ(title, L"Communication error");
    const auto centre = [](const plat::RECT& r) {
        return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    };
    // Guards the comparisons below. Had the script not run, both rectangles would still be all
    // zero, their centres would agree and the checks would pass without testing anything.
    ASSERT_GT(openerRect.right, openerRect.left);
    // One pixel of difference is accepted because halving an odd sum rounds: edges 0 and 101 give
    // 50, not 50.5.
    EXPECT_LE(std::abs(centre(warningRect).x - centre(openerRect).x), 1)
        << warningRect.left << "," << warningRect.top << " on " << openerRect.left << "," << openerRect.top;
    EXPECT_LE(std::abs(centre(warningRect).y - centre(openerRect).y), 1)
        << warningRect.left << "," << warningRect.top << " on " << openerRect.left << "," << openerRect.top;
}

// A print job's accounting window has no owner: nothing places it, it opens where its window
// is made (the screen's origin).
TEST_F(Accounting, JobWindowWithoutOwnerOpensWhereItIsMade)
{
    AccountingPresenter p(&config, true, false, L"Accounting - Plans.pdf", 0, nullptr, nullptr);
    plat::RECT shown {};
    RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND window) {
            Pump();
            plat::GetWindowRect(window, &shown);
        });
    // The rectangle starts as all zero, which is also the expected position. Only its width proves
    // that the window was really measured.
    ASSERT_GT(shown.right, shown.left);
    EXPECT_EQ(shown.left, 0);
    EXPECT_EQ(shown.top, 0);
}

TEST_F(Accounting, DependentRowsWaitUntilTheirParentHoldsAnAcceptedValue)
{
    auto p = Make(true);
    // Nothing chosen: the whole subtree waits, the mandatory task keeps its marker code first.
    for (const wchar_t* name : { L"task", L"note", L"pin" }) {
        EXPECT_EQ(Status(*p, name), AccountingPresenter::Waiting) << name;
        EXPECT_FALSE(Enabled(*p, name)) << name;
    }
    EXPECT_TRUE(Enabled(*p, L"project"));
    EXPECT_EQ(p->GetView().GetHeaderText(), L"Fill in the marked fields.");

    // The steps run in order on one presenter, and each starts from the state the one before left
    // behind, so they cannot be reordered or dropped singly.
    struct Step {
        const wchar_t* field;
        const wchar_t* value;
        int task, note, pin; // expected statuses afterwards
    };
    // Bridge frees the task and the pin, but the note still waits because the task is empty;
    // Design then frees the note. Harbour is not in the project's list, so it is refused, the
    // project becomes empty and the whole subtree waits again.
    const Step steps[] = {
        { L"project", L"Bridge", AccountingPresenter::MandatoryMissing, AccountingPresenter::Waiting,
            AccountingPresenter::Accepted },
        { L"task", L"Design", AccountingPresenter::Mandatory, AccountingPresenter::Accepted,
            AccountingPresenter::Accepted },
        // A refused parent value and an emptied parent: everything below waits again.
        { L"project", L"Harbour", AccountingPresenter::Waiting, AccountingPresenter::Waiting,
            AccountingPresenter::Waiting },
        // The task kept its value while it waited: it shows again, and its dependent follows.
        { L"project", L"Tunnel", AccountingPresenter::Mandatory, AccountingPresenter::Accepted,
            AccountingPresenter::Accepted },
        { L"project", L"", AccountingPresenter::Waiting, AccountingPresenter::Waiting, AccountingPresenter::Waiting },
    };
    for (const Step& s : steps) {
        p->ApplyFieldValue(s.field, s.value);
        SCOPED_TRACE(std::wstring(s.field) + L"=" + s.value);
        EXPECT_EQ(Status(*p, L"task"), s.task);
        EXPECT_EQ(Status(*p, L"note"), s.note);
        EXPECT_EQ(Status(*p, L"pin"), s.pin);
        EXPECT_EQ(Enabled(*p, L"task"), s.task != AccountingPresenter::Waiting);
        EXPECT_EQ(Enabled(*p, L"note"), s.note != AccountingPresenter::Waiting);
    }
    // The project is empty again after the last step, yet it is accepted, because it is optional
    // and has no parent to wait for.
    EXPECT_EQ(Status(*p, L"project"), AccountingPresenter::Accepted);
    // The waiting list row tells which field comes first; the refused value left the list empty.
    auto* task = dynamic_cast<qelan::IStatefulWidget<qelan::ItemList>*>(p->GetView().GetComponent(L"task"));
    // The row's value is read through its list interface. While it waits, its first entry is the
    // hint, made of the "First define" text, a colon and the caption of the parent, here "Cap
    // project".
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->GetValue().empty());
    EXPECT_EQ(task->GetValue().front().text, L"First define: Cap project");
}

TEST_F(Accounting, AppliedValuesGiveTheStatusOfTheirRow)
{
    // An empty mandatory field is rejected only in job mode; outside a job it keeps the plain
    // mandatory status and passes. A value outside the list is refused in both modes, and the
    // requirement only decides which of the two invalid statuses it gets.
    struct Case {
        int required;
        bool jobMode;
        const wchar_t* value;
        int status;
        bool rejected;
    };
    const Case cases[] = {
        { F::RequiredAlways, true, L"", AccountingPresenter::MandatoryMissing, true },
        { F::RequiredAlways, false, L"", AccountingPresenter::Mandatory, false },
        { F::RequiredAlways, true, L"Red", AccountingPresenter::Mandatory, false },
        { F::RequiredAlways, true, L"Blue", AccountingPresenter::MandatoryInvalid, true },
        { F::RequiredNo, true, L"Red", AccountingPresenter::Accepted, false },
        { F::RequiredNo, false, L"Blue", AccountingPresenter::OptionalInvalid, true },
    };
    for (const Case& c : cases) {
        FakeConfig one({ { L"colour", F::TypeText, c.required, L"", { L"Red", L"Green" } } });
        // Starting from a valid value makes the effect visible: after a refused Blue the field
        // must be empty, which could not be told from "nothing happened" if it had been empty
        // before.
        one.Find(L"colour")->m_value = L"Green";
        AccountingPresenter p(&one, c.jobMode, false, L"Accounting", 0, nullptr, nullptr);
        p.Build();
        SCOPED_TRACE(std::wstring(c.value) + (c.jobMode ? L" in job" : L""));
        p.ApplyFieldValue(L"colour", c.value);
        EXPECT_EQ(p.GetView().GetStatus(L"colour"), c.status);
        EXPECT_EQ(p.IsLastEntryRejected(), c.rejected);
        // A refused value leaves the field and its box empty.
        const bool refused
            = c.status == AccountingPresenter::MandatoryInvalid || c.status == AccountingPresenter::OptionalInvalid;
        // MandatoryMissing is not counted as refused here although the entry is rejected: the
        // value applied was itself empty, so comparing with it already expects an empty field.
        EXPECT_EQ(std::wstring(one.Find(L"colour")->GetCurrentValue()), refused ? L"" : c.value);
        auto* box = dynamic_cast<qelan::IStatefulWidget<std::wstring>*>(p.GetView().GetComponent(L"colour"));
        ASSERT_NE(box, nullptr);
        if (refused) {
            EXPECT_EQ(box->GetValue(), L"");
        }
    }
}

TEST_F(Accounting, EditBoxHandsOverTextsUpTo255CharactersOnLeaving)
{
    FakeConfig one({ { L"ref", F::TypeText, F::RequiredNo, L"", {} } });
    AccountingPresenter p(&one, true, false, L"Accounting", 0, nullptr, nullptr);
    p.Build();
    // The callback is called directly, without a box, so the source is null and only the event's
    // new text and reason count.
    AccountingEditBoxCallback callback(&p, L"ref");
    struct Case {
        std::size_t length;
        int reason;
        int answer;
        bool applied;
    };
    // 255 characters pass and 256 are answered with 2 and not applied. Reasons 2 and 3 hand the
    // text over; reason 1, which the password tests use for typing, answers 0 but leaves the field
    // alone.
    const Case cases[] = { { 255, 2, 0, true }, { 256, 2, 2, false }, { 10, 3, 0, true }, { 12, 1, 0, false } };
    for (const Case& c : cases) {
        // Without this the 255 characters of the first case would still be in the field when the
        // refused 256 are checked for having left nothing.
        one.Find(L"ref")->m_value.clear();
        qelan::ChangeEvent<std::wstring> event { L"", std::wstring(c.length, L'x'), c.reason };
        EXPECT_EQ(callback.Execute(nullptr, &event), c.answer) << c.length;
        EXPECT_EQ(one.Find(L"ref")->m_value.size(), c.applied ? c.length : 0u) << c.length;
    }
}

TEST_F(Accounting, ListRowsApplyTheEntryPicked)
{
    auto p = Make(true);
    // The callback gets the permitted entries itself and finds the picked one among them; the pick
    // below reaches the configuration as the text Tunnel.
    AccountingComboBoxCallback callback(
        p.get(), L"project", AccountingComboBoxCallback::Entries({ L"Bridge", L"Tunnel" }));
    qelan::ChangeEvent<qelan::ItemList> pick { {}, { qelan::Item(2, 0, L"Tunnel", true) } };
    EXPECT_EQ(callback.Execute(nullptr, &pick), 0);
    EXPECT_STREQ(config.Find(L"project")->GetCurrentValue(), L"Tunnel");
    // Nothing matched before: refused and logged.
    AccountingComboBoxCallback fresh(p.get(), L"project", AccountingComboBoxCallback::Entries({ L"Bridge" }));
    qelan::ChangeEvent<qelan::ItemList> none { {}, {} };
    // The recorder must be in place before the call, since it has to catch the message logged
    // during it. An empty pick on a callback that has matched no entry answers 2, so no value can
    // be taken from it.
    ui_test::LogRecorder log;
    EXPECT_EQ(fresh.Execute(nullptr, &none), 2);
    EXPECT_TRUE(log.Has(L"Could not retrieve selected value. Behaviour beyond this point is undefined!"));
}

TEST_F(Accounting, OnDeviceAndClearFieldsAreReadOnly)
{
    struct Case {
        int required;
        bool clear;
        bool jobMode;
        bool readOnly;
    };
    // A field entered at the printer is read-only in both modes. A field with the clear mark is
    // read-only outside a job, where a value would not be kept, but can be edited inside one,
    // because it is entered anew for each job.
    const Case cases[] = {
        { F::RequiredOnDevice, false, true, true },
        { F::RequiredOnDevice, false, false, true },
        { F::RequiredNo, true, false, true },
        { F::RequiredNo, true, true, false },
    };
    for (const Case& c : cases) {
        FieldDefinition field { L"code", F::TypeText, c.required, L"", {} };
        field.clear = c.clear;
        FakeConfig one({ field });
        AccountingPresenter p(&one, c.jobMode, false, L"Accounting", 0, nullptr, nullptr);
        p.Build();
        EXPECT_EQ(p.GetView().GetStatus(L"code") == AccountingPresenter::ReadOnly, c.readOnly);
        EXPECT_EQ(p.GetView().GetComponent(L"code")->IsEnabled(), !c.readOnly);
    }
}

TEST_F(Accounting, UnsupportedTypeGetsNoRow)
{
    // Type 9 stands for a type the presenter has no row for. The ordinary field after it shows
    // that skipping one field does not stop the rest from being built.
    FakeConfig one({ { L"odd", 9, F::RequiredNo, L"", {} }, { L"ref", F::TypeText, F::RequiredNo, L"", {} } });
    ui_test::LogRecorder log;
    AccountingPresenter p(&one, true, false, L"Accounting", 0, nullptr, nullptr);
    p.Build();
    EXPECT_EQ(p.GetView().GetComponent(L"odd"), nullptr);
    EXPECT_NE(p.GetView().GetComponent(L"ref"), nullptr);
    // The whole list is compared, so exactly one message may be logged: a second one, for the
    // ordinary field or for a repeated attempt, would fail the test too.
    EXPECT_EQ(log.Messages(L"AccountingPresenter"),
        std::vector<std::wstring> { L"Unsupported field type - field not created." });
    EXPECT_EQ(p.GetView().GetHeaderText(), L"The accounting is complete.");
}

TEST_F(Accounting, JobOkStoresTheValuesAndCancelStoresNothing)
{
    for (bool ok : { true, false }) {
        FakeConfig one(ChainFields());
        AccountingPresenter p(&one, true, true, L"Accounting - Job", 0, nullptr, nullptr);
        // Both rounds apply the same values and differ only in the click. Without the click the
        // run ends with 1, as a cancel, and nothing is stored, so applying a value to a field is
        // not yet storing it.
        const int result = RunScripted([&] { return p.RunInJob(); },
            [&](plat::HWND window) {
                p.ApplyFieldValue(L"project", L"Bridge");
                p.ApplyFieldValue(L"task", L"Survey");
                if (ok)
                    PressOk(window);
            });
        EXPECT_EQ(result, ok ? 0 : 1);
        EXPECT_EQ(one.stores, ok ? 1 : 0);
        if (ok) {
            // The stored set holds every field, also the note and the pin that were never touched,
            // with empty values.
            EXPECT_EQ(one.stored,
                (std::map<std::wstring, std::wstring> {
                    { L"project", L"Bridge" }, { L"task", L"Survey" }, { L"note", L"" }, { L"pin", L"" } }));
        }
    }
}

TEST_F(Accounting, OkWaitsForMandatoryFieldsWhenCompletionIsRequired)
{
    AccountingPresenter p(&config, true, true, L"Accounting", 0, nullptr, nullptr);
    int result = RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND window) {
            // Nothing is chosen yet, so the task is still waiting for its project. Being mandatory
            // it blocks OK all the same; a waiting row is not excused.
            PressOk(window); // refused: the task is missing
            EXPECT_TRUE(plat::IsWindowVisible(window));
            p.ApplyFieldValue(L"project", L"Tunnel");
            p.ApplyFieldValue(L"task", L"Design");
            PressOk(window);
        });
    EXPECT_EQ(result, 0);
    // One store for two clicks shows that the refused OK wrote nothing.
    EXPECT_EQ(config.stores, 1);
}

// A printer that validates jobs but whose accounting could not be read: the window says so and
// OK keeps it open, whether completion is asked for (the accounting window of the job) or not
// (the one inside the soft proof); the job can only be cancelled.
TEST_F(Accounting, UnreadableAccountingRefusesOkAndSaysWhy)
{
    for (bool completionRequired : { true, false }) {
        SCOPED_TRACE(completionRequired ? "completion required" : "inside the soft proof");
        FakeConfig unreadable({});
        // This status, not the empty field list, marks the accounting as unreadable. The second
        // half of the test uses an equally empty list with the default status, and there OK goes
        // through.
        unreadable.downloadStatus = 1;
        AccountingPresenter p(&unreadable, true, completionRequired, L"Accounting - Plans.pdf", 0, nullptr, nullptr);
        bool stayed = false;
        const int result = RunScripted([&] { return p.RunInJob(); },
            [&](plat::HWND window) {
                // No printer name is available here, so the {0} of the text is gone and only one
                // blank is left where it stood.
                EXPECT_EQ(
                    p.GetView().GetHeaderText(), L"The accounting configuration of the printer cannot be retrieved.");
                if (completionRequired)
                    ExpectGolden(window, "accounting_unreadable");
                PressOk(window);
                // Read inside the script, right after the click, because once the run is over the
                // window is gone in either case.
                stayed = plat::IsWindowVisible(window);
            });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(unreadable.stores, 0);
    }
    // Read after all: the usual header, and OK goes.
    FakeConfig read({});
    AccountingPresenter p(&read, true, true, L"Accounting", 0, nullptr, nullptr);
    const int result = RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND window) {
            EXPECT_EQ(p.GetView().GetHeaderText(), L"The accounting is complete.");
            PressOk(window);
        });
    EXPECT_EQ(result, 0);
}

TEST_F(Accounting, CloseRequestBeforeTheRunCancelsWithoutShowing)
{
    AccountingPresenter p(&config, true, true, L"Accounting", 0, nullptr, nullptr);
    p.Stop();
    // Run without a script, since no window may come up. The request made beforehand is
    // remembered, and the run returns 1 as a cancel would.
    EXPECT_EQ(p.RunInJob(), 1);
    EXPECT_EQ(config.stores, 0);
}

TEST_F(Accounting, CloseRequestFromAnotherThreadEndsTheRunningWindowAsCancel)
{
    AccountingPresenter p(&config, true, true, L"Accounting", 0, nullptr, nullptr);
    // Declared outside the script so that it can be joined after the run; the thread itself starts
    // only once the window is up, so the request meets a running window.
    std::thread closer;
    const int result = RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND) {
            closer = std::thread([&] { p.Stop(); });
            // The window's thread serves the close while the script waits for the request.
            for (int i = 0; i < 200 && closer.joinable(); ++i) {
                Pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    // Joined before the presenter goes out of scope, because the thread uses it by reference;
    // destroying a thread that was not joined would also end the program.
    closer.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(config.stores, 0);
    // After the run a close request does nothing and returns at once.
    p.Stop();
}

// A mandatory row still empty says so in the tooltip of its info symbol, shown while the
// pointer rests on the symbol beside the row's label.
TEST_F(Accounting, MandatoryRowsInfoSymbolShowsItsTooltip)
{
    FakeConfig one(ChainFields());
    // With the project set, the task no longer waits and shows its own status, mandatory and
    // missing, which is the one whose tooltip is tested.
    one.Find(L"project")->m_value = L"Bridge";
    AccountingPresenter p(&one, true, true, L"Accounting", 0, nullptr, nullptr);
    // A value no tooltip has. A failed ASSERT in the script leaves only the script, and this text
    // then makes the final comparison fail as well.
    std::wstring shown = L"none";
    RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND) {
            ASSERT_EQ(p.GetView().GetStatus(L"task"), AccountingPresenter::MandatoryMissing);
            auto* row = dynamic_cast<qelan::DialogComponent*>(p.GetView().GetComponent(L"task"));
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->LabelControl(), nullptr);
            plat::HWND symbol = plat::GetDlgItem(row->LabelControl()->m_hWnd, 999);
            ASSERT_NE(symbol, nullptr);
            // The permanent lookup returns only an object the toolkit itself attached to the
            // handle, never a temporary wrapper, so the cast can find the real icon control and
            // ask for its tooltip.
            auto* info = dynamic_cast<qelan::InfoIconControl*>(plat::mfc::CWnd::FromHandlePermanent(symbol));
            ASSERT_NE(info, nullptr);
            plat::RECT r {};
            plat::GetWindowRect(symbol, &r);
            plat::ui::MouseMove(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
            plat::ui::PumpUntilIdle();
            // The tooltip depends on time. The first pump lets the symbol notice the pointer, the
            // clock then moves by hand, and the second pump serves what has fallen due.
            plat::ui::AdvanceClock(1);
            plat::ui::PumpUntilIdle();
            if (info->ShownTooltip())
                shown = info->ShownTooltip()->Text();
            plat::ui::MouseMove(plat::POINT { r.left - 200, r.top - 200 });
            plat::ui::PumpUntilIdle();
        });
    EXPECT_EQ(shown, L"Mandatory");
}

TEST_F(Accounting, WindowPicture)
{
    FakeConfig one(ChainFields());
    // With the project filled in, one picture covers several states: the task marked as missing,
    // the note waiting for it and the pin open for input.
    one.Find(L"project")->m_value = L"Bridge";
    AccountingPresenter p(&one, true, true, L"Accounting - Plans.pdf", 0, nullptr, nullptr);
    RunScripted([&] { return p.RunInJob(); }, [&](plat::HWND window) { ExpectGolden(window, "accounting_job"); });
}

// A field's row lies inside the window's client area.
bool Shown(AccountingPresenter& p, const wchar_t* name, plat::HWND window)
{
    // The row's rectangle is compared with the client area as it is, so it must be in the window's
    // client coordinates. Only the vertical extent counts, a row cut off at an edge is not shown,
    // and an empty rectangle or a missing row gives false.
    auto* component = dynamic_cast<qelan::Component*>(p.GetView().GetComponent(name));
    if (!component)
        return false;
    const plat::RECT& r = *component->GetRect();
    plat::RECT client {};
    plat::GetClientRect(window, &client);
    return r.top >= client.top && r.bottom <= client.bottom && r.bottom > r.top;
}

// A document of many fields: the window stays inside the work area with OK and "Cancel print"
// in it, its rows scroll (a row out of view lies outside the window, never over the buttons), and
// paging down brings the last field into view.
TEST_F(Accounting, ManyFieldsScrollInsideTheWorkArea)
{
    // 120 rows are far more than fit on the work area, so the window must limit its height and
    // scroll. The names run from field0 to field119, the two rows checked below.
    std::vector<FieldDefinition> fields;
    for (int i = 0; i < 120; ++i)
        fields.push_back({ L"field" + std::to_wstring(i), F::TypeText, F::RequiredNo, L"", {} });
    FakeConfig many(fields);
    AccountingPresenter p(&many, true, false, L"Accounting - Plans.pdf", 0, nullptr, nullptr);
    plat::RECT work {};
    plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0);
    plat::RECT shown {}, ok {};
    bool firstShown = false, lastHiddenAtFirst = false, lastShownAfterPaging = false;
    RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND window) {
            Pump();
            plat::GetWindowRect(window, &shown);
            // If the button is not found, its rectangle stays empty and the check of its height
            // after the run fails.
            if (plat::HWND button = FindControl(window, plat::IDOK))
                plat::GetWindowRect(button, &ok);
            firstShown = Shown(p, L"field0", window);
            lastHiddenAtFirst = !Shown(p, L"field119", window);
            // The rows' scroll bar: a visible bar at the right of the rows, over their height, whose
            // page is shorter than its range. Clicks on it below its thumb, as a user pages down, bring
            // the last field into view and the thumb to the end.
            auto* first = dynamic_cast<qelan::Component*>(p.GetView().GetComponent(L"field0"));
            ASSERT_NE(first, nullptr);
            const plat::RECT row = *first->GetRect();
            // Walks the tree of child windows, since the bar may sit at any depth below the
            // window; the search ends once a fitting bar is found.
            std::vector<plat::HWND> todo { window };
            plat::HWND bar = nullptr;
            plat::RECT place {};
            while (!todo.empty() && !bar) {
                plat::HWND h = todo.back();
                todo.pop_back();
                for (plat::HWND c = plat::GetWindow(h, plat::GW_CHILD); c; c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
                    todo.push_back(c);
                    wchar_t name[32] {};
                    plat::GetClassNameW(c, name, 32);
                    if (std::wstring(name) != L"ScrollBar" || !plat::IsWindowVisible(c))
                        continue;
                    plat::RECT r {};
                    plat::GetWindowRect(c, &r);
                    // A rectangle is converted as two points, from screen to the window's client
                    // coordinates, so that it can be compared with the row's rectangle.
                    plat::MapWindowPoints(nullptr, window, reinterpret_cast<plat::POINT*>(&r), 2);
                    // Only a bar that starts at the row's right edge, give or take a pixel, and
                    // spans its height counts, so the scroll bar of some other control is not
                    // taken by mistake.
                    if (r.left >= row.right - 1 && r.top <= row.top && r.bottom >= row.bottom) {
                        bar = c;
                        place = r;
                    }
                }
            }
            ASSERT_NE(bar, nullptr) << "no scroll bar beside the rows at (" << row.left << "," << row.top << ","
                                    << row.right << "," << row.bottom << ")";
            plat::SCROLLINFO info {};
            // GetScrollInfo needs the structure's size and the mask of wanted parts set
            // beforehand; it fills in only what the mask names.
            info.cbSize = sizeof info;
            info.fMask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
            ASSERT_TRUE(plat::GetScrollInfo(bar, plat::SB_CTL, &info));
            ASSERT_LT(static_cast<int>(info.nPage), info.nMax - info.nMin + 1);
            EXPECT_EQ(info.nPos, info.nMin);
            const int thick = place.right - place.left;
            // The arrow at the end of the bar is taken to be as high as the bar is wide. A bar 17
            // pixels wide that ends at 500 is clicked at 481, just above its arrow, where a click
            // pages down.
            plat::POINT below { (place.left + place.right) / 2, place.bottom - thick - 2 };
            plat::ClientToScreen(window, &below);
            // The last position a bar can reach is its maximum less the page plus one: a range of
            // 0 to 119 with a page of 20 ends at 100. The limit of 60 clicks ends the loop if the
            // bar does not move.
            for (int i = 0;
                 i < 60 && plat::GetScrollPos(bar, plat::SB_CTL) < info.nMax - static_cast<int>(info.nPage) + 1; ++i) {
                plat::ui::Click(below);
                Pump();
            }
            EXPECT_EQ(plat::GetScrollPos(bar, plat::SB_CTL), info.nMax - static_cast<int>(info.nPage) + 1);
            lastShownAfterPaging = Shown(p, L"field119", window);
            // Taken after paging, so the picture shows the rows at the end of the list and the
            // thumb at the bottom.
            ExpectGolden(window, "accounting_many_fields");
        });
    EXPECT_GE(shown.top, work.top);
    EXPECT_LE(shown.bottom, work.bottom) << "the window is " << shown.bottom - shown.top << " px high";
    EXPECT_GT(ok.bottom, ok.top);
    EXPECT_LE(ok.bottom, work.bottom) << "OK lies below the work area";
    EXPECT_TRUE(firstShown);
    EXPECT_TRUE(lastHiddenAtFirst);
    EXPECT_TRUE(lastShownAfterPaging);
}

// ---- print password ----

class PasswordPrint : public WindowTest {
protected:
    // The base sets up texts and toolkit before the printer is made, and the teardown goes the
    // other way round. Each test gets its own printer, so no digest carries over from another
    // test.
    void SetUp() override
    {
        WindowTest::SetUp();
        printer = std::make_unique<ui_test::DataModelPrinter>(L"QW7000");
    }
    void TearDown() override
    {
        printer.reset();
        WindowTest::TearDown();
    }
    vexa::IUserConfig* User() const { return printer->Config()->GetUserConfig(); }
    // What the OK button does after typing `password`: its answer.
    int TypeAndOk(PasswordPrintPresenter& p, const std::wstring& password)
    {
        PasswordPrintEditBoxCallback typing(&p);
        qelan::ChangeEvent<std::wstring> event { L"", password, 1 };
        typing.Execute(nullptr, &event);
        return p.GetOkAction().Execute(nullptr, nullptr);
    }
    std::unique_ptr<ui_test::DataModelPrinter> printer;
};

// sha512sum over the ISO 8859-1 bytes of a UTF-8 text, as iconv converts it.
std::string Sha512sum(const std::string& utf8)
{
    plat::test::TempRoot scratch;
    // The text goes to the shell through a file, so quotes and backslashes in a password are not
    // interpreted. The process number keeps test runs side by side from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("qel_pw_" + std::to_string(::getpid()));
    // The unnamed stream is closed at the end of this statement, so the text is completely on disk
    // before the shell reads it.
    std::ofstream(file, std::ios::binary) << utf8;
    // printf adds no line end, so the digest covers the password alone. iconv turns the two UTF-8
    // bytes of the sharp s, C3 9F, into the single byte DF, which is also the low byte of the wide
    // character that the presenter digests.
    std::string out = plat::test::CaptureShell(
        "printf %s \"$(cat '" + file.string() + "')\" | iconv -f UTF-8 -t ISO-8859-1 | sha512sum");
    fs::remove(file);
    // sha512sum prints the digest, then blanks and a file name; the part before the first blank is
    // the digest.
    return out.substr(0, out.find(' '));
}

TEST_F(PasswordPrint, StoredDigestIsSha512OfTheIso88591Bytes)
{
    // The sharp s, the quote, the backslash, the shortest length.
    const char* const passwords[] = { ("Ma\xc3\x9f"
                                       "stab"),
        "say\"hi\"", "C:\\x\\y", "ab1!" };
    for (const char* utf8 : passwords) {
        PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
        p.BuildContent();
        const std::wstring password = plat::FromUtf8(utf8);
        ASSERT_EQ(TypeAndOk(p, password), 0) << utf8;
        const std::string expected = Sha512sum(utf8);
        // If one of the shell's tools failed, the output would be short or empty; this stops the
        // test there instead of blaming the presenter.
        ASSERT_EQ(expected.size(), 128u);
        EXPECT_EQ(plat::ToUtf8(User()->GetPasswordDigest()), expected) << utf8;
        // Emptied so that the next password cannot pass on a digest left by this one.
        User()->SetPasswordDigest(L"");
    }
}

TEST_F(PasswordPrint, AbcGivesTheStandardVector)
{
    PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
    // HashPassword applies none of the rules: abc has three characters, and OK would refuse it as
    // too short. That is why the published SHA-512 example is checked here and not through OK.
    const auto [ok, digest] = p.HashPassword(L"abc");
    ASSERT_TRUE(ok);
    EXPECT_EQ(digest,
        L"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
        L"2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
}

TEST_F(PasswordPrint, RulesDriveTheWarningsAndTheOkButton)
{
    struct Case {
        const wchar_t* password;
        bool lengthOk, charactersOk;
    };
    // An empty password is too short but contains no forbidden character. The last case shows that
    // being in ISO 8859-1 is not enough: U+00E9 has a byte there but is not among the allowed
    // characters, while the sharp s is.
    const Case cases[] = {
        { L"", false, true },
        { L"ab1", false, true },
        { L"ab1#", true, true },
        { L"ab 1", true, false },
        { L"a b", false, false },
        { L"\u00dfoo\"\\", true, true },
        { L"caf\u00e9", true, false },
    };
    const std::wstring warning1 = L"At least 4 characters.";
    // No blank is added between the two parts, because the shown list of characters begins with
    // one.
    const std::wstring warning2 = std::wstring(L"Allowed:") + password_print::kAllowedText;
    for (const Case& c : cases) {
        PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
        p.BuildContent();
        SCOPED_TRACE(c.password);
        const int answer = TypeAndOk(p, c.password);
        std::wstring expected;
        // A line break follows each warning only when both are shown: "a b" gives both texts, each
        // ending in a break, while "ab 1" gives the second text alone without one.
        if (!c.lengthOk)
            expected = warning1 + (c.charactersOk ? L"" : L"\n");
        if (!c.charactersOk)
            expected += warning2 + (c.lengthOk ? L"" : L"\n");
        EXPECT_EQ(p.GetView().GetWarningText(), expected);
        EXPECT_EQ(p.GetView().IsOkEnabled(), c.lengthOk && c.charactersOk);
        EXPECT_EQ(answer, c.lengthOk && c.charactersOk ? 0 : 2);
        EXPECT_EQ(User()->GetPasswordDigest().empty(), answer != 0);
        User()->SetPasswordDigest(L"");
    }
    // Pins the length of the list the user sees, so a character lost or doubled in its escapes is
    // noticed.
    EXPECT_EQ(std::wstring(password_print::kAllowedText).size(), 70u);
}

// Leaves the digest argument untouched, so the presenter has only the returned false to tell it
// that there is nothing to store.
bool FailingHash(const std::wstring&, std::wstring&) { return false; }

TEST_F(PasswordPrint, FailingHashStoresNothingAndKeepsTheWindowOpen)
{
    User()->SetPasswordDigest(L"");
    PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
    p.BuildContent();
    // The first, successful OK matters: the presenter may then still hold an older digest, and the
    // test can show that it is not written when the next computation fails.
    ASSERT_EQ(TypeAndOk(p, L"good1"), 0); // a first digest was computed and stored
    const std::wstring first = User()->GetPasswordDigest();
    ASSERT_EQ(first.size(), 128u);
    User()->SetPasswordDigest(L"");
    p.SetHashFunction(&FailingHash);
    ui_test::LogRecorder log;
    // This password keeps both rules, so the answer 2 can come only from the failed digest.
    EXPECT_EQ(TypeAndOk(p, L"other2"), 2);
    EXPECT_EQ(User()->GetPasswordDigest(), L""); // neither the earlier digest nor an empty one written
    EXPECT_FALSE(log.Messages(L"PasswordPrintPresenter").empty());
}

TEST_F(PasswordPrint, JobRunOkStoresCancelDoesNot)
{
    for (bool ok : { true, false }) {
        User()->SetPasswordDigest(L"");
        PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
        const int result = RunScripted([&] { return p.RunInJob(); },
            [&](plat::HWND window) {
                // The password is typed through the callback while the window runs, and only the
                // click differs between the rounds. The text "secret" keeps both rules, so without
                // the click it is the missing OK, not a refused password, that leaves the digest
                // empty.
                PasswordPrintEditBoxCallback typing(&p);
                qelan::ChangeEvent<std::wstring> event { L"", L"secret", 1 };
                typing.Execute(nullptr, &event);
                if (ok)
                    PressOk(window);
            });
        EXPECT_EQ(result, ok ? 0 : 1);
        EXPECT_EQ(User()->GetPasswordDigest().size(), ok ? 128u : 0u);
    }
}

TEST_F(PasswordPrint, WindowPicture)
{
    PasswordPrintPresenter p(printer->Config(), L"Password print", nullptr);
    RunScripted([&] { return p.RunInJob(); },
        [&](plat::HWND window) {
            // Three characters with a blank break both rules at once, so one picture shows both
            // warnings and the disabled OK button.
            p.OnPasswordChanged(L"a b");
            ExpectGolden(window, "password_print_warnings");
        });
}

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
