// libFuzzer target: a print server's message as a frame's body is read (requests on the server,
// replies on the client). What is accepted writes back to the same bytes.
#include "plat/RemoteStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > plat::remote::MaxFrameBytes)
        return 0;
    plat::remote::Message message;
    if (!plat::remote::Decode(data, size, message))
        return 0;
    const std::vector<std::uint8_t> again = plat::remote::Encode(message);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
