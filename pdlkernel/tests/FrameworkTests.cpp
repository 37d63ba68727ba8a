/*
 * Exercises the base classes of the framework with GoogleTest cases that each build their own
 * objects: identifiers, exceptions, reference-counted components, the counted pointer and the
 * token buffer. Lifetimes are observed through a probe component that adds one to a counter owned
 * by the test when its last reference goes, so the counter is read after the scope holding the
 * pointers has closed. Interface queries answer 1 on a hit and 2 on a miss; what a miss does to
 * the output pointer differs between the two component bases.
 */
#include "framework/CBA_BaseComponent.h"
#include "framework/RasterBuffer.h"
#include "framework/TokenBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const CBA_UUID kProbeId("0a0b0c0d-1111-2222-3333-445566778899");

// The protected, non-virtual destructor forbids deleting through a Probe pointer, so a holder can
// only give its reference back with Release.
class Probe : public CBA_IBase {
public:
    virtual int value() = 0;

protected:
    ~Probe() = default;
};

// A component that counts its finalisations.
class ProbeComponent : public CBA_BaseComponent, public Probe {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the component.
    explicit ProbeComponent(int& finalised) : m_finalised(finalised)
    {
        // The cast selects the Probe subobject, whose address can differ from that of the whole
        // object under multiple inheritance.
        RegisterInterface(kProbeId, static_cast<Probe*>(this), "Probe");
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override
    {
        // Counted before the delete, because m_finalised is a member and may not be touched once
        // the object is gone.
        ++m_finalised;
        delete this;
    }
    int value() override { return 42; }

private:
    int& m_finalised;
};

TEST(CbaUuid, ParsesTextsByValue)
{
    struct Row {
        const char* a;
        const char* b;
        bool equal;
    };
    // Letter case is ignored, an empty or 35-character text yields the all-zero value, a character
    // that is no hex digit reads as 0, and the separators are skipped by position without being
    // checked.
    const Row rows[] = {
        { "5F1448A2-6C64-11d4-8046-000629EE2D57", "5f1448a2-6c64-11d4-8046-000629ee2d57", true },
        { "", "00000000-0000-0000-0000-000000000000", true },
        { "5f1448a2-6c64-11d4-8046-000629ee2d5", "00000000-0000-0000-0000-000000000000", true }, // 35 characters
        { "g0000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000001", true },
        { "5f1448a2-6c64-11d4-8046-000629ee2d57", "5f1448a2-6c64-11d4-8046-000629ee2d58", false },
        { "5f1448a2x6c64y11d4z8046w000629ee2d57", "5f1448a2-6c64-11d4-8046-000629ee2d57", true },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CBA_UUID(row.a) == CBA_UUID(row.b), row.equal) << row.a << " / " << row.b;
    }
    EXPECT_EQ(CBA_UUID(""), CBA_UUID());
    // Caught by hand instead of with EXPECT_THROW, so that code and message can be examined; FAIL
    // ends the test if nothing is thrown.
    try {
        CBA_UUID broken(nullptr);
        FAIL();
    } catch (const CBA_Exception& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_STREQ(e.message(), "CBA_UUID(): Null pointer parameter");
    }
}

TEST(CbaException, MessageIsCutAndKindsCatchByBase)
{
    // Of 300 characters 127 are kept, and a null text becomes an empty message, so message() can
    // be compared as a string in both cases.
    const std::string longText(300, 'x');
    CBA_Exception e(longText.c_str(), 7);
    EXPECT_EQ(std::string(e.message()), std::string(127, 'x'));
    EXPECT_STREQ(CBA_Exception(nullptr, 0).message(), "");
    try {
        throw InOutStreamException_NotAvailable();
    } catch (const CBA_Exception& caught) {
        EXPECT_STREQ(caught.message(), "Stream not opened Error");
        EXPECT_EQ(caught.code(), 0);
    }
    try {
        throw BasicError_OutOfMemory("no memory", 3);
    } catch (const BasicError_ProgramError& caught) {
        EXPECT_EQ(caught.code(), 3);
    }
}

TEST(CbaBaseComponent, CountsAndFinalisesOnce)
{
    int finalised = 0;
    auto* c = new ProbeComponent(finalised);
    // A new component starts with a count of zero: the first AddRef answers 1. The Release that
    // answers 0 has already deleted the object, so c is dead from there on.
    EXPECT_EQ(c->AddRef(), 1);
    EXPECT_EQ(c->AddRef(), 2);
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(finalised, 0);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(finalised, 1);
}

TEST(CbaBaseComponent, QueriesByTableAndKeepsOutOnMiss)
{
    int finalised = 0;
    {
        PtrOf<CBA_IBase> base(static_cast<CBA_BaseComponent*>(new ProbeComponent(finalised)));
        PtrOf<Probe> probe;
        EXPECT_EQ(queryAs(*base, kProbeId, probe), 1);
        EXPECT_EQ(probe->value(), 42);
        EXPECT_EQ(probe->AddRef(), 3); // base, probe and this call share one count
        // Balances the AddRef made inside the check above; without it the count would end at 1 and
        // finalised would stay 0.
        probe->Release();

        PtrOf<CBA_IBase> out(base);
        EXPECT_EQ(base->QueryInterface(CBA_UUID("11111111-1111-1111-1111-111111111111"), out), 2);
        EXPECT_EQ(out.raw(), base.raw());

        EXPECT_EQ(base->GetInterfaceCount(), 2);
        // GetInterfaceIds is given no array size, so the array needs as many entries as
        // GetInterfaceCount reports.
        CBA_UUID ids[2];
        base->GetInterfaceIds(ids);
        EXPECT_EQ(ids[0], cba::iid_CBA_IBase());
        EXPECT_EQ(ids[1], kProbeId);
        EXPECT_STREQ(base->GetInterfaceName(0), "CBA_IBase");
        EXPECT_STREQ(base->GetInterfaceName(1), "Probe");
        EXPECT_EQ(base->GetInterfaceName(2), nullptr);
        EXPECT_EQ(base->GetInterfaceName(-1), nullptr);
    }
    EXPECT_EQ(finalised, 1);
}

