/*
 * Computes the entries of a PDF Encrypt dictionary and the key they belong to, with its own RC4
 * and MD5. QZ_CryptoLibrary holds one cipher and one hasher; its one-shot calls start a fresh
 * engine, and the "More" calls continue the current one. PDFEncryption::build runs in a fixed
 * order: O from the passwords, then the key from the user password, O, permissions and file
 * identifier, and last U from that key. Errors travel as nonzero status values.
 */
#include "generator/pdf/PDFSecurity.h"

#include "generator/pdf/PDFCrossReferenceTable.h"

#include <cstring>

namespace qzpdf {

// Fills passwords up to 32 bytes and is also the plain text that build encrypts into U, so a
// changed byte would change the keys and both entries.
const uint8_t kPasswordPad[32] = { 0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA,
    0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A };

uint32_t ARC4Encryption::setKey(const uint8_t* key, uint32_t n)
{
    for (int k = 0; k < 256; ++k)
        m_s[k] = static_cast<uint8_t>(k);
    // Both stream indexes restart with the table; otherwise the same key would give a different
    // key stream after earlier use.
    m_i = m_j = 0;
    if (!key || n == 0)
        return 32;
    n = std::min<uint32_t>(n, 256);
    uint8_t j = 0;
    for (uint32_t k = 0; k < 256; ++k) {
        // The key repeats over the 256 steps: with 5 bytes, step 5 uses key[0] again. The cast
        // keeps j inside the table by wrapping modulo 256.
        j = static_cast<uint8_t>(j + m_s[k] + key[k % n]);
        std::swap(m_s[k], m_s[j]);
    }
    return 0;
}

uint32_t ARC4Encryption::encrypt(const uint8_t* in, uint32_t n, uint8_t* out)
{
    for (uint32_t k = 0; k < n; ++k) {
        m_i = static_cast<uint8_t>(m_i + 1);
        m_j = static_cast<uint8_t>(m_j + m_s[m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        // XOR with the key stream undoes itself, which is why decrypt can call this method. Each
        // input byte is read before its output is written, so both may be the same buffer.
        out[k] = in[k] ^ m_s[static_cast<uint8_t>(m_s[m_i] + m_s[m_j])];
    }
    return 0;
}

namespace {
// Rotation per step, one row of 16 for each of the four rounds in block().
constexpr uint32_t kShift[64] = { 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5, 9, 14, 20,
    5, 9, 14, 20, 5, 9, 14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21,
    6, 10, 15, 21, 6, 10, 15, 21 };
constexpr uint32_t kSine[64] = { 0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6,
    0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681,
    0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa, 0xd4ef3085,
    0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82,
    0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };

// Needs c between 1 and 31, since a shift by 32 is undefined; kShift stays within 4 to 23.
uint32_t rotl(uint32_t x, uint32_t c)
{
    return (x << c) | (x >> (32 - c));
}
} // namespace

uint32_t MD5Algorithm::reset()
{
    m_h = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
    m_fill = 0;
    m_count = 0;
    return 0;
}

// Mixes exactly 64 bytes at p into the running state. Words are put together low byte first by
// hand, so the result doesn't depend on the host's byte order.
void MD5Algorithm::block(const uint8_t* p)
{
    uint32_t m[16];
    for (int k = 0; k < 16; ++k)
        m[k] = uint32_t(p[4 * k]) | uint32_t(p[4 * k + 1]) << 8 | uint32_t(p[4 * k + 2]) << 16 | uint32_t(p[4 * k + 3]) << 24;
    uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f, g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // The word order changes per round: here steps 16, 17, 18 take words 1, 6, 11, and
            // each round still uses all 16 words once.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The registers move along by one. The old d is kept because a is still needed for the new
        // b and can be replaced only after it.
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = t;
    }
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
}

uint32_t MD5Algorithm::hash(const uint8_t* in, uint32_t n, uint8_t* out)
{
    m_count += n;
    for (uint32_t k = 0; k < n; ++k) {
        m_block[m_fill++] = in[k];
        if (m_fill == 64) {
            block(m_block.data());
            m_fill = 0;
        }
    }
    // Without an output the message stays open, so further calls append to it. The padding calls
    // below also rely on this return.
    if (!out)
        return 0;
    // Taken before padding, because the nested calls below raise m_count too.
    const uint64_t bits = m_count * 8;
    const uint8_t one = 0x80, zero = 0;
    const uint64_t keep = m_count;
    hash(&one, 1, nullptr);
    // Zeros leave room for the 8 length bytes. A 3-byte message has fill 4 after the 0x80 and
    // takes 52 zeros; a fill above 56 first runs through the end of the block and on into another.
    while (m_fill != 56)
        hash(&zero, 1, nullptr);
    uint8_t length[8];
    for (int k = 0; k < 8; ++k)
        length[k] = static_cast<uint8_t>(bits >> (8 * k));
    // These 8 bytes bring the fill from 56 to 64, which processes the last block before the state
    // is read.
    hash(length, 8, nullptr);
    (void)keep;
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 4; ++b)
            out[4 * k + b] = static_cast<uint8_t>(m_h[k] >> (8 * b));
    return reset();
}

uint32_t QZ_CryptoLibrary::setCipherKey(int algorithm, const uint8_t* key, uint32_t n)
{
    // The old engine goes first, so after an unknown algorithm encryptMore reports 8 instead of
    // continuing with an earlier key.
    m_cipher.reset();
    if (algorithm != 0)
        return 1;
    m_cipher.reset(new (std::nothrow) ARC4Encryption());
    if (!m_cipher)
        return 4;
    return m_cipher->setKey(key, n);
}

uint32_t QZ_CryptoLibrary::startDigest(int algorithm)
{
    m_hasher.reset();
    if (algorithm != 0)
        return 1;
    m_hasher.reset(new (std::nothrow) MD5Algorithm());
    if (!m_hasher)
        return 4;
    return m_hasher->reset();
}

uint32_t QZ_CryptoLibrary::encrypt(
    int algorithm, const uint8_t* in, uint32_t n, const uint8_t* key, uint32_t keyLength, uint8_t* out)
{
    if (!in)
        return 2;
    if (const uint32_t r = setCipherKey(algorithm, key, keyLength))
        return r;
    return m_cipher->encrypt(in, n, out);
}

uint32_t QZ_CryptoLibrary::encryptMore(const uint8_t* in, uint32_t n, uint8_t* out)
{
    if (!in)
        return 2;
    if (!m_cipher)
        return 8;
    return m_cipher->encrypt(in, n, out);
}

uint32_t QZ_CryptoLibrary::digest(int algorithm, const uint8_t* in, uint32_t n, uint8_t* out)
{
    if (!in)
        return 2;
    if (const uint32_t r = startDigest(algorithm))
        return r;
    return m_hasher->hash(in, n, out);
}

uint32_t QZ_CryptoLibrary::digestMore(const uint8_t* in, uint32_t n, uint8_t* out)
{
    if (!in)
        return 2;
    if (!m_hasher)
        return 8;
    return m_hasher->hash(in, n, out);
}

namespace {
// Parallel to kEncryptionReaders: an entry's position selects its reader, so both arrays must
// change together.
const char* const kEncryptionKeys[] = { "Filter", "R", "O", "U", "P", "V", "" };
using K = PDFReadKind;
const K kEncryptionReaders[] = { K::Name, K::Integer, K::String, K::String, K::Integer, K::Integer, K::Any };
}

PDFEncryption::PDFEncryption() : slots(kEncryptionKeys, kEncryptionReaders) { }

void PDFEncryption::padPassword(const std::string& password, uint8_t out[32])
{
    // The password ends at its first zero byte or after 32 bytes; "abc" gives 3 bytes followed by
    // the first 29 of the pad.
    const size_t n = std::min<size_t>(std::strlen(password.c_str()), 32);
    std::memcpy(out, password.data(), n);
    std::memcpy(out + n, kPasswordPad, 32 - n);
}

uint32_t PDFEncryption::build(
    uint8_t* keyOut, const std::string& user, const std::string& owner, int32_t permissions, const PDFRef<PDFString>& firstId)
{
    slots.releaseAll();
    auto filter = pdfNew<PDFName>("Standard");
    auto r = pdfNew<PDFNumber>(2.0f);
    auto v = pdfNew<PDFNumber>(1.0f);
    auto p = pdfNew<PDFInteger>(permissions);
    auto o = pdfNew<PDFString>();
    auto u = pdfNew<PDFString>();
    // Checked before a slot is filled, so a failure leaves the entries released. A missing
    // identifier is reported with the same code.
    if (!filter || !r || !v || !p || !o || !u || !firstId)
        return kPdfAlloc;
    slots["Filter"] = filter;
    slots["R"] = r;
    slots["O"] = o;
    slots["U"] = u;
    slots["P"] = p;
    slots["V"] = v;
    m_id = firstId;
    m_permissions = permissions;

    QZ_CryptoLibrary crypto;
    uint8_t padded[32], digest[16], bytes[32];
    // An empty owner password is replaced by the user password.
    padPassword(std::strlen(owner.c_str()) ? owner : user, padded);
    if (const uint32_t e = crypto.digest(0, padded, 32, digest))
        return e;
    padPassword(user, padded);
    // O is the padded user password encrypted with the first 5 digest bytes of the owner password.
    if (const uint32_t e = crypto.encrypt(0, padded, 32, digest, 5, bytes))
        return e;
    o->setBytes(bytes, 32);
    // O, m_id and m_permissions must be set by now, as computeKey reads all three.
    if (const uint32_t e = computeKey(keyOut, user))
        return e;
    if (const uint32_t e = crypto.encrypt(0, kPasswordPad, 32, keyOut, 5, bytes))
        return e;
    return u->setBytes(bytes, 32);
}

// keyOut must hold 16 bytes. The order of the hashed parts is fixed: padded password, O,
// permissions, identifier.
uint32_t PDFEncryption::computeKey(uint8_t* keyOut, const std::string& user)
{
    QZ_CryptoLibrary crypto;
    uint8_t padded[32];
    padPassword(user, padded);
    const std::string& o = ownerEntry();
    // Low byte first: -4 becomes FC FF FF FF.
    const uint8_t pBytes[4] = { static_cast<uint8_t>(m_permissions), static_cast<uint8_t>(m_permissions >> 8),
        static_cast<uint8_t>(m_permissions >> 16), static_cast<uint8_t>(uint32_t(m_permissions) >> 24) };
    // A shorter identifier is filled with zeros, a longer one cut to 16 bytes.
    uint8_t id[16] {};
    std::memcpy(id, m_id->text().data(), std::min<size_t>(16, m_id->text().size()));
    uint32_t e = crypto.digest(0, padded, 32, nullptr);
    e |= crypto.digestMore(reinterpret_cast<const uint8_t*>(o.data()), static_cast<uint32_t>(o.size()), nullptr);
    e |= crypto.digestMore(pBytes, 4, nullptr);
    // Only this last call passes an output, which closes the digest begun above.
    e |= crypto.digestMore(id, 16, keyOut);
    return e;
}

// The cast is unchecked, so the O slot must hold a PDFString.
const std::string& PDFEncryption::ownerEntry() const
{
    return static_cast<const PDFString*>(slots.get("O").get())->text();
}

uint32_t PDFEncryption::writeEntries(PDFCrossReferenceTable& writer)
{
    const bool was = writer.suspendEncryption(true);
    const uint32_t r = slots.write(writer);
    // Restores the previous setting, not simply false, so a caller that had already suspended
    // encryption keeps it suspended.
    writer.suspendEncryption(was);
    return r;
}

} // namespace qzpdf
