#pragma once
// Stand-in printer controller: serves the controller's RPC interface on loopback (TCP or
// ncalrpc) from a fixture file. Answers only the procedures the client library calls.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "plat/rpc/Server.h"
#include "vrt/VrtRpcInterface.h"

namespace standin {

using PropertyValue = std::variant<std::int32_t, std::u16string>;
using Properties = std::map<std::int32_t, PropertyValue>;

// The controller's content, read from a fixture:
//   version 221.0.0000.1              server version text (attribute 20403)
//   user NAME [PASSWORD]              accepted logins (no password: the empty one)
//   busy N [USER]                     the first N logins (of USER) fault with "server too busy"
//   lose-sessions-after N             after N property calls all sessions are forgotten once
//   slow OPNUM MS                     the answers of procedure OPNUM come MS milliseconds late
//   overrun                           replies claim text lengths beyond the texts
//   silent                            accept connections and never answer
//   feed N ID=VALUE ...               feeder N (from 1); VALUE a number or "text"
//   device N TYPE ID=VALUE ...        device index N of TYPE (also property 10823)
//   language N ..., pen N ..., jobdef N ..., setting ID=VALUE ...
//   errors N CODE:SECOND ..., warnings N CODE ..., waitings N CODE ...
//   refuse ID STATUS                  reads of property ID answer STATUS
//   job N ID=VALUE ...                job N; segment JOB N ...: its segment N
//   network KIND N ID=VALUE ...       network object N of KIND
//   location PATH ID=VALUE ...        a data location; a read of PATH lists it and those under it
//   userinfo NAME ID=VALUE ...        properties of a user (user ids count from 1 in fixture order)
//   sessinfo ID=VALUE ...             properties every session reports
//   mediarequest KIND N ID=VALUE ...  integer properties of a media request
//   notify A B C D                    a notification waiting for the next wait
//   instance C1 C2 K ID=VALUE ...     an instance of class (C1, C2) with key (C1, C2, K); VALUE
//                                     a number, "text", A:B:C (triple) or A:B (pair)
//   event ID VALUE V1 V2 K1 K2 K3 ID=VALUE ...   an event for the next event wait
struct Attribute {
    std::int32_t i { 0 };
    std::u16string s;
    std::array<std::int32_t, 3> t {};
    std::array<std::int32_t, 2> p {};
};
using Attributes = std::map<std::uint32_t, Attribute>;
struct Instance {
    std::array<std::int32_t, 3> key {};
    Attributes attributes;
};
struct Event {
    std::int32_t id { 0 }, value { 0 };
    std::array<std::int32_t, 2> values {};
    std::array<std::int32_t, 3> key {};
    std::vector<std::uint32_t> ids; // in fixture order
    Attributes attributes;
};
struct Fixture {
    std::string version { "221.0.0000.1" };
    std::map<std::u16string, std::u16string> users;
    int busy { 0 };
    std::u16string busyUser;
    int loseSessionsAfter { -1 };
    std::map<int, int> slow; // opnum -> milliseconds its answer is held back
    bool overrun { false };
    bool silent { false };
    std::map<std::pair<int, int>, Properties> objects; // (class, index)
    std::map<int, int> deviceTypes;                    // device index -> type
    std::map<int, std::vector<std::pair<int, int>>> errors;
    std::map<int, std::vector<int>> warnings, waitings;
    std::map<int, int> refused;
    std::vector<std::u16string> userOrder;
    std::map<std::u16string, Properties> locations;
    std::vector<std::array<std::int32_t, 4>> notifications;
    std::vector<Instance> instances;
    std::vector<Event> events;

    // Reads a fixture; nullopt with `error` set for a line it cannot read.
    static std::optional<Fixture> Parse(const std::string& text, std::string& error);
    static std::optional<Fixture> Load(const std::string& path, std::string& error);
};

class Controller {
public:
    explicit Controller(Fixture fixture);
    ~Controller();

    bool ListenTcp(std::uint16_t port = 0, const std::string& address = "127.0.0.1");
    bool ListenLocal(const std::string& endpoint);
    std::uint16_t Port() const { return m_server.Port(); }
    void Start() { m_server.Start(); }
    void Stop() { m_server.Stop(); }
    void SetTap(std::function<void(bool, std::span<const std::uint8_t>)> tap) { m_server.SetTap(std::move(tap)); }

