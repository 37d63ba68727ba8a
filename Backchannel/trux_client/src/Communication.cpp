/*
 * Posts a command to the printer and polls for its reply, going over to a new connection once when
 * the exchange fails or brings nothing. sendCommand drives writeData, which hands on to readData;
 * these pass raw Dxrp codes between them, and toCommunicationResult converts the code once on the
 * way out. Address, path, timeouts, token and deadline reach the client only in openConnection, so
 * they must be set before it. The client pointer is null whenever no connection is set up, and
 * m_answered outlives each client.
 */
#include "trux/Communication.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include "bccom/LoggingManager.h"
#include "plat/Text.h"
#include "plat/net/Cancel.h"
#include "trux/Dxrp.h"
#include "trux/TruxXml.h"

namespace CComm {
namespace {

constexpr unsigned kReplySize = 65536;
constexpr int kPollIntervalMs = 20;
// 50000 / 20 = 2500 polls, so at most about 50 s of pauses; the time spent in the reads themselves
// comes on top.
constexpr int kPollCount = 50000 / kPollIntervalMs;
// A reply grows by one block per read, up to the reply bound.
constexpr unsigned kGrowthLimit = kReplyLimit / kReplySize + 1;
constexpr int kRetryPauseMs = 1000;

// DxrpSetPath accepts exactly these two paths and refuses others with -1.
const wchar_t* const kPort0Path = L"/duvak/ij/command2/port1";
const wchar_t* const kPort1Path = L"/duvak/ij/command2/port2";

#define TRUX_LOG()                                                                                        \
    ::bccom::LoggingManager::GetInstance().CreateSender(L"", ::bccom::NowMs(), 8, "trux_client", __FILE__, \
        "CComm::Communication::readData", __LINE__, ::bccom::CurrentThreadId())

// Sleeps `ms`, or less when the token is cancelled; false when it was.
bool Pause(int ms, const plat::net::CancelToken* cancel)
{
    if (!cancel) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    return !cancel->Wait(ms);
}

char* Zeroed(std::size_t size)
{
    // Callers release the block with std::free; null means the allocation failed.
    return static_cast<char*>(std::calloc(size, 1));
}

} // namespace

// Takes raw client codes only: a result passed in again would be converted a second time, as -1 ->
// 3 -> 24.
int toCommunicationResult(int code)
{
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 101: return 2;
    case 10001: return 23;
    default: break;
    }
    if (code <= -1 && code >= -8)
        return 2 - code; // -1 -> 3 ... -8 -> 10
    static const struct {
        int client;
        int result;
    } table[] = { { -10, 11 }, { -11, 12 }, { -12, 13 }, { -13, 14 }, { -14, 15 }, { -15, 16 }, { -16, 17 },
                  { -17, 18 }, { -30, 19 }, { -31, 20 }, { -32, 21 }, { -33, 22 } };
    // Codes in the gaps of the table, such as -9 or -18, fall through to 24.
    for (const auto& row : table)
        if (row.client == code)
            return row.result;
    return 24;
}

std::string toUtf8(const std::wstring& text)
{
    return plat::IsValidUnicode(text) ? plat::ToUtf8(text) : std::string();
}

std::wstring fromUtf8(const std::string& text)
{
    // Bytes that are not valid UTF-8 become an empty reply, which sendCommand treats as a failed
    // exchange and retries.
    return plat::IsValidUtf8(text) ? plat::FromUtf8(text) : std::wstring();
}

Communication::Communication(const std::wstring& address) : m_address(address), m_path(kPort0Path) { }

Communication::~Communication()
{
    closeConnection();
}

void Communication::setPort(int port)
{
    // Another port number leaves an empty path, which makes the next openConnection fail with 3.
    m_path = port == 0 ? kPort0Path : port == 1 ? kPort1Path : L"";
}

bool Communication::stopped() const
{
    return (m_interrupted && m_interrupted->load() != 0) || (m_cancel && m_cancel->Cancelled()) || expired();
}

