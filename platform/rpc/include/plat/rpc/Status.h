#pragma once
// RPC status codes (Windows values) and the exception a failed call raises.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace plat::rpc {

inline constexpr std::int32_t RPC_S_OK = 0;
inline constexpr std::int32_t RPC_S_PROTSEQ_NOT_SUPPORTED = 1703;
inline constexpr std::int32_t RPC_S_INVALID_NET_ADDR = 1707;
inline constexpr std::int32_t RPC_S_INVALID_STRING_BINDING = 1700;
inline constexpr std::int32_t RPC_S_NOT_LISTENING = 1715;
inline constexpr std::int32_t RPC_S_SERVER_UNAVAILABLE = 1722;
inline constexpr std::int32_t RPC_S_SERVER_TOO_BUSY = 1723;
inline constexpr std::int32_t RPC_S_CALL_FAILED = 1726;
inline constexpr std::int32_t RPC_S_CALL_FAILED_DNE = 1727;
inline constexpr std::int32_t RPC_S_PROTOCOL_ERROR = 1728;
inline constexpr std::int32_t RPC_S_UNKNOWN_IF = 1717;
inline constexpr std::int32_t RPC_S_PROCNUM_OUT_OF_RANGE = 1745;
inline constexpr std::int32_t RPC_S_CALL_CANCELLED = 1818;
inline constexpr std::int32_t RPC_X_BAD_STUB_DATA = 1783;

// DCE fault codes on the wire and the statuses a client reports for them.
inline constexpr std::uint32_t NCA_S_OP_RNG_ERROR = 0x1c010002;
inline constexpr std::uint32_t NCA_S_UNK_IF = 0x1c010003;
inline constexpr std::uint32_t NCA_S_PROTO_ERROR = 0x1c01000b;
inline constexpr std::uint32_t NCA_S_SERVER_TOO_BUSY = 0x1c010014;
inline constexpr std::uint32_t NCA_S_FAULT_NDR = 0x000006f7;
std::int32_t FaultToStatus(std::uint32_t fault);

// Raised by a call that did not complete; `Status()` is one of the codes above or the
// server's fault status passed through.
class RpcError : public std::runtime_error {
public:
    RpcError(std::int32_t status, const std::string& what)
        : std::runtime_error(what + " (RPC status " + std::to_string(status) + ")"), m_status(status) { }
    std::int32_t Status() const noexcept { return m_status; }

private:
    std::int32_t m_status;
};

} // namespace plat::rpc
