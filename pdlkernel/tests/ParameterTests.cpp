/*
 * Checks named, typed parameters and the sets that hold them, then two helpers that read colour
 * space names and integers. A parameter has a fixed number of slots and one current type; a set
 * finds parameters by name and applies rules on count, type and flags before it overwrites one.
 * Refusals come in two forms, which the tests keep apart: numeric result codes for rule
 * violations, and exceptions for null objects and bad indices.
 */
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Creation gives an unnamed parameter without values, so Init must follow before any slot can be
// set. Its result code is dropped here, which suits names of up to 64 characters.
PtrOf<IParameter> makeParameter(const char* name, uint32_t count, int flags)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, count, flags);
    return p;
}

// Hands out the same set twice, because addParameter is called on the concrete class while the
// other calls go through the interface. Use the raw pointer only while the returned one is alive.
PtrOf<IParameterSet> makeSet(ParameterSet*& concrete)
{
    concrete = ParameterSet::create();
    return PtrOf<IParameterSet>(concrete);
}

TEST(Parameter, NewParameterAndInit)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    EXPECT_STREQ(p->GetName(), "no_name");
    EXPECT_EQ(p->GetType(), 0);
    EXPECT_EQ(p->GetFlags(), 4);
    // Before Init there is no slot at all, so even index 0 is out of range.
    EXPECT_THROW(p->GetInteger(0), BasicError_OutOfRange);
    EXPECT_THROW(p->Init("x", 0, 1), BasicError_OutOfRange);
    EXPECT_THROW(p->Init(nullptr, 1, 1), CBA_NullObject);

    // One character over the limit: Init still succeeds in part, keeps the first 64 characters and
    // answers 3 instead of failing.
    const std::string name65(65, 'n');
    EXPECT_EQ(p->Init(name65.c_str(), 2, 1), 3);
    EXPECT_EQ(std::string(p->GetName()), std::string(64, 'n'));
    EXPECT_EQ(p->SetName("short"), 1);
    // With a count of 2 the valid indices are 0 and 1.
    EXPECT_THROW(p->SetInteger(2, 1), BasicError_OutOfRange);
}

TEST(Parameter, SettersSwitchTypeAndGettersNeverConvert)
{
    PtrOf<IParameter> p = makeParameter("v", 2, 1);
    p->SetString(0, "abc");
    EXPECT_STREQ(p->GetString(0), "abc");
    EXPECT_EQ(p->GetString(1), nullptr);
    // Setting an integer turns the whole parameter into an integer one. The text in slot 0 is gone
    // and the slot not yet written reads as 0.
    p->SetInteger(0, 5);
    EXPECT_EQ(p->GetType(), 1);
    EXPECT_EQ(p->GetString(0), nullptr);
    EXPECT_EQ(p->GetInteger(0), 5);
    EXPECT_EQ(p->GetInteger(1), 0);
    // A getter of another type answers 0 and not the converted 5, so a caller has to look at
    // GetType first.
    EXPECT_EQ(p->GetUnsigned(0), 0u);
    p->SetUnsigned(1, 9);
    EXPECT_EQ(p->GetInteger(1), 0);
    EXPECT_EQ(p->GetUnsigned(1), 9u);
    EXPECT_EQ(p->GetUnsigned(0), 0u); // the switch discarded the integers
    EXPECT_THROW(p->SetString(5, nullptr), CBA_NullObject); // null text before the index
    p->SetWideString(0, L"wide");
    EXPECT_STREQ(p->GetWideString(0), L"wide");
    p->SetDouble(1, 2.5);
    EXPECT_DOUBLE_EQ(p->GetDouble(1), 2.5);
}

