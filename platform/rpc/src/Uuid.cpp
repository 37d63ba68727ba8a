#include "plat/rpc/Uuid.h"
#include "plat/rpc/Status.h"
#include <cstdio>

namespace plat::rpc {

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<Uuid> Uuid::Parse(std::string_view text)
{
    // 8-4-4-4-12 hex digits.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::array<std::uint8_t, 16> be {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-')
            continue;
        int hi = HexValue(text[i]), lo = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n >= 16)
            return std::nullopt;
        be[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    if (n != 16)
        return std::nullopt;
    Uuid u;
    const int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    for (int i = 0; i < 16; ++i)
        u.bytes[static_cast<std::size_t>(i)] = be[static_cast<std::size_t>(order[i])];
    return u;
}

std::string Uuid::Text() const
{
    const auto& b = bytes;
    char out[40];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

const SyntaxId& NdrSyntax()
{
    static const SyntaxId id { *Uuid::Parse("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0 };
    return id;
}

const SyntaxId& MgmtInterface()
{
    static const SyntaxId id { *Uuid::Parse("afa8bd80-7d8a-11c9-bef4-08002b102989"), 1, 0 };
    return id;
}

std::int32_t FaultToStatus(std::uint32_t fault)
{
    switch (fault) {
    case NCA_S_OP_RNG_ERROR: return RPC_S_PROCNUM_OUT_OF_RANGE;
    case NCA_S_UNK_IF: return RPC_S_UNKNOWN_IF;
    case NCA_S_PROTO_ERROR: return RPC_S_PROTOCOL_ERROR;
    case NCA_S_SERVER_TOO_BUSY: return RPC_S_SERVER_TOO_BUSY;
    default: return static_cast<std::int32_t>(fault);
    }
}

} // namespace plat::rpc
