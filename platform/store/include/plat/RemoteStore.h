#pragma once
// Another machine's registry and printers, reached through its print server: a process that
// serves its own platform root on a TCP address (standins/printserver). The registry's
// `RegConnectRegistryW` and the spooler's `OpenPrinterW("\\host\printer")` send their calls
// to the server of `host` when it is not this machine.
//
// The wire: one request and one reply per connection, each a frame (u32 length, then the
// message), little-endian. Every call runs under one deadline (QEL_PRINT_SERVER_TIMEOUT_MS,
// 10000 by default) and every frame is bounded (MaxFrameBytes, less for a reply that can hold
// no large data). A sequence of calls is bounded too: within one deadline's time a server may
// send this process at most MaxFrameBytes of replies; a reply beyond that is refused unread
// (ERROR_UNEXP_NET_ERR). The host must be a numeric address (no name is looked up); the port is
// QEL_PRINT_SERVER_PORT, 44515 by default.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/WinTypes.h"

namespace plat {

// The server did not answer within the call's deadline.
inline constexpr LONG ERROR_SEM_TIMEOUT = 121;
// The connection broke, or the reply is not a reply.
inline constexpr LONG ERROR_UNEXP_NET_ERR = 59;

inline constexpr std::uint16_t DefaultPrintServerPort = 44515;

namespace remote {

inline constexpr std::size_t MaxFrameBytes = 64u * 1024 * 1024 + 65536;
inline constexpr std::size_t MaxTexts = 8;
inline constexpr std::size_t MaxTextUnits = 32767;
// The largest value a registry or a printer's data holds.
inline constexpr std::size_t MaxValueBytes = 32u * 1024 * 1024;

enum class Op : std::uint32_t {
    Hello = 1,
    RegOpen = 2,       // texts: path; n0 access, n1 create
    RegQuery = 3,      // texts: path, name → n0 type, data
    RegSet = 4,        // texts: path, name; n0 type, data
    RegDeleteValue = 5, // texts: path, name
    RegEnumValue = 6,  // texts: path; n0 index → texts: name; n0 type, data
    RegEnumKey = 7,    // texts: path; n0 index → texts: name
    PrinterOpen = 10,  // texts: printer
    PrinterInfo = 11,  // texts: printer → texts: name, share, port, driver, comment, location;
                       // n0 attributes, n1 1 with a DEVMODE (data)
    PrinterGetData = 12, // texts: printer, key, value; n1 1 with a key → n0 type, data
    PrinterSetData = 13, // texts: printer, key, value; n0 type, n1 1 with a key, data
    PrintJob = 14,     // texts: printer, document, data type; data → n0 job id
    DriverInfo = 15,   // texts: printer, environment → texts: name, environment, driver, data,
                       // configuration, help, monitor, default data type; n0 version; data: the
                       // dependent files, UTF-16LE, each ending in a zero unit
    PrinterDeleteData = 16, // texts: printer, key, value; n1 1 with a key
};

// One request or one reply.
struct Message {
    std::uint32_t op { 0 };
    std::uint32_t status { 0 };
    std::uint32_t n0 { 0 };
    std::uint32_t n1 { 0 };
    std::vector<std::u16string> texts;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> Encode(const Message& message);
// False for a message that breaks the format or its bounds.
bool Decode(const std::uint8_t* bytes, std::size_t size, Message& message);

// "\\host" or "host" → "host" when it names another machine by a numeric address; empty when
// it names this machine.
std::wstring RemoteHost(std::wstring_view machine);

// The time-out of one call (QEL_PRINT_SERVER_TIMEOUT_MS, 10000 ms by default).
std::chrono::milliseconds CallTimeout();

// While it lives, every call of this thread also ends by `at`: a caller whose calls together
// answer one question waits one time-out for them, not one per call. Scopes nest; the earliest
// end holds. A call begun after `at` fails at once with ERROR_SEM_TIMEOUT.
class CallsEndBy {
public:
    explicit CallsEndBy(std::chrono::steady_clock::time_point at);
    ~CallsEndBy();
    CallsEndBy(const CallsEndBy&) = delete;
    CallsEndBy& operator=(const CallsEndBy&) = delete;

private:
    std::chrono::steady_clock::time_point m_outer;
};

// Sends the request to the print server of `host` and reads its reply. ERROR_BAD_NETPATH when
// nobody listens there (or the host is not an address), ERROR_SEM_TIMEOUT when the deadline
// passes, ERROR_UNEXP_NET_ERR when the connection breaks or the reply is malformed.
LONG Call(const std::wstring& host, const Message& request, Message& reply);

// The largest reply frame a call of `op` may receive: the texts plus the data the call carries
// (a value, a DEVMODE, a driver's file list; none for the others).
std::size_t MaxReplyBytes(std::uint32_t op);

// What a server does with a request before running it (a stand-in playing a server that
// misbehaves): run it, send the reply the hook made instead, or leave the request unanswered.
enum class Handling { Run, Answer, Unanswered };

// Whether the request changes the server's store: a registry value set or deleted, a printer's
// data set or deleted.
bool IsWrite(std::uint32_t op);

// The server side: reads one request from the connected socket, runs it on this process's
// platform root and writes the reply, after `shape` (when given) has seen it. `intercept`
// (when given) sees the request first and may answer it itself or not at all. Returns whether a
// reply was sent. Never throws.
bool ServeConnection(int socket, const std::function<void(Message&)>& shape = {},
    const std::function<Handling(const Message&, Message&)>& intercept = {}) noexcept;

} // namespace remote
} // namespace plat