namespace {

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool Communication::expired() const
{
    return m_deadlineMs > 0 && NowMs() >= m_deadlineMs;
}

int Communication::pauseWithin(int ms) const
{
    if (m_deadlineMs <= 0)
        return ms;
    // With 300 ms left a pause of 1000 becomes 300; once the deadline has passed it becomes 0,
    // never negative.
    return static_cast<int>(std::clamp<std::int64_t>(m_deadlineMs - NowMs(), 0, ms));
}

bool Communication::answered() const { return m_answered || DxrpAnswered(m_client) > 0; }

int Communication::openConnection()
{
    closeConnection();
    m_client = DxrpCreate();
    if (!m_client)
        return toCommunicationResult(-1);
    int code = DxrpSetScheme(m_client, 1);
    if (!code)
        code = DxrpSetHost(m_client, m_address.c_str());
    // A zero is not passed on, so the client keeps its own default wait of 3 seconds.
    if (!code && m_waitSeconds)
        code = DxrpSetOption(m_client, 2, static_cast<int>(m_waitSeconds));
    if (!code && m_dxrpTimeout)
        code = DxrpSetOption(m_client, 1, static_cast<int>(m_dxrpTimeout));
    if (!code)
        code = DxrpSetPath(m_client, m_path.c_str());
    if (!code)
        code = DxrpSetCancel(m_client, m_cancel);
    if (!code)
        code = DxrpSetCallDeadline(m_client, m_deadlineMs);
    // A client that is only partly set up is not kept; sendCommand then finds null and reports -3
    // without touching the network.
    if (code) {
        DxrpDestroy(m_client);
        m_client = nullptr;
    }
    return toCommunicationResult(code);
}

int Communication::closeConnection()
{
    if (!m_client)
        return 0;
    // The count of received bytes dies with the client, so it must be saved before the destroy.
    if (DxrpAnswered(m_client) > 0)
        m_answered = true;
    const int code = DxrpDestroy(m_client);
    m_client = nullptr;
    return toCommunicationResult(code);
}

int Communication::sendCommand(const std::wstring& command, std::wstring& reply)
{
    const std::string utf8 = toUtf8(command);
    int code = -1;
    // One full exchange. It overwrites both reply and code, so after a retry only the second
    // outcome counts.
    auto attempt = [&] {
        char* buffer = Zeroed(kReplySize);
        if (!buffer) {
            closeConnection();
            code = -1;
            return;
        }
        int length = 0;
        code = m_client ? writeData(utf8.c_str(), &buffer, kReplySize, &length) : -3;
        // readData may have freed the buffer and set it to null, hence the check; the free below
        // accepts null as well.
        reply = buffer && length > 0 ? fromUtf8(std::string(buffer, static_cast<std::size_t>(length))) : std::wstring();
        std::free(buffer);
        if (m_client && DxrpAnswered(m_client) > 0)
            m_answered = true;
    };
    attempt();
    // A failed or empty exchange is tried once more on a new connection after a pause, whatever
    // the printer sent (bytes that make no reply may be a connection cut short); after an
    // interruption the first failure ends the exchange: no pause, no retry.
    if ((reply.empty() || code != 0) && !stopped()) {
        closeConnection();
        if (Pause(pauseWithin(kRetryPauseMs), m_cancel) && !stopped()) {
            // The result is not needed here: a failed open leaves no client, and the attempt then
            // yields -3.
            openConnection();
            attempt();
        }
    }
    // The call gets its own copy, so the caller's reply cannot be changed through it.
    std::wstring copy = reply;
    (*this)(command, copy);
    return toCommunicationResult(code);
}

int Communication::writeData(const char* utf8Command, char** buffer, unsigned size, int* length)
{
    *length = 0;
    const int code = DxrpWrite(m_client, utf8Command, static_cast<int>(std::strlen(utf8Command)));
    // Nothing is read after a failed write, so the length stays 0 and the reply empty.
    if (code)
        return code;
    return readData(buffer, size, length);
}

int Communication::readData(char** buffer, unsigned size, int* length)
{
    TRUX_LOG() << "ReadData";
    *length = 0;
    char* scratch = Zeroed(size);
    if (!scratch)
        return 0;
    unsigned got = 0;
    int more = 0;
    int code = 1;
    bool haveBytes = false;
    for (int poll = 0; poll < kPollCount; ++poll) {
        // DxrpRead takes the capacity in this variable and overwrites it with the count, so it
        // must be reset before each read.
        got = size;
        more = 0;
        code = DxrpRead(m_client, scratch, &got, &more);
        // Zero bytes with nothing more to come is a complete, empty reply: it ends the polling
        // with success and length 0.
        if (code == 0 && (got > 0 || !more)) {
            haveBytes = true;
            break;
        }
        // Code 1 is the printer's HTTP 204, meaning that no reply is ready yet.
        if (code == 1 || (code == 0 && got == 0 && more)) {
            code = 1;
            TRUX_LOG() << "ReadData-DxrpRead: no content wait: ret = " << 1;
            if (!Pause(pauseWithin(kPollIntervalMs), m_cancel) || stopped()) {
                code = -12;
                break;
            }
            continue;
        }
        break;
    }
    // When the polls run out the code is still 1, which tells "no content" apart from an error.
    if (!haveBytes) {
        std::free(scratch);
        TRUX_LOG() << "ReadData-DxrpRead no content " << code;
        return code;
    }
    if (!*buffer || got > size) {
        TRUX_LOG() << "ReadData-DxrpRead:memcpy_s status = " << (*buffer ? 34 : 22);
        std::free(scratch);
        return -1;
    }
    std::memcpy(*buffer, scratch, got);
    std::size_t total = got;
    if (!more) {
        std::free(scratch);
        *length = static_cast<int>(total);
        return 0;
    }
    // The buffer holds `factor` blocks and `total` fills at most factor - 1 of them, so a whole
    // further block fits. Factor 2 gives 131072 bytes for the first 65536 and the next read. The
    // last factor is 64, which gives 4 MiB, the same bound that Dxrp sets on a body.
    for (unsigned factor = 2; factor < kGrowthLimit; ++factor) {
        char* grown = Zeroed(static_cast<std::size_t>(factor) * size);
        if (!grown) {
            std::free(scratch);
            std::free(*buffer);
            *buffer = nullptr;
            TRUX_LOG() << "ReadData: malloc failed";
            return -1;
        }
        std::memcpy(grown, *buffer, total);
        // The old block goes only after its bytes are copied; the caller's pointer then owns the
        // larger one.
        std::free(*buffer);
        *buffer = grown;
        TRUX_LOG() << "ReadData-DxrpRead realloc count  = " << static_cast<int>(factor);
        std::memset(scratch, 0, size);
        got = size;
        // While `more` is set the client still holds bytes of the same body, so this read sends no
        // new request.
        code = DxrpRead(m_client, scratch, &got, &more);
        if (code || got > size) {
            TRUX_LOG() << (code ? "ReadData-DxrpRead Error " : "ReadData-DxrpRead:memcpy_s: Size Error") << code;
            std::free(scratch);
            // A reply cut short is dropped whole; the null pointer keeps sendCommand from reading
            // or freeing it again.
            std::free(*buffer);
            *buffer = nullptr;
            return code ? code : -1;
        }
        std::memcpy(*buffer + total, scratch, got);
        total += got;
        if (!more) {
            TRUX_LOG() << "ReadData-finish";
            std::free(scratch);
            *length = static_cast<int>(total);
            return 0;
        }
    }
    TRUX_LOG() << "ReadData-retry error";
    std::free(scratch);
    std::free(*buffer);
    *buffer = nullptr;
    return -1;
}

} // namespace CComm
