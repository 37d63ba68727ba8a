#include <csignal>
// qel_fenz_standin: the printer's SOAP web service on a loopback address, a gSOAP server of the
// three services whose answers are fixture files, sent as they stand.
//
//   qel_fenz_standin --address 127.0.0.N --fixtures DIR [--http-port P] [--https-port P
//       --key PEM (key and certificate)] [--capture DIR] [--mode MODE] [--delay-ms N]
//       [--ready FILE]
//
// MODE: "normal"; "fault" (every call answers a Server fault); "refuse" (openClientSession answers
// a session-denied Client fault); "wrong" (every call answers another operation's element);
// "silent" (connections are accepted and never answered); "slow" (answers after --delay-ms).
// Hostile answers to every call: "deep" (the answer nests 200000 unknown elements, 1.4 MB);
// "drip" (the answer one byte a second); "endless" (a chunked body that never ends); "short"
// (a Content-Length of half the answer, the whole answer sent, the connection held open).
// The requests are written to the capture folder: <operation>.<n>.http (the HTTP header) and
// <operation>.<n>.xml (the body). The program runs
// until it is killed; --ready names a file it creates once both listeners are bound.
#include "soapH.h"
// The runtime library reads the table by name.
#pragma GCC visibility push(default)
#include "SystemBinding.nsmap"
#pragma GCC visibility pop

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string address;
    std::string fixtures;
    std::string capture;
    std::string key;
    std::string mode { "normal" };
    std::string ready;
    int httpPort { 80 };
    int httpsPort { -1 };
    int delayMs { 0 };
};

Options g_opt;
std::mutex g_captureMutex;
int g_captureCount { 0 };

// Bytes the transport received for the current request, for the capture.
struct Recorder {
    size_t (*recv)(struct soap*, char*, size_t) { nullptr };
    std::string bytes;
};
std::map<struct soap*, Recorder*> g_recorders;
std::mutex g_recordersMutex;

size_t RecordingRecv(struct soap* soap, char* buf, size_t len)
{
    Recorder* rec = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_recordersMutex);
        rec = g_recorders[soap];
    }
    size_t n = rec->recv(soap, buf, len);
    rec->bytes.append(buf, n);
    return n;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string StripProlog(std::string xml)
{
    if (xml.rfind("<?xml", 0) == 0) {
        auto end = xml.find("?>");
        if (end != std::string::npos)
            xml.erase(0, end + 2);
    }
    return xml;
}

int SendRaw(struct soap* soap, int status, const char* reason, const std::string& type, const std::string& body)
{
    std::string msg = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    soap->keep_alive = 0;
    soap->fsend(soap, msg.data(), msg.size());
    return SOAP_STOP;
}

std::string Envelope(const std::string& bodyContent)
{
    std::string env = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope";
    for (const Namespace* ns = namespaces; ns->id; ++ns)
        env += std::string(" xmlns:") + ns->id + "=\"" + ns->ns + "\"";
    return env + "><SOAP-ENV:Body>" + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

void Capture(struct soap* soap, const char* op)
{
    if (g_opt.capture.empty())
        return;
    Recorder* rec = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_recordersMutex);
        rec = g_recorders[soap];
    }
    if (!rec)
        return;
    auto start = rec->bytes.find("\r\n\r\n");
    std::string head = start == std::string::npos ? std::string() : rec->bytes.substr(0, start + 4);
    std::string body = start == std::string::npos ? rec->bytes : rec->bytes.substr(start + 4);
    std::lock_guard<std::mutex> lock(g_captureMutex);
    const std::string base = g_opt.capture + "/" + op + "." + std::to_string(++g_captureCount);
    std::ofstream(base + ".http", std::ios::binary) << head;
    std::ofstream(base + ".xml", std::ios::binary) << body;
}

std::string FaultXml(const char* code, const char* text, const std::string& detail)
{
    return std::string("<SOAP-ENV:Fault><faultcode>SOAP-ENV:") + code + "</faultcode><faultstring>" + text
        + "</faultstring>" + (detail.empty() ? "" : "<detail>" + detail + "</detail>") + "</SOAP-ENV:Fault>";
}

