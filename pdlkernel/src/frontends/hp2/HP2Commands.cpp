#include "frontends/hp2/HP2Commands.h"

namespace hp2 {
namespace {

struct Slot {
    int slot;
    const char* name;
};

constexpr Slot kSlots[] = { { 1, "ER" }, { 2, "RO" }, { 3, "SD" }, { 4, "FT" }, { 5, "BZ" }, { 6, "CO" },
    { 8, "IR" }, { 9, "MG" }, { 10, "MT" }, { 11, "ES" }, { 12, "RP" }, { 14, "SR" }, { 15, "XA" }, { 16, "CP" },
    { 17, "PM" }, { 18, "OH" }, { 19, "DR" }, { 20, "IN" }, { 22, "FI" }, { 24, "SS" }, { 25, "XB" }, { 26, "PA" },
    { 27, "DF" }, { 28, "LT" }, { 30, "AA" }, { 32, "RR" }, { 33, "BP" }, { 34, "ST" }, { 36, "CR" }, { 38, "DT" },
    { 39, "PC" }, { 40, "IP" }, { 41, "RF" }, { 45, "CF" }, { 47, "PP" }, { 48, "UL" }, { 50, "AC" }, { 51, "EW" },
    { 52, "RT" }, { 53, "BR" }, { 54, "SV" }, { 55, "PD" }, { 56, "CT" }, { 57, "DI" }, { 58, "DV" }, { 60, "AD" },
    { 64, "OP" }, { 65, "PE" }, { 66, "PR" }, { 71, "AR" }, { 72, "FN" }, { 73, "OD" }, { 75, "CI" }, { 76, "PS" },
    { 81, "NP" }, { 82, "WG" }, { 83, "OE" }, { 85, "PG" }, { 86, "LM" }, { 87, "DL" }, { 88, "EA" }, { 90, "AT" },
    { 92, "FP" }, { 93, "SM" }, { 94, "OS" }, { 95, "LA" }, { 96, "PU" }, { 97, "MC" }, { 100, "VS" }, { 101, "NR" },
    { 102, "SA" }, { 103, "WU" }, { 104, "XE" }, { 105, "LB" }, { 106, "LO" }, { 108, "EC" }, { 109, "EP" },
    { 110, "IW" }, { 111, "SB" }, { 112, "FR" }, { 114, "TD" }, { 115, "SI" }, { 116, "PW" }, { 117, "SL" },
    { 118, "QL" }, { 119, "RA" }, { 121, "SC" }, { 122, "OI" }, { 123, "SP" }, { 125, "TR" }, { 126, "DC" },
    { 127, "DP" } };

struct Table {
    uint16_t code[128] {};
    const char* name[128] {};
    constexpr Table()
    {
        for (int i = 0; i < 128; ++i)
            name[i] = "";
        for (const Slot& s : kSlots) {
            code[s.slot] = static_cast<uint16_t>(static_cast<uint8_t>(s.name[0]) * 256 + static_cast<uint8_t>(s.name[1]));
            name[s.slot] = s.name;
        }
    }
};

constexpr Table kTable;

} // namespace

const char* mnemonicAt(int slot) { return slot >= 0 && slot < 128 ? kTable.name[slot] : ""; }

int lookup(uint8_t first, uint8_t second)
{
    const uint32_t a = static_cast<uint32_t>(first) * 256u + second;
    if (a == 0)
        return -1;
    const int p1 = static_cast<int>(((a * 81365u) >> 13) & 127u);
    if (kTable.code[p1] == a)
        return p1;
    const int p2 = static_cast<int>(((a * 19u) >> 5) & 127u);
    if (kTable.code[p2] == a)
        return p2;
    return -1;
}

} // namespace hp2
