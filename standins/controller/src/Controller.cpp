#include "standin/Controller.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include "plat/rpc/Status.h"
#include "vrt/VrtRpcInterface.h"

namespace standin {

using plat::rpc::Value;

namespace {

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string TextOf(const Value& v)
{
    std::u16string s;
    for (auto u : v.shorts) {
        if (!u)
            break;
        s.push_back(static_cast<char16_t>(u));
    }
    return s;
}

bool ParseNumber(const std::string& s, int& out)
{
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used, 0);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// Splits a line into words; "quoted text" stays one word (quotes kept).
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

bool ParseProperty(const std::string& word, Properties& props)
{
    auto eq = word.find('=');
    int id = 0;
    if (eq == std::string::npos || !ParseNumber(word.substr(0, eq), id))
        return false;
    std::string value = word.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        props[id] = Widen(value.substr(1, value.size() - 2));
        return true;
    }
    int n = 0;
    if (!ParseNumber(value, n))
        return false;
    props[id] = n;
    return true;
}

// ID=VALUE of an attribute: a number, "text", A:B:C or A:B.
bool ParseAttribute(const std::string& word, Attributes& out, std::vector<std::uint32_t>* order)
{
    auto eq = word.find('=');
    int id = 0;
    if (eq == std::string::npos || !ParseNumber(word.substr(0, eq), id) || id < 0)
        return false;
    std::string value = word.substr(eq + 1);
    Attribute a;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        a.s = Widen(value.substr(1, value.size() - 2));
    } else {
        std::vector<int> parts;
        std::size_t from = 0;
        while (true) {
            auto colon = value.find(':', from);
            int n = 0;
            if (!ParseNumber(value.substr(from, colon == std::string::npos ? std::string::npos : colon - from), n))
                return false;
            parts.push_back(n);
            if (colon == std::string::npos)
                break;
            from = colon + 1;
        }
        if (parts.size() == 1)
            a.i = parts[0];
        else if (parts.size() == 2)
            a.p = { parts[0], parts[1] };
        else if (parts.size() == 3)
            a.t = { parts[0], parts[1], parts[2] };
        else
            return false;
    }
    out[static_cast<std::uint32_t>(id)] = a;
    if (order)
        order->push_back(static_cast<std::uint32_t>(id));
    return true;
}

enum class AttrClass { Integer, Text, Triple, Pair };
AttrClass ClassOf(std::uint32_t id)
{
    if (id < 20000 || id >= 60000)
        return AttrClass::Integer;
    if (id < 40000)
        return AttrClass::Text;
    return id < 50000 ? AttrClass::Triple : AttrClass::Pair;
}

// Values packed by class, as a fetch or an event delivers them; a missing value has status 32.
struct PackedValues {
    std::vector<std::int32_t> ints, intStatus, lengths, stringStatus, triples, tripleStatus, pairs, pairStatus;
    std::vector<std::uint16_t> chars;
};

PackedValues Pack(const std::vector<const Attributes*>& rows, const std::vector<std::uint32_t>& ids)
{
    PackedValues p;
    for (const Attributes* row : rows) {
        for (std::uint32_t id : ids) {
            auto it = row ? row->find(id) : Attributes::const_iterator {};
            bool found = row && it != row->end();
            Attribute a = found ? it->second : Attribute {};
            std::int32_t st = found ? 0 : 32;
            switch (ClassOf(id)) {
            case AttrClass::Integer:
                p.ints.push_back(a.i);
                p.intStatus.push_back(st);
                break;
            case AttrClass::Text:
                p.stringStatus.push_back(st);
                p.lengths.push_back(found ? static_cast<std::int32_t>(a.s.size() + 1) : 0);
                if (found) {
                    p.chars.insert(p.chars.end(), a.s.begin(), a.s.end());
                    p.chars.push_back(0);
                }
                break;
            case AttrClass::Triple:
                p.triples.insert(p.triples.end(), a.t.begin(), a.t.end());
                p.tripleStatus.push_back(st);
                break;
            case AttrClass::Pair:
                p.pairs.insert(p.pairs.end(), a.p.begin(), a.p.end());
                p.pairStatus.push_back(st);
                break;
            }
        }
    }
    return p;
}

constexpr int kClassNetwork = 1, kClassJobs = 100, kClassSegments = 101, kClassUsers = 102, kClassSessions = 103,
              kClassMediaRequests = 104;
constexpr int kClassFeeds = 0, kClassDevices = 2, kClassLanguages = 3, kClassPens = 4, kClassJobDefs = 5, kClassSettings = 6;

} // namespace

