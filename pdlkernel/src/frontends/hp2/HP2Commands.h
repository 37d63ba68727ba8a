#pragma once
// The HP-GL/2 command table: 128 slots found from a mnemonic by two hash probes.
#include <cstdint>

namespace hp2 {

// Slots the decoder executes by number.
constexpr int kSlotRR = 32;
constexpr int kSlotPD = 55;
constexpr int kSlotPE = 65;
constexpr int kSlotPR = 66;
constexpr int kSlotPU = 96;
constexpr int kSlotSP = 123;

// The mnemonic held by a slot ("" when free).
const char* mnemonicAt(int slot);
// The slot of the mnemonic c1 c2 (upper case), or -1 when it is no command.
int lookup(uint8_t first, uint8_t second);

} // namespace hp2
