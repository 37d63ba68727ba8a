/*
 * Maps a two-character mnemonic to its command number through a two-probe hash over 256 slots. The
 * entry list fixes the slot numbers, a table of packed keys is filled from it on first use, and
 * both public functions read that table. The slot index is itself the command number, so a hit
 * needs no further mapping.
 */
#include "frontends/hpgl/HPCommands.h"

#include <array>
#include <cstddef>

namespace {

// The slot has to be one of the two positions lookup() computes for the mnemonic, or the entry
// cannot be found. If two entries shared a slot, the later one would replace the earlier.
struct Entry {
    const char* mnemonic;
    int slot;
};

// Device-control instructions are period and a letter (or the at sign).
constexpr Entry kEntries[] = { { "CA", 13 }, { "CS", 125 }, { "OL", 162 }, { "BP", 198 }, { "FR", 214 }, { "DF", 237 },
    { "IN", 241 }, { "DI", 42 }, { "DV", 52 }, { "AD", 87 }, { "TD", 95 }, { "ES", 112 }, { "CF", 115 }, { "SL", 137 },
    { "DR", 226 }, { "SD", 229 }, { "DC", 175 }, { "DP", 185 }, { "FI", 29 }, { "FN", 132 }, { "SB", 188 }, { "CM", 2 },
    { "SR", 4 }, { "DT", 11 }, { "SS", 24 }, { "CP", 64 }, { "PB", 79 }, { "SA", 89 }, { "SI", 90 }, { "LB", 104 },
    { "LO", 114 }, { "BL", 116 }, { "IV", 149 }, { "UC", 196 }, { "DS", 247 }, { "EA", 0 }, { "TL", 3 }, { "YT", 7 },
    { "WG", 9 }, { "AA", 25 }, { "RA", 46 }, { "PM", 48 }, { "EP", 51 }, { "PA", 59 }, { "RR", 62 }, { "ER", 92 },
    { "AR", 117 }, { "PD", 120 }, { "CT", 146 }, { "PR", 151 }, { "AT", 158 }, { "FP", 173 }, { "CI", 176 },
    { "RT", 179 }, { "EW", 194 }, { "PU", 212 }, { "XT", 235 }, { "WU", 40 }, { "AC", 66 }, { "LA", 84 }, { "SV", 86 },
    { "PC", 100 }, { "DL", 103 }, { "CR", 105 }, { "NP", 122 }, { "UL", 124 }, { "TR", 126 }, { "UF", 147 },
    { "RF", 148 }, { "SM", 157 }, { "LT", 217 }, { "SP", 219 }, { "MC", 246 }, { "PW", 253 }, { "FT", 255 },
    { "OE", 19 }, { "IP", 26 }, { "OF", 39 }, { "OS", 50 }, { "OG", 60 }, { "IR", 67 }, { "OT", 70 }, { "MG", 72 },
    { "RO", 77 }, { "OH", 80 }, { "RP", 97 }, { "OI", 101 }, { "AF", 127 }, { "OW", 131 }, { "OK", 142 }, { "NR", 163 },
    { "AH", 168 }, { "IW", 169 }, { "PS", 171 }, { "PG", 182 }, { "OA", 193 }, { "SC", 209 }, { "OB", 213 },
    { "IM", 220 }, { "OO", 224 }, { "OC", 230 }, { "OP", 244 }, { "OD", 254 }, { ".M", 6 }, { ".A", 17 }, { ".N", 27 },
    { ".B", 37 }, { ".O", 47 }, { ".P", 68 }, { ".E", 99 }, { ".R", 109 }, { ".S", 129 }, { ".T", 150 }, { ".H", 160 },
    { ".I", 181 }, { ".J", 201 }, { ".K", 221 }, { ".L", 242 }, { ".@", 252 }, { "IC", 16 }, { "VA", 21 }, { "GC", 28 },
    { "VN", 31 }, { "QL", 33 }, { "SG", 35 }, { "GP", 38 }, { "EC", 41 }, { "CO", 43 }, { "ST", 45 }, { "CC", 53 },
    { "AP", 76 }, { "MT", 83 }, { ".Q", 88 }, { "KY", 118 }, { "VS", 133 }, { "AS", 138 }, { ".U", 170 },
    { "CV", 186 }, { "PT", 192 }, { "WD", 204 }, { "GM", 233 }, { "FS", 234 }, { "BF", 249 }, { "PE", 141 } };

const std::array<uint16_t, 256>& keys()
{
    // Built once, on the first call, and constant afterwards. Slots without an entry keep the key
    // 0.
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t {};
        for (const Entry& e : kEntries)
            t[size_t(e.slot)] = uint16_t(uint8_t(e.mnemonic[0]) * 256 + uint8_t(e.mnemonic[1]));
        return t;
    }();
    return table;
}

} // namespace

int16_t hpgl::lookup(uint8_t first, uint8_t second)
{
    // CA packs to 67 * 256 + 65 = 17217. Bits 14 to 21 of the first product give 13, the slot
    // listed for CA; wrapping at 32 bits does not touch those bits.
    const uint32_t key = uint32_t(first) * 256 + second;
    const uint32_t s1 = ((key * 335469u) >> 14) & 0xFF;
    // The whole key is compared, so an unknown pair that hashes to a used slot is rejected.
    // Lower-case letters miss too, so callers fold them first.
    if (keys()[s1] == key)
        return int16_t(s1);
    const uint32_t s2 = ((key * 115u) >> 10) & 0xFF;
    if (keys()[s2] == key)
        return int16_t(s2);
    // The pair 0, 0 also ends here: both probes give slot 0, which holds EA, so an empty slot's 0
    // is not taken for a match.
    return -1;
}

uint16_t hpgl::keyAt(int slot) { return slot >= 0 && slot < 256 ? keys()[size_t(slot)] : 0; }
