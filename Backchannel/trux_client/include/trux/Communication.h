#pragma once
// One command exchange with the printer: the command, UTF-8, POSTed to the current resource
// path; the reply fetched by GETs on the same kept connection while the printer answers 204;
// one retry after a failed attempt. Results are the codes of toCommunicationResult (0 success).
#include <atomic>
#include <cstdint>
#include <string>
#include <boost/signals2/signal.hpp>

struct DxrpContext;
namespace plat::net {
class CancelToken;
}

namespace CComm {

int toCommunicationResult(int clientCode);
// Empty for invalid input (a lone surrogate, a bad UTF-8 sequence).
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

class Communication : public boost::signals2::signal<void(std::wstring, std::wstring&)> {
public:
    explicit Communication(const std::wstring& address);
    ~Communication();
    Communication(const Communication&) = delete;
    Communication& operator=(const Communication&) = delete;

    void setPort(int port);
    int openConnection();
    int closeConnection();
    bool isOpen() const { return m_client != nullptr; }
    int sendCommand(const std::wstring& command, std::wstring& reply);
    int writeData(const char* utf8Command, char** buffer, unsigned size, int* length);
    int readData(char** buffer, unsigned size, int* length);

    // Every socket wait and pause of an exchange also ends when `cancel` is cancelled; once
    // `interrupted` is set, a failed attempt is not retried.
    void setStop(const plat::net::CancelToken* cancel, const std::atomic<int>* interrupted)
    {
        m_cancel = cancel;
        m_interrupted = interrupted;
    }
    // No wait, pause or retry of an exchange goes past `steadyMs` (steady-clock milliseconds;
    // 0: none). Takes effect at the next openConnection.
    void setDeadline(std::int64_t steadyMs) { m_deadlineMs = steadyMs; }
    // Whether the printer has sent any bytes to this object's connections: a failure after it
    // is an answer that could not be read, not a printer that did not answer.
    bool answered() const;

private:
    bool stopped() const;
    bool expired() const;
    int pauseWithin(int ms) const; // `ms`, or what is left before the deadline

    DxrpContext* m_client { nullptr };
    std::wstring m_address;
    std::wstring m_path;
    unsigned m_waitSeconds { 60 };
    unsigned m_dxrpTimeout { 0 };
    std::int64_t m_deadlineMs { 0 };
    const plat::net::CancelToken* m_cancel { nullptr };
    const std::atomic<int>* m_interrupted { nullptr };
    bool m_answered { false };
};

} // namespace CComm
