#pragma once
// The standard security handler (revision 2: RC4 with a 40-bit key derived with MD5) and the
// small crypto layer under it.
#include "generator/pdf/PDFObject.h"

#include <array>
#include <memory>

namespace qzpdf {

// Results: 0 ok, 1 not available, 2 no input, 4 engine not allocated, 8 no engine yet,
// 32 empty key.
class Cipher {
public:
    virtual ~Cipher() = default;
    virtual uint32_t decrypt(const uint8_t*, uint32_t, uint8_t*) { return 1; }
    virtual uint32_t encrypt(const uint8_t*, uint32_t, uint8_t*) { return 1; }
    virtual uint32_t setKey(const uint8_t*, uint32_t) { return 1; }
};

class ARC4Encryption : public Cipher {
public:
    uint32_t decrypt(const uint8_t* in, uint32_t n, uint8_t* out) override { return encrypt(in, n, out); }
    // Continues the key stream of the last call.
    uint32_t encrypt(const uint8_t* in, uint32_t n, uint8_t* out) override;
    // At most the first 256 key bytes count.
    uint32_t setKey(const uint8_t* key, uint32_t n) override;

private:
    std::array<uint8_t, 256> m_s {};
    uint8_t m_i { 0 }, m_j { 0 };
};

class Hasher {
public:
    virtual ~Hasher() = default;
    virtual uint32_t hash(const uint8_t*, uint32_t, uint8_t*) { return 1; }
    virtual uint32_t reset() { return 1; }
};

class MD5Algorithm : public Hasher {
public:
    MD5Algorithm() { reset(); }
    // Adds the bytes; with an output the 16-byte digest is written there and the state reset.
    uint32_t hash(const uint8_t* in, uint32_t n, uint8_t* out) override;
    uint32_t reset() override;

private:
    void block(const uint8_t* p);
    std::array<uint32_t, 4> m_h {};
    std::array<uint8_t, 64> m_block {};
    uint32_t m_fill { 0 };
    uint64_t m_count { 0 };
};

class QZ_CryptoLibrary {
public:
    virtual ~QZ_CryptoLibrary() = default;
    uint32_t setCipherKey(int algorithm, const uint8_t* key, uint32_t n);
    uint32_t startDigest(int algorithm);
    uint32_t encrypt(int algorithm, const uint8_t* in, uint32_t n, const uint8_t* key, uint32_t keyLength, uint8_t* out);
    uint32_t encryptMore(const uint8_t* in, uint32_t n, uint8_t* out);
    uint32_t digest(int algorithm, const uint8_t* in, uint32_t n, uint8_t* out);
    uint32_t digestMore(const uint8_t* in, uint32_t n, uint8_t* out);

private:
    std::unique_ptr<Cipher> m_cipher;
    std::unique_ptr<Hasher> m_hasher;
};

// The Encrypt dictionary: Filter, R, O, U, P, V in this order.
class PDFEncryption : public PDFDictionary {
public:
    PDFEncryption();
    std::string typeName() const override { return "Encryption"; }
    // Written with the file's encryption suspended, so O and U stay as computed.
    uint32_t writeEntries(PDFCrossReferenceTable& writer) override;

    static void padPassword(const std::string& password, uint8_t out[32]);
    // Fills the entries and puts the 16-byte digest whose first 5 bytes are the key into keyOut.
    uint32_t build(uint8_t* keyOut, const std::string& user, const std::string& owner, int32_t permissions,
        const PDFRef<PDFString>& firstId);
    uint32_t computeKey(uint8_t* keyOut, const std::string& user);
    const std::string& ownerEntry() const;

    PDFSlots slots;

private:
    PDFRef<PDFString> m_id;
    int32_t m_permissions { -4 };
};

extern const uint8_t kPasswordPad[32];

} // namespace qzpdf
