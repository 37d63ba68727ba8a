/*
 * Asks the kernel over a route netlink socket for a dump of the links and gathers the indexes of
 * those whose alias equals the given name. The outer loop receives datagrams, the next steps
 * through the messages in each, and the innermost through one link's attributes.
 */
#include "plat/net/Adapters.h"

#include <algorithm>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace plat::net {

std::vector<unsigned> AdapterIndexesNamed(std::string_view friendlyName)
{
    std::vector<unsigned> found;
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return found;
    // Bounds each recv: when nothing arrives for a second it fails and the outer loop ends.
    const timeval wait { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.info.ifi_family = AF_UNSPEC;
    // A failed or short send skips the receive loop but still reaches the close below.
    bool done = ::send(fd, &request, sizeof request, 0) != static_cast<ssize_t>(sizeof request);
    std::vector<char> buffer(32768);
    while (!done) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        const auto size = static_cast<std::size_t>(n);
        // Messages start on 4-byte bounds: one of 1001 bytes puts the next at offset 1004.
        for (std::size_t at = 0; at + sizeof(nlmsghdr) <= size;
             at += NLMSG_ALIGN(reinterpret_cast<const nlmsghdr*>(buffer.data() + at)->nlmsg_len)) {
            auto* h = reinterpret_cast<nlmsghdr*>(buffer.data() + at);
            // Checked before the loop's step uses the length; a length of 0 would leave `at` where
            // it is for ever.
            if (h->nlmsg_len < sizeof(nlmsghdr) || h->nlmsg_len > size - at) {
                done = true; // a malformed answer ends the list
                break;
            }
            if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (h->nlmsg_type != RTM_NEWLINK || h->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
                continue;
            const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(h));
            int attrLeft = static_cast<int>(IFLA_PAYLOAD(h));
            for (auto* a = IFLA_RTA(info); RTA_OK(a, attrLeft); a = RTA_NEXT(a, attrLeft)) {
                if (a->rta_type != IFLA_IFALIAS)
                    continue;
                // The payload may count a closing NUL, which would spoil the exact comparison.
                std::string_view alias(static_cast<const char*>(RTA_DATA(a)), RTA_PAYLOAD(a));
                if (!alias.empty() && alias.back() == '\0')
                    alias.remove_suffix(1);
                if (alias == friendlyName && info->ifi_index > 0)
                    found.push_back(static_cast<unsigned>(info->ifi_index));
            }
        }
    }
    ::close(fd);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace plat::net
