/*
 * Drives a CCDecoder over a caller's buffer without any graphics behind it. The first two bytes
 * choose block size and framing; the rest is released block by block through a read limit, so a
 * command can be cut at any block border. One sink object acts as both command target and owner.
 */
#include "frontends/cc/CCFuzz.h"

#include "frontends/cc/CCDecoder.h"

#include <algorithm>

namespace {

class Blocks final : public QzInputStream {
public:
    const uint8_t* data { nullptr };
    size_t size { 0 }, limit { 0 }, pos { 0 };
    int getByte(uint8_t& b) override
    {
        // Input ends at the released limit, not at the end of the data; raising the limit lets
        // reading resume at pos.
        if (pos >= limit)
            return 1;
        b = data[pos++];
        return 0;
    }
    int32_t available(int32_t n) override { return int32_t(std::min<size_t>(limit - pos, size_t(n))); }
    int pushBack(int32_t) override { return 1; }
};

class Sink final : public CCTarget, public CCOwner {
public:
    CCSettings settings;
    uint32_t execute(ParameterList& list) override
    {
        // Every value is read back, as an interpreter would.
        for (int16_t i = 0; i < list.count(); ++i) {
            int32_t v = 0;
            TokenBuffer t;
            if (list.typeAt(uint16_t(i)) == 'S')
                list.getString(uint16_t(i), t);
            else
                list.getIntTruncated(uint16_t(i), v);
        }
        return (list.command == 17) ? 0x100 : 0;
    }
    uint32_t beginPlot() override { return 0; }
    uint32_t endPlot() override { return 0x100; }
    bool plotEnded() const override { return true; }
    uint32_t synchronisation(CCSettings& out) override { return out = settings, 0; }
    void errorPosition(int32_t) override { }
};

} // namespace

void cc::fuzzDecoder(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    // Gives 1 to 16, never 0, so the limit below keeps growing: a first byte of 35 gives blocks of
    // 4.
    const size_t block = 1 + data[0] % 16;
    Sink sink;
    sink.settings.syncType = (data[1] & 1) ? 2 : 1;
    sink.settings.checksumMode = (data[1] & 2) ? 1 : 0;
    Blocks in;
    in.data = data + 2;
    in.size = size - 2;
    CCDecoder decoder(in, sink);
    decoder.setInterpreter(&sink);
    while (in.limit < in.size) {
        // With 10 payload bytes and blocks of 4 the limit goes 4, 8, 10.
        in.limit = std::min(in.size, in.limit + block);
        while (decoder.decode() != 1) { }
    }
    decoder.finish();
}
