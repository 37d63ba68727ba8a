/*
 * Packs a paper index and orientation bits into one 16-bit paper number and takes such numbers
 * apart. The low ten bits carry the index, stored 258 higher than the format or custom index it
 * stands for, and bits 10 and 11 carry the orientation. GetFormatIndex sorts numbers into ranges
 * and reports every range but the standard one by exception.
 */
#include "units/PaperSizeAlgorithm.h"

#include <bitset>

namespace {

constexpr std::int16_t kHighestValidNumber = 3071; // 0xBFF
constexpr std::uint16_t kIndexOffset = 258;

} // namespace

const PaperSizeAlgorithm& PaperSizeAlgorithm::Instance()
{
    static const PaperSizeAlgorithm instance;
    return instance;
}

std::uint16_t PaperSizeAlgorithm::GetIndex(std::int16_t paperNumber) const
{
    // The comparison is signed, so a negative number passes and is masked: -1 (0xFFFF) gives 1023.
    if (paperNumber > kHighestValidNumber)
        throw vexa::InvalidIndex();
    return static_cast<std::uint16_t>(paperNumber) & 0x3FF;
}

std::uint16_t PaperSizeAlgorithm::GetOrientationBits(std::int16_t paperNumber) const
{
    if (paperNumber > kHighestValidNumber)
        return 0;
    return static_cast<std::uint16_t>(paperNumber) & 0xC00;
}

std::uint16_t PaperSizeAlgorithm::MakePaperNumber(std::uint16_t index, std::uint16_t orientationBits) const
{
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(index + kIndexOffset) | orientationBits);
}

std::uint16_t PaperSizeAlgorithm::GetFormatIndex(std::int16_t paperNumber) const
{
    const std::uint16_t index = GetIndex(paperNumber);
    if (index == 0 || index == 256)
        throw vexa::UserDefinedIndex();
    if (index <= 255)
        throw vexa::DmPaperIndex();
    // 258 to 260 would give format indexes 0 to 2, and 257 would wrap below zero.
    if (index <= 260)
        throw vexa::InvalidIndex();
    if (index <= 457)
        return static_cast<std::uint16_t>(index - kIndexOffset);
    throw vexa::CustomPaperIndex();
}

std::uint16_t PaperSizeAlgorithm::GetCustomIndex(std::uint16_t paperNumber) const
{
    try {
        return static_cast<std::uint16_t>(GetIndex(static_cast<std::int16_t>(paperNumber)) - kIndexOffset);
    } catch (const vexa::InvalidIndex&) {
        // Numbers above 3071 keep their high bits here: 3531 gives 3273.
        return static_cast<std::uint16_t>(paperNumber - kIndexOffset);
    }
}

std::uint16_t PaperSizeAlgorithm::FirstFreeCustomIndex(std::span<const std::uint16_t> heldIndexes) const
{
    constexpr std::size_t kSlots = kLastCustomIndex - kFirstCustomIndex + 1; // 565
    std::bitset<kSlots> taken;
    for (std::uint16_t index : heldIndexes) {
        if (index >= kFirstCustomIndex && index <= kLastCustomIndex)
            taken.set(index - kFirstCustomIndex);
    }
    std::size_t slot = 0;
    while (slot < kSlots && taken.test(slot))
        ++slot;
    // With every slot taken this is kLastCustomIndex + 1, so callers must check the result.
    return static_cast<std::uint16_t>(kFirstCustomIndex + slot);
}
