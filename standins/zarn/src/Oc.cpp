// Stand-in of the outside library qelkpx2bcoc: checks that the four key items pair.
//   item 1: RSA public key (1024-bit modulus), DER SubjectPublicKeyInfo, 162 bytes
//   item 2: DER signature value, a SEQUENCE of two INTEGERs of 20 and 21 bytes, 47 bytes
//   item 3: the matching RSA private key, encrypted PEM with the traditional header lines, 963 bytes
//   item 4: the pass phrase of item 3, seven letters and a zero, 8 bytes
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "plat/WinTypes.h"

namespace {

bool SignatureForm(const unsigned char* item, std::uint32_t length)
{
    if (length != 47 || item[0] != 0x30 || item[1] != 0x2d || item[2] != 0x02 || item[3] != 0x14 || item[24] != 0x02
        || item[25] != 0x15)
        return false;
    const unsigned char* cursor = item;
    ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &cursor, length);
    const bool whole = signature && cursor == item + length;
    ECDSA_SIG_free(signature);
    return whole;
}

bool PassPhraseForm(const unsigned char* item, std::uint32_t length)
{
    if (length != 8 || item[7] != 0)
        return false;
    for (int i = 0; i < 7; ++i)
        if (!std::isalpha(item[i]))
            return false;
    return true;
}

} // namespace

// 0 when the items have their forms and the private key pairs with the public key, else 1.
extern "C" QEL_EXPORT int OcCheckKeyItems(const unsigned char* const* items, const std::uint32_t* lengths)
{
    if (!items || !lengths || lengths[0] != 162 || lengths[2] != 963 || !SignatureForm(items[1], lengths[1])
        || !PassPhraseForm(items[3], lengths[3]))
        return 1;
    const std::string pem(reinterpret_cast<const char*>(items[2]), lengths[2]);
    if (pem.find("Proc-Type: 4,ENCRYPTED") == std::string::npos)
        return 1;
    const unsigned char* cursor = items[0];
    EVP_PKEY* publicKey = d2i_PUBKEY(nullptr, &cursor, lengths[0]);
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* privateKey = bio
        ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<unsigned char*>(items[3]))
        : nullptr;
    const bool paired = publicKey && privateKey && cursor == items[0] + lengths[0]
        && EVP_PKEY_get_base_id(publicKey) == EVP_PKEY_RSA && EVP_PKEY_get_bits(publicKey) == 1024
        && EVP_PKEY_eq(publicKey, privateKey) == 1;
    EVP_PKEY_free(privateKey);
    BIO_free(bio);
    EVP_PKEY_free(publicKey);
    return paired ? 0 : 1;
}
