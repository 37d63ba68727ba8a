#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "quorb/Exceptions.h"
#include "quorb/nio/Buffers.h"

namespace {

using namespace quorb;
using nio::ByteBuffer;

TEST(QuorbBuffers, NewBufferAndOverflow)
{
    std::uint8_t storage[16] = {};
    ByteBuffer buffer(storage, 16);
    EXPECT_EQ(buffer.Position(), 0u);
    EXPECT_EQ(buffer.Limit(), 16u);
    EXPECT_EQ(buffer.Remaining(), 16u);
    try {
        buffer.Reset();
        ADD_FAILURE();
    } catch (const nio::IInvalidMarkException& error) {
        EXPECT_STREQ(error.Message(), "Reset error!");
    }
    const std::uint8_t bytes[17] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 };
    buffer.Put(bytes, 16);
    EXPECT_EQ(buffer.Position(), 16u);
    EXPECT_EQ(buffer.Remaining(), 0u);
    try {
        buffer.Put(bytes, 1);
        ADD_FAILURE();
    } catch (const nio::IBufferOverflowException& error) {
        EXPECT_STREQ(error.Message(), "Put error!");
    }
    EXPECT_EQ(buffer.Position(), 16u);
    EXPECT_EQ(std::memcmp(storage, bytes, 16), 0);
}

TEST(QuorbBuffers, CursorRules)
{
    std::uint8_t storage[16] = {};
    ByteBuffer buffer(storage, 16);
    const std::uint8_t ten[10] = { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    buffer.Put(ten, 10).Self();
    buffer.Flip();
    EXPECT_EQ(buffer.Limit(), 10u);
    EXPECT_EQ(buffer.Position(), 0u);
    std::uint8_t out[10] = {};
    buffer.Get(out, 10);
    EXPECT_EQ(buffer.Position(), 10u);
    EXPECT_EQ(std::memcmp(out, ten, 10), 0);
    EXPECT_THROW(buffer.Get(out, 1), nio::IBufferUnderflowException);

    struct Row {
        std::uint64_t position;
        std::uint64_t newLimit;
        std::uint64_t expectedPosition;
    };
    for (const Row& row : { Row { 12, 8, 0 }, Row { 5, 8, 5 }, Row { 8, 8, 0 } }) {
        buffer.Clear();
        buffer.Position(row.position);
        buffer.Limit(row.newLimit);
        EXPECT_EQ(buffer.Position(), row.expectedPosition) << row.position;
    }
    buffer.Clear();
    try {
        buffer.Limit(17);
        ADD_FAILURE();
    } catch (const IArgumentException& error) {
        EXPECT_STREQ(error.ArgumentName(), "newlimit");
    }
    buffer.Position(16);
    try {
        buffer.Position(17);
        ADD_FAILURE();
    } catch (const IArgumentException& error) {
        EXPECT_STREQ(error.ArgumentName(), "newposition");
    }
    buffer.Position(4).Mark();
    buffer.Clear();
    buffer.Reset();
    EXPECT_EQ(buffer.Position(), 4u);
    buffer.Rewind();
    EXPECT_THROW(buffer.Reset(), nio::IInvalidMarkException);

    buffer.Limit(16);
    EXPECT_EQ(buffer.Get(std::uint64_t { 0 }), 9);
    buffer.Put(std::uint64_t { 15 }, std::uint8_t { 0xAB });
    EXPECT_EQ(storage[15], 0xAB);
    try {
        buffer.Get(std::uint64_t { 16 });
        ADD_FAILURE();
    } catch (const IArgumentOutOfRangeException& error) {
        EXPECT_STREQ(error.ArgumentName(), "index");
    }
}

TEST(QuorbBuffers, PutFromAnotherBuffer)
{
    std::uint8_t a[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::uint8_t b[4] = {};
    ByteBuffer source(a, 8);
    ByteBuffer target(b, 4);
    source.Position(2);
    target.Put(source, 3);
    EXPECT_EQ(source.Position(), 5u);
    EXPECT_EQ(target.Position(), 3u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[2], 5);
    // Source short: underflow; target short: overflow; nothing moves.
    EXPECT_THROW(target.Put(source, 4), nio::IBufferUnderflowException);
    EXPECT_THROW(target.Put(source, 2), nio::IBufferOverflowException);
    EXPECT_EQ(source.Position(), 5u);
    EXPECT_EQ(target.Position(), 3u);
}

// Storage that cannot be written: read-only memory, and a shared file mapping whose file was cut
// short under it (a write there would raise SIGBUS). Every Put is refused with the protected-buffer
// error and leaves both positions where they were.
TEST(QuorbBuffers, PutIntoProtectedStorageIsRefused)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    struct Storage {
        const char* what;
        std::function<void*()> map;
    };
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    const Storage kinds[] = {
        { "read-only memory", [page] { return ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); } },
        { "file cut short under a shared view",
            [page, fd]() -> void* {
                if (::ftruncate(fd, page) != 0)
                    return MAP_FAILED;
                void* view = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                if (::ftruncate(fd, 0) != 0)
                    return MAP_FAILED;
                return view;
            } },
    };
    std::uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    for (const Storage& kind : kinds) {
        SCOPED_TRACE(kind.what);
        void* storage = kind.map();
        ASSERT_NE(storage, MAP_FAILED);
        ByteBuffer target(storage, static_cast<std::uint64_t>(page));
        target.Position(4);
        ByteBuffer source(bytes, 8);
        source.Position(1);
        const std::function<void()> puts[] = {
            [&] { target.Put(bytes, 8); },
            [&] { target.Put(source, 5); },
            [&] { target.Put(std::uint64_t { 0 }, std::uint8_t { 9 }); },
        };
        for (const auto& put : puts) {
            try {
                put();
                ADD_FAILURE() << "written";
            } catch (const IInvalidOperationException& error) {
                EXPECT_STREQ(error.Message(), "Cannot write in protected buffer!");
            }
            EXPECT_EQ(target.Position(), 4u);
            EXPECT_EQ(source.Position(), 1u);
        }
        ::munmap(storage, page);
    }
    std::fclose(file);
}

