#pragma once
// The printer behind the outside client library, for tests: listens on one loopback address and
// port and answers the client library's line protocol from a fixture of "key=value" lines
// (see standins/zarn/README.md). One connection at a time, on a thread of its own.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarnprinter {

class ZarnPrinter {
public:
    ZarnPrinter(const std::string& address, int port, const std::string& fixture);
    ~ZarnPrinter();
    ZarnPrinter(const ZarnPrinter&) = delete;
    ZarnPrinter& operator=(const ZarnPrinter&) = delete;

    bool Ready() const { return m_listen >= 0; }
    // The request lines received so far.
    std::vector<std::string> Requests() const;

private:
    void Run();
    void Serve(int fd);
    std::string Answer(const std::string& line);

    std::map<std::string, std::string> m_items;
    int m_listen { -1 };
    int m_wake[2] { -1, -1 };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

} // namespace zarnprinter
