// Checking a caller's DEVMODE, and the text fields of the private part.
#include <gtest/gtest.h>

#include <cstring>

#include "families/FamilyExceptions.h"
#include "families/JobDevMode.h"
#include "modeltest/DevModeHeader.h"

using namespace vexa;

// Each row spoils one thing in a valid header or changes the number of bytes handed over.
TEST(JobDevMode, OnlyACompleteDriverDevModeIsRead)
{
    struct Row {
        const char* what;
        void (*spoil)(PlotDevMode&);
        std::size_t size;
        bool readable;
    };
    // The smaller size is accepted only when dmDriverExtra is lowered to match. With the default
    // header the same kCopySize bytes are refused, because it promises more than was given.
    const Row rows[] = {
        { "default", [](PlotDevMode&) {}, devmode::kTotalSize, true },
        { "private fields only", [](PlotDevMode& d) { d.dmPublic.dmDriverExtra = devmode::kPrivateFieldsSize; },
            devmode::kCopySize, true },
        { "one byte short", [](PlotDevMode&) {}, devmode::kCopySize - 1, false },
        { "empty", [](PlotDevMode&) {}, 0, false },
        { "announces more than given", [](PlotDevMode&) {}, devmode::kCopySize, false },
        { "private part too small", [](PlotDevMode& d) { d.dmPublic.dmDriverExtra = 100; }, devmode::kTotalSize,
            false },
        { "public size not 220", [](PlotDevMode& d) { d.dmPublic.dmSize = 156; }, devmode::kTotalSize, false },
        { "no signature", [](PlotDevMode& d) { d.signature = 0x4F56524D; }, devmode::kTotalSize, false },
        { "other version", [](PlotDevMode& d) { d.version = 2; }, devmode::kTotalSize, false },
    };
    for (const Row& r : rows) {
        PlotDevMode dm = modeltest::HeaderOnlyDevMode();
        r.spoil(dm);
        const auto bytes = modeltest::ToBytes(dm, r.size);
        EXPECT_EQ(isReadableDevMode(bytes), r.readable) << r.what;
        // The check and the reader must agree: whatever the first refuses, the second has to throw
        // on.
        if (!r.readable) {
            EXPECT_THROW(readDevMode(bytes), InvalidDevMode) << r.what;
        }
    }
}

TEST(JobDevMode, TextFieldsAreCutWithTheirTerminator)
{
    char16_t field[5];
    // Fills the field with nonzero units, so any unit that writeTextField leaves untouched shows
    // up in the comparison.
    std::memset(field, 0xAB, sizeof field);
    writeTextField(field, L"abcdefgh");
    // The length is given because the text contains null characters, where a plain conversion
    // would stop.
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"abcd\0", 5));
    EXPECT_EQ(readTextField(field), L"abcd");

    writeTextField(field, L"ab");
    // The rest of the field is cleared too, so nothing of the longer text before remains.
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"ab\0\0\0", 5));

    // A character outside the basic plane is two units: never cut in half.
    writeTextField(field, L"abc\U0001F600");
    // Three units and a pair fill all five and leave no room for the terminator, so the pair goes.
    EXPECT_EQ(readTextField(field), L"abc");
    // Two units, the pair and the terminator fit exactly.
    writeTextField(field, L"ab\U0001F600");
    EXPECT_EQ(readTextField(field), L"ab\U0001F600");

    // A field without a terminator is read up to its end only.
    for (auto& c : field)
        c = u'x';
    EXPECT_EQ(readTextField(field), L"xxxxx");
}
