#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plat/FileMapping.h"
#include "plat/test/LockHolder.h"
#include "plat/test/TempRoot.h"
#include "quorb/Exceptions.h"
#include "quorb/io/File.h"
#include "quorb/io/Streams.h"

namespace {

using namespace quorb;
namespace fs = std::filesystem;

struct Releaser {
    void operator()(IObject* object) const { object->release(); }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
        static_cast<std::streamsize>(bytes.size()));
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

class QuorbMappedFile : public testing::Test {
protected:
    plat::test::TempRoot root;
    fs::path path = root.path() / "scratch.bin";
};

TEST_F(QuorbMappedFile, CreatesTheFileAndDeletesIt)
{
    {
        io::File file(path.c_str(), 100000);
        EXPECT_EQ(fs::file_size(path), 100000u);
        EXPECT_EQ(file.GetFileSize(), 100000u);
        EXPECT_EQ(&file.Self(), &file);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(QuorbMappedFile, RefusedSizesLeaveNoFile)
{
    struct Row {
        std::uint64_t size;
        const char* message;
    };
    const Row rows[] = {
        { std::uint64_t { 1 } << 31, "SetFilePointer failed!" },
        // Low 32 bits 100: must not become a 100-byte file.
        { (std::uint64_t { 1 } << 32) + 100, "SetFilePointer failed!" },
        { 0, "CreateFileMapping failed!" },
    };
    for (const Row& row : rows) {
        try {
            io::File file(path.c_str(), row.size);
            ADD_FAILURE() << row.size;
        } catch (const ISystemException& error) {
            EXPECT_STREQ(error.Message(), row.message) << row.size;
        }
        EXPECT_FALSE(fs::exists(path)) << row.size;
    }
    EXPECT_THROW(io::File(nullptr, 10), ISystemException);
}

TEST_F(QuorbMappedFile, ViewsStartOnTheSystemGranularity)
{
    // The allocation granularity of the platform's mappings: a view at 70000 starts at 65536.
    plat::SYSTEM_INFO info;
    plat::GetSystemInfo(&info);
    EXPECT_EQ(io::File::Granularity(), info.dwAllocationGranularity);
    EXPECT_EQ(io::File::Granularity(), 65536u);
    io::File file(path.c_str(), 100000);
    const std::uint64_t offset = 70000;
    Ref<io::IMappedBuffer> view(file.Map(io::IFile::map_write, offset, 100));
    EXPECT_EQ(view->Capacity(), 100u);
    EXPECT_EQ(view->Position(), 0u);
    view->Put(std::uint64_t { 0 }, std::uint8_t { 0x5A });
    view->Put(std::uint64_t { 99 }, std::uint8_t { 0xA5 });
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    EXPECT_EQ(in.get(), 0x5A);
    in.seekg(static_cast<std::streamoff>(offset + 99));
    EXPECT_EQ(in.get(), 0xA5);
    EXPECT_EQ(&view->Self(), view.get());
    // Views of one range share their bytes.
    Ref<io::IMappedBuffer> second(file.Map(io::IFile::map_read, offset, 100));
    EXPECT_EQ(second->Get(std::uint64_t { 0 }), 0x5A);
}

TEST_F(QuorbMappedFile, ReadOnlyViewsRefuseWritesByTheirFlag)
{
    io::File file(path.c_str(), 4096 * 3);
    for (int mode : { io::IFile::map_read, io::IFile::map_copy }) {
        Ref<io::IMappedBuffer> view(file.Map(mode, 10, 16));
        const std::uint8_t byte = 1;
        try {
            view->Put(&byte, 1);
            ADD_FAILURE() << mode;
        } catch (const IInvalidOperationException& error) {
            EXPECT_STREQ(error.Message(), "Invalid write on read-only memory");
        }
        EXPECT_THROW(view->Put(std::uint64_t { 0 }, byte), IInvalidOperationException);
        EXPECT_EQ(view->Position(), 0u);
        EXPECT_EQ(view->Get(std::uint64_t { 3 }), 0);
    }
    try {
        file.Map(7, 0, 16);
        ADD_FAILURE();
    } catch (const SystemException& error) {
        EXPECT_STREQ(error.Message(), "Required file mapping mode does not exist!");
        EXPECT_EQ(error.SystemError(), -1);
    }
}

TEST_F(QuorbMappedFile, ViewsBeyondTheFileAreRefused)
{
    io::File file(path.c_str(), 100000);
    struct Row {
        std::uint64_t offset;
        std::uint32_t length;
        bool accepted;
    };
    const Row rows[] = {
        { 99900, 100, true },
        { 0, 100000, true },
        { 99990, 100, false },
        { 100000, 1, false },
        // 4 GiB + 16: its low 32 bits name a place inside the file.
        { (std::uint64_t { 1 } << 32) + 16, 16, false },
        { ~std::uint64_t { 0 } - 4, 16, false },
    };
    for (const Row& row : rows) {
        if (row.accepted) {
            Ref<io::IMappedBuffer> view(file.Map(io::IFile::map_read, row.offset, row.length));
            EXPECT_EQ(view->Capacity(), row.length);
            continue;
        }
        try {
            Ref<io::IMappedBuffer> view(file.Map(io::IFile::map_read, row.offset, row.length));
            ADD_FAILURE() << row.offset;
        } catch (const ISystemException& error) {
            EXPECT_STREQ(error.Message(), "MapViewOfFile failed!") << row.offset;
        }
    }
}

TEST_F(QuorbMappedFile, ScratchFileMatchesAFileWrittenOtherwise)
{
    const auto bytes = Pattern(300000, 7);
    const fs::path expected = root.path() / "expected.bin";
    WriteFile(expected, bytes);
    io::File file(path.c_str(), bytes.size());
    // Written in uneven views that straddle the granularity.
    std::uint64_t offset = 0;
    for (std::uint32_t length : { 1u, 4095u, 4097u, 70000u, 12345u }) {
        Ref<io::IMappedBuffer> view(file.Map(io::IFile::map_write, offset, length));
        view->Put(bytes.data() + offset, length);
        offset += length;
    }
    Ref<io::IMappedBuffer> rest(file.Map(io::IFile::map_read_write_execute, offset,
        static_cast<std::uint32_t>(bytes.size() - offset)));
    rest->Put(bytes.data() + offset, bytes.size() - offset);
    EXPECT_EQ(plat::test::RunShell("cmp " + Quote(path) + " " + Quote(expected)), 0);
}

TEST_F(QuorbMappedFile, OpenedWithoutSharing)
{
    {
        io::File file(path.c_str(), 4096);
        EXPECT_NE(plat::test::RunShell("flock -n -x " + Quote(path) + " true"), 0);
    }
    std::ofstream(path) << "x";
    testing_support::LockHolder holder(path);
    try {
        io::File file(path.c_str(), 4096);
        ADD_FAILURE();
    } catch (const SystemException& error) {
        EXPECT_STREQ(error.Message(), "Invalid file handle!");
        EXPECT_EQ(error.SystemError(), 32);
    }
}

} // namespace
