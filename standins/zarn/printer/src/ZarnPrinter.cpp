/*
 * Turns a fixture text into a table of items and answers socket requests from it. The constructor
 * fills m_items, opens the listening socket and starts the thread, in which Run accepts
 * connections and Serve cuts the received bytes into lines, records them and sends what Answer
 * makes of them. The table and m_listen stay unchanged once the thread runs, so it reads them
 * without a lock; m_requests is shared with callers and needs m_mutex. The destructor wakes both
 * loops through the m_wake pipe.
 */
#include "zarnprinter/ZarnPrinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

namespace zarnprinter {

ZarnPrinter::ZarnPrinter(const std::string& address, int port, const std::string& fixture)
{
    std::istringstream lines(fixture);
    for (std::string line; std::getline(lines, line);) {
        // The first equals sign divides the line: "a=b=c" stores "b=c" under "a". A key given
        // twice keeps its last value.
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        m_items[line.substr(0, equals)] = line.substr(equals + 1);
    }
    sockaddr_in socketAddress {};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), sizeof(socketAddress)) != 0 || ::listen(fd, 4) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // Set only once listen has succeeded, so Ready stays false after a failure at an earlier step.
    // The thread must start after this, since Run polls m_listen.
    m_listen = fd;
    m_thread = std::thread([this] { Run(); });
}

ZarnPrinter::~ZarnPrinter()
{
    if (m_wake[1] >= 0) {
        // The byte is never read from the pipe, so it stays visible to both polls: Serve returns
        // first, then Run sees it too and ends. The descriptors may be closed only after the join.
        const char stop = 'x';
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &stop, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : { m_listen, m_wake[0], m_wake[1] })
        if (fd >= 0)
            ::close(fd);
}

std::vector<std::string> ZarnPrinter::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void ZarnPrinter::Run()
{
    for (;;) {
        pollfd fds[2] = { { m_listen, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Serve(fd);
        ::close(fd);
    }
}

void ZarnPrinter::Serve(int fd)
{
    std::string buffer;
    for (;;) {
        pollfd fds[2] = { { fd, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        char chunk[512];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            {
                // Recorded before the check of the protocol, so Requests also shows the line that
                // ended a connection.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(line);
            }
            // A line that is not of the protocol ends the connection.
            if (line != "BYE" && line.rfind("HELLO ", 0) != 0 && line.rfind("GET ", 0) != 0)
                return;
            const std::string answer = Answer(line);
            if (answer.empty())
                continue; // silence
            if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0 || line == "BYE")
                return;
        }
    }
}

// HELLO → "LOGIN <login>" (login "silent": no answer to anything); GET k → "= value" or "-";
// "<prefix>.count" counts <prefix>.1, .2, … ; BYE → "OK".
std::string ZarnPrinter::Answer(const std::string& line)
{
    const auto item = [this](const std::string& key, const std::string& fallback) {
        const auto found = m_items.find(key);
        return found == m_items.end() ? fallback : found->second;
    };
    if (item("login", "0") == "silent")
        return {};
    if (line.rfind("HELLO ", 0) == 0)
        return "LOGIN " + item("login", "0") + "\n";
    if (line == "BYE")
        return "OK\n";
    const std::string key = line.substr(4);
    const std::string countSuffix = ".count";
    // Counting stops at the first gap: with feeder.1, feeder.2 and feeder.4, "feeder.count" gives
    // "= 2"; with none it gives "= 0", not "-". A count written in the fixture itself takes
    // precedence.
    if (key.size() > countSuffix.size() && key.compare(key.size() - countSuffix.size(), countSuffix.size(), countSuffix) == 0
        && !m_items.count(key)) {
        const std::string prefix = key.substr(0, key.size() - countSuffix.size());
        int count = 0;
        while (m_items.count(prefix + "." + std::to_string(count + 1)))
            ++count;
        return "= " + std::to_string(count) + "\n";
    }
    const auto found = m_items.find(key);
    return found == m_items.end() ? "-\n" : "= " + found->second + "\n";
}

} // namespace zarnprinter