TEST(Parameter, CopySharesObjectsAndCloneCopiesValues)
{
    PtrOf<IParameter> inner = makeParameter("inner", 1, 4);
    PtrOf<IParameter> p = makeParameter("outer", 1, 1);
    p->SetObject(0, PtrOf<CBA_IBase>(inner.raw()));
    PtrOf<IParameter> clone;
    p->Clone(clone);
    PtrOf<CBA_IBase> got;
    clone->GetObject(got, 0);
    // The clone refers to the very same inner object. The cast is needed because got holds the
    // base pointer, so both sides must be compared as that type.
    EXPECT_EQ(got.raw(), static_cast<CBA_IBase*>(inner.raw()));
    EXPECT_STREQ(clone->GetName(), "outer");
    EXPECT_EQ(clone->GetFlags(), 1);
    EXPECT_THROW(p->SetObject(0, PtrOf<CBA_IBase>()), CBA_NullObject);

    PtrOf<IParameter> fresh;
    Parameter::create(fresh);
    PtrOf<IParameter> dest = makeParameter("d", 3, 1);
    dest->SetInteger(0, 1);
    // Copy writes from the object it is called on into its argument. The target loses its integer,
    // its name and its type to the empty source.
    EXPECT_EQ(fresh->Copy(dest), 0);
    EXPECT_EQ(dest->GetType(), 0);
    EXPECT_STREQ(dest->GetName(), "no_name");
    // EXPECT_THROW would check only the exception's type, so the code inside it is read in a
    // handler, with FAIL for the case that nothing is thrown.
    try {
        fresh->Copy(PtrOf<IParameter>());
        FAIL();
    } catch (const CBA_Exception& e) {
        EXPECT_EQ(e.code(), 1);
    }
}

TEST(ParameterSet, AddGetAndSetRules)
{
    ParameterSet* concrete = nullptr;
    PtrOf<IParameterSet> set = makeSet(concrete);
    PtrOf<IParameter> level = makeParameter("CompressionLevel", 1, 1);
    level->SetInteger(0, 6);
    EXPECT_EQ(concrete->addParameter(level), 1);
    // A name already in the set is refused with 0, and the set keeps what it had.
    EXPECT_EQ(concrete->addParameter(level), 0);
    PtrOf<IParameter> other = makeParameter("compressionlevel", 1, 0);
    other->SetInteger(0, 1);
    EXPECT_EQ(concrete->addParameter(other), 1); // names compare with case
    PtrOf<IParameter> locked = makeParameter("Locked", 1, 2);
    locked->SetInteger(0, 1);
    concrete->addParameter(locked);

    level->SetInteger(0, 9);
    EXPECT_EQ(set->SetParameter(level), 1);
    PtrOf<IParameter> read;
    Parameter::create(read);
    EXPECT_EQ(set->GetParameter("CompressionLevel", read), 1);
    EXPECT_EQ(read->GetInteger(0), 9);
    EXPECT_EQ(set->GetParameter("Missing", read), 3);
    EXPECT_THROW(set->GetParameter("CompressionLevel", PtrOf<IParameter>()), CBA_NullObject);

    struct Row {
        const char* name;
        uint32_t count;
        bool asUnsigned;
        int result;
    };
    // The codes tell the reasons apart: 5 for a different count, 4 for a different type, 6 for the
    // parameter with flags 2, and 0 for a name the set does not hold. The first row breaks both
    // count and type and gets 5.
    const Row rows[] = {
        { "CompressionLevel", 2, true, 5 }, // count is compared before type
        { "CompressionLevel", 1, true, 4 },
        { "Locked", 1, false, 6 },
        { "Nothing", 1, false, 0 },
    };
    for (const Row& row : rows) {
        PtrOf<IParameter> source = makeParameter(row.name, row.count, 1);
        if (row.asUnsigned)
            source->SetUnsigned(0, 1);
        else
            source->SetInteger(0, 1);
        EXPECT_EQ(set->SetParameter(source), row.result) << row.name;
    }

    // Mask 7 counts all three parameters, the one with flags 0 included, yet the array call below
    // fills only two places. A caller that sizes its array by this count must expect empty places
    // at the end.
    EXPECT_EQ(set->GetParameterCount(7), 3u);
    EXPECT_EQ(set->GetParameterCount(1), 1u);
    PtrOf<IParameter> all[3];
    set->GetParameters(all, 7); // flags 0 is not selected by any mask
    EXPECT_STREQ(all[0]->GetName(), "CompressionLevel");
    EXPECT_STREQ(all[1]->GetName(), "Locked");
    EXPECT_FALSE(all[2]);
}

