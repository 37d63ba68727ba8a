/*
 * Checks ReadFileCarefully against real files in a temporary folder: which files it reads or
 * refuses under given rules, and what it reports when a file changes or the consumer stops the
 * read. The first test runs a table of paths and rules through the form that fills a vector. The
 * second uses the form that hands pieces to a callback, and changes the file from inside that
 * callback, so the change falls in the middle of the read without threads or timing.
 */
#include "plat/CarefulRead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;
using plat::ReadOutcome;
using plat::ReadRules;

namespace {

// GoogleTest makes a new fixture for each test, so the tests don't see each other's files.
class CarefulRead : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& text, fs::perms perms = fs::perms(0644))
    {
        const fs::path path = m_root.path() / name;
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the permissions change.
        std::ofstream(path, std::ios::binary) << text;
        // Set explicitly, because the mode of a new file depends on the umask and the ownerOnly
        // rows need exact bits.
        fs::permissions(path, perms);
        return path;
    }
    plat::test::TempRoot m_root;
};

TEST_F(CarefulRead, WhatIsReadAndWhatIsRefused)
{
    const fs::path plain = Write("plain", "0123456789");
    const fs::path secret = Write("secret", "key", fs::perms(0600));
    fs::create_symlink(plain, m_root.path() / "link");
    fs::create_directory(m_root.path() / "folder");
    ASSERT_EQ(::mkfifo((m_root.path() / "fifo").c_str(), 0600), 0);
    // Shows that following a link doesn't skip the check of the file type: the target is judged,
    // not the link.
    fs::create_symlink(m_root.path() / "fifo", m_root.path() / "fifolink");
    struct Row {
        const char* name;
        fs::path path;
        ReadRules rules;
        ReadOutcome outcome;
        std::string bytes;
    };
    // The plain file has 10 bytes, so a bound of 10 shows that maxBytes is inclusive, and 9 and a
    // minimum of 11 miss by one on either side. Rules that a row doesn't name keep their defaults.
    const Row rows[] = {
        { "a plain file", plain, { .maxBytes = 10 }, ReadOutcome::Read, "0123456789" },
        { "empty allowed", Write("empty", ""), { .maxBytes = 10 }, ReadOutcome::Read, "" },
        { "over the bound", plain, { .maxBytes = 9 }, ReadOutcome::WrongSize, "" },
        { "under the bound", plain, { .maxBytes = 20, .minBytes = 11 }, ReadOutcome::WrongSize, "" },
        { "missing", m_root.path() / "gone", { .maxBytes = 10 }, ReadOutcome::CannotOpen, "" },
        { "a link is not followed", m_root.path() / "link", { .maxBytes = 10 }, ReadOutcome::CannotOpen, "" },
        { "a link followed when asked", m_root.path() / "link", { .maxBytes = 10, .followLinks = true },
            ReadOutcome::Read, "0123456789" },
        { "a link to a FIFO", m_root.path() / "fifolink", { .maxBytes = 10, .followLinks = true },
            ReadOutcome::NotRegular, "" },
        { "a folder", m_root.path() / "folder", { .maxBytes = 10 }, ReadOutcome::NotRegular, "" },
        // Opened without waiting for a writer, then refused.
        { "a FIFO", m_root.path() / "fifo", { .maxBytes = 10 }, ReadOutcome::NotRegular, "" },
        { "a secret others may read", plain, { .maxBytes = 10, .ownerOnly = true }, ReadOutcome::NotOurs, "" },
        { "a secret of ours", secret, { .maxBytes = 10, .ownerOnly = true }, ReadOutcome::Read, "key" },
        { "our own file", plain, { .maxBytes = 10, .usersOwn = true }, ReadOutcome::Read, "0123456789" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with a byte in it, so a row fails if a refused read leaves old content behind or
        // a successful one appends to it.
        std::vector<unsigned char> bytes { 'x' };
        EXPECT_EQ(plat::ReadFileCarefully(row.path, row.rules, bytes), row.outcome);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), row.bytes);
    }
    // Giving a file to another user takes privileges, so this part runs only as root.
    if (::geteuid() == 0) {
        // Another user's file (root can make one) is not ours.
        const fs::path theirs = Write("theirs", "x", fs::perms(0600));
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        std::vector<unsigned char> bytes;
        EXPECT_EQ(plat::ReadFileCarefully(theirs, { .maxBytes = 10, .usersOwn = true }, bytes), ReadOutcome::NotOurs);
    }
}

// The pieces come in order and no larger than asked; a file that grows or shrinks while it is
// read is Changed, and a consumer that refuses stops the read.
TEST_F(CarefulRead, PiecesAndFilesThatChangeMeanwhile)
{
    // 10000 bytes don't divide evenly by 4096, so at least three pieces are needed and one must be
    // shorter than the limit.
    const std::string text(10000, 'a');
    const fs::path path = Write("page", text);
    std::string got;
    std::size_t largest = 0;
    EXPECT_EQ(plat::ReadFileCarefully(path, { .maxBytes = 1 << 20 }, 4096,
                  [&](const unsigned char* data, std::size_t size) {
                      got.append(reinterpret_cast<const char*>(data), size);
                      largest = std::max(largest, size);
                      return true;
                  }),
        ReadOutcome::Read);
    EXPECT_EQ(got, text);
    EXPECT_LE(largest, 4096u);

    // Runs the given change once, on the first piece, and accepts each piece, so the outcome can
    // only come from the change and not from a refusal.
    const auto whileReading = [&](auto change) {
        bool changed = false;
        return plat::ReadFileCarefully(path, { .maxBytes = 1 << 20 }, 1000, [&](const unsigned char*, std::size_t) {
            if (!changed)
                change();
            changed = true;
            return true;
        });
    };
    EXPECT_EQ(whileReading([&] { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; }),
        ReadOutcome::Changed);
    // The first piece of up to 1000 bytes is already delivered, so the file now ends at 1500, well
    // before the size it had when the read began.
    EXPECT_EQ(whileReading([&] { fs::resize_file(path, 1500); }), ReadOutcome::Changed);
    // The consumer refuses the first piece it gets, and this is reported as Stopped rather than as
    // a failed read.
    EXPECT_EQ(plat::ReadFileCarefully(path, { .maxBytes = 1 << 20 }, 100,
                  [](const unsigned char*, std::size_t) { return false; }),
        ReadOutcome::Stopped);
}

} // namespace
