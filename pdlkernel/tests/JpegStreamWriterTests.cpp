/*
 * Drives the JPEG writer through its call order and checks the files with external decoders, then
 * checks the text form of a scan tag list. An image goes through open, which states the working
 * memory needed, start, which takes that memory from the caller, an optional marker, the lines and
 * finish. The sequencer refuses calls out of that order with 128 and is idle again after a
 * successful finish. The caller owns both the stream and the memory, and both must outlive the
 * image. The decoding tests need djpeg, and one also needs identify, on the machine.
 */
#include "TiffTestFiles.h"
#include "WriterTestSupport.h"
#include "generator/writers/JpegStreamWriter.h"
#include "generator/writers/ScanTagList.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

using namespace pktest;

JpegEncodeSettings settings(int width, int height, int colourType)
{
    JpegEncodeSettings s;
    s.colourType = colourType;
    s.width = width;
    s.height = height;
    // Bytes per pixel are 1 for type 0, 3 for types 1 and 3, and 4 for anything else, so 53 pixels
    // of type 1 take 159 bytes a line. An unknown type such as 7 also gets a stride, which lets a
    // test carry it past open.
    s.lineStride = width * (colourType == 0 ? 1 : colourType == 1 || colourType == 3 ? 3 : 4);
    return s;
}

// Accepts a number of bytes, then fails.
struct FailingBuf : std::streambuf {
    explicit FailingBuf(size_t limit) : left(limit) { }
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        // Returning fewer bytes than asked is what makes std::ostream::write set its bad bit. With
        // a limit of 1500, a first write of 1024 leaves 476, and a second one of 1024 is cut to
        // 476 and fails.
        const auto k = std::min<std::streamsize>(n, static_cast<std::streamsize>(left));
        left -= static_cast<size_t>(k);
        return k;
    }
    // No put area is set, so single characters arrive here and draw on the same budget as xsputn.
    int_type overflow(int_type c) override { return left ? (--left, c) : traits_type::eof(); }
    size_t left;
};

// Decodes a JPEG file with djpeg into its PNM bytes (header stripped) and the header text.
std::pair<std::string, std::vector<uint8_t>> decodeJpeg(const std::string& path)
{
    const auto [status, pnm] = run("djpeg -pnm " + path);
    EXPECT_EQ(status, 0);
    // P5/P6 header: three lines.
    size_t at = 0;
    // For "P5", "37 20" and "255" the pixels start at 3 + 6 + 4 = 13. If there is no newline at
    // all, npos + 1 wraps to 0 and the header comes back empty.
    for (int lines = 0; lines < 3; ++lines)
        at = pnm.find('\n', at) + 1;
    return { pnm.substr(0, at), std::vector<uint8_t>(pnm.begin() + static_cast<long>(at), pnm.end()) };
}

