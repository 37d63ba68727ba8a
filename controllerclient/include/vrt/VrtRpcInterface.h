#pragma once
// The controller's RPC interface: its identity and the descriptions of its 86 procedures,
// parsed at compile time from VrtProcedures.inc. Client and stand-in server marshal from the
// same table.
#include <array>
#include <cstdint>
#include "plat/rpc/Ndr.h"
#include "plat/rpc/Uuid.h"

namespace vrt {

enum class Proc : std::uint16_t {
#define VRT_PROC(number, name, notation) name = number,
#include "vrt/VrtProcedures.inc"
#undef VRT_PROC
};

inline constexpr std::size_t PROC_COUNT = 86;

inline constexpr std::array<plat::rpc::ProcDesc, PROC_COUNT> kProcedures {
#define VRT_PROC(number, name, notation) plat::rpc::ParseProcedure(number, #name, notation),
#include "vrt/VrtProcedures.inc"
#undef VRT_PROC
};

constexpr bool TableIsSound()
{
    for (std::size_t i = 0; i < kProcedures.size(); ++i)
        if (!kProcedures[i].valid || kProcedures[i].opnum != i)
            return false;
    return true;
}
static_assert(TableIsSound(), "every procedure parses and stands at its number");

inline const plat::rpc::ProcDesc& Describe(Proc p) { return kProcedures[static_cast<std::size_t>(p)]; }

// 5fc39280-4f9a-11d1-ad4f-08002be729d4 version 1.0
const plat::rpc::SyntaxId& Interface();

} // namespace vrt