std::optional<Fixture> Fixture::Parse(const std::string& text, std::string& error)
{
    Fixture f;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos && line.find('"') > hash)
            line.resize(hash);
        auto w = Words(line);
        if (w.empty())
            continue;
        auto fail = [&] {
            error = "line " + std::to_string(number) + " not understood: " + line;
            return std::nullopt;
        };
        const std::string& key = w[0];
        int a = 0, b = 0;
        if (key == "version" && w.size() == 2) {
            f.version = w[1];
        } else if (key == "user" && (w.size() == 2 || w.size() == 3)) {
            f.users[Widen(w[1])] = w.size() == 3 ? Widen(w[2]) : std::u16string(); // no word: empty password
            f.userOrder.push_back(Widen(w[1]));
        } else if ((key == "job" || key == "mediarequest" || key == "network" || key == "segment" || key == "userinfo" ||
                    key == "location" || key == "sessinfo") && w.size() >= 1) {
            // Objects of the classic reads: a class and a key, then properties.
            std::size_t first = 2;
            Properties* props = nullptr;
            if (key == "job" && w.size() >= 2 && ParseNumber(w[1], a)) {
                props = &f.objects[{ kClassJobs, a }];
            } else if ((key == "segment" || key == "network" || key == "mediarequest") && w.size() >= 3 &&
                       ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
                int cls = key == "segment" ? kClassSegments : key == "network" ? kClassNetwork : kClassMediaRequests;
                props = &f.objects[{ cls, a * 1000 + b }];
                first = 3;
            } else if (key == "userinfo" && w.size() >= 2) {
                auto at = std::find(f.userOrder.begin(), f.userOrder.end(), Widen(w[1]));
                if (at == f.userOrder.end())
                    return fail();
                props = &f.objects[{ kClassUsers, static_cast<int>(at - f.userOrder.begin()) + 1 }];
            } else if (key == "location" && w.size() >= 2) {
                props = &f.locations[Widen(w[1])];
            } else if (key == "sessinfo") {
                props = &f.objects[{ kClassSessions, 0 }];
                first = 1;
            }
            if (!props)
                return fail();
            for (std::size_t i = first; i < w.size(); ++i)
                if (!ParseProperty(w[i], *props))
                    return fail();
        } else if (key == "instance" && w.size() >= 4 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
            Instance inst;
            if (!ParseNumber(w[3], inst.key[2]))
                return fail();
            inst.key[0] = a;
            inst.key[1] = b;
            for (std::size_t i = 4; i < w.size(); ++i)
                if (!ParseAttribute(w[i], inst.attributes, nullptr))
                    return fail();
            f.instances.push_back(std::move(inst));
        } else if (key == "event" && w.size() >= 8) {
            Event e;
            int n[7] {};
            for (std::size_t i = 0; i < 7; ++i)
                if (!ParseNumber(w[i + 1], n[i]))
                    return fail();
            e.id = n[0];
            e.value = n[1];
            e.values = { n[2], n[3] };
            e.key = { n[4], n[5], n[6] };
            for (std::size_t i = 8; i < w.size(); ++i)
                if (!ParseAttribute(w[i], e.attributes, &e.ids))
                    return fail();
            f.events.push_back(std::move(e));
        } else if (key == "notify" && w.size() == 5) {
            std::array<std::int32_t, 4> n {};
            for (std::size_t i = 0; i < 4; ++i)
                if (!ParseNumber(w[i + 1], n[i]))
                    return fail();
            f.notifications.push_back(n);
        } else if (key == "busy" && (w.size() == 2 || w.size() == 3) && ParseNumber(w[1], a)) {
            f.busy = a;
            if (w.size() == 3)
                f.busyUser = Widen(w[2]);
        } else if (key == "slow" && w.size() == 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
            f.slow[a] = b;
        } else if (key == "lose-sessions-after" && w.size() == 2 && ParseNumber(w[1], a)) {
            f.loseSessionsAfter = a;
        } else if (key == "overrun" && w.size() == 1) {
            f.overrun = true;
        } else if (key == "silent" && w.size() == 1) {
            f.silent = true;
        } else if (key == "refuse" && w.size() == 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
            f.refused[a] = b;
        } else if ((key == "feed" || key == "language" || key == "jobdef" || key == "pen") && w.size() >= 2
            && ParseNumber(w[1], a)) {
            int cls = key == "feed" ? kClassFeeds : key == "language" ? kClassLanguages : key == "pen" ? kClassPens : kClassJobDefs;
            auto& props = f.objects[{ cls, a }];
            for (std::size_t i = 2; i < w.size(); ++i)
                if (!ParseProperty(w[i], props))
                    return fail();
        } else if (key == "setting") {
            auto& props = f.objects[{ kClassSettings, 0 }];
            for (std::size_t i = 1; i < w.size(); ++i)
                if (!ParseProperty(w[i], props))
                    return fail();
        } else if (key == "device" && w.size() >= 3 && ParseNumber(w[1], a) && ParseNumber(w[2], b)) {
            auto& props = f.objects[{ kClassDevices, a }];
            props[10823] = b;
            f.deviceTypes[a] = b;
            for (std::size_t i = 3; i < w.size(); ++i)
                if (!ParseProperty(w[i], props))
                    return fail();
        } else if (key == "errors" && w.size() >= 2 && ParseNumber(w[1], a)) {
            auto& list = f.errors[a];
            for (std::size_t i = 2; i < w.size(); ++i) {
                auto colon = w[i].find(':');
                int code = 0, second = 0;
                if (colon == std::string::npos || !ParseNumber(w[i].substr(0, colon), code) ||
                    !ParseNumber(w[i].substr(colon + 1), second))
                    return fail();
                list.emplace_back(code, second);
            }
        } else if ((key == "warnings" || key == "waitings") && w.size() >= 2 && ParseNumber(w[1], a)) {
            auto& list = key == "warnings" ? f.warnings[a] : f.waitings[a];
            for (std::size_t i = 2; i < w.size(); ++i) {
                int code = 0;
                if (!ParseNumber(w[i], code))
                    return fail();
                list.push_back(code);
            }
        } else {
            return fail();
        }
    }
    return f;
}

std::optional<Fixture> Fixture::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream s;
    s << in.rdbuf();
    auto fixture = Parse(s.str(), error);
    if (!fixture)
        error = path + ", " + error;
    return fixture;
}

Controller::Controller(Fixture fixture) : m_fixture(std::move(fixture))
{
    // Ids differ between controllers of one process, as between real controllers' lifetimes.
    static std::atomic<std::uint32_t> generation { 0 };
    std::uint32_t g = generation++;
    m_nextConnection = 100 + g * 1000;
    m_nextSession = 500000 + g * 1000;
    m_busyLeft = m_fixture.busy;
    m_server.SetSilent(m_fixture.silent);
    m_server.SetInterface(vrt::Interface(), vrt::kProcedures,
                          [this](std::uint16_t opnum, std::vector<Value>& v) { return Dispatch(opnum, v); });
}

Controller::~Controller() { m_server.Stop(); }

bool Controller::ListenTcp(std::uint16_t port, const std::string& address) { return m_server.ListenTcp(address, port); }
bool Controller::ListenLocal(const std::string& endpoint) { return m_server.ListenLocal(endpoint); }

int Controller::Logins() const
{
    std::lock_guard lock(m_mutex);
    return m_logins;
}

int Controller::OpenSessions() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_sessions.size());
}

std::vector<std::uint16_t> Controller::Opnums() const
{
    std::lock_guard lock(m_mutex);
    return m_opnums;
}

bool Controller::SessionKnown(std::int32_t session)
{
    return m_sessions.count(static_cast<std::uint32_t>(session)) != 0;
}

bool Controller::SessionOn(std::int32_t session, std::int32_t connection)
{
    const auto found = m_sessions.find(static_cast<std::uint32_t>(session));
    return found != m_sessions.end() && found->second == static_cast<std::uint32_t>(connection);
}

