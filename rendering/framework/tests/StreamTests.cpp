#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plat/test/LockHolder.h"
#include "plat/test/TempRoot.h"
#include "quorb/Exceptions.h"
#include "quorb/io/Streams.h"

namespace {

using namespace quorb;
using namespace quorb::io;
namespace fs = std::filesystem;

struct Releaser {
    void operator()(IObject* object) const { object->release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

class QuorbStreams : public testing::Test {
protected:
    plat::test::TempRoot root;
    fs::path Make(const std::string& name, std::size_t size)
    {
        const fs::path path = root.path() / name;
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i & 0xFF));
        return path;
    }
};

TEST_F(QuorbStreams, EndOfStreamAndSeekFlags)
{
    const fs::path path = Make("a.bin", 100);
    Ref<InputFileStream> in(new (true) InputFileStream(path.c_str(), share_read));
    std::uint8_t bytes[200];
    EXPECT_EQ(in->Read(bytes, 200), 100u);
    EXPECT_FALSE(in->IsEndOfStream());
    EXPECT_EQ(in->Read(bytes, 10), 0u);
    EXPECT_TRUE(in->IsEndOfStream());
    EXPECT_EQ(in->Position(), 100u); // Position leaves the flags alone
    EXPECT_TRUE(in->IsEndOfStream());
    EXPECT_EQ(in->Seek(0, ISeekable::origin_begin), 0u);
    EXPECT_FALSE(in->IsEndOfStream());
    EXPECT_EQ(in->Seek(0, ISeekable::origin_end), 100u);
    EXPECT_TRUE(in->IsEndOfStream());
    EXPECT_FALSE(in->IsBad());
    EXPECT_EQ(in->Seek(-1, ISeekable::origin_end), 99u);
    EXPECT_FALSE(in->IsEndOfStream());
    // A seek before the start fails: error flag, then an IOException.
    EXPECT_THROW(in->Seek(-1000, ISeekable::origin_current), io::IIOException);
    EXPECT_TRUE(in->IsBad());
    EXPECT_EQ(in->Seek(5, static_cast<ISeekable::seek_origin_type>(9)), 104u); // as current
    EXPECT_FALSE(in->IsBad());
}

TEST_F(QuorbStreams, AvailableSkipMarkReset)
{
    const fs::path path = Make("a.bin", 100);
    Ref<InputFileStream> in(new (true) InputFileStream(path.c_str(), share_read));
    in->Seek(5, ISeekable::origin_begin);
    EXPECT_EQ(in->Skip(10), 10u);
    EXPECT_EQ(in->Position(), 15u);
    EXPECT_EQ(in->Available(), 85u);
    in->Seek(40, ISeekable::origin_begin);
    in->Mark(0);
    std::uint8_t bytes[20];
    in->Read(bytes, 20);
    EXPECT_EQ(bytes[0], 40);
    in->Reset();
    EXPECT_EQ(in->Position(), 40u);
    EXPECT_TRUE(in->IsMarkSupported());
    in->Seek(200, ISeekable::origin_begin);
    EXPECT_EQ(in->Available(), 0u);
    try {
        in->Read(bytes, 0);
        ADD_FAILURE();
    } catch (const IArgumentException& error) {
        EXPECT_STREQ(error.ArgumentName(), "count");
        EXPECT_STREQ(error.Message(), "Read count is 0");
    }
    EXPECT_THROW(in->Read(qel_array_type<void> { bytes, 0 }), IArgumentException);
}

TEST_F(QuorbStreams, AvailableIsCappedAt32Bits)
{
    const fs::path path = root.path() / "big.bin";
    std::ofstream(path).close();
    fs::resize_file(path, std::uint64_t { 5 } << 30);
    Ref<InputFileStream> in(new (true) InputFileStream(path.c_str(), share_read));
    EXPECT_EQ(in->Length(), std::uint64_t { 5 } << 30);
    EXPECT_EQ(in->Available(), 4294967295u);
}

TEST_F(QuorbStreams, ReadingIntoAndWritingFromBuffers)
{
    const fs::path path = Make("a.bin", 100);
    Ref<InputFileStream> in(new (true) InputFileStream(path.c_str(), share_read));
    std::uint8_t storage[64] = {};
    nio::ByteBuffer buffer(storage, 64);
    buffer.Position(16);
    EXPECT_EQ(in->Read(buffer, 100), 48u);
    EXPECT_EQ(buffer.Position(), 16u);
    EXPECT_EQ(buffer.Limit(), 64u);
    EXPECT_EQ(storage[16], 0);
    EXPECT_EQ(storage[17], 1);
    // At the end nothing is read: the limit meets the position, which stays.
    in->Seek(0, ISeekable::origin_end);
    buffer.Clear();
    buffer.Position(8);
    EXPECT_EQ(in->Read(buffer, 10), 0u);
    EXPECT_EQ(buffer.Limit(), 8u);
    EXPECT_EQ(buffer.Position(), 8u);

    const fs::path outPath = root.path() / "out.bin";
    Ref<OutputFileStream> out(new (true) OutputFileStream(outPath.c_str(), mode_create, share_none));
    std::uint8_t source[40];
    for (int i = 0; i < 40; ++i)
        source[i] = static_cast<std::uint8_t>(i);
    nio::ByteBuffer from(source, 40);
    from.Position(10);
    EXPECT_EQ(out->Write(from, 100), 30u);
    EXPECT_EQ(from.Position(), 40u);
    out->Flush();
    EXPECT_EQ(out->Length(), 30u);
}

TEST_F(QuorbStreams, OutputModes)
{
    const fs::path path = Make("a.bin", 10);
    struct Row {
        int mode;
        bool exists;
        bool opens;
        std::uint64_t startsAt;
        std::uint64_t lengthAfter;
    };
    const Row rows[] = {
        { mode_create, true, true, 0, 0 },
        { mode_create_new, true, false, 0, 10 },
        { mode_create_new, false, true, 0, 0 },
        { mode_open, false, false, 0, 0 },
        { mode_open, true, true, 0, 10 },
        { mode_open_or_create, false, true, 0, 0 },
        { mode_append, true, true, 10, 10 },
        { mode_truncate, true, true, 0, 0 },
        { mode_truncate, false, false, 0, 0 },
        { 42, false, true, 0, 0 },
        { 42, true, true, 0, 10 },
    };
    for (const Row& row : rows) {
        fs::remove(path);
        if (row.exists)
            Make("a.bin", 10);
        try {
            Ref<OutputFileStream> out(new (true) OutputFileStream(path.c_str(),
                static_cast<file_mode_type>(row.mode), share_none));
            EXPECT_TRUE(row.opens) << row.mode;
            EXPECT_EQ(out->Position(), row.startsAt) << row.mode;
            EXPECT_EQ(out->Length(), row.lengthAfter) << row.mode;
        } catch (const io::IIOException&) {
            EXPECT_FALSE(row.opens) << row.mode << " " << row.exists;
        }
    }
}

TEST_F(QuorbStreams, FailuresAndClosedStreams)
{
    const fs::path missing = root.path() / "missing.bin";
    try {
        InputFileStream in(missing.c_str(), share_read);
        ADD_FAILURE();
    } catch (const io::IOException& error) {
        EXPECT_EQ(error.SystemError(), 2);
        EXPECT_STREQ(error.Message(), "The system cannot find the file specified.\r\n");
    }
    const fs::path path = Make("a.bin", 10);
    Ref<InputFileStream> in(new (true) InputFileStream(path.c_str(), share_read));
    in->Close();
    in->Close();
    std::uint8_t byte;
    EXPECT_THROW(in->Read(&byte, 1), IObjectDisposedException);
    EXPECT_TRUE(in->IsBad());

    // No sharing: a holder of the lock keeps the stream out, and the stream keeps others out.
    {
        testing_support::LockHolder holder(path);
        try {
            InputFileStream locked(path.c_str(), share_none);
            ADD_FAILURE();
        } catch (const io::IOException& error) {
            EXPECT_EQ(error.SystemError(), 32);
        }
    }
    InputFileStream exclusive(path.c_str(), share_none);
    EXPECT_NE(plat::test::RunShell("flock -n -s " + Quote(path) + " true"), 0);
}

TEST_F(QuorbStreams, Utf8PathsOpen)
{
    const fs::path path = Make("d\xC3\xA9j\xC3\xA0 vu.bin", 3);
    InputFileStream in(path.c_str(), share_read);
    EXPECT_EQ(in.Length(), 3u);
    OutputFileStream out((root.path() / "\xE2\x82\xAC.bin").c_str(), mode_create, share_none);
    EXPECT_EQ(out.Write("abc", 3), 3u);
    EXPECT_TRUE(fs::exists(root.path() / "\xE2\x82\xAC.bin"));
}

// The reader of page files.
class QuorbBuffered : public QuorbStreams { };

TEST_F(QuorbBuffered, SmallFileInOneBlock)
{
    const fs::path path = Make("ten.bin", 10);
    Ref<BufferedInputFileStream> in(new (true) BufferedInputFileStream(path.c_str(), 4096));
    std::uint8_t bytes[100];
    EXPECT_EQ(in->Read(bytes, 4), 4u);
    EXPECT_EQ(in->Position(), 4u);
    EXPECT_EQ(in->Available(), 6u);
    EXPECT_EQ(in->Read(bytes, 100), 6u);
    EXPECT_EQ(bytes[5], 9);
    EXPECT_EQ(in->Read(bytes, 100), 0u);
    EXPECT_TRUE(in->IsEndOfStream());
    EXPECT_EQ(in->Length(), 10u);
}

TEST_F(QuorbBuffered, LargeReadsBypassTheBuffer)
{
    const fs::path path = Make("ten.bin", 10);
    Ref<BufferedInputFileStream> in(new (true) BufferedInputFileStream(path.c_str(), 4));
    std::uint8_t bytes[10] = {};
    EXPECT_EQ(in->Read(bytes, 7), 7u);
    EXPECT_EQ(bytes[6], 6);
    EXPECT_EQ(in->Position(), 7u);
    EXPECT_EQ(in->Available(), 3u);
    EXPECT_EQ(in->Read(bytes, 3), 3u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[2], 9);
}

TEST_F(QuorbBuffered, SeeksInsideAndOutsideTheBlock)
{
    const fs::path path = Make("big.bin", 1000);
    Ref<BufferedInputFileStream> in(new (true) BufferedInputFileStream(path.c_str(), 16));
    std::uint8_t bytes[4] = {};
    in->Read(bytes, 4);
    EXPECT_EQ(in->Seek(-2, ISeekable::origin_current), 2u);
    in->Read(bytes, 2);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 3);
    // Beyond the block: the file moves.
    EXPECT_EQ(in->Seek(500, ISeekable::origin_begin), 500u);
    EXPECT_EQ(in->Position(), 500u);
    // The old block is not reused: this goes to the file as well.
    EXPECT_EQ(in->Seek(-2, ISeekable::origin_current), 498u);
    in->Read(bytes, 2);
    EXPECT_EQ(bytes[0], 498 & 0xFF);
    EXPECT_EQ(bytes[1], 499 & 0xFF);
    EXPECT_EQ(in->Seek(100, ISeekable::origin_current), 600u);
    in->Read(bytes, 1);
    EXPECT_EQ(bytes[0], 600 & 0xFF);
    EXPECT_EQ(in->Seek(-10, ISeekable::origin_end), 990u);
    in->Read(bytes, 1);
    EXPECT_EQ(bytes[0], 990 & 0xFF);
}