TEST(JpegStreamWriter, SettingsChecks)
{
    struct Row {
        const char* what;
        void (*change)(JpegEncodeSettings&);
        uint32_t expected;
    };
    // Each row changes a valid 16 x 16 grey set-up, so the answer can be put down to that change.
    // Height 0 alone is accepted and means the height is not known yet; combined with progressive
    // it is refused.
    const Row rows[] = {
        { "deferred and progressive", [](JpegEncodeSettings& s) { s.height = 0, s.progressive = 1; }, 32 },
        { "width 65501", [](JpegEncodeSettings& s) { s.width = 65501; }, 32 },
        { "width 65500", [](JpegEncodeSettings& s) { s.width = 65500; }, 0 },
        { "quality 0", [](JpegEncodeSettings& s) { s.quality = 0; }, 32 },
        { "quality 101", [](JpegEncodeSettings& s) { s.quality = 101; }, 32 },
        { "buffer 1023", [](JpegEncodeSettings& s) { s.bufferSize = 1023; }, 32 },
        { "no batch", [](JpegEncodeSettings& s) { s.linesPerBatch = 0; }, 32 },
        { "deferred", [](JpegEncodeSettings& s) { s.height = 0; }, 0 },
    };
    for (const Row& row : rows) {
        JpegEncodeSettings s = settings(16, 16, 0);
        row.change(s);
        std::ostringstream out;
        // A fresh sequencer per row is needed: one that was opened successfully would answer 128
        // to the next open.
        JpegWriteSequencer q;
        uint32_t needed = 0;
        EXPECT_EQ(q.open(s, &out, needed), row.expected) << row.what;
    }
    JpegWriteSequencer q;
    uint32_t needed = 0;
    EXPECT_EQ(q.open(settings(16, 16, 0), nullptr, needed), 32u);

    // A writer whose state the heap refuses (the writer itself is smaller): 16, and the sequencer
    // stays idle until memory is back.
    JpegWriteSequencer refused;
    std::ostringstream out;
    {
        qeltest::FailingAllocations refuse(sizeof(JpegStreamWriter) + 1);
        EXPECT_EQ(refused.open(settings(16, 16, 0), &out, needed), 16u);
        // Proves that an allocation really was refused, so the 16 above comes from the heap and
        // not from the settings.
        EXPECT_GT(refuse.refused(), 0u);
    }
    EXPECT_EQ(refused.state(), JpegWriteSequencer::kIdle);
    EXPECT_EQ(refused.open(settings(16, 16, 0), &out, needed), 0u);

    // The writer itself, its state refused, is made without leaving by an exception and answers
    // 16 to every operation.
    std::unique_ptr<JpegStreamWriter> bare;
    {
        qeltest::FailingAllocations refuse(sizeof(JpegStreamWriter) + 1);
        bare.reset(new (std::nothrow) JpegStreamWriter());
    }
    ASSERT_NE(bare, nullptr);
    // Starts at a value no call here should leave behind, so the final 0 shows that the writer set
    // it.
    uint32_t written = 7;
    EXPECT_EQ(bare->open(settings(16, 16, 0), &out, needed), 16u);
    EXPECT_EQ(needed, 0u);
    uint8_t memory[64];
    EXPECT_EQ(bare->start(memory, sizeof memory), 16u);
    EXPECT_EQ(bare->writeMarker("x", 1), 16u);
    EXPECT_EQ(bare->writeLines(memory, 1, written), 16u);
    EXPECT_EQ(bare->finish(written), 16u);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(bare->memoryNeeded(), 0u);
}

// The estimate covers what the library takes from the working memory, for every colour type and
// width; one byte less than stated is refused before the library runs.
TEST(JpegStreamWriter, WorkingMemoryEstimate)
{
    for (int type : { 0, 1, 2, 3, 4 })
        for (int width : { 1, 333, 4000, 65500 })
            for (int progressive : { 0, 1 }) {
                JpegEncodeSettings s = settings(width, 40, type);
                s.progressive = progressive;
                std::ostringstream out;
                JpegWriteSequencer q;
                uint32_t needed = 0;
                ASSERT_EQ(q.open(s, &out, needed), 0u);
                std::vector<uint8_t> memory(needed);
                // A refused start leaves the sequencer opened, so the caller can bring a larger
                // block and call start again without another open.
                EXPECT_EQ(q.start(memory.data(), needed - 1), 32u);
                EXPECT_EQ(q.state(), JpegWriteSequencer::kOpened);
                ASSERT_EQ(q.start(memory.data(), needed), 0u) << type << " " << width << " " << progressive;
                std::vector<uint8_t> lines(size_t(s.lineStride) * 40, 0x5A);
                uint32_t written = 0;
                // 2 is the success answer of writeLines, not 0. It is also given while further
                // lines are still expected, as the tests that write in several calls show.
                EXPECT_EQ(q.writeLines(lines.data(), 40, written), 2u);
                EXPECT_EQ(q.finish(written), 0u);
                EXPECT_EQ(q.state(), JpegWriteSequencer::kIdle);
            }
}