std::int32_t Controller::Dispatch(std::uint16_t opnum, std::vector<Value>& v)
{
    if (const auto slow = m_fixture.slow.find(opnum); slow != m_fixture.slow.end())
        std::this_thread::sleep_for(std::chrono::milliseconds(slow->second));
    std::lock_guard lock(m_mutex);
    m_opnums.push_back(opnum);
    switch (static_cast<vrt::Proc>(opnum)) {
    case vrt::Proc::SrvConnect:
        m_lastConnect = { v[9].l, TextOf(v[6]), TextOf(v[8]), TextOf(v[4]) };
        v[0].l = static_cast<std::int32_t>(m_nextConnection++);
        m_connections[static_cast<std::uint32_t>(v[0].l)] = true;
        return 0;
    case vrt::Proc::SrvDisconnect:
        return m_connections.erase(static_cast<std::uint32_t>(v[0].l)) ? 0 : 3;
    case vrt::Proc::SrvConnIdInfoStr: {
        if (!m_connections.count(static_cast<std::uint32_t>(v[0].l)))
            return 3;
        if (v[1].l != 20403)
            return 14;
        auto text = Widen(m_fixture.version);
        auto& out = v[3].shorts;
        if (text.size() + 1 > out.size())
            return 19;
        std::copy(text.begin(), text.end(), out.begin());
        out[text.size()] = 0;
        return 0;
    }
    case vrt::Proc::SrvStartConnection: {
        m_lastConnect = { v[0].l, TextOf(v[2]), TextOf(v[4]), TextOf(v[8]) };
        m_lastConnectHost = TextOf(v[6]);
        v[11].l = static_cast<std::int32_t>(m_nextConnection++);
        m_connections[static_cast<std::uint32_t>(v[11].l)] = true;
        std::u16string reply = u"controller ready";
        std::copy(reply.begin(), reply.end(), v[10].shorts.begin());
        v[10].shorts[reply.size()] = 0;
        return 0;
    }
    case vrt::Proc::SrvEndConnection:
        return m_connections.erase(static_cast<std::uint32_t>(v[0].l)) ? 0 : 3;
    case vrt::Proc::SrvKeepAlive:
        ++m_keepAlives;
        return m_connections.count(static_cast<std::uint32_t>(v[0].l)) ? 0 : 3;
    case vrt::Proc::SrvStartSession: {
        if (m_busyLeft > 0 && (m_fixture.busyUser.empty() || m_fixture.busyUser == TextOf(v[2]))) {
            --m_busyLeft;
            throw plat::rpc::ServerFault { static_cast<std::uint32_t>(plat::rpc::RPC_S_SERVER_TOO_BUSY) };
        }
        auto user = m_fixture.users.find(TextOf(v[2]));
        if (!m_connections.count(static_cast<std::uint32_t>(v[0].l)))
            return -1009;
        if (user == m_fixture.users.end() || user->second != TextOf(v[4]))
            return 35;
        std::uint32_t session = m_nextSession++;
        m_sessions[session] = static_cast<std::uint32_t>(v[0].l);
        m_sessionUsers[session] = user->first;
        v[6].l = static_cast<std::int32_t>(session);
        return 0;
    }
    // A session is known on the connection that started it only.
    case vrt::Proc::SrvEndSession:
        if (!SessionOn(v[1].l, v[0].l))
            return 4;
        m_sessions.erase(static_cast<std::uint32_t>(v[1].l));
        return 0;
    case vrt::Proc::SrvStartTransaction:
    case vrt::Proc::SrvEndTransaction:
    case vrt::Proc::SrvCancelTransaction:
    case vrt::Proc::SrvCheckTransaction:
        return SessionOn(v[1].l, v[0].l) ? 0 : 4;
    case vrt::Proc::SrvConnIdInfoInt:
        if (!m_connections.count(static_cast<std::uint32_t>(v[0].l)))
            return 3;
        return 14;
    case vrt::Proc::SrvSessIdInfoInt:
        return SessionKnown(v[0].l) ? 14 : 4;
    case vrt::Proc::SrvSessIdInfoStr: {
        // 20440: the session's user.
        auto it = m_sessionUsers.find(static_cast<std::uint32_t>(v[0].l));
        if (!SessionKnown(v[0].l) || it == m_sessionUsers.end())
            return 4;
        if (v[1].l != 20440)
            return 14;
        const auto& text = it->second;
        if (text.size() + 1 > v[3].shorts.size())
            return 19;
        std::copy(text.begin(), text.end(), v[3].shorts.begin());
        return 0;
    }
    case vrt::Proc::SrvLogin: {
        ++m_logins;
        if (m_busyLeft > 0 && (m_fixture.busyUser.empty() || m_fixture.busyUser == TextOf(v[4]))) {
            --m_busyLeft;
            throw plat::rpc::ServerFault { static_cast<std::uint32_t>(plat::rpc::RPC_S_SERVER_TOO_BUSY) };
        }
        if (!m_connections.count(static_cast<std::uint32_t>(v[0].l)))
            return 3;
        auto user = m_fixture.users.find(TextOf(v[4]));
        if (user == m_fixture.users.end() || user->second != TextOf(v[6]))
            return 35;
        std::uint32_t session = m_nextSession++;
        m_sessions[session] = static_cast<std::uint32_t>(v[0].l);
        m_sessionUsers[session] = user->first;
        v[2].l = static_cast<std::int32_t>(session);
        v[1].context.fill(0);
        std::memcpy(v[1].context.data() + 4, &session, sizeof session);
        v[1].context[19] = 0x5A;
        return 0;
    }
    case vrt::Proc::SrvLogout:
        return m_sessions.erase(static_cast<std::uint32_t>(v[0].l)) ? 0 : 4;
    case vrt::Proc::SrvLogoutEx:
        v[1].context.fill(0);
        return m_sessions.erase(static_cast<std::uint32_t>(v[0].l)) ? 0 : 4;
    case vrt::Proc::SrvPropertyCount: return Count(v);
    case vrt::Proc::SrvDeviceCodeList: return CodeList(v);
    case vrt::Proc::SrvPropertyGetStart: return PropertyGetStart(v);
    case vrt::Proc::SrvResultFetch: return ResultFetch(v, false);
    case vrt::Proc::SrvResultFetchEx: return ResultFetch(v, true);
    case vrt::Proc::SrvPropertySet: return PropertySet(v, false);
    case vrt::Proc::SrvPropertySetEx: return PropertySet(v, true);
    case vrt::Proc::SrvTestClientReady: return SessionKnown(v[0].l) ? 0 : 4;
    default: {
        bool handled = false;
        std::int32_t rc = Classic(static_cast<vrt::Proc>(opnum), v, handled);
        if (!handled)
            rc = InstanceCalls(static_cast<vrt::Proc>(opnum), v, handled);
        return handled ? rc : 22;
    }
    }
}

