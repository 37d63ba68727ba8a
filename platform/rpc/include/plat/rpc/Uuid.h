#pragma once
// UUIDs and syntax identifiers as DCE/RPC puts them on the wire (first three fields in the
// data representation's byte order, little-endian here).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat::rpc {

struct Uuid {
    std::array<std::uint8_t, 16> bytes {}; // wire order (little-endian fields)
    static std::optional<Uuid> Parse(std::string_view text);
    std::string Text() const;
    bool operator==(const Uuid&) const = default;
};

struct SyntaxId {
    Uuid uuid;
    std::uint16_t major { 0 };
    std::uint16_t minor { 0 };
    bool operator==(const SyntaxId&) const = default;
};

// NDR 2.0 transfer syntax.
const SyntaxId& NdrSyntax();
// The DCE management interface (is-server-listening is its operation 2).
const SyntaxId& MgmtInterface();
inline constexpr std::uint16_t MGMT_IS_SERVER_LISTENING = 2;

} // namespace plat::rpc
