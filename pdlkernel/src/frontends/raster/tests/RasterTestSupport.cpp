/*
 * Feeds TIFF bytes to the interpreter in limited blocks, and gives tests shell, file and PBM
 * helpers. runChunked() wraps the bytes in a ChunkedInput, whose available() opens the next block
 * and whose getByte() reads only inside the open one, so available() has to be called for reading
 * to move on.
 */
#include "frontends/raster/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rtest {

int ChunkedInput::getByte(uint8_t& byte)
{
    if (m_at >= m_blockEnd)
        return 1;
    byte = m_data[m_at++];
    return 0;
}

int32_t ChunkedInput::available(int32_t n)
{
    if (m_at >= m_data.size())
        return -1;
    if (m_at >= m_blockEnd) {
        // Every block comes one call late.
        m_wait = !m_wait;
        // Opening a block leaves m_wait true, so once that block is used up the next call answers
        // 0 and the one after it opens more.
        if (!m_wait)
            return 0;
        // With 10 bytes, a chunk of 4 and m_at at 8, the end is 10, not 12.
        m_blockEnd = std::min(m_data.size(), m_at + m_chunk);
    }
    return int32_t(std::min<size_t>(size_t(n), m_blockEnd - m_at));
}

uint32_t runChunked(const std::vector<uint8_t>& bytes, size_t chunk, raster::MemorySink& sink,
    const raster::TiffSettings& settings, size_t keepLimit, size_t* peak)
{
    // A chunk of 0 means unsplit: the block size exceeds the data, so one block holds it all.
    ChunkedInput input(bytes, chunk ? chunk : bytes.size() + 1);
    raster::TiffInterpreter interpreter(std::make_unique<raster::MemoryByteStream>(input), sink);
    if (keepLimit)
        interpreter.stream().setKeepLimit(keepLimit);
    interpreter.settings() = settings;
    uint32_t all = 0;
    for (int guard = 0; guard < 10000000; ++guard) {
        const uint32_t s = interpreter.run();
        all |= s;
        // kMoreData alone does not end the run, because available() also answers 0 between blocks.
        if ((s & raster::tiffstatus::kMoreData) && input.done())
            break;
        if (s & raster::tiffstatus::kNotTiff)
            break;
    }
    if (peak)
        *peak = interpreter.stream().peakBytes();
    interpreter.nextImage();
    return all;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string sh(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

Pbm pbmOf(const std::vector<uint8_t>& bytes)
{
    Pbm pbm;
    std::string text(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(text);
    std::string magic;
    in >> magic >> pbm.width >> pbm.height;
    if (magic != "P4")
        return Pbm {};
    const size_t header = size_t(in.tellg()) + 1;
    pbm.rows.assign(bytes.begin() + std::ptrdiff_t(std::min(header, bytes.size())), bytes.end());
    // Rows are padded to whole bytes, so a width of 10 takes 2 bytes per row. Short data is filled
    // with zeros and surplus bytes are dropped.
    pbm.rows.resize(size_t((pbm.width + 7) / 8) * pbm.height);
    return pbm;
}

Pbm readPbm(const std::string& path) { return pbmOf(readBytes(path)); }

} // namespace rtest