// Waits until the peer closes or `ms` pass, reading what it sends.
void HoldOpen(struct soap* soap, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char sink[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p { soap->socket, POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return;
        if (::recv(soap->socket, sink, sizeof sink, 0) <= 0)
            return;
    }
}

bool SendAll(struct soap* soap, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(soap->socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// The hostile modes' answer to a call whose well-formed answer is `envelope`.
int AnswerHostile(struct soap* soap, std::string envelope)
{
    soap->keep_alive = 0;
    const auto head = [](const std::string& framing) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n" + framing + "Connection: close\r\n\r\n";
    };
    if (g_opt.mode == "deep") {
        const std::size_t body = envelope.find("<SOAP-ENV:Body>") + 15;
        const std::size_t open = envelope.find('>', body) + 1; // inside the response element
        std::string nest;
        constexpr int kLevels = 200000;
        nest.reserve(kLevels * 7);
        for (int i = 0; i < kLevels; ++i)
            nest += "<a>";
        for (int i = 0; i < kLevels; ++i)
            nest += "</a>";
        envelope.insert(open, nest);
        SendAll(soap, head("Content-Length: " + std::to_string(envelope.size()) + "\r\n") + envelope);
    } else if (g_opt.mode == "drip") {
        const std::string all = head("Content-Length: " + std::to_string(envelope.size()) + "\r\n") + envelope;
        for (char c : all) {
            if (!SendAll(soap, std::string(1, c)))
                break;
            pollfd p { soap->socket, POLLIN, 0 };
            if (::poll(&p, 1, 1000) != 0)
                break; // the peer gave up
        }
    } else if (g_opt.mode == "endless") {
        const std::size_t body = envelope.find("<SOAP-ENV:Body>") + 15;
        std::ostringstream first;
        first << std::hex << body << "\r\n" << envelope.substr(0, body) << "\r\n";
        std::ostringstream block;
        block << std::hex << 65536 << "\r\n" << std::string(65536, ' ') << "\r\n";
        if (SendAll(soap, head("Transfer-Encoding: chunked\r\n") + first.str()))
            while (SendAll(soap, block.str())) {
            }
    } else { // short
        if (SendAll(soap, head("Content-Length: " + std::to_string(envelope.size() / 2) + "\r\n") + envelope))
            HoldOpen(soap, 30000);
    }
    return SOAP_STOP;
}

bool HostileMode() { return g_opt.mode == "deep" || g_opt.mode == "drip" || g_opt.mode == "endless" || g_opt.mode == "short"; }

// The answer to one call: the operation's fixture unless the mode says otherwise.
int Answer(struct soap* soap, const char* op)
{
    Capture(soap, op);
    if (g_opt.mode == "slow")
        std::this_thread::sleep_for(std::chrono::milliseconds(g_opt.delayMs));
    if (g_opt.mode == "fault")
        return SendRaw(soap, 500, "Internal Server Error", "text/xml; charset=utf-8",
                       Envelope(FaultXml("Server", "The printer cannot answer now", "")));
    if (g_opt.mode == "refuse" && std::strcmp(op, "openClientSession") == 0)
        return SendRaw(soap, 500, "Internal Server Error", "text/xml; charset=utf-8",
                       Envelope(FaultXml("Client", "Session denied",
                                         "<fenzFaults:sessionDeniedFaultInfo><fenzFaults:sessionDeniedFaultReason>"
                                         "ShuttingDown</fenzFaults:sessionDeniedFaultReason>"
                                         "</fenzFaults:sessionDeniedFaultInfo>")));
    std::string fixture = ReadFile(g_opt.fixtures + "/" + (g_opt.mode == "wrong" ? std::string("getMarkerElements") : std::string(op)) + ".xml");
    if (fixture.empty())
        return SendRaw(soap, 500, "Internal Server Error", "text/xml; charset=utf-8",
                       Envelope(FaultXml("Server", "No answer configured", "")));
    if (HostileMode())
        return AnswerHostile(soap, Envelope(StripProlog(fixture)));
    return SendRaw(soap, 200, "OK", "text/xml; charset=utf-8", Envelope(StripProlog(fixture)));
}

// HTTP GET: "version.xml" from the fixtures, 404 otherwise.
int Get(struct soap* soap)
{
    const char* path = soap->path;
    const char* slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    if (name == "version.xml") {
        std::string body = ReadFile(g_opt.fixtures + "/version.xml");
        if (!body.empty())
            return SendRaw(soap, 200, "OK", "text/xml", body);
    }
    return SendRaw(soap, 404, "Not Found", "text/plain", "not found\n");
}

void ServeOne(struct soap* soap, bool tls)
{
    if (g_opt.mode == "silent") {
        // Hold the connection open, never answer; the client's time-out ends it.
        std::this_thread::sleep_for(std::chrono::seconds(60));
        return;
    }
    if (tls && soap_ssl_accept(soap) != SOAP_OK)
        return;
    Recorder rec;
    rec.recv = soap->frecv;
    {
        std::lock_guard<std::mutex> lock(g_recordersMutex);
        g_recorders[soap] = &rec;
    }
    soap->frecv = RecordingRecv;
    soap->fget = Get;
    soap_serve(soap);
    {
        std::lock_guard<std::mutex> lock(g_recordersMutex);
        g_recorders.erase(soap);
    }
    soap->frecv = rec.recv;
}

bool Listen(struct soap* soap, int port, bool tls)
{
    soap->bind_flags = SO_REUSEADDR;
    soap->recv_timeout = 10;
    soap->send_timeout = 10;
    if (tls && soap_ssl_server_context(soap, SOAP_SSL_NO_AUTHENTICATION, g_opt.key.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr)) {
        soap_print_fault(soap, stderr);
        return false;
    }
    if (!soap_valid_socket(soap_bind(soap, g_opt.address.c_str(), port, 16))) {
        soap_print_fault(soap, stderr);
        return false;
    }
    return true;
}

void Loop(struct soap* soap, bool tls)
{
    for (;;) {
        if (!soap_valid_socket(soap_accept(soap)))
            continue;
        ServeOne(soap, tls);
        soap_destroy(soap);
        soap_end(soap);
        soap_closesock(soap);
    }
}

bool ParseArgs(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--address") g_opt.address = v;
        else if (k == "--fixtures") g_opt.fixtures = v;
        else if (k == "--capture") g_opt.capture = v;
        else if (k == "--key") g_opt.key = v;
        else if (k == "--mode") g_opt.mode = v;
        else if (k == "--ready") g_opt.ready = v;
        else if (k == "--http-port") g_opt.httpPort = std::stoi(v);
        else if (k == "--https-port") g_opt.httpsPort = std::stoi(v);
        else if (k == "--delay-ms") g_opt.delayMs = std::stoi(v);
        else return false;
    }
    in_addr a {};
    // Loopback only.
    return inet_pton(AF_INET, g_opt.address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127
        && !g_opt.fixtures.empty() && (g_opt.httpsPort < 0 || !g_opt.key.empty());
}

} // namespace

int main(int argc, char** argv)
{
    if (!ParseArgs(argc, argv)) {
        std::fprintf(stderr, "usage: qel_fenz_standin --address 127.0.0.N --fixtures DIR [options]\n");
        return 2;
    }
    // A client that closes right after the handshake (a certificate fetch) must not end the printer.
    std::signal(SIGPIPE, SIG_IGN);
    soap_ssl_init();
    struct soap* http = soap_new();
    struct soap* https = g_opt.httpsPort >= 0 ? soap_new() : nullptr;
    if (!Listen(http, g_opt.httpPort, false) || (https && !Listen(https, g_opt.httpsPort, true)))
        return 1;
    if (!g_opt.ready.empty())
        std::ofstream(g_opt.ready) << "ready\n";
    std::thread tlsThread;
    if (https)
        tlsThread = std::thread([https] { Loop(https, true); });
    Loop(http, false);
    return 0;
}

// The operations: each answers from its fixture.
#define QEL_FENZ_OP(svc, op, Op)                                                                          \
    int __##svc##__##op(struct soap* soap, svc##__##Op##Request*, svc##__##Op##Response&)                \
    {                                                                                                     \
        return Answer(soap, #op);                                                                         \
    }
QEL_FENZ_OP(fenzServicesSystem, getSystemElements, GetSystemElements)
QEL_FENZ_OP(fenzServicesClientSessionManagement, openClientSession, OpenClientSession)
QEL_FENZ_OP(fenzServicesClientSessionManagement, closeClientSession, CloseClientSession)
QEL_FENZ_OP(fenzServicesClientSessionManagement, getSessionElements, GetSessionElements)
QEL_FENZ_OP(fenzServicesClientSessionManagement, getSessionUpdates, GetSessionUpdates)
QEL_FENZ_OP(fenzServicesClientSessionManagement, setPreferredLocalization, SetPreferredLocalization)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getPrinterElements, GetPrinterElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getPrinterUpdates, GetPrinterUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMarkerElements, GetMarkerElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMarkerUpdates, GetMarkerUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMarkerFeederElements, GetMarkerFeederElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMarkerFeederUpdates, GetMarkerFeederUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMediaFeederElements, GetMediaFeederElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMediaFeederUpdates, GetMediaFeederUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMediaCatalogElements, GetMediaCatalogElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getMediaCatalogUpdates, GetMediaCatalogUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getFinishingElements, GetFinishingElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getFinishingUpdates, GetFinishingUpdates)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getDeliveringElements, GetDeliveringElements)
QEL_FENZ_OP(fenzServicesPrinterMonitoring, getDeliveringUpdates, GetDeliveringUpdates)
