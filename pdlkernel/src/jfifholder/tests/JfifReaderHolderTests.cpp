// The JPEG reader holder: files made by cjpeg decode to djpeg's rows through every reader it
// picks, also when fed a byte at a time; operations out of order are refused without a change,
// and errors leave the holder ready for the next image.
#include "frontends/jfif/tests/JpegTestFiles.h"
#include "jfifholder/JfifReaderHolder.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace jfiftest;
namespace fs = std::filesystem;

struct Feeder {
    const std::vector<uint8_t>& file;
    size_t block;
    std::vector<uint8_t> window;
    size_t fed { 0 };
    bool more()
    {
        if (fed >= file.size())
            return false;
        const size_t n = std::min(block, file.size() - fed);
        window.insert(window.end(), file.begin() + std::ptrdiff_t(fed), file.begin() + std::ptrdiff_t(fed + n));
        fed += n;
        return true;
    }
    void drop(uint32_t n) { window.erase(window.begin(), window.begin() + n); }
};

// Decodes one image through the holder; rows come back interleaved, each band of three rows in
// buffers asked for anew. The work memory comes from `work` when given. 0, or the failing answer.
uint32_t decode(JfifReaderHolder& h, const std::vector<uint8_t>& file, size_t block, bool progressiveRequest,
    JfifReaderHolder::ImageInfo& info, std::vector<uint8_t>& rows, const JfifReaderHolder::WorkMemory& work = {})
{
    Feeder f { file, block, {} };
    f.more();
    for (;;) {
        uint32_t len = uint32_t(f.window.size()), tags = 0;
        const uint32_t r = h.readHeader(f.window.data(), len, nullptr, tags);
        f.drop(len);
        if (r == 0)
            break;
        if (r != 2 || !f.more())
            return r ? r : 1;
    }
    int32_t progressive = 0;
    if (const uint32_t r = h.imageInfo(info, progressive))
        return r;
    const bool planar = !progressiveRequest;
    if (const uint32_t r = h.startDecoding({ 1, 0, 0, 4 }, progressiveRequest, work))
        return r;
    const uint32_t comps = info.colourCode == 0 ? 1 : 3, width = uint32_t(info.width), bandRows = 3;
    EXPECT_EQ(h.outputComponents(), int32_t(comps));
    std::vector<uint8_t> band;
    std::vector<uint8_t*> planes(comps);
    // A new band: fresh buffers, garbage in them, handed to the reader.
    auto request = [&]() {
        band.assign(size_t(width) * comps * bandRows, 0xA5);
        for (uint32_t j = 0; j < comps; ++j)
            planes[j] = band.data() + size_t(j) * width * bandRows;
        return h.requestLines(bandRows, planar ? static_cast<void*>(planes.data()) : band.data());
    };
    if (const uint32_t r = request())
        return r;
    uint32_t filled = 0;
    auto take = [&](uint32_t n) {
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t j = 0; j < comps; ++j)
                    rows.push_back(planar ? planes[j][size_t(filled + y) * width + x]
                                          : band[(size_t(filled + y) * width + x) * comps + j]);
        filled += n;
        if (filled == bandRows && rows.size() < size_t(width) * comps * uint32_t(info.height)) {
            filled = 0;
            EXPECT_EQ(request(), 0u);
        }
    };
    for (;;) {
        uint32_t len = uint32_t(f.window.size()), n = 0;
        const uint32_t r = h.feed(f.window.data(), len, n);
        f.drop(len);
        take(r == 8 || r == 256 ? n : 0);
        if (r == 256)
            break;
        if (r != 8 && (r != 2 || !f.more()))
            return r;
    }
    for (;;) {
        uint32_t n = 0;
        const uint32_t r = h.finish(n);
        take(n);
        if (r != 8)
            return r;
    }
}

class JfifHolder : public ::testing::Test {
protected:
    plat::test::TempRoot root;
    fs::path make(const std::string& name, const std::string& options)
    {
        const fs::path ppm = root.path() / "picture.ppm", file = root.path() / name;
        if (!fs::exists(ppm))
            writePicture(ppm, 61, 37);
        EXPECT_TRUE(run("cjpeg " + options + " '" + ppm.string() + "' > '" + file.string() + "'"));
        return file;
    }
};

