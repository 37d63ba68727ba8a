/*
 * Maps a packed two-letter mnemonic to a slot from 0 to 127 and back, with a table built at
 * compile time. LookupMnemonic computes at most two candidate slots and compares the stored value,
 * so a pair that merely lands on a used slot is rejected; MnemonicAt reads the same table by slot.
 */
#include "redaz/hp2/HP2Mnemonics.h"

#include <array>

namespace rip {

namespace {

constexpr std::uint16_t M(const char (&name)[3]) { return Mnemonic(name[0], name[1]); }

// Two probes find every mnemonic; empty slots hold 0.
constexpr std::array<std::uint16_t, 128> kSlots = [] {
    // An entry must sit at a slot that one of the two probes computes for it, and that slot must
    // be free, or it would be missed or would replace another. HP2Decoder::execute passes the slot
    // on as the record tag, so moving an entry changes its tag.
    std::array<std::uint16_t, 128> t {};
    const struct {
        int slot;
        std::uint16_t m;
    } entries[] = { { 1, M("ER") }, { 2, M("RO") }, { 3, M("SD") }, { 4, M("FT") }, { 5, M("BZ") }, { 6, M("CO") },
        { 8, M("IR") }, { 9, M("MG") }, { 10, M("MT") }, { 11, M("ES") }, { 12, M("RP") }, { 14, M("SR") },
        { 15, M("XA") }, { 16, M("CP") }, { 17, M("PM") }, { 18, M("OH") }, { 19, M("DR") }, { 20, M("IN") },
        { 22, M("FI") }, { 24, M("SS") }, { 25, M("XB") }, { 26, M("PA") }, { 27, M("DF") }, { 28, M("LT") },
        { 30, M("AA") }, { 32, M("RR") }, { 33, M("BP") }, { 34, M("ST") }, { 36, M("CR") }, { 38, M("DT") },
        { 39, M("PC") }, { 40, M("IP") }, { 41, M("RF") }, { 45, M("CF") }, { 47, M("PP") }, { 48, M("UL") },
        { 50, M("AC") }, { 51, M("EW") }, { 52, M("RT") }, { 53, M("BR") }, { 54, M("SV") }, { 55, M("PD") },
        { 56, M("CT") }, { 57, M("DI") }, { 58, M("DV") }, { 60, M("AD") }, { 64, M("OP") }, { 65, M("PE") },
        { 66, M("PR") }, { 71, M("AR") }, { 72, M("FN") }, { 73, M("OD") }, { 75, M("CI") }, { 76, M("PS") },
        { 81, M("NP") }, { 82, M("WG") }, { 83, M("OE") }, { 85, M("PG") }, { 86, M("LM") }, { 87, M("DL") },
        { 88, M("EA") }, { 90, M("AT") }, { 92, M("FP") }, { 93, M("SM") }, { 94, M("OS") }, { 95, M("LA") },
        { 96, M("PU") }, { 97, M("MC") }, { 100, M("VS") }, { 101, M("NR") }, { 102, M("SA") }, { 103, M("WU") },
        { 104, M("XE") }, { 105, M("LB") }, { 106, M("LO") }, { 108, M("EC") }, { 109, M("EP") }, { 110, M("IW") },
        { 111, M("SB") }, { 112, M("FR") }, { 114, M("TD") }, { 115, M("SI") }, { 116, M("PW") }, { 117, M("SL") },
        { 118, M("QL") }, { 119, M("RA") }, { 121, M("SC") }, { 122, M("OI") }, { 123, M("SP") }, { 125, M("TR") },
        { 126, M("DC") }, { 127, M("DP") } };
    for (const auto& e : entries)
        t[static_cast<std::size_t>(e.slot)] = e.m;
    return t;
}();

} // namespace

int LookupMnemonic(std::uint16_t m)
{
    // Empty slots hold 0, so a zero mnemonic would otherwise match the empty slot 0.
    if (m == 0)
        return -1;
    const std::uint32_t v = m;
    // Bits 13 to 19 of the product select the slot, so a product that wraps at 32 bits does no
    // harm. For m = 17746 this gives slot 1.
    const int first = static_cast<int>(((v * 81365u) >> 13) & 127u);
    if (kSlots[static_cast<std::size_t>(first)] == m)
        return first;
    // Needed for mnemonics whose first slot is taken by another one. For m = 17746 it would give
    // slot 40.
    const int second = static_cast<int>(((v * 19u) >> 5) & 127u);
    if (kSlots[static_cast<std::size_t>(second)] == m)
        return second;
    return -1;
}

// An empty slot and one out of range both give 0.
std::uint16_t MnemonicAt(int slot) { return slot >= 0 && slot < 128 ? kSlots[static_cast<std::size_t>(slot)] : 0; }

} // namespace rip
