#pragma once
// Process-wide state of the client library: lock pool, connection and session lists, counters,
// transport table, and the calls on a session's binding.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "VrtList.h"
#include "plat/rpc/Binding.h"
#include "plat/rpc/Status.h"
#include "vrt/VrtRpcInterface.h"

namespace vrt {

struct ConnectionRecord {
    std::uint32_t connectionId { 0 };
    std::unique_ptr<plat::rpc::Binding> binding;
    std::u16string clientName;
    int transportRow { 0 };
    std::atomic<int> sessionCount { 0 };
    int serviceLoginAllowed { 0 };
    int serverMajor { 0 }, serverMinor { 0 }, serverThird { 0 }, serverFourth { 0 };
};

struct SessionRecord {
    std::uint32_t sessionId { 0 };
    std::u16string userName;
    std::shared_ptr<ConnectionRecord> connection;
    std::array<std::uint8_t, 20> contextHandle {};
};

// Ten process-local locks with a free flag each. Process-local on purpose: they guard lists of
// this process, and a lock shared with other processes would block them all when one dies.
class LockPool {
public:
    int Request();
    void Release(int slot);
    std::mutex& At(int slot) { return m_locks[static_cast<std::size_t>(slot)]; }

private:
    std::mutex m_guard;
    std::array<std::mutex, 10> m_locks;
    std::array<bool, 10> m_used {};
};

struct State {
    std::atomic<int> state { 81 }; // 80 initialised
    LockPool pool;
    // connection list, session list, connection id, result sets, enumeration id, session id
    std::array<std::atomic<int>, 6> slots { -1, -1, -1, -1, -1, -1 };
    VrtList<std::shared_ptr<ConnectionRecord>> connections;
    VrtList<std::shared_ptr<SessionRecord>> sessions;
    VrtList<std::shared_ptr<struct ResultSet>> resultSets;
    std::uint32_t connectionCounter { 1 }, sessionCounter { 1 }, enumerationCounter { 1 };
    std::atomic<int> legacyServer { 0 };
};

enum Slot { ConnectionList, SessionList, ConnectionIdLock, ResultSetList, EnumerationIdLock, SessionIdLock };

State& Global();
bool Initialised();
std::mutex& Lock(Slot slot);
std::uint32_t NextId(Slot counterLock, std::uint32_t& counter);

std::shared_ptr<ConnectionRecord> FindConnection(std::uint32_t id);
std::shared_ptr<SessionRecord> FindSession(std::uint32_t id);
void ReleaseConnection(std::uint32_t id);
// Adds a session record (21 when the list refuses it); removes one with its result sets; ends
// the sessions of a connection locally (no remote call).
std::int32_t AddSession(const std::shared_ptr<SessionRecord>& s);
void RemoveSession(const std::shared_ptr<SessionRecord>& s);
void DropSessionsOf(const std::shared_ptr<ConnectionRecord>& c);

// The values of a multi-value read or an enumeration, fetched in one go.
struct ResultSet {
    std::uint32_t sessionId { 0 };
    std::uint32_t enumerationId { 0 }; // 0: never listed
    std::vector<std::int32_t> propertyIds;
    std::int32_t currentRow { 0 };
    std::int32_t rowCount { 0 };
    std::vector<std::int32_t> statuses;       // rowCount x ids
    std::vector<std::size_t> valueLocations; // index into integerValues, or offset into textBuffer
    std::vector<std::int32_t> integerValues;
    std::vector<std::uint16_t> textBuffer;
};

// What a start procedure answers for its fetch: text units and the tokens t1..t5.
struct FetchTokens {
    std::int32_t units { 0 };
    std::array<std::int32_t, 5> t {};
};
// The result fetch into `set` (rowCount set). Lengths the controller gives are checked against
// the fetched buffer, the terminator and the id's limit; a value that does not fit gets status 2,
// as do the later texts. Throws RpcError for a failed call.
std::int32_t FetchResults(plat::rpc::Binding& b, ResultSet& set, const FetchTokens& tokens);
// Copies one row to the caller: statuses, and the values whose status is 0. `missingIsTen`: a
// missing value pointer gives status 10 (enumerations), else it is skipped. Answers 26 when a
// status is not 0 (nor `alsoFine`), else 0.
std::int32_t CopyRow(const ResultSet& set, std::int32_t row, void** values, std::int32_t* statuses, bool missingIsTen,
                     std::int32_t alsoFine = 0);
// Result-set list: add (21 when refused), find by enumeration id, remove, drop a session's sets.
std::uint32_t NextEnumerationId();
std::int32_t ListResultSet(std::shared_ptr<ResultSet> set);
std::shared_ptr<ResultSet> FindResultSet(std::uint32_t enumerationId);
bool RemoveResultSet(std::uint32_t enumerationId);
void DropResultSets(std::uint32_t sessionId);
// One call on a session's binding; RPC failures become 11 or 2, memory 21. Unknown session 4.
template <typename F>
std::int32_t OnSession(std::uint32_t session, F call);

// Exports never let an exception escape: memory 21, anything else 2.
template <typename F>
std::int32_t Guard(F body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return 21;
    } catch (...) {
        return 2;
    }
}

// 11 for a lost connection (1715, 1722, 1727), else 2.
std::int32_t MapRpcFailure(std::int32_t status);

template <typename F>
std::int32_t OnSession(std::uint32_t session, F call)
{
    auto s = FindSession(session);
    if (!s)
        return 4;
    try {
        return call(*s->connection->binding);
    } catch (const plat::rpc::RpcError& e) {
        return MapRpcFailure(e.Status());
    } catch (const std::bad_alloc&) {
        return 21;
    }
}

// Settings of the store: the service password and the deadline of each remote call.
std::u16string ServicePassword();
std::chrono::milliseconds CallTimeout();

// Texts of the exports: wide, shorter than 128 units.
bool TextOk(const wchar_t* text);
std::u16string Wire(const wchar_t* text);
plat::rpc::Value TextValue(const std::u16string& text); // with terminator
// A text of at most 128 units (with its terminator) into the caller's buffer of 128.
void CopyText(const plat::rpc::Value& v, wchar_t* out);

// 29.102: choose a transport, bind, test and store a connection record.
struct ConnectResult {
    std::int32_t code { 7 };
    std::shared_ptr<ConnectionRecord> record;
    std::string protseq, endpoint;
};
// `forcing`: the client names "KPX DRIVER" and "TCPIP ONLY" rewrite the table (VrtConnect only).
ConnectResult OpenTransport(const std::u16string& host, const std::u16string& clientName, bool forcing = true);

// 29.116 table operations on a session.
std::int32_t CountObjects(std::uint32_t session, int cls, int index, std::int32_t* count);
std::int32_t GetProperties(std::uint32_t session, int cls, const std::vector<std::int32_t>& indexValues, int n,
                           const std::int32_t* ids, int objects, int selector, void** values, std::int32_t* statuses);
std::int32_t SetProperties(std::uint32_t session, int cls, const std::vector<std::int32_t>& indexValues, int n,
                           const std::int32_t* ids, int objects, void** values, std::int32_t* statuses);
// The device-unit table: the device index of a reported unit type (-1 when none); and one
// value of a unit by its code.
void BuildDeviceUnitTable(); // VrtInit fills it the first time
std::int32_t UnitIndex(std::int32_t reportedType);
std::int32_t GetDeviceInfoValue(std::uint32_t session, std::int32_t unitType, std::int32_t code, void* value);
std::int32_t GetCodeList(std::uint32_t session, int cls, int index, std::int32_t* count, std::int32_t* first,
                         std::int32_t* second);

} // namespace vrt
