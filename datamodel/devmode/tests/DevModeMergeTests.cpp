/*
 * Checks the merge and the two converters on synthetic DEVMODEs. MakeDevMode turns a Shape into a
 * buffer whose bytes follow a seeded pattern with the header words laid over it, so a test can
 * tell a byte copied from in (seed 0x11) from one that out kept (seed 0x5C). Most tests take a
 * snapshot of out before the call and compare afterwards, which shows both what was written and
 * what was left alone. The fixtures for the converters clear the last error first, because a
 * successful call does not reset it.
 */
#include "devmode/DevMode.h"
#include "devmode/DevModeMerge.h"
#include "plat/Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An exact-size heap buffer, so that AddressSanitizer sees any access past its end.
class Buffer {
public:
    // Size 0 holds a null pointer, which the code under test takes for a missing DEVMODE.
    // Otherwise the bytes start out uninitialized and must be filled before they are read.
    explicit Buffer(std::size_t size)
        : m_data(size ? new std::uint8_t[size] : nullptr)
        , m_size(size)
    {
    }
    // unique_ptr cannot be copied, so the bytes are duplicated into a buffer of their own; a copy
    // taken before a call is then an independent snapshot.
    Buffer(const Buffer& other)
        : Buffer(other.m_size)
    {
        if (m_size)
            std::memcpy(m_data.get(), other.m_data.get(), m_size);
    }

    std::uint8_t* data() { return m_data.get(); }
    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    MutableDevModeBytes span() { return { m_data.get(), m_size }; }
    DevModeBytes bytes() const { return { m_data.get(), m_size }; }
    // A vector compares by content, so one EXPECT_EQ covers every byte of the buffer.
    std::vector<std::uint8_t> copy() const { return { m_data.get(), m_data.get() + m_size }; }

    // Uses memcpy since the offset may be unaligned; the caller keeps offset + 2 within the
    // buffer.
    plat::WORD word(std::size_t offset) const
    {
        plat::WORD value;
        std::memcpy(&value, m_data.get() + offset, sizeof value);
        return value;
    }
    void setWord(std::size_t offset, plat::WORD value) { std::memcpy(m_data.get() + offset, &value, sizeof value); }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

constexpr std::size_t kSpecVersion = offsetof(plat::DEVMODEW, dmSpecVersion);
constexpr std::size_t kDriverVersion = offsetof(plat::DEVMODEW, dmDriverVersion);
constexpr std::size_t kSize = offsetof(plat::DEVMODEW, dmSize);
constexpr std::size_t kDriverExtra = offsetof(plat::DEVMODEW, dmDriverExtra);
constexpr std::size_t kSizeField = devmode::kPrivateSizeFieldOffset;

// Filled by position in the tables below, so the order of the members matters. A sixth value
// smaller than dmSize + driverExtra makes a DEVMODE that declares more than it has.
struct Shape {
    plat::WORD dmSize;
    plat::WORD driverExtra;
    plat::WORD privateFields; // the private size field, written when the part holds it
    plat::WORD specVersion { 0x0401 };
    plat::WORD driverVersion { 0x0400 };
    std::size_t bufferSize { 0 }; // 0: exactly the declared size
};

// A DEVMODE of that shape whose other bytes follow a pattern of its own (seed), so that
// every byte tells where it came from.
Buffer MakeDevMode(const Shape& shape, std::uint8_t seed)
{
    const std::size_t declared = std::size_t { shape.dmSize } + shape.driverExtra;
    Buffer buffer(shape.bufferSize ? shape.bufferSize : declared);
    // At the same index, seeds 0x11 and 0x5C always differ by 0x4B modulo 256, so a copied pattern
    // byte cannot pass for a kept one.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer.data()[i] = static_cast<std::uint8_t>(seed + i * 7);
    // A buffer too short for the header, such as one of 60 bytes, keeps the bare pattern.
    if (buffer.size() >= devmode::kHeaderSize) {
        buffer.setWord(kSpecVersion, shape.specVersion);
        buffer.setWord(kDriverVersion, shape.driverVersion);
        buffer.setWord(kSize, shape.dmSize);
        buffer.setWord(kDriverExtra, shape.driverExtra);
    }
    // Both the declared private part and the real buffer must reach the end of the field. With a
    // part of 40 bytes the value is dropped and the pattern stays.
    if (shape.driverExtra >= kSizeField + 2 && buffer.size() >= shape.dmSize + kSizeField + 2)
        buffer.setWord(shape.dmSize + kSizeField, shape.privateFields);
    return buffer;
}

// The signature is a number whose lowest byte lies first in memory, so "MRVO" reads backwards
// there. The sizes are pinned as literals: a changed constant or layout shows up here and not in a
// stored DEVMODE.
TEST(DevModeLayout, SignatureBytesReadOVRM)
{
    PlotDevMode dm {};
    dm.signature = devmode::kSignature;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&dm) + offsetof(PlotDevMode, signature);
    EXPECT_EQ(std::string(bytes, bytes + 4), "OVRM");
    EXPECT_EQ(devmode::kCopySize, 2624u);
    EXPECT_EQ(devmode::kTotalSize, 4000u);
}