Properties* Controller::Object(int cls, int key)
{
    auto it = m_fixture.objects.find({ cls, key });
    return it == m_fixture.objects.end() ? nullptr : &it->second;
}

void Controller::StartRows(std::int32_t session, const std::vector<const Properties*>& rows,
                           const std::vector<std::int32_t>& ints, const std::vector<std::int32_t>& texts,
                           std::vector<Value>& v, std::size_t at, bool enumeration)
{
    Fetch f = BuildFetch(rows, ints, texts);
    f.session = session;
    if (enumeration)
        v[at++].l = static_cast<std::int32_t>(rows.size());
    v[at].l = static_cast<std::int32_t>(f.text.size());
    std::uint32_t token = m_nextFetch++;
    v[at + 1].l = 5; // t5
    v[at + 2].l = static_cast<std::int32_t>(token);
    v[at + 3].l = 2;
    v[at + 4].l = 3;
    v[at + 5].l = 4;
    if (!rows.empty())
        m_fetches[token] = std::move(f);
}

// The classic jobs, data locations, notifications, users and media requests.
std::int32_t Controller::Classic(vrt::Proc proc, std::vector<Value>& v, bool& handled)
{
    using vrt::Proc;
    handled = true;
    auto children = [&](int cls, int parent) {
        std::vector<const Properties*> rows;
        for (const auto& [key, props] : m_fixture.objects)
            if (key.first == cls && (parent < 0 || key.second / 1000 == parent))
                rows.push_back(&props);
        return rows;
    };
    auto one = [&](int cls, int key) { return std::vector<const Properties*> { Object(cls, key) }; };
    auto putText = [](const std::u16string& text, Value& out) -> std::int32_t {
        if (text.size() + 1 > out.shorts.size())
            return 19;
        std::copy(text.begin(), text.end(), out.shorts.begin());
        out.shorts[text.size()] = 0;
        return 0;
    };
    auto getValue = [&](Properties* props, int id, Value& out, bool text) -> std::int32_t {
        if (!props)
            return 5;
        auto p = props->find(id);
        if (p == props->end() || std::holds_alternative<std::u16string>(p->second) != text)
            return 14;
        if (text)
            return putText(std::get<std::u16string>(p->second), out);
        out.l = std::get<std::int32_t>(p->second);
        return 0;
    };
    std::int32_t session = v[0].l;
    if (proc != Proc::SrvNotificationWait && !SessionKnown(session))
        return 4;
    switch (proc) {
    // Start procedures: session, selectors, the two id lists, then the outs.
    case Proc::SrvJobEnumStart: StartRows(session, children(kClassJobs, -1), v[3].longs, v[5].longs, v, 6, true); return 0;
    case Proc::SrvJobSegmentEnumStart:
        StartRows(session, children(kClassSegments, v[1].l), v[3].longs, v[5].longs, v, 6, true);
        return 0;
    case Proc::SrvNetworkEnumStart:
        StartRows(session, children(kClassNetwork, v[1].l), v[3].longs, v[5].longs, v, 6, true);
        return 0;
    case Proc::SrvUserEnumStart: {
        std::vector<const Properties*> rows;
        for (std::size_t i = 1; i <= m_fixture.userOrder.size(); ++i)
            rows.push_back(Object(kClassUsers, static_cast<int>(i)));
        StartRows(session, rows, v[2].longs, v[4].longs, v, 5, true);
        return 0;
    }
    case Proc::SrvDataGetStart: {
        std::u16string path = TextOf(v[2]);
        std::vector<const Properties*> rows;
        for (const auto& [name, props] : m_fixture.locations)
            if (name == path || (name.size() > path.size() && name.compare(0, path.size(), path) == 0 && name[path.size()] == u'/'))
                rows.push_back(&props);
        StartRows(session, rows, v[4].longs, v[6].longs, v, 7, true);
        return 0;
    }
    case Proc::SrvSessIdInfoStart: StartRows(session, one(kClassSessions, 0), v[2].longs, v[4].longs, v, 5, false); return 0;
    case Proc::SrvUserGetInfoStart: StartRows(session, one(kClassUsers, v[1].l), v[3].longs, v[5].longs, v, 6, false); return 0;
    case Proc::SrvJobGetInfoStart: StartRows(session, one(kClassJobs, v[1].l), v[3].longs, v[5].longs, v, 6, false); return 0;
    case Proc::SrvJobSegmentGetInfoStart:
        StartRows(session, one(kClassSegments, v[1].l * 1000 + v[2].l), v[4].longs, v[6].longs, v, 7, false);
        return 0;
    case Proc::SrvJobGetInfoInt: return getValue(Object(kClassJobs, v[1].l), v[2].l, v[3], false);
    case Proc::SrvJobGetInfoStr: return getValue(Object(kClassJobs, v[1].l), v[2].l, v[4], true);
    case Proc::SrvUserGetInfoInt: return getValue(Object(kClassUsers, v[1].l), v[2].l, v[3], false);
    case Proc::SrvUserGetInfoStr: return getValue(Object(kClassUsers, v[1].l), v[2].l, v[4], true);
    case Proc::SrvJobSetInfoInt: {
        Properties* job = Object(kClassJobs, v[1].l);
        if (!job)
            return 5;
        (*job)[v[2].l] = v[3].l;
        return 0;
    }
    case Proc::SrvJobSetInfoStr: {
        Properties* job = Object(kClassJobs, v[1].l);
        if (!job)
            return 5;
        (*job)[v[2].l] = TextOf(v[4]);
        return 0;
    }
    case Proc::SrvJobSetInfo: {
        Properties* job = Object(kClassJobs, v[1].l);
        if (!job)
            return 5;
        // Values sent with 27 are taken; the others keep their status.
        for (std::size_t i = 0; i < v[3].longs.size(); ++i)
            if (v[5].longs[i] == 27) {
                (*job)[v[3].longs[i]] = v[4].longs[i];
                v[5].longs[i] = 0;
            }
        for (std::size_t i = 0; i < v[8].longs.size(); ++i) {
            if (v[11].longs[i] != 27)
                continue;
            std::size_t slot = i * 128;
            std::u16string text;
            for (std::size_t k = slot; k < v[10].shorts.size() && k < slot + 128 && v[10].shorts[k]; ++k)
                text.push_back(static_cast<char16_t>(v[10].shorts[k]));
            (*job)[v[8].longs[i]] = text;
            v[11].longs[i] = 0;
        }
        return 0;
    }
    case Proc::SrvJobDelete: return m_fixture.objects.erase({ kClassJobs, v[1].l }) ? 0 : 5;
    case Proc::SrvJobDeleteAll:
        std::erase_if(m_fixture.objects, [](const auto& o) { return o.first.first == kClassJobs; });
        return 0;
    case Proc::SrvJobMoveTo: m_lastMove = v[3].longs; return 0;
    case Proc::SrvStartInternalJob:
    case Proc::SrvSettingsSession:
    case Proc::SrvSettingsTransaction:
    case Proc::SrvNotificationSubscribe:
    case Proc::SrvNotificationUnSubscribe: return 0;
    case Proc::SrvNotificationWait: {
        if (!m_connections.count(static_cast<std::uint32_t>(v[0].l)))
            return 3;
        m_waitSlices.push_back(v[1].l);
        if (m_fixture.notifications.empty())
            return 1;
        auto n = m_fixture.notifications.front();
        m_fixture.notifications.erase(m_fixture.notifications.begin());
        for (std::size_t i = 0; i < 4; ++i)
            v[2 + i].l = n[i];
        return 0;
    }
    case Proc::SrvDataCheckLocation: return m_fixture.locations.count(TextOf(v[2])) ? 0 : 14;
    case Proc::SrvDataCreateLocation: return m_fixture.locations.try_emplace(TextOf(v[2])).second ? 0 : 17;
    case Proc::SrvDataRemoveLocation: return m_fixture.locations.erase(TextOf(v[2])) ? 0 : 14;
    case Proc::SrvDataDelete: return m_data.erase(TextOf(v[2])) ? 0 : 14;
    case Proc::SrvDataOpen: {
        std::u16string path = TextOf(v[2]);
        if (!m_fixture.locations.count(path))
            return 14;
        v[4].l = static_cast<std::int32_t>(m_nextHandle);
        m_open[m_nextHandle++] = { path, 0 };
        return 0;
    }
    case Proc::SrvDataRead:
    case Proc::SrvDataWrite: {
        auto it = m_open.find(static_cast<std::uint32_t>(v[1].l));
        if (it == m_open.end())
            return 16;
        auto& data = m_data[it->second.path];
        auto& pos = it->second.position;
        auto n = static_cast<std::size_t>(std::max(0, v[2].l));
        if (proc == Proc::SrvDataRead) {
            n = std::min(n, data.size() - std::min(pos, data.size()));
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos), n, v[3].bytes.begin());
        } else {
            data.resize(std::max(data.size(), pos + n));
            std::copy_n(v[3].bytes.begin(), n, data.begin() + static_cast<std::ptrdiff_t>(pos));
        }
        pos += n;
        v[4].l = static_cast<std::int32_t>(n);
        return 0;
    }
    case Proc::SrvDataClose: return m_open.erase(static_cast<std::uint32_t>(v[1].l)) ? 0 : 16;
    case Proc::SrvGetMediaRequestInfo: {
        Properties* request = Object(kClassMediaRequests, v[1].l * 1000 + v[2].l);
        if (!request)
            return 5;
        for (std::size_t i = 0; i < v[4].longs.size(); ++i) {
            auto p = request->find(v[4].longs[i]);
            bool ok = p != request->end() && std::holds_alternative<std::int32_t>(p->second);
            v[5].longs[i] = ok ? std::get<std::int32_t>(p->second) : 0;
            v[6].longs[i] = ok ? 0 : 14;
        }
        return 0;
    }
    case Proc::SrvUserByName: {
        auto at = std::find(m_fixture.userOrder.begin(), m_fixture.userOrder.end(), TextOf(v[2]));
        if (at == m_fixture.userOrder.end())
            return 14;
        v[3].l = static_cast<std::int32_t>(at - m_fixture.userOrder.begin()) + 1;
        return 0;
    }
    case Proc::SrvUserCheckPassword: {
        auto user = m_fixture.users.find(TextOf(v[2]));
        return user != m_fixture.users.end() && user->second == TextOf(v[4]) ? 0 : 35;
    }
    case Proc::SrvUserGetSessIdList: {
        std::int32_t user = v[1].l;
        if (user < 1 || static_cast<std::size_t>(user) > m_fixture.userOrder.size())
            return 14;
        Fetch f;
        f.session = session;
        f.allTokens = false;
        for (const auto& [id, name] : m_sessionUsers)
            if (m_sessions.count(id) && name == m_fixture.userOrder[static_cast<std::size_t>(user - 1)]) {
                f.intStatus.push_back(0);
                f.intValues.push_back(static_cast<std::int32_t>(id));
            }
        v[3].l = static_cast<std::int32_t>(f.intValues.size());
        // Only as many rows as asked for go into the fetch.
        auto keep = std::min(f.intValues.size(), static_cast<std::size_t>(std::max(0, v[2].l)));
        f.intStatus.resize(keep);
        f.intValues.resize(keep);
        v[4].l = static_cast<std::int32_t>(m_nextFetch);
        m_fetches[m_nextFetch++] = std::move(f);
        return 0;
    }
    default: handled = false; return 22;
    }
}

