/*
 * Tests the PDF encryption code from its primitives up to whole files. MD5 and RC4 are checked
 * against published vectors and in split calls, then password padding and the per-object key, and
 * finally documents that qpdf opens and decrypts. The document tests write through writeDocument,
 * and the encrypted ones are compared with a plain twin of the same content. They run the qpdf
 * command and shell tools, and judge by exit status and by text found in the output.
 */
#include "PdfTestSupport.h"
#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/pdf/PDFDocumentStructure.h"
#include "generator/pdf/PDFSecurity.h"

#include <cstring>

namespace {

using namespace qzpdf;
using namespace pdftest;
using pktest::run;
using pktest::tempDir;

// Two lowercase digits a byte, high half first, which is the form of the expected strings in the
// tables.
std::string hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += { digits[p[i] >> 4], digits[p[i] & 15] };
    return s;
}

std::string md5Hex(const std::string& text)
{
    uint8_t digest[16];
    MD5Algorithm().hash(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), digest);
    return hex(digest, 16);
}

TEST(PdfCrypto, Md5MatchesRfc1321)
{
    const std::pair<const char*, const char*> vectors[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& [text, digest] : vectors)
        EXPECT_EQ(md5Hex(text), digest) << text;

    // A digest continued over several calls equals the digest of the whole.
    QZ_CryptoLibrary crypto;
    // The last vector has 80 characters. Cut into 7 and 73, its second part runs across the end of
    // MD5's 64-byte block, so the bytes held back from the first call must be joined correctly.
    const std::string whole = vectors[6].first;
    uint8_t digest[16];
    // A null result pointer leaves the digest open for more input; the next call passes a buffer
    // and gets the finished digest.
    ASSERT_EQ(crypto.digest(0, reinterpret_cast<const uint8_t*>(whole.data()), 7, nullptr), 0u);
    ASSERT_EQ(crypto.digestMore(reinterpret_cast<const uint8_t*>(whole.data()) + 7, 73, digest), 0u);
    EXPECT_EQ(hex(digest, 16), vectors[6].second);
    // Kind 1 is refused with 1, and a null input of length 1 with 2.
    EXPECT_EQ(crypto.digest(1, digest, 1, nullptr), 1u);
    EXPECT_EQ(crypto.digestMore(nullptr, 1, nullptr), 2u);
}

TEST(PdfCrypto, Rc4MatchesRfc6229)
{
    struct Vector {
        std::vector<uint8_t> key;
        uint32_t offset;
        const char* stream;
    };
    const Vector vectors[] = {
        { { 1, 2, 3, 4, 5 }, 0, "b2396305f03dc027ccc3524a0a1118a8" },
        { { 1, 2, 3, 4, 5 }, 16, "6982944f18fc82d589c403a47a0d0919" },
        { { 1, 2, 3, 4, 5 }, 240, "28cb1132c96ce286421dcaadb8b69eae" },
        { { 1, 2, 3, 4, 5, 6, 7 }, 0, "293f02d47f37c9b633f2af5285feb46b" },
        { { 1, 2, 3, 4, 5, 6, 7, 8 }, 0, "97ab8a1bf0afb96132f2f67258da15a8" },
    };
    for (const Vector& v : vectors) {
        // RC4 combines data and key stream by exclusive or, so encrypting zeros gives the key
        // stream itself. The buffer reaches 16 bytes past the offset: for offset 240 it holds 256
        // bytes, and the last 16 are compared.
        std::vector<uint8_t> zeros(v.offset + 16, 0), out(v.offset + 16);
        QZ_CryptoLibrary crypto;
        ASSERT_EQ(crypto.encrypt(0, zeros.data(), static_cast<uint32_t>(zeros.size()), v.key.data(),
                      static_cast<uint32_t>(v.key.size()), out.data()),
            0u);
        EXPECT_EQ(hex(out.data() + v.offset, 16), v.stream) << v.key.size() << " " << v.offset;
    }
}

