#include "plat/CarefulWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plat/Errors.h"
#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;
using plat::WriteChunk;
using plat::WriteOutcome;

namespace {
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const fs::path& path, const std::string& text, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// What lstat tells of an entry: kind, permission bits, owner and links.
struct Entry {
    std::string name;
    bool regular { false };
    bool link { false };
    mode_t mode { 0 };
    bool ours { false };
    nlink_t links { 0 };
};

std::vector<Entry> List(const fs::path& folder)
{
    std::vector<Entry> entries;
    for (const auto& item : fs::directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(item.path().c_str(), &info) != 0)
            continue;
        entries.push_back({ item.path().filename().string(), S_ISREG(info.st_mode), S_ISLNK(info.st_mode),
            info.st_mode & 07777, info.st_uid == ::geteuid(), info.st_nlink });
    }
    return entries;
}

// The umask of the process set for one scope: with 0, a file created wider than 0600 shows.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) { }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

class CarefulWrite : public ::testing::Test {
protected:
    fs::path Folder(const std::string& name)
    {
        const fs::path folder = m_root.path() / name;
        fs::create_directories(folder);
        return folder;
    }
    plat::test::TempRoot m_root;
};

// A new file, a replaced one, one under a link planted at the target and one whose name fills
// the file system's limit: while the bytes are written the target is as it was and the only
// other entry is a new file of ours, 0600, with one link; afterwards the target is that file,
// 0600, holding every byte, and what the link pointed to is untouched.
TEST_F(CarefulWrite, SecretIsTheOwnersAloneAtEveryMoment)
{
    const Umask mask(0);
    struct Row {
        const char* name;
        const char* before; // the target's text before, or null: none
        bool link;          // the target is a link to a file elsewhere holding `before`
        std::size_t nameLength;
    };
    const Row rows[] = {
        { "a new file", nullptr, false, 3 },
        { "an older file replaced", "old key", false, 3 },
        { "a link at the target", "somebody else's file", true, 3 },
        { "a name of 255 bytes", "old key", false, 255 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = Folder("f" + std::to_string(&row - rows));
        const fs::path target = folder / std::string(row.nameLength, 'k');
        const fs::path elsewhere = m_root.path() / ("elsewhere" + std::to_string(&row - rows));
        if (row.before && row.link) {
            Put(elsewhere, row.before, 0644);
            fs::create_symlink(elsewhere, target);
        } else if (row.before) {
            Put(target, row.before, 0644);
        }
        const std::string secret(100000, 's');
        int seen = 0;
        const WriteOutcome outcome = plat::ReplaceFileCarefully(target, kOwnerOnly, [&](const WriteChunk& write) {
            for (std::size_t at = 0; at < secret.size(); at += 30000) {
                if (!write(reinterpret_cast<const unsigned char*>(secret.data()) + at,
                        std::min<std::size_t>(30000, secret.size() - at)))
                    return false;
                ++seen;
                const std::vector<Entry> entries = List(folder);
                EXPECT_EQ(entries.size(), row.before ? 2u : 1u);
                for (const Entry& entry : entries) {
                    SCOPED_TRACE(entry.name);
                    if (entry.name == target.filename().string()) {
                        EXPECT_EQ(entry.link, row.link);
                        EXPECT_EQ(Read(target), std::string(row.before ? row.before : ""));
                        continue;
                    }
                    EXPECT_TRUE(entry.regular);
                    EXPECT_EQ(entry.mode, 0600u);
                    EXPECT_TRUE(entry.ours);
                    EXPECT_EQ(entry.links, 1u);
                }
            }
            return true;
        });
        EXPECT_EQ(outcome, WriteOutcome::Written);
        EXPECT_EQ(seen, 4);
        const std::vector<Entry> after = List(folder);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].name, target.filename().string());
        EXPECT_TRUE(after[0].regular);
        EXPECT_EQ(after[0].mode, 0600u);
        EXPECT_EQ(Read(target), secret);
        if (row.link) {
            EXPECT_EQ(Read(elsewhere), std::string(row.before));
        }
    }
}

