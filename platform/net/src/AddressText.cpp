// Numeric address texts, in a file of their own: a caller that needs only these does not link
// the resolver.
#include <arpa/inet.h>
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
    std::string narrow;
    for (const wchar_t* c = text; c && *c; ++c) {
        if (*c <= 0 || *c > 0x7F) {
            narrow = "-"; // no address has such a character
            break;
        }
        narrow.push_back(static_cast<char>(*c));
    }
    return InetPtonA(family, text ? narrow.c_str() : nullptr, address);
}

} // namespace plat::net
