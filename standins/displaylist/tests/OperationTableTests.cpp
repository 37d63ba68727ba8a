// The display list's operations at their positions in its table of operations: a caller that
// reaches an operation by its number finds the member the operation table names there. With the
// Itanium C++ ABI a pointer to a virtual member function holds 1 + the byte offset of its slot.
#include "displaylist/DisplayListOperations.h"
#include "displaylist/IDisplayList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>

namespace {

// The slot of a virtual member function (-1 for a function that is not virtual).
template <class C, class F>
ptrdiff_t slotOf(F C::*member)
{
    static_assert(sizeof(member) == 2 * sizeof(void*));
    ptrdiff_t word = 0;
    std::memcpy(&word, &member, sizeof word);
    if ((word & 1) == 0)
        return -1;
    return (word - 1) / ptrdiff_t(sizeof(void*));
}

struct Slot {
    uint16_t number;
    const char* member;
    ptrdiff_t slot;
};

#define QEL_SLOT(n, m)                                                                                                 \
    Slot { n, #m, slotOf(&IDisplayList::m) }
#define QEL_IMAGE_SLOT(n, m)                                                                                           \
    Slot { n, "IDlImage::" #m, slotOf(&IDlImage::m) }

// Neither interface has a virtual destructor (they are released through their owners), so no
// destructor slots come before the first operation.
static_assert(!std::has_virtual_destructor_v<IDisplayList>);
static_assert(!std::has_virtual_destructor_v<IDlImage>);
static_assert(!std::has_virtual_destructor_v<CBA_IBase>);

TEST(DisplayListOperationTable, NumberedOperationsSitAtTheirSlots)
{
    const Slot slots[] = {
        QEL_SLOT(2, queryInterface),
        QEL_SLOT(6, addDot),
        QEL_SLOT(7, fillPolygon),
        QEL_SLOT(8, attachImageObject),
        QEL_SLOT(11, addPath),
        QEL_SLOT(17, rasterSetupResult),
        QEL_SLOT(22, newImageObject),
        QEL_SLOT(24, createImageBuffer),
        QEL_SLOT(29, halftonedTileIds),
        QEL_SLOT(31, bilevelPatternHeader),
        QEL_SLOT(32, planeList3),
        QEL_SLOT(33, blackPerBand),
        QEL_SLOT(36, elementMinimum),
        QEL_SLOT(37, patternBitmap),
        QEL_SLOT(38, planeList0),
        QEL_SLOT(41, holdsColourContent),
        QEL_SLOT(42, planeTileCount3),
        QEL_SLOT(43, patternCount),
        QEL_SLOT(44, planeTileCount0),
        QEL_SLOT(45, planeTileCount1),
        QEL_SLOT(46, planeTileCount2),
        QEL_SLOT(47, patternScalingFlag),
        QEL_SLOT(48, patternTransparent),
        QEL_SLOT(50, patternTileIndexes),
        QEL_SLOT(51, patternEntry),
        QEL_SLOT(52, contoneTileIndex),
        QEL_SLOT(53, colourContoneTileIndex),
        QEL_SLOT(54, deviceResolution),
        QEL_SLOT(55, patternsUnscaled),
        QEL_SLOT(57, generatesBlack),
        QEL_SLOT(58, contoneTiles),
        QEL_SLOT(59, smallestPenSize),
        QEL_SLOT(60, planeList1),
        QEL_SLOT(61, vectorPathCount),
        QEL_SLOT(62, patternPlaneCount),
        QEL_SLOT(63, clipBox),
        QEL_SLOT(71, penWidthMap),
        QEL_SLOT(74, patternMode),
        QEL_SLOT(77, colourContoneTiles),
        QEL_SLOT(78, patternScratch),
        QEL_SLOT(87, maskList),
        QEL_SLOT(88, colourPatternTransparent),
        QEL_SLOT(91, planeList2),
        QEL_SLOT(94, takeRasterSetup),
        QEL_SLOT(96, beginRasterFrame),
        QEL_SLOT(104, readyRasterPatterns),
        QEL_SLOT(108, setAnchor),
        QEL_SLOT(111, setFourPlaneColour),
        QEL_SLOT(114, setPenColour),
        QEL_SLOT(115, setBandFirstLine),
        QEL_SLOT(117, setPageRect),
        QEL_SLOT(119, setHalftoneMatrixSize),
        QEL_SLOT(136, setRasterizerMemory),
        QEL_SLOT(137, setDrawMode),
        QEL_SLOT(142, setAxesSwapped),
        QEL_SLOT(147, setPenWidth),
        QEL_SLOT(154, setBoundsComputer),
        QEL_SLOT(157, startRasterizing),
        QEL_SLOT(161, setRasterScalingMode),
        QEL_SLOT(164, setBandLineCount),
        QEL_SLOT(169, definePattern),
        QEL_SLOT(170, setBandLineOffset),
    };
    std::set<std::string> checked;
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.member);
        EXPECT_EQ(s.slot, s.number);
        const dlop::Operation* op = dlop::find(dlop::kOperations, s.number);
        ASSERT_NE(op, nullptr);
        ASSERT_NE(op->member, nullptr);
        EXPECT_EQ(std::string(op->member), s.member);
        checked.insert(s.member);
    }
    // Every operation the table gives a member of its own is checked above; the operations
    // forwarded as options, and those this list does not build, sit on reserved slots.
    for (const dlop::Operation& op : dlop::kOperations) {
        if (op.member && std::string(op.member) != "setOption") {
            EXPECT_TRUE(checked.count(op.member)) << op.number << " " << op.member;
        }
    }
    // Reserved slots where the table's operations are forwarded or not built.
    EXPECT_EQ(slotOf(&IDisplayList::reserved13), 13);
    EXPECT_EQ(slotOf(&IDisplayList::reserved64), 64);
    EXPECT_EQ(slotOf(&IDisplayList::reserved76), 76);
    EXPECT_EQ(slotOf(&IDisplayList::reserved168), 168);
}

TEST(DisplayListOperationTable, ImageInterfaceOperationsSitAtTheirSlots)
{
    const Slot slots[] = {
        QEL_IMAGE_SLOT(9, setSourceWidth),
        QEL_IMAGE_SLOT(11, setSourceHeight),
        QEL_IMAGE_SLOT(12, setDestination),
        QEL_IMAGE_SLOT(13, addBand),
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.member);
        EXPECT_EQ(s.slot, s.number);
        const dlop::Operation* op = dlop::find(dlop::kImageOperations, s.number);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(std::string(op->member), s.member);
    }
    // The query of the interface is operation 2, as the list's own.
    EXPECT_EQ(slotOf(&CBA_IBase::QueryInterface), 2);
}

} // namespace