// The first three rows carry a version field that disagrees with their size, to show that the size
// wins. Size 200 is not a known one, so its field is passed through, 0 included.
TEST(DevModeSpecVersion, FollowsTheSizeOfKnownLayouts)
{
    struct Row {
        plat::WORD dmSize;
        plat::WORD specVersion;
        plat::WORD expected;
    } rows[] = {
        { 188, 0x0401, 0x0320 },
        { 212, 0x0000, 0x0400 },
        { 220, 0x0123, 0x0401 },
        { 200, 0x0123, 0x0123 },
        { 200, 0x0000, 0x0000 },
    };
    for (const Row& row : rows) {
        const Buffer dm = MakeDevMode({ row.dmSize, 0, 0, row.specVersion }, 1);
        EXPECT_EQ(DevModeSpecVersion(dm.bytes()), row.expected) << row.dmSize;
    }
    EXPECT_EQ(DevModeSpecVersion({}), 0);
    // One byte short of the end of dmSize at 70. The length alone refuses it, so the uninitialized
    // bytes are never read.
    const Buffer tooShort(69);
    EXPECT_EQ(DevModeSpecVersion(tooShort.bytes()), 0);
}

// The two copied counts say how many leading bytes of each part must come from in; the rest must
// be out's own. result can exceed their sum, because MergeDevMode reports the smaller private size
// and not the bytes its size fields let through.
struct MergeCase {
    const char* name;
    Shape in;
    Shape out;
    int mode;
    int result;
    std::size_t publicCopied;
    std::size_t privateCopied;
    bool sizeFieldSet;
};

// googletest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeDevModeTest : public testing::TestWithParam<MergeCase> {};

// Each byte of out is either in's corresponding byte (copied) or out's own (kept).
TEST_P(MergeDevModeTest, CopiesWithinBothParts)
{
    const MergeCase& c = GetParam();
    const Buffer in = MakeDevMode(c.in, 0x11);
    Buffer out = MakeDevMode(c.out, 0x5C);
    // Has to be taken before the call, as it supplies the expected value of each kept byte.
    const Buffer before = out;

    EXPECT_EQ(MergeDevMode(in.bytes(), out.span(), c.mode), c.result);

    EXPECT_EQ(out.word(kSize), c.out.dmSize);
    EXPECT_EQ(out.word(kDriverExtra), c.out.driverExtra);
    EXPECT_EQ(out.word(kDriverVersion), c.out.driverVersion);
    // The version is derived from out's size, not copied from in: for size 188 it is 0x0320
    // whatever in says.
    EXPECT_EQ(out.word(kSpecVersion), DevModeSpecVersion(before.bytes()));
    for (std::size_t i = 0; i < c.out.dmSize; ++i) {
        // The four header words were checked above; they follow neither the copied nor the kept
        // rule.
        if (i >= kSpecVersion && i < devmode::kHeaderSize)
            continue;
        const std::uint8_t expected = i < c.publicCopied ? in.data()[i] : before.data()[i];
        ASSERT_EQ(out.data()[i], expected) << "public byte " << i;
    }
    for (std::size_t j = 0; j < c.out.driverExtra; ++j) {
        // The merge rewrites this field after copying, so it matches neither source and is checked
        // on its own below.
        if (c.sizeFieldSet && (j == kSizeField || j == kSizeField + 1))
            continue;
        // Each private part is indexed from its own dmSize: in OldPublicPart, private byte 0 is at
        // 188 in in and at 220 in out.
        const std::uint8_t expected = j < c.privateCopied ? in.data()[c.in.dmSize + j] : before.data()[c.out.dmSize + j];
        ASSERT_EQ(out.data()[c.out.dmSize + j], expected) << "private byte " << j;
    }
    if (c.sizeFieldSet) {
        EXPECT_EQ(out.word(c.out.dmSize + kSizeField), devmode::kPrivateFieldsSize);
    }
}