// Whatever fails (the producer, a write past the file size limit, the folder, a name that is
// no file's, a folder at the target), the old file keeps every byte and its mode, and no new
// file is left beside it.
TEST_F(CarefulWrite, FailuresLeaveTheOldFileWhole)
{
    const std::string big(64 * 1024, 'n');
    struct Row {
        const char* name;
        std::string target; // under the row's folder
        bool stop;          // the producer gives up after the first piece
        bool limited;       // the process may write files of 16 KiB at most
        WriteOutcome outcome;
    };
    const Row rows[] = {
        { "the producer stops midway", "key", true, false, WriteOutcome::Stopped },
        { "a write fails midway", "key", false, true, WriteOutcome::Failed },
        { "the folder is missing", "missing/key", false, false, WriteOutcome::CannotCreate },
        { "no file name", "key/..", false, false, WriteOutcome::CannotCreate },
        { "a folder at the target", "sub", false, false, WriteOutcome::Failed },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = Folder("g" + std::to_string(&row - rows));
        Put(folder / "key", "old key", 0640);
        fs::create_directory(folder / "sub");
        std::optional<rlimit> saved;
        void (*oldHandler)(int) = SIG_DFL;
        if (row.limited) {
            rlimit limit {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
            saved = limit;
            limit.rlim_cur = 16 * 1024;
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
        const WriteOutcome outcome
            = plat::ReplaceFileCarefully(folder / row.target, kOwnerOnly, [&](const WriteChunk& write) {
                  for (std::size_t at = 0; at < big.size(); at += 8192) {
                      if (!write(reinterpret_cast<const unsigned char*>(big.data()) + at, 8192))
                          return false;
                      if (row.stop)
                          return false;
                  }
                  return true;
              });
        if (saved) {
            ::setrlimit(RLIMIT_FSIZE, &*saved);
            std::signal(SIGXFSZ, oldHandler);
        }
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_NE(plat::GetLastError(), 0u);
        std::vector<std::string> names;
        for (const Entry& entry : List(folder))
            names.push_back(entry.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "key", "sub" }));
        EXPECT_EQ(Read(folder / "key"), "old key");
        EXPECT_EQ(fs::status(folder / "key").permissions(), fs::perms(0640));
    }
}

// A file for every reader (an installed plug-in) is the owner's alone while it is written, like
// a secret, and has exactly the asked permissions, whatever the umask, once in the target's place.
TEST_F(CarefulWrite, OthersMayReadOnlyTheWholeFile)
{
    struct Row {
        const char* name;
        mode_t umask;
        fs::perms permissions;
    };
    const Row rows[] = {
        { "0644, nothing masked", 0, fs::perms(0644) },
        { "0644 under umask 077", 077, fs::perms(0644) },
        { "0755 under umask 022", 022, fs::perms(0755) },
    };
    const std::string text = "the new plug-in";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Umask mask(row.umask);
        const fs::path folder = Folder("p" + std::to_string(&row - rows));
        Put(folder / "plugin.hdi", "old", 0644);
        std::vector<mode_t> whileWritten;
        const WriteOutcome outcome
            = plat::ReplaceFileCarefully(folder / "plugin.hdi", row.permissions, [&](const WriteChunk& write) {
                  if (!write(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
                      return false;
                  for (const Entry& entry : List(folder))
                      if (entry.name != "plugin.hdi")
                          whileWritten.push_back(entry.mode);
                  return true;
              });
        EXPECT_EQ(outcome, WriteOutcome::Written);
        EXPECT_EQ(whileWritten, std::vector<mode_t> { 0600 });
        const std::vector<Entry> after = List(folder);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].mode, static_cast<mode_t>(row.permissions));
        EXPECT_EQ(Read(folder / "plugin.hdi"), text);
    }
}

} // namespace
