/*
 * Checks the setting templates by the four numbers a setting holds (computed, current, previous
 * and default) and by what its observers are told. The helpers bring a setting into a given state
 * and read it back as one comparable record, and the tables apply one operation to it. A setter
 * that refuses a value throws, changes none of the four and tells nobody. The later tests cover
 * the rules of allowed lists, numeric ranges and subclasses that override them.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

#include "Recorder.h"
#include "settings/DiscreteSetting.h"
#include "settings/NumericSetting.h"

using namespace settings_test;
using vexa::DiscreteSetting;
using vexa::InvalidValue;
using vexa::NumericSetting;

namespace {

// The rows mostly start from four different numbers, such as 3, 4, 5, 6, so that a value written
// to the wrong place shows up.
struct Values {
    int computed, value, previous, defaultValue;
    bool operator==(const Values&) const = default;
};

// Fills the record by position, so the getters must be called in the order in which Values
// declares its members.
template <class S>
Values Of(const S& s)
{
    return { s.getComputedValue(), s.getValue(), s.getPreviousValue(), s.getDefaultValue() };
}

// Lets GoogleTest print a readable state on failure. It has to stay in the same namespace as
// Values to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << "{c " << v.computed << ", v " << v.value << ", p " << v.previous << ", d " << v.defaultValue << "}";
}

// A numeric setting 0..100 brought into the state `start` before any observer is added.
std::unique_ptr<NumericSetting<int>> InState(const Values& start)
{
    // Construction sets computed, value and previous all to the start value and checks nothing, so
    // a default of 200 is accepted. For 3, 4, 5, 6 the steps give 4, 4, 4, 6, then 3, 4, 4, 6,
    // then 3, 4, 5, 6. The computed value is checked and must lie in 0 to 100.
    auto s = std::make_unique<NumericSetting<int>>(start.value, start.defaultValue, 0, 100);
    s->setComputedValue(start.computed);
    s->setPreviousValue(start.previous);
    return s;
}

} // namespace

TEST(SettingTemplate, OperationsFollowTheStateTable)
{
    enum Op { SetValue, SetComputed, Restore, Reset, SetPrevious, SetDefault };
    // setValue does nothing only if both computed and value already equal the argument. From 3, 4,
    // 5, 6, setting 4 still counts as a change: computed becomes 4, previous takes the old value
    // 4, and observers are told. A changed computed value leaves the value alone, and observers
    // get the value (4), not the computed one (8).
    struct Row {
        const char* name;
        Values start;
        Op op;
        // The argument of the operation; Restore and Reset ignore it.
        int x;
        bool throws;
        Values after;
        Events told;
    } rows[] = {
        { "setValue refused", { 3, 4, 5, 6 }, SetValue, 101, true, { 3, 4, 5, 6 }, {} },
        { "setValue equal to computed and value", { 4, 4, 5, 6 }, SetValue, 4, false, { 4, 4, 5, 6 }, {} },
        { "setValue equal to value only", { 3, 4, 5, 6 }, SetValue, 4, false, { 4, 4, 4, 6 }, { "o:4" } },
        { "setValue equal to computed only", { 3, 4, 5, 6 }, SetValue, 3, false, { 3, 3, 4, 6 }, { "o:3" } },
        { "setValue new", { 3, 4, 5, 6 }, SetValue, 9, false, { 9, 9, 4, 6 }, { "o:9" } },
        { "setValue at the minimum", { 3, 4, 5, 6 }, SetValue, 0, false, { 0, 0, 4, 6 }, { "o:0" } },
        { "setValue at the maximum", { 3, 4, 5, 6 }, SetValue, 100, false, { 100, 100, 4, 6 }, { "o:100" } },
        { "setValue below the minimum", { 3, 4, 5, 6 }, SetValue, -1, true, { 3, 4, 5, 6 }, {} },
        { "setComputedValue refused", { 3, 4, 5, 6 }, SetComputed, 101, true, { 3, 4, 5, 6 }, {} },
        { "setComputedValue unchanged", { 3, 4, 5, 6 }, SetComputed, 3, false, { 3, 4, 5, 6 }, {} },
        { "setComputedValue tells the value", { 3, 4, 5, 6 }, SetComputed, 8, false, { 8, 4, 5, 6 }, { "o:4" } },
        { "restorePrevious with value = previous", { 3, 5, 5, 6 }, Restore, 0, false, { 3, 5, 5, 6 }, {} },
        { "restorePrevious", { 3, 4, 5, 6 }, Restore, 0, false, { 5, 5, 5, 6 }, { "o:restore" } },
        { "resetToDefault", { 3, 4, 5, 6 }, Reset, 0, false, { 6, 6, 4, 6 }, { "o:6" } },
        { "resetToDefault at the default", { 6, 6, 5, 6 }, Reset, 0, false, { 6, 6, 5, 6 }, {} },
        { "resetToDefault with a refused default", { 3, 4, 5, 200 }, Reset, 0, true, { 3, 4, 5, 200 }, {} },
        { "setPreviousValue stores only", { 3, 4, 5, 6 }, SetPrevious, 150, false, { 3, 4, 150, 6 }, {} },
        { "setDefaultValue stores only", { 3, 4, 5, 6 }, SetDefault, 150, false, { 3, 4, 5, 150 }, {} },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = InState(r.start);
        // Makes sure the preparation worked before the operation is judged by its result.
        ASSERT_EQ(Of(*s), r.start);
        Events events;
        Recorder<int> observer(events, "o");
        // Added after the preparation, so the events hold only what the operation itself caused.
        s->addObserver(&observer);
        vexa::ISetting<int>& i = *s;
        // Wrapped in a lambda so that the throwing and the non-throwing expectation run the very
        // same call. The interface is used where possible, to go through virtual dispatch.
        auto apply = [&] {
            switch (r.op) {
            case SetValue: i.setValue(r.x); break;
            case SetComputed: i.setComputedValue(r.x); break;
            case Restore: i.restorePrevious(); break;
            case Reset: i.resetToDefault(); break;
            case SetPrevious: s->setPreviousValue(r.x); break;
            case SetDefault: s->setDefaultValue(r.x); break;
            }
        };
        if (r.throws)
            EXPECT_THROW(apply(), InvalidValue);
        else
            EXPECT_NO_THROW(apply());
        // Checked after a throw as well: a refused operation must leave all four numbers as they
        // were.
        EXPECT_EQ(Of(*s), r.after);
        EXPECT_EQ(events, r.told);
    }
}

// There is one step back, not a history. After 1, 2, 3 the previous value is 2; restoring makes
// value and previous both 2, so a second restore changes nothing and never gets back to 1.
TEST(SettingTemplate, RestoreAfterTwoChangesThenNothing)
{
    NumericSetting<int> s(1, 1, 0, 10);
    Events events;
    Recorder<int> o(events, "o");
    s.addObserver(&o);
    s.restorePrevious(); // right after construction: nothing
    s.setValue(2);
    s.setValue(3);
    s.restorePrevious();
    EXPECT_EQ(Of(s), (Values { 2, 2, 2, 1 }));
    s.restorePrevious();
    EXPECT_EQ(Of(s), (Values { 2, 2, 2, 1 }));
    EXPECT_EQ(events, (Events { "o:2", "o:3", "o:restore" }));
}

TEST(SettingTemplate, ObserversInRegistrationOrderDuplicatesAndNull)
{
    vexa::Setting<int> s(0, 0);
    Events events;
    Recorder<int> a(events, "a"), b(events, "b");
    s.addObserver(&a);
    // A null observer is ignored and leaves no gap in the order of the others.
    s.addObserver(nullptr);
    s.addObserver(&b);
    // Registering the same observer again is not filtered out: it is told twice, each time at its
    // own place in the order.
    s.addObserver(&a);
    s.setValue(7);
    s.restorePrevious();
    EXPECT_EQ(events, (Events { "a:7", "b:7", "a:7", "a:restore", "b:restore", "a:restore" }));
    // The plain template allows every value.
    EXPECT_NO_THROW(s.setValue(-12345));
}

TEST(SettingTemplate, ResetToDefaultGoesThroughTheInterface)
{
    struct Counting : NumericSetting<int> {
        using NumericSetting<int>::NumericSetting;
        // Counts the calls and passes them on, so the setting still changes.
        void setValue(int v) override
        {
            ++calls;
            NumericSetting<int>::setValue(v);
        }
        int calls { 0 };
    } s(1, 5, 0, 10);
    // The reset must go through the virtual setValue, so that a subclass's rules and side effects
    // apply to it too. Exactly one call is expected, and the value becomes the default 5.
    s.resetToDefault();
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.getValue(), 5);
}

TEST(DiscreteSetting, ConstructionFallback)
{
    // Initial 9 with default 3 gives 3 throughout, because only the default is listed. Initial 9
    // with default 8 keeps 9, as neither is. An empty list keeps the initial value but then
    // refuses every value, even the one held.
    struct Row {
        const char* name;
        std::vector<int> allowed;
        int initial, defaultValue;
        Values after; // computed, value, previous, default
    } rows[] = {
        { "initial allowed", { 1, 2, 3 }, 2, 3, { 2, 2, 2, 3 } },
        { "initial refused, default allowed", { 1, 2, 3 }, 9, 3, { 3, 3, 3, 3 } },
        { "both refused", { 1, 2, 3 }, 9, 8, { 9, 9, 9, 8 } },
        { "the same refused value", { 1, 2, 3 }, 9, 9, { 9, 9, 9, 9 } },
        { "empty list", {}, 1, 1, { 1, 1, 1, 1 } },
        { "duplicates kept", { 2, 2, 1 }, 1, 2, { 1, 1, 1, 2 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DiscreteSetting<int> s(r.initial, r.defaultValue, r.allowed.cbegin(), r.allowed.cend());
        EXPECT_EQ(Of(s), r.after);
        EXPECT_EQ(s.getAllowedValues(), r.allowed);
        // Tries listed and unlisted numbers against an independent search of the list. Only
        // refusals go through the setters, so the state must be unchanged at the end.
        for (int x : { 1, 2, 3, 8, 9 }) {
            const bool allowed = std::find(r.allowed.begin(), r.allowed.end(), x) != r.allowed.end();
            EXPECT_EQ(s.isAllowed(x), allowed) << x;
            if (!allowed) {
                EXPECT_THROW(s.setValue(x), InvalidValue) << x;
                EXPECT_THROW(s.setComputedValue(x), InvalidValue) << x;
            }
        }
        EXPECT_EQ(Of(s), r.after); // refusals changed nothing
    }
}

TEST(DiscreteSetting, ConstructionUsesTheListEvenInASubclassThatAllowsMore)
{
    // While the base class constructor runs, a virtual call does not reach this override. The
    // fallback therefore goes by the list and turns 7 into the default 2, although the finished
    // object allows 7.
    struct AllowsAll : DiscreteSetting<int> {
        using DiscreteSetting<int>::DiscreteSetting;
        bool isAllowed(int) const override { return true; }
    };
    const std::vector<int> allowed { 1, 2 };
    AllowsAll s(7, 2, allowed.begin(), allowed.end());
    EXPECT_EQ(Of(s), (Values { 2, 2, 2, 2 }));
    EXPECT_NO_THROW(s.setValue(7)); // afterwards the subclass's rule applies
}

TEST(DiscreteSetting, BooleanListOfFalseOnly)
{
    // The iterators of vector<bool> yield proxy objects instead of references to bool, so this
    // also checks that the template copes with such a list.
    const std::vector<bool> allowed { false };
    DiscreteSetting<bool> s(true, false, allowed.begin(), allowed.end());
    EXPECT_FALSE(s.getValue());
    EXPECT_THROW(s.setValue(true), InvalidValue);
    EXPECT_THROW(s.setComputedValue(true), InvalidValue);
    EXPECT_FALSE(s.getComputedValue());
}

TEST(DiscreteSetting, SetAllowedValues)
{
    // Each row starts at value 2 with default 1 and the list 1, 2, 3. If the new list lacks the
    // computed value, the setting resets to the new default: with 4, 5 and default 5 it goes to 5
    // and keeps 2 as previous.
    struct Row {
        const char* name;
        std::vector<int> list;
        int newDefault;
        bool throws;
        Values after;
        Events told;
    } rows[] = {
        { "keeps the computed value", { 4, 2 }, 4, false, { 2, 2, 2, 4 }, {} },
        { "resets to the new default", { 4, 5 }, 5, false, { 5, 5, 2, 5 }, { "o:5" } },
        { "lacks both", { 4, 5 }, 6, true, { 2, 2, 2, 6 }, {} },
        { "empty list", {}, 6, true, { 2, 2, 2, 6 }, {} },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<int> start { 1, 2, 3 };
        DiscreteSetting<int> s(2, 1, start.begin(), start.end());
        Events events;
        Recorder<int> o(events, "o");
        s.addObserver(&o);
        if (r.throws)
            EXPECT_THROW(s.setAllowedValues(r.list, r.newDefault), InvalidValue);
        else
            s.setAllowedValues(r.list, r.newDefault);
        // The new list and default are stored even when the call throws. With 4, 5 and default 6,
        // the setting then holds 2, which its own list no longer allows.
        EXPECT_EQ(s.getAllowedValues(), r.list);
        EXPECT_EQ(Of(s), r.after);
        EXPECT_EQ(events, r.told);
    }
}

TEST(NumericSetting, RangeIsInclusiveAndConstructionUnchecked)
{
    // The constructor takes values outside the range as they are, with no fallback like that of
    // the discrete setting. Only later calls are checked.
    NumericSetting<int> outside(-5, 500, 0, 10);
    EXPECT_EQ(Of(outside), (Values { -5, -5, -5, 500 }));
    EXPECT_THROW(outside.setValue(-5), InvalidValue); // validated before it is compared
    EXPECT_THROW(outside.resetToDefault(), InvalidValue);

    // With a minimum of 10 and a maximum of 0 no number can satisfy both bounds, so even the
    // current value is refused.
    NumericSetting<int> upsideDown(5, 5, 10, 0); // accepted; nothing is allowed then
    EXPECT_THROW(upsideDown.setValue(5), InvalidValue);

    NumericSetting<float> scale(100.f, 100.f, 25.f, 400.f);
    EXPECT_NO_THROW(scale.setValue(400.f));
    EXPECT_NO_THROW(scale.setValue(25.f));
    EXPECT_THROW(scale.setValue(400.5f), InvalidValue);
    EXPECT_THROW(scale.setValue(24.99f), InvalidValue);
    // Every comparison with NaN is false, so a check for "below the minimum or above the maximum"
    // would let it through. The range check has to ask whether the value lies inside.
    EXPECT_THROW(scale.setValue(std::numeric_limits<float>::quiet_NaN()), InvalidValue);
    EXPECT_THROW(scale.setComputedValue(std::numeric_limits<float>::quiet_NaN()), InvalidValue);
    // 25 was the last value accepted; the four refusals after it left it in place.
    EXPECT_FLOAT_EQ(scale.getValue(), 25.f);

    NumericSetting<double> wide(0.0, 0.0, -1.0, 1.0);
    EXPECT_THROW(wide.setValue(std::numeric_limits<double>::quiet_NaN()), InvalidValue);
    EXPECT_THROW(wide.setValue(std::numeric_limits<double>::infinity()), InvalidValue);
    EXPECT_NO_THROW(wide.setValue(-1.0));
}

TEST(NumericSetting, OverriddenBoundsMoveTheRange)
{
    struct Narrow : NumericSetting<int> {
        using NumericSetting<int>::NumericSetting;
        // The check must ask this virtual getter rather than use the 100 given at construction;
        // then 5 passes and 6 is refused.
        int getMaximum() const override { return 5; }
    } s(0, 0, 0, 100);
    EXPECT_NO_THROW(s.setValue(5));
    EXPECT_THROW(s.setValue(6), InvalidValue);
}

TEST(EnhancedNumericSetting, SpecialValueIsNotExempt)
{
    // The last two arguments are the special value, -1, and the kind, 0. The special value is only
    // carried along: it lies outside 0 to 100, so setValue refuses it like any other number.
    vexa::EnhancedNumericSetting<int> s(0, 0, 0, 100, -1, 0);
    EXPECT_EQ(s.getSpecialValue(), -1);
    EXPECT_EQ(s.getKind(), 0);
    EXPECT_THROW(s.setValue(-1), InvalidValue);
    vexa::IEnhancedNumericSetting<int>& i = s;
    EXPECT_EQ(i.getMinimum(), 0);
    EXPECT_EQ(i.getMaximum(), 100);
    EXPECT_EQ(static_cast<vexa::ISpecialValueSetting&>(s).getSpecialValue(), -1);

    // The special value and the kind stay integers when the setting itself holds floats, and 7 is
    // accepted at construction although the range is 1 to 3.
    vexa::EnhancedNumericSetting<float> f(1.5f, 2.f, 1.f, 3.f, 7, 3);
    EXPECT_EQ(f.getSpecialValue(), 7);
    EXPECT_EQ(f.getKind(), 3);
    EXPECT_FLOAT_EQ(f.getValue(), 1.5f);
}