TEST(PdfCrypto, Rc4KeyStreamContinuesAndKeysAreBounded)
{
    const uint8_t key[] = { 9, 8, 7, 6, 5 };
    uint8_t data[20], once[20], twice[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<uint8_t>(i * 13);
    // One object takes the 20 bytes at once and the other in two halves. If encryptMore began the
    // key stream again, bytes 10 to 19 would differ.
    QZ_CryptoLibrary a, b;
    ASSERT_EQ(a.encrypt(0, data, 20, key, 5, once), 0u);
    ASSERT_EQ(b.encrypt(0, data, 10, key, 5, twice), 0u);
    ASSERT_EQ(b.encryptMore(data + 10, 10, twice + 10), 0u);
    EXPECT_EQ(hex(once, 20), hex(twice, 20));

    // Only the first 256 bytes of a longer key count.
    std::vector<uint8_t> longKey(300);
    for (size_t i = 0; i < longKey.size(); ++i)
        longKey[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t withLong[20], with256[20];
    ASSERT_EQ(a.encrypt(0, data, 20, longKey.data(), 300, withLong), 0u);
    // Both objects have been used before, with different calls. The results agree because encrypt
    // sets up the key stream afresh from the key it is given.
    ASSERT_EQ(b.encrypt(0, data, 20, longKey.data(), 256, with256), 0u);
    EXPECT_EQ(hex(withLong, 20), hex(with256, 20));

    // The refusals have codes of their own: 32 for an empty key, 1 for an unknown kind and, below,
    // 8 for continuing on an object that has had no key yet.
    EXPECT_EQ(a.encrypt(0, data, 20, key, 0, once), 32u);
    EXPECT_EQ(a.encrypt(3, data, 20, key, 5, once), 1u);
    QZ_CryptoLibrary fresh;
    EXPECT_EQ(fresh.encryptMore(data, 1, once), 8u);
}

TEST(PdfSecurity, PaddedPasswords)
{
    // The result is always 32 bytes: an empty password gives the whole pad, one of 40 characters
    // is cut to its first 32, and "ab" is followed by the first 30 bytes of the pad.
    uint8_t out[32];
    PDFEncryption::padPassword("", out);
    EXPECT_EQ(std::memcmp(out, kPasswordPad, 32), 0);
    const std::string forty(40, 'x');
    PDFEncryption::padPassword(forty, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 32), std::string(32, 'x'));
    PDFEncryption::padPassword("ab", out);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(std::memcmp(out + 2, kPasswordPad, 30), 0);
}

// The per-object key digests the file key, three bytes of the number and two of the generation.
TEST(PdfSecurity, ObjectKeyOfALargeNumber)
{
    std::ostringstream out;
    PDFCrossReferenceTable file;
    ASSERT_EQ(file.open(&out), 0u);
    ASSERT_EQ(file.setEncryption("u", "", -4), 0u);
    const auto encrypt = file.trailer()->encrypt();
    ASSERT_TRUE(encrypt);
    EXPECT_EQ(encrypt->typeName(), "Encryption");
    // 70000 is 0x011170, a number above 65535, so the third byte is not zero and an error in it
    // would show. The bytes go in lowest first: 70, 11, 01.
    file.computeObjectKey(70000, 0);
    uint8_t input[10];
    // The file key is the first 5 bytes, 40 bits. With three bytes of number and two of generation
    // the digest input is 10 bytes long.
    std::memcpy(input, file.fileKey(), 5);
    input[5] = 0x70, input[6] = 0x11, input[7] = 0x01, input[8] = 0, input[9] = 0;
    uint8_t digest[16];
    MD5Algorithm().hash(input, 10, digest);
    // The object key lies directly behind the file key in the same memory, so reading it at offset
    // 5 depends on that layout.
    EXPECT_EQ(hex(file.fileKey() + 5, 16), hex(digest, 16));
}

struct SecurityCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits
    // only.
    const char* name;
    const char* user;
    const char* owner;
    // The same 32 bits read as a signed number give p: 0xFFFFFFF0 is -16.
    uint32_t rights;
    const char* p; // P as qpdf shows it
    bool needsPassword;
};