Instance* Controller::FindInstance(const Value* key)
{
    for (auto& i : m_fixture.instances)
        if (i.key[0] == key[0].l && i.key[1] == key[1].l && i.key[2] == key[2].l)
            return &i;
    return nullptr;
}

void Controller::DescribeFetch(std::int32_t session, std::vector<const Attributes*> rows, std::vector<std::uint32_t> ids,
                               std::vector<Value>& v, std::size_t at)
{
    v[at].l = static_cast<std::int32_t>(Pack(rows, ids).chars.size());
    std::uint32_t token = m_nextFetch++;
    v[at + 1].l = static_cast<std::int32_t>(token);
    for (std::size_t i = 2; i < 10; ++i)
        v[at + i].l = static_cast<std::int32_t>(100 + i);
    m_enumFetches[token] = { session, std::move(rows), std::move(ids) };
}

// Instances, attributes and events.
std::int32_t Controller::InstanceCalls(vrt::Proc proc, std::vector<Value>& v, bool& handled)
{
    using vrt::Proc;
    handled = true;
    auto ids = [](const Value& a) { return std::vector<std::uint32_t>(a.longs.begin(), a.longs.end()); };
    auto ofClass = [&](std::int32_t c1, std::int32_t c2) {
        std::vector<const Instance*> out;
        for (const auto& i : m_fixture.instances)
            if (i.key[0] == c1 && i.key[1] == c2)
                out.push_back(&i);
        return out;
    };
    auto findEvent = [&](std::int32_t id) -> const Event* {
        for (const auto& e : m_fixture.events)
            if (e.id == id)
                return &e;
        return nullptr;
    };
    std::int32_t session = v[0].l;
    switch (proc) {
    case Proc::SrvEnumStart:
    case Proc::SrvEnumStartEx: {
        bool ex = proc == Proc::SrvEnumStartEx;
        const auto& idList = v[ex ? 8 : 5];
        std::vector<const Attributes*> rows;
        for (const Instance* i : ofClass(v[1].l, v[2].l)) {
            bool keep = true;
            // Filter code 1: the integer attribute equals the filter's value.
            if (ex && v[6].l > 0) {
                std::size_t ip = 0;
                for (std::size_t k = 0; k < idList.longs.size(); ++k) {
                    auto id = static_cast<std::uint32_t>(idList.longs[k]);
                    if (ClassOf(id) != AttrClass::Integer)
                        continue;
                    std::int32_t want = v[12].longs[ip++];
                    auto a = i->attributes.find(id);
                    if (v[10].longs[k] == 1 && (a == i->attributes.end() || a->second.i != want))
                        keep = false;
                }
            }
            if (keep)
                rows.push_back(&i->attributes);
        }
        if (ex) {
            std::u16string chars;
            for (auto u : v[14].shorts)
                chars.push_back(static_cast<char16_t>(u));
            m_lastFilter = { v[12].longs, chars };
        }
        v[ex ? 5 : 3].l = static_cast<std::int32_t>(rows.size());
        DescribeFetch(session, std::move(rows), ids(idList), v, ex ? 19 : 6);
        return SessionKnown(session) ? 0 : 4;
    }
    case Proc::SrvGetAttributes: {
        if (!SessionKnown(session))
            return 4;
        auto first = std::find_if(m_fixture.instances.begin(), m_fixture.instances.end(), [&](const Instance& i) {
            return i.key[0] == v[1].l && i.key[1] == v[2].l && i.key[2] == v[3].l;
        });
        std::vector<const Attributes*> rows;
        // Instances of the same class from the key on, in fixture order.
        for (auto it = first; it != m_fixture.instances.end() && static_cast<std::int32_t>(rows.size()) < v[4].l &&
                              it->key[0] == v[1].l && it->key[1] == v[2].l;
             ++it)
            rows.push_back(&it->attributes);
        v[4].l = static_cast<std::int32_t>(rows.size());
        DescribeFetch(session, std::move(rows), ids(v[6]), v, 7);
        return 0;
    }
    case Proc::SrvEnumFetch: {
        auto it = m_enumFetches.find(static_cast<std::uint32_t>(v[1].l));
        if (it == m_enumFetches.end() || it->second.session != session || v[2].l != 102 || v[3].l != 103 ||
            v[4].l != 104 || v[12].l != 105 || v[16].l != 109)
            return 16;
        auto p = Pack(it->second.rows, it->second.ids);
        m_enumFetches.erase(it);
        if (p.ints.size() != v[21].longs.size() || p.chars.size() != v[23].shorts.size() ||
            p.lengths.size() != v[24].longs.size() || p.triples.size() != v[26].longs.size() ||
            p.pairs.size() != v[28].longs.size())
            return 10;
        v[21].longs = p.ints;
        v[22].longs = p.intStatus;
        v[23].shorts = p.chars;
        v[24].longs = p.lengths;
        v[25].longs = p.stringStatus;
        v[26].longs = p.triples;
        v[27].longs = p.tripleStatus;
        v[28].longs = p.pairs;
        v[29].longs = p.pairStatus;
        return 0;
    }
    case Proc::SrvGetOneAttributeInt:
    case Proc::SrvGetOneAttributeStr:
    case Proc::SrvGetOneAttributeTriple:
    case Proc::SrvGetOneAttributePair: {
        Instance* i = FindInstance(&v[1]);
        if (!i)
            return 14;
        auto a = i->attributes.find(static_cast<std::uint32_t>(v[4].l));
        if (a == i->attributes.end())
            return 32;
        const Attribute& x = a->second;
        if (proc == Proc::SrvGetOneAttributeInt) {
            v[5].l = x.i;
        } else if (proc == Proc::SrvGetOneAttributeStr) {
            if (x.s.size() + 1 > v[6].shorts.size())
                return 19;
            std::copy(x.s.begin(), x.s.end(), v[6].shorts.begin());
        } else if (proc == Proc::SrvGetOneAttributeTriple) {
            v[5].l = x.t[0], v[6].l = x.t[1], v[7].l = x.t[2];
        } else {
            v[5].l = x.p[0], v[6].l = x.p[1];
        }
        return 0;
    }
    case Proc::SrvSetOneAttributeInt:
    case Proc::SrvSetOneAttributeStr:
    case Proc::SrvSetOneAttributeTriple:
    case Proc::SrvSetOneAttributePair: {
        Instance* i = FindInstance(&v[1]);
        if (!i)
            return 14;
        Attribute& x = i->attributes[static_cast<std::uint32_t>(v[4].l)];
        if (proc == Proc::SrvSetOneAttributeInt)
            x.i = v[5].l;
        else if (proc == Proc::SrvSetOneAttributeStr)
            x.s = TextOf(v[6]);
        else if (proc == Proc::SrvSetOneAttributeTriple)
            x.t = { v[5].l, v[6].l, v[7].l };
        else
            x.p = { v[5].l, v[6].l };
        return 0;
    }
    case Proc::SrvSetAttributes: {
        Instance* i = FindInstance(&v[1]);
        if (!i)
            return 14;
        for (std::size_t k = 0; k < v[6].longs.size(); ++k) {
            i->attributes[static_cast<std::uint32_t>(v[6].longs[k])].i = v[7].longs[k];
            v[13].longs[k] = 0;
        }
        std::size_t offset = 0;
        for (std::size_t k = 0; k < v[9].longs.size(); ++k) {
            auto len = static_cast<std::size_t>(std::max(0, v[10].longs[k]));
            if (len == 0 || offset + len > v[12].shorts.size())
                return 10;
            std::u16string text(v[12].shorts.begin() + static_cast<std::ptrdiff_t>(offset),
                                v[12].shorts.begin() + static_cast<std::ptrdiff_t>(offset + len - 1));
            i->attributes[static_cast<std::uint32_t>(v[9].longs[k])].s = text;
            offset += len; // the string statuses go back as sent (19 for a cut one)
        }
        return 0;
    }
    case Proc::SrvAddInstance: {
        std::int32_t third = 0;
        for (const Instance* i : ofClass(v[1].l, v[2].l))
            third = std::max(third, i->key[2]);
        m_fixture.instances.push_back({ { v[1].l, v[2].l, third + 1 }, {} });
        v[3].l = third + 1;
        return 0;
    }
    case Proc::SrvRemoveInstance: {
        auto n = std::erase_if(m_fixture.instances, [&](const Instance& i) {
            return i.key[0] == v[1].l && i.key[1] == v[2].l && i.key[2] == v[3].l;
        });
        return n ? 0 : 14;
    }
    case Proc::SrvGetInstanceCount: v[3].l = static_cast<std::int32_t>(ofClass(v[1].l, v[2].l).size()); return 0;
    case Proc::SrvEventSubscribe: v[1].l = m_nextSubscription++; return 0;
    case Proc::SrvEventUnSubscribe:
    case Proc::SrvEventAcknowledge: return 0;
    case Proc::SrvEventWait:
        if (m_nextEvent >= m_fixture.events.size())
            return 1;
        v[3].l = m_fixture.events[m_nextEvent++].id;
        return 0;
    case Proc::SrvGetEventHeader: {
        const Event* e = findEvent(v[2].l);
        if (!e)
            return 14;
        v[3].l = e->value;
        v[4].longs = { e->values[0], e->values[1] };
        v[5].longs = { e->key[0], e->key[1], e->key[2] };
        v[6].l = static_cast<std::int32_t>(e->ids.size());
        return 0;
    }
    case Proc::SrvGetEventSizes: {
        const Event* e = findEvent(v[2].l);
        if (!e || v[3].l != static_cast<std::int32_t>(e->ids.size()))
            return 14;
        auto p = Pack({ &e->attributes }, e->ids);
        v[4].longs.assign(e->ids.begin(), e->ids.end());
        v[5].l = static_cast<std::int32_t>(p.ints.size());
        v[6].l = static_cast<std::int32_t>(p.lengths.size());
        v[7].l = static_cast<std::int32_t>(p.chars.size());
        v[8].l = static_cast<std::int32_t>(p.triples.size() / 3);
        v[9].l = static_cast<std::int32_t>(p.pairs.size() / 2);
        return 0;
    }
    case Proc::SrvGetEventData: {
        const Event* e = findEvent(v[4].l);
        if (!e)
            return 14;
        auto p = Pack({ &e->attributes }, e->ids);
        if (p.ints.size() != v[13].longs.size() || p.chars.size() != v[14].shorts.size() ||
            p.lengths.size() != v[15].longs.size())
            return 10;
        v[13].longs = p.ints;
        v[14].shorts = p.chars;
        v[15].longs = p.lengths;
        v[16].longs = p.triples;
        v[17].longs = p.pairs;
        return 0;
    }
    default: handled = false; return 22;
    }
}

