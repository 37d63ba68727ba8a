#include "frontends/jfif/tests/JpegTestFiles.h"

#include "plat/test/TempRoot.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace jfiftest {

std::vector<uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool run(const std::string& command) { return plat::test::RunShell(command) == 0; }

void writePicture(const std::filesystem::path& path, uint32_t width, uint32_t height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t px[3] = { static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1)),
                static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1)),
                static_cast<uint8_t>(((x / 4 + y / 4) % 2) ? 200 : 40) };
            out.write(reinterpret_cast<const char*>(px), 3);
        }
}

bool readPnm(const std::filesystem::path& path, Pnm& out)
{
    const std::vector<uint8_t> b = readBytes(path);
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < b.size() && (std::isspace(b[pos]) || b[pos] == '#')) {
            if (b[pos] == '#')
                while (pos < b.size() && b[pos] != '\n')
                    ++pos;
            else
                ++pos;
        }
        while (pos < b.size() && !std::isspace(b[pos]))
            t += static_cast<char>(b[pos++]);
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6")
        return false;
    out.channels = magic == "P5" ? 1 : 3;
    out.width = static_cast<uint32_t>(std::stoul(token()));
    out.height = static_cast<uint32_t>(std::stoul(token()));
    if (token() != "255")
        return false;
    ++pos;
    const size_t n = size_t(out.width) * out.height * out.channels;
    if (b.size() < pos + n)
        return false;
    out.pixels.assign(b.begin() + static_cast<std::ptrdiff_t>(pos), b.begin() + static_cast<std::ptrdiff_t>(pos + n));
    return true;
}

bool djpeg(const std::filesystem::path& jpeg, Pnm& out)
{
    const std::filesystem::path pnm = jpeg.string() + ".pnm";
    return run("djpeg -pnm -outfile '" + pnm.string() + "' '" + jpeg.string() + "'") && readPnm(pnm, out);
}

namespace {
struct Writer {
    bool big;
    std::vector<uint8_t> b;
    void u16(uint32_t v)
    {
        if (big)
            b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v));
        else
            b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        if (big)
            u16(v >> 16), u16(v & 0xFFFF);
        else
            u16(v & 0xFFFF), u16(v >> 16);
    }
};
} // namespace

std::vector<uint8_t> exifSegment(const ExifFields& s)
{
    Writer t { s.bigEndian, {} };
    if (s.bigEndian)
        t.b = { 'M', 'M', 0, 42 };
    else
        t.b = { 'I', 'I', 42, 0 };
    t.u32(8);
    const int entries = (s.xNumerator >= 0) + (s.yNumerator >= 0) + (s.unit >= 0) + 1;
    t.u16(uint32_t(entries));
    const uint32_t values = 8 + 2 + 12 * uint32_t(entries) + 4;
    // Orientation first, so that the resolution entries are not the only ones.
    t.u16(274), t.u16(3), t.u32(1), t.u16(1), t.u16(0);
    uint32_t next = values;
    if (s.xNumerator >= 0)
        t.u16(282), t.u16(5), t.u32(1), t.u32(next), next += 8;
    if (s.yNumerator >= 0)
        t.u16(283), t.u16(5), t.u32(1), t.u32(next), next += 8;
    if (s.unit >= 0)
        t.u16(296), t.u16(3), t.u32(1), t.u16(uint32_t(s.unit)), t.u16(0);
    t.u32(0);
    if (s.xNumerator >= 0)
        t.u32(uint32_t(s.xNumerator)), t.u32(s.xDenominator);
    if (s.yNumerator >= 0)
        t.u32(uint32_t(s.yNumerator)), t.u32(s.yDenominator);
    std::vector<uint8_t> seg = { 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0 };
    seg.insert(seg.end(), t.b.begin(), t.b.end());
    const size_t length = seg.size() - 2;
    seg[2] = uint8_t(length >> 8), seg[3] = uint8_t(length);
    return seg;
}

std::vector<uint8_t> app15Segment(const std::string& signature, const std::string& text)
{
    std::vector<uint8_t> seg = { 0xFF, 0xEF, 0, 0 };
    seg.insert(seg.end(), signature.begin(), signature.end());
    seg.push_back(0);
    seg.insert(seg.end(), text.begin(), text.end());
    const size_t length = seg.size() - 2;
    seg[2] = uint8_t(length >> 8), seg[3] = uint8_t(length);
    return seg;
}

std::vector<uint8_t> withSegments(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& segments)
{
    size_t at = 2;
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

} // namespace jfiftest