// The numbers after the two shapes are mode, result, public bytes and private bytes copied. In
// OldPublicPart the result is 188 + 3780 = 3968, though only 2404 private bytes move. Unequal
// private sizes copy the smaller part whole and leave the size field alone, as
// ForeignShortPrivatePart shows with 220 + 100 = 320. The Hostile cases hold size fields far above
// 3780, and the copy must stop at 3780.
INSTANTIATE_TEST_SUITE_P(Shapes, MergeDevModeTest,
    testing::Values(
        MergeCase { "OlderPrivateFields", { 220, 3780, 1000 }, { 220, 3780, 2404 }, 0, 4000, 220, 1000, true },
        MergeCase { "FullMergeMode", { 220, 3780, 1000 }, { 220, 3780, 2404 }, 1, 4000, 220, 3780, false },
        MergeCase { "NewerIntoOlder", { 220, 3780, 2404 }, { 220, 3780, 1000 }, 0, 4000, 220, 1000, true },
        MergeCase { "OutWithoutSizeField", { 220, 3780, 2404 }, { 220, 3780, 0 }, 0, 4000, 220, 3780, true },
        MergeCase { "OldPublicPart", { 188, 3780, 2404, 0x0320 }, { 220, 3780, 2404 }, 0, 3968, 188, 2404, true },
        MergeCase { "IntoOldPublicPart", { 220, 3780, 2404 }, { 188, 3780, 2404, 0x0320 }, 0, 3968, 188, 2404, true },
        MergeCase { "LongerPublicPart", { 240, 3780, 2404, 0x0500 }, { 220, 3780, 2404 }, 0, 4000, 220, 2404, true },
        MergeCase { "ForeignShortPrivatePart", { 220, 100, 0 }, { 220, 3780, 2404 }, 0, 320, 220, 100, false },
        MergeCase { "ForeignLongPrivatePart", { 220, 5000, 2404 }, { 220, 3780, 2404 }, 0, 4000, 220, 3780, false },
        MergeCase { "NoPrivatePart", { 220, 0, 0 }, { 220, 3780, 2404 }, 0, 220, 220, 0, false },
        MergeCase { "HostileSizeFieldsBelow", { 220, 3780, 60000 }, { 220, 3780, 65000 }, 0, 4000, 220, 3780, true },
        MergeCase { "HostileSizeFieldsAbove", { 220, 3780, 65000 }, { 220, 3780, 60000 }, 0, 4000, 220, 3780, true },
        MergeCase { "PrivatePartsWithoutSizeField", { 220, 40, 0 }, { 220, 40, 0 }, 0, 260, 220, 40, false }),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

TEST(MergeDevMode, RefusesAndLeavesOutUnchanged)
{
    // The sixth number of a shape cuts the buffer short: 220 + 3780 declares 4000 bytes while only
    // 220, 1000 or 60 are there. The last two rows pair an unknown size with version 0.
    struct Row {
        const char* name;
        Shape in;
        Shape out;
    } rows[] = {
        { "in declares more than given", { 220, 3780, 2404, 0x0401, 0x0400, 220 }, { 220, 3780, 2404 } },
        { "out declares more than given", { 220, 3780, 2404 }, { 220, 3780, 2404, 0x0401, 0x0400, 1000 } },
        { "in shorter than its header", { 220, 3780, 2404, 0x0401, 0x0400, 60 }, { 220, 3780, 2404 } },
        { "in without a version", { 200, 3780, 2404, 0x0000 }, { 220, 3780, 2404 } },
        { "out without a version", { 220, 3780, 2404 }, { 200, 3780, 2404, 0x0000 } },
    };
    for (const Row& row : rows) {
        const Buffer in = MakeDevMode(row.in, 0x11);
        Buffer out = MakeDevMode(row.out, 0x5C);
        const auto before = out.copy();
        EXPECT_EQ(MergeDevMode(in.bytes(), out.span(), 0), -1) << row.name;
        EXPECT_EQ(out.copy(), before) << row.name;
    }
    // An empty span stands for a missing DEVMODE, tried on each side in turn.
    Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
    EXPECT_EQ(MergeDevMode({}, out.span(), 0), -1);
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    EXPECT_EQ(MergeDevMode(in.bytes(), {}, 0), -1);
}

// The copy onto itself must change nothing. Mode 1 does not rewrite the private size field, and
// the version stored for size 220 is the 0x0401 already there.
TEST(MergeDevMode, SameBufferInAndOut)
{
    Buffer dm = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    const auto before = dm.copy();
    EXPECT_EQ(MergeDevMode(dm.bytes(), dm.span(), 1), 4000);
    EXPECT_EQ(dm.copy(), before);
}

class CommonConvertDevModeTest : public testing::Test {
protected:
    // The last error outlives a test, so a leftover value could otherwise satisfy or break the
    // checks.
    void SetUp() override { plat::SetLastError(0); }
    DriverVersionInfo info;
};

TEST_F(CommonConvertDevModeTest, WithoutBytesNeededFails)
{
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), nullptr, CDM_CONVERT, info), 0);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_PARAMETER));
}

