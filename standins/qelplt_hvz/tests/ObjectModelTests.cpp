/*
 * Checks the object model and jyq_string through small shapes defined here. Square joins two
 * interfaces and counts its destructions in g_destroyed, which shows when a release deletes an
 * object and when it only lowers the count. Collect records what the property enumeration hands
 * it, so order, formatting and early stop can be compared as text. The last two tests cover
 * jyq_string's null, count, position and self-overlap rules and its swaps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "quorb/IObject.h"

namespace {

using namespace quorb;

// Shared by the tests, and stack squares add to it too, so a test that checks exact totals resets
// it first. Atomic because the last release may happen on any thread.
std::atomic<int> g_destroyed { 0 };

class IShape : public extends<IObject> {
public:
    virtual int Corners() const = 0;
};
class INamed : public extends<IObject> {
public:
    virtual const char* Label() const = 0;
};
class INamedShape : public extends<IShape, INamed> { };

class Square : public virtual INamedShape {
public:
    int Corners() const override { return 4; }
    const char* Label() const override { return "square"; }
    ~Square() override { ++g_destroyed; }
};

class Throwing : public virtual IShape {
public:
    Throwing() { throw std::runtime_error("no"); }
    int Corners() const override { return 0; }
};

TEST(HvzObjectModel, OneObjectBaseWhateverPathLeadsToIt)
{
    Square square;
    IObject* viaShape = &static_cast<IObject&>(static_cast<IShape&>(square));
    EXPECT_EQ(static_cast<IShape&>(square).QueryRurorInterface("IShape"), nullptr);
    IObject* viaNamed = &static_cast<IObject&>(static_cast<INamed&>(square));
    EXPECT_EQ(viaShape, viaNamed);
    // One property bag: a property set through one interface is seen through the other.
    static_cast<IShape&>(square).SetProperty("colour", "red");
    EXPECT_STREQ(static_cast<INamed&>(square).GetProperty("colour", nullptr).chars(), "red");
}

TEST(HvzObjectModel, LastReleaseDeletesHeapObjectsOnly)
{
    g_destroyed = 0;
    Square* plain = new Square;
    Square* flagged = new (true) Square;
    // Only the new (true) form marks an object as self managed, yet both heap objects are deleted
    // by their last release.
    EXPECT_FALSE(plain->is_self_managed());
    EXPECT_TRUE(flagged->is_self_managed());
    EXPECT_EQ(plain->duplicate(), 2);
    EXPECT_EQ(plain->release(), 1);
    EXPECT_EQ(g_destroyed, 0);
    // The count of plain went 1, 2, 1, so this Discard drops the last reference, just as the
    // release below does for flagged.
    plain->Discard();
    flagged->release();
    EXPECT_EQ(g_destroyed, 2);
    {
        Square onStack;
        EXPECT_FALSE(onStack.is_self_managed());
        EXPECT_EQ(onStack.release(), 0); // never deletes an object it did not allocate
    }
    // Two heap squares plus one stack square make 3: leaving the scope destroyed onStack once, and
    // its release added nothing.
    EXPECT_EQ(g_destroyed, 3);
}

TEST(HvzObjectModel, FailedConstructorGivesStorageBackAndLeavesNoRecord)
{
    EXPECT_THROW(new (true) Throwing, std::runtime_error);
    // The next stack object is not taken for the failed heap object.
    Square onStack;
    EXPECT_FALSE(onStack.is_self_managed());
}

TEST(HvzObjectModel, CopyStartsWithOneReferenceAndNoProperties)
{
    Square a;
    a.SetProperty("k", std::int32_t { 7 });
    // Raises the count of a to 2, so a copy that took the count along would answer 3 below instead
    // of 2.
    a.duplicate();
    Square b(a);
    EXPECT_EQ(b.GetPropertiesCount(), 0u);
    EXPECT_EQ(b.duplicate(), 2);
}

class Collect : public IStringProperties::IPropertyVisitor {
public:
    std::vector<std::string> seen;
    std::size_t stopAfter { 100 };
    bool Visit(const char* name, const char* value, void* context) override
    {
        EXPECT_EQ(context, this);
        seen.push_back(std::string(name) + "=" + value);
        // False ends the enumeration. With stopAfter 1 the first visit makes the size 1, and 1 < 1
        // stops it; that visit is still counted in the result.
        return seen.size() < stopAfter;
    }
};

TEST(HvzObjectModel, PropertyBagKeepsInsertionOrderAndTypes)
{
    Square s;
    EXPECT_EQ(s.SetProperty("z", 1.5), property_access_read_write);
    s.SetProperty("a", std::uint64_t { 18446744073709551615ull });
    s.SetProperty("m", std::int64_t { -5 });
    s.SetProperty("b", true);
    s.SetProperty("z", 2.25); // replaces in place
    EXPECT_EQ(s.SetProperty(nullptr, "x"), property_access_none);
    // Setting z twice makes one entry and the null name makes none, which leaves z, a, m and b.
    EXPECT_EQ(s.GetPropertiesCount(), 4u);

    Collect all;
    EXPECT_EQ(s.EnumProperties(all, &all), 4u);
    EXPECT_EQ(all.seen, (std::vector<std::string> { "z=2.25", "a=18446744073709551615", "m=-5", "b=1" }));
    Collect first;
    first.stopAfter = 1;
    EXPECT_EQ(s.EnumProperties(first, &first), 1u);
    Collect named;
    const char* names[] = { "m", "missing", "z" };
    // A lookup by names follows the order of the array, not of insertion, and passes over names
    // that are not set.
    EXPECT_EQ(s.EnumProperties(names, 3, named, &named), 2u);
    EXPECT_EQ(named.seen, (std::vector<std::string> { "m=-5", "z=2.25" }));

    double d = 0;
    std::uint64_t u = 0;
    std::int32_t i = 0;
    // Starts at a value the bag does not hold, so a refused read can be seen to leave it alone.
    std::uint32_t small = 9;
    bool flag = false;
    EXPECT_EQ(s.GetProperty("z", d), 1);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(s.GetProperty("a", u), 1);
    EXPECT_EQ(u, 18446744073709551615ull);
    EXPECT_EQ(s.GetProperty("m", i), 1);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(s.GetProperty("m", small), 0); // negative is no unsigned value
    EXPECT_EQ(small, 9u);
    EXPECT_EQ(s.GetProperty("a", i), 0); // out of range
    EXPECT_EQ(s.GetProperty("b", flag), 1);
    EXPECT_TRUE(flag);
    // Starts as read so that the none expected below must have been written by the call.
    property_access_type access = property_access_read;
    EXPECT_STREQ(s.GetProperty("missing", &access).chars(), "");
    EXPECT_EQ(access, property_access_none);

    jyq_string names2[2];
    jyq_string values[2];
    // The result is the full number of properties, 4, although the arrays have room for two and
    // receive only z and a.
    EXPECT_EQ(s.ListProperties(names2, 2, values, 2, nullptr), 4u);
    EXPECT_STREQ(names2[1].chars(), "a");
    EXPECT_STREQ(values[0].chars(), "2.25");
}

TEST(HvzObjectModel, ReferenceCountingOnTwoThreads)
{
    g_destroyed = 0;
    Square* shared = new (true) Square;
    constexpr int rounds = 20000;
    auto worker = [shared] {
        for (int i = 0; i < rounds; ++i) {
            shared->duplicate();
            // Discarding through the base pointer must lower the same count that duplicate raised,
            // so each round is balanced.
            static_cast<IDiscardable*>(shared)->Discard();
        }
    };
    // Each thread holds a reference of its own and gives it back at the end.
    shared->duplicate();
    shared->duplicate();
    std::thread a([&] { worker(); shared->Discard(); });
    std::thread b([&] { worker(); shared->Discard(); });
    a.join();
    b.join();
    // The count began at 1 and rose to 3 before the threads started; each thread gave one back, so
    // the creator's reference still keeps the object alive.
    EXPECT_EQ(g_destroyed, 0);
    shared->release();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(HvzJyqString, NullCountAndAppendRules)
{
    struct Row {
        const char* start;
        const char* text;
        std::size_t count;
        std::size_t from;
        const char* expected;
    };
    // (text, count, position): the count comes before the position.
    const Row rows[] = {
        { "ab", "cdef", jyq_string::npos, 0, "abcdef" },
        { "ab", "cdef", 2, 1, "abde" },
        { "ab", "cdef", 1, 2, "abe" },
        { "ab", "cdef", jyq_string::npos, 2, "abef" },
        { "ab", "cdef", 1, 9, "ab" },
        { "ab", "cdef", 10, 3, "abf" },
        { "ab", nullptr, 3, 0, "ab" },
        { nullptr, "x", 1, 0, "x" },
    };
    // A count beyond the rest of the text is cut: "cdef" from position 3 with count 10 adds only
    // "f".
    for (const Row& row : rows) {
        jyq_string s(row.start);
        s.append(row.text, row.count, row.from);
        EXPECT_STREQ(s.chars(), row.expected) << (row.text ? row.text : "null") << " " << row.from;
    }
    jyq_string self("abc");
    // The source is the string's own buffer, which may move while it grows, so this passes only if
    // the text is copied first.
    self.append(self.chars(), jyq_string::npos, 0);
    EXPECT_STREQ(self.chars(), "abcabc");
    // Points at the second "abc" inside the string being replaced.
    self = self.chars() + 3;
    EXPECT_STREQ(self.chars(), "abc");
    self.assign("hello", 2);
    EXPECT_STREQ(self.chars(), "he");
    // Null empties the string whatever the count, while append with null leaves it unchanged.
    self.assign(nullptr, 3);
    EXPECT_STREQ(self.chars(), "");
}

TEST(HvzJyqString, SwapsWithStandardString)
{
    EXPECT_EQ(hvz_compiler_info().compiler_version, 1600);
    jyq_string a("left");
    std::string b = "right";
    // The contents change places between the two string types; a then carries "right" into the
    // swap with c.
    internal_swap(a, b);
    EXPECT_STREQ(a.chars(), "right");
    EXPECT_EQ(b, "left");
    jyq_string c("other");
    a.swap(c);
    EXPECT_STREQ(a.chars(), "other");
    EXPECT_STREQ(c.chars(), "right");
}

} // namespace
