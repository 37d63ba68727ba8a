/*
 * Computes MD5 digests through OpenSSL's EVP interface, with one digest context per object. The
 * constructor starts the context, Update feeds it, and Final reads the digest and starts it again,
 * so one object can hash several messages in turn.
 */
#include "foundation/CHashMD5.h"

#include <new>
#include <stdexcept>

#include <openssl/evp.h>

namespace {

void Start(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("CHashMD5: the MD5 digest is not available");
}

} // namespace

void CHashMD5::ContextDeleter::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

CHashMD5::CHashMD5() : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    Start(m_context.get());
}

CHashMD5::~CHashMD5() = default;

void CHashMD5::Update(const plat::BYTE* data, plat::DWORD length)
{
    // An empty piece adds nothing to the digest, so null data is accepted too.
    if (!data || length == 0)
        return;
    EVP_DigestUpdate(m_context.get(), data, length);
}

void CHashMD5::Final(plat::BYTE* digest)
{
    unsigned char bytes[EVP_MAX_MD_SIZE] {};
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context.get(), bytes, &size);
    if (digest)
        for (int i = 0; i < kDigestSize; ++i)
            digest[i] = bytes[i];
    // A finalised context takes no more data; this restart readies it for the next message.
    Start(m_context.get());
}

void CHashMD5::Compute(const plat::BYTE* data, plat::DWORD length, plat::BYTE* digest)
{
    Update(data, length);
    Final(digest);
}

std::wstring CHashMD5::ToHex(const plat::BYTE* digest)
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    if (!digest)
        return hex;
    hex.reserve(2 * kDigestSize);
    for (int i = 0; i < kDigestSize; ++i) {
        // The high half comes first: byte 0x4F gives "4f".
        hex.push_back(kDigits[digest[i] >> 4]);
        hex.push_back(kDigits[digest[i] & 0x0F]);
    }
    return hex;
}