// in declares 188 + 3780 = 3968 bytes and out 4000; it is out's size that counts. A generous 5000
// is lowered to 4000 on success, while 3999 fails and is left as given.
TEST_F(CommonConvertDevModeTest, ConvertNeedsOutsDeclaredSize)
{
    const Buffer in = MakeDevMode({ 188, 3780, 2404, 0x0320 }, 0x11);
    struct Row {
        plat::LONG bytesNeeded;
        int result;
        plat::LONG after;
        plat::LONG error;
    } rows[] = {
        { 4000, 1, 4000, 0 },
        { 5000, 1, 4000, 0 },
        { 3999, 0, 3999, plat::ERROR_INVALID_PARAMETER },
    };
    for (const Row& row : rows) {
        // Repeated for each row, since the success rows expect 0.
        plat::SetLastError(0);
        Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
        plat::LONG needed = row.bytesNeeded;
        EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_CONVERT, info), row.result);
        EXPECT_EQ(needed, row.after);
        EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(row.error));
    }
    // A missing out must fail before its header is read, even though the byte count would do.
    plat::LONG needed = 4000;
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), {}, &needed, CDM_CONVERT, info), 0);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_PARAMETER));
}

// Follows the usual two calls: the first, with too small a count, learns the size needed, 188 +
// 3780 = 3968, and the second passes that number back.
TEST_F(CommonConvertDevModeTest, Convert351WritesTheOldHeader)
{
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
    plat::LONG needed = 100;
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_CONVERT351, info), 0);
    EXPECT_EQ(needed, 3968);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER));
    // The failed call must not have stored the 188-byte header yet.
    EXPECT_EQ(out.word(kSize), 220);

    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_CONVERT351, info), 1);
    EXPECT_EQ(needed, 3968);
    EXPECT_EQ(out.word(kSize), 188);
    EXPECT_EQ(out.word(kSpecVersion), 0x0320);
    EXPECT_EQ(out.word(kDriverVersion), 0x0350);
    EXPECT_EQ(out.word(kDriverExtra), 3780);
    // The 64 bytes ahead of dmSpecVersion come from in unchanged; the header words after them are
    // out's new ones.
    EXPECT_EQ(std::memcmp(out.data(), in.data(), 64), 0);
}

