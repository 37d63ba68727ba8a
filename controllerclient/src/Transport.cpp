// Transport table and choice, binding and the server test.
#include <array>
#include <cctype>
#include <cstdlib>
#include "VrtCore.h"
#include "plat/rpc/Status.h"

namespace vrt {

namespace {

struct TransportRow {
    std::string protseq;
    const char* variable;
    std::array<std::string, 4> endpoints;
};

// Guarded by its own lock: the forced-TCP rewrite may run while another thread connects.
std::mutex g_tableLock;
bool g_forcedTcp = false;
std::array<TransportRow, 6> g_table {
    TransportRow { "ncalrpc", "Vrt_LocalRpc_Port", { "LocalRpc" } },
    TransportRow { "ncacn_ip_tcp", "Vrt_TcpIp_Port", { "65200", "1041" } },
    TransportRow { "ncacn_spx", "Vrt_Novell_Port", { "5000" } },
    TransportRow { "ncacn_nb_nb", "Vrt_Netbeui_Port", { "101" } },
    TransportRow { "ncacn_nb_tcp", "Vrt_NetbiosTcp_Port", { "102" } },
    TransportRow { "ncacn_nb_ipx", "Vrt_NetbiosIpx_Port", { "103" } },
};

void ForceTcp()
{
    std::lock_guard lock(g_tableLock);
    if (g_forcedTcp)
        return;
    g_forcedTcp = true;
    g_table[0].protseq = g_table[1].protseq;
    g_table[0].endpoints[0] = g_table[1].endpoints[0];
    for (std::size_t r = 1; r < 6; ++r) {
        g_table[r].protseq.clear();
        g_table[r].endpoints[0].clear();
    }
    g_table[1].endpoints[1].clear();
}

TransportRow Row(std::size_t r)
{
    std::lock_guard lock(g_tableLock);
    return g_table[r];
}

bool IsDotted(const std::string& host)
{
    if (host.size() > 15)
        return false;
    int points = 0, digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (++points > 3)
                return false;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (++digits > 3)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Bind one endpoint and test the server.
std::int32_t BindEndpoint(const std::string& protseq, const std::string& address, const std::string& endpoint,
                          std::unique_ptr<plat::rpc::Binding>& binding)
{
    using namespace plat::rpc;
    if (protseq.empty())
        return 2;
    std::string text = ComposeStringBinding({ "", protseq, address, endpoint });
    std::int32_t status = Binding::FromString(text, binding);
    if (status == RPC_S_PROTSEQ_NOT_SUPPORTED)
        return 7;
    if (status == RPC_S_INVALID_NET_ADDR)
        return 24;
    if (status != 0)
        return 2;
    binding->SetInterface(Interface());
    binding->SetTimeout(CallTimeout());
    status = binding->IsServerListening();
    if (status == 0)
        return 0;
    binding.reset();
    return status == RPC_S_NOT_LISTENING ? RPC_S_NOT_LISTENING : 2;
}

std::int32_t OpenOnEndpoint(int row, const std::string& address, const std::string& endpoint, ConnectResult& out)
{
    std::unique_ptr<plat::rpc::Binding> binding;
    std::int32_t rc = BindEndpoint(Row(static_cast<std::size_t>(row)).protseq, address, endpoint, binding);
    if (rc != 0)
        return rc;
    auto record = std::make_shared<ConnectionRecord>();
    record->binding = std::move(binding);
    record->transportRow = row;
    record->connectionId = NextId(ConnectionIdLock, Global().connectionCounter);
    {
        std::lock_guard lock(Lock(ConnectionList));
        if (Global().connections.Append(record) != 0)
            return 21;
    }
    out.record = record;
    return 0;
}

std::int32_t TryRow(int row, const std::string& address, std::string& endpointUsed, bool& overridden, ConnectResult& out)
{
    if (row > 5)
        return 2;
    TransportRow r = Row(static_cast<std::size_t>(row));
    std::int32_t rc = 2;
    if (const char* value = std::getenv(r.variable)) {
        endpointUsed = value;
        overridden = true;
        rc = OpenOnEndpoint(row, address, value, out);
    }
    for (std::size_t i = 0; rc != 0 && i < r.endpoints.size() && !r.endpoints[i].empty(); ++i) {
        rc = OpenOnEndpoint(row, address, r.endpoints[i], out);
        if (rc == 0)
            endpointUsed = r.endpoints[i];
    }
    return rc;
}

} // namespace

ConnectResult OpenTransport(const std::u16string& host, const std::u16string& clientName, bool forcing)
{
    ConnectResult out;
    bool forced = forcing && (clientName == u"KPX DRIVER" || clientName == u"TCPIP ONLY");
    if (forced)
        ForceTcp();
    std::string address;
    for (char16_t u : host)
        address.push_back(u < 256 ? static_cast<char>(u) : '?');
    std::string lower = address;
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool requested = forced || host.empty() || lower == "localhost";
    if (requested && !forced)
        address.clear();
    if (requested && forced && (host.empty() || lower == "localhost"))
        address.clear();

    bool overridden = false;
    std::string endpoint;
    std::int32_t rc = 2;
    int chosen = 0;
    if (requested) {
        rc = TryRow(0, address, endpoint, overridden, out);
    } else {
        int last = IsDotted(address) ? 1 : 5;
        for (int row = 0; row <= last; ++row) {
            rc = TryRow(row, address, endpoint, overridden, out);
            chosen = row;
            if (rc == 0)
                break;
        }
    }
    if (rc == 0) {
        out.code = 0;
        out.protseq = Row(static_cast<std::size_t>(chosen)).protseq;
        out.endpoint = endpoint;
        out.record->transportRow = chosen;
        return out;
    }
    if (overridden) {
        out.code = rc;
    } else {
        bool wasForced;
        {
            std::lock_guard lock(g_tableLock);
            wasForced = g_forcedTcp;
        }
        out.code = !wasForced ? 7 : rc == 24 ? 24 : rc == plat::rpc::RPC_S_NOT_LISTENING ? 23 : 7;
    }
    return out;
}

} // namespace vrt