class PdfEncryptedDocuments : public testing::TestWithParam<SecurityCase> { };

// qpdf reads the security handler's entries, opens the file with the passwords and decrypts it to
// the objects of the same document written without encryption.
TEST_P(PdfEncryptedDocuments, QpdfOpensAndDecrypts)
{
    const SecurityCase& c = GetParam();
    const std::string dir = tempDir();
    ImageShape shape;
    shape.compression = 5;
    // 30 lines in strips of 7 make four full strips and a last one of 2 lines.
    shape.width = 40, shape.height = 30, shape.strip = 7;
    Raster raster;
    raster.stride = shape.width;
    raster.planes.emplace_back(size_t(shape.width) * shape.height);
    for (size_t i = 0; i < raster.planes[0].size(); ++i)
        raster.planes[0][i] = static_cast<uint8_t>(i * 3);
    // The call names no generator, so the fixed identifier holds for both documents written below.
    setFileIdentifierForTesting("0123456789abcdef");
    // Both documents get the same texts, so they can be compared after decryption. The parentheses
    // and the backslash are special in PDF strings and must survive escaping together with
    // encryption.
    auto common = [](QZ_PDLGenerator& g) {
        set(g, QZ_Attribute("Creator", std::string("creator (with) \\ text")));
        set(g, QZ_Attribute("ScanTagScannerVersion", std::string("producer")));
    };
    ASSERT_EQ(writeDocument(dir + "/plain.pdf", shape, raster, common), 0u);
    ASSERT_EQ(writeDocument(dir + "/enc.pdf", shape, raster,
                  [&](QZ_PDLGenerator& g) {
                      common(g);
                      set(g, QZ_Attribute("UserPassword", std::string(c.user)));
                      set(g, QZ_Attribute("OwnerPassword", std::string(c.owner)));
                      set(g, QZ_Attribute("AccessRights", c.rights));
                  }),
        0u);
    setFileIdentifierForTesting("");
    // The shell removes the two quotes, which leaves an empty password for qpdf.
    const std::string password = std::string(" --password=") + (*c.user ? c.user : "''");

    const auto [s1, shown] = run("qpdf --show-encryption" + password + " " + dir + "/enc.pdf");
    EXPECT_EQ(s1, 0) << shown;
    EXPECT_TRUE(contains(shown, "R = 2")) << shown;
    EXPECT_TRUE(contains(shown, std::string("P = ") + c.p + "\n")) << shown;
    const auto [sj, json] = run("qpdf --json --json-key=encrypt" + password + " " + dir + "/enc.pdf");
    EXPECT_TRUE(contains(json, "\"V\": 1,")) << json;
    EXPECT_TRUE(contains(json, "\"bits\": 40,")) << json;
    EXPECT_TRUE(contains(json, "\"method\": \"RC4\"")) << json;
    const auto [s2, required] = run("qpdf --requires-password " + dir + "/enc.pdf");
    // qpdf exits with 0 here when a password is needed and with 3 when the file is encrypted but
    // opens without one, as in the RightsOnly case.
    EXPECT_EQ(s2, c.needsPassword ? 0 : 3) << required;
    if (*c.owner) {
        // The quotes keep an owner password with spaces together as one argument.
        const auto [s3, owner] = run(
            std::string("qpdf --json --json-key=encrypt '--password=") + c.owner + "' " + dir + "/enc.pdf");
        EXPECT_TRUE(contains(owner, "\"ownerpasswordmatched\": true")) << owner;
    }
    const auto [s4, check] = run("qpdf --check" + password + " " + dir + "/enc.pdf");
    EXPECT_EQ(s4, 0) << check;

    // Both files are rewritten with the same options into qpdf's plain, uncompressed layout, so
    // what differs afterwards comes from the content and not from the way it was stored.
    const std::string normal = " --qdf --static-id --object-streams=disable ";
    const auto [s5, d1] = run("qpdf --decrypt" + password + normal + dir + "/enc.pdf " + dir + "/dec.qdf");
    ASSERT_EQ(s5, 0) << d1;
    const auto [s6, d2] = run("qpdf" + normal + dir + "/plain.pdf " + dir + "/plain.qdf");
    ASSERT_EQ(s6, 0) << d2;
    // The trailer's ID keeps the encrypted file's first identifier; every object is the same.
    const auto [s7, diff] = run("cd " + dir + " && grep -av '^  /ID ' dec.qdf > a && grep -av '^  /ID ' plain.qdf > b && cmp a b");
    // The commands are joined by &&, so a failing grep gives a nonzero status just as a difference
    // found by cmp does.
    EXPECT_EQ(s7, 0) << diff;
}

