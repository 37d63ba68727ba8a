#pragma once
// Fixtures of the raster front-end tests: files written by the formats' own tools in a temporary
// folder, input handed over in blocks, and the pages read back.
#include "frontend/QuorbAutomate.h"
#include "frontends/raster/MemorySink.h"
#include "plat/test/TempRoot.h"

#include <string>
#include <vector>

namespace rtest {

// Input in blocks of a fixed size, with a "nothing yet" answer before every block.
class ChunkedInput final : public QzInputStream {
public:
    ChunkedInput(std::vector<uint8_t> data, size_t chunk) : m_data(std::move(data)), m_chunk(chunk) { }
    int getByte(uint8_t& byte) override;
    int32_t available(int32_t n) override;
    int pushBack(int32_t) override { return 1; }
    bool done() const { return m_at >= m_data.size(); }

private:
    std::vector<uint8_t> m_data;
    size_t m_chunk;
    size_t m_at { 0 };
    size_t m_blockEnd { 0 };
    bool m_wait { true };
};

// Runs the interpreter over the bytes given in blocks of `chunk` bytes (0: all at once).
// With a keep limit, the stream gives up bytes above it; peak receives the most bytes held.
uint32_t runChunked(const std::vector<uint8_t>& bytes, size_t chunk, raster::MemorySink& sink,
    const raster::TiffSettings& settings = {}, size_t keepLimit = 0, size_t* peak = nullptr);

std::vector<uint8_t> readBytes(const std::string& path);
// Runs a shell command; fails the test when it does not exit with 0. Its standard output.
std::string sh(const std::string& command);
std::string q(const std::filesystem::path& p);

// A PBM (P4) file: width, height and packed rows.
struct Pbm {
    uint32_t width { 0 }, height { 0 };
    std::vector<uint8_t> rows;
    bool bit(uint32_t x, uint32_t y) const
    {
        return (rows[size_t(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
    }
};
Pbm readPbm(const std::string& path);
Pbm pbmOf(const std::vector<uint8_t>& bytes);

} // namespace rtest
