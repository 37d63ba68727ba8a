// Numeric address texts, in a file of their own: a caller that needs only these does not link
// the resolver.
#include <arpa/inet.h>
#include <cwchar>
#include <string>

#include "plat/Errors.h"
#include "plat/net/Socket.h"

namespace plat::net {

int InetPtonA(int family, const char* text, void* address)
{
    if (family != AF_INET && family != AF_INET6) {
        plat::SetLastError(static_cast<DWORD>(WSAEAFNOSUPPORT));
        return -1;
    }
    if (!text || !address)
        return 0;
    return ::inet_pton(family, text, address) == 1 ? 1 : 0;
}

int InetPtonW(int family, const wchar_t* text, void* address)
{
    if (!text)
        return InetPtonA(family, nullptr, address);
    // An address is ASCII: a text with another character is none (its family still checked).
    std::string narrow(std::wcslen(text), '\0');
    bool ascii = true;
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        ascii = ascii && text[i] > 0 && text[i] <= 0x7F;
        narrow[i] = ascii ? static_cast<char>(text[i]) : '-';
    }
    return InetPtonA(family, narrow.c_str(), address);
}

} // namespace plat::net