TEST(JpegStreamWriter, CallOrderAndLibraryErrors)
{
    std::ostringstream out;
    JpegWriteSequencer q;
    uint32_t needed = 0, written = 0;
    std::vector<uint8_t> memory;
    EXPECT_EQ(q.start(nullptr, 0), 128u);
    ASSERT_EQ(q.open(settings(8, 8, 0), &out, needed), 0u);
    EXPECT_EQ(q.open(settings(8, 8, 0), &out, needed), 128u);
    memory.resize(needed);
    ASSERT_EQ(q.start(memory.data(), needed), 0u);
    EXPECT_EQ(q.finish(written), 128u); // no lines yet
    std::vector<uint8_t> lines(64, 0);
    EXPECT_EQ(q.writeLines(lines.data(), 8, written), 2u);
    // A marker belongs before the image data, so it is refused once lines were written. The
    // refused calls do not disturb the sequence, and finish still succeeds.
    EXPECT_EQ(q.writeMarker("x", 1), 128u);
    EXPECT_EQ(q.finish(written), 0u);

    // A colour type the library cannot set defaults for: its error becomes 512, and the sequencer
    // starts over.
    ASSERT_EQ(q.open(settings(8, 8, 7), &out, needed), 0u);
    memory.resize(needed);
    EXPECT_EQ(q.start(memory.data(), needed), 512u);

    // Lines beyond the height are refused.
    JpegWriteSequencer r;
    ASSERT_EQ(r.open(settings(8, 8, 0), &out, needed), 0u);
    memory.resize(needed);
    ASSERT_EQ(r.start(memory.data(), needed), 0u);
    // Nine lines of 8 bytes for an image opened with height 8.
    std::vector<uint8_t> more(9 * 8, 0);
    EXPECT_EQ(r.writeLines(more.data(), 9, written), 1u);
}

TEST(JpegStreamWriter, MarkerFollowsTheJfifHeader)
{
    std::ostringstream out;
    JpegWriteSequencer q;
    uint32_t needed = 0, written = 0;
    ASSERT_EQ(q.open(settings(8, 8, 0), &out, needed), 0u);
    std::vector<uint8_t> memory(needed);
    ASSERT_EQ(q.start(memory.data(), needed), 0u);
    const std::string text(300, 't');
    ASSERT_EQ(q.writeMarker(text.data(), 300), 0u);
    std::vector<uint8_t> lines(64, 0);
    ASSERT_EQ(q.writeLines(lines.data(), 8, written), 2u);
    ASSERT_EQ(q.finish(written), 0u);
    const std::string jpeg = out.str();
    // SOI, then the 18-byte JFIF APP0, then APP15.
    ASSERT_GT(jpeg.size(), 20u + 320u);
    // The two bytes after the marker code hold the segment length, which counts itself: 2 + 8 for
    // the identifier + 300 of text = 310 = 0x0136. The text therefore starts at 20 + 4 + 8 = 32
    // and the next marker at 332.
    EXPECT_EQ(jpeg.substr(20, 4), std::string("\xFF\xEF\x01\x36", 4)); // 310
    EXPECT_EQ(jpeg.substr(24, 8), std::string("QEL-PLT\0", 8));
    EXPECT_EQ(jpeg.substr(32, 300), text);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[332]), 0xFF);

    JpegWriteSequencer tooLong;
    ASSERT_EQ(tooLong.open(settings(8, 8, 0), &out, needed), 0u);
    // The block of the first sequencer can be used again, because that image is finished and the
    // settings, and so the need, are the same.
    ASSERT_EQ(tooLong.start(memory.data(), needed), 0u);
    // 65526 + 8 + 2 = 65536, one more than the 16-bit segment length can hold.
    const std::string huge(65526, 'h');
    EXPECT_EQ(tooLong.writeMarker(huge.data(), 65526), 512u);
}

