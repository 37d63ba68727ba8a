/*
 * Turns arbitrary bytes into decoder runs: the leading bytes pick a small geometry and the rest is
 * the coded data. The line decoders get that data in chunks through a loop driven by the returned
 * status, while the Halvark decoders see all remaining bytes for each line and report how many
 * they used. Input too short for the leading bytes returns at once.
 */
#include "DecoderFuzz.h"

#include "codec/HalvarkCodec.h"
#include "codec/HwSwDecompressor.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pkfuzz {

void fuzzLineDecoder(int code, const uint8_t* data, size_t size)
{
    if (size < 4)
        return;
    // Adding 1 after the remainder keeps each size above zero: bytes FF FF give 65535 % 2048 + 1 =
    // 2048 pixels.
    const uint32_t width = 1 + ((data[0] | data[1] << 8) % 2048);
    const uint32_t lines = 1 + data[2] % 64;
    const size_t chunk = 1 + data[3] % 64;
    data += 4;
    size -= 4;
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(code));
    if (!d)
        return;
    const uint32_t bits = code == 9 || code == 3 || code == 4 || code == 2 || code == 0 ? width * 8 : width;
    const uint32_t bpl = (bits + 7) / 8;
    std::vector<uint8_t> out(size_t(bpl) * lines);
    qz::ImageDescriptor image { bits, 0, bpl, out.data() };
    d->setParameters(1 + (size & 1), 1, 8, (size >> 1) & 1);
    d->setOutput(&image, lines);
    // As the TIFF interpreter does: the codec is reset once its output is bound (a CCITT reference
    // line takes the output's width).
    d->resetCodec();
    d->startBlock(static_cast<int32_t>(size), static_cast<int32_t>(lines));
    size_t at = 0;
    // Starting as used up makes the first pass supply a chunk before decode runs.
    uint32_t status = qz::kInputUsedUp;
    // The cap ends a run whose decoder never returns a stopping status.
    for (int guard = 0; guard < 100000; ++guard) {
        if (status & (qz::kOutputFull | qz::kDataError | qz::kEndOfData | qz::kFatal))
            break;
        if (status & qz::kInputUsedUp) {
            if (at >= size)
                break;
            const size_t n = std::min(chunk, size - at);
            d->setInput(data + at, static_cast<uint32_t>(n));
            at += n;
        }
        status = d->decode();
    }
    d->skipLines(lines);
}

void fuzzHalvark(bool rgb, const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint32_t width = 1 + ((data[0] | data[1] << 8) % 1024);
    data += 2;
    size -= 2;
    std::vector<uint8_t> line(size_t(width) * (rgb ? 3 : 1));
    qz::Halvark8bDecompressor d8(width);
    qz::Halvark24bDecompressor d24(width);
    size_t at = 0;
    for (int l = 0; l < 64 && at < size; ++l) {
        size_t used = 0;
        const int r = rgb ? static_cast<int>(d24.decodeLine(data + at, size - at, used, line.data()))
                          : static_cast<int>(d8.decodeLine(data + at, size - at, used, line.data()));
        // With nothing used, at would stand still and the same bytes would be decoded again.
        if (r == 1 || used == 0)
            break;
        at += used;
    }
}

} // namespace pkfuzz