// The caller claims 4000 bytes for a span of 1000. Modes 2 and 4 compare the span with 3968 and
// 4000 themselves. Mode 1 gets past its count check, and MergeDevMode then refuses out for
// declaring more than it has.
TEST_F(CommonConvertDevModeTest, BytesNeededBeyondTheBufferIsNotBelieved)
{
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    Buffer out = MakeDevMode({ 220, 3780, 2404, 0x0401, 0x0400, 1000 }, 0x5C);
    const auto before = out.copy();
    for (plat::DWORD mode : { CDM_CONVERT351, CDM_DRIVER_DEFAULT }) {
        plat::LONG needed = 4000;
        EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, mode, info), 0) << mode;
        EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(out.copy(), before);
    }
    plat::LONG needed = 4000;
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_CONVERT, info), 0);
    EXPECT_EQ(out.copy(), before);
}

// The default DEVMODE takes 220 + 3780 = 4000 bytes. Once the room is there the call returns 2
// without touching out, so filling it is the caller's task.
TEST_F(CommonConvertDevModeTest, DriverDefaultIsLeftToTheCaller)
{
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
    const auto before = out.copy();
    plat::LONG needed = 100;
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_DRIVER_DEFAULT, info), 0);
    EXPECT_EQ(needed, 4000);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, CDM_DRIVER_DEFAULT, info), 2);
    EXPECT_EQ(needed, 4000);
    EXPECT_EQ(out.copy(), before);

    // Mode 3 is unknown: it also returns 2, but leaves the count and the last error alone.
    plat::SetLastError(0);
    needed = 123;
    EXPECT_EQ(CommonConvertDevMode(in.bytes(), out.span(), &needed, 3, info), 2);
    EXPECT_EQ(needed, 123);
    EXPECT_EQ(plat::GetLastError(), 0u);
}

class ConvertDevModeOutTest : public testing::Test {
protected:
    void SetUp() override { plat::SetLastError(0); }
};

// in is 220 + 100 = 320 bytes long. out's bytes from 320 on must survive, although its new header
// now declares only 320.
TEST_F(ConvertDevModeOutTest, WithoutReferenceCopiesVerbatim)
{
    const Buffer in = MakeDevMode({ 220, 100, 0 }, 0x11);
    Buffer out = MakeDevMode({ 220, 3780, 2404 }, 0x5C);
    const Buffer before = out;
    EXPECT_EQ(XWBConvertDevModeOut(in.bytes(), {}, out.span(), 0), 1);
    EXPECT_EQ(std::memcmp(out.data(), in.data(), 320), 0);
    EXPECT_EQ(std::memcmp(out.data() + 320, before.data() + 320, out.size() - 320), 0);
}