std::pair<std::vector<std::int32_t>, std::u16string> Controller::LastFilter() const
{
    std::lock_guard lock(m_mutex);
    return m_lastFilter;
}

std::vector<Instance> Controller::Instances() const
{
    std::lock_guard lock(m_mutex);
    return m_fixture.instances;
}

std::vector<std::int32_t> Controller::WaitSlices() const
{
    std::lock_guard lock(m_mutex);
    return m_waitSlices;
}

std::vector<std::int32_t> Controller::LastMove() const
{
    std::lock_guard lock(m_mutex);
    return m_lastMove;
}

std::int32_t Controller::Count(std::vector<Value>& v)
{
    if (!SessionKnown(v[0].l))
        return 4;
    int n = 0;
    for (const auto& [key, props] : m_fixture.objects)
        if (key.first == v[1].l)
            ++n;
    v[3].l = n;
    return 0;
}

std::int32_t Controller::CodeList(std::vector<Value>& v)
{
    if (!SessionKnown(v[0].l))
        return 4;
    std::vector<std::pair<int, int>> codes;
    int cls = v[1].l, index = v[2].l;
    switch (cls) {
    case 7:
        for (const auto& [i, type] : m_fixture.deviceTypes)
            codes.emplace_back(type, 0);
        break;
    case 8:
        for (const auto& [i, type] : m_fixture.deviceTypes)
            if (type == index)
                codes.emplace_back(i, 0);
        break;
    case 9:
        if (m_fixture.errors.count(index))
            codes = m_fixture.errors[index];
        break;
    case 10:
    case 11:
        for (int c : (cls == 10 ? m_fixture.warnings : m_fixture.waitings)[index])
            codes.emplace_back(c, 0);
        break;
    default: return 10;
    }
    for (std::size_t i = 0; i < codes.size() && i < v[4].longs.size(); ++i)
        v[4].longs[i] = codes[i].first;
    for (std::size_t i = 0; i < codes.size() && i < v[6].longs.size(); ++i)
        v[6].longs[i] = codes[i].second;
    v[7].l = static_cast<std::int32_t>(codes.size());
    return 0;
}

