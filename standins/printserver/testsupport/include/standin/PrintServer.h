#pragma once
// The stand-in print server for tests: a root of its own at `root` with one printer "Plotter"
// (a shipped model, its port a file in the root), served on 127.0.0.5 at a free port. The
// caller points QEL_PRINT_SERVER_PORT at Port(). With `padReadsTo` every value read from it and
// every driver information comes with its data padded to that many bytes (--pad-reads).
#include <cstddef>
#include <filesystem>
#include <sys/types.h>

namespace standin {

class PrintServer {
public:
    explicit PrintServer(const std::filesystem::path& root, std::size_t padReadsTo = 0);
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    // 0 when the server did not start.
    int Port() const { return m_port; }
    // Where the printer's jobs are delivered.
    const std::filesystem::path& Output() const { return m_output; }
    // Holds the server still: connections are taken by the system and never answered.
    void Stop();
    void Kill();

private:
    std::filesystem::path m_root;
    std::filesystem::path m_output;
    pid_t m_pid { -1 };
    int m_port { 0 };
};

} // namespace standin