// Height 0: the frame header carries 65500 until finish writes the real line count; 20 grey lines
// are completed to 24 with copies of the last line.
TEST(JpegStreamWriter, DeferredHeightIsWrittenAtFinish)
{
    struct Row {
        int type, width, lines, perCall;
    };
    // The rows cover calls that do not divide the height (7, 7 and 6 lines), a single call for the
    // whole image, and a height of 16 that is already a multiple of 8 and needs no completion.
    const Row rows[] = { { 0, 37, 20, 7 }, { 1, 21, 33, 33 }, { 0, 16, 16, 16 } };
    for (const Row& row : rows) {
        JpegEncodeSettings s = settings(row.width, 0, row.type);
        s.quality = 95;
        s.bufferSize = 1024;
        // The height lies in the header, ahead of the image data, so finish has to go back in the
        // stream to write it; this needs a stream that can seek.
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        out.write("prefix", 6); // the image need not start at offset 0
        JpegWriteSequencer q;
        uint32_t needed = 0, written = 0;
        ASSERT_EQ(q.open(s, &out, needed), 0u);
        std::vector<uint8_t> memory(needed);
        ASSERT_EQ(q.start(memory.data(), needed), 0u);
        std::vector<uint8_t> image(size_t(s.lineStride) * row.lines);
        // A smooth ramp keeps JPEG's loss small. The largest value, in the 63-byte lines of the
        // second row, is 62 * 2 + 32 * 3 = 220, so no byte wraps round and makes a sharp edge.
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>((i % size_t(s.lineStride)) * 2 + (i / size_t(s.lineStride)) * 3);
        for (int y = 0; y < row.lines; y += row.perCall) {
            const int n = std::min(row.perCall, row.lines - y);
            ASSERT_EQ(q.writeLines(image.data() + size_t(y) * s.lineStride, n, written), 2u);
        }
        ASSERT_EQ(q.finish(written), 0u);
        const std::string path = writeTemp("deferred.jpg", out.str().substr(6));
        const auto [status, verbose] = run("djpeg -verbose -outfile /dev/null " + path);
        EXPECT_NE(verbose.find("height=" + std::to_string(row.lines)), std::string::npos) << verbose;
        const auto [header, pixels] = decodeJpeg(path);
        ASSERT_EQ(pixels.size(), image.size()) << header;
        int worst = 0;
        for (size_t i = 0; i < image.size(); ++i)
            worst = std::max(worst, std::abs(int(pixels[i]) - int(image[i])));
        EXPECT_LE(worst, 24) << row.type;
    }
}

// Baseline and progressive grey and RGB images, written in calls of any size, decode with djpeg
// to their lines within JPEG's loss, and the file carries the quality the writer was set to.
TEST(JpegStreamWriter, ImagesDecodeWithDjpeg)
{
    struct Row {
        int type, progressive, quality, perCall;
    };
    // The 64-line call exceeds the height of 41, so the loop below cuts it to one call with the
    // whole image. With 7 lines per batch, neither the calls nor the height fall on batch
    // boundaries.
    const Row rows[] = { { 0, 0, 90, 5 }, { 0, 1, 90, 64 }, { 1, 0, 95, 13 }, { 1, 1, 95, 1 } };
    const int width = 53, height = 41;
    for (const Row& row : rows) {
        JpegEncodeSettings s = settings(width, height, row.type);
        s.progressive = row.progressive;
        s.quality = row.quality;
        s.linesPerBatch = 7;
        std::ostringstream out;
        JpegWriteSequencer q;
        uint32_t needed = 0, written = 0, total = 0;
        ASSERT_EQ(q.open(s, &out, needed), 0u);
        std::vector<uint8_t> memory(needed);
        ASSERT_EQ(q.start(memory.data(), needed), 0u);
        std::vector<uint8_t> image(size_t(s.lineStride) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < s.lineStride; ++x) {
                const int components = row.type == 0 ? 1 : 3, pixel = x / components, channel = x % components;
                // The largest value is 20 + 104 + 80 + 20 = 224 for RGB, so the ramp stays within
                // a byte.
                image[size_t(y) * s.lineStride + x] = static_cast<uint8_t>(20 + pixel * 2 + y * 2 + channel * 10);
            }
        for (int y = 0; y < height; y += row.perCall) {
            ASSERT_EQ(q.writeLines(image.data() + size_t(y) * s.lineStride, std::min(row.perCall, height - y), written),
                2u);
            total += written;
        }
        ASSERT_EQ(q.finish(written), 0u);
        // finish reports the bytes it flushes itself. start has no byte count to return, so the
        // file header must be counted in one of these calls for the sum to match the stream.
        total += written;
        EXPECT_EQ(total, out.str().size()) << "bytes reported";
        const std::string path = writeTemp("decoded.jpg", out.str());
        const auto [status, verbose] = run("djpeg -verbose -outfile /dev/null " + path + " 2>&1");
        // 0xc2 is the frame marker of progressive JPEG. djpeg writes this trace to standard error,
        // hence the redirection in the command.
        EXPECT_EQ(verbose.find("Start Of Frame 0xc2") != std::string::npos, row.progressive == 1) << verbose;
        const auto [header, pixels] = decodeJpeg(path);
        ASSERT_EQ(pixels.size(), image.size()) << header;
        int worst = 0;
        for (size_t i = 0; i < image.size(); ++i)
            worst = std::max(worst, std::abs(int(pixels[i]) - int(image[i])));
        EXPECT_LE(worst, 12) << row.type << " " << row.progressive;
        // identify estimates the quality from the quantization tables in the file, so this checks
        // the tables that were written and not a stored number.
        const auto [st, identified] = run("identify -format '%Q' " + path);
        EXPECT_EQ(identified, std::to_string(row.quality));
    }
}