Controller::Fetch Controller::BuildFetch(const std::vector<const Properties*>& rows, const std::vector<std::int32_t>& ints,
                                         const std::vector<std::int32_t>& texts) const
{
    Fetch f;
    for (const Properties* obj : rows) {
        auto lookup = [&](int id, PropertyValue& out) -> std::int32_t {
            if (auto ref = m_fixture.refused.find(id); ref != m_fixture.refused.end())
                return ref->second;
            if (!obj)
                return 5;
            auto p = obj->find(id);
            if (p == obj->end())
                return 14;
            out = p->second;
            return 0;
        };
        for (std::int32_t id : ints) {
            PropertyValue value;
            std::int32_t st = lookup(id, value);
            if (st == 0 && !std::holds_alternative<std::int32_t>(value))
                st = 14;
            f.intStatus.push_back(st);
            f.intValues.push_back(st == 0 ? std::get<std::int32_t>(value) : 0);
        }
        for (std::int32_t id : texts) {
            PropertyValue value;
            std::int32_t st = lookup(id, value);
            if (st == 0 && !std::holds_alternative<std::u16string>(value))
                st = 14;
            f.textStatus.push_back(st);
            if (st == 0) {
                const auto& text = std::get<std::u16string>(value);
                f.text.insert(f.text.end(), text.begin(), text.end());
                f.text.push_back(0);
                f.textLengths.push_back(static_cast<std::int32_t>(text.size() + 1) + (m_fixture.overrun ? 400 : 0));
            } else {
                f.textLengths.push_back(0);
            }
        }
    }
    return f;
}