// An overwrite takes the source's flags with its values; the texts are the parameter's own copies;
// empty sources and arrays are refused with the null-object error.
TEST(ParameterSet, OverwriteTakesTheSourcesFlagsAndRefusesNothing)
{
    ParameterSet* concrete = nullptr;
    PtrOf<IParameterSet> set = makeSet(concrete);
    char text[] = "first";
    PtrOf<IParameter> name = makeParameter("Name", 1, 1);
    name->SetString(0, text);
    text[0] = 'F';
    EXPECT_STREQ(name->GetString(0), "first");
    // Asking a text parameter for an object does not throw; the pointer simply stays empty.
    PtrOf<CBA_IBase> none;
    EXPECT_FALSE(name->GetObject(none, 0));
    concrete->addParameter(name);

    PtrOf<IParameter> published = makeParameter("Name", 1, 4);
    published->SetString(0, "second");
    ASSERT_EQ(set->SetParameter(published), 1);
    // The stored flags went from 1 to 4 with the new text, so the parameter left the first mask
    // and entered the other.
    EXPECT_EQ(set->GetParameterCount(1), 0u);
    EXPECT_EQ(set->GetParameterCount(4), 1u);
    PtrOf<IParameter> read;
    Parameter::create(read);
    ASSERT_EQ(set->GetParameter("Name", read), 1);
    EXPECT_STREQ(read->GetString(0), "second");
    EXPECT_EQ(read->GetFlags(), 4);

    EXPECT_THROW(set->SetParameter(PtrOf<IParameter>()), CBA_NullObject);
    EXPECT_THROW(set->GetParameters(nullptr, 7), CBA_NullObject);
    EXPECT_THROW(concrete->addParameter(PtrOf<IParameter>()), CBA_NullObject);
}

} // namespace

#include "framework/DwfUtilities.h"

namespace {

TEST(DwfUtilities, ColourSpacesAndIntegerParameters)
{
    struct Row {
        const char* name;
        int result;
        int32_t code;
    };
    // Names must match exactly, case included: RGB gives 1 while rgb is refused. The two greylevel
    // names share code 11, so the code alone does not tell which one was given.
    const Row rows[] = { { "BGRA", 1, 4 }, { "RGB", 1, 1 }, { "CMY", 1, 3 }, { "Inverted greylevel", 1, 11 },
        { "Greylevel", 1, 11 }, { "rgb", 0, -1 }, { "CMYK", 0, -1 } };
    for (const Row& row : rows) {
        // Starts at -1 for each row so that a refused name can be seen to leave the output
        // untouched.
        int32_t code = -1;
        EXPECT_EQ(dwfColorSpaceCode(row.name, code), row.result) << row.name;
        EXPECT_EQ(code, row.code) << row.name;
    }
    ParameterSet* raw = ParameterSet::create();
    PtrOf<IParameterSet> set(raw);
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init("Resolution", 1, 1);
    p->SetInteger(0, 600);
    raw->addParameter(p);
    int32_t value = 0;
    EXPECT_EQ(dwfReadIntegerParameter(set, "Resolution", value), 1);
    EXPECT_EQ(value, 600);
    // The answer 3 is the one GetParameter gives for an absent name, so a missing setting can be
    // told from a read one without an exception.
    EXPECT_EQ(dwfReadIntegerParameter(set, "Missing", value), 3);
    EXPECT_THROW(dwfReadIntegerParameter(PtrOf<IParameterSet>(), "Resolution", value), CBA_NullObject);
}

} // namespace
