#include "HeapSizing.h"

#include "jfifholder/JfifReaderHolder.h"

#include <algorithm>

namespace pdlhost {

int64_t jpegWorkMemory(const std::string& head)
{
    int64_t most = 0;
    // The reader keeps the row layout it set up: one holder per layout, each asked for the work
    // memory and refusing it.
    for (const bool planar : { false, true }) {
        JfifReaderHolder decoder;
        uint32_t length = uint32_t(std::min<size_t>(head.size(), UINT32_MAX));
        std::string scanTags(0xFFF4, '\0');
        uint32_t scanTagSize = uint32_t(scanTags.size());
        if (decoder.readHeader(reinterpret_cast<const uint8_t*>(head.data()), length,
                reinterpret_cast<uint8_t*>(scanTags.data()), scanTagSize) != 0)
            return 0;
        uint32_t work = 0;
        decoder.startDecoding({ 1, 0, 0, 16 }, !planar, [&work](uint32_t size) -> void* {
            work = size;
            return nullptr;
        });
        most = std::max<int64_t>(most, work);
    }
    return most;
}

} // namespace pdlhost
