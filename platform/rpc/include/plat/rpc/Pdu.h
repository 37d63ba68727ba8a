#pragma once
// Connection-oriented DCE/RPC v5 PDUs: the common header and the bodies of bind, bind_ack,
// bind_nak, request, response and fault. Little-endian, ASCII, IEEE data representation only;
// a peer that sends anything else is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include "plat/rpc/Uuid.h"

namespace plat::rpc {

enum class PduType : std::uint8_t {
    Request = 0, Response = 2, Fault = 3, Bind = 11, BindAck = 12, BindNak = 13,
};
inline constexpr std::uint8_t PFC_FIRST_FRAG = 0x01;
inline constexpr std::uint8_t PFC_LAST_FRAG = 0x02;
inline constexpr std::uint8_t PFC_OBJECT_UUID = 0x80;
inline constexpr std::size_t HEADER_SIZE = 16;
inline constexpr std::uint16_t DEFAULT_MAX_FRAG = 4280;
inline constexpr std::uint16_t MIN_MAX_FRAG = 1432; // below this no peer is required to go

struct Header {
    PduType type { PduType::Request };
    std::uint8_t flags { 0 };
    std::uint16_t fragLength { 0 };
    std::uint16_t authLength { 0 };
    std::uint32_t callId { 0 };
};

// Parses the 16-byte header; nullopt for a version other than 5.0, another data
// representation, or a fragment length below the header's.
std::optional<Header> ParseHeader(std::span<const std::uint8_t> bytes);

struct ContextElem {
    std::uint16_t contextId { 0 };
    SyntaxId abstract;
    std::vector<SyntaxId> transfers;
};

struct Bind {
    std::uint16_t maxXmit { DEFAULT_MAX_FRAG };
    std::uint16_t maxRecv { DEFAULT_MAX_FRAG };
    std::uint32_t assocGroup { 0 };
    std::vector<ContextElem> contexts;
};

struct BindResult {
    std::uint16_t result { 0 }; // 0 acceptance, 2 provider rejection
    std::uint16_t reason { 0 }; // 1 abstract syntax, 2 transfer syntax not supported
    SyntaxId transfer;
};

struct BindAck {
    std::uint16_t maxXmit { DEFAULT_MAX_FRAG };
    std::uint16_t maxRecv { DEFAULT_MAX_FRAG };
    std::uint32_t assocGroup { 0 };
    std::string secondaryAddress;
    std::vector<BindResult> results;
};

struct Request {
    std::uint32_t allocHint { 0 };
    std::uint16_t contextId { 0 };
    std::uint16_t opnum { 0 };
    std::span<const std::uint8_t> stub;
};

struct Response { // also the body of a fault (with `status`)
    std::uint32_t allocHint { 0 };
    std::uint16_t contextId { 0 };
    std::uint8_t cancelCount { 0 };
    std::uint32_t status { 0 };
    std::span<const std::uint8_t> stub;
};

// Encoders write one whole PDU (header with frag length).
std::vector<std::uint8_t> EncodeBind(const Bind& bind, std::uint32_t callId);
std::vector<std::uint8_t> EncodeBindAck(const BindAck& ack, std::uint32_t callId);
std::vector<std::uint8_t> EncodeBindNak(std::uint16_t reason, std::uint32_t callId);
std::vector<std::uint8_t> EncodeRequest(const Request& request, std::uint8_t flags, std::uint32_t callId);
std::vector<std::uint8_t> EncodeResponse(const Response& response, std::uint8_t flags, std::uint32_t callId);
std::vector<std::uint8_t> EncodeFault(std::uint32_t status, std::uint16_t contextId, std::uint32_t callId);

// Decoders take one whole PDU; nullopt when the body is short or inconsistent.
std::optional<Bind> DecodeBind(std::span<const std::uint8_t> pdu);
std::optional<BindAck> DecodeBindAck(std::span<const std::uint8_t> pdu);
std::optional<std::uint16_t> DecodeBindNak(std::span<const std::uint8_t> pdu);
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> pdu);
std::optional<Response> DecodeResponse(std::span<const std::uint8_t> pdu); // response or fault

// Splits a stub into request (or response) fragments no longer than `maxFrag`.
std::vector<std::vector<std::uint8_t>> FragmentRequest(std::uint16_t contextId, std::uint16_t opnum,
                                                       std::span<const std::uint8_t> stub, std::uint16_t maxFrag,
                                                       std::uint32_t callId);
std::vector<std::vector<std::uint8_t>> FragmentResponse(std::uint16_t contextId, std::span<const std::uint8_t> stub,
                                                        std::uint16_t maxFrag, std::uint32_t callId);

} // namespace plat::rpc