// Where process_vm_writev is not allowed (a seccomp profile answering EPERM), writes still go
// through the kernel: a protected page is refused, a writable one gets every byte. Runs in a child,
// which exits 0 only when every case held and dies by the signal if a write reaches the page.
TEST(QuorbBuffers, PutIntoProtectedStorageIsRefusedWithoutProcessVmWrite)
{
    const auto child = [] {
        sock_filter program[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_process_vm_writev, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog filter { static_cast<unsigned short>(std::size(program)), program };
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            ::_exit(2);
        const long page = ::sysconf(_SC_PAGESIZE);
        void* readOnly = ::mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (readOnly == MAP_FAILED)
            ::_exit(3);
        std::uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
        ByteBuffer target(readOnly, static_cast<std::uint64_t>(page));
        target.Position(4);
        int faults = 0;
        try {
            target.Put(bytes, 8);
            ++faults;
        } catch (const IInvalidOperationException& error) {
            faults += std::strcmp(error.Message(), "Cannot write in protected buffer!") != 0;
        }
        faults += target.Position() != 4u;
        std::vector<std::uint8_t> storage(3 * 4096 + 5);
        ByteBuffer writable(storage.data(), storage.size());
        std::vector<std::uint8_t> source(storage.size() - 2);
        for (std::size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<std::uint8_t>(i * 7);
        writable.Put(std::uint64_t { 0 }, std::uint8_t { 9 });
        writable.Position(2);
        writable.Put(source.data(), source.size());
        faults += storage[0] != 9 || std::memcmp(storage.data() + 2, source.data(), source.size()) != 0;
        faults += writable.Position() != storage.size();
        ::_exit(faults == 0 ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

class CountingDeletor : public virtual deletion::IDeletor {
public:
    int deletes { 0 };
    void Delete(void*) override { ++deletes; }
};

TEST(QuorbBuffers, CopiesShareAReferenceCountedDeleter)
{
    auto* deleter = new (true) CountingDeletor;
    std::uint8_t storage[4] = {};
    {
        ByteBuffer first(storage, 4, deleter);
        EXPECT_EQ(deleter->duplicate(), 3); // creator, buffer, this probe
        deleter->release();
        {
            ByteBuffer copy(first);
            EXPECT_EQ(deleter->duplicate(), 4);
            deleter->release();
        }
        EXPECT_EQ(deleter->deletes, 1);
    }
    EXPECT_EQ(deleter->deletes, 2);
    EXPECT_EQ(deleter->release(), 0);

    // A deleter that is not self-managed is told but not counted.
    CountingDeletor onStack;
    {
        ByteBuffer buffer(storage, 4, &onStack);
        ByteBuffer copy(buffer);
    }
    EXPECT_EQ(onStack.deletes, 2);
    EXPECT_EQ(onStack.duplicate(), 2);
}

} // namespace