// The sequencer keeps its writer for the next image: two deferred-height images written one after
// the other into one stream each carry their own height and decode.
TEST(JpegStreamWriter, OneSequencerWritesImageAfterImage)
{
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    JpegWriteSequencer q;
    struct Image {
        int type, width, lines;
    };
    const Image images[] = { { 0, 24, 20 }, { 1, 17, 33 } };
    std::vector<size_t> ends;
    for (const Image& im : images) {
        JpegEncodeSettings s = settings(im.width, 0, im.type);
        uint32_t needed = 0, written = 0;
        ASSERT_EQ(q.open(s, &out, needed), 0u);
        // The working memory dies with each pass, so after finish the sequencer must not use the
        // block of the image before.
        std::vector<uint8_t> memory(needed);
        ASSERT_EQ(q.start(memory.data(), needed), 0u);
        std::vector<uint8_t> lines(size_t(s.lineStride) * im.lines, 0x80);
        ASSERT_EQ(q.writeLines(lines.data(), im.lines, written), 2u);
        ASSERT_EQ(q.finish(written), 0u);
        ASSERT_EQ(q.state(), JpegWriteSequencer::kIdle);
        ends.push_back(out.str().size());
    }
    // The images are cut apart after both are written. A second finish that patched its height at
    // the start of the stream instead of at its own image would spoil the first one and show here.
    const std::string all = out.str();
    for (size_t i = 0; i < ends.size(); ++i) {
        const size_t from = i ? ends[i - 1] : 0;
        const std::string path = writeTemp("image" + std::to_string(i) + ".jpg", all.substr(from, ends[i] - from));
        const auto [status, verbose] = run("djpeg -verbose -outfile /dev/null " + path + " 2>&1");
        EXPECT_EQ(status, 0) << verbose;
        EXPECT_NE(verbose.find("width=" + std::to_string(images[i].width) + ", height=" + std::to_string(images[i].lines)),
            std::string::npos)
            << verbose;
    }
}