    // What was asked, for tests.
    int Logins() const;
    int OpenSessions() const;
    std::vector<std::uint16_t> Opnums() const;
    std::vector<std::int32_t> LastWriteLengths() const;
    // What the last connect reported: kind (420 local, 421 remote), protocol sequence, endpoint.
    struct ConnectInfo {
        std::int32_t kind { 0 };
        std::u16string protseq, endpoint, client;
    };
    ConnectInfo LastConnect() const;
    std::u16string LastConnectHost() const; // host text of the last client-core connect
    int KeepAlives() const;
    // The slice lengths of the notification waits so far; the last job move.
    std::vector<std::int32_t> WaitSlices() const;
    std::vector<std::int32_t> LastMove() const;
    // The integers and characters of the last enumeration filter.
    std::pair<std::vector<std::int32_t>, std::u16string> LastFilter() const;
    std::vector<Instance> Instances() const;

private:
    std::int32_t Dispatch(std::uint16_t opnum, std::vector<plat::rpc::Value>& v);
    bool SessionKnown(std::int32_t session);
    bool SessionOn(std::int32_t session, std::int32_t connection);
    std::int32_t PropertyGetStart(std::vector<plat::rpc::Value>& v);
    std::int32_t ResultFetch(std::vector<plat::rpc::Value>& v, bool ex);
    std::int32_t CodeList(std::vector<plat::rpc::Value>& v);
    std::int32_t PropertySet(std::vector<plat::rpc::Value>& v, bool ex);
    std::int32_t Count(std::vector<plat::rpc::Value>& v);
    std::int32_t Classic(vrt::Proc proc, std::vector<plat::rpc::Value>& v, bool& handled);
    // A fetch of `rows` (null: no such object) for the ids of one start procedure; fills the
    // outs at `at`: [rows], units, t5, t1..t4.
    void StartRows(std::int32_t session, const std::vector<const Properties*>& rows, const std::vector<std::int32_t>& ints,
                   const std::vector<std::int32_t>& texts, std::vector<plat::rpc::Value>& v, std::size_t at, bool enumeration);
    Properties* Object(int cls, int key);
    std::int32_t InstanceCalls(vrt::Proc proc, std::vector<plat::rpc::Value>& v, bool& handled);
    Instance* FindInstance(const plat::rpc::Value* key);
    struct EnumFetch {
        std::int32_t session { 0 };
        std::vector<const Attributes*> rows;
        std::vector<std::uint32_t> ids;
    };
    // Describes a fetch in the ten values at `at`; rows and ids are kept until fetched.
    void DescribeFetch(std::int32_t session, std::vector<const Attributes*> rows, std::vector<std::uint32_t> ids,
                       std::vector<plat::rpc::Value>& v, std::size_t at);
    std::map<std::uint32_t, EnumFetch> m_enumFetches;
    std::pair<std::vector<std::int32_t>, std::u16string> m_lastFilter;
    std::int32_t m_nextSubscription { 1 };
    std::size_t m_nextEvent { 0 };

    struct Fetch {
        std::int32_t session;
        std::vector<std::int32_t> intStatus, intValues, textStatus, textLengths;
        std::vector<std::uint16_t> text;
        bool allTokens { true }; // false: only t1 is checked
    };
    struct OpenData {
        std::u16string path;
        std::size_t position { 0 };
    };
    Fetch BuildFetch(const std::vector<const Properties*>& rows, const std::vector<std::int32_t>& ints,
                     const std::vector<std::int32_t>& texts) const;
    std::map<std::u16string, std::vector<std::uint8_t>> m_data;
    std::map<std::uint32_t, OpenData> m_open;
    std::uint32_t m_nextHandle { 70 };
    std::vector<std::int32_t> m_waitSlices, m_lastMove;

    Fixture m_fixture;
    plat::rpc::Server m_server;
    mutable std::mutex m_mutex;
    std::uint32_t m_nextConnection { 100 };
    std::uint32_t m_nextSession { 500 };
    std::uint32_t m_nextFetch { 1 };
    std::map<std::uint32_t, bool> m_connections;
    std::map<std::uint32_t, std::uint32_t> m_sessions; // session -> connection
    std::map<std::uint32_t, Fetch> m_fetches;
    std::map<std::uint32_t, std::u16string> m_sessionUsers;
    int m_busyLeft { 0 };
    int m_propertyCalls { 0 };
    bool m_sessionsLost { false };
    int m_logins { 0 };
    std::vector<std::uint16_t> m_opnums;
    std::vector<std::int32_t> m_lastWriteLengths;
    ConnectInfo m_lastConnect;
    std::u16string m_lastConnectHost;
    int m_keepAlives { 0 };
};

} // namespace standin
