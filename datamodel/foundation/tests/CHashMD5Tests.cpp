/*
 * Checks CHashMD5 against fixed digests and against the output of the md5sum command. The helpers
 * turn both sides into lowercase hex text, so a mismatch is readable in the test output. Whole
 * messages go through Compute, while the random test also feeds pieces through Update and Final.
 */
#include "foundation/CHashMD5.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace {

std::string Digest(const std::vector<plat::BYTE>& data)
{
    plat::BYTE digest[16] = {};
    // A new object for each call keeps the digests independent. An empty vector may give a null
    // pointer, which Update skips, leaving the digest of no bytes.
    CHashMD5().Compute(data.data(), static_cast<plat::DWORD>(data.size()), digest);
    return plat::ToUtf8(CHashMD5::ToHex(digest));
}

std::vector<plat::BYTE> Bytes(const std::string& text)
{
    return std::vector<plat::BYTE>(text.begin(), text.end());
}

// The digest that md5sum gives for the bytes.
std::string Md5sum(const plat::test::TempRoot& root, const std::vector<plat::BYTE>& data)
{
    const auto file = root.tmp() / "md5-input.bin";
    {
        // The inner scope closes the stream, so the bytes have reached the file before md5sum
        // opens it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    // md5sum prints the digest before the file name; 16 bytes make 32 hex digits.
    return plat::test::CaptureShell("md5sum '" + file.string() + "'").substr(0, 32);
}

} // namespace

TEST(CHashMD5, Rfc1321TestSuite)
{
    struct Row {
        const char* message;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The message is added to the failure text to show which row broke.
    for (const auto& r : rows)
        EXPECT_EQ(Digest(Bytes(r.message)), r.digest) << r.message;
}

TEST(CHashMD5, BlockBoundariesAgreeWithMd5sum)
{
    plat::test::TempRoot root;
    // MD5 pads with at least one byte and an 8-byte length up to a 64-byte block. So 55 bytes fill
    // one block exactly (55 + 1 + 8 = 64) and 56 need a second; 119 and 120 do the same one block
    // later.
    for (std::size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::vector<plat::BYTE> data(length);
        for (std::size_t i = 0; i < length; ++i)
            data[i] = static_cast<plat::BYTE>('a' + i % 26);
        EXPECT_EQ(Digest(data), Md5sum(root, data)) << length;
    }
}

TEST(CHashMD5, RandomDataInRandomChunksAgreesWithMd5sum)
{
    plat::test::TempRoot root;
    // The fixed seed makes each run use the same data and chunks.
    std::mt19937 random(20251216);
    for (std::size_t length : {0u, 1u, 300u, 4109u, 100003u}) {
        std::vector<plat::BYTE> data(length);
        for (auto& b : data)
            b = static_cast<plat::BYTE>(random());
        CHashMD5 hash;
        std::size_t offset = 0;
        while (offset < length) {
            // Chunks run from 0 to 149 bytes, so empty updates occur as well; they leave the
            // offset alone and the loop draws again. The minimum keeps the last chunk inside the
            // data.
            const std::size_t chunk = std::min<std::size_t>(random() % 150, length - offset);
            hash.Update(data.data() + offset, static_cast<plat::DWORD>(chunk));
            offset += chunk;
        }
        plat::BYTE digest[16] = {};
        hash.Final(digest);
        EXPECT_EQ(plat::ToUtf8(CHashMD5::ToHex(digest)), Md5sum(root, data)) << length;
        // The same bytes in one call must give the same digest as the chunks.
        EXPECT_EQ(Digest(data), Md5sum(root, data)) << length;
    }
}

TEST(CHashMD5, HexIsLowercaseAndPassingAUtf16Password)
{
    // The accounting field may hash a password as its UTF-16LE bytes.
    const auto bytes = plat::ToUtf16LeBytes(L"Geheim!", false);
    plat::test::TempRoot root;
    const std::string digest = Digest(bytes);
    EXPECT_EQ(digest, Md5sum(root, bytes));
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}