// RightsOnly has no password, yet its restricted rights alone cause encryption. The long owner
// password has 46 characters, more than the 32 that padding keeps.
const SecurityCase kSecurityCases[] = {
    { "UserAndOwner", "user", "owner", 0xFFFFFFFCu, "-4", true },
    { "UserOnly", "user", "", 0xFFFFFFFCu, "-4", true },
    { "RightsOnly", "", "", 0xFFFFFFF8u, "-8", false },
    { "LongOwnerNoPrinting", "u", "an owner password longer than thirty-two bytes", 0xFFFFFFF0u, "-16", true },
};

INSTANTIATE_TEST_SUITE_P(Pdf, PdfEncryptedDocuments, testing::ValuesIn(kSecurityCases),
    [](const testing::TestParamInfo<SecurityCase>& info) { return std::string(info.param.name); });

// Two documents with one password get identifiers of their own, so they share no key stream.
TEST(PdfSecurity, DocumentsGetIdentifiersOfTheirOwn)
{
    const std::string dir = tempDir();
    ImageShape shape;
    Raster raster;
    raster.stride = shape.width;
    raster.planes.emplace_back(size_t(shape.width) * shape.height, 0x55);
    std::string ids[2];
    for (int k = 0; k < 2; ++k) {
        const std::string path = dir + "/doc" + std::to_string(k) + ".pdf";
        ASSERT_EQ(writeDocument(path, shape, raster,
                      [](QZ_PDLGenerator& g) { set(g, QZ_Attribute("UserPassword", std::string("same"))); }),
            0u);
        const std::string text = readText(path);
        const size_t at = text.find("/ID [<");
        ASSERT_NE(at, std::string::npos);
        // "/ID [<" is six characters long, and the identifier's 16 bytes follow as 32 hex digits.
        // The check below expects the same value in both places of the array.
        ids[k] = text.substr(at + 6, 32);
        EXPECT_TRUE(contains(text, "/ID [<" + ids[k] + "> <" + ids[k] + ">]")) << text.substr(at, 80);
    }
    EXPECT_NE(ids[0], ids[1]);
}

// Without passwords and with the default rights nothing is encrypted and no identifier is made.
TEST(PdfSecurity, DefaultRightsLeaveTheFilePlain)
{
    const std::string dir = tempDir();
    ImageShape shape;
    Raster raster;
    raster.stride = shape.width;
    raster.planes.emplace_back(size_t(shape.width) * shape.height, 0x55);
    // No settings are passed, so neither a password nor AccessRights is ever set on the generator.
    ASSERT_EQ(writeDocument(dir + "/plain.pdf", shape, raster), 0u);
    const std::string text = readText(dir + "/plain.pdf");
    EXPECT_FALSE(contains(text, "/Encrypt"));
    EXPECT_FALSE(contains(text, "/ID"));
}

} // namespace