TEST(CbaBaseComponent2, MissEmptiesOutAndNamesComeFromTheList)
{
    PtrOf<IRasterBuffer> raster;
    RasterBuffer::create(raster, 0, 1, 1, 8, 4, 4, 1);
    // Starts filled, otherwise the emptying by the failed query could not be seen.
    PtrOf<CBA_IBase> out(raster.raw());
    EXPECT_EQ(raster->QueryInterface(CBA_UUID("11111111-1111-1111-1111-111111111111"), out), 2);
    EXPECT_FALSE(out);
    EXPECT_EQ(raster->QueryInterface(IRasterBufferEx::iid(), out), 1);
    EXPECT_TRUE(out);

    EXPECT_EQ(raster->GetInterfaceCount(), 4);
    const char* expected[] = { "CBA_IBase", "IRasterBuffer", "IRasterBufferEx", "IFactory" };
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(raster->GetInterfaceName(i), expected[i]);
    EXPECT_STREQ(raster->GetInterfaceName(4), "");
    EXPECT_EQ(RasterBuffer::classId(), CBA_UUID("79375a8e-c612-11d4-8061-000629ee2d57"));
    EXPECT_STREQ(RasterBuffer::classDescription(), "Raster buffer implementation with malloc/free");
}

TEST(PtrOf, SelfAssignmentKeepsTheCountAndEmptyThrows)
{
    int finalised = 0;
    auto* c = new ProbeComponent(finalised);
    {
        PtrOf<Probe> p(static_cast<Probe*>(c));
        // The count is 1 here: a release of the old pointer before the new one is counted would
        // destroy the object.
        p.assign(p.raw());
        PtrOf<Probe> q(p);
        q.assignFrom(p);
        EXPECT_EQ(q.getConst(), p.raw());
        EXPECT_EQ(c->AddRef(), 3);
        c->Release();
        q.release();
        EXPECT_FALSE(q);
        EXPECT_THROW(q->value(), CBA_NullObject);
        EXPECT_THROW(q.getConst(), CBA_NullObject);
    }
    EXPECT_EQ(finalised, 1);
}

TEST(TokenBuffer, PushStopsAtCapacityAndTerminatorStaysInside)
{
    TokenBuffer t;
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(t.push('7'), 0u);
    // The 513th character is refused with a status and the length stays at 512.
    EXPECT_EQ(t.push('8'), 0x200000u);
    EXPECT_EQ(t.length(), 512);
    t.terminate(); // the byte after a full text belongs to the buffer
    EXPECT_EQ(std::string(t.text()).size(), 512u);
}

TEST(TokenBuffer, AssignCutsLongTexts)
{
    TokenBuffer t;
    EXPECT_EQ(t.assign("12"), 0u);
    EXPECT_EQ(t.length(), 2);
    const std::string longText(600, 'a');
    EXPECT_EQ(t.assign(longText.c_str()), 0x200000u);
    EXPECT_EQ(t.length(), 512);
    EXPECT_EQ(std::string(t.text()), std::string(512, 'a'));
}

TEST(TokenBuffer, Conversions)
{
    struct Row {
        const char* text;
        float asFloat;
        int asDigits;
    };
    // toDigits passes over blanks and plus signs, so "1 2+3" gives 123, but ends at a minus or a
    // point; toFloat ends at the blank and gives 1.
    const Row rows[] = {
        { "-12.5", -12.5f, 0 },
        { "1.1234567891", 1.0f + 123456789.0f / 1e9f, 1 },
        { "abc", 0.0f, 0 },
        { "1 2+3", 1.0f, 123 },
        { "-5", -5.0f, 0 },
        { "", 0.0f, 0 },
    };
    for (const Row& row : rows) {
        TokenBuffer t;
        t.assign(row.text);
        EXPECT_EQ(t.toDigits(), row.asDigits) << row.text;
        EXPECT_FLOAT_EQ(t.toFloat(), row.asFloat) << row.text;
    }
    TokenBuffer t;
    t.assign("0000000000000000001234567"); // 25 characters, the first 20 count
    EXPECT_EQ(t.toInt(), 12);
    // Whole parts are taken digit by digit in float steps: exact below 2^24, each later step
    // rounded (not the nearest float of the whole number).
    const struct {
        const char* text;
        float value;
    } exact[] = {
        { "16777215", 16777215.0f },
        { "16777217", 16777216.0f },
        { "7761360554", 7761360896.0f },
        { "-7761360554.5", -7761360896.0f },
    };
    // Compared exactly, to pin the rounding path. For 7761360554 the first nine digits have become
    // 776136064; ten times that lies halfway between the floats 7761360384 and 7761360896 and goes
    // to the upper one, although the lower is nearer to the full number.
    for (const auto& row : exact) {
        t.assign(row.text);
        EXPECT_EQ(t.toFloat(), row.value) << row.text;
    }
}

} // namespace
