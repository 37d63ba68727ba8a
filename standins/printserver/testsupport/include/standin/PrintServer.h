#pragma once
// The stand-in print server for tests: a root of its own at `root` with one printer "Plotter"
// (a shipped model, its port a file in the root), served on 127.0.0.5 at a free port. The
// caller points QEL_PRINT_SERVER_PORT at Port() (`Options::address` serves another loopback
// address). With `padReadsTo` every value read from it and
// every driver information comes with its data padded to that many bytes (--pad-reads); with
// `Writes::Silent` it never answers a write (--silent-writes), with `Writes::Refused` it refuses
// every write with `refusal` (--refuse-writes).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace standin {

class PrintServer {
public:
    enum class Writes { Made, Silent, Refused };
    struct Options {
        std::size_t padReadsTo { 0 };
        Writes writes { Writes::Made };
        std::uint32_t refusal { 0 };
        // The loopback address it listens on.
        std::string address { "127.0.0.5" };
    };

    explicit PrintServer(const std::filesystem::path& root, std::size_t padReadsTo = 0);
    PrintServer(const std::filesystem::path& root, const Options& options);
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