TEST(JpegStreamWriter, FailingStream)
{
    // With a 1024-byte output buffer the first flush fits into the 1500 bytes and the second is
    // cut short, so the stream fails in the middle of the lines.
    FailingBuf buffer(1500);
    std::ostream out(&buffer);
    JpegEncodeSettings s = settings(256, 64, 1);
    s.bufferSize = 1024;
    s.quality = 100;
    s.linesPerBatch = 8;
    JpegWriteSequencer q;
    uint32_t needed = 0, written = 0;
    ASSERT_EQ(q.open(s, &out, needed), 0u);
    std::vector<uint8_t> memory(needed);
    ASSERT_EQ(q.start(memory.data(), needed), 0u);
    std::vector<uint8_t> noise(size_t(s.lineStride) * 64);
    uint32_t x = 7;
    // The comma first advances the generator, whose unsigned arithmetic wraps, and then takes bits
    // 16 to 23, as the low bits of such a generator repeat quickly. Noise at quality 100 hardly
    // compresses, so 49152 bytes of it far exceed the stream's limit.
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(x = x * 1103515245 + 12345, x >> 16);
    EXPECT_EQ(q.writeLines(noise.data(), 64, written), 1u);
    // The state is a set of bits, hence the masks. A failed write does not return the sequencer to
    // idle: lines and finish are still allowed, and a further writeLines reports the failure
    // again.
    EXPECT_EQ(q.state() & JpegWriteSequencer::kLinesAllowed, JpegWriteSequencer::kLinesAllowed);
    EXPECT_EQ(q.state() & JpegWriteSequencer::kFinishAllowed, JpegWriteSequencer::kFinishAllowed);
    EXPECT_EQ(q.writeLines(noise.data(), 64, written), 1u);

    // A small image stays in the buffer until finish, which meets the failed stream.
    FailingBuf dead(0);
    std::ostream deadOut(&dead);
    JpegWriteSequencer small;
    ASSERT_EQ(small.open(settings(8, 8, 0), &deadOut, needed), 0u);
    memory.assign(needed, 0);
    ASSERT_EQ(small.start(memory.data(), needed), 0u);
    EXPECT_EQ(small.writeLines(noise.data(), 8, written), 2u);
    EXPECT_EQ(small.finish(written), 1u);
    EXPECT_EQ(small.state() & JpegWriteSequencer::kFinishAllowed, JpegWriteSequencer::kFinishAllowed);
}

TEST(ScanTags, DefaultsSettersAndText)
{
    ScanTagList list = ScanTagList::makeDefault();
    // Each line is name, type, length of the value in characters, and value; an empty string has
    // length 0.
    const std::string start =
        "QelScanTagsVersion:Integer:1:2\nScanTagVersion:Integer:1:0\nScanTagScannerModel:String:0:\n";
    EXPECT_EQ(list.serialize().substr(0, start.size()), start);
    // A setter answers 0 and changes nothing when the tag has the other type, when the name
    // differs in case, or when there is no such tag.
    EXPECT_EQ(list.setString("ScanTagVersion", "x"), 0);
    EXPECT_EQ(list.setInteger("scantagversion", 3), 0);
    EXPECT_EQ(list.setInteger("ScanTagNone", 3), 0);
    EXPECT_EQ(list.tags()[1].value, "0");
    EXPECT_EQ(list.setInteger("ScanTagQualityMode", -1), 1);
    // The sign counts as a character, so -1 has length 2.
    EXPECT_NE(list.serialize().find("\nScanTagQualityMode:Integer:2:-1\n"), std::string::npos);

    ScanDescription d;
    d.version = 0x1C8; // the low byte, 200, unsigned
    // The 0x10000 bit does not reach the tag; 5 is left.
    d.halftoneMethod = 0x10005;
    d.scannerModel = "Model-ABCDEF";
    EXPECT_EQ(list.fillFromScan(d), 1);
    const std::string text = list.serialize();
    EXPECT_NE(text.find("ScanTagVersion:Integer:3:200\n"), std::string::npos);
    EXPECT_NE(text.find("ScanTagHalfToneMethod:Integer:1:5\n"), std::string::npos);
    EXPECT_NE(text.find("ScanTagScannerModel:String:12:Model-ABCDEF\n"), std::string::npos);
    // The smallest int has no positive counterpart, so it cannot simply be negated before its
    // digits are taken. It is written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(integerToDecimal(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(integerToDecimal(1234), "1234");
}

} // namespace
