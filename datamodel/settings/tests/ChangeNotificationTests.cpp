/*
 * Tests how a change of one setting travels through its observers to others, how marks stop it
 * from going in circles, and how a refusal on the way undoes it. Helper classes write into a
 * shared Events list, so most tests compare the exact order of calls. Observers run inside the
 * setValue that triggers them, so a chain is a nest of calls and an exception travels back out
 * through it. Settings are given plain pointers to their observers, while a DependencyHandler owns
 * the ones handed to it.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Recorder.h"
#include "settings/DependencyHandler.h"
#include "settings/DiscreteSetting.h"
#include "settings/NumericSetting.h"
#include "settings/TextSetting.h"

using namespace settings_test;
using vexa::DependencyHandler;
using vexa::InvalidValue;
using vexa::NumericSetting;

namespace {

// Records each notification as name and state, such as "ui:1". It keeps a reference to the list,
// which must therefore outlive it.
class Listener : public vexa::ISettingChangeNotifiable {
public:
    Listener(Events& events, std::string name) : m_events(events), m_name(std::move(name)) {}
    void onChange(int state) override { m_events.push_back(m_name + ":" + std::to_string(state)); }

private:
    Events& m_events;
    std::string m_name;
};

// Copies the value of its source into its target, marking both as the dependency rules do: a
// target already touched in this chain of changes is left alone.
class Follow : public vexa::Observer<NumericSetting<int>, int> {
public:
    Follow(NumericSetting<int>* target, DependencyHandler* handler, std::wstring source, std::wstring target_name,
        Events* events = nullptr)
        : Observer(target, nullptr, handler), m_source(std::move(source)), m_targetName(std::move(target_name)),
          m_events(events)
    {
    }

    void onValueChanged(int value) override
    {
        // Logged before the mark is checked, so the step that closes a circle appears in the
        // events even though it changes nothing.
        if (m_events)
            m_events->push_back(plat_name() + ":" + std::to_string(value));
        // The source is marked first, so that a chain coming back round to it finds it already
        // touched.
        m_dependencyHandler->Mark(m_source.c_str(), 1);
        if (m_dependencyHandler->IsMarked(m_targetName))
            return;
        // The mark must be set before setValue, which runs the next observers before it returns;
        // set afterwards, it would come too late to stop a circle.
        m_dependencyHandler->Mark(m_targetName.c_str(), 1);
        m_target->setValue(value);
        // Comes after the nested changes, so listeners hear of this step only once the rest of the
        // chain has finished.
        notifyAll();
    }
    int getState() const override { return 1; }

private:
    std::string plat_name() const { return std::string(m_source.begin(), m_source.end()) + ">"
        + std::string(m_targetName.begin(), m_targetName.end()); }

    std::wstring m_source;
    std::wstring m_targetName;
    Events* m_events;
};

// Sets its target to the value of its source, without any marks.
class Push : public vexa::ObserverBase<int> {
public:
    // Has no handler of its own to stop a refusal: an InvalidValue from the target passes through
    // to the setting that was changed first.
    explicit Push(vexa::ISetting<int>& target) : m_target(target) {}
    void onValueChanged(int value) override { m_target.setValue(value); }

private:
    vexa::ISetting<int>& m_target;
};

// Holds the three values in the order computed, current, previous, so that one comparison shows
// whether any of them moved.
struct Snapshot {
    int computed, value, previous;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Of(const vexa::ISetting<int>& s)
{
    return { s.getComputedValue(), s.getValue(), s.getPreviousValue() };
}

} // namespace

// The base reports state 0, hence the ":0" in the events. A null listener is skipped, while one
// added twice is told twice, each time at its own place in the order.
TEST(ChangeNotifier, ListenersInOrderWithDuplicates)
{
    Events events;
    vexa::Base base;
    EXPECT_EQ(base.getState(), 0);
    base.notifyAll(); // nobody to tell
    Listener a(events, "a"), b(events, "b");
    base.addNotifiable(&a);
    base.addNotifiable(nullptr);
    base.addNotifiable(&b);
    base.addNotifiable(&a);
    base.notifyAll();
    EXPECT_EQ(events, (Events { "a:0", "b:0", "a:0" }));
    base.update(); // nothing in the base
}

TEST(DependencyHandler, Marks)
{
    struct Row {
        std::vector<int> marks;
        // The mark expected after all of the row's marks were set in turn. The first mark stays,
        // except that a 1 followed by 0 becomes 0; a 0 is not raised again, and a 2 is not
        // lowered.
        int expected;
    } rows[] = {
        { { 1 }, 1 }, { { 0 }, 0 }, { { 1, 0 }, 0 }, { { 0, 1 }, 0 }, { { 1, 2 }, 1 }, { { 2, 0 }, 2 },
        { { 1, 0, 1 }, 0 },
    };
    for (const Row& r : rows) {
        DependencyHandler handler;
        for (int m : r.marks)
            handler.Mark(L"mediaSize", m);
        EXPECT_EQ(handler.GetMarks().at(L"mediaSize"), r.expected);
        EXPECT_EQ(handler.IsMarkedZero(L"mediaSize"), r.expected == 0);
    }
    DependencyHandler handler;
    EXPECT_FALSE(handler.IsMarkedZero(L"mediaType")); // never marked
    handler.Mark(L"mediaType", 0);
    handler.Mark(nullptr, 1);
    handler.ClearMarks();
    EXPECT_TRUE(handler.GetMarks().empty());
    // Before the clearing this name was marked 0, which would have held; that 1 now takes effect
    // shows the old mark is really gone.
    handler.Mark(L"mediaType", 1);
    EXPECT_EQ(handler.GetMarks().at(L"mediaType"), 1);
    EXPECT_FALSE(handler.IsMarkedZero(L"mediaType"));
}

// The handler lives in the inner block so that its destruction is logged before the comparison.
// Updates and deletions both follow the order of adding, and a null observer is not stored.
TEST(DependencyHandler, OwnsAndUpdatesItsObservers)
{
    Events events;
    struct Counted : vexa::Base {
        Counted(Events& e, std::string n) : events(e), name(std::move(n)) {}
        ~Counted() override { events.push_back("delete " + name); }
        void update() override { events.push_back("update " + name); }
        Events& events;
        std::string name;
    };
    {
        DependencyHandler handler;
        EXPECT_TRUE(handler.GetObservers().empty());
        handler.AddObserver(std::make_unique<Counted>(events, "first"));
        handler.AddObserver(nullptr);
        handler.AddObserver(std::make_unique<Counted>(events, "second"));
        ASSERT_EQ(handler.GetObservers().size(), 2u);
        handler.UpdateAll();
    }
    EXPECT_EQ(events, (Events { "update first", "update second", "delete first", "delete second" }));
}

TEST(DependencyHandler, ObserverUpdateNotifiesTheTarget)
{
    NumericSetting<int> target(3, 0, 0, 10);
    Events events;
    Recorder<int> r(events, "t");
    target.addObserver(&r);
    DependencyHandler handler;
    // A plain Observer is used, so the event shows what its own update() does: the target tells
    // its observers the value 3 it already has, without any change to it.
    handler.AddObserver(std::make_unique<vexa::Observer<NumericSetting<int>, int>>(&target, nullptr, &handler));
    handler.UpdateAll();
    EXPECT_EQ(events, (Events { "t:3" }));
}

TEST(DependencyHandler, MarksStopAnUpdateCycle)
{
    // a -> b -> c -> a: without the marks the chain would go round for ever.
    NumericSetting<int> a(0, 0, 0, 100), b(0, 0, 0, 100), c(0, 0, 0, 100);
    DependencyHandler handler;
    Events events;
    auto ab = std::make_unique<Follow>(&b, &handler, L"a", L"b", &events);
    auto bc = std::make_unique<Follow>(&c, &handler, L"b", L"c", &events);
    auto ca = std::make_unique<Follow>(&a, &handler, L"c", L"a", &events);
    // The plain pointers are taken before the unique_ptrs are moved into the handler below; the
    // objects do not move, so the pointers stay valid as long as the handler lives.
    a.addObserver(ab.get());
    b.addObserver(bc.get());
    c.addObserver(ca.get());
    Listener ui(events, "ui");
    ab->addNotifiable(&ui);
    handler.AddObserver(std::move(ab));
    handler.AddObserver(std::move(bc));
    handler.AddObserver(std::move(ca));

    a.setValue(7);
    EXPECT_EQ(Of(a).value, 7);
    EXPECT_EQ(Of(b).value, 7);
    EXPECT_EQ(Of(c).value, 7);
    // Setting a marks a and b, then c. The observer from c back to a logs its step, finds a marked
    // and stops; as the calls return, the listener on the first observer is told last.
    EXPECT_EQ(events, (Events { "a>b:7", "b>c:7", "c>a:7", "ui:1" }));

    // The next chain starts from cleared marks and flows again.
    handler.ClearMarks();
    events.clear();
    c.setValue(9);
    EXPECT_EQ(Of(a).value, 9);
    EXPECT_EQ(Of(b).value, 9);
    // Starting from c, the circle closes at c instead. With the old marks still set, the chain
    // would have ended at "c>a:9" and left a and b at 7.
    EXPECT_EQ(events, (Events { "c>a:9", "a>b:9", "b>c:9", "ui:1" }));
}

TEST(ChangeChain, AnObserverRefusingAValueLeavesEverySettingAsItWas)
{
    // The first argument is the starting value and the last the upper limit, so c with its limit
    // of 10 is the one that refuses 50.
    NumericSetting<int> a(1, 0, 0, 100), b(2, 0, 0, 100), c(3, 0, 0, 10);
    vexa::Setting<const wchar_t*> text(L"t", L"");
    Events events;
    Push toB(b), toC(c);
    struct Tell : vexa::ObserverBase<int> {
        explicit Tell(vexa::Setting<const wchar_t*>& t) : text(t) {}
        void onValueChanged(int) override { text.setValue(L"changed"); }
        vexa::Setting<const wchar_t*>& text;
    } toText(text);
    Recorder<int> last(events, "last"), watchB(events, "b");
    a.addObserver(&toB);
    a.addObserver(&toText);
    a.addObserver(&toC);  // refuses 50
    a.addObserver(&last); // never reached
    b.addObserver(&watchB);
    c.setValue(4);        // previous 3, value 4
    // Gives b a previous value that no ordinary change would leave there; a rollback has to bring
    // back 5 and not just the current value.
    b.setPreviousValue(5);

    // By the time c refuses, a and b already hold 50 and the text has changed, so three settings
    // have to be taken back.
    EXPECT_THROW(a.setValue(50), InvalidValue);
    EXPECT_EQ(Of(a), (Snapshot { 1, 1, 1 }));
    EXPECT_EQ(Of(b), (Snapshot { 2, 2, 5 }));
    EXPECT_EQ(Of(c), (Snapshot { 4, 4, 3 }));
    EXPECT_STREQ(text.getValue(), L"t");
    EXPECT_STREQ(text.getPreviousValue(), L"");
    // Only the settings are rolled back. The watcher on b was told of 50 before the refusal, and
    // that event stays.
    EXPECT_EQ(events, (Events { "b:50" }));

    // The same chain with an allowed value goes through whole.
    events.clear();
    a.setValue(8);
    EXPECT_EQ(Of(a), (Snapshot { 8, 8, 1 }));
    EXPECT_EQ(Of(b), (Snapshot { 8, 8, 2 }));
    EXPECT_EQ(Of(c), (Snapshot { 8, 8, 4 }));
    EXPECT_STREQ(text.getValue(), L"changed");
    EXPECT_EQ(events, (Events { "b:8", "last:8" }));

    // A computed value and a restore roll back too.
    struct Refuse : vexa::ObserverBase<int> {
        void onValueChanged(int) override { throw InvalidValue(); }
        void onRestore() override { throw InvalidValue(); }
    } refuse;
    a.addObserver(&refuse);
    // 60 lies within a's own limit of 100, so the refusal has to come from an observer.
    EXPECT_THROW(a.setComputedValue(60), InvalidValue);
    EXPECT_EQ(Of(a), (Snapshot { 8, 8, 1 }));
    // The previous value of a is 1 and differs from 8, so there is something to restore and the
    // observers are reached.
    EXPECT_THROW(a.restorePrevious(), InvalidValue);
    EXPECT_EQ(Of(a), (Snapshot { 8, 8, 1 }));
}

TEST(ChangeChain, AFailureCaughtInsideTheChainUndoesOnlyItsOwnPart)
{
    NumericSetting<int> a(1, 0, 0, 100), b(2, 0, 0, 100), c(3, 0, 0, 10);
    Push toC(c);
    b.addObserver(&toC);
    struct TryB : vexa::ObserverBase<int> {
        explicit TryB(NumericSetting<int>& target) : b(target) {}
        void onValueChanged(int value) override
        {
            // Catching here, between the two setValue calls, ends only b's change with an
            // exception; the one on a returns normally and is committed.
            try {
                b.setValue(value);
            } catch (const InvalidValue&) {
                refused = true;
            }
        }
        NumericSetting<int>& b;
        bool refused { false };
    } tryB(b);
    a.addObserver(&tryB);

    a.setValue(50); // b takes 50, c refuses it: b's part is undone, a's change stands
    EXPECT_TRUE(tryB.refused);
    EXPECT_EQ(Of(a), (Snapshot { 50, 50, 1 }));
    EXPECT_EQ(Of(b), (Snapshot { 2, 2, 2 }));
    EXPECT_EQ(Of(c), (Snapshot { 3, 3, 3 }));
}

// Besides its value, a discrete setting has a list of allowed values and a default, and these must
// return together when a later observer refuses.
TEST(ChangeChain, SetAllowedValuesInsideAFailingChainIsUndone)
{
    const std::vector<int> start { 1, 2, 3 };
    vexa::DiscreteSetting<int> content(2, 1, start.begin(), start.end());
    NumericSetting<int> quality(0, 0, 0, 10), limit(0, 0, 0, 5);
    struct Narrow : vexa::ObserverBase<int> {
        explicit Narrow(vexa::DiscreteSetting<int>& c) : content(c) {}
        // The new list holds neither the old value 2 nor the old default 1, so a partial undo
        // would show in the checks below.
        void onValueChanged(int) override { content.setAllowedValues({ 7, 8 }, 7); }
        vexa::DiscreteSetting<int>& content;
    } narrow(content);
    Push toLimit(limit);
    // The order matters: the list must already be narrowed when the limit of 5 refuses the 9,
    // otherwise there would be nothing to undo.
    quality.addObserver(&narrow);
    quality.addObserver(&toLimit);

    EXPECT_THROW(quality.setValue(9), InvalidValue); // limit refuses 9
    EXPECT_EQ(content.getAllowedValues(), start);
    EXPECT_EQ(content.getDefaultValue(), 1);
    EXPECT_EQ(content.getValue(), 2);
    EXPECT_EQ(quality.getValue(), 0);
}