// Covers the converter's refusals, each with the error it reports. In the last row the reference's
// 200 is smaller than 220, so out would take size 200 and version 0, which names no version.
TEST_F(ConvertDevModeOutTest, RefusesWithoutWriting)
{
    struct Row {
        const char* name;
        Shape in;
        bool withReference;
        Shape reference;
        std::size_t outSize;
        plat::LONG error;
    } rows[] = {
        { "in declares more than given", { 220, 3780, 2404, 0x0401, 0x0400, 2000 }, false, {}, 4000,
            plat::ERROR_INVALID_PARAMETER },
        { "out too small for in", { 220, 3780, 2404 }, false, {}, 3999, plat::ERROR_INSUFFICIENT_BUFFER },
        { "out too small for the merge", { 220, 3780, 2404 }, true, { 220, 3780, 2404 }, 3000,
            plat::ERROR_INSUFFICIENT_BUFFER },
        { "reference declares more than given", { 220, 3780, 2404 }, true,
            { 220, 3780, 2404, 0x0401, 0x0400, 100 }, 4000, plat::ERROR_INVALID_PARAMETER },
        { "in without a version", { 200, 3780, 2404, 0 }, true, { 220, 3780, 2404 }, 4000,
            plat::ERROR_INVALID_PARAMETER },
        { "smaller public part without a version", { 220, 3780, 2404 }, true, { 200, 3780, 2404, 0 }, 4000,
            plat::ERROR_INVALID_PARAMETER },
    };
    for (const Row& row : rows) {
        plat::SetLastError(0);
        const Buffer in = MakeDevMode(row.in, 0x11);
        const Buffer reference = MakeDevMode(row.reference, 0x33);
        Buffer out(row.outSize);
        // out is no DEVMODE here, just a uniform filler that makes a stray write visible.
        std::memset(out.data(), 0xEE, out.size());
        const auto before = out.copy();
        // Without a reference the row's shape is only a placeholder, and the empty span selects
        // the verbatim copy.
        const DevModeBytes ref = row.withReference ? reference.bytes() : DevModeBytes {};
        EXPECT_EQ(XWBConvertDevModeOut(in.bytes(), ref, out.span(), 0), 0) << row.name;
        EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(row.error)) << row.name;
        EXPECT_EQ(out.copy(), before) << row.name;
    }
    Buffer out(4000);
    EXPECT_EQ(XWBConvertDevModeOut({}, {}, out.span(), 0), 0);
    const Buffer in = MakeDevMode({ 220, 3780, 2404 }, 0x11);
    EXPECT_EQ(XWBConvertDevModeOut(in.bytes(), {}, {}, 0), 0);
}

// The version follows the smaller public part and the driver version the smaller private part.
// With the older reference (188, 3780) the private sizes tie, so out gets version 0x0320 but keeps
// in's driver version 0x0400, not 0x0350.
TEST_F(ConvertDevModeOutTest, ReferenceDecidesTheSmallerParts)
{
    struct Row {
        const char* name;
        Shape in;
        Shape reference;
        plat::WORD dmSize;
        plat::WORD specVersion;
        plat::WORD driverExtra;
        plat::WORD driverVersion;
        int result;
    } rows[] = {
        { "same sizes: in's header", { 220, 3780, 2404 }, { 220, 3780, 2404, 0x0401, 0x0123 }, 220, 0x0401, 3780,
            0x0400, 1 },
        { "older reference", { 220, 3780, 2404 }, { 188, 3780, 2404, 0x0320, 0x0350 }, 188, 0x0320, 3780, 0x0400,
            1 },
        { "reference with a smaller private part", { 220, 3780, 2404 }, { 220, 100, 0, 0x0401, 0x0777 }, 220,
            0x0401, 100, 0x0777, 1 },
        { "in smaller than the reference", { 188, 100, 0, 0x0320, 0x0350 }, { 220, 3780, 2404 }, 188, 0x0320, 100,
            0x0350, 1 },
    };
    for (const Row& row : rows) {
        const Buffer in = MakeDevMode(row.in, 0x11);
        const Buffer reference = MakeDevMode(row.reference, 0x33);
        Buffer out(4000);
        std::memset(out.data(), 0xEE, out.size());
        // Mode 1 copies the smaller private part whole, so the outcome does not depend on a size
        // field read from the 0xEE filler.
        EXPECT_EQ(XWBConvertDevModeOut(in.bytes(), reference.bytes(), out.span(), 1), row.result) << row.name;
        EXPECT_EQ(out.word(kSize), row.dmSize) << row.name;
        EXPECT_EQ(out.word(kSpecVersion), row.specVersion) << row.name;
        EXPECT_EQ(out.word(kDriverExtra), row.driverExtra) << row.name;
        EXPECT_EQ(out.word(kDriverVersion), row.driverVersion) << row.name;
        // Merge mode 1: out's private part is in's, as far as the smaller part goes.
        EXPECT_EQ(std::memcmp(out.data() + row.dmSize, in.data() + row.in.dmSize, row.driverExtra), 0) << row.name;
    }
}

} // namespace