TEST_F(JfifHolder, DecodesAsDjpegThroughEveryReader)
{
    const struct {
        const char* name;
        const char* options;
        int32_t colourCode;
    } files[] = {
        { "baseline.jpg", "", 3 },
        { "progressive.jpg", "-progressive", 3 },
        { "grey.jpg", "-grayscale", 0 },
    };
    JfifReaderHolder holder; // one holder for every image: each ends back in state 1
    for (const auto& f : files) {
        const fs::path file = make(f.name, f.options);
        Pnm reference;
        ASSERT_TRUE(djpeg(file, reference));
        const std::vector<uint8_t> bytes = readBytes(file);
        for (bool progressiveRequest : { true, false })
            for (size_t block : { size_t(1), size_t(4096) }) {
                SCOPED_TRACE(std::string(f.name) + (progressiveRequest ? " progressive request" : " planes") + " block "
                    + std::to_string(block));
                JfifReaderHolder::ImageInfo info;
                std::vector<uint8_t> rows;
                ASSERT_EQ(decode(holder, bytes, block, progressiveRequest, info, rows), 0u);
                EXPECT_EQ(info.width, 61);
                EXPECT_EQ(info.height, 37);
                EXPECT_EQ(info.colourCode, f.colourCode);
                EXPECT_EQ(info.bytesPerLine, 61 * (f.colourCode == 0 ? 1 : 3));
                EXPECT_TRUE(rows == reference.pixels);
                EXPECT_EQ(holder.state(), JfifReaderHolder::kIdle);
                EXPECT_FALSE(holder.hasReader());
            }
    }
}

TEST_F(JfifHolder, OperationsOutOfOrderAreRefusedAndErrorsReset)
{
    const std::vector<uint8_t> good = readBytes(make("baseline.jpg", ""));
    JfifReaderHolder h;
    uint32_t len = 0, rows = 0;
    JfifReaderHolder::ImageInfo info;
    int32_t progressive = 0;
    uint8_t byte = 0;
    // Idle: only the header may be read.
    EXPECT_EQ(h.feed(&byte, len, rows), 128u);
    EXPECT_EQ(h.imageInfo(info, progressive), 128u);
    EXPECT_EQ(h.startDecoding({}, true), 128u);
    EXPECT_EQ(h.requestLines(1, &byte), 128u);
    EXPECT_EQ(h.finish(rows), 128u);
    EXPECT_EQ(h.state(), JfifReaderHolder::kIdle);

    // After the header: no second header, no rows before decoding starts.
    len = uint32_t(good.size());
    uint32_t tags = 0;
    ASSERT_EQ(h.readHeader(good.data(), len, nullptr, tags), 0u);
    EXPECT_EQ(h.state(), JfifReaderHolder::kHeaderRead);
    len = uint32_t(good.size());
    EXPECT_EQ(h.readHeader(good.data(), len, nullptr, tags), 128u);
    EXPECT_EQ(h.requestLines(1, &byte), 128u);
    EXPECT_EQ(h.state(), JfifReaderHolder::kHeaderRead);
    h.release();

    // A broken header drops the reader and keeps state 1; the next image reads as ever.
    std::vector<uint8_t> broken { 0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x00, 0xFF, 0xD9 };
    broken.resize(64, 0);
    len = uint32_t(broken.size());
    const uint32_t r = h.readHeader(broken.data(), len, nullptr, tags);
    EXPECT_EQ(r, 512u);
    EXPECT_FALSE(h.hasReader());
    EXPECT_EQ(h.state(), JfifReaderHolder::kIdle);
    std::vector<uint8_t> decoded;
    EXPECT_EQ(decode(h, good, 4096, true, info, decoded), 0u);
    EXPECT_EQ(decoded.size(), size_t(61) * 37 * 3);

    // Work memory the caller gives: the size the reader asks for; none resets the holder.
    uint32_t asked = 0;
    std::vector<uint8_t> memory;
    const JfifReaderHolder::WorkMemory give = [&](uint32_t size) -> void* {
        asked = size;
        memory.assign(size, 0);
        return memory.data();
    };
    decoded.clear();
    EXPECT_EQ(decode(h, good, 4096, false, info, decoded, give), 0u);
    EXPECT_GT(asked, 0u);
    EXPECT_EQ(decoded.size(), size_t(61) * 37 * 3);
    EXPECT_EQ(decode(h, good, 4096, false, info, decoded, [](uint32_t) -> void* { return nullptr; }), 16u);
    EXPECT_EQ(h.state(), JfifReaderHolder::kIdle);
    EXPECT_FALSE(h.hasReader());

    // Decoding options the reader refuses (no rows per call) reset the holder.
    len = uint32_t(good.size());
    ASSERT_EQ(h.readHeader(good.data(), len, nullptr, tags), 0u);
    EXPECT_NE(h.startDecoding({ 1, 0, 0, 0 }, true), 0u);
    EXPECT_EQ(h.state(), JfifReaderHolder::kIdle);
    EXPECT_FALSE(h.hasReader());
}

} // namespace