std::int32_t Controller::PropertyGetStart(std::vector<Value>& v)
{
    if (m_fixture.loseSessionsAfter >= 0 && !m_sessionsLost && m_propertyCalls++ >= m_fixture.loseSessionsAfter) {
        m_sessionsLost = true;
        m_sessions.clear();
    }
    if (!SessionKnown(v[0].l))
        return 4;
    int cls = v[1].l, width = v[2].l, objects = v[9].l;
    const auto& intReq = v[6].longs;
    const auto& textReq = v[8].longs;
    if (width < 0 || objects < 1 || objects > 64 || (!intReq.empty() && intReq.size() < static_cast<std::size_t>(width)) ||
        (!textReq.empty() && textReq.size() < static_cast<std::size_t>(width)))
        return 10;
    const auto& index = intReq.empty() ? textReq : intReq;
    int base = width >= 1 && !index.empty() ? index[0] : 0;
    if (cls == 1 && width >= 2)
        base = index[0] * 1000 + index[1];
    std::vector<const Properties*> rows;
    for (int r = 0; r < objects; ++r) {
        auto obj = m_fixture.objects.find({ cls, base + r });
        rows.push_back(obj == m_fixture.objects.end() ? nullptr : &obj->second);
    }
    std::vector<std::int32_t> ints(intReq.begin() + (intReq.empty() ? 0 : width), intReq.end());
    std::vector<std::int32_t> texts(textReq.begin() + (textReq.empty() ? 0 : width), textReq.end());
    Fetch f = BuildFetch(rows, ints, texts);
    f.session = v[0].l;
    std::uint32_t token = m_nextFetch++;
    v[10].l = static_cast<std::int32_t>(f.text.size());
    v[11].l = 5; // t5
    v[12].l = static_cast<std::int32_t>(token);
    v[13].l = 2;
    v[14].l = 3;
    v[15].l = 4;
    m_fetches[token] = std::move(f);
    return 0;
}

std::int32_t Controller::PropertySet(std::vector<Value>& v, bool ex)
{
    if (!SessionKnown(v[0].l))
        return 4;
    int cls = v[1].l, width = v[2].l, objects = v[8].l;
    const auto& intReq = v[5].longs;
    const auto& textReq = v[7].longs;
    if (width < 0 || objects < 1 || (!intReq.empty() && intReq.size() < static_cast<std::size_t>(width)) ||
        (!textReq.empty() && textReq.size() < static_cast<std::size_t>(width)))
        return 10;
    // Where the arrays stand in the two forms.
    std::size_t intValuesAt = ex ? 12 : 10, textAt = ex ? 14 : 12, lengthsAt = ex ? 16 : 14, intStatusAt = ex ? 17 : 15;
    const auto& index = intReq.empty() ? textReq : intReq;
    int base = width >= 1 && !index.empty() ? index[0] : 0;
    if (cls == 1 && width >= 2)
        base = index[0] * 1000 + index[1];
    std::size_t ip = 0, tp = 0, offset = 0;
    const auto& text = v[textAt].shorts;
    for (int r = 0; r < objects; ++r) {
        auto& props = m_fixture.objects[{ cls, base + r }];
        for (std::size_t i = intReq.empty() ? 0 : static_cast<std::size_t>(width); i < intReq.size(); ++i, ++ip) {
            auto refused = m_fixture.refused.find(intReq[i]);
            v[intStatusAt].longs[ip] = refused != m_fixture.refused.end() ? refused->second : 0;
            if (!v[intStatusAt].longs[ip])
                props[intReq[i]] = v[intValuesAt].longs[ip];
        }
        for (std::size_t i = textReq.empty() ? 0 : static_cast<std::size_t>(width); i < textReq.size(); ++i, ++tp) {
            std::size_t len = static_cast<std::size_t>(std::max(0, v[lengthsAt].longs[tp]));
            if (len == 0 || offset + len > text.size())
                return 10;
            props[textReq[i]] = std::u16string(text.begin() + static_cast<std::ptrdiff_t>(offset),
                                               text.begin() + static_cast<std::ptrdiff_t>(offset + len - 1));
            offset += len;
            // The text statuses go back as the client sent them (19 for a text it cut).
        }
    }
    m_lastWriteLengths = v[lengthsAt].longs;
    return 0;
}

int Controller::KeepAlives() const
{
    std::lock_guard lock(m_mutex);
    return m_keepAlives;
}

std::u16string Controller::LastConnectHost() const
{
    std::lock_guard lock(m_mutex);
    return m_lastConnectHost;
}

Controller::ConnectInfo Controller::LastConnect() const
{
    std::lock_guard lock(m_mutex);
    return m_lastConnect;
}

std::vector<std::int32_t> Controller::LastWriteLengths() const
{
    std::lock_guard lock(m_mutex);
    return m_lastWriteLengths;
}

std::int32_t Controller::ResultFetch(std::vector<Value>& v, bool ex)
{
    if (!SessionKnown(v[0].l))
        return 4;
    auto it = m_fetches.find(static_cast<std::uint32_t>(v[1].l));
    if (it == m_fetches.end() || it->second.session != v[0].l ||
        (it->second.allTokens && (v[2].l != 2 || v[3].l != 3 || v[4].l != 4 || v[5].l != 5)))
        return 16;
    Fetch f = std::move(it->second);
    m_fetches.erase(it);
    std::int32_t r = v[6].l, ni = v[7].l, nt = v[8].l, units = v[9].l;
    if (static_cast<std::size_t>(r) * static_cast<std::size_t>(ni) != f.intStatus.size() ||
        static_cast<std::size_t>(r) * static_cast<std::size_t>(nt) != f.textStatus.size() ||
        static_cast<std::size_t>(units) < f.text.size())
        return 10;
    std::size_t o = ex ? 12 : 10; // text lengths, int statuses, text statuses, int values, text
    v[o].longs = f.textLengths;
    v[o + 1].longs = f.intStatus;
    v[o + 2].longs = f.textStatus;
    v[o + 3].longs = f.intValues;
    v[o + 4].shorts = f.text;
    v[o + 4].shorts.resize(static_cast<std::size_t>(units));
    return 0;
}

} // namespace standin