TEST_F(QuorbBuffered, RefusalsAndClose)
{
    const fs::path path = Make("ten.bin", 10);
    struct Row {
        const char* path;
        std::uint64_t size;
        const char* message;
    };
    for (const Row& row : { Row { nullptr, 0, "[BufferedInputFileStream] 'filePath' parameter is null!." },
             Row { path.c_str(), 0, "[BufferedInputFileStream] 'buffSize' parameter is null!." } }) {
        try {
            BufferedInputFileStream in(row.path, row.size);
            ADD_FAILURE();
        } catch (const io::IOException& error) {
            EXPECT_STREQ(error.Message(), row.message);
        }
    }
    Ref<BufferedInputFileStream> in(new (true) BufferedInputFileStream(path.c_str(), 4096));
    EXPECT_FALSE(in->IsMarkSupported());
    std::uint8_t byte = 0;
    const auto message = [](auto call) {
        try {
            call();
        } catch (const io::IOException& error) {
            return std::string(error.Message());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { in->Mark(1); }), "BufferedInputFileStream::Mark() not implemented.");
    EXPECT_EQ(message([&] { in->Reset(); }), "BufferedInputFileStream::Reset() not implemented.");
    EXPECT_EQ(message([&] { in->Skip(1); }), "BufferedInputFileStream::Skip() not implemented.");
    EXPECT_EQ(message([&] { in->Read(nullptr, 1); }), "BufferedInputFileStream::Read - Output buffer is null.");
    EXPECT_EQ(message([&] { in->Read(&byte, 0); }), "BufferedInputFileStream::Read - Number of bytes to read is 0.");
    // The page file is held without sharing.
    EXPECT_NE(plat::test::RunShell("flock -n -s " + Quote(path) + " true"), 0);
    in->Close();
    in->Close();
    EXPECT_TRUE(in->IsBad());
    EXPECT_EQ(in->Length(), 0u);
    EXPECT_EQ(message([&] { in->Read(&byte, 1); }), "BufferedInputFileStream::Read - File is closed.");
    EXPECT_EQ(message([&] { in->Position(); }), "BufferedInputFileStream::Position() - File is closed.");
    EXPECT_EQ(plat::test::RunShell("flock -n -x " + Quote(path) + " true"), 0);
}

TEST_F(QuorbBuffered, ReadsTheFileAsCmpSeesIt)
{
    const fs::path path = root.path() / "page.bin";
    std::vector<char> bytes(200000);
    std::mt19937 random(3);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // One byte at a time as the decoder does, with short steps back and forward over blocks.
    Ref<BufferedInputFileStream> in(new (true) BufferedInputFileStream(path.c_str(), 4096));
    const fs::path copy = root.path() / "copy.bin";
    std::ofstream out(copy, std::ios::binary);
    std::vector<char> chunk(9000);
    std::uint32_t step = 1;
    for (;;) {
        if (step % 7 == 0) {
            const std::uint64_t here = in->Position();
            in->Seek(-16, ISeekable::origin_current);
            in->Seek(static_cast<std::int64_t>(here), ISeekable::origin_begin);
        }
        const std::uint32_t count = step % 5 == 0 ? 9000 : step % 3;
        const std::uint32_t read = in->Read(chunk.data(), count ? count : 1);
        if (read == 0)
            break;
        out.write(chunk.data(), read);
        ++step;
    }
    out.close();
    EXPECT_EQ(plat::test::RunShell("cmp " + Quote(path) + " " + Quote(copy)), 0);
}

} // namespace
