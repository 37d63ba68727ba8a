/*
 * Carries registry and printer requests between machines over TCP, as client and as server. Call
 * connects, sends one request frame and reads one reply frame under one deadline; ServeConnection
 * reads a frame, has Run carry it out through this process's own registry and printer functions,
 * and sends the reply. A frame is a four-byte length and a body that Encode builds and Decode
 * checks. Sizes are bounded before memory is taken, per reply by MaxReplyBytes and per server by
 * the process-wide ReplyBudget. CallsEndBy can shorten the deadline for the calls of one thread.
 */
#include "plat/RemoteStore.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "RegistryTree.h"
#include "plat/Environment.h"
#include "plat/ProcessWide.h"
#include "plat/Registry.h"
#include "plat/SpoolJobs.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace plat::remote {

namespace {

using Clock = std::chrono::steady_clock;

// Writes the lowest byte first whatever the machine's own byte order: 258 becomes 2, 1, 0, 0.
// Reader::U32 reads it back.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A cursor over bytes it does not own, so the buffer must outlive it. at and left have to move
// together: left is the number of bytes that may still be read from at.
struct Reader {
    const std::uint8_t* at;
    std::size_t left;
    bool U32(std::uint32_t& value)
    {
        // On false neither value nor the position has changed.
        if (left < 4)
            return false;
        // Each byte is widened before it is shifted, because a byte of 128 or more moved up by 24
        // as an int would land in the sign bit.
        value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
            | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
        at += 4;
        left -= 4;
        return true;
    }
};

// Reads a decimal number from the environment. Text that is missing, not all digits or out of
// range gives fallback and no error: with low 1 and high 65535, "70000", "-1" and "80a" all do.
std::uint32_t Setting(const char* name, std::uint32_t fallback, std::uint32_t low, std::uint32_t high)
{
    const std::optional<std::wstring> text = plat::GetEnv(FromUtf8(name).c_str());
    // Nine digits always fit in 32 bits, the largest being 999999999. Ten could wrap round to a
    // small number that passes the range test.
    if (!text || text->empty() || text->size() > 9)
        return fallback;
    std::uint32_t value = 0;
    for (wchar_t c : *text) {
        if (c < L'0' || c > L'9')
            return fallback;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return value >= low && value <= high ? value : fallback;
}

// Never negative, because poll takes a negative time as no limit at all. The rest is cut to whole
// milliseconds, so less than one counts as time up.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the socket until the deadline: 0 ready, else the call's error.
LONG Wait(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p { fd, events, 0 };
        // Worked out anew in each round, so that signals interrupting poll cannot stretch the wait
        // past the deadline.
        const int left = RemainingMs(deadline);
        if (left == 0)
            return ERROR_SEM_TIMEOUT;
        const int ready = ::poll(&p, 1, left);
        // An error flag fails only when the awaited event is not reported with it. A hang-up alone
        // passes as ready, and the caller's next socket call then finds out what happened.
        if (ready > 0)
            return (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events) ? ERROR_UNEXP_NET_ERR : ERROR_SUCCESS;
        if (ready == 0)
            return ERROR_SEM_TIMEOUT;
        if (errno != EINTR)
            return ERROR_UNEXP_NET_ERR;
    }
}

LONG SendAll(int fd, const std::vector<std::uint8_t>& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (LONG status = Wait(fd, POLLOUT, deadline))
            return status;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could
        // end the process. MSG_DONTWAIT keeps the waiting in Wait, under the deadline, even on a
        // blocking socket.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The socket can be reported ready and still take nothing. Such a round goes back to Wait,
        // which ends it at the deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return ERROR_UNEXP_NET_ERR;
        // send may take only part of the bytes; the next round goes on from there.
        sent += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

LONG ReceiveExactly(int fd, std::uint8_t* out, std::size_t size, Clock::time_point deadline)
{
    std::size_t got = 0;
    while (got < size) {
        if (LONG status = Wait(fd, POLLIN, deadline))
            return status;
        const ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means the peer closed before size bytes had come, so a partial frame is an error
        // and not a short result.
        if (n <= 0)
            return ERROR_UNEXP_NET_ERR;
        got += static_cast<std::size_t>(n);
    }
    return ERROR_SUCCESS;
}

// What the servers sent this process, whichever module called: per server, the reply bytes taken since its window
// taken since its window began. A window lasts one call's deadline; each window takes at most
// MaxFrameBytes, so that a server answering every call with its largest reply cannot make a
// sequence of calls grow with it in time or memory.
class ReplyBudget {
public:
    static ReplyBudget& Instance()
    {
        // The static reference saves the lookup by name on later calls.
        static ReplyBudget& budget = ProcessWide<ReplyBudget>("plat.store.remote-reply-budget");
        return budget;
    }

    // Takes `bytes` for the server; false, taking nothing, when its window has no room left.
    bool Take(const std::string& server, std::size_t bytes, Clock::duration window)
    {
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        Window& current = m_windows[server];
        // A server seen for the first time gets a zeroed entry from the map, and bytes == 0
        // recognises it. The window starts with its first reply, not at a fixed beat.
        if (current.bytes == 0 || now - current.start >= window)
            current = Window { now, 0 };
        // Written as a subtraction so that no sum can overflow. current.bytes never exceeds
        // MaxFrameBytes, since only amounts that fit are added. With 10 bytes of room a take of 10
        // passes and one of 11 fails.
        if (bytes > MaxFrameBytes - current.bytes)
            return false;
        current.bytes += bytes;
        return true;
    }

private:
    struct Window {
        Clock::time_point start;
        std::size_t bytes { 0 };
    };
    std::mutex m_mutex;
    std::map<std::string, Window> m_windows;
};

// Where a frame may come from: no more than `limit` bytes, and, for a client, what its server's
// window still allows.
struct FrameBounds {
    // The defaults suit a server reading requests: the full frame size and no budget. server is
    // borrowed and must live through the call. Setting it calls for a window too, because a zero
    // window would begin anew at each take.
    std::size_t limit { MaxFrameBytes };
    const std::string* server { nullptr };
    Clock::duration window {};
};

// One frame: its length first, bounded before anything is allocated.
LONG ReceiveFrame(int fd, Message& message, Clock::time_point deadline, const FrameBounds& bounds = {})
{
    std::uint8_t head[4];
    if (LONG status = ReceiveExactly(fd, head, sizeof head, deadline))
        return status;
    Reader reader { head, sizeof head };
    std::uint32_t length = 0;
    reader.U32(length);
    // The length comes from the peer, so this test must stand before the vector below is sized by
    // it.
    if (length > bounds.limit)
        return ERROR_UNEXP_NET_ERR;
    // Charged before the body is read, with the 4 bytes of the length included, and not given back
    // if the body then fails to arrive. After a refusal the body is still unread, so the
    // connection cannot carry another frame.
    if (bounds.server && !ReplyBudget::Instance().Take(*bounds.server, std::size_t { length } + 4, bounds.window))
        return ERROR_UNEXP_NET_ERR;
    std::vector<std::uint8_t> body(length);
    if (LONG status = ReceiveExactly(fd, body.data(), body.size(), deadline))
        return status;
    return Decode(body.data(), body.size(), message) ? ERROR_SUCCESS : ERROR_UNEXP_NET_ERR;
}

LONG SendFrame(int fd, const Message& message, Clock::time_point deadline)
{
    std::vector<std::uint8_t> body = Encode(message);
    // An oversized message is refused before its first byte is sent, so the peer never sees the
    // start of a frame that it would reject.
    if (body.size() > MaxFrameBytes)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::vector<std::uint8_t> frame;
    frame.reserve(body.size() + 4);
    PutU32(frame, static_cast<std::uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return SendAll(fd, frame, deadline);
}

// A text that the message does not have reads as empty, so the handlers below can ask for any
// index without checking the count.
std::wstring Text(const Message& message, std::size_t index)
{
    return index < message.texts.size() ? FromUtf16(message.texts[index]) : std::wstring();
}

// ---- the server's side: each request runs on this process's own root ----

LONG RunRegistry(const Message& request, Message& reply)
{
    const std::wstring path = Text(request, 0);
    const std::wstring name = Text(request, 1);
    const auto op = static_cast<Op>(request.op);
    RegKey key;
    // RegOpen uses the rights the client asked for in n0, so it tells whether the server would
    // grant them. The other ops ask for no more than they need. No key stays open between
    // requests: each one names its path again.
    const REGSAM access = op == Op::RegOpen ? request.n0
        : op == Op::RegSet || op == Op::RegDeleteValue ? KEY_READ | KEY_SET_VALUE
                                                          : KEY_READ;
    // n1 makes RegOpen create the key; the other ops open an existing one and fail if it is
    // missing.
    LONG status = op == Op::RegOpen && request.n1 ? key.Create(HKEY_LOCAL_MACHINE, path, access)
                                                    : key.Open(HKEY_LOCAL_MACHINE, path, access);
    if (status != ERROR_SUCCESS || op == Op::RegOpen)
        return status;
    switch (op) {
    case Op::RegQuery: {
        std::vector<BYTE> data;
        DWORD type = 0;
        status = key.QueryValue(name, &type, data);
        reply.n0 = type;
        reply.data.assign(data.begin(), data.end());
        return status;
    }
    case Op::RegSet:
        return key.SetValue(name, request.n0, request.data.data(), request.data.size());
    case Op::RegDeleteValue:
        return key.DeleteValue(name);
    case Op::RegEnumValue: {
        const std::vector<RegValue> values = key.Values();
        // The list is read anew for each index. A client counts n0 up from 0 until this status
        // ends its loop, so a change in between can shift the entries.
        if (request.n0 >= values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = values[request.n0];
        reply.texts = { ToUtf16(value.name) };
        reply.n0 = value.type;
        reply.data.assign(value.data.begin(), value.data.end());
        return ERROR_SUCCESS;
    }
    case Op::RegEnumKey: {
        const std::vector<std::wstring> names = key.SubkeyNames();
        if (request.n0 >= names.size())
            return ERROR_NO_MORE_ITEMS;
        reply.texts = { ToUtf16(names[request.n0]) };
        return ERROR_SUCCESS;
    }
    default:
        return ERROR_NOT_SUPPORTED;
    }
}

LONG RunPrinter(const Message& request, Message& reply)
{
    const auto op = static_cast<Op>(request.op);
    const std::wstring printerName = Text(request, 0);
    PRINTER_DEFAULTSW defaults;
    // SetData and DeleteData refuse a handle without administer rights, so the two writing ops
    // have to open with full access.
    defaults.DesiredAccess
        = op == Op::PrinterSetData || op == Op::PrinterDeleteData ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE;
    HANDLE raw = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &raw, &defaults))
        return static_cast<LONG>(GetLastError());
    // Owns the handle from here on, so each return below closes it.
    PrinterHandle printer(raw);
    switch (op) {
    case Op::PrinterOpen:
        return ERROR_SUCCESS;
    case Op::PrinterInfo: {
        const std::optional<PrinterInfo> info = GetPrinterInfo(raw);
        // GetPrinterInfo gives no reason for an empty result, so any failure reaches the client as
        // this one status.
        if (!info)
            return ERROR_INVALID_PRINTER_NAME;
        reply.texts = { ToUtf16(info->name), ToUtf16(info->shareName), ToUtf16(info->portName),
            ToUtf16(info->driverName), ToUtf16(info->comment), ToUtf16(info->location) };
        reply.n0 = info->attributes;
        // Tells the client whether a DEVMODE is there at all, which the length of data alone would
        // not.
        reply.n1 = info->devMode ? 1 : 0;
        if (info->devMode)
            reply.data.assign(info->devMode->begin(), info->devMode->end());
        return ERROR_SUCCESS;
    }
    case Op::PrinterGetData: {
        const std::wstring keyName = Text(request, 1), valueName = Text(request, 2);
        DWORD type = 0, needed = 0;
        const auto get = [&](BYTE* data, DWORD size) {
            return static_cast<LONG>(request.n1 ? GetPrinterDataExW(raw, keyName.c_str(), valueName.c_str(), &type,
                                                      data, size, &needed)
                                                : GetPrinterDataW(raw, valueName.c_str(), &type, data, size, &needed));
        };
        // The first call passes no buffer and learns the size. A value without bytes succeeds at
        // once; otherwise ERROR_MORE_DATA has set needed and the second call fetches the data.
        LONG status = get(nullptr, 0);
        if (status == ERROR_MORE_DATA) {
            reply.data.resize(needed);
            status = get(reply.data.data(), needed);
        }
        // If the value grew between the two calls, the second fails as well; the half-used buffer
        // is then dropped rather than sent along with an error.
        if (status != ERROR_SUCCESS)
            reply.data.clear();
        reply.n0 = type;
        return status;
    }
    case Op::PrinterSetData: {
        const std::wstring keyName = Text(request, 1), valueName = Text(request, 2);
        const auto size = static_cast<DWORD>(request.data.size());
        return static_cast<LONG>(request.n1
                ? SetPrinterDataExW(raw, keyName.c_str(), valueName.c_str(), request.n0, request.data.data(), size)
                : SetPrinterDataW(raw, valueName.c_str(), request.n0, request.data.data(), size));
    }
    case Op::PrinterDeleteData: {
        const std::wstring keyName = Text(request, 1), valueName = Text(request, 2);
        return static_cast<LONG>(request.n1 ? DeletePrinterDataExW(raw, keyName.c_str(), valueName.c_str())
                                            : DeletePrinterDataW(raw, valueName.c_str()));
    }
    case Op::DriverInfo: {
        const std::wstring environment = Text(request, 1);
        const std::optional<DriverInfo> driver
            = GetPrinterDriverInfo(raw, environment.empty() ? DefaultEnvironment : std::wstring_view(environment));
        if (!driver)
            return ERROR_UNKNOWN_PRINTER_DRIVER;
        reply.texts = { ToUtf16(driver->name), ToUtf16(driver->environment), ToUtf16(driver->driverPath),
            ToUtf16(driver->dataFile), ToUtf16(driver->configFile), ToUtf16(driver->helpFile),
            ToUtf16(driver->monitorName), ToUtf16(driver->defaultDataType) };
        reply.n0 = driver->version;
        // The dependent files may be many, so they travel in data rather than as texts.
        // RemoteHandleDriver splits them again at the zeros.
        for (const std::wstring& file : driver->dependentFiles) {
            const std::vector<std::uint8_t> bytes = ToUtf16LeBytes(file, true);
            reply.data.insert(reply.data.end(), bytes.begin(), bytes.end());
        }
        return ERROR_SUCCESS;
    }
    case Op::PrintJob: {
        std::wstring document = Text(request, 1), dataType = Text(request, 2);
        // An empty data type is passed as null, meaning that the client named none.
        DOC_INFO_1W info { document.data(), nullptr, dataType.empty() ? nullptr : dataType.data() };
        const DWORD job = StartDocPrinterW(raw, 1, reinterpret_cast<BYTE*>(&info));
        if (job == 0)
            return static_cast<LONG>(GetLastError());
        DWORD written = 0;
        if (!WritePrinter(raw, request.data.data(), static_cast<DWORD>(request.data.size()), &written)) {
            // Taken before AbortPrinter, which may set an error of its own.
            const auto status = static_cast<LONG>(GetLastError());
            AbortPrinter(raw);
            return status;
        }
        if (!EndDocPrinter(raw))
            return static_cast<LONG>(GetLastError());
        // The job number goes back only after the document was ended without error.
        reply.n0 = job;
        return ERROR_SUCCESS;
    }
    default:
        return ERROR_NOT_SUPPORTED;
    }
}

LONG Run(const Message& request, Message& reply)
{
    switch (static_cast<Op>(request.op)) {
    case Op::Hello:
        return ERROR_SUCCESS;
    case Op::RegOpen:
    case Op::RegQuery:
    case Op::RegSet:
    case Op::RegDeleteValue:
    case Op::RegEnumValue:
    case Op::RegEnumKey:
        return RunRegistry(request, reply);
    case Op::PrinterOpen:
    case Op::PrinterInfo:
    case Op::PrinterGetData:
    case Op::PrinterSetData:
    case Op::PrintJob:
    case Op::DriverInfo:
    case Op::PrinterDeleteData:
        return RunPrinter(request, reply);
    }
    // An op number off the wire need not be a member of Op. Such a request matches no case and
    // ends here.
    return ERROR_NOT_SUPPORTED;
}

} // namespace

// The layout, with integers of 32 bits: op, status, n0, n1, the number of texts, each text as a
// unit count and its UTF-16 units low byte first, then the data length and the data. An empty
// message takes 24 bytes and a text "AB" adds 4 + 4. The limits on texts are not tested here;
// Decode at the other end refuses what exceeds them.
std::vector<std::uint8_t> Encode(const Message& message)
{
    std::vector<std::uint8_t> out;
    out.reserve(24 + message.data.size());
    PutU32(out, message.op);
    PutU32(out, message.status);
    PutU32(out, message.n0);
    PutU32(out, message.n1);
    PutU32(out, static_cast<std::uint32_t>(message.texts.size()));
    for (const std::u16string& text : message.texts) {
        PutU32(out, static_cast<std::uint32_t>(text.size()));
        for (char16_t unit : text) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    PutU32(out, static_cast<std::uint32_t>(message.data.size()));
    out.insert(out.end(), message.data.begin(), message.data.end());
    return out;
}

// Reads the layout of Encode and stops at the first breach. message is filled as the reading goes,
// so after false it may hold a part and must not be used.
bool Decode(const std::uint8_t* bytes, std::size_t size, Message& message)
{
    Reader in { bytes, size };
    std::uint32_t texts = 0;
    if (!in.U32(message.op) || !in.U32(message.status) || !in.U32(message.n0) || !in.U32(message.n1)
        || !in.U32(texts) || texts > MaxTexts)
        return false;
    message.texts.clear();
    for (std::uint32_t i = 0; i < texts; ++i) {
        std::uint32_t units = 0;
        // Both bounds are tested before the string is allocated. units is widened before doubling,
        // so the product cannot wrap in 32 bits.
        if (!in.U32(units) || units > MaxTextUnits || in.left < std::size_t { units } * 2)
            return false;
        std::u16string text(units, u'\0');
        for (std::uint32_t u = 0; u < units; ++u)
            text[u] = static_cast<char16_t>(in.at[2 * u] | in.at[2 * u + 1] << 8);
        in.at += std::size_t { units } * 2;
        in.left -= std::size_t { units } * 2;
        message.texts.push_back(std::move(text));
    }
    std::uint32_t length = 0;
    // The data must fill the rest exactly: a missing byte and a surplus one are both refused. This
    // also keeps the copy below within the buffer.
    if (!in.U32(length) || in.left != length)
        return false;
    message.data.assign(in.at, in.at + length);
    return true;
}

std::size_t MaxReplyBytes(std::uint32_t op)
{
    // The fixed fields, the text count and the data length; then every text at its longest.
    constexpr std::size_t Texts = 24 + MaxTexts * (4 + 2 * MaxTextUnits);
    // dmSize and dmDriverExtra are both 16-bit.
    constexpr std::size_t MaxDevModeBytes = 2 * 0xFFFF;
    // An op whose reply carries data needs a case here. Under default only the texts have room,
    // and ReceiveFrame would refuse a longer reply.
    switch (static_cast<Op>(op)) {
    case Op::RegQuery:
    case Op::RegEnumValue:
    case Op::PrinterGetData:
    case Op::DriverInfo:
        return Texts + MaxValueBytes;
    case Op::PrinterInfo:
        return Texts + MaxDevModeBytes;
    default:
        return Texts;
    }
}

// Gives the bare host without its leading backslashes. An empty result means this machine, which
// OpenPrinterW takes as the sign to use the local store.
std::wstring RemoteHost(std::wstring_view machine)
{
    if (machine.size() >= 2 && machine[0] == L'\\' && machine[1] == L'\\')
        machine.remove_prefix(2);
    if (store::IsThisMachine(machine))
        return {};
    return std::wstring(machine);
}

namespace {
// The end of this thread's calls set by CallsEndBy; max() when none is.
thread_local Clock::time_point t_callsEndBy = Clock::time_point::max();
} // namespace

std::chrono::milliseconds CallTimeout()
{
    return std::chrono::milliseconds(Setting("QEL_PRINT_SERVER_TIMEOUT_MS", 10000, 1, 600000));
}

// An inner limit can only shorten an outer one: with 2 seconds left outside, asking for 5 still
// gives 2.
CallsEndBy::CallsEndBy(std::chrono::steady_clock::time_point at) : m_outer(t_callsEndBy)
{
    t_callsEndBy = std::min(at, m_outer);
}

// Puts back what was in force at construction, so nested objects must end in the reverse order on
// the same thread, as locals do.
CallsEndBy::~CallsEndBy() { t_callsEndBy = m_outer; }

LONG Call(const std::wstring& host, const Message& request, Message& reply)
{
    const std::chrono::milliseconds timeout = CallTimeout();
    const auto now = Clock::now();
    // A used-up limit fails before a socket is opened.
    if (now >= t_callsEndBy)
        return ERROR_SEM_TIMEOUT;
    // The one deadline covers connecting, sending and receiving together, not each of them.
    const auto deadline = std::min(now + timeout, t_callsEndBy);
    const auto port = static_cast<std::uint16_t>(Setting("QEL_PRINT_SERVER_PORT", DefaultPrintServerPort, 1, 65535));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Numeric addresses only: a name would need a resolver call without a deadline.
    if (host.empty() || ::inet_pton(AF_INET, ToUtf8(host).c_str(), &address.sin_addr) != 1)
        return ERROR_BAD_NETPATH;
    // Non-blocking, so that connect returns at once and the wait for it falls under the deadline.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ERROR_UNEXP_NET_ERR;
    // Closes the socket on each return below and when an exception passes.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return ERROR_BAD_NETPATH;
        // Time up keeps its own status; any other failure to connect is reported as a host that
        // cannot be reached.
        if (LONG status = Wait(fd, POLLOUT, deadline))
            return status == ERROR_SEM_TIMEOUT ? ERROR_SEM_TIMEOUT : ERROR_BAD_NETPATH;
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket only means that the attempt is over. SO_ERROR tells whether it
        // succeeded, so without this a refused connection would show up later as a failed send.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return ERROR_BAD_NETPATH;
    }
    if (LONG status = SendFrame(fd, request, deadline))
        return status;
    // The port is part of the key, so two servers at one address have separate budgets.
    const std::string server = ToUtf8(host) + ":" + std::to_string(port);
    if (LONG status = ReceiveFrame(fd, reply, deadline, FrameBounds { MaxReplyBytes(request.op), &server, timeout }))
        return status;
    // A reply to some other op would have its texts and numbers read with the wrong meaning.
    if (reply.op != request.op)
        return ERROR_UNEXP_NET_ERR;
    // The server's own status is returned as it came, in the same range of numbers as the
    // transport errors above. reply may be filled even when it is not zero.
    return static_cast<LONG>(reply.status);
}

// Judges by the op number alone. An op added to the protocol counts as no write until it is listed
// here.
bool IsWrite(std::uint32_t op)
{
    switch (static_cast<Op>(op)) {
    case Op::RegSet:
    case Op::RegDeleteValue:
    case Op::PrinterSetData:
    case Op::PrinterDeleteData:
        return true;
    default:
        return false;
    }
}

// Handles one request and leaves the socket open for the caller to close. False means that no
// complete reply was sent, whether through a failed read, an unanswered request, a failed send or
// an exception.
bool ServeConnection(int socket, const std::function<void(Message&)>& shape,
    const std::function<Handling(const Message&, Message&)>& intercept) noexcept
{
    // The function is noexcept, so an exception leaving it would end the whole process; here it
    // costs only this connection.
    try {
        // Counts from before the request is read until the reply is sent, so the time spent in Run
        // uses it up too.
        const auto deadline = Clock::now()
            + std::chrono::milliseconds(Setting("QEL_PRINT_SERVER_TIMEOUT_MS", 10000, 1, 600000));
        Message request;
        if (ReceiveFrame(socket, request, deadline) != ERROR_SUCCESS)
            return false;
        Message reply;
        reply.op = request.op;
        // intercept can fill the reply itself, leave the work to Run, or drop the request. Without
        // one each request is run.
        const Handling handling = intercept ? intercept(request, reply) : Handling::Run;
        if (handling == Handling::Unanswered)
            return false;
        if (handling == Handling::Run)
            reply.status = static_cast<std::uint32_t>(Run(request, reply));
        // Comes after the status is set, so shape sees the finished reply, whether Run or
        // intercept made it.
        if (shape)
            shape(reply);
        return SendFrame(socket, reply, deadline) == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

} // namespace plat::remote
